/*
 * Checks the Windows view of a host folder: which names a mask takes, how a listing is sorted, and
 * how modes and times become attributes and file times. The tests make real files in a temporary
 * folder through host paths, then ask for them through Windows paths. Entries that a Windows path
 * could not name are left out with a warning, which WarningCapture collects.
 */
#include "platform/Services.h"
#include "platform/FileAttributes.h"
#include "platform/FileFind.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace qv::platform;
using qvtest::TempDir;
using qvtest::WriteHostFile;

namespace {

// Keeps the order of the listing, so a comparison with the expected names checks the sorting too.
std::vector<std::string> Names(const std::vector<FindData>& list) {
    std::vector<std::string> r;
    for (const auto& e : list) r.push_back(e.name);
    return r;
}

// Collects warnings for the life of the object.
struct WarningCapture {
    // Must stay the first member: the scope takes its address and the reference below binds to its
    // list. Members are destroyed in reverse, so the scope ends while the recorder still lives.
    RecordingServices services;
    ScopedServices scope{&services};
    // A reference, not a copy, so clearing it empties the recorder itself and later warnings are
    // counted afresh.
    std::vector<std::string>& lines = services.warnings;
};

} // namespace

TEST(FileFind, MaskRules) {
    struct { const char* name; const char* mask; bool match; } cases[] = {
        {"readme", "*.*", true},         // *.* also takes a name without a dot
        {"a.b.c", "*.*", true},
        {".profile", "*.*", true},
        {"Setup.EXE", "*.exe", true},    // case folds
        {"a.txt.bak", "*.txt", false},   // '*' before '.' stops at the last dot
        {"a.b.txt", "*.txt", true},
        {"readme", "*.", true},          // "*." lists names without extension
        {"read.me", "*.", false},
        {"foo", "foo.*", true},
        {"foo.bar", "foo.*", true},
        {"foobar", "foo.*", false},
        {"file1.txt", "file?.txt", true},
        {"file.txt", "file?.txt", true}, // '?' takes nothing before a dot
        {"file12.txt", "file?.txt", false},
        {"a.b", "a?b", false},           // '?' never takes the dot
        {"a", "a?", true},
        {"abc", "a?", false},
        {"a[1].txt", "a[1].txt", true},  // '[' is an ordinary character
        {"a1.txt", "a[0-9].txt", false},
        {"DIFF_12.DIF", "diff_*.dif", true},
        {"\xC3\xA9.txt", "\xC3\x89.txt", false},  // only ASCII folds
        {"abc", "", false},
    };
    // Both name and mask are printed, as many rows share one or the other.
    for (auto& c : cases) EXPECT_EQ(MatchFileMask(c.name, c.mask), c.match) << c.name << " / " << c.mask;
}

