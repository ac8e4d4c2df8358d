/*
 * Runs the builder's checks over small projects in temporary folders and compares the numeric
 * result and the logged error lines with fixed expectations. The first fixture drives a complete
 * Build, with a fill hook that supplies the project and then breaks one part of it. The later
 * tests call single steps of CPatchBuilder directly: script checks, file verification, the legacy
 * scan and cancellation. Paths are handed to the builder in Windows form, while the tests create
 * and inspect the same files by their host paths. Two tests repeat their work with several thread
 * counts, since neither results nor order may depend on them.
 */
#include "BuildCopyFixtures.h"

#include "../document/DocumentTestSupport.h"

#include "core/Md5Hasher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include <unistd.h>

using namespace buildtest;

namespace {

// A whole build over a project that passes every check; each case breaks
// one thing and the build must stop with that error alone.
class BuildChecksTest : public ::testing::Test {
protected:
    // Members are built in this order, and the environment guards below read tmp and share in
    // their initializers, so the folders have to be declared before them.
    qvtest::TempDir files;
    qvtest::TempDir out;
    qvtest::TempDir tmp;
    qvtest::TempDir share;
    qvtest::TempDir emptyProgram;
    qvtest::ScopedEnv tmpdir{"TMPDIR", tmp.host().c_str()};
    // Maps the share name \\srv\share to a host folder, so a case can use a network path that
    // resolves but on which no folder may be made.
    qvtest::ScopedEnv drives{"QUORVANE_DRIVES", ("\\\\srv\\share=" + share.host()).c_str()};
    std::unique_ptr<qvtest::ScopedEnv> program;
    FakeDocument doc;
    CBuildConfig config;
    // Holds only a pointer to a configuration. SetUp points it at the member above, and the table
    // test points it at a local one for each case, so that configuration has to live until Build
    // returns.
    CBuildRequest request;

