/*
 * Tests how the files of a newest version are compared with those of older versions, from the
 * plain analyser up to the numbered errors of a build. The fixture writes small files to a
 * temporary folder and lists them by version, newest first. Analyze edits that same list in place,
 * so the tests look both at the list it leaves and at the notes it sends through Notify.
 * Subclasses record notes, progress steps or digests, and two of them can also report a
 * cancellation. Later tests move the list into a builder and require several threads to give the
 * result of one.
 */
#include "builder/VersionAnalyzer.h"

#include "builder/PatchBuilder.h"
#include "project/FileUpdateData.h"
#include "project/SetupFileData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using qvtest::TempDir;
using qvtest::WriteHostFile;

struct Note {
    std::string text;
    int32_t index, total;
    int kind;
};

// Keeps the notes in the order they arrive, so a test can check the order of messages as well as
// their text.
class RecordingAnalyzer : public CVersionAnalyzer {
public:
    bool Notify(const std::string& text, int32_t index, int32_t total, int kind) override {
        notes.push_back({text, index, total, kind});
        return true;
    }
    // Cancellation depends on the number of notes so far, which makes the stopping point exact
    // without any timing. With cancelAfter at 1 the answer turns true as soon as one note is
    // recorded; a negative value never cancels.
    bool IsCancelled() override { return cancelAfter >= 0 && static_cast<int>(notes.size()) >= cancelAfter; }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& n : notes) out.push_back(n.text);
        return out;
    }
    std::vector<Note> notes;
    int cancelAfter = -1;
};

// Versions of files written into a temporary folder: <version>\<name>.
class AnalyzerFixture : public ::testing::Test {
protected:
    // The order of calls sets the age: the first version added is the front of the list and counts
    // as the newest. The returned pointer survives later additions because the list holds
    // unique_ptrs, but it dangles once Analyze removes a version that is out of the build.
    CPatchVersion* AddVersion(const std::string& name) {
        versions.push_back(std::make_unique<CPatchVersion>());
        versions.back()->VersionName = name;
        return versions.back().get();
    }
    // Writes the bytes to disk and adds a matching entry. The name on disk is the version name
    // plus the entry's position, so the second file of 3.0 is "3.0_1", whatever its FileName. This
    // lets names that differ only in case live in one folder, and a list built again after a clear
    // reuses the same paths. The returned pointer is valid only while the entry stays in the list,
    // and Analyze drops entries of the newest version.
    CSetupFileData* AddFile(CPatchVersion* v, const std::string& name, const std::string& bytes,
                            const std::string& dest = "%AppFolder%") {
        const std::string rel = v->VersionName + "_" + std::to_string(v->Files.size());
        WriteHostFile(dir.hostPath(rel), bytes);
        auto f = std::make_unique<CSetupFileData>();
        f->FileName = name;
        f->Source = dir.winPath("") + "\\";  // two trailing backslashes
        // FullName is where the bytes really are, while Source and FileName together give another
        // path. The tests rely on the difference to tell which of the two a result was built from.
        f->FullName = dir.winPath(rel);
        f->Dest = dest;
        v->Files.push_back(std::move(f));
        return v->Files.back().get();
    }
    std::vector<std::string> NewestNames() const {
        std::vector<std::string> names;
        for (const auto& f : versions.front()->Files) names.push_back(f->FileName);
        return names;
    }

    TempDir dir;
    CVersionAnalyzer::VersionList versions;
    RecordingAnalyzer analyzer;
};

