/*
 * Exercises the build's early steps at two levels. RealProjectTest sets up a real document with
 * files on disk; there a snapshot of the document becomes the builder's own copy, the build works
 * on that copy, and the document must come out unchanged. BuildCopyStepTest skips the snapshot:
 * its tests fill the builder's lists by hand, call single steps and judge them by return code, log
 * text and the changed lists, and GlobalScriptsTest adds a program folder with constant
 * definitions to it. The install order tests need no more than a builder and a file list. Log
 * lines are compared word for word, so a reworded message or a moved step shows up as a failure
 * here.
 */
#include "BuildCopyFixtures.h"

#include "../document/DocumentTestSupport.h"

#include "core/Archive.h"
#include "core/MemFile.h"

#include <gtest/gtest.h>

using namespace buildtest;

namespace {

// Serializes the document into memory so that two states can be compared as plain bytes. The
// archive is closed before the bytes are taken; a failed close marks the test as failed but still
// returns what was written.
std::string StoreDocument(CDesignDoc& doc) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    doc.Serialize(ar);
    EXPECT_TRUE(ar.Close());
    return f.GetData();
}

// The build copy written back in the snapshot's form, without a tail.
std::string StoreBuildCopy(CPatchBuilder& b) {
    // The order of the writes is the snapshot's order and has to change together with it, because
    // the caller compares this result with the first bytes of a real snapshot.
    CMemFile f;
    CArchive ar(f, CArchive::store);
    // The header comes from the document's constants, since the builder's lists hold none of it.
    // Without these three fields the comparison would already differ at the first byte.
    ar.WriteDword(CDesignDoc::kSnapshotFormat);
    ar.WriteDword(CDesignDoc::kSnapshotSubVersion);
    ar.WriteString(CDesignDoc::kProductName);
    ar.ObjectList(b.Versions);
    ar.ObjectList(b.BeforeScreens);
    b.DuringScreens.Serialize(ar);
    ar.ObjectList(b.AfterScreens);
    b.SessionVariables.Serialize(ar);
    b.BuildConfigurations.Serialize(ar);
    b.ProjectData->Serialize(ar);
    b.GlobalIncludeScripts.Serialize(ar);
    ar.ObjectList(b.Languages);
    EXPECT_TRUE(ar.Close());
    return f.GetData();
}

// Gives the version names in list order, so one comparison checks the order and the number of
// versions together.
std::vector<std::string> Names(const std::vector<std::unique_ptr<CPatchVersion>>& versions) {
    std::vector<std::string> out;
    for (const auto& v : versions) out.push_back(v->VersionName);
    return out;
}

// A real document with a project that builds: versions with files on disk,
// a configuration whose output folder comes from a constant, a language,
// screens and scripts that compile.
class RealProjectTest : public ::testing::Test {
protected:
    doctest::DocumentFolders folders{true};
    qvtest::TempDir files;
    qvtest::TempDir out;
    qvtest::TempDir tmp;
    // Declared after tmp because its initializer reads that folder's path; members are built in
    // the order they are declared.
    qvtest::ScopedEnv tmpdir{"TMPDIR", tmp.host().c_str()};
    CDesignDoc doc;
    // Has to follow doc: the constructor keeps to that document and stores 1 in its IsBuilding, so
    // the document counts as building for the whole test.
    DesignDocBuildDocument adapter{doc};
    CBuildRequest request;
    // Points at the configuration inside doc, not at a copy. It is used after another
    // configuration has been added, so adding one must not move those already there.
    CBuildConfig* config = nullptr;

    // Builds the project from a cleared state: what a new document brings along is emptied before
    // the test's own items go in, so that counts and byte comparisons depend on this function
    // alone.
    void SetUp() override {
        doc.Preferences.TempFilesFolder.clear();
        doc.Preferences.AutoSaveEnabled = 0;
        doc.Preferences.VersionOrder = 1;
        // The first three characters of the path are the folder, \"1.0\" of \"1.0/app.exe\", so a
        // longer version name would need another cut. Each file holds its own relative path as
        // content: \"2.0/new.dll\" is 11 bytes long, the size a later test expects.
        for (const char* rel : {"1.0/app.exe", "1.1/app.exe", "2.0/app.exe", "2.0/new.dll"}) {
            doctest::MakeHostDirs(files.hostPath(std::string(rel).substr(0, 3)));
            ASSERT_TRUE(qvtest::WriteHostFile(files.hostPath(rel), rel));
        }
        // Newest first, as the VersionOrder of 1 set above says. Tests rely on it: Versions[0] is
        // 2.0 and Versions[2] is 1.0.
        for (const char* name : {"2.0", "1.1", "1.0"}) {
            auto v = MakeVersion(name);
            v->BaseDir = files.winPath(name);
            v->Files.push_back(MakeEntry(files.winPath(std::string(name) + "/app.exe"), true));
            // Gives 2.0 a second entry that is not a key file. It becomes Files[1] of Versions[0],
            // the entry whose sizes the tests look at.
            if (std::string(name) == "2.0") v->Files.push_back(MakeEntry(files.winPath("2.0/new.dll")));
            v->Files.back()->CompressedSize = 77;  // a tail field
            doc.Versions.push_back(std::move(v));
        }
        // The constant #OUT# is spread over a screen name, scripts, a session variable and the
        // output folder, so that a build has something to expand in many kinds of item and a
        // change leaking into the document would be seen.
        doc.BeforeScreens.push_back(MakeScreen("Welcome", "On Preload", "local a = 1"));
        doc.DuringScreens.Screens.push_back(MakeScreen("Progress", "On Preload", "b = 2"));
        doc.AfterScreens.push_back(MakeScreen("Done #OUT#", "On Preload", "c = '#OUT#'"));
        doc.SessionVars.Set("%Target%", "#OUT#\\t", 10);
        doc.GlobalIncludes.Files.clear();
        doc.ProjectLanguages.clear();
        doc.ProjectLanguages.push_back(MakeLanguage("English"));
        doc.ProjectData.Events.clear();
        doc.ProjectData.Events.push_back(std::make_unique<CQXEvent>("On Startup", "", "x = \"#OUT#\""));
        doc.ProjectData.UserPrivilegeLevel = 1;

        // After clearing, exactly two configurations go in, Release and Debug; the snapshot test
        // counts them.
        doc.BuildConfigs.RemoveAll();
        config = doc.BuildConfigs.AddConfig("Release");
        config->OutputFolder = "#OUT#\\bin";
        config->Filename = "patch.exe";
        config->VersionsInBuild = {"1.0", "1.1", "2.0"};
        // The value is a temporary folder, so the output folder \"#OUT#\\\\bin\" expands to a path
        // that does not exist yet and that the build has to create.
        config->Vars.push_back(std::make_unique<CBCVar>("#OUT#", out.win()));
        doc.BuildConfigs.AddConfig("Debug");
        // The request names the document's own configuration. The build must expand a copy of it,
        // or the constants in the document would be overwritten.
        request.BuildConfig = config;
    }
};

