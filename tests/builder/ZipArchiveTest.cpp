/*
 * Builds real zip archives in a temporary directory and checks them from outside with the unzip
 * tool and its listings, and from inside with CZipEntryList and CZipMemoryExtractor. An input is
 * written through its host path, then handed to a CZipArchiveWriter in the winPath form; the
 * finished archive is inspected through the host path again. The usual order is SetArchiveName,
 * options, AddFile, then Create, where 0 means success. Create on an existing archive adds to it
 * unless SetStartNew is on, so several tests chain writers on one path. Tests of refused or
 * aborted runs compare what stands at the path before and after, since a failed Create must leave
 * it alone.
 */
#include "builder/ZipArchive.h"

#include "ZipTools.h"
#include "core/WindowSinks.h"
#include "support/TestContents.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace ziptools;

namespace {

// The text depends on n alone, so a test can call this again with the same n to get the expected
// bytes instead of keeping the input. The line number wraps at 97, which makes the content repeat
// and deflate well.
std::string Compressible(size_t n) {
    return qvtest::RepeatedLines(n, [](int i) {
        return "line " + std::to_string(i % 97) + " of some text that repeats\n";
    });
}

// googletest builds a new fixture object for each test, so every test starts with its own dir, and
// file names may be reused between tests without clashing.
class ZipArchiveTest : public ::testing::Test {
protected:
    // Writes through the host path but returns the winPath form, which is what AddFile takes, so
    // the call can stand directly inside AddFile. A failed write is recorded without stopping the
    // test; the Create that follows may then fail as well.
    std::string Put(const std::string& rel, const std::string& bytes) {
        EXPECT_TRUE(qvtest::WriteHostFile(dir.hostPath(rel), bytes));
        return dir.winPath(rel);
    }
    qvtest::TempDir dir;
};

// Catches the writer's progress hooks in plain vectors so that a test can look at the whole
// sequence after Create returns. The vectors have no lock, so the hooks must not run at the same
// time on several threads.
class RecordingWriter : public CZipArchiveWriter {
public:
    std::vector<int> major, minor;
    std::vector<std::string> status;
    // Has to point at the same integer that was given to SetAbortFlag, otherwise raising it has no
    // effect on the running Create. Left null, the class just records.
    int32_t* abortAt = nullptr;  // set to 1 at the first report

protected:
    // Raising the flag from inside the report makes the abort happen during Create at a repeatable
    // point, with no second thread or timing involved. Later reports set it to 1 again, which
    // changes nothing.
    void OnMajorProgress(int p) override {
        major.push_back(p);
        if (abortAt)
            *abortAt = 1;
    }
    void OnMinorProgress(int p) override { minor.push_back(p); }
    void OnStatusText(const std::string& t) override { status.push_back(t); }
};

} // namespace

