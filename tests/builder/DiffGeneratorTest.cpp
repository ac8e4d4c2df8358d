/*
 * Runs the diff stage of a patch build on small files written to a temporary folder, then checks
 * the update records, the files on disk and the messages it leaves. A test fills a CPatchVersion
 * with a newest file and one record per older form, and GenerateAll works through it, writing
 * patch file names and whole-file flags back into those records. ProbeGenerator sits in the
 * virtual hooks on that path: it logs notifications, counts engine runs and scripts the memory
 * check, while the real engine still makes the diffs unless a test switches it off. A generator
 * needs its private folder set before GenerateAll, and the source files must already be on disk.
 * Cached runs share state through the cache folder, which is how a second generator finds the
 * first one's work.
 */
#include "builder/DiffGenerator.h"
#include "builder/ZipArchive.h"
#include "core/Md5Hasher.h"

#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPathString.h"
#include "project/FileUpdateData.h"
#include "project/PatchVersion.h"
#include "project/PreferencesData.h"
#include "project/SetupFileData.h"
#include "support/TestContents.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
namespace qp = qv::platform;
using qvtest::Noise;

namespace {

std::string Text(size_t n, int seed) {
    return qvtest::RepeatedLines(n, [seed](int i) {
        return "record " + std::to_string((i * 7 + seed) % 311) + " holds some fairly ordinary text\n";
    });
}

// One message as Notify received it. The tests below expect kind 0 for plain results, 1 for the
// target line, 2 for errors and a cancelled build, 3 for memory warnings and 4 for the ">>"
// progress lines.
struct Note {
    std::string text;
    int kind;
};

// Counts engine runs and records notifications; memory codes are scripted.
class ProbeGenerator : public CDiffGenerator {
public:
    std::vector<Note> notes;
    int engineCalls = 0;
    // Return codes for successive memory checks, used from the front; memoryCalls is the index of
    // the next one. Once they run out, or if none were given, a check returns 0.
    std::vector<int> memoryCodes;
    size_t memoryCalls = 0;
    // Each "diff" is a copy of the target, so it compresses exactly as well.
    bool diffIsTarget = false;
    // Not 0: every engine run fails with this code.
    int failWith = 0;

    // Keeps the messages in the order they come, so notes.back() is the last one sent.
    bool Notify(const std::string& text, int kind) override {
        notes.push_back({text, kind});
        return true;
    }
    // Compares the whole text and the kind, so a changed digit, comma or space in an expected
    // message counts as missing.
    bool Has(const std::string& text, int kind) const {
        for (const auto& n : notes)
            if (n.text == text && n.kind == kind)
                return true;
        return false;
    }
    std::string All() const {
        std::string s;
        for (const auto& n : notes)
            s += std::to_string(n.kind) + " " + n.text + "\n";
        return s;
    }

protected:
    // The call is counted before a path is chosen, so failing runs count too. failWith comes first
    // and touches no file; diffIsTarget copies the target and gives 1 if reading or writing fails;
    // otherwise the base class runs the real engine.
    int RunCreateDiff(const std::string& s, const std::string& t, const std::string& d) override {
        ++engineCalls;
        if (failWith)
            return failWith;
        if (diffIsTarget) {
            std::string bytes;
            return qp::ReadWholeFile(t, bytes) && qp::WriteFileAtomic(d, bytes) ? 0 : 1;
        }
        return CDiffGenerator::RunCreateDiff(s, t, d);
    }
    // The two amounts are exact in binary, so they print as 1536.50 and 1024.25 without a rounding
    // doubt. They are set on each call, whatever code is returned, because the text for code 2
    // quotes them.
    int RunCheckMemory(uint64_t size, double* need, double* avail) override {
        (void)size;
        *need = 1536.5;
        *avail = 1024.25;
        return memoryCalls < memoryCodes.size() ? memoryCodes[memoryCalls++] : 0;
    }
};

class DiffGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is made before the generator gets its name: CreateUniqueDiffFolder, tested
        // below, returns an empty string when the parent folder is absent.
        fs::create_directories(dir.hostPath("private"));
        gen.SetPrivateFolder(dir.winPath("private"));
    }
    // Writes through the host path but returns the Windows form of the same path, which is the
    // form the records and the expected messages use.
    std::string Put(const std::string& rel, const std::string& bytes) {
        EXPECT_TRUE(qvtest::WriteHostFile(dir.hostPath(rel), bytes));
        return dir.winPath(rel);
    }
    // A newest-version entry with one record per older form (null: missing).
    CSetupFileData* AddFile(const std::string& rel, const std::string& bytes,
                            const std::vector<const std::string*>& olds) {
        auto f = std::make_unique<CSetupFileData>();
        f->FullName = Put("new/" + rel, bytes);
        f->Size = bytes.size();
        // Hashes the file that FullName names, so it has to come after Put has written it.
        f->ComputeMD5();
        int v = 0;
        for (const std::string* old : olds) {
            // Counts missing forms as well, so the folder number matches the place in the list:
            // {&a, nullptr, &b} writes v1 and v3 and nothing for v2.
            ++v;
            if (!old) {
                // A form that is missing from an old version is marked by an empty path and the
                // digest "0".
                f->Updates.push_back(std::make_unique<CFileUpdateData>("", "0", "", 0));
                continue;
            }
            auto probe = std::make_unique<CSetupFileData>();
            probe->FullName = Put("v" + std::to_string(v) + "/" + rel, *old);
            std::string md5 = probe->ComputeMD5();
            f->Updates.push_back(std::make_unique<CFileUpdateData>(probe->FullName, md5, "", 0));
        }
        // The version owns the entry through a unique_ptr, so the raw pointer returned here stays
        // good when later calls make the list grow. Callers must not delete it.
        version.Files.push_back(std::move(f));
        return version.Files.back().get();
    }

    // Members are destroyed in reverse order, so the folder object outlives the version and the
    // generator, whose paths lie inside it.
    qvtest::TempDir dir;
    CPatchVersion version;
    ProbeGenerator gen;
    std::vector<std::string> files;
};

} // namespace

