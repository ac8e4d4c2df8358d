// Whole builds through the recording builder with the real diff step and
// archive stages: what the patch archive holds, how its stages fail and
// where the diff files of a build live.

#include "BuilderFixtures.h"
#include "ZipTools.h"

#include "builder/BuildRequest.h"
#include "builder/ZipArchive.h"
#include "core/WindowSinks.h"
#include "diff/DiffProgress.h"
#include "platform/WinPath.h"
#include "project/FileUpdateData.h"
#include "project/ProjectData.h"
#include "project/SetupFileData.h"
#include "support/TestContents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace buildtest;
using namespace ziptools;

namespace {

// The same n and seed give the same bytes on each call, so a test can call this again for the
// expected contents instead of keeping a copy. The factor 3 and the modulus 89 share no divisor,
// so the row numbers run through all 89 values before they repeat. With seed 2, i = 0 gives row 2,
// i = 1 gives row 5 and i = 29 gives (87 + 2) % 89, row 0.
std::string Compressible(size_t n, int seed) {
    return qvtest::RepeatedLines(n, [seed](int i) {
        return "row " + std::to_string((i * 3 + seed) % 89) + " of a text that compresses well\n";
    });
}

// The builder's paths are Windows ones with backslashes; the helpers that list, read and write
// host files need this form.
std::string HostOf(const std::string& win) {
    std::string host;
    qv::platform::WinToHostPath(win, host);
    return host;
}

// Keeps each call in order. Comparing ranges with a single pair therefore also proves that the
// range was set just once. The vectors have no lock, so the calls must not overlap.
struct RecordingBar : CProgressBarSink {
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> positions;
    void SetRange(int lower, int upper) override { ranges.emplace_back(lower, upper); }
    void SetPos(int pos) override { positions.push_back(pos); }
};

// The recording builder with the real diff step (or one that only lists
// files), the real archive stages and a look at the private folder.
class StageBuilder : public RecordingBuilder {
public:
    using RecordingBuilder::RecordingBuilder;

    std::vector<std::string> primerFiles;   // added by the primer step
    std::vector<std::string> listedFiles;   // added by a listing-only diff step
    // When false, the diff step only passes listedFiles to the writer and makes no diffs.
    bool realDiffStep = false;
    bool plantStaleArchive = false;         // an archive at the archive path before stage 1
    // When false, the configuration step still reports success but leaves no file, so the build
    // first fails when stage 2 looks for it.
    bool writeConfig = true;
    // A successful build leaves nothing in the temporary folder, so the archive has to be copied
    // out while the build still runs. An empty path skips the copy.
    std::string keptArchive;                // host path: the archive as stage 7 finds it
    // Names in the private folder as the diff step ends, taken even if that step failed.
    std::vector<std::string> privateAfterDiffs;