// Checks clamping twice: through the getter, and through what the finished archive says about
// entries written at asked levels 12, -3 and the default.
TEST_F(ZipArchiveTest, LevelsAreClampedAndDeflationSubTypeFollowsThem) {
    CZipArchiveWriter w;
    EXPECT_EQ(w.CompressionLevel(), 5);
    // Values outside 0 to 9 move to the nearer end: -3 becomes 0 and 12 becomes 9, while 0, 1 and
    // 9 stay as asked.
    struct Case { int asked, level; } cases[] = {{-3, 0}, {0, 0}, {1, 1}, {9, 9}, {12, 9}};
    for (const auto& c : cases) {
        w.SetCompressionLevel(c.asked);
        EXPECT_EQ(w.CompressionLevel(), c.level) << c.asked;
    }

    std::string text = Compressible(200000);
    std::string a = Put("in/a.txt", text), b = Put("in/b.txt", text), c = Put("in/c.txt", text);
    std::string zip = dir.winPath("out.zip");
    w.SetArchiveName(zip);
    // 12 is clamped to 9, which the listing below shows as the deflation sub-type "maximum" for
    // a.txt and b.txt.
    w.SetCompressionLevel(12);
    w.AddFile(a);
    w.AddFile(b);
    ASSERT_EQ(w.Create(), 0) << w.LastError();

    // A second Create adds to the archive; a stored entry at level -3.
    CZipArchiveWriter w2;
    w2.SetArchiveName(zip);
    w2.SetCompressionLevel(-3);
    w2.AddFile(c);
    ASSERT_EQ(w2.Create(), 0) << w2.LastError();
    // No level is set here, so d.txt is written at the default of 5, listed as "normal". Its text
    // equals that of the other three files, so the level is what makes the listings differ.
    CZipArchiveWriter w3;
    w3.SetArchiveName(zip);
    w3.AddFile(Put("in/d.txt", text));
    ASSERT_EQ(w3.Create(), 0) << w3.LastError();

    ToolResult t = RunTool({"unzip", "-t", dir.hostPath("out.zip")});
    EXPECT_EQ(t.status, 0) << t.output;
    std::string host = dir.hostPath("out.zip");
    EXPECT_EQ(Field(ZipinfoEntry(host, "a.txt"), "compression sub-type (deflation)"), "maximum");
    EXPECT_EQ(Field(ZipinfoEntry(host, "b.txt"), "compression sub-type (deflation)"), "maximum");
    EXPECT_EQ(Field(ZipinfoEntry(host, "c.txt"), "compression method"), "none (stored)");
    EXPECT_EQ(Field(ZipinfoEntry(host, "d.txt"), "compression method"), "deflated");
    EXPECT_EQ(Field(ZipinfoEntry(host, "d.txt"), "compression sub-type (deflation)"), "normal");
    // Three separate Create calls made this archive, so the order shows that later runs append
    // after the entries already there.
    EXPECT_EQ(Names(host), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
}

TEST_F(ZipArchiveTest, AFileAddedAgainReplacesItsEntryWhateverTheCase) {
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        // The thread count is part of the name (r1.zip, r4.zip), so the second pass starts without
        // an archive instead of adding to the one from the first.
        std::string zip = dir.winPath("r" + std::to_string(threads) + ".zip");
        std::string host = dir.hostPath("r" + std::to_string(threads) + ".zip");
        CZipArchiveWriter first;
        first.SetArchiveName(zip);
        first.AddFile(Put("old/KEEP.TXT", "kept"));
        first.AddFile(Put("old/DATA.TXT", "old data"));
        ASSERT_EQ(first.Create(), 0) << first.LastError();

        CZipArchiveWriter again;
        again.SetArchiveName(zip);
        again.SetThreads(threads);
        again.AddFile(Put("new/Data.txt", "new data"));
        again.AddFile(Put("new/more.txt", "more"));
        ASSERT_EQ(again.Create(), 0) << again.LastError();

        // Three names and not four: DATA.TXT is gone and the entry now carries the new file's
        // spelling, Data.txt. KEEP.TXT, which was not added again, survives the rewrite.
        EXPECT_EQ(Names(host), (std::vector<std::string>{"KEEP.TXT", "Data.txt", "more.txt"}));
        EXPECT_EQ(RunTool({"unzip", "-p", host, "Data.txt"}).output, "new data");
        EXPECT_EQ(RunTool({"unzip", "-p", host, "KEEP.TXT"}).output, "kept");
    }
}

TEST_F(ZipArchiveTest, BareNamesWithBlanksAndNoFolderEntries) {
    std::string p = Put("some folder/deep dir/my file.txt", "hello world");
    CZipArchiveWriter w;
    w.SetArchiveName(dir.winPath("out dir.zip"));
    w.AddFile(p);
    // Even a single path is wrapped in quotes, because a path with blanks could not be told apart
    // from several items otherwise.
    EXPECT_EQ(w.JoinedItemList(), "\"" + p + "\"");
    // The count-and-character constructor is needed here: a string literal would end at its first
    // zero byte, and the file would be empty.
    w.AddFile(Put("x/second.bin", std::string(1000, '\0')));
    EXPECT_EQ(w.JoinedItemList().front(), '"');
    EXPECT_EQ(w.JoinedItemList().back(), '"');
    ASSERT_EQ(w.Create(), 0) << w.LastError();
    std::string host = dir.hostPath("out dir.zip");
    // The exact comparison also proves that no entries were made for "some folder/" or "deep
    // dir/"; an additional folder entry would make the vectors differ.
    EXPECT_EQ(Names(host), (std::vector<std::string>{"my file.txt", "second.bin"}));
    EXPECT_EQ(RunTool({"unzip", "-t", host}).status, 0);
    ToolResult cat = RunTool({"unzip", "-p", host, "my file.txt"});
    EXPECT_EQ(cat.output, "hello world");
}