TEST(DiffGeneratorTexts, EngineErrorTextsAndCounts) {
    // The last three rows are codes without a text of their own: 0, 102, which lies among known
    // codes, and 999 beyond them. They share the fallback text.
    struct Case { int code; const char* text; } cases[] = {
        {1, "Operation aborted"}, {100, "Source file not found"}, {107, "Target file is greater than 2GB in size"},
        {201, "Unable to fit hash table into available address space"}, {304, "Invalid code word"},
        {0, "Unknown encoding error"}, {102, "Unknown encoding error"}, {999, "Unknown encoding error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EngineErrorText(c.code), c.text) << c.code;
    EXPECT_EQ(FormatCount(0), "0");
    EXPECT_EQ(FormatCount(999), "999");
    EXPECT_EQ(FormatCount(1000), "1,000");
    // This count does not fit in 32 bits, so it also holds FormatCount to a 64-bit argument.
    EXPECT_EQ(FormatCount(12345678901ull), "12,345,678,901");
}

TEST_F(DiffGeneratorTest, DiffsDuplicatesAndTheRecordRemoved) {
    std::string newer = Text(120000, 1), older = Text(120000, 1);
    // Replaces 40 bytes by 40 others, so the older file keeps its 120,000 bytes, the size that the
    // Source message quotes.
    older.replace(5000, 40, std::string(40, 'x'));
    CSetupFileData* f = AddFile("app.dat", newer, {&older, &older});
    ASSERT_TRUE(gen.GenerateAll(&version, false, false, files, "")) << gen.All();

    // Both old versions hold the same bytes and so the same MD5. One engine run serves both
    // records, and the second record is then dropped as a duplicate.
    EXPECT_EQ(gen.engineCalls, 1);
    ASSERT_EQ(f->Updates.size(), 1u);
    std::string diff = f->Updates[0]->PatchFileName;
    EXPECT_EQ(qp::WinPathName(diff), "diff_000001.dif");
    EXPECT_EQ(f->Updates[0]->WholeFile, 0u);
    EXPECT_TRUE(gen.Has("Duplicate diff file created. Including only one copy in patch: diff_000001.dif", 0))
        << gen.All();

    uint64_t diffSize = 0;
    ASSERT_TRUE(qp::GetFileSize64(diff, diffSize));
    EXPECT_EQ(f->LargestUpdateSize, diffSize);
    // The expected messages are built from sizes measured here, not from fixed numbers, so they
    // hold whatever the compressor makes of the text.
    uint32_t target = gen.MeasureCompressedSize(f->FullName), compressed = gen.MeasureCompressedSize(diff);
    ASSERT_GT(target, 0u);
    EXPECT_TRUE(gen.Has("Target: " + f->FullName + " (120,000 bytes, Compressed: " + FormatCount(target) +
                            " bytes)", 1)) << gen.All();
    EXPECT_TRUE(gen.Has("Source: " + dir.winPath("v1/app.dat") + " (120,000 bytes)", 0));
    EXPECT_TRUE(gen.Has("Diff file created: diff_000001.dif (" + FormatCount(diffSize) + " bytes, " +
                            FormatCount(compressed) + " bytes compressed)", 0)) << gen.All();
    char ratio[64];
    // The ratio sets the compressed diffs against the uncompressed target: 300 compressed bytes
    // for 120,000 would give 100 - 0.25, printed as 99.75%.
    snprintf(ratio, sizeof ratio, "%.2f%%", 100.0 - 100.0 * compressed / 120000.0);
    EXPECT_TRUE(gen.Has("Result: 1 diff files included in patch (" + FormatCount(compressed) +
                            " bytes total, compression ratio: " + ratio + ")", 0)) << gen.All();
    EXPECT_TRUE(gen.Has(">> Start diff file generation", 4));
    EXPECT_TRUE(gen.Has(">> Memory check skipped by user preference", 4));

    // Listed: the folder first, then the diff once per record.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0] + "\\diff_000001.dif", diff);
    EXPECT_EQ(files[1], diff);
    EXPECT_EQ(files[2], diff);
}

TEST_F(DiffGeneratorTest, WholeFileCases) {
    std::string big = Text(80000, 3), other = Text(80000, 3);
    other.replace(100, 10, "0123456789");
    // Missing from the oldest version: both records share one copy.
    CSetupFileData* missing = AddFile("missing.dat", big, {&other, nullptr});
    // Force-installed: one record, no engine run.
    CSetupFileData* forced = AddFile("forced.dat", Text(5000, 9), {&other});
    // The flag alone decides here: an ordinary old form is present, yet its record gives way to a
    // single one with the digest "1" and the new file's own path as the old path.
    forced->ForceInstall = 1;
    // Unrelated noise: the diff is bigger than the compressed target.
    std::string n1 = Noise(30000, 1), n2 = Noise(30000, 2);
    CSetupFileData* noisy = AddFile("noisy.bin", n1, {&n2});
    // An empty forced file: ratio 0.00.
    CSetupFileData* empty = AddFile("empty.txt", "", {});
    empty->ForceInstall = 1;
    // A key file without records: untouched and unlogged.
    CSetupFileData* key = AddFile("key.exe", "MZ key", {});
    key->Key = 1;

    ASSERT_TRUE(gen.GenerateAll(&version, false, false, files, "")) << gen.All();
    EXPECT_EQ(gen.engineCalls, 2);  // missing.dat's middle record and noisy.bin

    ASSERT_EQ(missing->Updates.size(), 2u);
    // The first record had a usable old form and an engine run of its own, but the form missing
    // from the other version turns the whole entry over to one full copy.
    EXPECT_EQ(missing->Updates[0]->PatchFileName, missing->Updates[1]->PatchFileName);
    EXPECT_EQ(missing->Updates[0]->WholeFile, 1u);
    EXPECT_EQ(missing->Updates[1]->WholeFile, 1u);
    // For a whole file the largest update is the target's plain size, not its compressed size.
    EXPECT_EQ(missing->LargestUpdateSize, 80000u);
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("private/_qw20_diff_0/") + qp::WinPathName(missing->Updates[0]->PatchFileName)), big);
    EXPECT_TRUE(gen.Has("File does not exist in all old versions", 0));

    ASSERT_EQ(forced->Updates.size(), 1u);
    EXPECT_EQ(forced->Updates[0]->OldFileMD5, "1");
    EXPECT_EQ(forced->Updates[0]->OldFilePath, forced->FullName);
    EXPECT_EQ(forced->Updates[0]->WholeFile, 1u);
    EXPECT_TRUE(gen.Has("Force install setting enabled", 0));

    EXPECT_EQ(noisy->Updates[0]->WholeFile, 1u);
    EXPECT_TRUE(gen.Has("Sum of comressed diff sizes exceeds compressed target file size", 0));

    ASSERT_EQ(empty->Updates.size(), 1u);
    // The last note belongs to empty.txt because key.exe, added after it, logs nothing. Another
    // logged file added behind it would break this check. With a target of 0 bytes there is
    // nothing to divide by, so the ratio is given as 0.00.
    std::string last = gen.notes.back().text, tail = "compression ratio: 0.00%)";
    ASSERT_GE(last.size(), tail.size());
    EXPECT_EQ(last.substr(last.size() - tail.size()), tail) << gen.All();

    EXPECT_TRUE(key->Updates.empty());
    for (const auto& n : gen.notes)
        EXPECT_EQ(n.text.find("key.exe"), std::string::npos) << n.text;
}

