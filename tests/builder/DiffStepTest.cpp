/*
 * Runs the diff step of a build on a builder filled by hand and checks what it leaves in the
 * archive, the version tree, the log and the list of temporary files. The first test takes the
 * cached route, where the diffs are created in a cache folder, once with the verbose log and once
 * without. The second makes the stage fail and checks the error code and the cleanup list. A
 * counting builder stands in for the progress display in both.
 */
#include "builder/BuildDiffGenerator.h"
#include "builder/ZipArchive.h"

#include "builder/BuilderFixtures.h"
#include "project/FileUpdateData.h"
#include "project/PatchVersion.h"
#include "project/ProjectData.h"
#include "project/SetupFileData.h"
#include "support/TestContents.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The range starts at -1, which no real count of diffs can be, so a step that never sets it shows
// up as a failure.
class StepCountingBuilder : public CPatchBuilder {
public:
    using CPatchBuilder::CPatchBuilder;
    int steps = 0;
    int32_t range = -1;
    void StepProgress() override { ++steps; }
    void SetProgressRange(int32_t n) override { range = n; }
};

// The factor 5 shares no divisor with 173, so the numbers repeat only after 173 lines. The seed
// shifts them: seed 0 starts 0, 5, 10 and seed 1 starts 1, 6, 11, which gives the two files
// different contents.
std::string Text(size_t n, int seed) {
    return qvtest::RepeatedLines(n, [seed](int i) {
        return "entry " + std::to_string((i * 5 + seed) % 173) + " of a plain text file\n";
    });
}

} // namespace

TEST(DiffStep, CachedDiffsGoToTheArchiveUnderBareNames) {
    qvtest::TempDir dir;
    for (bool verbose : {true, false}) {
        buildtest::FakeDocument doc;
        doc.prefs.SetDefaults();
        doc.prefs.CheckMemory = 0;
        doc.prefs.VerboseBuildLog = verbose ? 1 : 0;
        StepCountingBuilder b(&doc);
        b.ProjectData->CacheDiffFiles = 1;
        b.ProjectData->CacheCompFileSizes = 1;
        // Both passes share one temporary folder, so each needs its own cache; otherwise the
        // second could find the diffs of the first.
        b.ProjectData->CacheFolder = dir.winPath(verbose ? "cache1" : "cache2");
        auto v = std::make_unique<CPatchVersion>();
        for (int i = 0; i < 2; ++i) {
            std::string name = "f" + std::to_string(i) + ".txt";
            std::string newer = Text(20000, i), older = newer;
            // Four characters are overwritten in place, so old and new have the same length and
            // differ only there.
            older.replace(50, 4, "XXXX");
            qvtest::WriteHostFile(dir.hostPath("new/" + name), newer);
            qvtest::WriteHostFile(dir.hostPath("old/" + name), older);
            auto f = std::make_unique<CSetupFileData>();
            f->FullName = dir.winPath("new/" + name);
            f->Size = newer.size();
            f->ComputeMD5();
            // The probe exists only to work out the checksum of the old file, which the update
            // record needs.
            CSetupFileData probe;
            probe.FullName = dir.winPath("old/" + name);
            f->Updates.push_back(std::make_unique<CFileUpdateData>(probe.FullName, probe.ComputeMD5(), "", 0));
            v->Files.push_back(std::move(f));
        }
        b.Versions.push_back(std::move(v));

        CZipArchiveWriter writer;
        ASSERT_EQ(RunBuildDiffStep(b, writer, &doc.prefs), 0) << b.GetErrorsText();
        EXPECT_EQ(b.range, 2);
        EXPECT_EQ(b.steps, 2);
        ASSERT_EQ(writer.Files().size(), 2u);
        // The archive is given the full path in the cache, while the update records below keep the
        // bare name.
        EXPECT_EQ(writer.Files()[0], b.ProjectData->CacheFolder + "\\diff_000001.dif");
        EXPECT_EQ(b.Versions[0]->Files[0]->Updates[0]->PatchFileName, "diff_000001.dif");
        EXPECT_EQ(b.Versions[0]->Files[1]->Updates[0]->PatchFileName, "diff_000002.dif");
        EXPECT_TRUE(b.TempFiles.empty());
        EXPECT_TRUE(fs::exists(dir.hostPath((verbose ? "cache1" : "cache2") + std::string("/diff_000002.dif"))));
        bool logged = b.GetLogText().find(" - Diff file created: diff_000001.dif") != std::string::npos;
        EXPECT_EQ(logged, verbose) << b.GetLogText();
        EXPECT_EQ(b.GetLogText().find("\r\n> Target: ") != std::string::npos, verbose);
        // The engine's time closes the stage in the verbose log only.
        const size_t engine = b.GetLogText().find(">> Diff engine: 2 diff files created in ");
        EXPECT_EQ(engine != std::string::npos, verbose) << b.GetLogText();
        // The last diff line must come before the engine line. The quiet pass has neither, so
        // there is no order to check.
        if (verbose) {
            EXPECT_GT(engine, b.GetLogText().rfind(" - Diff file created: ")) << b.GetLogText();
        }
    }
}

TEST(DiffStep, StageFailureIs3210AndTemporaryFilesAreListed) {
    qvtest::TempDir dir;
    buildtest::FakeDocument doc;
    StepCountingBuilder b(&doc);
    // A cache folder that cannot be made: the run falls back to a temporary
    // folder, which needs the build's private folder (none outside a build).
    qvtest::WriteHostFile(dir.hostPath("cache"), "not a folder");
    b.ProjectData->CacheDiffFiles = 1;
    b.ProjectData->CacheFolder = dir.winPath("cache");
    b.Versions.push_back(std::make_unique<CPatchVersion>());
    // Planted by hand as a diff the stage had already listed; the failing step must still hand it
    // over to TempFiles.
    b.DiffFiles.push_back(dir.winPath("left-by-stage"));
    CZipArchiveWriter writer;
    EXPECT_EQ(RunBuildDiffStep(b, writer, &doc.prefs), 3210);
    EXPECT_EQ(b.ErrorCount, 1);
    EXPECT_NE(b.GetErrorsText().find("An internal error has occured."), std::string::npos) << b.GetErrorsText();
    EXPECT_TRUE(writer.Files().empty());
    EXPECT_EQ(b.TempFiles, b.DiffFiles);
}
