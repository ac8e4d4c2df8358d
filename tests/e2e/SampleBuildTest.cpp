// The bundled sample project built from outside, as `make demo` builds it:
// no display, a private settings and temporary folder per test.
#include "builder/BuildRequest.h"
#include "builder/ConsoleBuilder.h"
#include "builder/DesignDocBuildDocument.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "project/PreferencesData.h"
#include "document/DesignDoc.h"
#include "screens/KLNCtrlBase.h"
#include "screens/KLNScreenBase.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs a command line through the host shell, waits for it and gives back its exit code. A command
// that ended in some other way, by a signal for example, gives -1, which no caller expects, so
// every comparison with 0 or 1 then fails.
int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single quotes keep spaces, dollar signs and the backslashes of Windows paths literal. An
// apostrophe inside s would end the quoting early, so paths and arguments passed here must not
// contain one.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The result is already quoted for the shell, so callers put it into a command line as it is. For
// file system calls build the path from QV_BIN_DIR instead.
std::string Bin(const std::string& tool) { return Quote(std::string(QV_BIN_DIR) + "/" + tool); }

std::string DemoFolder() { return std::string(QV_BIN_DIR) + "/../demo"; }

// Counts matches that do not overlap, since the search goes on behind the whole match: "aa" occurs
// twice in "aaaa". An empty what would match at the same place for ever, so it must not be empty.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Replaces the whole text of the first <name> element.
void SetElement(std::string& xml, const std::string& name, const std::string& value) {
    const size_t open = xml.find("<" + name + ">");
    const size_t close = xml.find("</" + name + ">", open);
    // These assertions leave only this helper, before the replace can run with a bad position. The
    // calling test carries on, with the failure recorded.
    ASSERT_NE(open, std::string::npos) << name;
    ASSERT_NE(close, std::string::npos) << name;
    // The two extra characters are the angle brackets: <CacheDiffFiles> is 14 + 2 = 16 long, so
    // the text starts 16 behind open. The value goes in as it stands, without escaping, so it must
    // not hold XML special characters.
    const size_t from = open + name.size() + 2;
    xml.replace(from, close - from, value);
}

// A copy of the sample with its own settings and temporary folders.
struct SampleCopy {
    // The name chooses the project and settings folders, but the temporary folder is always "tmp"
    // under dir: two copies made in one TempDir share it. A name with a slash, such as
    // "tree/demo", needs its parent folder to exist already, because the copy creates only the
    // last level.
    explicit SampleCopy(const qvtest::TempDir& dir, const std::string& name = "demo")
        : folder(dir.hostPath(name)), config(dir.hostPath(name + "-config")), tmp(dir.hostPath("tmp")) {
        fs::copy(DemoFolder(), folder, fs::copy_options::recursive);
        // Products of an earlier build in the demo folder come along with the copy. They are
        // removed so that a patch or log found later can only come from a build of this copy.
        // Removing something that is not there is no error.
        fs::remove_all(folder + "/Output");
        fs::remove_all(folder + "/Autosave");
        fs::remove(folder + "/build.log");
        fs::create_directories(tmp);
    }
    std::string Project() const { return folder + "/Sample.qv2"; }
    // The build command, its output in out.
    std::string BuildCommand(const std::string& switches, const std::string& out) const {
        // Changing into the copy first lets the project and a relative log name in the switches,
        // such as /LOG:build.log, resolve inside it. The switches are not quoted, so that the
        // shell splits them into separate arguments; a path among them must therefore have no
        // spaces.
        return "cd " + Quote(folder) + " && env -u DISPLAY XDG_CONFIG_HOME=" + Quote(config) + " TMPDIR=" +
               Quote(tmp) + " " + Bin("quorvane") + " /BUILD Sample.qv2 " + switches + " >" + Quote(out) + " 2>&1";
    }
    // Returns the program's exit code and puts standard output and standard error together into
    // printed. The capture file lies beside the copy rather than in it, and each build of the same
    // copy overwrites it.
    int Build(const std::string& switches, std::string& printed) const {
        const std::string out = folder + "-stdout.txt";
        const int rc = Shell(BuildCommand(switches, out));
        printed = qvtest::ReadHostFile(out);
        return rc;
    }
    // Runs the inspector with --apply on a finished patch and captures its output as Build does.
    // It runs in the test's own directory and environment, not those of BuildCommand, so the patch
    // is given by its full path.
    int Inspect(const std::string& patch, std::string& printed) const {
        const std::string out = folder + "-inspect.txt";
        const int rc = Shell(Bin("qv-inspect") + " " + Quote(patch) + " --apply >" + Quote(out) + " 2>&1");
        printed = qvtest::ReadHostFile(out);
        return rc;
    }
    // The build log preference of this copy's settings folder.
    void SetVerboseBuildLog(bool on) const {
        // The preference reaches the separate build process through the settings folder: this
        // variable points the test's own process at the folder that BuildCommand hands to the
        // program, and is put back when the function returns. A change therefore has to come
        // before the build it is meant for.
        qvtest::ScopedEnv env("XDG_CONFIG_HOME", config.c_str());
        PreferencesData prefs;
        // Loading before saving carries over the preferences already stored, so only the one
        // setting changes.
        prefs.Load();
        prefs.VerboseBuildLog = on ? 1 : 0;
        ASSERT_NE(prefs.Save(), 0);
    }
    // Reads the project once, applies the edits in order and writes it once. A missing element
    // fails the test inside SetElement, but the remaining edits are still made and written.
    void EditProject(const std::vector<std::pair<std::string, std::string>>& elements) const {
        std::string xml = qvtest::ReadHostFile(Project());
        for (const auto& [name, value] : elements) SetElement(xml, name, value);
        ASSERT_TRUE(qvtest::WriteHostFile(Project(), xml));
    }
    std::string folder, config, tmp;
};

