/*
 * Checks file records, the list that scans folders into them, the status lookup and the path
 * helpers, mostly on real files in temporary folders. SetFromPath fills a record, which then
 * carries its own checksum state, so checksum calls on one record build on each other. A list is
 * filled through AddRecord or through AddDirectory, which walks a tree and reports by return
 * value, counter, text windows and warnings. Expected dates, CRCs and sums are fixed numbers or
 * are worked out in the test, partly with zlib.
 */
#include "core/FileInfoList.h"
#include "core/FileInfoRecord.h"
#include "core/FileStatus.h"
#include "core/PathHelpers.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace qv::platform;
using qvtest::ScopedEnv;
using qvtest::ScopedTimeZone;
using qvtest::TempDir;
using qvtest::WriteHostFile;

namespace {

// scope is built with the address of services, so services is declared first and destroyed last.
// Copying or moving the object would leave scope pointing at the old one.
struct ScopedPump {
    RecordingServices services;
    ScopedServices scope{&services};
    explicit ScopedPump(std::function<void(PumpMode)> h) { services.onPump = std::move(h); }
};

struct RecordingText : CTextWindowSink {
    std::vector<std::string> texts;
    void SetText(const std::string& t) override { texts.push_back(t); }
};

// ts[0] is the access time and ts[1] the modification time, so both are set. ASSERT_EQ returns
// from this helper alone, and the calling test carries on after a failure.
void SetMTime(const std::string& host, time_t t) {
    timespec ts[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), ts, 0), 0);
}

// base has to end in a backslash for the remainder to be a relative path. A path outside base is
// kept whole, so it stands out in a failed comparison.
std::vector<std::string> Paths(const CFileInfoList& list, const std::string& base) {
    std::vector<std::string> r;
    for (int i = 0; i < list.GetSize(); ++i) {
        std::string p = list.GetAt(i)->m_path;
        r.push_back(p.compare(0, base.size(), base) == 0 ? p.substr(base.size()) : p);
    }
    return r;
}

// The tag tells records with equal sort keys apart once they are in a list.
CFileInfoRecord Rec(const std::string& path, uint64_t size, int tag) {
    CFileInfoRecord r;
    r.m_path = path;
    r.m_size = size;
    r.m_tag = tag;
    return r;
}

// The test tree of the scans:
//   .hidden A.TXT b.txt noext x.dat  Sub0/e.txt  sub1/c.txt sub1/deep/d.txt  sub2/
void MakeTree(const TempDir& t) {
    // WriteHostFile makes the folders on the way, so only the empty sub2 needs a mkdir. Eight
    // files and four folders give the 12 records of a full scan.
    for (const char* f : {".hidden", "A.TXT", "b.txt", "noext", "x.dat", "Sub0/e.txt", "sub1/c.txt", "sub1/deep/d.txt"})
        ASSERT_TRUE(WriteHostFile(t.hostPath(f), f));
    ASSERT_EQ(mkdir(t.hostPath("sub2").c_str(), 0755), 0);
}

} // namespace

TEST(FileInfoRecord, PathParts) {
    // The extension starts at the last dot of the file name, so "file.tar.gz" splits into
    // "file.tar" and ".gz", ".profile" is all extension, and the dot in the folder a.b does not
    // count. A share path has no drive; server and share belong to the directory. The parts must
    // join up again to the original path.
    struct { const char* path; const char* drive; const char* dir; const char* title; const char* ext; } cases[] = {
        {"C:\\dir\\sub\\file.tar.gz", "C:", "\\dir\\sub\\", "file.tar", ".gz"},
        {"\\\\srv\\share\\a.txt", "", "\\\\srv\\share\\", "a", ".txt"},
        {"C:\\a.b\\noext", "C:", "\\a.b\\", "noext", ""},
        {"C:\\x\\.profile", "C:", "\\x\\", "", ".profile"},
        {"C:file", "C:", "", "file", ""},
        {"", "", "", "", ""},
    };
    for (auto& c : cases) {
        CFileInfoRecord r;
        r.m_path = c.path;
        EXPECT_EQ(r.GetDrive(), c.drive) << c.path;
        EXPECT_EQ(r.GetDirectory(), c.dir) << c.path;
        EXPECT_EQ(r.GetFileTitle(), c.title) << c.path;
        EXPECT_EQ(r.GetExtension(), c.ext) << c.path;
        EXPECT_EQ(r.GetFileName(), std::string(c.title) + c.ext);
        EXPECT_EQ(r.GetDriveAndDirectory(), std::string(c.drive) + c.dir);
    }
}