// The names that differ only in case need a host file system that tells them apart. They fold to
// the same key, and their bytes then decide: 'A' (0x41) comes before 'a' (0x61).
TEST(FileFind, SortedByUpperCaseThenBytes) {
    TempDir t;
    for (const char* n : {"b.txt", "a.txt", "A.txt", "_x", "Zed", "[x]"}) ASSERT_TRUE(WriteHostFile(t.hostPath(n), "x"));
    ASSERT_EQ(mkdir(t.hostPath("Sub").c_str(), 0755), 0);
    std::vector<FindData> list;
    ASSERT_TRUE(FindFiles(t.win(), "*", list));
    // Folded to upper case '_' and '[' sort after the letters.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A.txt", "a.txt", "b.txt", "Sub", "Zed", "[x]", "_x"}));
    // Here the mask is part of the path instead of a separate argument. The same list is passed
    // again and must hold only the new result.
    ASSERT_TRUE(FindFiles(t.winPath("*.TXT"), list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A.txt", "a.txt", "b.txt"}));
}

TEST(FileFind, UnsafeNamesLeftOutWithWarning) {
    TempDir t;
    // A colon, a backslash and a star are legal in host names but not in Windows ones, and the
    // byte FF is not valid UTF-8.
    for (const char* n : {"ok.txt", "bad:name.txt", "back\\slash.txt", "inv\xFF.txt", "star*.dat"})
        ASSERT_TRUE(WriteHostFile(t.hostPath(n), "x"));
    WarningCapture w;
    std::vector<FindData> list;
    ASSERT_TRUE(FindFiles(t.win(), "*.txt", list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"ok.txt"}));
    ASSERT_EQ(w.lines.size(), 3u);  // star*.dat does not match the mask: no word about it
    std::string all;
    for (auto& l : w.lines) all += l + "\n";
    // The warnings are joined and searched, so the test does not depend on the order in which they
    // are given. The invalid byte must appear escaped, as \xFF, to keep the message readable.
    EXPECT_NE(all.find("bad:name.txt"), std::string::npos);
    EXPECT_NE(all.find("back\\slash.txt"), std::string::npos);
    EXPECT_NE(all.find("inv\\xFF.txt"), std::string::npos);
}

TEST(FileFind, DefaultWarningGoesToStderr) {
    // No recorder is in place here, so the warning takes the default way out.
    testing::internal::CaptureStderr();
    Warn("something odd");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: something odd\n");
}

TEST(FileFind, AttributesAndSizes) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("plain.bin"), "12345"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("ro.txt"), ""));
    ASSERT_EQ(chmod(t.hostPath("ro.txt").c_str(), 0444), 0);
    ASSERT_TRUE(WriteHostFile(t.hostPath(".hidden"), "x"));
    ASSERT_EQ(mkdir(t.hostPath("dir").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(t.hostPath(".hdir").c_str(), 0755), 0);
    ASSERT_TRUE(WriteHostFile(t.hostPath("target.txt"), "abc"));
    ASSERT_EQ(symlink("target.txt", t.hostPath("link.txt").c_str()), 0);
    // A link that leads nowhere and a pipe are neither files nor folders, so the listing below
    // must not contain them.
    ASSERT_EQ(symlink("nowhere", t.hostPath("broken").c_str()), 0);
    ASSERT_EQ(mkfifo(t.hostPath("fifo").c_str(), 0644), 0);

    std::vector<FindData> list;
    ASSERT_TRUE(FindFiles(t.win(), "*", list));
    std::map<std::string, FindData> byName;
    for (auto& e : list) byName[e.name] = e;
    EXPECT_EQ(Names(list), (std::vector<std::string>{".hdir", ".hidden", "dir", "link.txt", "plain.bin", "ro.txt", "target.txt"}));
    // A regular file carries the archive bit, to which a missing write permission adds read-only
    // and a leading dot adds hidden. Folders have the directory bit in place of archive, and their
    // size is given as 0.
    EXPECT_EQ(byName["plain.bin"].attributes, kFileAttributeArchive);
    EXPECT_EQ(byName["plain.bin"].size, 5u);
    EXPECT_EQ(byName["ro.txt"].attributes, kFileAttributeArchive | kFileAttributeReadOnly);
    EXPECT_EQ(byName[".hidden"].attributes, kFileAttributeArchive | kFileAttributeHidden);
    EXPECT_EQ(byName["dir"].attributes, kFileAttributeDirectory);
    EXPECT_EQ(byName["dir"].size, 0u);
    EXPECT_EQ(byName[".hdir"].attributes, kFileAttributeDirectory | kFileAttributeHidden);
    EXPECT_EQ(byName["link.txt"].size, 3u);  // links are followed

    // A single lookup finds the name whatever its case, and answers for the pipe just as for a
    // missing file.
    EXPECT_EQ(GetFileAttributes(t.winPath("RO.TXT")), kFileAttributeArchive | kFileAttributeReadOnly);
    EXPECT_EQ(GetFileAttributes(t.winPath("missing")), kInvalidFileAttributes);
    EXPECT_EQ(GetFileAttributes(t.winPath("fifo")), kInvalidFileAttributes);
}

TEST(FileFind, TimesAsFileTimes) {
    TempDir t;
    // File times count steps of 100 ns, so 20000000 of them make 2 seconds.
    FileTime before = CurrentFileTime() - 20000000;  // 2 s of slack for coarse clocks
    ASSERT_TRUE(WriteHostFile(t.hostPath("f"), "x"));
    timespec ts[2] = {{978307200, 0}, {981173106, 500}};  // 2001-01-01, 2001-02-03 04:05:06 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, t.hostPath("f").c_str(), ts, 0), 0);
    FileInfo info;
    ASSERT_TRUE(GetFileInfo(t.winPath("f"), info));
    // File times start in 1601, 11644473600 seconds before the Unix epoch. 978307200 plus that is
    // 12622780800 seconds, times 10000000 steps.
    EXPECT_EQ(info.lastAccessTime, 126227808000000000ULL);
    // The 500 ns of the write time become the final 5.
    EXPECT_EQ(info.lastWriteTime, 126256467060000005ULL);
    // The birth time where the file system keeps one, else the last write time.
    EXPECT_TRUE(info.creationTime == info.lastWriteTime || info.creationTime >= before) << info.creationTime;

    // The fraction is a multiple of 100 ns, so it survives the conversion and the equality checks
    // below can be exact.
    FileTime access = UnixToFileTime(1000000000), write = UnixToFileTime(1100000000, 123400);
    // No creation time is given, which must not stop the other two from being set.
    ASSERT_TRUE(SetFileTimes(t.winPath("f"), nullptr, &access, &write));
    ASSERT_TRUE(GetFileInfo(t.winPath("f"), info));
    EXPECT_EQ(info.lastAccessTime, access);
    EXPECT_EQ(info.lastWriteTime, write);
    // Going back to Unix time drops the fraction and gives whole seconds.
    EXPECT_EQ(FileTimeToUnix(write), 1100000000);
}