TEST_F(AnalyzerFixture, RecordsChangedAndMissingFilesAndDropsIdenticalOnes) {
    CPatchVersion* v3 = AddVersion("3.0");
    CPatchVersion* v2 = AddVersion("2.0");
    CPatchVersion* v1 = AddVersion("1.0");
    AddFile(v3, "app.exe", "new app");
    AddFile(v3, "same.dll", "same");
    AddFile(v3, "added.txt", "added");
    // Name and destination both differ from the 3.0 entry in case alone, so the expected match
    // shows that both are compared without regard to case.
    CSetupFileData* old2 = AddFile(v2, "APP.EXE", "old app", "%APPFOLDER%");
    AddFile(v2, "same.dll", "same");
    AddFile(v2, "added.txt", "added");
    AddFile(v1, "app.exe", "new app");
    AddFile(v1, "same.dll", "same");

    ASSERT_TRUE(analyzer.Analyze(&versions));
    // same.dll has equal bytes in all three versions, so it needs no patch and leaves the newest
    // list. The other two each differ from, or are missing in, at least one older version.
    EXPECT_EQ(NewestNames(), (std::vector<std::string>{"app.exe", "added.txt"}));

    const CSetupFileData& app = *versions[0]->Files[0];
    ASSERT_EQ(app.Updates.size(), 1u);  // identical in 1.0
    EXPECT_EQ(app.Updates[0]->OldFileMD5, old2->MD5);
    // The recorded path is made from Source and FileName with the doubled backslash reduced to
    // one; it is not FullName, which would end in "2.0_0".
    EXPECT_EQ(app.Updates[0]->OldFilePath, dir.winPath("APP.EXE"));
    EXPECT_NE(app.MD5, old2->MD5);

    const CSetupFileData& added = *versions[0]->Files[1];
    ASSERT_EQ(added.Updates.size(), 1u);  // the same in 2.0, missing in 1.0
    // A file missing from an older version still gets a record, marked by the digest "0" and an
    // empty path instead of a real digest.
    EXPECT_EQ(added.Updates[0]->OldFileMD5, "0");
    EXPECT_EQ(added.Updates[0]->OldFilePath, "");

    // Entry "3.0_1" is same.dll, which has been dropped by now, so its path is spelled out rather
    // than read from the list.
    EXPECT_EQ(analyzer.Texts(), (std::vector<std::string>{
                                    "Analyzing file: " + versions[0]->Files[0]->FullName,
                                    "Difference found in version: 2.0",
                                    "Analyzing file: " + dir.winPath("3.0_1"),
                                    "Analyzing file: " + versions[0]->Files[1]->FullName,
                                    "File not found in version: 1.0, full file needed for patch.",
                                }));
    EXPECT_EQ(analyzer.notes[0].kind, CVersionAnalyzer::kFileStart);
    EXPECT_EQ(analyzer.notes[1].kind, CVersionAnalyzer::kFinding);
    // The index starts at 1 and counts the files as they were before any were dropped: added.txt
    // is the third of three, although it ends up second in the list.
    EXPECT_EQ(analyzer.notes[3].index, 3);
    EXPECT_EQ(analyzer.notes[3].total, 3);
}

TEST_F(AnalyzerFixture, KeyAndForcedFilesStayAndForcedOnesGiveOneMessage) {
    CPatchVersion* v3 = AddVersion("3.0");
    CPatchVersion* v2 = AddVersion("2.0");
    CPatchVersion* v1 = AddVersion("1.0");
    // key.dat is the same in every version and would be dropped like any identical file; Key alone
    // keeps it, with no update records.
    AddFile(v3, "key.dat", "k")->Key = 1;
    CSetupFileData* forced = AddFile(v3, "forced.dat", "f2");
    forced->ForceInstall = 1;
    AddFile(v2, "key.dat", "k");
    AddFile(v2, "forced.dat", "f1");
    AddFile(v1, "key.dat", "k");
    AddFile(v1, "forced.dat", "f2");

    ASSERT_TRUE(analyzer.Analyze(&versions));
    EXPECT_EQ(NewestNames(), (std::vector<std::string>{"key.dat", "forced.dat"}));
    EXPECT_TRUE(versions[0]->Files[0]->Updates.empty());
    ASSERT_EQ(versions[0]->Files[1]->Updates.size(), 1u);  // differs in 2.0 only, no finding shown
    EXPECT_EQ(versions[0]->Files[1]->Updates[0]->OldFilePath, dir.winPath("forced.dat"));
    // The forced file differs from 2.0, but the usual "Difference found" line is left out: one
    // message about the forced install takes its place, while the update record is still made.
    EXPECT_EQ(analyzer.Texts(), (std::vector<std::string>{
                                    "Analyzing file: " + dir.winPath("3.0_0"),
                                    "Analyzing file: " + dir.winPath("3.0_1"),
                                    "Force install enabled, full file needed for patch.",
                                }));
}