TEST(FileInfoRecord, NewRecordAndSetFromPath) {
    // The clock is read on both sides of the constructor, so the default times can be checked
    // against a range instead of one exact second.
    int32_t before = CurrentTime32();
    CFileInfoRecord r;
    int32_t after = CurrentTime32();
    EXPECT_EQ(r.m_attributes, 0xFFFFFFFFu);
    EXPECT_EQ(r.m_crc, 0xFFFFFFFFu);
    EXPECT_TRUE(r.m_path.empty());
    for (int32_t t : {r.m_creationTime, r.m_lastAccessTime, r.m_lastWriteTime}) {
        EXPECT_GE(t, before);
        EXPECT_LE(t, after);
    }

    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("dir/Setup.exe"), "12345"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("dir/readme.txt"), "1"));
    SetMTime(t.hostPath("dir/Setup.exe"), 1000000000);
    ASSERT_TRUE(r.SetFromPath(t.winPath("DIR\\setup.EXE"), 7));
    // The folder as given, the name as stored.
    EXPECT_EQ(r.m_path, t.winPath("DIR\\Setup.exe"));
    EXPECT_EQ(r.m_size, 5u);
    EXPECT_EQ(r.m_attributes, kFileAttributeArchive);
    EXPECT_EQ(r.m_lastWriteTime, 1000000000);
    EXPECT_EQ(r.m_tag, 7);
    ASSERT_TRUE(r.SetFromPath(t.winPath("dir\\*.*")));
    // The order ignores case: by bytes, the S of Setup.exe (0x53) would come before the r of
    // readme.txt (0x72).
    EXPECT_EQ(r.GetFileName(), "readme.txt");  // first in listing order

    CFileInfoRecord before2 = r;
    // A failed lookup must leave the record as it was, here still describing readme.txt.
    EXPECT_FALSE(r.SetFromPath(t.winPath("dir\\missing.txt")));
    EXPECT_EQ(r.m_path, before2.m_path);
    EXPECT_EQ(r.m_size, before2.m_size);
}

TEST(FileInfoRecord, TimesThroughLocalCalendarClamped) {
    {
        ScopedTimeZone tz("UTC");
        // 2038-01-01 02:00 becomes 2037-01-01 02:00. Only the year changes, which takes off 365
        // days, or 31536000 seconds.
        EXPECT_EQ(FileTimeToTime32(UnixToFileTime(2145924000)), 2114388000);  // 2038 -> 2037
        // From 2050 back to 2037 is 13 years with three leap days (2040, 2044, 2048): 4748 days,
        // or 410227200 seconds.
        EXPECT_EQ(FileTimeToTime32(UnixToFileTime(2538907200)), 2128680000);  // 2050-06-15 12:00 -> the same day of 2037
        EXPECT_EQ(FileTimeToTime32(UnixToFileTime(-616852800)), -616852800);  // 1950 stays
        // Read before the conversions, so a result that falls back to the current time cannot be
        // smaller.
        int32_t now = CurrentTime32();
        // 1899 is clamped to 1900, which 32 bits cannot hold: the current time stays.
        EXPECT_GE(FileTimeToTime32(UnixToFileTime(-2240524800)), now);
        EXPECT_GE(FileTimeToTime32(~0ULL), now);
    }
    {
        ScopedTimeZone ny("America/New_York");
        EXPECT_EQ(FileTimeToTime32(UnixToFileTime(1000000000)), 1000000000);
        // 2038-01-01 02:00 UTC is still 2037 in New York: nothing to clamp.
        EXPECT_EQ(FileTimeToTime32(UnixToFileTime(2145924000)), 2145924000);
    }
}