TEST(FileFind, SetAttributesChangesModeOnlyForReadOnly) {
    TempDir t;
    std::string h = t.hostPath("f");
    ASSERT_TRUE(WriteHostFile(h, "x"));
    // Reads the mode from the host itself, without the file type bits, so the result does not rest
    // on the attribute functions under test.
    auto mode = [&] {
        struct stat st;
        stat(h.c_str(), &st);
        return st.st_mode & 07777;
    };
    ASSERT_EQ(chmod(h.c_str(), 0664), 0);
    EXPECT_TRUE(SetFileAttributes(t.winPath("f"), kFileAttributeNormal));
    // The file was writable already, so the group's write bit survives: 0664 is not reset to a
    // default.
    EXPECT_EQ(mode(), 0664u);
    EXPECT_TRUE(SetFileAttributes(t.winPath("f"), kFileAttributeReadOnly | kFileAttributeHidden));
    // Read-only takes the write bit from owner and group alike, 0664 to 0444. Hidden has no effect
    // on the mode, and the call still succeeds.
    EXPECT_EQ(mode(), 0444u);
    EXPECT_TRUE(SetFileAttributes(t.winPath("f"), kFileAttributeReadOnly));
    EXPECT_EQ(mode(), 0444u);
    EXPECT_TRUE(SetFileAttributes(t.winPath("f"), kFileAttributeArchive));
    // Lifting read-only gives the write bit back to the owner alone: 0444 becomes 0644, not the
    // 0664 from before.
    EXPECT_EQ(mode(), 0644u);
    EXPECT_FALSE(SetFileAttributes(t.winPath("missing"), kFileAttributeNormal));
}

TEST(FileFind, PatternFormsAndFailures) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("Data/One.txt"), "1"));
    std::vector<FindData> list;
    // A pattern without wildcards finds the entry itself, file or folder.
    ASSERT_TRUE(FindFiles(t.winPath("data\\one.TXT"), list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"One.txt"}));
    ASSERT_TRUE(FindFiles(t.winPath("DATA"), list));
    // The folder comes back as one entry of its own; its contents are not listed.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].attributes, kFileAttributeDirectory);
    // Nothing found in an existing folder is a success with an empty list. Failure is kept for a
    // folder that is missing, a drive that is not mapped, or a pattern that names no folder at
    // all.
    EXPECT_TRUE(FindFiles(t.winPath("Data\\*.none"), list));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(FindFiles(t.winPath("missing\\*"), list));
    EXPECT_FALSE(FindFiles("Q:\\unmapped\\*", list));
    EXPECT_FALSE(FindFiles("no-folder", list));
}

// A whole path reaches its limit at 260 characters: such a name is left out
// of the listing with a warning, as no file function could reach it; one of
// 259 is listed.
TEST(FileFind, NamesWhosePathReachesTheLimitAreLeftOutWithWarning) {
    TempDir t;
    const std::string folder = t.win() + "\\";
    // The lengths below are unsigned differences, so a temporary folder with a very long path
    // would make them wrap or leave too few characters for a name.
    ASSERT_LT(folder.size() + 10, 255u);
    // The folder's length includes the backslash. With 30 characters there, the names get 229 and
    // 230, for whole paths of 259 and 260.
    const std::string fits(259 - folder.size(), 'f'), reaches(260 - folder.size(), 'r');
    const std::string beyond(255, 'b');
    for (const std::string& n : {fits, reaches, beyond}) ASSERT_TRUE(WriteHostFile(t.hostPath(n), "x"));
    // Folders are held to the same limit as files, so this one is left out too.
    ASSERT_EQ(mkdir(t.hostPath(std::string(250, 'd')).c_str(), 0755), 0);
    WarningCapture w;
    std::vector<FindData> list;
    ASSERT_TRUE(FindFiles(t.win(), "*", list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{fits}));
    // One warning each for the name that just reaches the limit, the one of 255 characters and the
    // folder.
    ASSERT_EQ(w.lines.size(), 3u);
    std::string all;
    for (const std::string& l : w.lines) all += l + "\n";
    // The message must give the whole Windows path and its length, so the user can tell which
    // entry is missing and why.
    EXPECT_NE(all.find(folder + reaches + "\" is left out of the folder listing: its path has 260 characters"),
              std::string::npos)
        << all;
    // The pattern form lists the same.
    w.lines.clear();
    ASSERT_TRUE(FindFiles(folder + "*", list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{fits}));
    EXPECT_EQ(w.lines.size(), 3u);
}
