/*
 * Checks manifest embedding, resource editing and executable classification on files in temporary
 * folders. The embedding tests copy a PE fixture to stub.exe, list its resources, let the embedder
 * change the file in place, and load it again to compare. The classification test builds small
 * headers byte by byte, so each row isolates one decision. Host paths serve the test's own file
 * access, while the classes under test get the Windows form of the same paths. Tests that need a
 * fixture are skipped when it was not built.
 */
#include "core/ExeTypeInfo.h"
#include "core/FileVersionInfo.h"
#include "core/ManifestEmbedder.h"
#include "platform/PeResourceEditor.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"
#include "tools/pefixtures/IcoMaker.h"
#include "tools/pefixtures/PeTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qv::platform;
using qvtest::PeFixture;
using qvtest::TempDir;

namespace {

// GTEST_SKIP returns from the enclosing function, so this belongs directly in a test body. Used
// inside a loop over fixtures, it ends the whole test at the first missing one and the later names
// are not tried.
#define REQUIRE_FIXTURE(name)                                                   \
    do {                                                                        \
        if (!qvtest::HostExists(PeFixture(name)))                               \
            GTEST_SKIP() << "PE fixture " << (name) << " was not built";        \
    } while (0)

// Compared byte for byte with the stored resource, CRLF line ends included. The tests turn it into
// a std::string, which stops at the first zero byte, so the text must not contain one.
const char kAdminManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
    "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"><security><requestedPrivileges>"
    "<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>"
    "</requestedPrivileges></security></trustInfo></assembly>\r\n";

// Loads the file afresh on each call, so the result reflects what is on disk and not the state of
// an editor still in use. The check is an EXPECT because ASSERT cannot be used in a function that
// returns a value; after a failed load the caller still gets a list.
std::vector<PeResource> ResourcesOf(const std::string& hostPath) {
    PeResourceEditor ed;
    EXPECT_TRUE(ed.Load(HostToWinPath(hostPath))) << ed.ErrorText();
    return ed.ListResources();
}

} // namespace

TEST(ManifestEmbedder, ReplacesManifestOneOfLanguage1033AndKeepsTheRest) {
    REQUIRE_FIXTURE("app64.exe");
    TempDir t;
    qvtest::WriteHostFile(t.hostPath("stub.exe"), qvtest::ReadHostFile(PeFixture("app64.exe")));
    qvtest::WriteHostFile(t.hostPath("admin.manifest"), kAdminManifest);
    // Must be taken before Embed, which rewrites stub.exe in place.
    const auto before = ResourcesOf(t.hostPath("stub.exe"));

    CManifestEmbedder embedder;
    ASSERT_TRUE(embedder.Embed(t.winPath("stub.exe"), t.winPath("admin.manifest"))) << embedder.GetLastError();
    EXPECT_EQ(embedder.GetLastError(), 0u);
    const auto after = ResourcesOf(t.hostPath("stub.exe"));
    // Fatal on purpose: the loop indexes before with positions from after, so a longer list would
    // read past its end.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        bool manifest = after[i].type.Matches(kRtManifest);
        // Entries are paired by position, so this also requires that replacing the manifest keeps
        // the order of the list. A manifest entry must hold the new text, and the others must hold
        // exactly their old data.
        EXPECT_EQ(after[i].data, manifest ? std::string(kAdminManifest) : before[i].data) << after[i].type.ToString();
        EXPECT_EQ(after[i].lang, before[i].lang);
    }
}