TEST(FileInfoList, AddRecordSortModes) {
    // A record goes in front of those with an equal key, ascending or descending: tag 4 lands
    // before tag 1. The size 1 << 33 would be 0 if it were cut to 32 bits and would then sort
    // among the smallest. An unknown mode such as 7 appends.
    struct Case { int mode; std::vector<CFileInfoRecord> in; std::vector<int> tags; } cases[] = {
        {CFileInfoList::kPathAscending, {Rec("b", 0, 1), Rec("a", 0, 2), Rec("c", 0, 3), Rec("b", 0, 4)}, {2, 4, 1, 3}},
        {CFileInfoList::kPathDescending, {Rec("b", 0, 1), Rec("a", 0, 2), Rec("c", 0, 3), Rec("b", 0, 4)}, {3, 4, 1, 2}},
        {CFileInfoList::kPathAscending, {Rec("b", 0, 1), Rec("B", 0, 2), Rec("a", 0, 3)}, {2, 3, 1}},  // bytes, case counts
        {CFileInfoList::kSizeAscending, {Rec("x", 5, 1), Rec("x", 1ULL << 33, 2), Rec("x", 0, 3), Rec("x", 5, 4)}, {3, 4, 1, 2}},
        {CFileInfoList::kSizeDescending, {Rec("x", 5, 1), Rec("x", 1ULL << 33, 2), Rec("x", 0, 3), Rec("x", 5, 4)}, {2, 4, 1, 3}},
        {CFileInfoList::kAppend, {Rec("b", 2, 1), Rec("a", 1, 2), Rec("c", 3, 3)}, {1, 2, 3}},
        {7, {Rec("b", 2, 1), Rec("a", 1, 2)}, {1, 2}},
    };
    for (auto& c : cases) {
        CFileInfoList list;
        for (auto& r : c.in) list.AddRecord(r, c.mode);
        std::vector<int> tags;
        for (int i = 0; i < list.GetSize(); ++i) tags.push_back(list.GetAt(i)->m_tag);
        EXPECT_EQ(tags, c.tags) << "mode " << c.mode;
    }
    CFileInfoList list;
    list.AddRecord(Rec("b", 0, 1), CFileInfoList::kPathAscending);
    // The return value is the index the record was put at: 0 before "b", 2 after "a" and "b".
    EXPECT_EQ(list.AddRecord(Rec("a", 0, 2), CFileInfoList::kPathAscending), 0);
    EXPECT_EQ(list.AddRecord(Rec("c", 0, 3), CFileInfoList::kPathAscending), 2);
}

TEST(FileInfoList, SetSize) {
    CFileInfoList list;
    list.AddRecord(Rec("a", 1, 1), 0);
    // Growing keeps the existing record and fills the new slots with fresh ones, recognisable by
    // the attributes 0xFFFFFFFF. The second argument sets m_growStep, and the calls without it
    // below leave that value alone.
    list.SetSize(3, 0);
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list.m_growStep, 0);
    EXPECT_EQ(list.GetAt(0)->m_path, "a");
    EXPECT_EQ(list.GetAt(2)->m_attributes, 0xFFFFFFFFu);
    list.SetSize(1);
    EXPECT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list.m_growStep, 0);
    list.SetSize(0);
    EXPECT_EQ(list.GetSize(), 0);
}