TEST_F(RealProjectTest, TheBuildCopyHoldsTheDocumentsItemsByteForByte) {
    CPatchBuilder b(&adapter);
    b.Request = &request;
    CMemFile mem(32768);
    ASSERT_EQ(b.SnapshotDocument(mem), 0);
    // Stored after the snapshot was taken: equality shows both that the snapshot has the form
    // Serialize writes and that taking it changed nothing that is stored.
    const std::string snapshot = StoreDocument(doc);
    EXPECT_EQ(mem.GetData(), snapshot);
    ASSERT_EQ(b.LoadBuildCopy(mem), 0);
    EXPECT_EQ(mem.GetLength(), 0u) << "the snapshot is given back once read";

    // These counts are asserted, not just expected, since the lines below index into the lists and
    // would read past the end of a short one.
    ASSERT_EQ(b.Versions.size(), 3u);
    ASSERT_EQ(b.Languages.size(), 1u);
    ASSERT_EQ(b.DuringScreens.Screens.size(), 1u);
    ASSERT_EQ(b.BuildConfigurations.Configs.size(), 2u);
    const std::string copy = StoreBuildCopy(b);
    // Finds the first byte that differs, for the failure message alone. It stops at the end of the
    // shorter string when one is the beginning of the other.
    size_t differ = 0;
    while (differ < copy.size() && differ < snapshot.size() && copy[differ] == snapshot[differ]) ++differ;
    ASSERT_LT(copy.size(), snapshot.size()) << "first difference at " << differ;
    // Safe to cut here because the assertion above made sure that the copy is shorter; substr
    // throws when its start lies beyond the end of the string.
    EXPECT_EQ(snapshot.substr(0, copy.size()), copy);
    // What follows is the document's tail, which the copy leaves unread.
    EXPECT_EQ(snapshot.substr(copy.size(), 8), std::string("\x02\0\0\0\x01\0\0\0", 8));
    // SetUp stored 77 in this entry of the document. The field is kept in the tail, so a copy that
    // stops before the tail still has 0.
    EXPECT_EQ(b.Versions[0]->Files[1]->CompressedSize, 0u);
    // The privilege level comes from the document itself.
    EXPECT_EQ(b.ProjectData->UserPrivilegeLevel, 1);
}

// Compares the stored document before and after a whole build, then looks at the copy to prove
// that the build did change something, though not in the document.
TEST_F(RealProjectTest, ABuildWorksOnItsCopyAndLeavesTheDocumentAsItWas) {
    const std::string before = StoreDocument(doc);
    ChecksBuilder b(&adapter);
    ASSERT_EQ(b.Build(&request), 0) << b.LogText.str();
    EXPECT_EQ(StoreDocument(doc), before);
    // The same text is checked on both sides: here it still holds the constant, while
    // BuildConfigCopy below holds the expanded path.
    EXPECT_EQ(config->OutputFolder, "#OUT#\\bin");
    EXPECT_EQ(doc.AfterScreens[0]->Name, "Done #OUT#");

    // The copy is expanded, and the output folder was made.
    ASSERT_TRUE(b.BuildConfigCopy);
    EXPECT_EQ(b.BuildConfigCopy->OutputFolder, out.win() + "\\bin");
    EXPECT_TRUE(qvtest::HostExists(out.hostPath("bin")));
    EXPECT_EQ(b.AfterScreens[0]->Name, "Done " + out.win());
    EXPECT_EQ(b.ProjectData->Events[0]->Script, "x = \"" + out.win() + "\"");
    EXPECT_EQ(b.SessionVariables.GetValue("%Target%"), out.win() + "\\t");

    const auto lines = SplitLines(b.LogText.str());
    // Gives the index of the first line equal to the text, or the number of lines when there is
    // none, which the loop below uses to tell a missing line from a misplaced one.
    auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    const std::vector<std::string> inOrder = {
        "Creating build copy of data", "Locating build configuration", "> Using build configuration: Release",
        "Expanding design time constants", "Performing pre-build checks...", "Verifying files in version: 2.0",
        "Verifying files in version: 1.1", "Verifying files in version: 1.0", "Expanding folder references...",
        "Excluding files not in current build configuration...", "> Scanning version: 2.0",
        ">> 0 files excluded from build", "Excluding global script files for build configuration...",
        "Including global script files...", "Build completed successfully - 0 Error(s), 0 Warning(s)"};
    // Other lines may stand between the listed ones; just presence and relative order count. As
    // the first match is taken, a line logged once per version, such as the excluded files count,
    // is placed by its first version.
    for (size_t i = 0; i < inOrder.size(); ++i) {
        ASSERT_LT(at(inOrder[i]), static_cast<std::ptrdiff_t>(lines.size())) << inOrder[i];
        if (i) {
            EXPECT_LT(at(inOrder[i - 1]), at(inOrder[i])) << inOrder[i];
        }
    }
    // The file entries were read from disk in the copy only.
    EXPECT_EQ(b.Versions[0]->Files[1]->Size, 11u);
    // Size stays 0 in the document although the copy has 11, so the builder must read file details
    // into its own entries.
    EXPECT_EQ(doc.Versions[0]->Files[1]->Size, 0u);
    // Older versions are cut to their key files.
    EXPECT_EQ(b.Versions[0]->Files.size(), 2u);
    EXPECT_EQ(b.Versions[1]->Files.size(), 1u);
}