TEST_F(DiffGeneratorTest, DiffsWhoseSumEqualsTheTargetAreKept) {
    // Each diff now weighs exactly as much as the compressed target T. One diff sums to T, which
    // does not exceed T, so it is kept; two sum to 2T, and the whole file replaces them. This pins
    // the comparison to strictly greater.
    gen.diffIsTarget = true;
    std::string o1 = Text(30000, 31), o2 = Text(30000, 32);
    CSetupFileData* equal = AddFile("equal.txt", Text(30000, 33), {&o1});
    CSetupFileData* above = AddFile("above.txt", Text(30000, 34), {&o1, &o2});
    ASSERT_TRUE(gen.GenerateAll(&version, false, false, files, "")) << gen.All();
    // One run for equal.txt and two for above.txt: the sum is known only after both diffs are
    // made, so they are run even though they are then discarded.
    EXPECT_EQ(gen.engineCalls, 3);
    ASSERT_EQ(equal->Updates.size(), 1u);
    EXPECT_EQ(equal->Updates[0]->WholeFile, 0u);
    EXPECT_EQ(qp::WinPathName(equal->Updates[0]->PatchFileName), "diff_000001.dif");
    // Twice the target: the whole file serves both records.
    ASSERT_EQ(above->Updates.size(), 2u);
    EXPECT_EQ(above->Updates[0]->WholeFile, 1u);
    EXPECT_EQ(above->Updates[0]->PatchFileName, above->Updates[1]->PatchFileName);
    EXPECT_TRUE(gen.Has("Sum of comressed diff sizes exceeds compressed target file size", 0));
}