// The counts are part of the text, so a build that finishes with even one warning does not match
// it.
constexpr const char* kSuccess = "Build completed successfully - 0 Error(s), 0 Warning(s)";

} // namespace

TEST(SampleProject, OpeningAndSavingAgainGivesEqualBytes) {
    qvtest::TempDir dir;
    qvtest::ScopedEnv config("XDG_CONFIG_HOME", dir.hostPath("config").c_str());
    const std::string original = qvtest::ReadHostFile(DemoFolder() + "/Sample.qv2");
    ASSERT_FALSE(original.empty());
    const std::string copy = dir.hostPath("Sample.qv2");
    {
        // The document lives only in this block, so it is gone before the saved copy is read back.
        CDesignDoc doc;
        doc.SetUnattendedBuild(true);
        ASSERT_TRUE(doc.OnOpenDocument(qv::platform::HostToWinPath(DemoFolder() + "/Sample.qv2")));
        ASSERT_TRUE(doc.OnSaveDocument(qv::platform::HostToWinPath(copy)));
    }
    const std::string resaved = qvtest::ReadHostFile(copy);
    // Finds the first byte that differs, so that a failure can show the place instead of two whole
    // project files.
    size_t at = 0;
    while (at < resaved.size() && at < original.size() && resaved[at] == original[at]) ++at;
    // Shows up to 200 bytes before the difference and 200 from it on. Near the start of the file
    // the window begins at 0, because at - 200 would wrap around in an unsigned type.
    EXPECT_EQ(at, original.size()) << "differs at " << at << ": " << original.substr(at > 200 ? at - 200 : 0, 400)
                                   << "\n---- saved again ----\n" << resaved.substr(at > 200 ? at - 200 : 0, 400);
    // Needed beside the check above: if the saved file were the original plus five more bytes, at
    // would still reach original.size() and only the sizes would tell them apart.
    EXPECT_EQ(resaved.size(), original.size());
}

TEST(SampleProject, EachItemScreenShowsItsItems) {
    qvtest::TempDir dir;
    qvtest::ScopedEnv config("XDG_CONFIG_HOME", dir.hostPath("config").c_str());
    CDesignDoc doc;
    doc.SetUnattendedBuild(true);
    ASSERT_TRUE(doc.OnOpenDocument(qv::platform::HostToWinPath(DemoFolder() + "/Sample.qv2")));
    // Screen, then the controls its items show: each visible and enabled.
    const std::pair<const char*, std::vector<int32_t>> screens[] = {
        {"Options", {1300, 1301}}, {"Patch Mode", {604, 605}}, {"User Details", {211, 821}}};
    for (const auto& [name, ids] : screens) {
        const CKLNScreenBase* screen = nullptr;
        // Entries may be null and are skipped. The loop does not stop at a match, so if two
        // screens had the same name the last one would be examined.
        for (const auto& s : doc.BeforeScreens)
            if (s && s->Name == name) screen = s.get();
        ASSERT_NE(screen, nullptr) << name;
        for (int32_t id : ids) {
            const CKLNCtrlBase* control = screen->FindControlById(id);
            ASSERT_NE(control, nullptr) << name << " " << id;
            EXPECT_TRUE(control->Visible && control->Enabled) << name << " " << id;
        }
    }
}