TEST(FileInfoList, ScanOrderAndMasks) {
    TempDir t;
    MakeTree(t);
    const std::string base = t.win() + "\\";
    CFileInfoList list;
    std::atomic<int32_t> counter{0};
    // The first true turns on recursion and the second asks for folder records; 0 is the sort
    // mode. The return value and the counter both count folders as well as files.
    int n = list.AddDirectory(t.win() + "\\\\", "*.*", true, 0, true, nullptr, &counter);
    // Depth first, each folder's record before its contents, a folder's own
    // files after its subfolders; "*.*" takes the file without extension.
    std::vector<std::string> expected = {"Sub0", "Sub0\\e.txt", "sub1", "sub1\\deep", "sub1\\deep\\d.txt", "sub1\\c.txt",
                                         "sub2", ".hidden", "A.TXT", "b.txt", "noext", "x.dat"};
    EXPECT_EQ(Paths(list, base), expected);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(counter.load(), 12);
    for (int i = 0; i < list.GetSize(); ++i) {
        bool isFolder = (list.GetAt(i)->m_attributes & kFileAttributeDirectory) != 0;
        const std::string& p = expected[static_cast<size_t>(i)];
        EXPECT_EQ(isFolder, p == "Sub0" || p == "sub1" || p == "sub1\\deep" || p == "sub2") << p;
    }

    // One, several or no trailing backslashes: the same folder.
    for (std::string folder : {t.win(), t.win() + "\\", t.win() + "\\\\\\"}) {
        CFileInfoList l;
        EXPECT_EQ(l.AddDirectory(folder, "*.txt"), 2) << folder;
        EXPECT_EQ(Paths(l, base), (std::vector<std::string>{"A.TXT", "b.txt"}));
    }
    CFileInfoList l;
    // The mask ignores case and applies to files alone: Sub0, sub1 and deep are entered although
    // their names do not match. Without the folder argument they get no records of their own.
    EXPECT_EQ(l.AddDirectory(t.win(), "*.TXT", true), 5);
    EXPECT_EQ(Paths(l, base), (std::vector<std::string>{"Sub0\\e.txt", "sub1\\deep\\d.txt", "sub1\\c.txt", "A.TXT", "b.txt"}));

    CFileInfoList sorted;
    // A sort mode orders the list as a whole and not folder by folder, so x.dat from the root
    // comes ahead of everything in the subfolders.
    sorted.AddDirectory(t.win(), "*", true, CFileInfoList::kPathDescending);
    EXPECT_EQ(Paths(sorted, base).front(), "x.dat");
    EXPECT_EQ(Paths(sorted, base).back(), ".hidden");

    CFileInfoList none;
    EXPECT_EQ(none.AddDirectory(t.winPath("missing"), "*", true), 0);
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(FileInfoList, CancelStopsBeforeTheFilesAtEveryLevel) {
    TempDir t;
    MakeTree(t);
    std::atomic<int32_t> cancel{0};
    int pumps = 0;
    // The root's folder pass pumps once per entry: .hidden A.TXT b.txt noext Sub0 ...
    ScopedPump pump([&](PumpMode) {
        if (++pumps == 5) cancel = 1;
    });
    CFileInfoList list;
    int n = list.AddDirectory(t.win(), "*.*", true, 0, true, &cancel);
    // The flag goes up at the fifth entry, Sub0. Its record is in the list, but e.txt inside it is
    // not, nor are the root's own files, which would only come after the subfolders.
    EXPECT_EQ(Paths(list, t.win() + "\\"), (std::vector<std::string>{"Sub0"}));
    EXPECT_EQ(n, 1);

    pumps = 0;
    cancel = 0;
    CFileInfoList quiet;
    quiet.m_noPump = 1;
    // The flag is passed again, but with m_noPump set the callback that would raise it does not
    // run, so the scan is complete.
    EXPECT_EQ(quiet.AddDirectory(t.win(), "*.*", true, 0, true, &cancel), 12);
    EXPECT_EQ(pumps, 0);
}

TEST(FileInfoList, ProgressWindowsShowShortenedPaths) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("a.txt"), "1"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("b.txt"), "1"));
    RecordingText folder, file;
    int pumps = 0;
    ScopedPump pump([&](PumpMode) { ++pumps; });
    CFileInfoList list;
    list.m_folderWindow = &folder;
    list.m_fileWindow = &file;
    list.AddDirectory(t.win(), "*.txt");
    ASSERT_EQ(folder.texts.size(), 1u);
    // The folder window shows the folder with "*" and not the mask that was asked for.
    EXPECT_EQ(folder.texts[0], ShortenPathForDisplay(t.win() + "\\*", 47));
    ASSERT_EQ(file.texts.size(), 2u);
    EXPECT_EQ(file.texts[1], ShortenPathForDisplay(t.winPath("b.txt"), 47));
    EXPECT_LE(file.texts[1].size(), 47u);
    EXPECT_EQ(pumps, 4);  // once per entry of the folder pass, once per file shown
}