TEST_F(DiffGeneratorTest, UncachedFolderIsMadeInsideThePrivateFolder) {
    // Shared temporary folder stand-in with a planted name: never touched.
    fs::create_directories(dir.hostPath("shared/_qw20_diff_0"));
    qvtest::WriteHostFile(dir.hostPath("shared/_qw20_diff_0/diff_000001.dif"), "planted");
    fs::create_directories(dir.hostPath("private/_qw20_diff_0"));  // taken: step on
    std::string a = Text(1000, 5);
    AddFile("f.txt", Text(1000, 6), {&a});
    // The cache path is empty, so the run ends in a temporary folder even with the third argument
    // true, the value that the cached builds below pass.
    ASSERT_TRUE(gen.GenerateAll(&version, false, true, files, "")) << gen.All();
    EXPECT_TRUE(gen.WasTemporary());
    // DiffFolder ends in a backslash, while the same folder heads the file list without one. Code
    // that joins a file name to either must take account of that.
    EXPECT_EQ(gen.DiffFolder(), dir.winPath("private\\_qw20_diff_1\\"));
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files[0], dir.winPath("private\\_qw20_diff_1"));
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("shared/_qw20_diff_0/diff_000001.dif")), "planted");

    // No private folder: the stage fails rather than guess a shared one.
    ProbeGenerator bare;
    std::vector<std::string> none;
    EXPECT_FALSE(bare.GenerateAll(&version, false, false, none, ""));
    EXPECT_TRUE(bare.Has("An internal error has occured.", 2));
}

TEST_F(DiffGeneratorTest, UnloadableCacheFallsBackToATemporaryRun) {
    // A plain file holds the cache's name, so no folder can be opened or made there. The build
    // must still succeed, in the private folder.
    Put("cache", "a file where the cache folder should be");
    std::string a = Text(1000, 5);
    AddFile("f.txt", Text(1000, 6), {&a});
    ASSERT_TRUE(gen.GenerateAll(&version, true, true, files, dir.winPath("cache"))) << gen.All();
    EXPECT_TRUE(gen.WasTemporary());
    EXPECT_EQ(files[0], dir.winPath("private\\_qw20_diff_0"));
}