// An entry whose path names its version's folder (#VERSIONTABNAME#) is read
// from that version's folder, one version after another and again. (The
// build copy's names are expanded before this step, so such a name is
// still reported missing: only what was read is checked here.)
TEST_F(RealProjectTest, EntriesNamedByTheirVersionAreReadFromTheirOwnVersion) {
    // The sizes differ between versions, so a path resolved with the folder of the version before
    // gives a wrong number: 1.1 would show 7 instead of 3. 2.0 comes back at the end to catch a
    // result remembered from an earlier round.
    const std::pair<const char*, uint64_t> versions[] = {{"2.0", 7}, {"1.1", 3}, {"1.0", 5}, {"2.0", 7}};
    for (const auto& [name, size] : versions)
        ASSERT_TRUE(qvtest::WriteHostFile(files.hostPath(std::string(name) + "/v.txt"), std::string(size, 'v')));
    CPatchBuilder b(&adapter);
    b.Request = &request;
    for (const auto& [name, size] : versions) {
        SCOPED_TRACE(name);
        CPatchVersion::FileList list;
        for (int i = 0; i < 3; ++i) list.push_back(MakeEntry(files.winPath("#VERSIONTABNAME#/v.txt")));
        // The return value is left unchecked, since these entries are reported missing here
        // whatever was read.
        b.VerifyVersionFiles(list, name);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(list[i]->Size, size) << i;
        // The version constant must not be left behind among the document's own constants once the
        // step is over.
        EXPECT_TRUE(doc.DesignTimeConstants.Find("#VERSIONTABNAME#") == nullptr);
    }
}

// Many entries of every kind, read on the workers a batch at a time and
// taken in the list's order: each entry what its file is, and the log and
// the entries the same on any number of threads.
TEST_F(RealProjectTest, ManyEntriesReadOnWorkersComeOutAsOnOneThread) {
    // Creates both folders needed below: many receives the plain files, and many/dir stands in for
    // a folder that is listed as if it were a file.
    doctest::MakeHostDirs(files.hostPath("many/dir"));
    // Seven bytes, the size expected below for the entries named by their version.
    ASSERT_TRUE(qvtest::WriteHostFile(files.hostPath("2.0/v.txt"), "seven b"));
    constexpr size_t kEntries = 500;
    // The kind follows from the index modulo 6, so the kinds alternate through the list: entry 12
    // is a plain file, entry 13 a file that does not exist, entry 17 one named by its version.
    // Neighbours thus take different paths through the workers.
    enum Kind { kFile, kGone, kFolderAsFile, kFolderRef, kOtherConfig, kNamedByVersion, kKinds };
    auto kind = [](size_t i) { return static_cast<Kind>(i % kKinds); };
    for (size_t i = 0; i < kEntries; ++i) {
        // File i is i bytes long, so its size tells which entry was read and a result stored in
        // the wrong place is found. Entry 0 is an empty file, which must still count as present.
        if (kind(i) == kFile) {
            ASSERT_TRUE(qvtest::WriteHostFile(files.hostPath("many/f" + std::to_string(i)), std::string(i, 'x')));
        }
    }
    // Runs the step on a fresh builder and list with the given number of threads and turns the
    // outcome into strings: the return code, the log, then one line per entry. Whole runs can then
    // be compared with a single ==.
    auto run = [&](unsigned threads, CPatchVersion::FileList& list) {
        CPatchBuilder b(&adapter);
        b.Request = &request;
        // No document snapshot is loaded here, so the builder has no configurations until these
        // are added.
        b.BuildConfigurations.AddConfig("Release");
        b.BuildConfigurations.AddConfig("Debug");
        b.BuildThreads = threads;
        for (size_t i = 0; i < kEntries; ++i) {
            const std::string name = files.winPath("many/f" + std::to_string(i));
            switch (kind(i)) {
            case kFile: case kGone: list.push_back(MakeEntry(name)); break;
            case kFolderAsFile: list.push_back(MakeEntry(files.winPath("many/dir"))); break;
            // A folder reference has no file name of its own, only a Source folder. It must pass
            // without being reported missing.
            case kFolderRef:
                list.push_back(MakeEntry(""));
                list.back()->FldRef = 1;
                list.back()->FullName.clear();
                list.back()->Source = files.winPath("many/dir");
                break;
            // The path does not exist on disk, but the entry belongs to Debug while Release is
            // built, so it must cause no error.
            case kOtherConfig: list.push_back(MakeEntry(name, false, {"Debug"})); break;
            default: list.push_back(MakeEntry(files.winPath("#VERSIONTABNAME#/v.txt"))); break;
            }
            // Starting values that no right result gives by chance: Missing has to be cleared
            // where nothing is wrong, and a Size that is still 3 shows that the entry was not
            // filled in.
            list.back()->Missing = 1;
            list.back()->Size = 3;
        }
        const int32_t rc = b.VerifyVersionFiles(list, "2.0");
        std::vector<std::string> out{std::to_string(rc), b.LogText.str()};
        for (const auto& e : list)
            out.push_back(std::to_string(e->Missing) + " " + std::to_string(e->Size) + " " +
                          std::to_string(e->Attrib) + " " + std::to_string(e->TmModify));
        return out;
    };
    // The list lives outside the lambda so that its entries can be checked one by one after the
    // run.
    CPatchVersion::FileList one;
    const std::vector<std::string> alone = run(1, one);
    // The expected log is put together in list order while the entries are checked, so errors
    // logged in the order in which workers finish would not match.
    std::string log = "Verifying files in version: 2.0\r\n";
    for (size_t i = 0; i < kEntries; ++i) {
        SCOPED_TRACE(i);
        const CSetupFileData& e = *one[i];
        const Kind k = kind(i);
        // An entry named by its version is read from the version's folder,
        // but its name, not expanded in this test, names no file.
        const bool missing = k == kGone || k == kFolderAsFile || k == kNamedByVersion;
        EXPECT_EQ(e.Missing, missing ? 1u : 0u);
        // Worked out by kind: entry 6 is a file of 6 bytes, entry 5 has the 7 bytes of v.txt, and
        // entries 7 and 10 keep the preset 3. For the two folder kinds the size is compared with
        // itself, which leaves it open.
        const uint64_t size = k == kFile ? i : k == kNamedByVersion ? 7 : k == kGone || k == kOtherConfig ? 3 : e.Size;
        EXPECT_EQ(e.Size, size);  // a missing file's entry as it was
        if (missing) log += "Error 2051: File missing: " + e.FullName + "\r\n";
    }
    // One code stands for the whole list, however many entries are missing.
    EXPECT_EQ(alone[0], "2051");
    EXPECT_EQ(alone[1], log);
    // The single-threaded run, checked in detail above, is the reference. Equality covers the
    // return code, the log, and the attributes and modification times too.
    for (unsigned threads : {2u, 8u}) {
        CPatchVersion::FileList list;
        EXPECT_EQ(run(threads, list), alone) << threads << " threads";
    }
}