    int32_t GatherPrimerFiles(CZipArchiveWriter* writer) override {
        steps.push_back("GatherPrimerFiles");
        for (const auto& f : primerFiles)
            writer->AddFile(f);
        // The stale archive is planted in this step because the private folder is in use by now
        // and CompressArchive has not run yet. Its file name must stay equal to the one the
        // builder gives its own archive, or the test would pass without any collision.
        if (plantStaleArchive) {
            std::string stale = GetTempFolder() + "\\stale.txt";
            qv::platform::WriteFileAtomic(stale, "left by a killed build");
            CZipArchiveWriter old;
            old.SetArchiveName(GetTempFolder() + "\\_qx_qv2_patcharchive.dat");
            old.AddFile(stale);
            // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which does
            // not compile in a function returning int32_t.
            EXPECT_EQ(old.Create(), 0) << old.LastError();
            TempFiles.push_back(stale);
        }
        return 0;
    }
    int32_t CreateDiffFiles(CZipArchiveWriter* writer) override {
        steps.push_back("CreateDiffFiles");
        int32_t result = 0;
        // The call names CPatchBuilder and so bypasses RecordingBuilder. The listing branch hands
        // over duplicates unchanged, which leaves it to the writer to drop them.
        if (realDiffStep)
            result = CPatchBuilder::CreateDiffFiles(writer);
        else
            for (const auto& f : listedFiles)
                writer->AddFile(f);
        privateAfterDiffs = ListHost(HostOf(GetTempFolder()));
        return result;
    }
    // Keeps the password the build chose, since the tests need it to open the archive with unzip,
    // then runs the real stage 1.
    int32_t CompressArchive(CZipArchiveWriter* writer, const std::string& archive,
                            const std::string& pw) override {
        steps.push_back("CompressArchive");
        password = pw;
        return CPatchBuilder::CompressArchive(writer, archive, pw);
    }
    // Stands in for the real configuration with fixed bytes. The first test rebuilds them with
    // Compressible(3000, 7), so the size and seed must change in both places.
    int32_t WriteConfigurationFile(const std::string& path) override {
        steps.push_back("WriteConfigurationFile");
        if (writeConfig)
            qv::platform::WriteFileAtomic(path, Compressible(3000, 7));
        return 0;
    }
    int32_t AddConfigurationFile(const std::string& archive, const std::string& config) override {
        steps.push_back("AddConfigurationFile");
        return CPatchBuilder::AddConfigurationFile(archive, config);
    }
    int32_t AssembleFinalExecutable(const std::string& stub, const std::string& archive,
                                    const std::string& output) override {
        // The copy comes before the base call, while the archive is still at its path in the
        // private folder.
        if (!keptArchive.empty())
            qvtest::WriteHostFile(keptArchive, qvtest::ReadHostFile(HostOf(archive)));
        return RecordingBuilder::AssembleFinalExecutable(stub, archive, output);
    }
};

class BuildStagesTest : public ::testing::Test {
protected:
    qvtest::TempDir tmp;   // the shared temporary folder
    qvtest::TempDir out;
    qvtest::TempDir data;  // the project's files
    // Makes tmp the system's temporary folder, so whatever a build leaves behind shows up in
    // ListHost(tmp.host()). It must be declared after tmp: its initializer reads tmp.host(), and
    // members are destroyed in reverse order, so the variable goes before the folder does.
    qvtest::ScopedEnv tmpdir{"TMPDIR", tmp.host().c_str()};
    FakeDocument doc;
    CBuildConfig config;
    CBuildRequest request;

    void SetUp() override {
        doc.prefs.SetDefaults();
        doc.prefs.CheckMemory = 0;
        doc.prefs.VersionOrder = 1;
        // With no folder set in the preferences, builds fall back on the one TMPDIR names.
        doc.prefs.TempFilesFolder.clear();
        config.Name = "Release";
        config.OutputFolder = out.win();
        config.Filename = "patch.exe";
        config.EncryptArchiveData = 0;
        // The request keeps a pointer, so a test may still change config, for example
        // EncryptArchiveData, right up to the build.
        request.BuildConfig = &config;
    }

    // Writes the bytes under the data folder and returns the Windows form of the path, which is
    // the form the builder's file lists and records take.
    std::string Put(const std::string& rel, const std::string& bytes) {
        EXPECT_TRUE(qvtest::WriteHostFile(data.hostPath(rel), bytes));
        return data.winPath(rel);
    }

    std::unique_ptr<StageBuilder> MakeBuilder() {
        // A cancelled build leaves this flag at 0, and the builder takes 0 as a cancellation, so
        // it is raised again for each new builder.
        doc.building.store(1);
        auto b = std::make_unique<StageBuilder>(&doc);
        b->Versions.push_back(std::make_unique<CPatchVersion>());
        b->Versions[0]->VersionName = "2.0";
        // All builders of one test share this path. A build that fails before the assembly step
        // leaves the previous archive here, so read it only after a build that succeeded.
        b->keptArchive = out.hostPath("archive.zip");
        return b;
    }