// Encryption belongs to the entry and not to the archive: one writer with a password and a later
// one without share a file, and both kinds must stay readable.
TEST_F(ZipArchiveTest, EncryptedEntriesNextToAPlainOneAddedLater) {
    std::string zip = dir.winPath("enc.zip"), host = dir.hostPath("enc.zip");
    CZipArchiveWriter w;
    w.SetArchiveName(zip);
    w.SetCompressionLevel(9);
    w.SetPassword(true, "0a1b2c3d-secret");
    w.AddFile(Put("data.bin", Compressible(50000)));
    ASSERT_EQ(w.Create(), 0) << w.LastError();

    CZipArchiveWriter w2;
    w2.SetArchiveName(zip);
    w2.AddFile(Put("config.xml", "<config/>"));
    ASSERT_EQ(w2.Create(), 0) << w2.LastError();

    EXPECT_EQ(Field(ZipinfoEntry(host, "data.bin"), "file security status"), "encrypted");
    EXPECT_EQ(Field(ZipinfoEntry(host, "config.xml"), "file security status"), "not encrypted");
    // With the right password the whole archive passes, the plain entry included. The next two
    // checks show that a missing or wrong password fails; the wrong one is tried on data.bin
    // alone, so the plain entry plays no part in the result.
    EXPECT_EQ(RunTool({"unzip", "-P", "0a1b2c3d-secret", "-t", host}).status, 0);
    EXPECT_NE(RunTool({"unzip", "-t", host}).status, 0);
    EXPECT_NE(RunTool({"unzip", "-P", "wrong", "-t", host, "data.bin"}).status, 0);
    ToolResult plain = RunTool({"unzip", "-p", host, "config.xml"});
    EXPECT_EQ(plain.output, "<config/>");

    // Read back through our own extractor, with and without the password.
    CZipEntryList list;
    // The entry is stored as data.bin, so the upper-case spec also shows that matching ignores
    // case.
    ASSERT_EQ(list.ReadArchive(zip, "DATA.BIN", false), 0);
    ASSERT_EQ(list.Entries().size(), 1u);
    // The listed uncompressed size decides the buffer length, which the extractor needs in full:
    // the last check below offers one byte less, with the correct password, and must fail.
    std::vector<char> buf(list.Entries()[0].Size);
    CZipMemoryExtractor x;
    ASSERT_EQ(x.ExtractEntry(zip, "data.bin", buf.data(), buf.size(), "0a1b2c3d-secret"), 0) << x.LastError();
    EXPECT_EQ(std::string(buf.begin(), buf.end()), Compressible(50000));
    // The same extractor has just succeeded with this entry, so the missing password is the only
    // thing that changed.
    EXPECT_NE(x.ExtractEntry(zip, "data.bin", buf.data(), buf.size(), nullptr), 0);
    EXPECT_NE(x.ExtractEntry(zip, "data.bin", buf.data(), buf.size() - 1, "0a1b2c3d-secret"), 0);
}

TEST_F(ZipArchiveTest, ProgressAndAbort) {
    std::string zip = dir.winPath("p.zip");
    RecordingWriter w;
    w.SetArchiveName(zip);
    for (int i = 0; i < 4; ++i)
        w.AddFile(Put("f" + std::to_string(i) + ".txt", Compressible(300000)));
    ASSERT_EQ(w.Create(), 0) << w.LastError();
    ASSERT_FALSE(w.major.empty());
    EXPECT_EQ(w.major.back(), 100);
    ASSERT_FALSE(w.minor.empty());
    EXPECT_EQ(w.minor.back(), 100);
    // Minor progress covers the whole Create: over four files it must never fall back, as it would
    // if it restarted at 0 for each file. Equal neighbours are allowed.
    EXPECT_TRUE(std::is_sorted(w.minor.begin(), w.minor.end()));
    EXPECT_EQ(w.status.front(), "f0.txt");

    // An abort flag raised during Create fails it and leaves the earlier
    // archive as it was.
    std::string before = qvtest::ReadHostFile(dir.hostPath("p.zip"));
    int32_t flag = 0;
    RecordingWriter a;
    a.SetArchiveName(zip);
    a.SetAbortFlag(&flag);
    // Closes the loop: the first major report sets flag to 1, and the writer sees it through the
    // pointer given to SetAbortFlag.
    a.abortAt = &flag;
    a.AddFile(Put("late.txt", Compressible(300000)));
    EXPECT_NE(a.Create(), 0);
    EXPECT_FALSE(a.LastError().empty());
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("p.zip")), before);

    // Already raised: nothing is written at all.
    RecordingWriter b;
    b.SetArchiveName(dir.winPath("never.zip"));
    b.SetAbortFlag(&flag);
    // late.txt exists from the aborted run above and flag is still 1, so a failure here comes from
    // the flag and not from a missing input.
    b.AddFile(dir.winPath("late.txt"));
    EXPECT_NE(b.Create(), 0);
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("never.zip")));
}