TEST(FileInfoList, ALinkBackUpIsNotEnteredAndWarnsOncePerScan) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("d/f.txt"), "x"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("d/sub/g.txt"), "x"));
    // Link targets are relative to the link's own folder: ".." in d/sub is d, and "." is d/sub
    // itself. side leads to sub from outside, so it is scanned as a second copy and g.txt is
    // counted twice.
    ASSERT_EQ(symlink("..", t.hostPath("d/sub/back").c_str()), 0);  // d again
    ASSERT_EQ(symlink(".", t.hostPath("d/sub/self").c_str()), 0);
    ASSERT_EQ(symlink("sub", t.hostPath("d/side").c_str()), 0);  // a second way in, no loop
    RecordingServices services;
    ScopedServices scope(&services);
    for (int scan = 1; scan <= 2; ++scan) {
        CFileInfoList list;
        EXPECT_EQ(list.AddDirectory(t.winPath("d"), "*.txt", true), 3);
        EXPECT_EQ(Paths(list, t.winPath("d") + "\\"), (std::vector<std::string>{"side\\g.txt", "sub\\g.txt", "f.txt"}));
        // services outlives both scans and keeps collecting, so the total equals the scan number.
        // Four links lead back in each scan, two under side and two under sub, but only the first,
        // side\back, is reported.
        ASSERT_EQ(services.warnings.size(), static_cast<size_t>(scan)) << "one warning per scan";
        EXPECT_EQ(services.warnings.back(), "\"" + t.winPath("d\\side\\back") +
                                                "\" is not scanned: it leads back into a folder the scan is already in");
    }
    // Folder records stop at the loop as well.
    CFileInfoList folders;
    // The links that lead back get a folder record themselves; only their contents are left out.
    folders.AddDirectory(t.winPath("d"), "*", true, 0, true);
    EXPECT_EQ(Paths(folders, t.winPath("d") + "\\"),
              (std::vector<std::string>{"side", "side\\back", "side\\self", "side\\g.txt", "sub", "sub\\back",
                                        "sub\\self", "sub\\g.txt", "f.txt"}));
}

TEST(FileInfoList, ASubfolderPastTheLengthLimitIsLeftOutWithAWarning) {
    TempDir t;
    const std::string dir = t.winPath("d") + "\\";
    // The lengths below are unsigned differences and would wrap round if dir were longer than 255
    // characters.
    ASSERT_LT(dir.size(), 200u);
    // The folder paths come out at exactly 255 and 256 characters, one on each side of the limit.
    // With a backslash, a.t in the longer permitted folder makes 255 + 1 + 3 = 259 and a.txt makes
    // 261.
    const std::string longest(255 - dir.size(), 'x'), tooLong(256 - dir.size(), 'y');
    // In the longest folder a file's whole path fits with a name of three
    // characters (259); a longer name reaches the limit and the listing leaves
    // it out.
    ASSERT_TRUE(WriteHostFile(t.hostPath("d/" + longest + "/a.t"), "x"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("d/" + longest + "/a.txt"), "x"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("d/" + tooLong + "/a.txt"), "x"));
    RecordingServices services;
    ScopedServices scope(&services);
    CFileInfoList list;
    EXPECT_EQ(list.AddDirectory(t.winPath("d"), "*", true, 0, true), 2);
    // The folder that is too long gets no record, and as it is not entered, its a.txt causes no
    // listing warning either.
    EXPECT_EQ(Paths(list, dir), (std::vector<std::string>{longest, longest + "\\a.t"}));
    const std::string scanWarning =
        "\"" + dir + tooLong + "\" is left out of the folder scan: its path is longer than 255 characters";
    const std::string listingWarning = "\"" + dir + longest +
                                       "\\a.txt\" is left out of the folder listing: its path has 261 characters, 259 "
                                       "at most are allowed";
    EXPECT_EQ(std::count(services.warnings.begin(), services.warnings.end(), scanWarning), 1);
    // The listing warning may come more than once in a scan, while the scan warning has to come
    // exactly once.
    EXPECT_GE(std::count(services.warnings.begin(), services.warnings.end(), listingWarning), 1);
    for (const std::string& w : services.warnings) EXPECT_TRUE(w == scanWarning || w == listingWarning) << w;
}