    // A newest-version file with one older form that differs a little.
    void AddChangedFile(CPatchVersion& version, const std::string& name, int seed) {
        std::string newer = Compressible(30000, seed), older = newer;
        // Six bytes replace six, so both forms have 30000 bytes and differ only in offsets 100 to
        // 105; size alone cannot tell them apart.
        older.replace(100, 6, "CHANGE");
        auto f = std::make_unique<CSetupFileData>();
        f->FullName = Put("new/" + name, newer);
        f->Size = newer.size();
        f->ComputeMD5();
        // Only serves to hash the older form. FullName has to be set first because ComputeMD5
        // works on the file it names.
        CSetupFileData probe;
        probe.FullName = Put("old/" + name, older);
        f->Updates.push_back(std::make_unique<CFileUpdateData>(probe.FullName, probe.ComputeMD5(), "", 0));
        version.Files.push_back(std::move(f));
    }
};

const char* const kConfigEntry = "_qx_qv2_patchbindata.dat";

// Runs the same build plain and encrypted and lets the zip tools judge the result. Stage 1 adds
// the primer and diff files, stage 2 adds the configuration with its own settings, so the entries
// of one archive differ in both compression and encryption.
TEST_F(BuildStagesTest, StageOneAtLevelNineUnderThePasswordStageTwoPlain) {
    const std::string readMe = Compressible(20000, 1);
    for (int encrypt : {0, 1}) {
        SCOPED_TRACE(encrypt ? "encrypted" : "plain");
        config.EncryptArchiveData = encrypt;
        auto b = MakeBuilder();
        const std::string diff = Put("diffs/diff_000001.dif", Compressible(20000, 2));
        // A name with a space and one with a leading dot. The expected entries carry no folder, so
        // "primer/read me.txt" must be stored as "read me.txt".
        b->primerFiles = {Put("primer/read me.txt", readMe), Put("primer/.hidden.dat", Compressible(20000, 3))};
        // Several records may share one whole-file copy: it is archived once.
        b->listedFiles = {diff, diff, Put("full/Target.exe", Compressible(20000, 4))};
        RecordingBar major, minor;
        b->MainProgressBar = &major;
        b->SecondProgressBar = &minor;
        ASSERT_EQ(b->Build(&request), 0) << b->GetErrorsText();

        const std::string zip = b->keptArchive;
        // The comparison includes the order: primer files, then diff files, then the
        // configuration. Two primers, three listed files with one duplicate, and the configuration
        // make 2 + 2 + 1 = 5 entries.
        EXPECT_EQ(Names(zip), (std::vector<std::string>{"read me.txt", ".hidden.dat", "diff_000001.dif",
                                                        "Target.exe", kConfigEntry}));
        const std::string secured = encrypt ? "encrypted" : "not encrypted";
        for (const char* entry : {"read me.txt", ".hidden.dat", "diff_000001.dif", "Target.exe"}) {
            // zipinfo reports the deflate option bits of an entry: "maximum" for level 9, "normal"
            // for the default level.
            std::string info = ZipinfoEntry(zip, entry);
            EXPECT_EQ(Field(info, "compression sub-type (deflation)"), "maximum") << entry;
            EXPECT_EQ(Field(info, "file security status"), secured) << entry;
        }
        // This string hides the fixture's config for the rest of the loop body; the build settings
        // cannot be reached by that name below here.
        std::string config = ZipinfoEntry(zip, kConfigEntry);
        EXPECT_EQ(Field(config, "compression sub-type (deflation)"), "normal");
        EXPECT_EQ(Field(config, "file security status"), "not encrypted");
        // No password is given in either run, so this also proves that the configuration can be
        // read before the password is known.
        EXPECT_EQ(RunTool({"unzip", "-p", zip, kConfigEntry}).output, Compressible(3000, 7));

        if (encrypt) {
            // ASSERT, because the unzip calls below make no sense with a wrong or empty password.
            ASSERT_EQ(b->password.size(), 36u);
            EXPECT_EQ(RunTool({"unzip", "-P", b->password, "-t", zip}).status, 0);
            // The archive must not pass without the password, even though its configuration entry
            // is plain.
            EXPECT_NE(RunTool({"unzip", "-t", zip}).status, 0);
            EXPECT_EQ(RunTool({"unzip", "-P", b->password, "-p", zip, "read me.txt"}).output, readMe);
        } else {
            EXPECT_EQ(b->password, "");
            EXPECT_EQ(RunTool({"unzip", "-t", zip}).status, 0) << RunTool({"unzip", "-t", zip}).output;
        }

        // Both bars run 0 to 100 during stage 1.
        EXPECT_EQ(major.ranges, (std::vector<std::pair<int, int>>{{0, 100}}));
        EXPECT_EQ(minor.ranges, (std::vector<std::pair<int, int>>{{0, 100}}));
        // back() on an empty vector is undefined, hence the fatal check first.
        ASSERT_FALSE(major.positions.empty());
        EXPECT_EQ(major.positions.back(), 100);
        ASSERT_FALSE(minor.positions.empty());
        EXPECT_EQ(minor.positions.back(), 100);
        EXPECT_TRUE(ListHost(tmp.host()).empty());
    }
}

TEST_F(BuildStagesTest, AnArchiveLeftInThePrivateFolderIsNotMerged) {
    auto b = MakeBuilder();
    b->plantStaleArchive = true;
    b->primerFiles = {Put("primer/fresh.txt", "fresh")};
    ASSERT_EQ(b->Build(&request), 0) << b->GetErrorsText();
    // An exact match: had the writer updated the planted archive instead of replacing it,
    // stale.txt would be listed too.
    EXPECT_EQ(Names(b->keptArchive), (std::vector<std::string>{"fresh.txt", kConfigEntry}));
    EXPECT_TRUE(ListHost(tmp.host()).empty());
}

// Each case breaks the archive work differently, yet all must end in result 2091, one counted
// error, the writer's own text in the log and an empty temporary folder.
TEST_F(BuildStagesTest, ArchiveFailuresStopWith2091) {
    int32_t raised = 1;
    // The folders differ and the names differ only in letter case. Entries are stored without
    // folders and compared without regard to case, so the two collide.
    const std::string one = Put("a/Patch.dat", "one"), other = Put("b/PATCH.DAT", "two");
    struct Case {
        const char* name;
        std::vector<std::string> primers;
        // A null flag means no abort is possible; a flag pointing at a nonzero value stops the
        // writer.
        int32_t* abortFlag;
        bool writeConfig;
        std::string error;      // the whole error line, or its start
        std::string logged;     // the writer's text logged before it
        const char* lastStep;
    } cases[] = {
        {"nothing to archive", {}, nullptr, true, "Error 2091: Failed to compress files (12) stage 1",
         "nothing to do", "CompressArchive"},
        {"two files with one name", {one, other}, nullptr, true,
         "Error 2091: Failed to compress files (40) stage 1",
         "\"" + one + "\" and \"" + other + "\" have the same name", "CompressArchive"},
        {"aborted", {one}, &raised, true, "Error 2091: Failed to compress files (", "Operation cancelled",
         "CompressArchive"},
        {"no configuration file", {one}, nullptr, false, "Error 2091: Failed to compress files (", kConfigEntry,
         "AddConfigurationFile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = MakeBuilder();
        b->primerFiles = c.primers;
        b->AbortFlag = c.abortFlag;
        b->writeConfig = c.writeConfig;
        EXPECT_EQ(b->Build(&request), 2091);
        // One more step is recorded after the failing one, so the failing step is the last but
        // one.
        EXPECT_EQ(b->steps[b->steps.size() - 2], c.lastStep);
        EXPECT_EQ(b->ErrorCount, 1);
        const std::string& log = b->GetLogText();
        size_t at = log.find(c.error);
        ASSERT_NE(at, std::string::npos) << log;
        // Only the case without a configuration file gets as far as stage 2. The search starts at
        // the error found above, so an earlier mention of a stage does not count.
        const std::string stage = c.writeConfig ? " stage 1\r\n" : " stage 2\r\n";
        EXPECT_NE(log.find(stage, at), std::string::npos) << log;
        // If the text is missing, find returns npos, the largest size_t, and the comparison fails.
        // One check thus covers both that the text is there and that it comes before the error.
        size_t note = log.find(c.logged);
        EXPECT_LT(note, at) << log;
        EXPECT_TRUE(ListHost(tmp.host()).empty());
    }
}

TEST_F(BuildStagesTest, DiffFilesLiveInThePrivateFolderOrTheCache) {
    // A planted folder of the uncached name in the shared temporary folder.
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("_qw20_diff_0/diff_000001.dif"), "planted"));
    // A plain file occupies the path, so the cache cannot be loaded from it and the build must
    // fall back on the temporary diff folder.
    Put("not-a-folder", "a file where the cache folder should be");
    struct Case {
        const char* name;
        int cacheDiffs;
        const char* cacheFolder;
        const char* failingStep;
        int32_t result;
        // Whether the diffs are expected in the private folder rather than in the cache.
        bool temporary;
    } cases[] = {
        {"uncached", 0, "", nullptr, 0, true},
        {"uncached, a later step fails", 0, "", "PruneOlderVersions", 4000, true},
        {"cache cannot be loaded", 1, "not-a-folder", nullptr, 0, true},
        {"cache cannot be loaded, a later step fails", 1, "not-a-folder", "CheckUnusedProgressScreens", 4000, true},
        {"cached", 1, "cache", nullptr, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = MakeBuilder();
        b->realDiffStep = true;
        b->ProjectData->CacheDiffFiles = c.cacheDiffs;
        b->ProjectData->CacheCompFileSizes = c.cacheDiffs;
        b->ProjectData->CacheFolder = data.winPath(c.cacheFolder);
        // Two files, so the numbering shows: app.txt gets diff_000001.dif and lib.txt
        // diff_000002.dif.
        AddChangedFile(*b->Versions[0], "app.txt", 1);
        AddChangedFile(*b->Versions[0], "lib.txt", 2);
        if (c.failingStep)
            b->plans[c.failingStep] = {4000, false};
        EXPECT_EQ(b->Build(&request), c.result) << b->GetErrorsText();

        // During the build: the diff folder inside the private folder, or
        // the diffs in the cache.
        const auto& inside = b->privateAfterDiffs;
        bool made = std::find(inside.begin(), inside.end(), "_qw20_diff_0") != inside.end();
        EXPECT_EQ(made, c.temporary);
        // Checked for failing builds as well: the diff step fills in the records before the
        // planned failure, so they hold their names either way.
        auto& records = b->Versions[0]->Files[1]->Updates;
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->PatchFileName, "diff_000002.dif");
        // After a failure the kept archive may be missing or belong to the case before.
        if (c.result == 0) {
            EXPECT_EQ(Names(b->keptArchive), (std::vector<std::string>{"diff_000001.dif", "diff_000002.dif",
                                                                       kConfigEntry}));
        }
        // Afterwards: nothing of the build left; the planted folder as it was.
        EXPECT_EQ(ListHost(tmp.host()), std::vector<std::string>{"_qw20_diff_0"});
        // The planted folder has the same name as the build's own diff folder. A build that worked
        // straight in the shared folder would overwrite or remove this file.
        EXPECT_EQ(ListHost(tmp.hostPath("_qw20_diff_0")), std::vector<std::string>{"diff_000001.dif"});
        EXPECT_EQ(qvtest::ReadHostFile(tmp.hostPath("_qw20_diff_0/diff_000001.dif")), "planted");
        EXPECT_EQ(qvtest::ReadHostFile(data.hostPath("not-a-folder")), "a file where the cache folder should be");
    }
    // Unlike the temporary diffs, cached ones must outlive the build.
    EXPECT_TRUE(qvtest::HostExists(data.hostPath("cache/diff_000002.dif")));
}