TEST_F(ZipArchiveTest, ListEdgeCases) {
    std::string zip = dir.winPath("l.zip"), host = dir.hostPath("l.zip");
    // Two different files whose bare names, Patch.dat and PATCH.DAT, are equal once case is
    // ignored. They lie in separate folders, so the clash arises in the archive and not on disk.
    std::string one = Put("a/Patch.dat", "one"), other = Put("b/PATCH.DAT", "two");

    // Empty list: nothing written, the fixed code.
    CZipArchiveWriter empty;
    empty.SetArchiveName(zip);
    EXPECT_EQ(empty.JoinedItemList(), "");
    EXPECT_EQ(empty.Create(), kZipNothingToDo);
    EXPECT_EQ(empty.LastError(), "nothing to do");
    EXPECT_FALSE(qvtest::HostExists(host));

    // The same path twice (any case) is added once.
    CZipArchiveWriter rep;
    rep.SetArchiveName(zip);
    rep.AddFile(one);
    std::string upper = one;
    // toupper is undefined for negative values other than EOF, and plain char may be signed, hence
    // the cast to unsigned char first. The whole path is converted, folders included.
    for (auto& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    rep.AddFile(upper);
    rep.AddFile(one);
    ASSERT_EQ(rep.Create(), 0) << rep.LastError();
    EXPECT_EQ(Names(host), (std::vector<std::string>{"Patch.dat"}));

    // A path that differs only in case but names another file here is
    // another file: refused like any two files of one name.
    const std::string twin = Put("a/PATCH.DAT", "twin");
    CZipArchiveWriter cased;
    cased.SetArchiveName(dir.winPath("cased.zip"));
    cased.AddFile(one);
    cased.AddFile(twin);
    EXPECT_EQ(cased.Create(), kZipNameClash);
    EXPECT_NE(cased.LastError().find(twin), std::string::npos) << cased.LastError();
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("cased.zip")));

    // Two files with one bare name: refused, both named, nothing written.
    std::string before = qvtest::ReadHostFile(host);
    CZipArchiveWriter clash;
    clash.SetArchiveName(zip);
    // A valid file comes first, so the writer has something it could add before it meets the
    // clash. The byte comparison at the end shows that not even this one got in.
    clash.AddFile(Put("c/new.txt", "x"));
    clash.AddFile(one);
    clash.AddFile(other);
    EXPECT_EQ(clash.Create(), kZipNameClash);
    EXPECT_NE(clash.LastError().find(one), std::string::npos) << clash.LastError();
    EXPECT_NE(clash.LastError().find(other), std::string::npos) << clash.LastError();
    EXPECT_EQ(qvtest::ReadHostFile(host), before);

    // A missing input fails the whole Create.
    CZipArchiveWriter missing;
    missing.SetArchiveName(zip);
    // Again a good input precedes the bad one: a missing file must fail the run as a whole, not be
    // skipped while the rest is written.
    missing.AddFile(Put("c/present.txt", "x"));
    missing.AddFile(dir.winPath("nope.bin"));
    EXPECT_NE(missing.Create(), 0);
    EXPECT_NE(missing.LastError().find(dir.winPath("nope.bin")), std::string::npos) << missing.LastError();
    EXPECT_EQ(qvtest::ReadHostFile(host), before);
}