// Covers the other path of Embed: with no manifest to replace, the resource count grows by one
// instead of staying the same.
TEST(ManifestEmbedder, AddsManifestToExecutablesWithoutOne) {
    for (const char* name : {"app32.exe", "app32bare.exe"}) {
        SCOPED_TRACE(name);
        REQUIRE_FIXTURE(name);
        TempDir t;
        qvtest::WriteHostFile(t.hostPath("stub.exe"), qvtest::ReadHostFile(PeFixture(name)));
        qvtest::WriteHostFile(t.hostPath("m.bin"), kAdminManifest);
        const auto before = ResourcesOf(t.hostPath("stub.exe"));
        CManifestEmbedder embedder;
        ASSERT_TRUE(embedder.Embed(t.winPath("stub.exe"), t.winPath("m.bin")));
        const auto after = ResourcesOf(t.hostPath("stub.exe"));
        // Also guarantees that the list is not empty, which the back() calls below rely on. The
        // new entry is expected last, with name 1 and language 1033.
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_TRUE(after.back().type.Matches(kRtManifest));
        EXPECT_TRUE(after.back().name.Matches(1));
        EXPECT_EQ(after.back().lang, 1033);
        EXPECT_EQ(after.back().data, kAdminManifest);
        // Adding a resource changes the layout of the file, so its headers are classified again to
        // show that they still lead to a PE signature.
        CExeTypeInfo info(t.winPath("stub.exe"));
        EXPECT_EQ(info.GetTypeName(), "PE");
    }
}

// Each way of failing must leave the target's bytes unchanged and report the expected error. Path
// failures, where a file is missing, set no error of their own; the other rows each expect a
// specific code.
TEST(ManifestEmbedder, FailuresLeaveTheExecutableAlone) {
    REQUIRE_FIXTURE("app32.exe");
    TempDir t;
    // Kept in memory as the reference for both stub.exe and readonly.exe, which start with the
    // same bytes.
    const std::string stub = qvtest::ReadHostFile(PeFixture("app32.exe"));
    qvtest::WriteHostFile(t.hostPath("stub.exe"), stub);
    qvtest::WriteHostFile(t.hostPath("notpe.exe"), "just some text, not a program");
    qvtest::WriteHostFile(t.hostPath("m.bin"), kAdminManifest);
    qvtest::WriteHostFile(t.hostPath("empty.manifest"), "");
    // Used once as the manifest and once as the executable; both uses must give access denied, not
    // the result for a missing path.
    mkdir(t.hostPath("folder").c_str(), 0755);
    qvtest::WriteHostFile(t.hostPath("readonly.exe"), stub);
    chmod(t.hostPath("readonly.exe").c_str(), 0444);

    struct Case {
        const char* exe;
        const char* manifest;
        uint32_t error;  // 0: the kept error is not changed
    } cases[] = {
        {"missing.exe", "m.bin", 0},
        {"stub.exe", "missing.manifest", 0},
        {"notpe.exe", "m.bin", kWinErrorBadExeFormat},
        {"stub.exe", "empty.manifest", kWinErrorInvalidData},
        {"stub.exe", "folder", kWinErrorAccessDenied},
        {"folder", "m.bin", kWinErrorAccessDenied},
        {"readonly.exe", "m.bin", kWinErrorAccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.exe) + " / " + c.manifest);
        // A new embedder for each row, because the error of one failure outlives a later path
        // failure. With a shared one, the rows that expect 0 would depend on their place in the
        // table.
        CManifestEmbedder embedder;
        EXPECT_FALSE(embedder.Embed(t.winPath(c.exe), t.winPath(c.manifest)));
        EXPECT_EQ(embedder.GetLastError(), c.error);
        // The three existing files are compared after every row, not just the row's own target, so
        // damage to a neighbour is caught in the row that causes it.
        EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("stub.exe")), stub);
        EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("notpe.exe")), "just some text, not a program");
        EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("readonly.exe")), stub);
    }
    // A later path failure keeps the error of the earlier failure.
    CManifestEmbedder embedder;
    EXPECT_FALSE(embedder.Embed(t.winPath("notpe.exe"), t.winPath("m.bin")));
    EXPECT_FALSE(embedder.Embed(t.winPath("missing.exe"), t.winPath("m.bin")));
    EXPECT_EQ(embedder.GetLastError(), kWinErrorBadExeFormat);
    EXPECT_TRUE(IsWindowsNT());
    EXPECT_TRUE(PathExists(t.winPath("folder")));
    EXPECT_FALSE(PathExists(t.winPath("missing.exe")));
}