// The build works newest first whichever way the document keeps its versions, and a version left
// out of the configuration stays in the list but is disabled.
TEST_F(RealProjectTest, VersionOrderPreferenceAndVersionsInBuild) {
    struct Case {
        int32_t versionOrder;
        std::vector<std::string> documentOrder;
        std::vector<std::string> buildOrder;
    };
    const Case cases[] = {
        {0, {"1.0", "1.1", "2.0"}, {"2.0", "1.1", "1.0"}},  // the document keeps them oldest first
        {1, {"2.0", "1.1", "1.0"}, {"2.0", "1.1", "1.0"}},  // newest first: as it is
    };
    for (const Case& c : cases) {
        doc.Preferences.VersionOrder = c.versionOrder;
        // Puts the same document into the order of the case by ranking each name by its position
        // in documentOrder. A name that is not listed would rank last, so the names must be the
        // original ones at this point.
        std::sort(doc.Versions.begin(), doc.Versions.end(), [&](const auto& a, const auto& b) {
            auto pos = [&](const std::string& n) {
                return std::find(c.documentOrder.begin(), c.documentOrder.end(), n) - c.documentOrder.begin();
            };
            return pos(a->VersionName) < pos(b->VersionName);
        });
        // Version names in the configuration are compared case-sensitively.
        doc.Versions[1]->VersionName = "v1.1";
        // \"V1.1\" differs from the document's \"v1.1\" in one letter's case, which is enough to
        // leave that version out of the build. It is the middle one in both orders, so index 1
        // fits both cases.
        config->VersionsInBuild = {"1.0", "V1.1", "2.0"};
        ChecksBuilder b(&adapter);
        ASSERT_EQ(b.Build(&request), 0) << b.LogText.str();
        EXPECT_EQ(Names(b.Versions), (std::vector<std::string>{c.buildOrder[0], "v1.1", c.buildOrder[2]}))
            << c.versionOrder;
        EXPECT_EQ(b.Versions[0]->BuildEnabled, 1);
        EXPECT_EQ(b.Versions[1]->BuildEnabled, 0);
        EXPECT_EQ(b.Versions[2]->BuildEnabled, 1);
        // A disabled version must not be verified, so missing files in it cannot stop the build.
        EXPECT_EQ(b.LogText.str().find("Verifying files in version: v1.1"), std::string::npos);
        // Restores the name for the next case, whose sort looks for \"1.1\" and would otherwise
        // move this version to the end.
        doc.Versions[1]->VersionName = "1.1";
    }
}

// ---- Steps on a build copy filled by the test ------------------------------------

class BuildCopyStepTest : public ::testing::Test {
protected:
    qvtest::TempDir tmp;
    FakeDocument doc;
    CBuildConfig config;
    CBuildRequest request;
    // Declared after doc, whose address it takes, so the document is built before the builder and
    // destroyed after it.
    CPatchBuilder b{&doc};

    void SetUp() override {
        config.Name = "Release";
        request.BuildConfig = &config;
        b.Request = &request;
        // The steps are called directly and no copy is loaded, so the configuration names have to
        // be put into the builder here. The config of the request is a separate object with the
        // same name.
        b.BuildConfigurations.AddConfig("Release");
        b.BuildConfigurations.AddConfig("Debug");
    }
    std::vector<std::string> Lines() const { return SplitLines(b.LogText.str()); }
};

TEST_F(BuildCopyStepTest, UnattendedConstantsAreSetInFileOrder) {
    config.Vars.push_back(std::make_unique<CBCVar>("#A#", "old a"));
    config.Vars.push_back(std::make_unique<CBCVar>("#B#", "old b"));
    const std::string ini = tmp.winPath("c.ini");
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("c.ini"),
                                      "[Other]\r\n#A#=no\r\n[Constants]\r\n#B# = \"two words\"\r\n; #A#=comment\r\n"
                                      "#UNKNOWN#=x\r\n#a#=case\r\n#A#=1\r\n"));
    // Without the unattended switch nothing is read.
    EXPECT_EQ(b.ReadUnattendedConstants(), 0);
    // The step must leave without even its heading in the log, as an attended build has no such
    // file.
    EXPECT_EQ(b.LogText.str(), "");

    // Both settings are needed: the switch turns the step on and the path says what to read.
    b.Unattended.BuildMode = true;
    b.Unattended.ConstantsPath = ini;
    EXPECT_EQ(b.ReadUnattendedConstants(), 0);
    // The keys are listed in file order, and each value is then looked up by key. As that lookup
    // folds case, #A# finds the line \"#a#=case\" first and gets \"case\", not 1. Quotes around a
    // value are dropped, and the commented line and the section Other do not appear.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Reading in unattended build constants file...",
                                                 "> Constant set: #B# = two words", "> Constant set: #UNKNOWN# = x",
                                                 // Keys fold case in the file; names in the configuration do not.
                                                 "> Constant set: #a# = case", "> Constant set: #A# = case"}));
    EXPECT_EQ(config.FindConstant("#B#")->Value, "two words");
    EXPECT_EQ(config.FindConstant("#A#")->Value, "case");
    // A constant unknown to the configuration is logged as set, yet it is not added; the number of
    // variables stays 2.
    EXPECT_EQ(config.FindConstant("#UNKNOWN#"), nullptr);
    EXPECT_EQ(config.Vars.size(), 2u);
}