TEST_F(ZipArchiveTest, ProgressWindowsLentForACreate) {
    // Records positions and lets the test choose what IsLive answers. Any SetPos on a sink that
    // says it is not live shows up as an entry in positions.
    struct Bar : CProgressBarSink {
        bool live = true;
        std::vector<int> positions;
        bool IsLive() const override { return live; }
        void SetRange(int, int) override {}
        void SetPos(int p) override { positions.push_back(p); }
    } major, minor, dead;
    struct Text : CTextWindowSink {
        std::vector<std::string> texts;
        void SetText(const std::string& t) override { texts.push_back(t); }
    } status;
    dead.live = false;

    CZipArchiveWriter w;
    w.SetArchiveName(dir.winPath("w.zip"));
    for (int i = 0; i < 3; ++i)
        w.AddFile(Put("w" + std::to_string(i) + ".txt", Compressible(200000)));
    // The order is major bar, status text, minor bar. The sinks are lent by pointer and are locals
    // declared before the writers, so they outlive them.
    w.SetProgressWindows(&major, &status, &minor);
    ASSERT_EQ(w.Create(), 0) << w.LastError();
    ASSERT_FALSE(major.positions.empty());
    EXPECT_EQ(major.positions.back(), 100);
    EXPECT_TRUE(std::is_sorted(major.positions.begin(), major.positions.end()));
    ASSERT_FALSE(minor.positions.empty());
    EXPECT_EQ(minor.positions.back(), 100);
    // The status window gets each entry name once, in order.
    ASSERT_FALSE(status.texts.empty());
    EXPECT_EQ(status.texts.front(), "w0.txt");
    // adjacent_find returns end when no two neighbours are equal, so a name reported twice in a
    // row fails here.
    EXPECT_EQ(std::adjacent_find(status.texts.begin(), status.texts.end()), status.texts.end());

    // A window that is gone is left alone; taken away, none is touched.
    size_t shown = major.positions.size();
    CZipArchiveWriter again;
    again.SetArchiveName(dir.winPath("w2.zip"));
    again.AddFile(dir.winPath("w0.txt"));
    again.SetProgressWindows(&dead, nullptr, &dead);
    ASSERT_EQ(again.Create(), 0);
    EXPECT_TRUE(dead.positions.empty());
    // Lending major and then passing nulls must cancel the loan, so the Create below reports
    // nowhere. The writer keeps its name and file list, so it can run again as it is.
    again.SetProgressWindows(&major, nullptr, nullptr);
    again.SetProgressWindows(nullptr, nullptr, nullptr);
    ASSERT_EQ(again.Create(), 0);
    // w still had the three sinks from its first run. Reset has to drop them along with the old
    // settings; otherwise this Create would lengthen major.positions.
    w.Reset();
    w.SetArchiveName(dir.winPath("w3.zip"));
    w.AddFile(dir.winPath("w1.txt"));
    ASSERT_EQ(w.Create(), 0);
    EXPECT_EQ(major.positions.size(), shown);
}

TEST_F(ZipArchiveTest, StartNewDropsAnArchiveLeftBehind) {
    std::string zip = dir.winPath("s.zip"), host = dir.hostPath("s.zip");
    CZipArchiveWriter old;
    old.SetArchiveName(zip);
    old.AddFile(Put("stale.bin", "stale"));
    ASSERT_EQ(old.Create(), 0);
    CZipArchiveWriter w;
    w.SetArchiveName(zip);
    // Without this, Create would add to the existing archive and the listing would be stale.bin
    // followed by fresh.bin.
    w.SetStartNew(true);
    w.AddFile(Put("fresh.bin", "fresh"));
    ASSERT_EQ(w.Create(), 0) << w.LastError();
    EXPECT_EQ(Names(host), (std::vector<std::string>{"fresh.bin"}));
}