namespace {

// Builds a zero-filled file with only the fields the classifier needs, stored low byte first. A
// relocOffset of 0x40 becomes 40 00 at 0x18, and a newHeader of 0x80 becomes 80 00 00 00 at 0x3C.
// Below 0x40 bytes those two arguments are ignored, so DosHeader(63, 0x40, 0) holds just MZ and
// zeros.
std::string DosHeader(size_t size, uint16_t relocOffset, uint32_t newHeader) {
    std::string f(size, '\0');
    if (size >= 2) f[0] = 'M', f[1] = 'Z';
    if (size >= 0x40) {
        f[0x18] = static_cast<char>(relocOffset & 0xFF);
        f[0x19] = static_cast<char>(relocOffset >> 8);
        for (int i = 0; i < 4; ++i) f[0x3C + i] = static_cast<char>(newHeader >> (8 * i));
    }
    return f;
}

// Overwrites bytes in a copy of the header. The range must lie inside the string: a start beyond
// the end throws, and a signature that overruns the end would lengthen the file and spoil the rows
// that test exact sizes.
std::string WithSignature(std::string f, uint32_t at, const std::string& sig) {
    f.replace(at, sig.size(), sig);
    return f;
}

} // namespace

TEST(ExeTypeInfo, ClassifiesByHeaders) {
    TempDir t;
    struct Case {
        const char* what;
        std::string bytes;  // "-" for no file
        // The offset is reported once two signature bytes fit, even if the type stays unknown.
        // With 0x82 bytes and a new header at 0x80 it is 0x80, although PE needs four bytes and
        // the type is 0. With 128 bytes and a header at 127 only one byte is left, so it is -1.
        int32_t check, type, offset;
        const char* name;
    } cases[] = {
        {"missing file", "-", 1, 0, -1, "Invalid"},
        {"empty file", "", 1, 0, -1, "Invalid"},
        {"63 bytes starting MZ", DosHeader(63, 0x40, 0), 2, 0, -1, "Invalid"},
        {"no MZ", WithSignature(DosHeader(128, 0x40, 0x40), 0, "ZM"), 2, 0, -1, "Invalid"},
        {"DOS program", DosHeader(128, 0x1C, 0x40), 0, 1, -1, "DOS"},
        {"new header at the file size", DosHeader(128, 0x40, 128), 0, 0, -1, "Invalid"},
        {"new header far outside", DosHeader(128, 0x40, 0xFFFFFFF0u), 0, 0, -1, "Invalid"},
        {"new header one byte before the end", WithSignature(DosHeader(128, 0x40, 127), 127, "P"), 0, 0, -1, "Invalid"},
        {"NE", WithSignature(DosHeader(256, 0x40, 0x80), 0x80, "NE"), 0, 2, 0x80, "NE"},
        {"LE", WithSignature(DosHeader(256, 0x40, 0x80), 0x80, "LE"), 0, 3, 0x80, "VXD"},
        {"LX", WithSignature(DosHeader(256, 0x40, 0x80), 0x80, "LX"), 0, 4, 0x80, "LX"},
        {"PE", WithSignature(DosHeader(256, 0x40, 0x80), 0x80, std::string("PE\0\0", 4)), 0, 5, 0x80, "PE"},
        {"PE without the zero bytes", WithSignature(DosHeader(256, 0x40, 0x80), 0x80, "PEXX"), 0, 0, 0x80, "Invalid"},
        {"PE cut after two bytes", WithSignature(DosHeader(0x82, 0x40, 0x80), 0x80, "PE"), 0, 0, 0x80, "Invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = t.winPath("file.bin");
        // The row marked with a dash also writes the file, but then points the path at a name that
        // does not exist.
        qvtest::WriteHostFile(t.hostPath("file.bin"), c.bytes);
        if (c.bytes == "-") path = t.winPath("nothing.bin");
        CExeTypeInfo info(path);
        EXPECT_EQ(info.GetCheckStatus(), c.check);
        EXPECT_EQ(info.GetExeType(), c.type);
        EXPECT_EQ(info.GetNewHeaderOffset(), c.offset);
        EXPECT_EQ(info.GetTypeName(), c.name);
    }
    for (const char* fixture : {"app64.exe", "app32.exe"}) {
        // Passes over a missing fixture instead of skipping, so the table above still counts as a
        // test that ran.
        if (!qvtest::HostExists(PeFixture(fixture))) continue;
        CExeTypeInfo info(HostToWinPath(PeFixture(fixture)));
        EXPECT_EQ(info.GetExeType(), CExeTypeInfo::kPe) << fixture;
        EXPECT_EQ(info.GetStatus(), CMappedFileView::kReady);
    }
}

// What the patch builder does to its launcher stub: manifest, version
// resource and icon; the result still loads, lists its resources exactly
// and can be signed.
TEST(ManifestEmbedder, StubWithManifestVersionAndIconStaysSound) {
    for (const char* name : {"app64.exe", "app32.exe"}) {
        SCOPED_TRACE(name);
        REQUIRE_FIXTURE(name);
        TempDir t;
        qvtest::WriteHostFile(t.hostPath("stub.exe"), qvtest::ReadHostFile(PeFixture(name)));
        qvtest::WriteHostFile(t.hostPath("admin.manifest"), kAdminManifest);
        CManifestEmbedder embedder;
        ASSERT_TRUE(embedder.Embed(t.winPath("stub.exe"), t.winPath("admin.manifest")));

        // Starts from the file the embedder has already written, so the version and icon are added
        // on top of the new manifest and the final check can show that it survived.
        PeResourceEditor ed;
        ASSERT_TRUE(ed.Load(t.winPath("stub.exe")));
        PeVersionInfo vi;
        // Each 32-bit half packs two 16-bit parts, the higher one first: 5 and 6 give 0x00050006,
        // 7 and 8 give 0x00070008, and together they read back as 5.6.7.8.
        vi.fixed.fileVersionMS = (5u << 16) | 6;
        vi.fixed.fileVersionLS = (7u << 16) | 8;
        vi.fixed.productVersionMS = (1u << 16) | 0;
        vi.fixed.productVersionLS = 0;
        const char* strings[][2] = {{"Comments", "Created with Quorvane"}, {"InternalName", "patch"},
                                    {"ProductName", "Widget Pro"},         {"CompanyName", "Zendrow"},
                                    {"LegalCopyright", "(c) Zendrow"},     {"FileDescription", "Widget patch"},
                                    {"LegalTrademarks", ""},               {"PrivateBuild", "nightly"},
                                    {"OriginalFilename", "qvrun.exe"},     {"SpecialBuild", ""}};
        for (auto& s : strings) vi.SetString("040904b0", s[0], s[1]);
        // Must name the same language and code page as the string table key: 040904b0 is 0x0409
        // followed by 0x04B0, which is 1200.
        vi.translations.push_back({0x409, 1200});
        ASSERT_TRUE(ed.ReplaceVersionInfo(vi));
        const std::string ico = qvtest::MakeIco({16, 32, 48}, 9);
        ASSERT_TRUE(ed.ReplaceIconFromIco(ico, 101));
        ASSERT_TRUE(ed.Save(t.winPath("stub.exe"))) << ed.ErrorText();

        CFileVersionInfo fvi;
        EXPECT_EQ(fvi.GetFileVersion(t.winPath("stub.exe")), "5.6.7.8");
        EXPECT_EQ(fvi.GetProductVersion(t.winPath("stub.exe")), "1.0.0.0");
        EXPECT_EQ(fvi.GetPrivateBuild(t.winPath("stub.exe")), "nightly");
        const auto res = ResourcesOf(t.hostPath("stub.exe"));
        qvtest::ExpectToolsAccept(t.hostPath("stub.exe"), res);
        bool haveManifest = false;
        // Type and data must match in the same entry, and one such entry is enough.
        for (const auto& r : res) haveManifest |= r.type.Matches(kRtManifest) && r.data == kAdminManifest;
        EXPECT_TRUE(haveManifest);

        qvtest::CodeSigner signer(t);
        // Signing runs only where the signer reports that it is ready, so the checks above count
        // without it. The signed result goes to a second file.
        if (signer.Ready()) signer.SignAndVerify(t.hostPath("stub.exe"), t.hostPath("signed.exe"));
    }
}