TEST_F(BuildCopyStepTest, UnattendedConstantsFileErrorsAndOddFiles) {
    config.Vars.push_back(std::make_unique<CBCVar>("#A#", "a"));
    doctest::MakeHostDirs(tmp.hostPath("folder.ini"));
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("empty.ini"), "[Constants]\r\n[Next]\r\n#A#=x\r\n"));
    // The length is given because the content begins with a zero byte; built from the literal
    // alone, the string would be empty.
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("binary.ini"), std::string("\0\x01\xff\xfe#A#\0=\x80\x81", 11)));
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("long.ini"),
                                      "[Constants]\n#A#=" + std::string(20000, 'v') + "\n"));
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("huge.ini"),
                                      "[Constants]\n#A#=" + std::string(100000, 'v') + "\n"));
    struct Case {
        const char* file;
        int32_t result;
        std::string error;  // empty: none
    };
    // The order matters for the check after the loop: all cases share one configuration, long.ini
    // is the one that sets #A#, and huge.ini after it has to fail without changing that value.
    const Case cases[] = {
        {"missing.ini", 1026, "Error 1026: Could not find unattended build constants file: " + tmp.winPath("missing.ini")},
        {"folder.ini", 1027, "Error 1027: Could not read build constants file: " + tmp.winPath("folder.ini")},
        {"empty.ini", 0, ""},   // an empty section sets nothing
        {"binary.ini", 0, ""},  // no section of constants in it
        {"long.ini", 0, ""},
        // A section too large to list completely.
        {"huge.ini", 1027, "Error 1027: Could not read build constants file: " + tmp.winPath("huge.ini")},
    };
    for (const Case& c : cases) {
        // A new builder for each file starts with an empty log and an error count of 0, so errors
        // of earlier cases cannot count here.
        CPatchBuilder one(&doc);
        one.Request = &request;
        one.Unattended.BuildMode = true;
        one.Unattended.ConstantsPath = tmp.winPath(c.file);
        EXPECT_EQ(one.ReadUnattendedConstants(), c.result) << c.file;
        if (c.error.empty()) {
            EXPECT_EQ(one.ErrorCount, 0) << c.file;
        } else {
            EXPECT_NE(one.LogText.str().find(c.error + "\r\n"), std::string::npos) << one.LogText.str();
        }
    }
    // A long value is cut to the value buffer.
    const std::string& value = config.FindConstant("#A#")->Value;
    // Of the 20000 characters in long.ini 8191 remain, and the check below makes sure that nothing
    // but the value's own characters is among them.
    EXPECT_EQ(value.size(), 8191u);
    EXPECT_EQ(value.find_first_not_of('v'), std::string::npos);
}

TEST_F(BuildCopyStepTest, DesignTimeConstantsReachEveryTextOfTheBuild) {
    config.Vars.push_back(std::make_unique<CBCVar>("#V#", "x"));
    // Pointers to the configuration's texts let one loop fill and check them all. A new text field
    // that may hold constants belongs in this table too.
    std::string* const texts[] = {
        &config.OutputFolder,         &config.Filename,            &config.CodeSignLocation,
        &config.CodeSignSPCFile,      &config.CodeSignPVKFile,     &config.CodeSignTimeStampURL,
        &config.CodeSignDescription,  &config.CodeSignDescriptionURL, &config.Arguments,
        &config.CustomIconFile,       &config.ResourceFileVersion, &config.ResourceProductVersion,
        &config.ResourceCompanyName,  &config.ResourceProductName, &config.ResourceInternalName,
        &config.ResourceFileDescription, &config.ResourceCopyright, &config.ResourceTrademarks,
        &config.ResourcePrivateBuild, &config.ResourceSpecialBuild, &config.PreBuildProg,
        &config.PreBuildCmdLine,      &config.PostBuildProg,       &config.PostBuildCmdLine,
    };
    // The index after the constant makes each text different: the first becomes \"x0\" and the
    // second \"x1\", so a value written to the wrong field is noticed.
    for (size_t i = 0; i < std::size(texts); ++i) *texts[i] = "#V#" + std::to_string(i);
    auto v = MakeVersion("#V#.0");
    // Two levels in one path: #VERSIONTABNAME# stands for the version's name, which itself
    // contains #V#. The result must be \"C:\\\\x\\\\x.0\\\\f.txt\", with no constant left over
    // from the name.
    v->Files.push_back(MakeEntry("C:\\#V#\\#VERSIONTABNAME#\\f.txt"));
    b.Versions.push_back(std::move(v));
    b.BeforeScreens.push_back(MakeScreen("S #V#", "On Preload", "a = '#V#'"));
    b.DuringScreens.Screens.push_back(MakeScreen("P", "On Preload", "b = '#V#'"));
    b.AfterScreens.push_back(MakeScreen("A", "On Preload", "c = '#V#'"));
    b.ProjectData->Events.clear();
    b.ProjectData->Events.push_back(std::make_unique<CQXEvent>("On Startup", "", "d = '#V#'"));
    b.ProjectData->Filename = "#V#.log";
    b.SessionVariables.Set("%S%", "#V#!", 10);
    auto script = std::make_unique<CGlobalIncludeLuaFile>();
    script->Filename = "#V#.lua";
    b.GlobalIncludeScripts.Files.push_back(std::move(script));

    // Without a configuration the step fails with 1010. The same builder must still be usable, as
    // the next call does the full expansion.
    EXPECT_EQ(b.ExpandDesignTimeConstants(nullptr), 1010);
    ASSERT_EQ(b.ExpandDesignTimeConstants(&config), 0);
    for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(*texts[i], "x" + std::to_string(i)) << i;
    EXPECT_EQ(b.Versions[0]->VersionName, "x.0");
    EXPECT_EQ(b.Versions[0]->Files[0]->FullName, "C:\\x\\x.0\\f.txt");
    EXPECT_EQ(b.BeforeScreens[0]->Name, "S x");
    EXPECT_EQ(b.BeforeScreens[0]->FindEvent("On Preload")->Script, "a = 'x'");
    EXPECT_EQ(b.DuringScreens.Screens[0]->FindEvent("On Preload")->Script, "b = 'x'");
    EXPECT_EQ(b.AfterScreens[0]->FindEvent("On Preload")->Script, "c = 'x'");
    EXPECT_EQ(b.ProjectData->Events[0]->Script, "d = 'x'");
    EXPECT_EQ(b.ProjectData->Filename, "x.log");
    EXPECT_EQ(b.SessionVariables.GetValue("%S%"), "x!");
    EXPECT_EQ(b.GlobalIncludeScripts.Files[0]->Filename, "x.lua");

    // The same expansion decides whether a name is in a list.
    EXPECT_TRUE(b.ContainsExpandedName("#V#1", {"y", "x1"}));
    // The names in the list are expanded as well as the name that is looked for.
    EXPECT_TRUE(b.ContainsExpandedName("x1", {"#V#1"}));
    // \"#V#1\" becomes \"x1\", which differs from \"X1\" by case, and #W# is not a constant of
    // this configuration, so neither entry matches.
    EXPECT_FALSE(b.ContainsExpandedName("#V#1", {"X1", "#W#1"}));
    EXPECT_FALSE(b.ContainsExpandedName("x", {}));
}