    void SetUp() override {
        UseProgramFolder(QV_BIN_DIR);
        doc.prefs.VersionOrder = 1;
        for (const char* rel : {"1.0/app.exe", "2.0/app.exe", "2.0/new.dll", "tools/pre.exe"}) {
            // Makes the folder from the part before the first slash: "2.0/new.dll" gives "2.0".
            // The file's content is its own relative path, so the two app.exe files differ.
            doctest::MakeHostDirs(files.hostPath(std::string(rel).substr(0, std::string(rel).find('/'))));
            ASSERT_TRUE(qvtest::WriteHostFile(files.hostPath(rel), rel));
        }
        Baseline(config);
        request.BuildConfig = &config;
    }
    // Sets every field that the cases change, so a case can start from a fresh configuration and
    // differ from a passing one in a single value.
    void Baseline(CBuildConfig& c) {
        c.Name = "Release";
        // Two levels that do not exist yet, so a passing build has to create the parent as well as
        // the folder itself.
        c.OutputFolder = out.winPath("new\\deeper");
        c.Filename = "patch.exe";
        c.EncryptArchiveData = 0;
        c.VersionsInBuild = {"1.0", "2.0"};
    }
    void UseProgramFolder(const std::string& host) {
        // The old guard has to end before the new one begins. With a plain assignment the new one
        // would be constructed first and the old one destroyed after it, so anything the old one
        // puts back would overwrite the new value.
        program.reset();
        program = std::make_unique<qvtest::ScopedEnv>("QUORVANE_PROGRAM_FOLDER", host.c_str());
    }
    // The project that builds.
    void Fill(ChecksBuilder& b) {
        // Versions go in newest first, so index 0 is 2.0 and index 1 is 1.0; the cases rely on
        // those positions. Each version has one key file, its app.exe, and removing the one in 1.0
        // is enough to fail the build.
        b.ProjectData = std::make_unique<CProjectData>();
        b.BuildConfigurations.AddConfig("Release");
        auto v2 = MakeVersion("2.0");
        v2->Files.push_back(MakeEntry(files.winPath("2.0/app.exe"), true));
        v2->Files.push_back(MakeEntry(files.winPath("2.0/new.dll")));
        auto v1 = MakeVersion("1.0");
        v1->Files.push_back(MakeEntry(files.winPath("1.0/app.exe"), true));
        b.Versions.push_back(std::move(v2));
        b.Versions.push_back(std::move(v1));
        b.Languages.push_back(MakeLanguage("English"));
        b.BeforeScreens.push_back(MakeScreen("Welcome", "On Preload", "x = 1"));
        b.DuringScreens.Screens.push_back(MakeScreen("Progress", "On Preload", "y = 2"));
    }
};

TEST_F(BuildChecksTest, EachCheckStopsTheBuildWithItsLine) {
    // One broken project or configuration. The errors are compared as a complete list, so an
    // additional error line fails the case just as a missing one does.
    struct Case {
        const char* name;
        std::function<void(CBuildConfig&)> config;
        std::function<void(ChecksBuilder&)> project;
        int32_t result;
        std::vector<std::string> errors;
    };
    // A generic lambda, so the same object can fill either the configuration slot or the project
    // slot of a case.
    auto none = [](auto&) {};
    const std::string shareFolder = "\\\\srv\\share\\new";
    // The name cases sit on both sides of the limit: "a.EXE" has five characters and passes,
    // ".exe" has four and fails. Length counts characters and not bytes: the UTF-8 name takes six
    // bytes but is four characters long, so it is refused for its length before its extension
    // matters.
    const Case cases[] = {
        {"passes", none, none, 0, {}},
        {"five-character name in capitals", [](CBuildConfig& c) { c.Filename = "a.EXE"; }, none, 0, {}},
        {"empty output folder", [](CBuildConfig& c) { c.OutputFolder.clear(); }, none, 1024,
         {"Error 1024: Output folder cannot be empty."}},
        {"unmapped drive", [](CBuildConfig& c) { c.OutputFolder = "Q:\\out"; }, none, 1024,
         {"Error 1024: Output folder does not exist and cannot be created."}},
        // The share is mapped, but folders are made on drive-letter paths only.
        {"missing folder on a share", [&](CBuildConfig& c) { c.OutputFolder = shareFolder; }, none, 1024,
         {"Error 1024: Output folder does not exist and cannot be created."}},
        {"output folder is a file", [&](CBuildConfig& c) { c.OutputFolder = files.winPath("2.0/app.exe"); }, none,
         1024, {"Error 1024: Output folder does not exist and cannot be created."}},
        {"empty name", [](CBuildConfig& c) { c.Filename.clear(); }, none, 1025,
         {"Error 1025: Setup file name cannot be empty."}},
        {"four characters", [](CBuildConfig& c) { c.Filename = ".exe"; }, none, 1025,
         {"Error 1025: Setup file name must be at least 5 characters."}},
        {"four characters of UTF-8", [](CBuildConfig& c) { c.Filename = "\xC3\xA9\xC3\xA9.e"; }, none, 1025,
         {"Error 1025: Setup file name must be at least 5 characters."}},
        {"other extension", [](CBuildConfig& c) { c.Filename = "patch.zip"; }, none, 1025,
         {"Error 1025: Setup file name must have the .exe file extension."}},
        {"pre-build program", [](CBuildConfig& c) { c.PreBuildProg = "Z:\\nowhere\\pre.exe"; }, none, 2001,
         {"Error 2001: Run before build program \"Z:\\nowhere\\pre.exe\" does not exist."}},
        {"post-build program", [](CBuildConfig& c) { c.PostBuildProg = "Z:\\nowhere\\post.exe"; }, none, 2002,
         {"Error 2002: Run after build program \"Z:\\nowhere\\post.exe\" does not exist."}},
        {"no languages", none, [](ChecksBuilder& b) { b.Languages.clear(); }, 2040,
         {"Error 2040: There are no language files included in the project."}},
        {"project script",
         none,
         [](ChecksBuilder& b) {
             b.ProjectData->FindEvent("On Startup")->Script = "a = 1\r\n\r\n\tb = = 2\r\n";
         },
         3100,
         {"Error 3100: Script Error: [Location=\"Project Events\", Event \"On Startup\", Line=3] Error Detail: "
          "[unexpected symbol near '='] in [b = = 2]"}},
        {"screen script",
         none,
         [](ChecksBuilder& b) { b.DuringScreens.Screens[0]->FindEvent("On Preload")->Script = "if x then"; },
         3100,
         {"Error 3100: Script Error: [Location=\"While Installing Screens: Progress\", Event \"On Preload\", "
          "Line=1] Error Detail: ['end' expected near '<eof>'] in [if x then]"}},
        {"one version", none, [](ChecksBuilder& b) { b.Versions.pop_back(); }, 3150,
         {"Error 3150: Not Enough versions in project."}},
        {"newest version empty", none, [](ChecksBuilder& b) { b.Versions[0]->Files.clear(); }, 3152,
         {"Error 3152: No files included in version: 2.0"}},
        {"older version without key file", none, [](ChecksBuilder& b) { b.Versions[1]->Files[0]->Key = 0; }, 3151,
         {"Error 3151: No key files found in version: 1.0"}},
        {"older version empty", none, [](ChecksBuilder& b) { b.Versions[1]->Files.clear(); }, 3151,
         {"Error 3151: No key files found in version: 1.0"}},
        {"missing files",
         none,
         [&](ChecksBuilder& b) {
             // Two missing files give two error lines but one result, which shows that the check
             // goes through the whole list before it stops the build.
             b.Versions[0]->Files.push_back(MakeEntry(files.winPath("2.0/gone1.dll")));
             b.Versions[0]->Files.push_back(MakeEntry(files.winPath("2.0/gone2.dll")));
         },
         2051,
         {"Error 2051: File missing: " + files.winPath("2.0/gone1.dll"),
          "Error 2051: File missing: " + files.winPath("2.0/gone2.dll")}},
        {"global script",
         none,
         [](ChecksBuilder& b) {
             b.GlobalIncludeScripts.Files.push_back(std::make_unique<CGlobalIncludeLuaFile>());
             b.GlobalIncludeScripts.Files.back()->Filename = "Z:\\nowhere\\g.lua";
         },
         1022,
         {"Error 1022: Failed to load global include file: Z:\\nowhere\\g.lua"}},
        {"unattended constants file",
         none,
         [&](ChecksBuilder& b) {
             // The file c.ini is never created here, which gives 1026. The next case names the
             // existing folder "tools" instead: it is found but cannot be read as a file, and that
             // gives 1027.
             b.Unattended.BuildMode = true;
             b.Unattended.ConstantsPath = files.winPath("c.ini");
         },
         1026,
         {"Error 1026: Could not find unattended build constants file: " + files.winPath("c.ini")}},
        {"unattended constants folder",
         none,
         [&](ChecksBuilder& b) {
             b.Unattended.BuildMode = true;
             b.Unattended.ConstantsPath = files.winPath("tools");
         },
         1027,
         {"Error 1027: Could not read build constants file: " + files.winPath("tools")}},
    };
    for (const Case& c : cases) {
        // A new configuration and a new builder for each case keep one case's damage and log out
        // of the next. The document and the folders on disk are shared by them all.
        CBuildConfig caseConfig;
        Baseline(caseConfig);
        c.config(caseConfig);
        request.BuildConfig = &caseConfig;
        ChecksBuilder b(&doc);
        b.fill = [&](ChecksBuilder& builder) {
            // Fill has to run first, because the case edits objects that Fill creates, such as the
            // project events and the version entries.
            Fill(builder);
            c.project(builder);
        };
        EXPECT_EQ(b.Build(&request), c.result) << c.name << "\n" << b.LogText.str();
        EXPECT_EQ(b.ErrorLines(), c.errors) << c.name;
        // The summary has to be the last line of the log, and its count is the number of error
        // lines, not of failed checks: the missing files case ends with 2 Error(s).
        EXPECT_EQ(SplitLines(b.LogText.str()).back(),
                  FormatBuildText("%s - %d Error(s), 0 Warning(s)",
                                  c.result ? "Build failed" : "Build completed successfully",
                                  static_cast<int>(c.errors.size())))
            << c.name;
    }
    // The case with a missing folder on the share must have left nothing behind there, while the
    // passing cases must have created both levels of the output folder.
    EXPECT_TRUE(ListHost(share.host()).empty());
    EXPECT_TRUE(qvtest::HostExists(out.hostPath("new/deeper")));
}

TEST_F(BuildChecksTest, TheConstantsFileMustBeBesideTheProgram) {
    // Replaces the program folder chosen in SetUp with an empty one. The project itself is still
    // the one that builds, so the constants file is the only thing that can be missing.
    UseProgramFolder(emptyProgram.host());
    ChecksBuilder b(&doc);
    b.fill = [&](ChecksBuilder& builder) { Fill(builder); };
    EXPECT_EQ(b.Build(&request), 1023);
    EXPECT_EQ(b.ErrorLines(), (std::vector<std::string>{"Error 1023: Could not locate constants file: " +
                                                        emptyProgram.win() + "\\Data\\_constants.xml"}));
}

TEST_F(BuildChecksTest, ProgramsAndTheConstantDefinitionsOfAPassingBuild) {
    // SetUp wrote this file, so the existence check passes and the build goes on to the point
    // where the program is started; the fixture's list shows that it was started once.
    config.PreBuildProg = files.winPath("tools/pre.exe");
    ChecksBuilder b(&doc);
    b.fill = [&](ChecksBuilder& builder) { Fill(builder); };
    ASSERT_EQ(b.Build(&request), 0) << b.LogText.str();
    EXPECT_EQ(b.programs, (std::vector<std::string>{files.winPath("tools/pre.exe")}));
    // The shipped constants come first, in file order, then the control ids.
    ASSERT_FALSE(b.GlobalIncludeScripts.Files.empty());
    // Fill adds no global scripts, so the entry at index 0 was put there by the build itself.
    const CGlobalIncludeLuaFile& defs = *b.GlobalIncludeScripts.Files[0];
    EXPECT_EQ(defs.Filename, "Constant Definitions");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: nothing may come before the first constant.
    EXPECT_EQ(defs.ScriptText.rfind("MB_OK=0;\r\nMB_OKCANCEL=1;\r\n", 0), 0u);
    EXPECT_NE(defs.ScriptText.find("HKEY_LOCAL_MACHINE="), std::string::npos);
    // Every file of the build was read from disk, with its version's name.
    EXPECT_EQ(doc.refreshed, (std::vector<std::string>{"2.0:" + files.winPath("2.0/app.exe"),
                                                       "2.0:" + files.winPath("2.0/new.dll"),
                                                       "1.0:" + files.winPath("1.0/app.exe")}));
}

// ---- Script checks --------------------------------------------------------------------

TEST(ScriptErrorTest, ParseScriptErrorTable) {
    const std::string script = "first\r\n\r\n  \tthird line \r\nfourth";
    struct Case {
        std::string message;
        int line;
        const char* detail;
        const char* source;
    };
    const Case cases[] = {
        {"[string \"[Location=\"P\", Event \"E\"\"]:3: '=' expected near 'x'", 3, "'=' expected near 'x'",
         "third line "},
        // A "]" in a screen name does not end the chunk name.
        {"[string \"[Location=\"B: Welcome [1]\", Event \"E\"\"]:4: unexpected symbol", 4, "unexpected symbol",
         "fourth"},
        // Lua cuts a long chunk name to end in "...".
        {"[string \"[Location=\"Before Installing Screens: A very long scr...\"]:1: x", 1, "x", "first"},
        {"[string \"E\"]:2: empty line", 2, "empty line", ""},
        {"[string \"E\"]:9: beyond the script", 9, "beyond the script", ""},
        {"[string \"E\"]:1:: :  leading colons", 1, "leading colons", "first"},
        {"[string \"E\"]:0: zero", 0, "zero", ""},
        {"[string \"E\"]:12", 0, "", ""},        // no colon behind the number
        {"[string \"E\"]: not a number", 0, "", ""},
        {"no chunk name at all", 0, "", ""},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        // The outputs start with stale values, so a message that cannot be parsed has to clear all
        // three and may not just leave them alone.
        int line = -1;
        std::string detail = "old", source = "old";
        ParseScriptError(c.message, script, line, detail, source);
        EXPECT_EQ(line, c.line) << c.message;
        EXPECT_EQ(detail, c.detail) << c.message;
        EXPECT_EQ(source, c.source) << c.message;
    }
}

// Calls the screen script check directly, without a build, and looks at how the location, line and
// source text of a Lua error reach the log.
TEST(ScriptErrorTest, ScriptsAreCompiledUnderTheirLocation) {
    FakeDocument doc;
    struct Case {
        std::string script;
        int32_t result;
        std::string error;
    };
    std::string longScript;
    for (int i = 0; i < 100000; ++i) longScript += "x = 1\r\n";
    // The last two scripts are built with an explicit length, because a plain literal would end at
    // its zero byte. One has a zero inside the text (5 + 1 + 5 = 11 bytes), the other begins with
    // the signature of compiled Lua code, which must be refused before it is loaded.
    const Case cases[] = {
        {"local a = 1\r\nfunction f() return a end\r\n", 0, ""},
        {"", 0, ""},
        {"a = 1\r\nb = 2\r\n    c = = 3\r\n", 3100,
         "Line=3] Error Detail: [unexpected symbol near '='] in [c = = 3]"},
        {longScript + "for", 3100, "Line=100001] Error Detail: ['<name>' expected near '<eof>'] in [for]"},
        {std::string("a = 1\0b = 2", 11), 3100, "Line=1] Error Detail: ["},
        {std::string("\x1bLuaQ\0\x01\x04", 8), 3100, "Line=1] Error Detail: [precompiled chunks are not accepted]"},
    };
    // The screen name holds a bracket; the label is long enough for Lua to cut.
    for (const Case& c : cases) {
        CPatchBuilder b(&doc);
        b.AfterScreens.push_back(MakeScreen("Finished [step 3 of 3]", "On Preload", c.script));
        EXPECT_EQ(b.CheckScreenListScripts(b.AfterScreens, "After Installing Screens"), c.result);
        if (c.result == 0) {
            EXPECT_EQ(b.ErrorCount, 0);
            continue;
        }
        // Only the beginning of the line is compared, so a case can leave the end of its message
        // open, as the one with the zero byte does. The screen name must appear in full even
        // though Lua shortens long chunk names.
        const std::string prefix = "Error 3100: Script Error: [Location=\"After Installing Screens: Finished [step 3 "
                                   "of 3]\", Event \"On Preload\", " + c.error;
        const auto lines = SplitLines(b.LogText.str());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix) << lines[0];
    }
    // No event list: nothing to check.
    CPatchBuilder b(&doc);
    EXPECT_EQ(b.CheckEventScripts(nullptr, "Project Events"), 0);
}