TEST_F(ZipArchiveTest, EntryListQuotingWildcardsAndLookup) {
    std::string zip = dir.winPath("e.zip");
    CZipArchiveWriter w;
    w.SetArchiveName(zip);
    // Level 0 stores the data, so the compressed size must equal the plain one; the size checks
    // below rely on that.
    w.SetCompressionLevel(0);
    w.AddFile(Put("My File.TXT", "12345"));
    w.AddFile(Put("other.bin", Compressible(10000)));
    ASSERT_EQ(w.Create(), 0);

    // Quotes around a spec are dropped, doubled ones too, and case is ignored. In "m?  file.txt"
    // the ? takes the "y", but two blanks then meet the single one in "My File.TXT", so nothing
    // matches.
    struct Case { const char* spec; size_t count; } cases[] = {
        {"my file.txt", 1}, {"\"My File.TXT\"", 1}, {"\"\"my file.txt\"\"", 1},
        {"*", 2}, {"*.bin", 1}, {"m?  file.txt", 0}, {"absent.txt", 0},
    };
    CZipEntryList list;
    for (const auto& c : cases) {
        // A spec that matches nothing still returns 0 with an empty list. The same list object
        // serves all cases, so each read must replace the earlier entries: if they piled up, the
        // second case would count 2 and not 1.
        ASSERT_EQ(list.ReadArchive(zip, c.spec, false), 0) << c.spec;
        EXPECT_EQ(list.Entries().size(), c.count) << c.spec;
    }
    ASSERT_EQ(list.ReadArchive(zip, "*", true), 0);
    // The returned pointer is used only before Clear empties the list; do not read through e or o
    // after that.
    const CZipEntryInfo* e = list.FindEntry("MY FILE.txt");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Name, "My File.TXT");
    EXPECT_EQ(e->Size, 5u);
    EXPECT_EQ(e->CompressedSize, 5u);
    const CZipEntryInfo* o = list.FindEntry("other.bin");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->CompressedSize, o->Size);  // stored at level 0
    EXPECT_EQ(list.FindEntry("nothing"), nullptr);
    list.Clear();
    EXPECT_TRUE(list.Entries().empty());

    // An archive that cannot be found is an error with a message, unlike a spec without matches,
    // which succeeds above.
    EXPECT_NE(list.ReadArchive(dir.winPath("missing.zip"), "*", false), 0);
    EXPECT_FALSE(list.LastError().empty());
}