// A file or script stays when its set holds \"All\" or the current configuration. An empty set
// belongs to no configuration, so its item is dropped.
TEST_F(BuildCopyStepTest, FilesAndScriptsOutsideTheConfigurationAreDropped) {
    for (const char* name : {"2.0", "1.0"}) {
        auto v = MakeVersion(name);
        v->BuildEnabled = std::string(name) == "2.0";  // versions outside the build are scanned too
        v->Files.push_back(MakeEntry(std::string("C:\\") + name + "\\all.txt", false, {"All"}));
        v->Files.push_back(MakeEntry(std::string("C:\\") + name + "\\debug.txt", false, {"Debug"}));
        v->Files.push_back(MakeEntry(std::string("C:\\") + name + "\\none.txt", false, {}));
        v->Files.push_back(MakeEntry(std::string("C:\\") + name + "\\rel.txt", false, {"Debug", "Release"}));
        b.Versions.push_back(std::move(v));
    }
    for (auto [file, configs] : std::vector<std::pair<const char*, ConfigNameSet>>{
             {"a.lua", {"Debug"}}, {"b.lua", {"All"}}, {"c.lua", {}}, {"d.lua", {"Release"}}}) {
        auto s = std::make_unique<CGlobalIncludeLuaFile>();
        s->Filename = file;
        s->BuildConfigs = configs;
        b.GlobalIncludeScripts.Files.push_back(std::move(s));
    }

    EXPECT_EQ(b.ExcludeFilesByConfiguration(), 0);
    EXPECT_EQ(b.ExcludeGlobalScripts(), 0);
    // The order of the lines is part of the check: excluded files are logged from first to last,
    // excluded scripts from last to first, so c.lua comes before a.lua.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Excluding files not in current build configuration...", "> Scanning version: 2.0",
                           ">> File Excluded: C:\\2.0\\debug.txt", ">> File Excluded: C:\\2.0\\none.txt",
                           ">> 2 files excluded from build", "> Scanning version: 1.0",
                           ">> File Excluded: C:\\1.0\\debug.txt", ">> File Excluded: C:\\1.0\\none.txt",
                           ">> 2 files excluded from build",
                           "Excluding global script files for build configuration...",
                           "> Script File Excluded: c.lua", "> Script File Excluded: a.lua"}));
    // What remains keeps its old order, also in the version that is not part of the build.
    for (const auto& v : b.Versions) {
        ASSERT_EQ(v->Files.size(), 2u);
        EXPECT_EQ(v->Files[0]->FileName, "all.txt");
        EXPECT_EQ(v->Files[1]->FileName, "rel.txt");
    }
    ASSERT_EQ(b.GlobalIncludeScripts.Files.size(), 2u);
    EXPECT_EQ(b.GlobalIncludeScripts.Files[0]->Filename, "b.lua");
    EXPECT_EQ(b.GlobalIncludeScripts.Files[1]->Filename, "d.lua");
}

TEST_F(BuildCopyStepTest, AReferenceThatExcludesItsMasksAddsEverythingElse) {
    // Many files of a folder, most of them matching the masks, which in
    // this mode leave them out.
    doctest::MakeHostDirs(tmp.hostPath("src/sub"));
    std::vector<std::string> kept;
    for (int i = 0; i < 300; ++i) {
        // Every tenth file is a .txt, the other odd ones are .log and the other even ones .TMP, so
        // 30 of the 300 are kept. Multiples of three go to the subfolder: f30.txt lands in
        // src/sub, f10.txt in src.
        const std::string name = "f" + std::to_string(i) + (i % 10 == 0 ? ".txt" : i % 2 ? ".log" : ".TMP");
        ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath((i % 3 ? "src/" : "src/sub/") + name), "x"));
        if (i % 10 == 0) kept.push_back(tmp.winPath((i % 3 ? "src/" : "src/sub/") + name));
    }
    auto v = MakeVersion("2.0");
    // MakeEntry splits the path at its last backslash and takes \"src\" for a file name, so Source
    // and FileName are set again below to make the entry a folder with masks.
    auto ref = MakeEntry(tmp.winPath("src"));
    ref->FldRef = 1;
    ref->Source = tmp.winPath("src");
    // Two masks separated by a bar. The files end in .TMP while the mask is in lower case, so
    // matching must ignore case or they would be added.
    ref->FileName = "*.log|*.tmp";
    ref->MatchMode = 1;
    ref->Recurse = 1;
    v->Files.push_back(std::move(ref));
    b.Versions.push_back(std::move(v));
    ASSERT_EQ(b.ExpandFolderReferences(), 0) << b.LogText.str();
    std::vector<std::string> added;
    for (const auto& f : b.Versions[0]->Files) added.push_back(f->FullName);
    // Both lists are sorted first, so this test does not depend on the order in which folders are
    // read.
    std::sort(added.begin(), added.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(added, kept);
}