// ---- File verification ---------------------------------------------------------------

class VerifyFilesTest : public ::testing::Test {
protected:
    qvtest::TempDir dir;
    FakeDocument doc;
    CBuildConfig config;
    CBuildRequest request;
    // Declared last because it takes the address of doc, and so it is also destroyed before doc.
    CPatchBuilder b{&doc};

    void SetUp() override {
        config.Name = "Release";
        request.BuildConfig = &config;
        b.Request = &request;
        b.BuildConfigurations.AddConfig("Release");
        // The second configuration lets a test mark an entry as belonging only to a configuration
        // that is not being built.
        b.BuildConfigurations.AddConfig("Debug");
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("ok.txt"), "12345"));
        doctest::MakeHostDirs(dir.hostPath("folder"));
    }
};

// Covers each kind of entry in one list: present, missing, a folder where a file is expected, an
// entry of another configuration, and folder references that exist or not.
TEST_F(VerifyFilesTest, EveryMissingFileIsListedBeforeTheStepFails) {
    CPatchVersion::FileList files;
    files.push_back(MakeEntry(dir.winPath("ok.txt")));
    files.push_back(MakeEntry(dir.winPath("gone1.txt")));
    files.push_back(MakeEntry(dir.winPath("folder")));  // a file entry naming a folder
    files.push_back(MakeEntry(dir.winPath("debug-only.txt"), false, {"Debug"}));
    files.push_back(MakeEntry(dir.winPath("gone2.txt")));
    auto ref = MakeEntry(dir.winPath("folder"));
    ref->FldRef = 1;
    ref->Source = dir.winPath("folder");
    files.push_back(std::move(ref));
    // A reference to a folder that is gone, with no full name: named by its folder.
    auto goneRef = MakeEntry("");
    goneRef->FldRef = 1;
    goneRef->FullName.clear();
    goneRef->Source = dir.winPath("gone-folder");
    files.push_back(std::move(goneRef));
    // Stale marks from an earlier run. Both have to be cleared: the one on the file that exists,
    // and also the one on the Debug entry, although that entry is skipped.
    files[0]->Missing = 1;
    files[3]->Missing = 1;

    EXPECT_EQ(b.VerifyVersionFiles(files, "2.0"), 2051);
    EXPECT_EQ(SplitLines(b.LogText.str()),
              (std::vector<std::string>{"Verifying files in version: 2.0",
                                        "Error 2051: File missing: " + dir.winPath("gone1.txt"),
                                        "Error 2051: File missing: " + dir.winPath("folder"),
                                        "Error 2051: File missing: " + dir.winPath("gone2.txt"),
                                        "Error 2051: File missing: " + dir.winPath("gone-folder")}));
    // By index: ok.txt 0, gone1 1, a folder named as a file 1, the Debug entry 0, gone2 1, the
    // existing folder reference 0 and the lost one 1.
    const uint32_t missing[] = {0, 1, 1, 0, 1, 0, 1};
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(files[i]->Missing, missing[i]) << i;
    EXPECT_EQ(files[0]->Size, 5u);
    EXPECT_EQ(doc.refreshed.size(), 6u);  // the entry of the other configuration is not looked at
}