// The last file added to an archive left open is written with the others,
// once: the archive is what a second writer adding the file to the written
// archive made (names in order, the file in the place of an entry of its
// name, its level, unencrypted beside encrypted entries), and until it is
// written the path holds what it held. Dropped, the archive leaves nothing.
TEST_F(ZipArchiveTest, ALastFileAddedToTheOpenArchiveIsWrittenWithTheOthersOnce) {
    const std::string a = Put("in/a.txt", Compressible(3000)), b = Put("in/b.bin", Compressible(20000));
    const std::string extra = Put("in/extra.dat", Compressible(5000));
    const std::string twin = Put("other/A.TXT", "the same name as a.txt");
    // last is the path given to AddLastFile, and lastHost is the same file's host path, from which
    // the expected content is read.
    struct Case {
        const char* name;
        std::string last;
        std::string lastHost;
        unsigned threads;
    } cases[] = {
        {"a new name after the others", extra, dir.hostPath("in/extra.dat"), 1},
        {"a new name, compressed ahead", extra, dir.hostPath("in/extra.dat"), 4},
        {"an entry's name, in its place", twin, dir.hostPath("other/A.TXT"), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ways of building must start from equal settings to be comparable, so they share
        // this setup. SetStartNew matters because the loop reuses twice.zip and once.zip, and the
        // archive of the previous case must not be added to.
        auto first = [&](CZipArchiveWriter& w, const std::string& zip) {
            w.SetArchiveName(dir.winPath(zip));
            w.SetCompressionLevel(9);
            w.SetStartNew(true);
            w.SetThreads(c.threads);
            w.SetPassword(true, "pw");
            w.AddFile(a);
            w.AddFile(b);
        };
        // Written, then the file added by a second writer (which cannot
        // replace an entry of an encrypted archive: the place is checked
        // on its own then).
        const bool replaces = c.last == twin;
        CZipArchiveWriter w1;
        first(w1, "twice.zip");
        ASSERT_EQ(w1.Create(), 0) << w1.LastError();
        CZipArchiveWriter w2;
        w2.SetArchiveName(dir.winPath("twice.zip"));
        // This writer sets neither level nor password, so its entry is unencrypted at the default
        // level 5, matching AddLastFile(c.last, 5) below. In the replacing case extra stands in
        // for twin and gives an entry whose method can be compared.
        w2.AddFile(replaces ? extra : c.last);
        ASSERT_EQ(w2.Create(), 0) << w2.LastError();

        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("once.zip"), "left by an earlier run"));
        CZipArchiveWriter w;
        first(w, "once.zip");
        // Has to be set before Create, which then returns 0 with the archive still open and the
        // path untouched. AddLastFile is the call that puts the archive in place and closes it.
        w.SetLeaveOpen(true);
        ASSERT_EQ(w.Create(), 0) << w.LastError();
        EXPECT_TRUE(w.IsOpen());
        EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("once.zip")), "left by an earlier run");
        ASSERT_EQ(w.AddLastFile(c.last, 5), 0) << w.LastError();
        EXPECT_FALSE(w.IsOpen());

        const std::string once = dir.hostPath("once.zip"), twice = dir.hostPath("twice.zip");
        const std::string lastName = replaces ? "A.TXT" : "extra.dat";
        if (replaces) {
            // A.TXT comes first, where a.txt was. Removing the old entry and appending the new one
            // would give b.bin, A.TXT instead.
            EXPECT_EQ(Names(once), (std::vector<std::string>{"A.TXT", "b.bin"}));
            EXPECT_EQ(Field(ZipinfoEntry(once, "A.TXT"), "compression method"),
                      Field(ZipinfoEntry(twice, "extra.dat"), "compression method"));
        } else {
            EXPECT_EQ(Names(once), Names(twice));
        }
        for (const std::string& name : Names(twice)) {
            if (replaces)
                break;
            SCOPED_TRACE(name);
            const std::string x = ZipinfoEntry(once, name), y = ZipinfoEntry(twice, name);
            for (const char* field : {"compression method", "file security status", "32-bit CRC value (hex)",
                                      "compressed size", "uncompressed size"})
                EXPECT_EQ(Field(x, field), Field(y, field)) << field;
        }
        // The writer was given a password, yet the last file must stay unencrypted; the plain
        // unzip -p below reads it without one.
        EXPECT_EQ(Field(ZipinfoEntry(once, lastName), "file security status"), "not encrypted");
        EXPECT_EQ(RunTool({"unzip", "-P", "pw", "-tq", once}).status, 0);
        EXPECT_EQ(RunTool({"unzip", "-p", once, lastName}).output, qvtest::ReadHostFile(c.lastHost));
    }

    // A last file larger than a chunk, deflated ahead in chunks.
    {
        const std::string big = Put("in/big.dat", Compressible(60000));
        CZipArchiveWriter w;
        w.SetArchiveName(dir.winPath("big.zip"));
        w.SetCompressionLevel(9);
        w.SetStartNew(true);
        w.SetThreads(4);
        w.AddFile(a);
        w.SetLeaveOpen(true);
        ASSERT_EQ(w.Create(), 0) << w.LastError();
        ASSERT_EQ(w.AddLastFile(big, 5), 0) << w.LastError();
        EXPECT_EQ(Names(dir.hostPath("big.zip")), (std::vector<std::string>{"a.txt", "big.dat"}));
        EXPECT_EQ(RunTool({"unzip", "-tq", dir.hostPath("big.zip")}).status, 0);
        // Compared inside EXPECT_TRUE so that a mismatch does not print both 60000-character
        // texts.
        EXPECT_TRUE(RunTool({"unzip", "-p", dir.hostPath("big.zip"), "big.dat"}).output == Compressible(60000));
        EXPECT_FALSE(qvtest::HostExists(dir.hostPath("big.zip.part1")));
    }

    // Dropped (or never given its last file): nothing written, nothing left.

    {
        // The inner braces matter: both writers are destroyed at the closing one, so the checks
        // after it also cover what their destructors leave behind.
        CZipArchiveWriter w;
        w.SetArchiveName(dir.winPath("dropped.zip"));
        w.SetStartNew(true);
        w.SetThreads(4);
        w.SetCompressionLevel(9);
        w.AddFile(a);
        w.SetLeaveOpen(true);
        ASSERT_EQ(w.Create(), 0) << w.LastError();
        w.Discard();
        // After Discard there is no open archive to add to, so the call is refused with
        // kZipNothingToDo and writes nothing.
        EXPECT_EQ(w.AddLastFile(extra, 5), kZipNothingToDo);
        // This writer gets neither a last file nor a Discard; going out of scope with the archive
        // open must have the same effect as dropping it.
        CZipArchiveWriter never;
        never.SetArchiveName(dir.winPath("never.zip"));
        never.SetThreads(4);
        never.SetCompressionLevel(9);
        never.AddFile(a);
        never.SetLeaveOpen(true);
        ASSERT_EQ(never.Create(), 0) << never.LastError();
    }
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("dropped.zip")));
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("never.zip")));
    for (const char* zip : {"dropped.zip", "never.zip"})
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(qvtest::HostExists(dir.hostPath(std::string(zip) + ".part" + std::to_string(i)))) << zip;
}