TEST_F(BuildCopyStepTest, FolderReferencesOfVersionsInTheBuildAreExpanded) {
    doctest::MakeHostDirs(tmp.hostPath("src/sub"));
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("src/a.txt"), "a"));
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("src/sub/b.txt"), "b"));
    for (const char* name : {"2.0", "1.0"}) {
        auto v = MakeVersion(name);
        v->BuildEnabled = std::string(name) == "2.0";
        auto ref = MakeEntry(tmp.winPath("src"));
        ref->FldRef = 1;
        ref->Source = tmp.winPath("src");
        ref->FileName = "*.*";
        ref->Recurse = 1;
        v->Files.push_back(std::move(ref));
        b.Versions.push_back(std::move(v));
    }
    ASSERT_EQ(b.ExpandFolderReferences(), 0) << b.LogText.str();
    EXPECT_EQ(Lines().front(), "Expanding folder references...");
    // The reference itself is gone, replaced by the files it found, and here the order counts: the
    // subfolder's file comes before the one in the folder itself.
    ASSERT_EQ(b.Versions[0]->Files.size(), 2u);
    EXPECT_EQ(b.Versions[0]->Files[0]->FullName, tmp.winPath("src/sub/b.txt"));
    EXPECT_EQ(b.Versions[0]->Files[1]->FullName, tmp.winPath("src/a.txt"));
    // The version outside the build keeps its reference unexpanded as its single entry.
    ASSERT_EQ(b.Versions[1]->Files.size(), 1u);
    EXPECT_EQ(b.Versions[1]->Files[0]->FldRef, 1);
}

// ---- Global scripts and the constant definitions ---------------------------------

class GlobalScriptsTest : public BuildCopyStepTest {
protected:
    qvtest::TempDir program;
    qvtest::TempDir scripts;
    // Points the program folder at a temporary one, so the constant files written in SetUp are
    // found. It must follow program, whose path it reads.
    qvtest::ScopedEnv programFolder{"QUORVANE_PROGRAM_FOLDER", program.host().c_str()};

    void SetUp() override {
        // The base class has to run first, as it gives the builder its request and configurations.
        BuildCopyStepTest::SetUp();
        doctest::MakeHostDirs(program.hostPath("Data"));
        // Three shapes of definition: a usual one, one without a value, which is to be skipped,
        // and one with the value before the name, which counts like the first.
        ASSERT_TRUE(qvtest::WriteHostFile(program.hostPath("Data/_constants.xml"),
                                          "<?xml version=\"1.0\"?>\r\n<Constants>\r\n"
                                          "<Constant><Name>MB_OK</Name><Value>0</Value></Constant>\r\n"
                                          "<Constant><Name>NoValue</Name></Constant>\r\n"
                                          "<Constant><Value>1</Value><Name>IDOK</Name></Constant>\r\n"
                                          "</Constants>\r\n"));
        ASSERT_TRUE(qvtest::WriteHostFile(program.hostPath("Data/_ctrl_IDs.xml"),
                                          "<Constants><Constant><Name>CTRL_BUTTON_NEXT</Name><Value>100</Value>"
                                          "</Constant></Constants>"));
        // The second place to look for a script whose name is not found as it stands.
        b.GlobalIncludeScripts.ScriptsFolder = scripts.win();
    }
    void AddScript(const std::string& filename) {
        auto s = std::make_unique<CGlobalIncludeLuaFile>();
        s->Filename = filename;
        b.GlobalIncludeScripts.Files.push_back(std::move(s));
    }
};

TEST_F(GlobalScriptsTest, ScriptsAreLoadedAndTheConstantDefinitionsComeFirst) {
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("direct.lua"), "function direct() end\r\n"));
    ASSERT_TRUE(qvtest::WriteHostFile(scripts.hostPath("shared.lua"), "shared = 1\r\n"));
    AddScript(tmp.winPath("direct.lua"));
    AddScript("shared.lua");  // found only in the scripts folder

    ASSERT_EQ(b.IncludeGlobalScripts(), 0) << b.LogText.str();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Including global script files...",
                                                 "> Script file included: " + tmp.winPath("direct.lua"),
                                                 "> Script file included: shared.lua"}));
    const auto& files = b.GlobalIncludeScripts.Files;
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0]->Filename, "Constant Definitions");
    // One assignment per constant: first those of _constants.xml in file order, then those of
    // _ctrl_IDs.xml. NoValue is left out, since an assignment without a value would not be valid
    // script.
    EXPECT_EQ(files[0]->ScriptText, "MB_OK=0;\r\nIDOK=1;\r\nCTRL_BUTTON_NEXT=100;\r\n");
    EXPECT_EQ(files[1]->ScriptText, "function direct() end\r\n");
    // The name stays as it was entered; finding the script in the scripts folder does not replace
    // it with the full path.
    EXPECT_EQ(files[2]->Filename, "shared.lua");
    EXPECT_EQ(files[2]->ScriptText, "shared = 1\r\n");
}