TEST_F(VerifyFilesTest, FilesOfFourGigabytesOrMoreCannotGoIntoAPatch) {
    const std::string big = dir.hostPath("big.bin"), justFits = dir.hostPath("fits.bin");
    // The largest size accepted is 0xFFFFFFFE; 0xFFFFFFFF is already refused. Extending an empty
    // file with truncate sets its length without writing the data, so the test stays quick.
    for (auto [path, size] : {std::pair{big, off_t(0xFFFFFFFFll)}, std::pair{justFits, off_t(0xFFFFFFFEll)}}) {
        ASSERT_TRUE(qvtest::WriteHostFile(path, ""));
        ASSERT_EQ(truncate(path.c_str(), size), 0);
    }
    CPatchVersion::FileList files;
    files.push_back(MakeEntry(dir.winPath("fits.bin")));
    files.push_back(MakeEntry(dir.winPath("big.bin")));
    EXPECT_EQ(b.VerifyVersionFiles(files, "2.0"), 2052);
    EXPECT_EQ(SplitLines(b.LogText.str()),
              (std::vector<std::string>{"Verifying files in version: 2.0",
                                        "Error 2052: File too large for a patch (4 GB or more): " +
                                            dir.winPath("big.bin")}));
    // The size is stored even for a file that is refused.
    EXPECT_EQ(files[1]->Size, 0xFFFFFFFFull);

    // With a missing file too, both are listed and the step answers 2051.
    files.push_back(MakeEntry(dir.winPath("gone.bin")));
    // A second builder starts with an empty log. The large file comes first in the list and is
    // logged first, yet the missing file decides the result.
    CPatchBuilder again(&doc);
    again.Request = &request;
    EXPECT_EQ(again.VerifyVersionFiles(files, "2.0"), 2051);
    EXPECT_EQ(SplitLines(again.LogText.str()),
              (std::vector<std::string>{"Verifying files in version: 2.0",
                                        "Error 2052: File too large for a patch (4 GB or more): " + dir.winPath("big.bin"),
                                        "Error 2051: File missing: " + dir.winPath("gone.bin")}));
}