TEST_F(BuildStagesTest, WholeFileCopiesShowOnTheSecondBar) {
    auto b = MakeBuilder();
    b->realDiffStep = true;
    auto f = std::make_unique<CSetupFileData>();
    f->FullName = Put("new/added.txt", Compressible(40000, 5));
    f->Size = 40000;
    f->ComputeMD5();
    // An empty path with "0" as the digest marks a version that lacks the file. There is nothing
    // to diff against, so the diff step must supply the whole file.
    f->Updates.push_back(std::make_unique<CFileUpdateData>("", "0", "", 0));  // not in the older version
    b->Versions[0]->Files.push_back(std::move(f));
    RecordingBar minor;
    b->SecondProgressBar = &minor;  // without a main bar the archive stage leaves it alone
    ASSERT_EQ(b->Build(&request), 0) << b->GetErrorsText();
    // A single range shows that only the copying drove this bar.
    EXPECT_EQ(minor.ranges, (std::vector<std::pair<int, int>>{{0, 100}}));
    ASSERT_FALSE(minor.positions.empty());
    EXPECT_EQ(minor.positions.back(), 100);
    const auto& record = b->Versions[0]->Files[0]->Updates[0];
    // The record was created without this mark; the diff step sets it along with the name of the
    // copy.
    EXPECT_EQ(record->WholeFile, 1);
    EXPECT_EQ(Names(b->keptArchive), (std::vector<std::string>{record->PatchFileName, kConfigEntry}));
    // The entry holds the new file's own bytes, not a diff.
    EXPECT_EQ(RunTool({"unzip", "-p", b->keptArchive, record->PatchFileName}).output, Compressible(40000, 5));
}