TEST_F(AnalyzerFixture, OnlyTheFirstLikeNamedEntryOfAnOlderVersionCounts) {
    CPatchVersion* v2 = AddVersion("2.0");
    CPatchVersion* v1 = AddVersion("1.0");
    AddFile(v2, "a.txt", "same");
    AddFile(v2, "b.txt", "new");
    AddFile(v1, "a.txt", "same");
    // This entry differs from the newest a.txt. If it were compared too, a.txt would get a record
    // and stay; the first match is identical, so a.txt is dropped.
    AddFile(v1, "A.TXT", "other");
    AddFile(v1, "b.txt", "old", "%AppFolder%\\sub");  // another destination
    AddFile(v1, "B.txt", "first");
    // These bytes equal the newest b.txt, so choosing this entry would drop the file. The entry in
    // the other folder is passed over, "B.txt" is the first match, and its different bytes give
    // the one record.
    CSetupFileData* second = AddFile(v1, "b.TXT", "new");

    ASSERT_TRUE(analyzer.Analyze(&versions));
    EXPECT_EQ(NewestNames(), (std::vector<std::string>{"b.txt"}));
    ASSERT_EQ(versions[0]->Files[0]->Updates.size(), 1u);
    EXPECT_EQ(versions[0]->Files[0]->Updates[0]->OldFilePath, dir.winPath("B.txt"));
    EXPECT_TRUE(second->MD5.empty());  // never looked at
}

TEST_F(AnalyzerFixture, VersionsOutOfTheBuildAreRemovedFirst) {
    AddFile(AddVersion("2.0"), "a.txt", "x");
    AddVersion("1.5")->BuildEnabled = 0;
    // Disabled versions are taken out of the caller's list before the count is checked. Two
    // versions go in, one is left, and one is too few to compare.
    ASSERT_FALSE(analyzer.Analyze(&versions));
    EXPECT_EQ(versions.size(), 1u);
    EXPECT_EQ(analyzer.Texts(), (std::vector<std::string>{"Nothing to do, only one version included."}));
    EXPECT_EQ(analyzer.notes[0].kind, CVersionAnalyzer::kError);

    // With the last version disabled as well, the list becomes empty, which has its own message,
    // different from the one for a single version.
    versions.front()->BuildEnabled = 0;
    analyzer.notes.clear();
    ASSERT_FALSE(analyzer.Analyze(&versions));
    EXPECT_EQ(analyzer.Texts(), (std::vector<std::string>{"Nothing to do, no versions included"}));
    analyzer.notes.clear();
    // A null list is reported as an error through Notify and returns false.
    EXPECT_FALSE(analyzer.Analyze(nullptr));
    EXPECT_EQ(analyzer.Texts(), (std::vector<std::string>{"An internal error has occured."}));
}

TEST_F(AnalyzerFixture, CancellationEndsTheAnalysisAsSuccessAndKeepsTheRest) {
    CPatchVersion* v2 = AddVersion("2.0");
    CPatchVersion* v1 = AddVersion("1.0");
    for (const char* n : {"a", "b", "c"}) {
        AddFile(v2, n, "same");
        AddFile(v1, n, "same");
    }
    analyzer.cancelAfter = 1;  // cancelled once the first file has started
    // A cancelled analysis returns true just like a finished one, so the result alone does not
    // tell a caller that files were left out.
    ASSERT_TRUE(analyzer.Analyze(&versions));
    EXPECT_EQ(analyzer.notes.size(), 1u);
    // The first file was never compared, so it has no record and goes;
    // the files after it are not looked at.
    EXPECT_EQ(NewestNames(), (std::vector<std::string>{"b", "c"}));
}

TEST_F(AnalyzerFixture, CompactPathsShortenTheAnalyzingLine) {
    CPatchVersion* v2 = AddVersion("2.0");
    AddVersion("1.0");
    // This path replaces the one AddFile wrote to, so it need not name a file on disk. Only the
    // first note is checked, and that one is sent before the comparison has any findings.
    AddFile(v2, "a.txt", "x")->FullName = "C:\\alpha\\beta\\gamma\\file.txt";
    analyzer.CompactPaths = 1;
    // The limit covers the path only, not the "Analyzing file: " in front of it: the shortened
    // path is exactly 21 characters long.
    analyzer.MaxPathLength = 21;
    ASSERT_TRUE(analyzer.Analyze(&versions));
    EXPECT_EQ(analyzer.notes[0].text, "Analyzing file: C:\\alpha\\...\\file.txt");
}