TEST(FileStatusHelpers, GetFileStatus) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("f.bin"), "123"));
    ASSERT_EQ(chmod(t.hostPath("f.bin").c_str(), 0444), 0);
    SetMTime(t.hostPath("f.bin"), 1200000000);
    CFileStatus st;
    ASSERT_TRUE(GetFileStatus(t.winPath("F.BIN"), st));
    // The name is returned as it was asked for and not as it is stored, unlike the name
    // SetFromPath puts in a record.
    EXPECT_EQ(st.m_szFullName, t.winPath("F.BIN"));
    EXPECT_EQ(st.m_size, 3u);
    EXPECT_EQ(st.m_attribute, kFileAttributeArchive | kFileAttributeReadOnly);
    EXPECT_EQ(st.m_mtime, 1200000000);
    EXPECT_EQ(st.m_atime, 1200000000);

    ASSERT_TRUE(GetFileStatus(t.win(), st));
    EXPECT_EQ(st.m_attribute, kFileAttributeDirectory);

    EXPECT_FALSE(GetFileStatus(t.winPath("missing"), st));
    // st still held the folder from the call before, so this shows that a failure clears the name.
    EXPECT_TRUE(st.m_szFullName.empty());
    EXPECT_FALSE(GetFileStatus("Q:\\unmapped\\x", st));
    EXPECT_FALSE(GetFileStatus(t.win() + "\\" + std::string(300, 'a'), st));

    // A bare drive searches its root and reports the first entry.
    ASSERT_TRUE(WriteHostFile(t.hostPath("drive/b.txt"), "bb"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("drive/a.txt"), "aaaa"));
    std::string map = "K=" + t.hostPath("drive");
    ScopedEnv env("QUORVANE_DRIVES", map.c_str());
    ASSERT_TRUE(GetFileStatus("K:", st));
    EXPECT_EQ(st.m_szFullName, "K:");
    EXPECT_EQ(st.m_size, 4u);
}

TEST(FileStatusHelpers, FullPathWithVolumeCase) {
    std::string buf;
    // The drive letter is raised, slashes become backslashes and ".." is resolved, while the rest
    // keeps its case.
    EXPECT_TRUE(GetFullPathWithVolumeCase(buf, "z:/Some/../Where/File.TXT"));
    EXPECT_EQ(buf, "Z:\\Where\\File.TXT");
    EXPECT_FALSE(GetFullPathWithVolumeCase(buf, "Q:\\x"));
    std::string longPath = "Z:\\" + std::string(300, 'a');
    EXPECT_FALSE(GetFullPathWithVolumeCase(buf, longPath));
    // A path that is too long fails, yet buf still receives its first 259 characters.
    EXPECT_EQ(buf, longPath.substr(0, 259));
}

TEST(PathHelpers, GetPathRoot) {
    struct { const char* in; const char* root; } cases[] = {
        {"C:\\a\\b", "C:\\"}, {"C:/a", "C:/"}, {"C:", "C:"}, {"name", "name"}, {"", ""},
        {"\\\\srv\\share\\x\\y", "\\\\srv\\share\\"}, {"\\\\srv\\share", "\\\\srv\\share"},
        {"//srv/share/x", "//srv/share/"}, {"\\\\srv", "\\\\srv"},
    };
    for (auto& c : cases) {
        // The junk shows that the output is overwritten even for an empty path. Roots keep the
        // slashes they came with, and a path without a root part, such as "name", is returned
        // whole.
        std::string r = "junk";
        GetPathRoot(c.in, r);
        EXPECT_EQ(r, c.root) << c.in;
    }
}