// A document whose entries are read apart (on the workers), where reading
// some of them throws: those are refreshed on the build's thread instead,
// and come out, and are reported, as if nothing had failed.
class ReadApartDocument : public FakeDocument {
public:
    // Can run on several threads at once, so it changes nothing but the read record passed to it.
    // Throwing for any name that contains "throws" lets a test pick the entries whose read fails.
    bool ReadFileEntry(const CSetupFileData& entry, FileEntryRead& read) const override {
        if (entry.FullName.find("throws") != std::string::npos) throw std::runtime_error("no memory");
        CFileStatus status;
        read.found = GetFileStatus(entry.FullName, status);
        read.size = status.m_size;
        return true;
    }
    bool TakeFileEntryRead(CSetupFileData& entry, const FileEntryRead& read) override {
        // A plain counter without a lock, which requires that results are taken over on one
        // thread, unlike the reads above.
        ++taken;
        if (read.found) entry.Size = read.size;
        return read.found;
    }
    int taken = 0;
};

// Runs with one thread and with four, and expects the same log, marks and sizes from both.
TEST_F(VerifyFilesTest, AnEntryWhoseReadFailedOnAWorkerIsRefreshedHere) {
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("throws.txt"), "123"));
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        ReadApartDocument apart;
        CPatchBuilder builder(&apart);
        builder.Request = &request;
        builder.BuildThreads = threads;
        CPatchVersion::FileList files;
        for (int i = 0; i < 300; ++i) {
            // Four outcomes by position: 100 throws but exists, 200 throws and is missing, 250 is
            // missing without throwing, and the rest are the five-byte ok.txt. So 100 must end
            // with size 3, and 200 and 250 with size 0.
            const char* name = i == 100 ? "throws.txt" : i == 200 ? "throws-gone.txt" : i == 250 ? "gone.txt" : "ok.txt";
            files.push_back(MakeEntry(dir.winPath(name)));
        }
        EXPECT_EQ(builder.VerifyVersionFiles(files, "2.0"), 2051);
        EXPECT_EQ(SplitLines(builder.LogText.str()),
                  (std::vector<std::string>{"Verifying files in version: 2.0",
                                            "Error 2051: File missing: " + dir.winPath("throws-gone.txt"),
                                            "Error 2051: File missing: " + dir.winPath("gone.txt")}));
        for (int i = 0; i < 300; ++i) {
            EXPECT_EQ(files[i]->Missing, i == 200 || i == 250 ? 1u : 0u) << i;
            EXPECT_EQ(files[i]->Size, i == 100 ? 3u : i == 200 || i == 250 ? 0u : 5u) << i;
        }
        // Both failed entries were refreshed here, with their batches; the rest was taken.
        EXPECT_NE(std::find(apart.refreshed.begin(), apart.refreshed.end(), "2.0:" + dir.winPath("throws.txt")),
                  apart.refreshed.end());
        EXPECT_NE(std::find(apart.refreshed.begin(), apart.refreshed.end(), "2.0:" + dir.winPath("throws-gone.txt")),
                  apart.refreshed.end());
        // Each entry is handled exactly once, either taken over or refreshed. Entries that share a
        // batch with a failed one may be refreshed too, so the split is not fixed, but more than
        // half must come from the separate reads.
        EXPECT_EQ(apart.taken + static_cast<int>(apart.refreshed.size()), 300);
        EXPECT_GT(apart.taken, 150);
    }
}