TEST_F(GlobalScriptsTest, TheControlIdsFileMayBeMissingTheConstantsFileMayNot) {
    // Asserted because the test would prove nothing if the file were still there.
    ASSERT_EQ(std::remove(program.hostPath("Data/_ctrl_IDs.xml").c_str()), 0);
    ASSERT_EQ(b.IncludeGlobalScripts(), 0);
    ASSERT_EQ(b.GlobalIncludeScripts.Files.size(), 1u);
    EXPECT_EQ(b.GlobalIncludeScripts.Files[0]->ScriptText, "MB_OK=0;\r\nIDOK=1;\r\n");
    EXPECT_EQ(b.ErrorCount, 0);

    // An empty file and one with another root element are treated like a missing file: same code,
    // same message, although the file exists.
    for (const char* content : {"", "<Other><Constant><Name>A</Name><Value>1</Value></Constant></Other>"}) {
        ASSERT_TRUE(qvtest::WriteHostFile(program.hostPath("Data/_constants.xml"), content));
        CPatchBuilder one(&doc);
        EXPECT_EQ(one.IncludeGlobalScripts(), 1023);
        EXPECT_EQ(SplitLines(one.LogText.str()).back(),
                  "Error 1023: Could not locate constants file: " + program.win() + "\\Data\\_constants.xml");
        // After the failure no half-made definitions entry may be left in the list.
        EXPECT_TRUE(one.GlobalIncludeScripts.Files.empty());
    }
}

TEST_F(GlobalScriptsTest, UnreadableGlobalScriptsStopTheBuild) {
    doctest::MakeHostDirs(tmp.hostPath("folder.lua"));
    // The length is passed because a zero byte stands in the middle, where the plain literal would
    // end.
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("binary.lua"), std::string("\x1bLua\x51\0\x01\x04", 8)));
    // One byte over 10 MiB, while limit.lua below is exactly 10 * 1024 * 1024 = 10485760 bytes and
    // must still load, so the limit itself is allowed.
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("big.lua"), std::string(10485761, '-')));
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("limit.lua"), std::string(10485760, '-')));
    for (const char* name : {"missing.lua", "folder.lua", "binary.lua", "big.lua"}) {
        CPatchBuilder one(&doc);
        auto s = std::make_unique<CGlobalIncludeLuaFile>();
        s->Filename = tmp.winPath(name);
        one.GlobalIncludeScripts.Files.push_back(std::move(s));
        EXPECT_EQ(one.IncludeGlobalScripts(), 1022) << name;
        EXPECT_EQ(SplitLines(one.LogText.str()).back(), "Error 1022: Failed to load global include file: " + tmp.winPath(name));
        // The failing script is still the single entry: the constant definitions are not put in
        // front when a script cannot be loaded.
        EXPECT_EQ(one.GlobalIncludeScripts.Files.size(), 1u);
    }
    AddScript(tmp.winPath("limit.lua"));
    EXPECT_EQ(b.IncludeGlobalScripts(), 0);
}

// ---- Install order -----------------------------------------------------------------

TEST(InstallOrderTest, InsertOrderedKeepsAscendingOrderAndArrival) {
    struct Case {
        std::vector<int32_t> list;
        int32_t order;
        std::vector<std::string> expected;  // entries named by order, the new one "new"
    };
    // The new entry is placed by walking back from the end past larger orders. For 1000 in 500,
    // 1000, 2000 the walk passes 2000 and stops at the equal 1000, so the new entry lands behind
    // it and equal orders keep their arrival order.
    const Case cases[] = {
        {{500, 1000, 2000}, 1000, {"500", "1000", "new", "2000"}},
        {{}, 7, {"new"}},
        {{500}, 100, {"new", "500"}},
        {{500}, 900, {"500", "new"}},
        {{1000, 1000}, 1000, {"1000", "1000", "new"}},
        {{3000, 1000}, 2000, {"3000", "1000", "new"}},  // the walk starts at the last entry
        {{-5, 0}, -10, {"new", "-5", "0"}},
    };
    FakeDocument doc;
    CPatchBuilder b(&doc);
    for (const Case& c : cases) {
        CPatchVersion::FileList list;
        for (int32_t o : c.list) {
            // The order doubles as the entry's name, which lets the expected lists be written as
            // plain strings.
            list.push_back(MakeEntry(std::to_string(o)));
            list.back()->InstallOrder = o;
        }
        auto entry = MakeEntry("new");
        entry->InstallOrder = c.order;
        // The list takes over the entry, so entry is empty afterwards and must not be used again.
        b.InsertOrdered(list, std::move(entry));
        std::vector<std::string> names;
        for (const auto& e : list) names.push_back(e->FullName);
        EXPECT_EQ(names, c.expected) << c.order;
    }
}

TEST(InstallOrderTest, OrderFileListSortsStably) {
    FakeDocument doc;
    CPatchBuilder b(&doc);
    CPatchVersion::FileList list;
    // An empty list is a success that writes nothing, not even the heading.
    EXPECT_EQ(b.OrderFileList(list), 0);
    EXPECT_EQ(b.LogText.str(), "");

    for (auto [name, order] : std::vector<std::pair<const char*, int32_t>>{
             {"a", 3000}, {"b", 1000}, {"c", 2000}, {"d", 1000}, {"e", 3000}}) {
        list.push_back(MakeEntry(name));
        list.back()->InstallOrder = order;
    }
    // Remembers the object itself, to show after sorting that the list still holds the same one.
    const CSetupFileData* first = list[0].get();
    EXPECT_EQ(b.OrderFileList(list), 0);
    std::vector<std::string> names;
    for (const auto& e : list) names.push_back(e->FullName);
    // Equal orders stay as they came: b before d at 1000, a before e at 3000, with c at 2000
    // between them.
    EXPECT_EQ(names, (std::vector<std::string>{"b", "d", "c", "a", "e"}));
    EXPECT_EQ(list[3].get(), first);  // moved, not copied
    // The heading appears once, from the second call, as the call with the empty list logged
    // nothing.
    EXPECT_EQ(b.LogText.str(), "Ordering file list...\r\n");
}

} // namespace