TEST(PathHelpers, ShortenPathForDisplay) {
    // Folders are dropped from the middle, keeping as many leading ones as fit. The first path has
    // 31 characters; with "projects" kept the short form has exactly 29, so 29 keeps it and 25
    // falls back to the 20 of "C:\data\...\file.txt". The limit is not a hard one: drive and file
    // name stay, so a limit of 5 still gives 15 characters.
    struct { const char* in; int max; const char* out; } cases[] = {
        {"C:\\data\\projects\\alpha\\file.txt", 40, "C:\\data\\projects\\alpha\\file.txt"},
        {"C:\\data\\projects\\alpha\\file.txt", 25, "C:\\data\\...\\file.txt"},
        {"C:\\data\\projects\\alpha\\file.txt", 29, "C:\\data\\projects\\...\\file.txt"},
        {"C:\\data\\projects\\alpha\\file.txt", 18, "C:\\...\\file.txt"},
        {"C:\\data\\projects\\alpha\\file.txt", 15, "C:\\...\\file.txt"},
        {"C:\\data\\projects\\alpha\\file.txt", 5, "C:\\...\\file.txt"},
        {"\\\\server\\share\\directory\\file.txt", 30, "\\\\server\\share\\...\\file.txt"},
        {"\\\\server\\share\\directory\\file.txt", 26, "\\\\server\\...\\file.txt"},
        {"\\\\server_without_share_or_rest", 10, "\\\\server_without_share_or_rest"},
        {"C:\\onlyonefolderlevelname.txt", 10, "C:\\onlyonefolderlevelname.txt"},
        {"abcdefghijklmnopqrstuvwxyz", 10, "abcdefghijklmnopqrstuvwxyz"},
    };
    for (auto& c : cases) EXPECT_EQ(ShortenPathForDisplay(c.in, c.max), c.out) << c.in << " " << c.max;
}

TEST(FileInfoRecord, ChecksumsMatchZlibForEverySize) {
    TempDir t;
    std::string big;
    // The largest product, 39999 * 7919, is below 2^31, so the int does not overflow.
    for (int i = 0; i < 40000; ++i) big += static_cast<char>((i * 7919) >> 3);
    struct { std::string content; } cases[] = {{""}, {"a"}, {"123456789"}, {big.substr(0, 16384)}, {big}};
    for (auto& c : cases) {
        ASSERT_TRUE(WriteHostFile(t.hostPath("f"), c.content));
        CFileInfoRecord r;
        ASSERT_TRUE(r.SetFromPath(t.winPath("f")));
        uint32_t want = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(c.content.data()),
                                                    static_cast<uInt>(c.content.size())));
        // A limit of 0 means up to the end of the file, and true starts over instead of continuing
        // from the bytes already done.
        EXPECT_EQ(r.UpdateCrc32(0, true), want) << c.content.size();
        EXPECT_EQ(r.UpdateCrc32(0, false), want) << "asking again changes nothing";
        EXPECT_EQ(r.m_crcBytesDone, c.content.size());
    }
    ASSERT_TRUE(WriteHostFile(t.hostPath("f"), "123456789"));
    CFileInfoRecord r;
    ASSERT_TRUE(r.SetFromPath(t.winPath("f")));
    // Words are read low byte first: "1234" is 0x34333231 and "5678" is 0x38373635. Together they
    // make 0x6C6A6866, and the last byte 0x39 brings it to 0x6C6A689F.
    EXPECT_EQ(r.UpdateWordSum(0, true), 0x6C6A689Fu);  // two words and a partial word 0x39
    EXPECT_EQ(r.UpdateCrc32(0, true), 0xCBF43926u);

    CFileInfoRecord empty;
    ASSERT_TRUE(WriteHostFile(t.hostPath("e"), ""));
    ASSERT_TRUE(empty.SetFromPath(t.winPath("e")));
    // Nothing is read, but reaching the end still closes the CRC: the start value 0xFFFFFFFF is
    // inverted to 0.
    EXPECT_EQ(empty.UpdateCrc32(0, false), 0u);  // a fresh record of an empty file
    EXPECT_EQ(empty.UpdateWordSum(0, false), 0u);
}