TEST_F(DiffGeneratorTest, CachedBuildsFillGapsAndReuseDiffs) {
    fs::create_directories(dir.hostPath("cache"));
    // Numbers 1 and 3 are taken on disk, so the two new diffs get 2 and then 4: the first gap is
    // filled, and the next name steps over 3 without overwriting it.
    qvtest::WriteHostFile(dir.hostPath("cache/diff_000001.dif"), "kept by an earlier build");
    qvtest::WriteHostFile(dir.hostPath("cache/diff_000003.dif"), "kept by an earlier build");
    std::string a1 = Text(50000, 11), b1 = Text(50000, 21);
    a1.replace(10, 5, "aaaaa");
    b1.replace(10, 5, "bbbbb");
    CSetupFileData* fa = AddFile("a.txt", Text(50000, 11), {&a1});
    CSetupFileData* fb = AddFile("b.txt", Text(50000, 21), {&b1});
    ASSERT_TRUE(gen.GenerateAll(&version, true, true, files, dir.winPath("cache"))) << gen.All();
    EXPECT_FALSE(gen.WasTemporary());
    // Counted by the probe's override; EngineRuns further down is the generator's own count, and
    // the two must agree.
    EXPECT_EQ(gen.engineCalls, 2);
    EXPECT_EQ(qp::WinPathName(fa->Updates[0]->PatchFileName), "diff_000002.dif");
    EXPECT_EQ(qp::WinPathName(fb->Updates[0]->PatchFileName), "diff_000004.dif");
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("cache/diff_000001.dif")), "kept by an earlier build");
    EXPECT_TRUE(qvtest::HostExists(dir.hostPath("cache/pc_arch.dat")));
    // The engine's runs and their time; diffs from the cache count neither.
    EXPECT_EQ(gen.EngineRuns(), 2);
    EXPECT_GT(gen.EngineSeconds(), 0.0);
    // Compressed sizes are kept under the digests of the contents: the
    // target's MD5 and the digest the cache took of the diff.
    uint32_t size = 0;
    EXPECT_TRUE(gen.Cache().FindCompressedSize(fa->MD5, size));
    // Measures the file afresh, so the cached number is checked against the contents and not
    // against itself.
    EXPECT_EQ(size, gen.MeasureCompressedSize(fa->FullName));
    CFullFile* cachedTarget = gen.Cache().FindFullFile(fb->MD5);
    ASSERT_NE(cachedTarget, nullptr);
    CDiffFile* cachedDiff = cachedTarget->FindDiff(fb->Updates[0]->OldFileMD5, false);
    ASSERT_NE(cachedDiff, nullptr);
    EXPECT_EQ(cachedDiff->m_md5, CMd5Hasher().HashFile(fb->Updates[0]->PatchFileName));
    EXPECT_TRUE(gen.Cache().FindCompressedSize(cachedDiff->m_md5, size));
    EXPECT_EQ(size, gen.MeasureCompressedSize(fb->Updates[0]->PatchFileName));

    // Same inputs again: every diff comes from the cache.
    for (auto& f : version.Files)
        for (auto& r : f->Updates)
            r->PatchFileName.clear();
    // The names were cleared above because the records are shared with the first run; otherwise
    // the check for diff_000002.dif would pass on leftovers. A new generator has nothing in memory
    // either, so what it finds must come from the cache folder.
    ProbeGenerator again;
    again.SetPrivateFolder(dir.winPath("private"));
    std::vector<std::string> files2;
    ASSERT_TRUE(again.GenerateAll(&version, true, true, files2, dir.winPath("cache"))) << again.All();
    EXPECT_EQ(again.engineCalls, 0);
    EXPECT_EQ(again.EngineRuns(), 0);
    EXPECT_EQ(again.EngineSeconds(), 0.0);
    EXPECT_EQ(qp::WinPathName(fa->Updates[0]->PatchFileName), "diff_000002.dif");
    EXPECT_TRUE(again.Has("Diff file found in cache: diff_000002.dif (" +
                              FormatCount(fs::file_size(dir.hostPath("cache/diff_000002.dif"))) + " bytes, " +
                              FormatCount(again.MeasureCompressedSize(fa->Updates[0]->PatchFileName)) +
                              " bytes compressed)", 0)) << again.All();
}