// A new archive is written through a buffer of its own: byte for byte what
// libzip's own file output makes of the same files (entries larger than
// the buffer among them, compressed there or ahead), and a write stopped
// part way leaves whatever stood at the path as it was and no file beside.
TEST_F(ZipArchiveTest, ANewArchiveIsWhatLibzipWritesAndAStoppedOneLeavesNothing) {
    std::vector<std::string> files;
    // Sizes grow from 50 to 1493 (50 + 37 * 39), giving many small entries. The 5 MiB noise file
    // goes in at index 7, so a large entry has small ones on both sides.
    for (int i = 0; i < 40; ++i)
        files.push_back(Put("in/t" + std::to_string(i) + ".txt", Compressible(50 + 37 * i)));
    files.insert(files.begin() + 7, Put("in/noise.bin", qvtest::Noise(5u << 20, 3)));
    files.push_back(Put("in/text.txt", Compressible(300000)));
    // The writer is local to the lambda, so it is already destroyed when a caller inspects the
    // directory. One pointer serves as both the abort flag and the hook's target; null, the
    // default, means the run is not stopped.
    auto write = [&](const std::string& zip, bool startNew, unsigned threads, int32_t* abortAt = nullptr,
                     bool keep = false) {
        RecordingWriter w;
        if (keep)
            w.SetStreamCache(dir.winPath("cache"));
        w.SetArchiveName(dir.winPath(zip));
        w.SetCompressionLevel(9);
        w.SetStartNew(startNew);
        w.SetThreads(threads);
        w.SetAbortFlag(abortAt);
        w.abortAt = abortAt;
        for (const auto& f : files)
            w.AddFile(f);
        return w.Create();
    };
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        // libzip's own output: a path where nothing stands, not started new.
        ASSERT_EQ(write("libzip.zip", false, threads), 0);
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("new.zip"), "an older archive"));
        ASSERT_EQ(write("new.zip", true, threads), 0);
        EXPECT_TRUE(qvtest::ReadHostFile(dir.hostPath("new.zip")) == qvtest::ReadHostFile(dir.hostPath("libzip.zip")));
        EXPECT_EQ(RunTool({"unzip", "-tq", dir.hostPath("new.zip")}).status, 0);

        // Stopped at the first progress report (while the entries are
        // written, or compressed ahead, their streams being kept): the
        // older archive stays.
        std::filesystem::create_directories(dir.hostPath("cache"));
        for (bool keep : {false, true}) {
            // Declared inside the loop because a stopped run leaves it at 1, and a run that starts
            // with a raised flag would fail before reaching its first report.
            int32_t flag = 0;
            ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("stopped.zip"), "an older archive"));
            EXPECT_NE(write("stopped.zip", true, threads, &flag, keep), 0);
            EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("stopped.zip")), "an older archive");
        }
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.host()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        // directory_iterator gives no fixed order, hence the sort. The list is exact, so a
        // leftover part file of any name would show up. kept.zip is made after this check and
        // removed again, so that the second pass finds the same five names.
        EXPECT_EQ(names, (std::vector<std::string>{"cache", "in", "libzip.zip", "new.zip", "stopped.zip"}));
        // A kept stream is whole or not there.
        ASSERT_EQ(write("kept.zip", true, threads, nullptr, true), 0);
        EXPECT_TRUE(qvtest::ReadHostFile(dir.hostPath("kept.zip")) == qvtest::ReadHostFile(dir.hostPath("new.zip")));
        std::filesystem::remove(dir.hostPath("kept.zip"));
        std::filesystem::remove(dir.hostPath("libzip.zip"));
    }
}
