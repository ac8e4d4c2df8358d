// Code signing of built files: the tool's command line, the checks before
// it runs, and real signing through qv-signtool with an openssl-made
// certificate, checked with osslsigncode verify.
#include "builder/CodeSigning.h"
#include "builder/PatchBuilder.h"
#include "platform/WinPath.h"
#include "project/BuildConfig.h"
#include "support/TestSupport.h"

// The PE helpers' fixture folder; this program uses the stand-ins instead.
#define QV_PE_FIXTURES (std::string(QV_BIN_DIR) + "/Data")
#include "tools/pefixtures/PeTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using qv::platform::HostToWinPath;
using qvtest::ReadHostFile;
using qvtest::RunTool;
using qvtest::TempDir;

namespace {

// This is a host path: the builder tests pass it through HostToWinPath because the configuration
// takes Windows paths, while the QvSigntool test starts it directly as the first element of its
// argument list.
const std::string kSignTool = std::string(QV_BIN_DIR) + "/qv-signtool";

// Reads the file anew on each call, so callers get their own copy of the bytes. The tests write it
// out as the file to sign and later compare against it to see whether signing changed anything.
std::string Launcher() {
    return ReadHostFile(std::string(QV_BIN_DIR) + "/Data/w32wiz.da1");
}

// A self-signed certificate as PFX (password "secret"), as certificate
// store (SPC) and PEM key, made with openssl.
struct Certificate {
    // Owns the folder that holds all four files, so the paths below are good only while the
    // Certificate object lives. Because the folder is its own, the tests can count the entries of
    // their working folder without meeting certificate files.
    TempDir dir;
    std::string pfx, spc, key, pem;
    // Uses EXPECT rather than ASSERT because GoogleTest's fatal assertions return from the
    // function and cannot be used in a constructor. A failed openssl step is therefore recorded
    // and the test carries on, usually to fail again further down.
    Certificate() {
        const std::string openssl = qvtest::FindTool("openssl");
        EXPECT_FALSE(openssl.empty()) << "openssl is needed";
        pem = dir.hostPath("cert.pem");
        key = dir.hostPath("key.pem");
        pfx = dir.hostPath("cert.pfx");
        spc = dir.hostPath("cert.spc");
        // With -nodes the key is written without a password, so the steps below and the SignCode
        // form can read it as it is. The certificate is self-signed, which lets the same PEM file
        // serve as the CA file in Verify.
        EXPECT_EQ(RunTool({openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", pem,
                           "-subj", "/CN=Quorvane Test", "-days", "2"})
                      .exitCode,
                  0);
        EXPECT_EQ(RunTool({openssl, "pkcs12", "-export", "-out", pfx, "-inkey", key, "-in", pem, "-passout",
                           "pass:secret"})
                      .exitCode,
                  0);
        // The result is a DER PKCS#7 holding the certificate and no key. That is why the SignCode
        // form has to name the key file separately, whereas the PFX carries both.
        EXPECT_EQ(RunTool({openssl, "crl2pkcs7", "-nocrl", "-certfile", pem, "-outform", "DER", "-out", spc})
                      .exitCode,
                  0);
    }
};

// Does not check that osslsigncode was found; the caller asserts that first. The exit code and
// both output streams are handed back for the caller to judge.
qvtest::ToolResult Verify(const std::string& hostPath, const std::string& caFile) {
    return RunTool({qvtest::FindTool("osslsigncode"), "verify", "-in", hostPath, "-CAfile", caFile});
}

} // namespace