// Folders are cut from the right, next to the file name, until the path fits. The full local path
// has 28 characters, so a limit of 28 leaves it alone, while 27 gives the 26-character form
// without "gamma". The root or server and the file name are never cut: limits of 20, 5 and -1 all
// give the same 15 characters, even where that is over the limit. A path with no folder to take
// out comes back unchanged.
TEST(CompactPath, Table) {
    struct Case {
        const char* path;
        int32_t max;
        const char* expected;
    } cases[] = {
        {"C:\\alpha\\beta\\gamma\\file.txt", 28, "C:\\alpha\\beta\\gamma\\file.txt"},
        {"C:\\alpha\\beta\\gamma\\file.txt", 40, "C:\\alpha\\beta\\gamma\\file.txt"},
        {"C:\\alpha\\beta\\gamma\\file.txt", 27, "C:\\alpha\\beta\\...\\file.txt"},
        {"C:\\alpha\\beta\\gamma\\file.txt", 21, "C:\\alpha\\...\\file.txt"},
        {"C:\\alpha\\beta\\gamma\\file.txt", 20, "C:\\...\\file.txt"},
        {"C:\\alpha\\beta\\gamma\\file.txt", 5, "C:\\...\\file.txt"},
        {"C:\\alpha\\beta\\gamma\\file.txt", -1, "C:\\...\\file.txt"},
        {"\\\\server\\share\\dir\\deep\\file.txt", 30, "\\\\server\\share\\...\\file.txt"},
        {"\\\\server\\share\\dir\\deep\\file.txt", 20, "\\\\server\\...\\file.txt"},
        {"\\\\servershare-with-no-backslash", 10, "\\\\servershare-with-no-backslash"},
        {"C:\\a-very-long-file-name.txt", 10, "C:\\a-very-long-file-name.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(CompactPath(c.path, c.max), c.expected) << c.path << " " << c.max;
}

// The build's analyser: logs in verbose mode only, steps the progress once
// per file, maps errors to 3200 and warnings to 7200.
class ProgressBuilder : public CPatchBuilder {
public:
    void SetProgressRange(int32_t steps) override { ranges.push_back(steps); }
    void StepProgress() override { ++stepsTaken; }
    bool IsCancelled() override { return cancel; }
    // A list rather than a single value, so that a range set twice would show up in the
    // comparison.
    std::vector<int32_t> ranges;
    int stepsTaken = 0;
    bool cancel = false;
};

TEST_F(AnalyzerFixture, BuildAnalyzerLogsVerboseLinesAndSteps) {
    for (bool verbose : {true, false}) {
        ProgressBuilder builder;
        // The list was moved into the builder of the previous round; clearing it gives it a known
        // state before it is filled again.
        versions.clear();
        CPatchVersion* v2 = AddVersion("2.0");
        CPatchVersion* v1 = AddVersion("1.0");
        AddFile(v2, "a.txt", "new");
        AddFile(v2, "b.txt", "b");
        AddFile(v1, "a.txt", "old");
        builder.Versions = std::move(versions);
        CBuildVersionAnalyzer build(&builder, verbose);
        ASSERT_TRUE(build.Analyze(&builder.Versions));
        // The range is set once, to the two files of the newest version; files of older versions
        // do not count as steps. Steps are taken with and without verbose logging.
        EXPECT_EQ(builder.ranges, std::vector<int32_t>{2});
        EXPECT_EQ(builder.stepsTaken, 2);
        if (verbose) {
            // The start of a file is logged with one ">" and a finding about it with two. Without
            // verbose neither reaches the log.
            EXPECT_EQ(builder.GetLogText(), "> Analyzing file: " + dir.winPath("2.0_0") +
                                                "\r\n>> Difference found in version: 1.0\r\n"
                                                "> Analyzing file: " + dir.winPath("2.0_1") +
                                                "\r\n>> File not found in version: 1.0, full file needed for patch.\r\n");
        } else {
            EXPECT_EQ(builder.GetLogText(), "");
        }
        // Differences and missing files are normal findings, so they must not raise the error
        // count.
        EXPECT_EQ(builder.ErrorCount, 0);
    }
}

TEST_F(AnalyzerFixture, AFileThatCannotBeReadIsNamedAndNeverEqual) {
    // Which of the two forms of one file is gone: the newest, the older, both.
    struct Case {
        const char* what;
        bool newestGone, olderGone;
        std::vector<std::string> findings;  // after "Analyzing file: ", with N and O for the paths
    } cases[] = {
        {"newest", true, false, {"File cannot be read: N"}},
        {"older", false, true, {"File cannot be read in version: 1.0: O"}},
        {"both", true, true, {"File cannot be read: N"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        versions.clear();
        analyzer.notes.clear();
        CPatchVersion* v3 = AddVersion("3.0");
        CPatchVersion* v2 = AddVersion("2.0");
        CPatchVersion* v1 = AddVersion("1.0");
        // The path is copied because the analysis may drop the entry, and the expected lines are
        // built after it.
        const std::string newestName = AddFile(v3, "data.bin", "same")->FullName;
        AddFile(v3, "next.txt", "next 3");
        AddFile(v2, "data.bin", "same");
        AddFile(v2, "next.txt", "next 2");
        const std::string olderName = AddFile(v1, "data.bin", "same")->FullName;
        // All copies of data.bin hold the same bytes, so the removed file is the only cause of a
        // finding. AddFile writes the files anew for each case, so a removal does not carry over
        // to the next one.
        if (c.newestGone) std::filesystem::remove(dir.hostPath("3.0_0"));
        if (c.olderGone) std::filesystem::remove(dir.hostPath("1.0_0"));

        analyzer.Analyze(&versions);
        std::vector<std::string> expected = {"Analyzing file: " + newestName};
        for (std::string line : c.findings) {
            // Puts the real path in place of the final letter. If the newest file is unreadable,
            // it is named once and no older version is reported for it, which is why "both"
            // expects the same single line as "newest".
            if (line.back() == 'N') line.replace(line.size() - 1, 1, newestName);
            if (line.back() == 'O') line.replace(line.size() - 1, 1, olderName);
            expected.push_back(line);
        }
        // The next file is still analysed.
        expected.push_back("Analyzing file: " + dir.winPath("3.0_1"));
        expected.push_back("Difference found in version: 2.0");
        expected.push_back("File not found in version: 1.0, full file needed for patch.");
        EXPECT_EQ(analyzer.Texts(), expected);
        EXPECT_EQ(analyzer.notes[1].kind, CVersionAnalyzer::kError);
        // No update record comes from a file that could not be read.
        for (const auto& f : versions[0]->Files)
            for (const auto& u : f->Updates) EXPECT_FALSE(u->OldFileMD5.empty()) << f->FileName;
    }

    // A build stops at the first one with 3200 and names it.
    ProgressBuilder builder;
    versions.clear();
    AddFile(AddVersion("2.0"), "a.txt", "a");
    AddFile(AddVersion("1.0"), "a.txt", "a");
    std::filesystem::remove(dir.hostPath("2.0_0"));
    builder.Versions = std::move(versions);
    EXPECT_EQ(RunVersionAnalysis(builder), 3200);
    EXPECT_NE(builder.GetErrorsText().find("Error 3200: File cannot be read: " + dir.winPath("2.0_0")),
              std::string::npos)
        << builder.GetErrorsText();
}

// Errors and warnings have separate counters. A build analyser made without a builder accepts
// notes and is never cancelled; one with a builder passes on the builder's own cancel state.
TEST(BuildVersionAnalyzer, ErrorsAndWarningsAreNumberedAndNothingNeedsABuilder) {
    ProgressBuilder builder;
    CBuildVersionAnalyzer build(&builder);
    build.Notify("warn", 0, 0, CVersionAnalyzer::kWarning);
    EXPECT_EQ(builder.WarningCount, 1);
    EXPECT_NE(builder.GetWarningsText().find("Warning 7200: warn"), std::string::npos);

    builder.Versions.push_back(std::make_unique<CPatchVersion>());
    EXPECT_EQ(RunVersionAnalysis(builder), 3200);
    // One failed run adds two errors: the analyser's reason, then a general line for the step.
    // Searching for the second from the position of the first checks their order too.
    EXPECT_EQ(builder.ErrorCount, 2);
    const std::string& errors = builder.GetErrorsText();
    const size_t first = errors.find("Error 3200: Nothing to do, only one version included.");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(errors.find("Error 3200: Error Analyzing versions", first), std::string::npos);

    CBuildVersionAnalyzer alone;
    EXPECT_TRUE(alone.Notify("x", 0, 0, CVersionAnalyzer::kError));
    EXPECT_FALSE(alone.IsCancelled());
    builder.cancel = true;
    EXPECT_TRUE(build.IsCancelled());
}

}  // namespace

namespace {

// Counts the digests taken, by file.
class DigestCountingAnalyzer : public CVersionAnalyzer {
public:
    // Keyed by FullName, because the same FileName occurs in several versions. The map has no
    // lock, so calls to ComputeDigest on this class must not overlap.
    std::map<std::string, int> digests;

protected:
    void ComputeDigest(CSetupFileData& entry) override {
        ++digests[entry.FullName];
        CVersionAnalyzer::ComputeDigest(entry);
    }
};

}  // namespace

TEST_F(AnalyzerFixture, EachFileIsDigestedOncePerAnalysis) {
    CPatchVersion* v3 = AddVersion("3.0");
    CPatchVersion* v2 = AddVersion("2.0");
    CPatchVersion* v1 = AddVersion("1.0");
    CSetupFileData* app = AddFile(v3, "app.exe", "app 3");
    CSetupFileData* same = AddFile(v3, "same.dll", "same");
    CSetupFileData* added = AddFile(v3, "added.txt", "added");
    AddFile(v2, "app.exe", "app 2");
    AddFile(v2, "same.dll", "same");
    AddFile(v1, "app.exe", "app 1");
    AddFile(v1, "same.dll", "same");
    // Copied before the analysis because same.dll's entry is destroyed when it is dropped, which
    // leaves the pointer "same" dangling.
    const std::string appPath = app->FullName, samePath = same->FullName, addedPath = added->FullName;

    DigestCountingAnalyzer counting;
    ASSERT_TRUE(counting.Analyze(&versions));
    // Newest files against two older versions, each digested once; every
    // older file once.
    EXPECT_EQ(counting.digests, (std::map<std::string, int>{
                                    {appPath, 1}, {samePath, 1}, {addedPath, 1},
                                    {dir.winPath("2.0_0"), 1}, {dir.winPath("2.0_1"), 1},
                                    {dir.winPath("1.0_0"), 1}, {dir.winPath("1.0_1"), 1}}));
    ASSERT_EQ(versions[0]->Files.size(), 2u);  // same.dll dropped
    EXPECT_EQ(versions[0]->Files[0]->Updates.size(), 2u);
    EXPECT_EQ(versions[0]->Files[1]->Updates.size(), 2u);  // added.txt missing twice

    // Outside an analysis every call reads the file again: a file changed
    // in between is seen.
    CSetupFileData* entry = versions[0]->Files[0].get();
    const std::string before = entry->MD5;
    WriteHostFile(dir.hostPath("3.0_0"), "app 3, rebuilt");
    // Removes the two records from the full analysis, so the count of two at the end comes from
    // the direct calls alone.
    entry->Updates.clear();
    ASSERT_TRUE(counting.AnalyzeFile(entry, versions[1].get()));
    EXPECT_NE(entry->MD5, before);
    ASSERT_TRUE(counting.AnalyzeFile(entry, versions[2].get()));
    // One digest from the full analysis and one from each of the two AnalyzeFile calls. A digest
    // kept after Analyze ended would leave this count lower and hide the rebuilt file.
    EXPECT_EQ(counting.digests[appPath], 3);
    EXPECT_EQ(entry->Updates.size(), 2u);
}

TEST_F(AnalyzerFixture, ManyFilesReadAheadInBatchesGiveTheOneThreadOutcome) {
    // Enough files for many batches: changed, equal, new, a name twice in
    // the newest version and twice in an older one (the first is its older
    // form), files of other folders, and a version out of the build.
    auto outcome = [&](unsigned threads) {
        ProgressBuilder builder;
        versions.clear();
        CPatchVersion* v3 = AddVersion("3.0");
        CPatchVersion* out = AddVersion("2.5");
        out->BuildEnabled = 0;
        CPatchVersion* v2 = AddVersion("2.0");
        CPatchVersion* v1 = AddVersion("1.0");
        for (int i = 0; i < 300; ++i) {
            const std::string name = "f" + std::to_string(i) + ".bin";
            const std::string dest = i % 7 ? "%AppFolder%" : "%AppFolder%\\sub";
            AddFile(v3, name, "newest " + std::to_string(i / 2), dest);
            AddFile(out, name, "out", dest);
            // Multiples of 3 are missing from 2.0, other odd numbers are equal there and other
            // even ones differ. For i = 5 both versions hold "newest 2", since 5 / 2 is 2, and 1.0
            // lacks the file, so its only record is for a missing file.
            if (i % 3) AddFile(v2, name, i % 2 ? "newest " + std::to_string(i / 2) : "older", dest);
            // Multiples of 11 get a capital F, as in "F11.bin", which must still match "f11.bin".
            // The bytes never equal those of the newest version, so 1.0 gives every numbered file
            // a reason to stay.
            if (i % 5) AddFile(v1, i % 11 ? name : "F" + name.substr(1), "oldest " + std::to_string(i % 4), dest);
            if (i % 50 == 0) {
                AddFile(v3, name, "twice " + std::to_string(i), dest);
                AddFile(v1, name, "second " + std::to_string(i), dest);
            }
        }
        builder.Versions = std::move(versions);
        builder.BuildThreads = threads;
        std::vector<std::string> lines{std::to_string(RunVersionAnalysis(builder)), builder.GetErrorsText()};
        for (const auto& f : builder.Versions[0]->Files) {
            std::string line = f->FileName + " " + f->Dest + " " + f->MD5;
            for (const auto& u : f->Updates) line += " " + u->OldFilePath + "=" + u->OldFileMD5;
            lines.push_back(line);
        }
        return lines;
    };
    const std::vector<std::string> one = outcome(1);
    ASSERT_EQ(one[0], "0");
    // Guards against a comparison of two nearly empty results, which would pass without showing
    // anything.
    EXPECT_GT(one.size(), 200u);
    for (unsigned threads : {2u, 8u}) EXPECT_EQ(outcome(threads), one) << threads << " threads";
}

TEST_F(AnalyzerFixture, DigestsComputedAheadOnThreadsGiveTheOneThreadOutcome) {
    // Changed, equal, new and unreadable files in three versions, analysed
    // on one thread and with the digests computed ahead on four.
    auto outcome = [&](unsigned threads, std::string& errors) {
        ProgressBuilder builder;
        versions.clear();
        CPatchVersion* v3 = AddVersion("3.0");
        CPatchVersion* v2 = AddVersion("2.0");
        CPatchVersion* v1 = AddVersion("1.0");
        for (int i = 0; i < 12; ++i) {
            const std::string name = "f" + std::to_string(i) + ".bin";
            AddFile(v3, name, "newest " + std::to_string(i));
            if (i % 3) AddFile(v2, name, i % 2 ? "newest " + std::to_string(i) : "older");
            if (i % 4) AddFile(v1, name, "oldest " + std::to_string(i));
        }
        // 1.0 lacks f0.bin, f4.bin and f8.bin, so its third entry, "1.0_2", is f3.bin. The run
        // therefore stops partway, with files before and after the unreadable one.
        std::filesystem::remove(dir.hostPath("1.0_2"));
        builder.Versions = std::move(versions);
        builder.BuildThreads = threads;
        const int32_t rc = RunVersionAnalysis(builder);
        errors = builder.GetErrorsText();
        std::vector<std::string> out{std::to_string(rc)};
        for (const auto& f : builder.Versions[0]->Files) {
            std::string line = f->FileName + " " + f->MD5;
            for (const auto& u : f->Updates) line += " " + u->OldFilePath + "=" + u->OldFileMD5;
            out.push_back(line);
        }
        return out;
    };
    std::string errors1, errors4;
    const std::vector<std::string> one = outcome(1, errors1);
    const std::vector<std::string> four = outcome(4, errors4);
    ASSERT_GT(one.size(), 1u);
    EXPECT_EQ(one[0], "3200");  // the unreadable older file stops the build
    EXPECT_NE(errors1.find("File cannot be read in version: 1.0"), std::string::npos) << errors1;
    // The lines include the digests of files after the stopping point, so work done ahead on four
    // threads must leave those entries just as one thread does.
    EXPECT_EQ(four, one);
    EXPECT_EQ(errors4, errors1);
}