// ---- Legacy files ----------------------------------------------------------------------

TEST(LegacyScanTest, FilesTheNewestVersionNoLongerHas) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("old.dll"), "abc"));
    FakeDocument doc;
    CPatchBuilder b(&doc);
    // With no versions there is nothing to compare. The error stays in the log, which is why it
    // heads the lines expected from the second scan.
    EXPECT_EQ(b.ScanLegacyFiles(), 3150);

    auto entry = [&](const std::string& name, const std::string& dest) {
        auto e = MakeEntry(dir.winPath(name));
        e->Dest = dest;
        return e;
    };
    // The names and destinations decide what counts as gone: 2.0 is the newest enabled version,
    // APP.EXE matches app.exe regardless of case, and moved.txt from 1.0 counts as gone because
    // its destination differs. The disabled versions are neither compared against nor scanned.
    auto beta = MakeVersion("3.0 beta");  // before the newest version of the build
    beta->BuildEnabled = 0;
    beta->Files.push_back(entry("beta.txt", "%AppFolder%"));
    auto v2 = MakeVersion("2.0");
    v2->Files.push_back(entry("app.exe", "%AppFolder%"));
    v2->Files.push_back(entry("moved.txt", "%AppFolder%\\new"));
    auto v11 = MakeVersion("1.1");
    v11->Files.push_back(entry("APP.EXE", "%APPFOLDER%"));  // the same file, other case
    v11->Files.push_back(entry("old.dll", "%AppFolder%"));
    auto out = MakeVersion("1.05");
    out->BuildEnabled = 0;
    out->Files.push_back(entry("skipped.txt", "%AppFolder%"));
    auto v10 = MakeVersion("1.0");
    v10->Files.push_back(entry("old.dll", "%AppFolder%"));
    v10->Files.push_back(entry("moved.txt", "%AppFolder%"));
    // Goes through pointers because the elements of an initializer list are const, and a
    // unique_ptr cannot be moved out of a const object.
    for (auto* v : {&beta, &v2, &v11, &out, &v10}) b.Versions.push_back(std::move(*v));

    ASSERT_EQ(b.ScanLegacyFiles(), 0);
    EXPECT_EQ(SplitLines(b.LogText.str()), (std::vector<std::string>{"Error 3150: Not Enough versions in project.",
                                                               "> Legacy file found: " + dir.winPath("old.dll"),
                                                               "> Legacy file found: " + dir.winPath("old.dll"),
                                                               "> Legacy file found: " + dir.winPath("moved.txt")}));
    // old.dll is in both 1.1 and 1.0 and is listed twice: entries are collected per version and
    // not merged.
    ASSERT_EQ(b.LegacyFiles.size(), 3u);
    // The MD5 digest of "abc", the content written to old.dll above.
    EXPECT_EQ(b.LegacyFiles[0]->MD5, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(b.LegacyFiles[0]->Dest, "%AppFolder%");
    EXPECT_NE(b.LegacyFiles[0].get(), b.Versions[2]->Files[1].get());  // copies
    EXPECT_EQ(b.LegacyFiles[2]->MD5, "");                              // not on disk

    // An empty newest version makes every older entry a legacy file.
    b.LegacyFiles.clear();
    b.Versions[1]->Files.clear();
    ASSERT_EQ(b.ScanLegacyFiles(), 0);
    // APP.EXE and old.dll from 1.1, plus old.dll and moved.txt from 1.0. The disabled 1.05 still
    // adds nothing.
    EXPECT_EQ(b.LegacyFiles.size(), 4u);
}