TEST(CodeSigning, CommandLineOfEachTool) {
    struct Case {
        int32_t tool;
        const char* spc;
        const char* pvk;
        const char* description;
        const char* url;
        const char* timestamp;
        const char* arguments;
        const char* expected;
    };
    // A field that is empty leaves its switch out, paths and texts are quoted, Arguments goes in
    // as written, and the file to sign comes last. In the second row the key file does not appear
    // at all, since the SignTool form has no switch for it, and "/p pw" stands unquoted between /t
    // and the file.
    const Case cases[] = {
        {kSignToolExe, "Z:\\c\\my cert.pfx", "", "My Patch", "", "", "",
         "sign /f \"Z:\\c\\my cert.pfx\" /d \"My Patch\" \"Z:\\out\\patch.exe\""},
        {kSignToolExe, "c.pfx", "ignored.pvk", "D", "http://d", "http://t", "/p pw",
         "sign /f \"c.pfx\" /d \"D\" /du \"http://d\" /t \"http://t\" /p pw \"Z:\\out\\patch.exe\""},
        {kSignToolExe, "", "", "", "", "", "", "sign \"Z:\\out\\patch.exe\""},
        {kSignCodeExe, "", "", "", "", "", "/spc a.spc /v b.pvk", "/spc a.spc /v b.pvk \"Z:\\out\\patch.exe\""},
        {kSignCodeExe, "", "k.pvk", "", "", "", "", "/v \"k.pvk\" \"Z:\\out\\patch.exe\""},
        {kSignCodeExe, "c.spc", "k.pvk", "N", "http://i", "http://t", "",
         "/spc \"c.spc\" /v \"k.pvk\" /n \"N\" /i \"http://i\" /t \"http://t\" \"Z:\\out\\patch.exe\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        CBuildConfig config;
        config.CodeSigningTool = c.tool;
        config.CodeSignSPCFile = c.spc;
        config.CodeSignPVKFile = c.pvk;
        config.CodeSignDescription = c.description;
        config.CodeSignDescriptionURL = c.url;
        config.CodeSignTimeStampURL = c.timestamp;
        config.Arguments = c.arguments;
        // Only the text is built here, so none of the named files has to exist.
        EXPECT_EQ(BuildCodeSignCommandLine(config, "Z:\\out\\patch.exe"), c.expected);
    }
}

TEST(CodeSigning, ChecksBeforeTheToolRuns) {
    TempDir t;
    // One byte is enough for these files: every row is expected to stop at a check, and the checks
    // look for the files, not at what they hold.
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("tool"), "x"));
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("cert.pfx"), "x"));
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("patch.exe"), "x"));
    // A folder exists as a path but is no executable, so it must give the same 7270 as a missing
    // tool.
    std::filesystem::create_directory(t.hostPath("folder"));
    struct Case {
        const char* what;
        int32_t tool;
        std::string location, spc, pvk, arguments, file;
        int32_t number;
        std::string text;
    };
    // Each row has exactly one thing wrong and the rest in place, so the number returned points to
    // a single check. A missing file and an undefined one share a number and differ in text, as
    // with the two 7271 rows. The last row reaches 7273 without a key file, so the SignTool form
    // does not ask for one.
    const Case cases[] = {
        {"no tool", kSignToolExe, t.winPath("none"), t.winPath("cert.pfx"), "", "", t.winPath("patch.exe"), 7270,
         "Code sign tool executable does not exist: " + t.winPath("none")},
        {"tool is a folder", kSignToolExe, t.winPath("folder"), t.winPath("cert.pfx"), "", "", t.winPath("patch.exe"),
         7270, "Code sign tool executable does not exist: " + t.winPath("folder")},
        {"no certificate file", kSignToolExe, t.winPath("tool"), t.winPath("none.pfx"), "", "",
         t.winPath("patch.exe"), 7271, "Code signing certificate file does not exist: " + t.winPath("none.pfx")},
        {"certificate undefined", kSignToolExe, t.winPath("tool"), "", "", "", t.winPath("patch.exe"), 7271,
         "Code signing certificate not defined."},
        {"no key file", kSignCodeExe, t.winPath("tool"), t.winPath("cert.pfx"), t.winPath("none.pvk"), "",
         t.winPath("patch.exe"), 7272, "Code sign private key file does not exist: " + t.winPath("none.pvk")},
        {"key undefined", kSignCodeExe, t.winPath("tool"), t.winPath("cert.pfx"), "", "", t.winPath("patch.exe"),
         7272, "Code sign private key not defined."},
        {"no file to sign", kSignToolExe, t.winPath("tool"), t.winPath("cert.pfx"), "", "", t.winPath("gone.exe"),
         7273, "Code sign output file does not exist: " + t.winPath("gone.exe")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new builder for each row keeps the errors of earlier rows out of the text searched
        // below.
        CPatchBuilder builder;
        CBuildConfig config;
        config.CodeSigningTool = c.tool;
        config.CodeSignLocation = c.location;
        config.CodeSignSPCFile = c.spc;
        config.CodeSignPVKFile = c.pvk;
        config.Arguments = c.arguments;
        EXPECT_EQ(CodeSignFileWithConfig(builder, config, c.file), c.number);
        // Including the line end in the search makes sure that nothing follows the expected
        // message on its line.
        EXPECT_NE(builder.GetErrorsText().find(c.text + "\r\n"), std::string::npos) << builder.GetErrorsText();
    }
}

