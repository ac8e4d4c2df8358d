/*
 * Runs whole patch builds through a builder that records its steps, and compares step order, stage
 * texts, log, result code and leftover files with fixed expectations. The fixture points the
 * temporary and output folders at directories of its own, and MakeBuilder supplies a project that
 * reaches the steps in kAllSteps. The failure tests plant an error or a cancellation in one step
 * at a time and expect the run to stop, write its log and remove its temporary files. The last
 * tests call single steps and the summary formatters directly.
 */
#include "BuilderFixtures.h"

#include "builder/BuildRequest.h"
#include "project/SetupFileData.h"

#include <gtest/gtest.h>

using namespace buildtest;

namespace {

// Members are built in the order they are declared, so tmp has to stand before tmpdir, which takes
// its path. request holds a pointer to config, so a change to config reaches the builds started
// after it.
class BuildDriverTest : public ::testing::Test {
protected:
    qvtest::TempDir tmp;
    qvtest::TempDir out;
    qvtest::ScopedEnv tmpdir{"TMPDIR", tmp.host().c_str()};
    qvtest::ScopedEnv tz{"TZ", "UTC"};
    FakeDocument doc;
    CBuildConfig config;
    CBuildRequest request;

    // tzset makes the C library take over the TZ value set by the member above. Without it local
    // times could still follow the machine's zone, and the fixed time in the log would differ.
    void SetUp() override {
        tzset();
        doc.path = "Z:\\p\\My.Project.qv2";
        doc.prefs.VersionOrder = 1;
        config.Name = "Release";
        config.OutputFolder = out.win() + "\\\\";
        config.Filename = "patch.exe";
        config.EncryptArchiveData = 0;
        config.PreBuildProg = "pre.exe";
        config.PreBuildCmdLine = "-x";
        config.PreBuildWait = 1;
        config.PostBuildProg = "post.exe";
        config.CodeSignSetups = 1;
        request.BuildConfig = &config;
    }

    // A builder with two versions (the older one not in the build) and the
    // legacy scan switched on, so that every step is reached.
    std::unique_ptr<RecordingBuilder> MakeBuilder() {
        // Builds poll this flag, and 0 means cancelled. It is set anew with each builder, so a
        // test that wants a cancelled build must clear it after this call.
        doc.building.store(1);
        auto b = std::make_unique<RecordingBuilder>(&doc);
        auto v2 = std::make_unique<CPatchVersion>();
        v2->VersionName = "2.0";
        auto v1 = std::make_unique<CPatchVersion>();
        v1->VersionName = "1.0";
        v1->BuildEnabled = 0;
        b->Versions.push_back(std::move(v2));
        b->Versions.push_back(std::move(v1));
        b->ProjectData->DeleteLegacyFiles = 1;
        return b;
    }