TEST(SampleBuild, BuildsWithoutErrorsOrWarningsAndTheInspectorApplies) {
    qvtest::TempDir dir;
    SampleCopy sample(dir);
    // Kept to show after the build that building does not write to the project file.
    const std::string before = qvtest::ReadHostFile(sample.Project());
    ASSERT_FALSE(before.empty());

    sample.SetVerboseBuildLog(true);
    std::string printed;
    ASSERT_EQ(sample.Build("/STDOUT /LOG:build.log", printed), 0) << printed;
    EXPECT_NE(printed.find(kSuccess), std::string::npos) << printed;

    // The log is the whole build, from its first line to the result.
    const std::string log = qvtest::ReadHostFile(sample.folder + "/build.log");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the log begins with the text. The same idiom is used for prefixes further down.
    EXPECT_EQ(log.rfind("Starting build...", 0), 0u) << log.substr(0, 200);
    EXPECT_NE(log.find("Build Summary:"), std::string::npos);
    EXPECT_NE(log.find(kSuccess), std::string::npos);
    // The verbose log says how the added and the dropped file were handled.
    const std::string win = qv::platform::HostToWinPath(sample.folder);
    // The three lines are joined with their line ends into one string, so they must follow each
    // other directly, with version 1.1 named before 1.0.
    const std::string newFile = "> Analyzing file: " + win + "\\2.0\\WhatsNew.txt\r\n"
                                ">> File not found in version: 1.1, full file needed for patch.\r\n"
                                ">> File not found in version: 1.0, full file needed for patch.";
    for (const std::string& line : std::vector<std::string>{
             "> Legacy file found: " + win + "\\1.1\\OldHelp.txt",
             "> Legacy file found: " + win + "\\1.0\\OldHelp.txt",
             newFile,
             "> Target: " + win + "\\2.0\\WhatsNew.txt",
             " - File does not exist in all old versions",
             "> Language added: French",
             "> Font added: DejaVu Sans",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(qvtest::ReadHostFile(sample.Project()), before);

    const std::string patch = sample.folder + "/Output/SamplePatch.exe";
    ASSERT_TRUE(qvtest::HostExists(patch));
    std::string inspected;
    // The inspector's exit code covers its own checks; the lines below pin down what it must have
    // seen. They tie the patch to the sample's screens, languages and versions, so changing the
    // sample project means changing them too.
    EXPECT_EQ(sample.Inspect(patch, inspected), 0) << inspected;
    for (const char* line : {"part 3 before screens 8\n", "  screen License Agreement License Agreement\n",
                             "  screen Scrolling Text Release Notes\n", "  screen Check Boxes Options\n",
                             "  screen Radio Buttons Patch Mode\n", "  screen Edit Fields User Details\n",
                             "part 4 during screens type 2 screens 1\n", "part 5 after screens 1\n",
                             "  language English\n  language French\n", "part 12 legacy files 2\n",
                             "entry License.txt ", "apply 1.0: OldHelp.txt deleted\n",
                             "apply 1.1: Data\\table2.dat from ",
                             "apply 1.0: 8 files equal the newest version's folder\n",
                             "apply 1.1: 8 files equal the newest version's folder\n"})
        EXPECT_NE(inspected.find(line), std::string::npos) << line << inspected;
    EXPECT_EQ(inspected.find("part 9 fonts 0\n"), std::string::npos) << inspected;
    // Nothing of the build is left in the temporary folder.
    EXPECT_TRUE(fs::is_empty(sample.tmp));

    // Without the verbose log the analysis keeps to one line a file.
    sample.SetVerboseBuildLog(false);
    // Without /STDOUT the log file is the only place to look, so the checks below read it and not
    // printed.
    ASSERT_EQ(sample.Build("/LOG:quiet.log", printed), 0) << printed;
    const std::string quiet = qvtest::ReadHostFile(sample.folder + "/quiet.log");
    EXPECT_NE(quiet.find(kSuccess), std::string::npos) << quiet;
    // This text was required in the verbose log above, so its absence here shows that the
    // preference reached the build.
    EXPECT_EQ(quiet.find(">> File not found in version: "), std::string::npos) << quiet;
}

TEST(SampleBuild, ASecondBuildWithTheDiffCacheReusesEveryDiff) {
    qvtest::TempDir dir;
    SampleCopy sample(dir);
    // The cache lies outside the copy and outside its temporary folder, and stays there for both
    // builds. The project stores Windows paths, hence the conversion.
    sample.EditProject({{"CacheDiffFiles", "1"}, {"CacheFolder", qv::platform::HostToWinPath(dir.hostPath("cache"))}});

    std::string first, second;
    ASSERT_EQ(sample.Build("/STDOUT /LOG:first.log", first), 0) << first;
    const size_t made = Count(first, " - Diff file created: ");
    // Without at least one diff made here, the comparison of the second build would hold with 0 on
    // both sides and prove nothing.
    ASSERT_GT(made, 0u) << first;
    EXPECT_EQ(Count(first, " - Diff file found in cache: "), 0u);

    ASSERT_EQ(sample.Build("/STDOUT /LOG:second.log", second), 0) << second;
    const std::string log = qvtest::ReadHostFile(sample.folder + "/second.log");
    // Every diff made by the first build must now come from the cache: if it made 6, the second
    // log has 6 found and 0 created.
    EXPECT_EQ(Count(log, " - Diff file found in cache: "), made) << log;
    EXPECT_EQ(Count(log, " - Diff file created: "), 0u) << log;
    EXPECT_NE(log.find(kSuccess), std::string::npos);
    std::string inspected;
    // Reused diffs must still give a patch that applies, not just a log that looks right.
    EXPECT_EQ(sample.Inspect(sample.folder + "/Output/SamplePatch.exe", inspected), 0) << inspected;
}

TEST(SampleBuild, OneAndFourThreadsGiveTheSameEntriesAndTheInspectorSaysSo) {
    qvtest::TempDir dir;
    SampleCopy sample(dir);
    sample.SetVerboseBuildLog(true);
    const std::string patch = sample.folder + "/Output/SamplePatch.exe";
    // The configuration file carries the files' times, the last access
    // among them: one build first reads every file of the fresh copy, so
    // that the two builds compared see the same times.
    std::string warmUp;
    ASSERT_EQ(sample.Build("/STDOUT", warmUp), 0) << warmUp;
    std::string logs[2];
    const char* counts[2] = {"1", "4"};
    for (int i = 0; i < 2; ++i) {
        // Set in the test's own process and inherited by the build, since BuildCommand removes
        // only DISPLAY. It is put back at the end of each pass.
        qvtest::ScopedEnv threads("QUORVANE_BUILD_THREADS", counts[i]);
        std::string printed;
        ASSERT_EQ(sample.Build("/STDOUT /LOG:build.log", printed), 0) << printed;
        // Both builds write to the same output name, so each patch is moved away before the next
        // build can replace it.
        fs::rename(patch, dir.hostPath(std::string("patch-") + counts[i] + ".exe"));
        logs[i] = qvtest::ReadHostFile(sample.folder + "/build.log");
        // Both cold: the project keeps no diff cache.
        EXPECT_GT(Count(logs[i], " - Diff file created: "), 0u) << logs[i];
    }
    // Only the numbers of lines are compared, not their text or order, so lines of different
    // threads may come in another sequence.
    EXPECT_EQ(Count(logs[1], "\n"), Count(logs[0], "\n"));
    EXPECT_EQ(Count(logs[1], " - Diff file created: "), Count(logs[0], " - Diff file created: "));

    const std::string out = dir.hostPath("compare.txt");
    const int rc = Shell(Bin("qv-inspect") + " --compare " + Quote(dir.hostPath("patch-1.exe")) + " " +
                         Quote(dir.hostPath("patch-4.exe")) + " >" + Quote(out) + " 2>&1");
    const std::string compared = qvtest::ReadHostFile(out);
    EXPECT_EQ(rc, 0) << compared;
    EXPECT_NE(compared.find("same _qx_qv2_patchbindata.dat\n"), std::string::npos) << compared;
    EXPECT_EQ(compared.find("FAIL"), std::string::npos) << compared;

    // A patch of another project differs, and the check says where.
    SampleCopy other(dir, "other");
    other.EditProject({{"ProjFileDesc", "Another product"}});
    std::string printed;
    ASSERT_EQ(other.Build("/STDOUT", printed), 0) << printed;
    const int differs = Shell(Bin("qv-inspect") + " --compare " + Quote(dir.hostPath("patch-1.exe")) + " " +
                              Quote(other.folder + "/Output/SamplePatch.exe") + " >" + Quote(out) + " 2>&1");
    // The exact code matters: 1 is the inspector's answer for patches that differ, while -1 from
    // Shell would mean that it never finished normally.
    EXPECT_EQ(differs, 1);
    EXPECT_NE(qvtest::ReadHostFile(out).find("FAIL differs _qx_qv2_patchbindata.dat"), std::string::npos)
        << qvtest::ReadHostFile(out);
}

TEST(SampleBuild, ABuildInTheSessionEqualsTheBuildOfTheSavedProject) {
    qvtest::TempDir dir;
    SampleCopy sample(dir);
    const std::string patch = sample.folder + "/Output/SamplePatch.exe";
    // The configuration file carries the files' access times: a first
    // build reads every file of the fresh copy.
    std::string printed;
    ASSERT_EQ(sample.Build("/STDOUT", printed), 0) << printed;
    {
        // The design session: the project opened, a screen added from the
        // gallery, the project saved and built, all in one document.
        qvtest::ScopedEnv config("XDG_CONFIG_HOME", sample.config.c_str());
        qvtest::ScopedEnv tmp("TMPDIR", sample.tmp.c_str());
        qvtest::ScopedEnv program("QUORVANE_PROGRAM_FOLDER", QV_BIN_DIR);
        // Must be declared before the scope that points to it, so that it is destroyed after the
        // scope has ended.
        qv::platform::RecordingServices services;
        qv::platform::ScopedServices scope(&services);
        CDesignDoc doc;
        const std::string project = qv::platform::HostToWinPath(sample.Project());
        ASSERT_TRUE(doc.OnOpenDocument(project));
        // The session is the program's, which this test stands in for.
        doc.SessionVars.Set("%SourceFilename%", qv::platform::HostToWinPath(std::string(QV_BIN_DIR) + "/quorvane"),
                            CSessionVar::kTypeBuiltin);
        ASSERT_TRUE(doc.LoadScreenFile(&doc.AfterScreens, qv::platform::HostToWinPath(std::string(QV_BIN_DIR) +
                                                                                    "/Screens/Patch Complete/Patch Complete.dat")));
        doc.Themes.ApplyProjectTheme(true, std::string());
        // Saved after the last change and before the build: the build from outside reads this
        // file, and the two patches can be equal only if it holds what the session builds from
        // memory.
        ASSERT_TRUE(doc.DoSave(project, true));
        CDesignDocBuildDocument build(doc);
        CConsoleBuilder builder(&build);
        CBuildRequest request;
        ASSERT_FALSE(doc.BuildConfigs.Configs.empty());
        // A plain pointer to a configuration that the document owns, so the document and its list
        // of configurations must outlive the request.
        request.BuildConfig = doc.BuildConfigs.Configs.front().get();
        // The flag is raised just around the build and lowered before the result is checked,
        // because a failing assertion leaves the test at once.
        doc.IsBuilding.store(1);
        const int32_t result = builder.Build(&request);
        doc.IsBuilding.store(0);
        ASSERT_EQ(result, 0) << builder.GetLogText();
        // Moves the session's patch out of the way, so the build below has to produce its own file
        // under the old name.
        fs::rename(patch, dir.hostPath("session.exe"));
    }
    // The saved project built from outside.
    ASSERT_EQ(sample.Build("/STDOUT", printed), 0) << printed;
    const std::string out = dir.hostPath("compare.txt");
    const int rc = Shell(Bin("qv-inspect") + " --compare " + Quote(dir.hostPath("session.exe")) + " " + Quote(patch) +
                         " >" + Quote(out) + " 2>&1");
    const std::string compared = qvtest::ReadHostFile(out);
    EXPECT_EQ(rc, 0) << compared;
    EXPECT_NE(compared.find("same _qx_qv2_patchbindata.dat\n"), std::string::npos) << compared;
}

TEST(SampleBuild, TheNextBuildRemovesWhatAKilledBuildLeftInTheTemporaryFolder) {
    qvtest::TempDir dir;
    SampleCopy sample(dir);
    // What a build ended by SIGKILL leaves: its private folder, half full.
    fs::create_directories(sample.tmp + "/qvbuild_Killed");
    ASSERT_TRUE(qvtest::WriteHostFile(sample.tmp + "/qvbuild_Killed/_qx_qv2_patcharchive.dat", std::string(65536, 'x')));
    ASSERT_TRUE(qvtest::WriteHostFile(sample.tmp + "/unrelated.txt", "kept"));
    std::string printed;
    ASSERT_EQ(sample.Build("/STDOUT", printed), 0) << printed;
    EXPECT_FALSE(fs::exists(sample.tmp + "/qvbuild_Killed"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(sample.tmp)) left.push_back(e.path().filename().string());
    // An exact comparison covers three things at once: the leftover folder is gone, this build
    // left nothing of its own, and a file that has nothing to do with builds was not touched.
    EXPECT_EQ(left, std::vector<std::string>{"unrelated.txt"});
}

TEST(SampleBuild, TwoCopiesBuiltAtOnceEachDecodeToTheirOwnFiles) {
    qvtest::TempDir dir;
    // Both copies use the same temporary folder, which is what makes building them at the same
    // time worth testing.
    SampleCopy a(dir, "a"), b(dir, "b");
    // The second copy's newest program differs, so a diff of the one copy
    // cannot pass for the other's.
    {
        std::string exe = qvtest::ReadHostFile(b.folder + "/2.0/SampleApp.exe");
        exe += std::string(512, 'B');
        ASSERT_TRUE(qvtest::WriteHostFile(b.folder + "/2.0/SampleApp.exe", exe));
    }
    // With the cache off in both projects, neither build can take a diff stored by an earlier one;
    // each has to make its own.
    a.EditProject({{"CacheDiffFiles", "0"}});
    b.EditProject({{"CacheDiffFiles", "0"}});
    const std::string outA = dir.hostPath("a.txt"), outB = dir.hostPath("b.txt");
    // Both builds run in the background, and each is waited for by its own process number. A bare
    // wait would return 0 whatever the builds did; this way a failure of either one reaches Shell.
    ASSERT_EQ(Shell("(" + a.BuildCommand("/STDOUT", outA) + ") & a=$!; (" + b.BuildCommand("/STDOUT", outB) +
                    ") & b=$!; wait $a && wait $b"),
              0);
    for (const auto* copy : {&a, &b}) {
        SCOPED_TRACE(copy->folder);
        const std::string printed = qvtest::ReadHostFile(copy == &a ? outA : outB);
        EXPECT_NE(printed.find(kSuccess), std::string::npos) << printed;
        std::string inspected;
        EXPECT_EQ(copy->Inspect(copy->folder + "/Output/SamplePatch.exe", inspected), 0) << inspected;
        EXPECT_NE(inspected.find("apply 1.0: SampleApp.exe from "), std::string::npos) << inspected;
    }
    // Checking one copy is enough, since a.tmp and b.tmp are the same folder.
    EXPECT_TRUE(fs::is_empty(a.tmp));
}

TEST(SampleBuild, FilesUnderTheFixedNamesInTheTemporaryFolderStayOutOfThePatch) {
    qvtest::TempDir dir;
    SampleCopy sample(dir);
    // Each file's content includes its own name, so the check after the build notices a file that
    // was overwritten and also one that was swapped for another.
    const std::vector<std::string> planted = {"_qx_qv2_patchstub.dat", "_qx_qv2_patcharchive.dat",
                                              "_qx_qv2_patchbindata.dat", "qx_tmp_rtm.tmp", "QXIMG1.bmp",
                                              "QXIMG1.jpg"};
    for (const std::string& name : planted)
        ASSERT_TRUE(qvtest::WriteHostFile(sample.tmp + "/" + name, "planted " + name));
    fs::create_directories(sample.tmp + "/_qw20_diff_0");
    ASSERT_TRUE(qvtest::WriteHostFile(sample.tmp + "/_qw20_diff_0/diff_000001.dif", "planted diff"));

    std::string printed;
    ASSERT_EQ(sample.Build("/STDOUT", printed), 0) << printed;
    EXPECT_NE(printed.find(kSuccess), std::string::npos) << printed;
    for (const std::string& name : planted)
        EXPECT_EQ(qvtest::ReadHostFile(sample.tmp + "/" + name), "planted " + name) << name;
    EXPECT_EQ(qvtest::ReadHostFile(sample.tmp + "/_qw20_diff_0/diff_000001.dif"), "planted diff");
    size_t entries = 0;
    for (const auto& e : fs::recursive_directory_iterator(sample.tmp)) entries += e.is_regular_file() ? 1 : 0;
    // Only regular files are counted: the 6 planted ones and the single diff make 7. Anything more
    // would be left over from the build.
    EXPECT_EQ(entries, planted.size() + 1);

    // The patch holds what a build beside an empty temporary folder puts
    // in: the same stub, runtime, entries and configuration, fact by fact
    // (the archive is compressed and encrypted, so its bytes say nothing of
    // what it holds).
    qvtest::TempDir cleanDir;
    SampleCopy clean(cleanDir);
    std::string cleanPrinted;
    ASSERT_EQ(clean.Build("/STDOUT", cleanPrinted), 0) << cleanPrinted;
    std::string inspected, expected;
    ASSERT_EQ(sample.Inspect(sample.folder + "/Output/SamplePatch.exe", inspected), 0) << inspected;
    ASSERT_EQ(clean.Inspect(clean.folder + "/Output/SamplePatch.exe", expected), 0) << expected;
    // Splits the inspector's output into lines and drops those that differ between any two builds.
    // A last line without a line end is kept too: end becomes the size of the text and the loop
    // then stops.
    auto facts = [](const std::string& text) {
        std::vector<std::string> lines;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            // The build time, and the lengths that the compressed
            // configuration (a fresh password each build) gives the archive.
            if (line.rfind("part 11 build time ", 0) != 0 && line.rfind("T ", 0) != 0 &&
                line.rfind("archive ", 0) != 0)
                lines.push_back(line);
            at = end + 1;
        }
        return lines;
    };
    EXPECT_EQ(facts(inspected), facts(expected));
    // Makes sure that the lists compared above hold at least one archive entry, so that two
    // reports without entries cannot pass as equal.
    EXPECT_NE(inspected.find("\nentry "), std::string::npos) << inspected;
    const std::string patch = qvtest::ReadHostFile(sample.folder + "/Output/SamplePatch.exe");
    // A Windows program starts with MZ. Had the planted stub been used, the patch would start with
    // the word "planted".
    EXPECT_EQ(patch.rfind("MZ", 0), 0u);
}

TEST(SampleBuild, CommandLineSwitchesLeaveTheProjectFileAlone) {
    qvtest::TempDir dir;
    SampleCopy sample(dir);
    const std::string before = qvtest::ReadHostFile(sample.Project());
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("names.ini"), "[Constants]\r\n#PATCHNAME#=RenamedPatch\r\n"));
    struct Case {
        const char* trace;
        std::string switches;
        int exitCode;
        std::string printedText;  // a part of what is printed; empty: nothing is printed
        std::string file;         // written by the build, relative to the copy
    };
    // The program reports the missing file by its Windows path although the switch gives the host
    // path, so the expected message needs the converted form.
    const std::string none = qv::platform::HostToWinPath(dir.hostPath("none.ini"));
    const Case cases[] = {
        {"the configuration by name", "/CONFIG:Release /STDOUT", 0, kSuccess, "Output/SamplePatch.exe"},
        {"an unknown configuration", "/CONFIG:Nightly /STDOUT", 2,
         "Unattended build failed.  Could not find build configuration: Nightly\r\n", ""},
        {"constants from a file", "/CONST:" + dir.hostPath("names.ini") + " /STDOUT", 0,
         "> Constant set: #PATCHNAME# = RenamedPatch", "Output/RenamedPatch.exe"},
        {"a missing constants file", "/CONST:" + dir.hostPath("none.ini") + " /STDOUT", 1,
         "Could not find unattended build constants file: " + none, ""},
        {"the log where asked, nothing printed", "/LOG:" + dir.hostPath("logs.txt"), 0, "", "../logs.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        // Clears the patch of the case before. Otherwise it would satisfy the check for a written
        // file, or break the check that a failed build leaves none.
        fs::remove_all(sample.folder + "/Output");
        std::string printed;
        EXPECT_EQ(sample.Build(c.switches, printed), c.exitCode) << printed;
        // An empty expectation has to be compared exactly, because searching for an empty string
        // succeeds in any text.
        if (c.printedText.empty()) {
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_NE(printed.find(c.printedText), std::string::npos) << printed;
        }
        if (c.exitCode != 0) {
            EXPECT_FALSE(qvtest::HostExists(sample.folder + "/Output/SamplePatch.exe"));
        }
        if (!c.file.empty()) {
            EXPECT_TRUE(qvtest::HostExists(sample.folder + "/" + c.file));
        }
        EXPECT_EQ(qvtest::ReadHostFile(sample.Project()), before);
    }
    // Written by the last case, whose "../logs.txt" relative to the copy is this same file. The
    // build printed nothing, so its result is looked up here.
    const std::string log = qvtest::ReadHostFile(dir.hostPath("logs.txt"));
    EXPECT_NE(log.find(kSuccess), std::string::npos) << log;
}

TEST(SampleDemo, ASecondRunFindsThePatchUpToDate) {
    // Configuring the tree again, as every `make demo` does, leaves the
    // sample's versions and project as they were: nothing is newer than a
    // patch built from them.
    const std::string tree = std::string(QV_BIN_DIR) + "/..";
    const std::vector<std::string> made = {"/1.0/Data/table2.dat", "/2.0/Data/table2.dat", "/2.0/Readme.txt",
                                           "/Sample.qv2"};
    std::vector<fs::file_time_type> before;
    for (const std::string& f : made) before.push_back(fs::last_write_time(DemoFolder() + f));
    qvtest::TempDir dir;
    const std::string log = dir.hostPath("configure.txt");
    // Runs on the real build tree, not on a copy, and only the sample target is built. The second
    // command appends to the log, so a failure shows the output of both.
    ASSERT_EQ(Shell("cmake " + Quote(tree) + " >" + Quote(log) + " 2>&1 && cmake --build " + Quote(tree) +
                    " --target qv_sample >>" + Quote(log) + " 2>&1"),
              0)
        << qvtest::ReadHostFile(log);
    for (size_t i = 0; i < made.size(); ++i) EXPECT_TRUE(fs::last_write_time(DemoFolder() + made[i]) == before[i]) << made[i];

    // The demo script in a tree of its own: the first run builds and proves
    // the patch, the second finds it up to date and proves it again.
    const std::string own = dir.hostPath("tree");
    fs::create_directories(own);
    // The script is given a tree that has its own demo folder but borrows the built programs. The
    // link target is made absolute because a relative one would be resolved from the new folder.
    fs::create_directory_symlink(fs::canonical(QV_BIN_DIR), own + "/bin");
    // The slash in the name places the copy at demo inside that tree, next to the bin link.
    SampleCopy sample(dir, "tree/demo");
    // A report copied along from the demo folder would satisfy the check at the end of the loop
    // without the script having written one.
    fs::remove(sample.folder + "/inspect.txt");
    const std::string script = std::string(QV_FIXTURES) + "/../../tools/demo.sh";
    // The order matters: both passes run the same command, and the second finds the patch up to
    // date only because the first has built it.
    for (const char* expected : {"Build completed successfully", "The patch is up to date."}) {
        SCOPED_TRACE(expected);
        const std::string out = dir.hostPath("demo.txt");
        EXPECT_EQ(Shell("env -u DISPLAY XDG_CONFIG_HOME=" + Quote(sample.config) + " TMPDIR=" + Quote(sample.tmp) +
                        " bash " + Quote(script) + " " + Quote(own) + " >" + Quote(out) + " 2>&1"),
                  0)
            << qvtest::ReadHostFile(out);
        const std::string printed = qvtest::ReadHostFile(out);
        EXPECT_NE(printed.find(expected), std::string::npos) << printed;
        EXPECT_NE(printed.find("qv-inspect --apply: passed"), std::string::npos) << printed;
        EXPECT_NE(qvtest::ReadHostFile(sample.folder + "/inspect.txt").find("files equal the newest version's folder"),
                  std::string::npos);
    }
}

TEST(UserTree, TheProgramsBuildTheSigningToolAndTheInspectorWithoutTheTests) {
    // A user's tree (make: no tests) builds the tools the program and the
    // demo name. Only configured and asked what it builds, never built.
    qvtest::TempDir dir;
    const std::string tree = dir.hostPath("rel"), out = dir.hostPath("out.txt");
    // Configures a fresh tree with the tests switched off, then has ninja list every input of the
    // all target. This needs no compiling, and the list names the object files of each program
    // that would be built.
    ASSERT_EQ(Shell("cmake -S " + Quote(std::string(QV_FIXTURES) + "/../..") + " -B " + Quote(tree) +
                    " -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF >" + Quote(out) +
                    " 2>&1 && ninja -C " + Quote(tree) + " -t inputs all >>" + Quote(out) + " 2>&1"),
              0)
        << qvtest::ReadHostFile(out);
    const std::string inputs = qvtest::ReadHostFile(out);
    // CMake keeps a target's object files in a folder named after it, so a target that is part of
    // the default build shows up through that path.
    for (const char* tool : {"qv-signtool", "qv-inspect", "quorvane"})
        EXPECT_NE(inputs.find(std::string("/CMakeFiles/") + tool + ".dir/"), std::string::npos) << tool;
    // Confirms that switching the tests off took effect, as the list would otherwise name this
    // test program's objects as well.
    EXPECT_EQ(inputs.find("test_builder.dir/"), std::string::npos);
}