TEST(CodeSigning, SignsThroughQvSigntoolInBothForms) {
    ASSERT_FALSE(qvtest::FindTool("osslsigncode").empty()) << "osslsigncode is needed";
    Certificate cert;
    TempDir t;
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("runtime.exe"), Launcher()));
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("my patch.exe"), Launcher()));

    CBuildConfig signTool;
    signTool.CodeSigningTool = kSignToolExe;
    signTool.CodeSignLocation = HostToWinPath(kSignTool);
    signTool.CodeSignSPCFile = HostToWinPath(cert.pfx);
    signTool.CodeSignDescription = "Test patch";
    // The PFX password has no field of its own in these tests; it travels in Arguments. The
    // SignCode configuration below needs none, as its key is not encrypted.
    signTool.Arguments = "/p secret";

    CBuildConfig signCode;
    signCode.CodeSigningTool = kSignCodeExe;
    signCode.CodeSignLocation = HostToWinPath(kSignTool);
    signCode.CodeSignSPCFile = HostToWinPath(cert.spc);
    signCode.CodeSignPVKFile = HostToWinPath(cert.key);
    signCode.CodeSignDescription = "Test patch";

    for (const CBuildConfig* config : {&signTool, &signCode}) {
        SCOPED_TRACE(config->CodeSigningTool);
        CPatchBuilder builder;
        // The name with a space shows that the quoting survives the whole way to the tool, not
        // just in the command line text.
        for (const char* name : {"runtime.exe", "my patch.exe"}) {
            // Restores the original bytes before each signing. Without this the SignCode pass
            // would start from files the SignTool pass had already signed.
            ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath(name), Launcher()));
            ASSERT_EQ(CodeSignFileWithConfig(builder, *config, t.winPath(name)), 0) << builder.GetLogText();
            auto v = Verify(t.hostPath(name), cert.pem);
            EXPECT_EQ(v.exitCode, 0) << v.out << v.err;
            // A file of unchanged size would mean that no signature was added.
            EXPECT_GT(ReadHostFile(t.hostPath(name)).size(), Launcher().size());
        }
        // Both runs' output is in the log.
        const std::string log = builder.GetLogText();
        // One builder signs both files, so its log must contain the word twice; the second search
        // starts one character after the first hit.
        const size_t first = log.find("Succeeded");
        ASSERT_NE(first, std::string::npos) << log;
        EXPECT_NE(log.find("Succeeded", first + 1), std::string::npos) << log;
        EXPECT_EQ(builder.GetErrorsText(), "");
    }
    // Nothing is left beside the signed files.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(t.host())) ++entries;
    // The two are runtime.exe and "my patch.exe"; a leftover temporary or backup file would make
    // it three.
    EXPECT_EQ(entries, 2u);
}