    std::string Final(const RecordingBuilder& b) {
        auto lines = SplitLines(b.LogText.str());
        return lines.empty() ? std::string() : lines.back();
    }
};

// The failure test cuts this list after the failing step to get its expected steps, so the order
// matters. Run entries carry the program, its arguments and the wait flag: pre.exe ends in wait,
// while post.exe, with neither set in the fixture, ends in a blank.
const std::vector<std::string> kAllSteps = {
    "SnapshotDocument", "LoadBuildCopy", "ReadUnattendedConstants", "MarkVersionsInBuild",
    "LocateBuildConfiguration", "PreBuildChecks", "VerifyVersionFiles 2.0", "Run pre.exe -x wait",
    "ExpandFolderReferences", "ExcludeFilesByConfiguration", "ExcludeGlobalScripts", "IncludeGlobalScripts",
    "ChooseRuntimeAndManifest", "AssemblePatchStub", "GatherPrimerFiles", "IncludeActionPlugins",
    "CollectFonts", "BuildImageFiles", "AddImagesToArchive", "ScanLegacyFiles", "AnalyzeVersions",
    "CheckVersionCount", "CreateDiffFiles", "ProcessLanguages", "CheckUnusedProgressScreens",
    "CompressArchive", "PruneOlderVersions", "WriteConfigurationFile", "AddConfigurationFile",
    "CodeSignFile", "AssembleFinalExecutable", "Run post.exe ", "WriteBuildLog",
};

TEST_F(BuildDriverTest, RunsEveryStepInOrderAndLogsTheRun) {
    auto b = MakeBuilder();
    ASSERT_EQ(b->Build(&request), 0);
    EXPECT_EQ(b->steps, kAllSteps);
    EXPECT_EQ(b->stages, (std::vector<std::string>{
                             "Stage 1 of 7 - Initializing Data", "Stage 2 of 7 - Verifying Files",
                             "Stage 3 of 7 - Expanding Folder References", "Stage 4 of 7 - Analyzing Versions",
                             "Stage 5 of 7 - Creating Diff Files", "Stage 6 of 7 - Compressing Files",
                             "Stage 7 of 7 - Creating Patch Executable"}));
    const std::string patch = out.win() + "\\patch.exe";
    EXPECT_EQ(b->outputPath, patch);
    EXPECT_EQ(b->runtimePath, "Z:\\rt\\w32wiz.da3");
    EXPECT_EQ(b->launcherPath.substr(b->launcherPath.size() - 16), "\\data\\w32wiz.da1");
    // rfind with position 0 tries only the start, so this is a prefix test; the characters after
    // qvbuild_ are left open.
    EXPECT_EQ(b->tempFolder.rfind(tmp.win() + "\\qvbuild_", 0), 0u) << b->tempFolder;
    EXPECT_EQ(doc.themes, 1);
    EXPECT_EQ(doc.autosaves, 0);

    // The whole log is compared, blank lines included, so a new, dropped or moved message fails
    // here.
    std::vector<std::string> expected = {
        "Starting build...", "15-Dec-26  08:05:09 AM", "Project file: Z:\\p\\My.Project.qv2", "",
        "Updating screen themes", "Creating build copy of data", "Running pre-build program: pre.exe",
        "Scanning for legacy files", "Analyzing versions for differences", "Checking versions for errors",
        "Creating diff files", "Compressing files", "Creating patch executable",
        "Code signing patch file...", "> Setup segment created: " + patch, "Running post-build program: post.exe",
        "", "Build Summary:", "Output folder: " + out.win(), "Patch files created:",
        "> " + patch + " - 1 KB (1024 bytes)", "Total build time: 01:02:05", "",
        "Build completed successfully - 0 Error(s), 0 Warning(s)"};
    EXPECT_EQ(SplitLines(b->LogText.str()), expected);

    // Every temporary file and the private folder are gone; the patch stays.
    EXPECT_TRUE(ListHost(tmp.host()).empty());
    EXPECT_TRUE(qvtest::HostExists(out.hostPath("patch.exe")));
}

// Four of the 33 step names are passed over, which leaves 29 steps in 3 modes, or 87 builds. Each
// has a new builder, so that error counts and recorded steps do not carry over.
TEST_F(BuildDriverTest, AFailingOrCancelledStepStopsTheBuildAndCleansUp) {
    struct Mode {
        const char* name;
        StepPlan plan;
        int32_t result;
        const char* error;
    };
    const Mode modes[] = {
        {"fails", {4000, false}, 4000, "Error 4000:"},
        {"cancelled", {0, true}, 1000, "Error 1000: Build cancelled by user"},
        // The step's own error is kept; 1000 is not added.
        {"fails, then cancelled", {4000, true}, 4000, "Error 4000:"},
    };
    for (const Mode& mode : modes) {
        for (size_t i = 0; i < kAllSteps.size(); ++i) {
            const std::string& step = kAllSteps[i];
            if (step.rfind("Run ", 0) == 0 || step == "MarkVersionsInBuild" || step == "WriteBuildLog") continue;
            SCOPED_TRACE(step + " " + mode.name);
            auto b = MakeBuilder();
            b->plans[step] = mode.plan;
            int32_t result = b->Build(&request);
            // The plan {4000, true} both fails and cancels. Error 4000 is counted but does not
            // stop the build; the cancellation then adds error 1000, which gives ErrorCount 2 and
            // the result 1000.
            if (step == "ExcludeFilesByConfiguration" && mode.plan.fail && mode.plan.cancel) {
                // Its error is passed over, the cancellation is not.
                EXPECT_EQ(result, 1000);
                EXPECT_EQ(b->steps.back(), "WriteBuildLog");
                EXPECT_EQ(b->steps[b->steps.size() - 2], step);
                EXPECT_EQ(b->ErrorCount, 2);
            } else if (step == "ExcludeFilesByConfiguration" && !mode.plan.cancel) {
                // Only its cancellation stops the build.
                EXPECT_EQ(result, 0);
                EXPECT_EQ(b->steps, kAllSteps);
                EXPECT_EQ(Final(*b), "Build completed successfully - 1 Error(s), 0 Warning(s)");
            } else {
                EXPECT_EQ(result, mode.result);
                // The end iterator is exclusive, so i + 1 keeps the failing step itself. For
                // LocateBuildConfiguration, at index 4, that gives five steps and then
                // WriteBuildLog.
                std::vector<std::string> upTo(kAllSteps.begin(), kAllSteps.begin() + i + 1);
                upTo.push_back("WriteBuildLog");
                EXPECT_EQ(b->steps, upTo);
                EXPECT_EQ(b->ErrorCount, 1);
                EXPECT_NE(b->ErrorsText.find(mode.error), std::string::npos) << b->ErrorsText;
                EXPECT_EQ(Final(*b), "Build failed - 1 Error(s), 0 Warning(s)");
                EXPECT_EQ(b->LogText.str().find("Build Summary:"), std::string::npos);
            }
            // Checked in each pass because the builds share tmp: a folder left behind by one step
            // would otherwise show up under a later one.
            EXPECT_TRUE(ListHost(tmp.host()).empty());
        }
    }
}

// Both builds stop before their first real step, yet each must write its log and autosave. doc is
// shared by the two blocks, so its counters add up: two autosaves, and no theme update.
TEST_F(BuildDriverTest, EarlyErrorsStillAutosaveAndEndWithTheFinalLine) {
    doc.prefs.AutoSaveEnabled = 1;
    {
        SCOPED_TRACE("no temporary folder");
        qvtest::ScopedEnv gone("TMPDIR", (tmp.host() + "/missing").c_str());
        auto b = MakeBuilder();
        EXPECT_EQ(b->Build(&request), 1001);
        EXPECT_EQ(b->steps, std::vector<std::string>{"WriteBuildLog"});
        EXPECT_NE(b->ErrorsText.find("Error 1001: Could not get temp path."), std::string::npos);
        EXPECT_NE(b->LogText.str().find("Autosaving document\r\n"), std::string::npos);
        EXPECT_EQ(Final(*b), "Build failed - 1 Error(s), 0 Warning(s)");
    }
    {
        SCOPED_TRACE("cancelled before the first poll");
        auto b = MakeBuilder();
        // Cleared after MakeBuilder, which sets it to 1; the other way round the build would not
        // be cancelled.
        doc.building.store(0);
        EXPECT_EQ(b->Build(&request), 1000);
        EXPECT_EQ(b->steps, std::vector<std::string>{"WriteBuildLog"});
        EXPECT_EQ(doc.themes, 0);
    }
    EXPECT_EQ(doc.autosaves, 2);
    EXPECT_TRUE(ListHost(tmp.host()).empty());
}

TEST_F(BuildDriverTest, PreferredTemporaryFolder) {
    qvtest::TempDir other;
    {
        SCOPED_TRACE("made when missing, the private folder inside it");
        doc.prefs.TempFilesFolder = other.win() + "\\work\\";
        auto b = MakeBuilder();
        ASSERT_EQ(b->Build(&request), 0);
        EXPECT_EQ(b->tempFolder.rfind(other.win() + "\\work\\qvbuild_", 0), 0u) << b->tempFolder;
        EXPECT_TRUE(ListHost(other.hostPath("work")).empty());
    }
    {
        SCOPED_TRACE("cannot be made: the system's folder serves");
        doc.prefs.TempFilesFolder = "Q:\\unmapped\\temp";
        auto b = MakeBuilder();
        ASSERT_EQ(b->Build(&request), 0);
        EXPECT_EQ(b->tempFolder.rfind(tmp.win() + "\\qvbuild_", 0), 0u) << b->tempFolder;
    }
    for (const std::string& name : ListHost(tmp.host())) EXPECT_NE(name.rfind("qvbuild_", 0), 0u) << name;
}

TEST_F(BuildDriverTest, EncryptedArchivesGetAFreshPasswordPerBuild) {
    auto plain = MakeBuilder();
    ASSERT_EQ(plain->Build(&request), 0);
    EXPECT_EQ(plain->password, "");

    // The builders reach config through request, so this applies to the two builds below and not
    // to the one already done.
    config.EncryptArchiveData = 1;
    auto first = MakeBuilder();
    auto second = MakeBuilder();
    ASSERT_EQ(first->Build(&request), 0);
    ASSERT_EQ(second->Build(&request), 0);
    EXPECT_EQ(first->password.size(), 36u);
    EXPECT_EQ(first->ProjectData->ReservedText, first->password);
    EXPECT_NE(first->password, second->password);
}

// A step of work not in the program yet stops the build with its name.
class StandInBuilder : public CPatchBuilder {
public:
    using CPatchBuilder::CPatchBuilder;
    int32_t LoadBuildCopy(CMemFile&) override { return StandIn("build copy"); }
};

TEST_F(BuildDriverTest, StandInStepsStopWithTheirName) {
    StandInBuilder b(&doc);
    EXPECT_EQ(b.Build(&request), 2099);
    EXPECT_NE(b.ErrorsText.find("Error 2099: Build step not available in this version: build copy"),
              std::string::npos)
        << b.ErrorsText;
    EXPECT_NE(b.LogText.str().find("Build failed - 1 Error(s), 0 Warning(s)"), std::string::npos);
    EXPECT_TRUE(ListHost(out.host()).empty());
    EXPECT_TRUE(ListHost(tmp.host()).empty());

    CPatchBuilder none(nullptr);
    EXPECT_EQ(none.Build(&request), 1010);
    EXPECT_EQ(none.LogText.str(), "");
}

TEST_F(BuildDriverTest, VersionListSteps) {
    CPatchBuilder b(&doc);
    // The steps are called without Build, so the request is set by hand; MarkVersionsInBuild needs
    // it to find the VersionsInBuild names.
    b.Request = &request;
    for (const char* name : {"1.0", "1.1", "2.0"}) {
        auto v = std::make_unique<CPatchVersion>();
        v->VersionName = name;
        for (int key = 0; key < 2; ++key) {
            auto f = std::make_unique<CSetupFileData>();
            f->Key = static_cast<uint8_t>(key);
            v->Files.push_back(std::move(f));
        }
        b.Versions.push_back(std::move(v));
    }
    // The list goes in as 1.0, 1.1, 2.0 and comes out as 2.0, 1.1, 1.0. The pruning below counts
    // on the newest version standing first.
    b.ReverseVersionOrder();
    ASSERT_EQ(b.Versions[0]->VersionName, "2.0");
    EXPECT_EQ(b.Versions[2]->VersionName, "1.0");

    config.VersionsInBuild = {"2.0", "1.0 ", "1.1"};
    b.MarkVersionsInBuild();
    EXPECT_EQ(b.Versions[0]->BuildEnabled, 1);
    EXPECT_EQ(b.Versions[1]->BuildEnabled, 1);
    EXPECT_EQ(b.Versions[2]->BuildEnabled, 0);  // "1.0 " is another name

    // The first version keeps both files and the later ones are cut to one. For 1.0 that is the
    // file with Key 1, although 1.0 is not in the build.
    EXPECT_EQ(b.PruneOlderVersions(), 0);
    EXPECT_EQ(b.Versions[0]->Files.size(), 2u);
    EXPECT_EQ(b.Versions[1]->Files.size(), 1u);
    EXPECT_EQ(b.Versions[2]->Files.size(), 1u);
    EXPECT_EQ(b.Versions[2]->Files[0]->Key, 1);
}

TEST(BuildSummaryTest, CreatedFileLinesAndDurations) {
    struct Case {
        uint32_t size;
        const char* line;
    };
    // The sizes sit on both sides of each change of unit. KB are cut, not rounded: 1048575 / 1024
    // is just under 1024 and shows as 1023. MB have two decimals: 3670016 / 1048576 is 3.50. Lines
    // in plain bytes have two blanks before the hyphen, the others one.
    const Case cases[] = {
        {0, "> C:\\Out\\p.exe  - 0 bytes"},
        {1023, "> C:\\Out\\p.exe  - 1023 bytes"},
        {1024, "> C:\\Out\\p.exe - 1 KB (1024 bytes)"},
        {1048575, "> C:\\Out\\p.exe - 1023 KB (1048575 bytes)"},
        {1048576, "> C:\\Out\\p.exe - 1.00 MB (1048576 bytes)"},
        {3 * 1048576 + 524288, "> C:\\Out\\p.exe - 3.50 MB (3670016 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatCreatedFileLine("C:\\Out\\p.exe", c.size), c.line);
    EXPECT_EQ(FormatDuration(0), "00:00:00");
    EXPECT_EQ(FormatDuration(59), "00:00:59");
    // 90061 seconds are 25 * 3600 + 61, so the hours run past 24 and are not turned into days.
    EXPECT_EQ(FormatDuration(90061), "25:01:01");
}

} // namespace