TEST_F(DiffGeneratorTest, MemoryCheckCodes) {
    PreferencesData prefs;
    // Without this preference the stage logs that the check is skipped, as in the first test, and
    // the scripted codes would go unused.
    prefs.CheckMemory = 1;
    // The entry has no old forms and no forced install, so a row that passes the memory check
    // needs no diff.
    AddFile("f.txt", "x", {});
    // One row is a run: the codes the check returns in turn, whether the build is unattended, the
    // answers to the prompts, then the expected result, one message with its kind, and the number
    // of prompts. Codes 3 and 4 fail at once without asking. Codes 1 and 2 warn: an unattended
    // build logs the warning and goes on, an attended one asks.
    struct Case {
        std::vector<int> codes;
        bool unattended;
        std::vector<int> answers;
        bool ok;
        std::string text;
        int kind;
        size_t prompts;
    } cases[] = {
        {{0}, false, {}, true, ">> Checking available memory", 4, 0},
        {{0}, true, {}, true, ">> Start diff file generation", 4, 0},
        {{3}, true, {}, false, "Patch engine is not initialized", 2, 0},
        {{3}, false, {}, false, "Patch engine is not initialized", 2, 0},
        {{4}, false, {}, false, "Not enough memory to create diff files", 2, 0},
        {{4}, true, {}, false, "Not enough memory to create diff files", 2, 0},
        {{1}, true, {}, true, "The total system memory may not be sufficient to produce\r\nan optimal patch for one "
                              "of your files. It is possible that\r\nincreasing the system memory may result in a "
                              "slightly smaller\r\npatch file for this project.", 3, 0},
        {{2}, true, {}, true, "There may not be enough free memory to complete the build process\r\nas quickly as "
                              "possible. It is recommended that you close all other\r\nprograms before starting the "
                              "build process.\r\n\r\nMemory needed:\t1536.50 MB\r\nMemory free:\t1024.25 MB", 3, 0},
        {{1}, false, {qp::kIdAbort}, false, "Build cancelled by user", 2, 1},
        {{2}, false, {qp::kIdIgnore}, true, "Memory warning ignored by user", 3, 1},
        {{2, 1, 0}, false, {qp::kIdRetry, qp::kIdRetry}, true, ">> Start diff file generation", 4, 2},
    };
    // The last row traces the retry loop: code 2 prompts, Retry checks again, code 1 prompts,
    // Retry checks once more, and code 0 lets the build start. That makes three checks and two
    // prompts.
    for (const auto& c : cases) {
        qp::RecordingServices services;
        services.answers = c.answers;
        // Declared after the services it installs, so it is destroyed first and never outlasts
        // them.
        qp::ScopedServices scope(&services);
        ProbeGenerator g;
        g.SetPrivateFolder(dir.winPath("private"));
        g.SetPreferences(&prefs);
        g.SetUnattended(c.unattended);
        g.memoryCodes = c.codes;
        std::vector<std::string> out;
        std::string label = std::to_string(c.codes[0]) + (c.unattended ? " build" : "");
        EXPECT_EQ(g.GenerateAll(&version, false, false, out, ""), c.ok) << label;
        EXPECT_TRUE(g.Has(c.text, c.kind)) << label << "\n" << g.All();
        // Must stop the test on a mismatch, since prompts[0] is read below.
        ASSERT_EQ(services.prompts.size(), c.prompts) << label;
        if (!c.ok) {
            EXPECT_TRUE(out.empty()) << label;
        }
        if (c.prompts) {
            EXPECT_EQ(services.prompts[0].caption, "Warning");
            EXPECT_EQ(services.prompts[0].buttons, qp::PromptButtons::AbortRetryIgnore);
            std::string note = "\r\n\r\nNote: You can turn this warning off from Edit > Preferences (Build section)";
            // Only the end is compared: the warning in front differs between codes 1 and 2, but
            // the note is common to both.
            EXPECT_EQ(services.prompts[0].text.substr(services.prompts[0].text.size() - note.size()), note);
        }
    }
}