TEST(LegacyScanTest, ManyFilesScannedOnWorkersComeOutInTheirOrder) {
    // Two older versions of many files, every third of them gone from the
    // newest, on one thread and on eight: the same files found, in order,
    // each with its own digest.
    qvtest::TempDir dir;
    constexpr int kFiles = 700;
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("f" + std::to_string(i)), "file " + std::to_string(i)));
    // Builds the same project again for each thread count and returns the files found together
    // with the log, so one comparison covers both.
    auto scan = [&](unsigned threads) {
        FakeDocument doc;
        CPatchBuilder b(&doc);
        b.BuildThreads = threads;
        auto newest = MakeVersion("3.0");
        for (int i = 0; i < kFiles; ++i)
            if (i % 3) newest->Files.push_back(MakeEntry(dir.winPath("f" + std::to_string(i))));
        b.Versions.push_back(std::move(newest));
        for (const char* name : {"2.0", "1.0"}) {
            auto older = MakeVersion(name);
            for (int i = 0; i < kFiles; ++i) older->Files.push_back(MakeEntry(dir.winPath("f" + std::to_string(i))));
            b.Versions.push_back(std::move(older));
        }
        // Has to be an EXPECT: a failing ASSERT returns without a value, which does not compile in
        // a lambda that returns a pair.
        EXPECT_EQ(b.ScanLegacyFiles(), 0);
        std::vector<std::string> found;
        for (const auto& f : b.LegacyFiles) found.push_back(f->FileName + " " + f->MD5);
        return std::make_pair(found, b.LogText.str());
    };
    const auto one = scan(1);
    // Indexes 0, 3, up to 699 are gone, which is (700 + 2) / 3 = 234 files in each older version
    // and 468 in all.
    ASSERT_EQ(one.first.size(), 2u * ((kFiles + 2) / 3));
    for (size_t at = 0; at < one.first.size(); ++at) {
        // Turns a position in the result back into a file number. Position 235 is the second file
        // of the second version: 235 % 234 = 1, times 3 gives f3.
        const int i = static_cast<int>(at % ((kFiles + 2) / 3)) * 3;
        EXPECT_EQ(one.first[at], "f" + std::to_string(i) + " " + CMd5Hasher().HashString("file " + std::to_string(i)));
    }
    EXPECT_EQ(scan(8), one);
}

} // namespace

// ---- Cancellation -------------------------------------------------------------------

class CancelBuilder : public CPatchBuilder {
public:
    using CPatchBuilder::CPatchBuilder;
    // Answers yes from the first poll on, so how far a step gets shows where in its loop it polls.
    bool IsCancelled() override { return true; }
};