TEST_F(BuildStagesTest, DiffStepNeedsAWriterAndAConfiguration) {
    // The plain builder, called outside Build, so nothing has set its Request and the first call
    // meets a null one.
    CPatchBuilder b(&doc);
    CZipArchiveWriter writer;
    EXPECT_EQ(b.CreateDiffFiles(&writer), 1010);  // no request
    b.Request = &request;
    EXPECT_EQ(b.CreateDiffFiles(nullptr), 1010);
    EXPECT_NE(b.GetErrorsText().find("Error 1010: Invalid Pointer"), std::string::npos) << b.GetErrorsText();
    // Both refused calls are counted; the second does not replace the first.
    EXPECT_EQ(b.ErrorCount, 2);
}

} // namespace

namespace {

// The log without the engine's seconds, the one thing that differs from
// one run to the next (the builder's clock stands still).
std::string StableLog(std::string log) {
    const std::string mark = ">> Diff engine: ";
    // Searching on from at + 1 moves past the mark just handled, so every engine line is treated
    // and the loop ends.
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        // The " in " must lie before the line's end. If it came from a later line, end - in would
        // wrap around to a huge count and erase would cut the rest of the log. For a line ending
        // in "x in 0.5 s\r\n" the result is "x\r\n".
        size_t in = log.find(" in ", at), end = log.find('\r', at);
        if (in != std::string::npos && end != std::string::npos && in < end)
            log.erase(in, end - in);
    }
    return log;
}