TEST_F(DiffGeneratorTest, CompressedSizeMatchesTheEntryListAndFallsBack) {
    std::string p = Put("m/sample file.txt", Text(40000, 4));
    // Measured on its own first, then compared with the size listed for the same file in a real
    // archive. The entry is looked up by its bare name, without the folder "m", and the name has a
    // space in it.
    uint32_t measured = gen.MeasureCompressedSize(p);
    CZipArchiveWriter w;
    w.SetArchiveName(dir.winPath("check.zip"));
    w.AddFile(p);
    ASSERT_EQ(w.Create(), 0);
    CZipEntryList list;
    ASSERT_EQ(list.ReadArchive(dir.winPath("check.zip"), "sample file.txt", false), 0);
    ASSERT_NE(list.FindEntry("sample file.txt"), nullptr);
    EXPECT_EQ(measured, list.FindEntry("sample file.txt")->CompressedSize);
    EXPECT_EQ(gen.MeasureCompressedSize(dir.winPath("m/absent")), 0u);
    // Nothing left in the private folder.
    EXPECT_TRUE(fs::is_empty(dir.hostPath("private")));

    // Unmeasurable (no private folder): the file's own size.
    ProbeGenerator bare;
    // GetCompressedSize falls back to the plain size where nothing can be measured, here 40,000
    // bytes. A file that does not exist has no size to fall back to and gives 0.
    EXPECT_EQ(bare.GetCompressedSize(p), 40000u);
    EXPECT_EQ(bare.GetCompressedSize(dir.winPath("m/absent")), 0u);
}

// On one thread a target's compressed size is counted on the calling
// thread before its diffs: a large file's count lets the window run (Idle)
// about every MiB and stops once the build is cancelled, so Stop Build and
// the session's end need not wait for it; a count cut short never goes into
// the size cache, which the next build trusts.
class CancellingGenerator : public ProbeGenerator {
public:
    int idles = 0;
    int cancelAtIdle = -1;  // the build is cancelled from this Idle on; -1: never
    // With cancelAtIdle at 1 the build runs normally until the first Idle raises idles to 1; from
    // then on each query says cancelled. With -1 the first condition is false and idles is not
    // looked at.
    bool IsCancelled() override { return cancelAtIdle >= 0 && idles >= cancelAtIdle; }

protected:
    void Idle() override { ++idles; }
};

TEST_F(DiffGeneratorTest, ALargeTargetsCountOnOneThreadPumpsAndStopsWhenCancelled) {
    const size_t size = (5u << 20) + 100;  // five full reads of the count and a little more
    std::string old = Text(size, 30);
    old.replace(1000, 8, "an older");
    CSetupFileData* f = AddFile("large.txt", Text(size, 31), {&old});
    fs::create_directories(dir.hostPath("cache"));

    CancellingGenerator cancelled;
    cancelled.SetPrivateFolder(dir.winPath("private"));
    cancelled.cancelAtIdle = 1;
    std::vector<std::string> none;
    // The result is not checked here; what matters is how far the run got and what it left in the
    // cache.
    cancelled.GenerateAll(&version, false, true, none, dir.winPath("cache"));
    EXPECT_EQ(cancelled.idles, 1) << "the count did not stop at its first pump";
    EXPECT_EQ(cancelled.engineCalls, 0) << "the diff ran after the cancellation";
    uint32_t kept = 0;
    EXPECT_FALSE(cancelled.Cache().FindCompressedSize(f->MD5, kept)) << "a cut-short count was cached: " << kept;

    // Uses the same cache folder as the cancelled run. Had that run stored its partial count, this
    // one could take it over, and the pumps and the exact size checked below would not come out.
    CancellingGenerator whole;
    whole.SetPrivateFolder(dir.winPath("private"));
    std::vector<std::string> made;
    ASSERT_TRUE(whole.GenerateAll(&version, false, true, made, dir.winPath("cache"))) << whole.All();
    // A lower bound, one pump for each full MiB: 5 MiB and 100 bytes hold five. Pumps from
    // elsewhere in the stage do no harm.
    EXPECT_GE(whole.idles, 5);
    EXPECT_EQ(whole.engineCalls, 1);
    const uint32_t exact = whole.MeasureCompressedSize(f->FullName);
    EXPECT_TRUE(whole.Cache().FindCompressedSize(f->MD5, kept));
    EXPECT_EQ(kept, exact);
    // A small file is counted in one read, without a pump.
    CancellingGenerator small;
    small.SetPrivateFolder(dir.winPath("private"));
    const std::string smallFile = Put("m/small.txt", Text(40000, 4));
    EXPECT_EQ(small.GetCompressedSize(smallFile), small.MeasureCompressedSize(smallFile));
    EXPECT_EQ(small.idles, 0);
}