TEST(StepCancellationTest, EveryLoopStopsAtItsFirstPollWithOneError) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("c.ini"), "[Constants]\r\n#A#=1\r\n#B#=2\r\n"));
    FakeDocument doc;
    CBuildConfig config;
    config.Name = "Release";
    CBuildRequest request;
    request.BuildConfig = &config;

    struct Case {
        const char* name;
        std::function<int32_t(CancelBuilder&)> run;
        int32_t result;
        int logged;  // lines of the given prefix
        const char* prefix;
        // Cases that leave this out expect one cancellation line. The global scripts case sets it
        // to 0: the builder has no such scripts, so that step ends normally with result 0.
        int cancelled = 1;  // "Build cancelled by user" lines
    };
    // The logged counts show how much work precedes the first poll. Only one of the two constants
    // in c.ini is set, and the legacy scan reports the three files of 1.0 but none of 0.9.
    const Case cases[] = {
        {"unattended constants",
         [&](CancelBuilder& b) {
             b.Unattended.BuildMode = true;
             b.Unattended.ConstantsPath = dir.winPath("c.ini");
             return b.ReadUnattendedConstants();
         },
         1000, 1, "> Constant set:"},
        {"design-time constants", [&](CancelBuilder& b) { return b.ExpandDesignTimeConstants(&config); }, 1000, 0, ""},
        {"configuration", [](CancelBuilder& b) { return b.LocateBuildConfiguration(); }, 1000, 0, ""},
        {"excluded files", [](CancelBuilder& b) { return b.ExcludeFilesByConfiguration(); }, 1000, 1,
         ">> 0 files excluded from build"},
        {"excluded files, one gone",
         [](CancelBuilder& b) {
             // The first entry now belongs to another configuration and is removed before the
             // poll. The two entries not yet looked at must survive, since a loop that compacts
             // the list could lose them when it stops early.
             b.Versions[0]->Files[0]->BuildConfigs = {"Debug"};
             int32_t r = b.ExcludeFilesByConfiguration();
             const auto& files = b.Versions[0]->Files;
             // The rest kept, in order.
             return files.size() == 2 && files[0]->FileName == "2.0b" && files[1]->FileName == "2.0c" ? r : -1;
         },
         1000, 1, ">> 1 files excluded from build"},
        {"screen scripts", [](CancelBuilder& b) { return b.CheckScreenListScripts(b.BeforeScreens, "B"); }, 1000, 0,
         ""},
        {"version contents", [](CancelBuilder& b) { return b.CheckVersionContents(); }, 1000, 0, ""},
        // The poll comes after each older version.
        {"legacy scan", [](CancelBuilder& b) { return b.ScanLegacyFiles(); }, 1000, 3, "> Legacy file found:"},
        // A missing file found before the cancellation decides the result.
        {"file verification", [](CancelBuilder& b) { return b.VerifyVersionFiles(b.Versions[0]->Files, "2.0"); },
         2051, 1, "Error 2051:"},
        {"global scripts", [](CancelBuilder& b) { return b.ExcludeGlobalScripts(); }, 0, 0, "", 0},
        {"file order",
         [](CancelBuilder& b) {
             // The size check guards against a sort that moves entries out of the list and returns
             // before putting them back.
             int32_t r = b.OrderFileList(b.Versions[0]->Files);
             return b.Versions[0]->Files.size() == 3 ? r : -1;  // no entry lost
         },
         1000, 0, ""},
    };
    for (const Case& c : cases) {
        CancelBuilder b(&doc);
        b.Request = &request;
        b.BuildConfigurations.AddConfig("Release");
        for (const char* name : {"2.0", "1.0", "0.9"}) {
            auto v = MakeVersion(name);
            for (const char* file : {"a", "b", "c"}) {
                // None of these files exists on disk, so verification finds its first missing file
                // before it polls. The names start with their version, so nothing in an older
                // version matches the newest and each entry there is a legacy file.
                v->Files.push_back(MakeEntry(dir.winPath(std::string(name) + file), true, {"Debug"}));
                if (std::string(name) == "2.0") v->Files.back()->BuildConfigs = {"All"};
            }
            b.Versions.push_back(std::move(v));
        }
        // Empty scripts compile, so the only error the script check can log is the cancellation.
        b.BeforeScreens.push_back(MakeScreen("S1", "On Preload", ""));
        b.BeforeScreens.push_back(MakeScreen("S2", "On Preload", ""));
        EXPECT_EQ(c.run(b), c.result) << c.name;
        int logged = 0, cancelled = 0;
        for (const std::string& line : SplitLines(b.LogText.str())) {
            // An empty prefix would match every line, so cases without one skip the count and stay
            // at 0.
            if (*c.prefix && line.rfind(c.prefix, 0) == 0) ++logged;
            if (line == "Error 1000: Build cancelled by user") ++cancelled;
        }
        EXPECT_EQ(logged, c.logged) << c.name;
        EXPECT_EQ(cancelled, c.cancelled) << c.name;
    }
}