TEST(FileInfoRecord, ChecksumsResumeAndHonourCancel) {
    TempDir t;
    std::string content(50000, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + 7);
    ASSERT_TRUE(WriteHostFile(t.hostPath("f"), content));
    const uint32_t want = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()),
                                                      static_cast<uInt>(content.size())));
    CFileInfoRecord r;
    ASSERT_TRUE(r.SetFromPath(t.winPath("f")));
    std::atomic<int32_t> progress{0};

    // The limit rounds up to whole words; the value stays the open register.
    uint32_t part = r.UpdateCrc32(5, true, nullptr, &progress);
    EXPECT_EQ(r.m_crcBytesDone, 8u);
    EXPECT_EQ(part, ~static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()), 8)));
    // The limit counts from the start of the file and not from the last stop: after 8 bytes, 20000
    // leads to 20000 and not 20008.
    EXPECT_EQ(r.UpdateCrc32(20000, false, nullptr, &progress), r.m_crc);
    EXPECT_EQ(r.m_crcBytesDone, 20000u);
    EXPECT_EQ(r.UpdateCrc32(0, false, nullptr, &progress), want);
    // The counter adds up over the three calls: 8 + 19992 + 30000.
    EXPECT_EQ(progress.load(), 50000);

    std::atomic<int32_t> cancel{1};
    // The flag is already set, so the restart puts back the start value and zero bytes done, and
    // nothing is read. The next call can therefore run through from the beginning.
    EXPECT_EQ(r.UpdateCrc32(0, true, &cancel), 0xFFFFFFFFu);
    EXPECT_EQ(r.m_crcBytesDone, 0u);
    EXPECT_EQ(r.UpdateCrc32(0, false), want);

    uint32_t sum = 0;
    // 50000 bytes are exactly 12500 words, so i + 3 stays inside the content. The top byte is cast
    // to unsigned before the shift, because shifting it as an int could reach the sign bit.
    for (size_t i = 0; i < content.size(); i += 4)
        sum += static_cast<uint8_t>(content[i]) | static_cast<uint8_t>(content[i + 1]) << 8 |
               static_cast<uint8_t>(content[i + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(content[i + 3])) << 24;
    r.UpdateWordSum(16385, true);
    // 16385 bytes are rounded up to 4097 words, or 16388 bytes.
    EXPECT_EQ(r.m_sumBytesDone, 16388u);
    EXPECT_EQ(r.UpdateWordSum(0, false), sum);

    // A file that is gone keeps the running value.
    ASSERT_EQ(unlink(t.hostPath("f").c_str()), 0);
    // The restart still takes effect, so this is the start value and not the finished CRC from
    // before.
    EXPECT_EQ(r.UpdateCrc32(0, true), 0xFFFFFFFFu);
}

TEST(FileInfoRecord, CrcCountsBeyondFourGiB) {
    TempDir t;
    const std::string h = t.hostPath("sparse");
    const uint64_t size = (1ULL << 32) + 3;
    int fd = open(h.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "abc", 3, 1LL << 32), 3);  // 4 GiB of zeros, then "abc"
    close(fd);
    CFileInfoRecord r;
    ASSERT_TRUE(r.SetFromPath(t.winPath("sparse")));
    // A size kept in 32 bits would come out as 3.
    ASSERT_EQ(r.m_size, size);

    // Resume just below 4 GiB with the register the zeros before would
    // leave (zlib doubles its way there without reading them).
    const uint64_t resumeAt = (1ULL << 32) - 16384;
    uLong zeros = crc32(0, nullptr, 0), len = 1;
    {
        const Bytef zero = 0;
        zeros = crc32(zeros, &zero, 1);
    }
    uLong prefix = crc32(0, nullptr, 0);
    // unit is the CRC of len zero bytes and doubles each round by being combined with itself.
    // Where resumeAt has a bit set, that many zeros are added to prefix. 2^32 - 2^14 has bits 14
    // to 31 set, so 18 of the 32 rounds add something.
    for (uint64_t bits = resumeAt, unit = zeros; bits; bits >>= 1) {
        if (bits & 1) prefix = crc32_combine(prefix, unit, static_cast<z_off_t>(len));
        unit = crc32_combine(unit, unit, static_cast<z_off_t>(len));
        len <<= 1;
    }
    // A limit of 1 restarts the record, reads a single word and leaves the sum open; 0 would read
    // the whole 4 GiB. The register and byte count are then replaced, the register as the inverse
    // of zlib's finished value.
    r.UpdateCrc32(1, true);
    r.m_crc = ~static_cast<uint32_t>(prefix);
    r.m_crcBytesDone = resumeAt;
    // Only the last 16387 bytes are read, 16384 zeros and "abc", but the byte count crosses 4 GiB
    // on the way.
    EXPECT_EQ(r.UpdateCrc32(0, false), 0xEB2147CCu);  // zlib's CRC-32 of the whole file
    EXPECT_EQ(r.m_crcBytesDone, size);
}