TEST(DiffGeneratorHelpers, RemoveDuplicateUpdatesAndUniqueFolder) {
    CSetupFileData f;
    for (const char* n : {"d1", "d2", "d1", "D2", "d1"})
        f.Updates.push_back(std::make_unique<CFileUpdateData>("o", "m", n, 0));
    CDiffGenerator g;
    // Five records and four listed names leave two. The two listed d1 take away the first two of
    // three d1 records, so the one behind D2 stays; of d2 and D2 the later stays.
    g.RemoveDuplicateUpdates({"d1", "d1", "d2", "d2"}, f);
    std::vector<std::string> left;
    for (auto& r : f.Updates)
        left.push_back(r->PatchFileName);
    EXPECT_EQ(left, (std::vector<std::string>{"D2", "d1"}));
    CSetupFileData one;
    one.Updates.push_back(std::make_unique<CFileUpdateData>("o", "m", "d1", 0));
    // A lone record survives although its name is listed, so a file does not lose its only update.
    g.RemoveDuplicateUpdates({"d1"}, one);
    EXPECT_EQ(one.Updates.size(), 1u);

    qvtest::TempDir dir;
    fs::create_directories(dir.hostPath("_s_0"));
    qvtest::WriteHostFile(dir.hostPath("_s_1"), "a file holds the name");
    // Both a folder and a plain file make a name taken, so 0 and 1 are passed over. The two
    // backslashes at the end of the parent do not show up in the result.
    EXPECT_EQ(CreateUniqueDiffFolder(dir.win() + "\\\\", "_s"), dir.winPath("_s_2"));
    // The call before really made _s_2, so the same request now gives _s_3.
    EXPECT_EQ(CreateUniqueDiffFolder(dir.win(), "_s"), dir.winPath("_s_3"));
    EXPECT_EQ(CreateUniqueDiffFolder(dir.winPath("absent"), "_s"), "");
}

TEST_F(DiffGeneratorTest, ADiffThatCannotBeMadeNamesItsFileAndTheReason) {
    // A folder in the first free name's place (no entry of the cache, not
    // listed as a diff): the diff takes the next name, and only the stage's
    // own file goes when the run fails.
    fs::create_directories(dir.hostPath("cache/diff_000001.dif"));
    qvtest::WriteHostFile(dir.hostPath("cache/diff_000001.dif/note.txt"), "the user's");
    std::string older = Text(1000, 7);
    CSetupFileData* f = AddFile("f.txt", Text(1000, 8), {&older});
    // Number 1 is held by the folder, so each case tries number 2. That works for every row only
    // because a failed run removes its file again.
    const std::string source = f->Updates[0]->OldFilePath, diff = dir.winPath("cache/diff_000002.dif");
    // A code other than 0 is forced through failWith; 0 lets the real engine find the missing
    // source itself, and it must give the same text as the forced 100. The message names the file
    // at fault: the diff for 105, the source for 100, there with the system's reason added.
    struct Case {
        const char* name;
        int code;
        bool removeSource;
        std::string text;
    } cases[] = {
        {"the diff cannot be written", 105, false, "Could not create diff file: Unable to open diff file (105): " + diff},
        {"the source is gone", 100, true,
         "Could not create diff file: Source file not found (100): " + source + " (No such file or directory)"},
        {"the real engine on a gone source", 0, true,
         "Could not create diff file: Source file not found (100): " + source + " (No such file or directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeGenerator g;
        g.SetPrivateFolder(dir.winPath("private"));
        g.failWith = c.code;
        // The source is removed or written anew for each case, so no row depends on the one
        // before. Removing a file that is already gone is not an error for fs::remove.
        if (c.removeSource)
            fs::remove(dir.hostPath("v1/f.txt"));
        else
            qvtest::WriteHostFile(dir.hostPath("v1/f.txt"), older);
        std::vector<std::string> listed;
        EXPECT_FALSE(g.GenerateAll(&version, true, true, listed, dir.winPath("cache")));
        EXPECT_TRUE(g.Has(c.text, kDiffError)) << c.text << "\n" << g.All();
        EXPECT_FALSE(qvtest::HostExists(dir.hostPath("cache/diff_000002.dif")));
        EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("cache/diff_000001.dif/note.txt")), "the user's");
    }
}