TEST(CodeSigning, FailingToolGives7274AndKeepsTheFile) {
    Certificate cert;
    TempDir t;
    const std::string launcher = Launcher();
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("patch.exe"), launcher));
    // CodeSigningTool is not set, so this test runs with the form that CBuildConfig has by
    // default.
    CBuildConfig config;
    config.CodeSignLocation = HostToWinPath(kSignTool);
    config.CodeSignSPCFile = HostToWinPath(cert.pfx);
    config.Arguments = "/p wrong";
    CPatchBuilder builder;
    EXPECT_EQ(CodeSignFileWithConfig(builder, config, t.winPath("patch.exe")), 7274);
    // The text is matched only up to the bracket, because the tool's own exit code follows there
    // and this test does not fix its value.
    EXPECT_NE(builder.GetErrorsText().find("Execute program error executing code signing tool - 0 ("),
              std::string::npos)
        << builder.GetErrorsText();
    EXPECT_EQ(ReadHostFile(t.hostPath("patch.exe")), launcher);

    // The false program does nothing but exit with 1, so here the whole message can be checked,
    // exit code included. The certificate file still exists, which lets the call get past the
    // earlier checks and reach 7274.
    const std::string falseTool = qvtest::FindTool("false");
    ASSERT_FALSE(falseTool.empty());
    config.CodeSignLocation = HostToWinPath(falseTool);
    CPatchBuilder second;
    EXPECT_EQ(CodeSignFileWithConfig(second, config, t.winPath("patch.exe")), 7274);
    EXPECT_NE(second.GetErrorsText().find("Execute program error executing code signing tool - 0 (1)\r\n"),
              std::string::npos)
        << second.GetErrorsText();
}

TEST(QvSigntool, RefusesBadCommandLinesAndInputWithoutChangingIt) {
    Certificate cert;
    TempDir t;
    const std::string launcher = Launcher();
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("patch.exe"), launcher));
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("notes.txt"), "plain text, no executable"));
    const std::string exe = t.hostPath("patch.exe");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    };
    // The rows cover the command line first and the input files after it. Switches belong to one
    // form only: /spc is unknown after "sign", and /du is unknown without it. Naming the same file
    // twice still counts as two files.
    const Case cases[] = {
        {"unknown SignTool switch", {"sign", "/f", cert.pfx, "/x", "1", exe}, "unknown switch /x"},
        {"SignCode switch in the SignTool form", {"sign", "/spc", cert.spc, exe}, "unknown switch /spc"},
        {"SignTool switch in the SignCode form", {"/spc", cert.spc, "/v", cert.key, "/du", "u", exe},
         "unknown switch /du"},
        {"switch without value", {"sign", exe, "/f"}, "needs a value"},
        {"no file", {"sign", "/f", cert.pfx, "/p", "secret"}, "exactly one file"},
        {"two files", {"sign", "/f", cert.pfx, exe, exe}, "exactly one file"},
        {"no certificate", {"sign", "/d", "x", exe}, "no certificate"},
        {"not a PE file", {"sign", "/f", cert.pfx, "/p", "secret", t.hostPath("notes.txt")}, "is not a PE file"},
        {"missing file", {"sign", "/f", cert.pfx, "/p", "secret", t.hostPath("none.exe")}, "cannot read"},
        {"wrong password", {"sign", "/f", cert.pfx, "/p", "wrong", exe}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv = {kSignTool};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto r = RunTool(argv);
        EXPECT_NE(r.exitCode, 0);
        // A refusal has to explain itself on the error stream; a bare exit code is not enough.
        EXPECT_FALSE(r.err.empty());
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Checked once after the loop, which covers every row because they all share these two files.
    EXPECT_EQ(ReadHostFile(exe), launcher);
    EXPECT_EQ(ReadHostFile(t.hostPath("notes.txt")), "plain text, no executable");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(t.host())) ++entries;
    // Only patch.exe and notes.txt may remain, so a refused run must neither create none.exe nor
    // leave a partial output behind.
    EXPECT_EQ(entries, 2u);
}