// Compares unpacked contents in archive order instead of raw archive bytes. No password is passed,
// so it suits unencrypted archives only.
std::vector<std::string> EntryContents(const std::string& archive) {
    std::vector<std::string> out;
    for (const auto& name : Names(archive))
        out.push_back(name + "\n" + RunTool({"unzip", "-p", archive, name}).output);
    return out;
}

// Cancels the build when the diff stage starts its nth file.
class CancellingBuilder : public StageBuilder {
public:
    using StageBuilder::StageBuilder;
    // Must be set before the build starts; StepProgress writes through it once the chosen file is
    // reached.
    FakeDocument* document = nullptr;
    // Files are counted from 1, so -1 never matches and the build runs through.
    int cancelAtFile = -1;
    int started = 0;
    // Other stages report progress here too. The last recorded step tells whether the diff stage
    // is running, and only then does the call count as a file.
    void StepProgress() override {
        StageBuilder::StepProgress();
        if (steps.empty() || steps.back() != "CreateDiffFiles")
            return;
        if (++started == cancelAtFile)
            document->building.store(0);
    }
};


} // namespace

class ThreadedBuildStagesTest : public BuildStagesTest {
protected:
    // Files that keep workers busy: two older forms each, some whole.
    void AddWork(CPatchVersion& version) {
        for (int i = 0; i < 8; ++i) {
            // Sizes run from 250000 bytes for i = 0 to 257000 for i = 7, so the files differ in
            // the work they need.
            std::string newer = Compressible(250000 + 1000 * i, i), v1 = newer, v2 = newer;
            // Changes 20 bytes near the start, at offset 500 for i = 0 up to 4000 for i = 7. The
            // next line swaps 3000 bytes at offset 90000 for other rows. Both keep the length, so
            // each file yields one small and one larger difference.
            v1.replace(500 * (i + 1), 20, std::string(20, 'q'));
            v2.replace(90000, 3000, Compressible(3000, 50 + i));
            auto f = std::make_unique<CSetupFileData>();
            f->FullName = Put("new/f" + std::to_string(i) + ".txt", newer);
            f->Size = newer.size();
            f->ComputeMD5();
            for (const std::string* old : {&v1, &v2}) {
                CSetupFileData probe;
                // The address tells which older form this is and picks its folder, keeping the two
                // apart under one file name.
                probe.FullName = Put((old == &v1 ? "v1/f" : "v2/f") + std::to_string(i) + ".txt", *old);
                f->Updates.push_back(std::make_unique<CFileUpdateData>(probe.FullName, probe.ComputeMD5(), "", 0));
            }
            // One file also gets a version that lacks it, so whole-file copies run among the
            // diffs. In all that makes 8 * 2 + 1 = 17 records.
            if (i == 5)
                f->Updates.push_back(std::make_unique<CFileUpdateData>("", "0", "", 0));
            version.Files.push_back(std::move(f));
        }
    }
};

// Workers may finish in any order, but the entry order, the contents and the log must match those
// of a single thread.
TEST_F(ThreadedBuildStagesTest, OneAndFourThreadsGiveTheSameEntriesAndLog) {
    doc.prefs.VerboseBuildLog = 1;
    std::vector<std::string> entries[2];
    std::string logs[2];
    const unsigned counts[2] = {1, 4};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(counts[run]);
        auto b = MakeBuilder();
        b->realDiffStep = true;
        b->BuildThreads = counts[run];
        // Writes the same bytes to the same paths in both runs, so the thread count is the only
        // input that changes.
        AddWork(*b->Versions[0]);
        ASSERT_EQ(b->Build(&request), 0) << b->GetErrorsText();
        entries[run] = EntryContents(b->keptArchive);
        logs[run] = StableLog(b->GetLogText());
        EXPECT_EQ(ListHost(tmp.host()), std::vector<std::string>{});
    }
    ASSERT_GE(entries[0].size(), 9u);  // diffs, the whole file, the configuration
    EXPECT_EQ(entries[1], entries[0]);
    EXPECT_EQ(logs[1], logs[0]);
    EXPECT_NE(logs[0].find("File does not exist in all old versions"), std::string::npos) << logs[0];
}

TEST_F(ThreadedBuildStagesTest, ACancelledBuildEndsEveryWorkerAndLeavesNoPatch) {
    // Counted before the builder exists, so none of its workers are in the baseline.
    const size_t before = ThreadsAliveSettled();
    // This builder is not made by MakeBuilder, so the flag has to be raised here.
    doc.building.store(1);
    CancellingBuilder b(&doc);
    b.document = &doc;
    // With eight files, stopping at the third leaves work pending while four workers may be busy.
    b.cancelAtFile = 3;
    b.Versions.push_back(std::make_unique<CPatchVersion>());
    b.Versions[0]->VersionName = "2.0";
    b.realDiffStep = true;
    b.BuildThreads = 4;
    AddWork(*b.Versions[0]);
    EXPECT_EQ(b.Build(&request), 1000) << b.GetErrorsText();
    // At most and not equal: a thread unrelated to the build may have ended meanwhile.
    EXPECT_LE(ThreadsAliveOnceEnded(before), before);
    // The cancellation must end the build in the diff stage, before any archive is started.
    EXPECT_EQ(std::find(b.steps.begin(), b.steps.end(), "CompressArchive"), b.steps.end());
    EXPECT_FALSE(qvtest::HostExists(out.hostPath("patch.exe")));
    EXPECT_EQ(ListHost(tmp.host()), std::vector<std::string>{});
}

TEST_F(ThreadedBuildStagesTest, ABuildStoppedInsideADiffOnOneThreadLeavesNoTemporaryFolder) {
    // The stop comes while the stage's own engine makes a diff: the diff
    // it had begun goes with the build's temporary folder.
    struct StopInside : CDiffProgress {
        FakeDocument* document = nullptr;
        int reports = 0;
        // The first report lets the engine go on; the second clears the flag and returns false, so
        // the stop falls within a diff already under way.
        bool OnProgress() override {
            if (++reports == 2)
                document->building.store(0);
            return document->building.load() != 0;
        }
    } stop;
    stop.document = &doc;
    doc.building.store(1);
    StageBuilder b(&doc);
    b.Versions.push_back(std::make_unique<CPatchVersion>());
    b.Versions[0]->VersionName = "2.0";
    b.realDiffStep = true;
    b.BuildThreads = 1;
    // The builder holds only a pointer. The sink is declared before the builder and is therefore
    // destroyed after it.
    b.DiffProgress = &stop;
    AddWork(*b.Versions[0]);
    EXPECT_EQ(b.Build(&request), 1000) << b.GetErrorsText();
    // Proves that the stop came from this sink; without a second report the flag would never have
    // been cleared here.
    EXPECT_GE(stop.reports, 2);
    EXPECT_EQ(std::find(b.steps.begin(), b.steps.end(), "CompressArchive"), b.steps.end());
    EXPECT_FALSE(qvtest::HostExists(out.hostPath("patch.exe")));
    EXPECT_EQ(ListHost(tmp.host()), std::vector<std::string>{});
}
