#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qv::platform;
using qvtest::ScopedEnv;
using qvtest::TempDir;

TEST(WinPath, NormalizeTable) {
    struct { const char* in; const char* out; } cases[] = {
        {"c:\\a\\b", "C:\\a\\b"},
        {"C:/a//b/", "C:\\a\\b"},
        {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
        {"C:\\..\\..", "C:\\"},
        {"C:", "C:\\"},
        {"\\\\srv\\share\\x\\..\\y", "\\\\srv\\share\\y"},
    };
    for (auto& c : cases) EXPECT_EQ(NormalizeWinPath(c.in), c.out) << c.in;
}

TEST(WinPath, RoundTripThroughRootDrive) {
    ScopedEnv env("QUORVANE_DRIVES", nullptr);
    EXPECT_EQ(HostToWinPath("/home/ada/x.exe"), "Z:\\home\\ada\\x.exe");
    EXPECT_EQ(HostToWinPath("/"), "Z:\\");
    std::string host;
    ASSERT_TRUE(WinToHostPath("Z:\\", host));
    EXPECT_EQ(host, "/");
}

TEST(WinPath, MappedLetterAndLongestPrefix) {
    TempDir t;
    std::string spec = "C=" + t.host() + ";\\\\Server\\Share=" + t.host() + "/share";
    ScopedEnv env("QUORVANE_DRIVES", spec.c_str());
    EXPECT_EQ(HostToWinPath(t.host() + "/x/y.txt"), "C:\\x\\y.txt");
    EXPECT_EQ(HostToWinPath(t.host()), "C:\\");
    EXPECT_EQ(HostToWinPath(t.host() + "/share/a"), "\\\\SERVER\\SHARE\\a");
    std::string host;
    ASSERT_TRUE(WinToHostPath("c:\\x\\y.txt", host));
    EXPECT_EQ(host, t.host() + "/x/y.txt");
    ASSERT_TRUE(WinToHostPath("\\\\server\\share\\a", host));
    EXPECT_EQ(host, t.host() + "/share/a");
}

TEST(WinPath, UnmappedDriveNamesNothing) {
    ScopedEnv env("QUORVANE_DRIVES", nullptr);
    std::string host;
    EXPECT_FALSE(WinToHostPath("Q:\\anything", host));
    EXPECT_FALSE(WinToHostPath("\\\\nobody\\share\\x", host));
}

TEST(WinPath, CaseInsensitiveComponentsFirstInByteOrder) {
    TempDir t;
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("Dir/setup.exe"), "a"));
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("Dir/SETUP.exe"), "b"));
    std::string host;
    ASSERT_TRUE(WinToHostPath(t.winPath("DIR\\Setup.EXE"), host));
    // "SETUP.exe" sorts before "setup.exe" in byte order.
    EXPECT_EQ(host, t.hostPath("Dir/SETUP.exe"));
    ASSERT_TRUE(WinToHostPath(t.winPath("dir\\setup.exe"), host));
    EXPECT_EQ(host, t.hostPath("Dir/setup.exe"));  // exact match wins
    ASSERT_TRUE(WinToHostPath(t.winPath("dir\\new\\file"), host));
    EXPECT_EQ(host, t.hostPath("Dir/new/file"));

    // Links: a path that exists as spelled through one is taken as spelled;
    // a link to nothing is itself an entry.
    ASSERT_EQ(symlink(t.hostPath("Dir").c_str(), t.hostPath("Link").c_str()), 0);
    ASSERT_EQ(symlink(t.hostPath("none").c_str(), t.hostPath("Dangling").c_str()), 0);
    struct {
        const char* win;
        const char* host;
    } cases[] = {
        {"Link\\setup.exe", "Link/setup.exe"},
        {"LINK\\Setup.exe", "Link/SETUP.exe"},
        {"Dangling", "Dangling"},
        {"dangling\\x", "Dangling/x"},
        {"Dir\\setup.exe\\x", "Dir/setup.exe/x"},
        {"Dir\\", "Dir"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WinToHostPath(t.winPath(c.win), host)) << c.win;
        EXPECT_EQ(host, t.hostPath(c.host)) << c.win;
    }
}

// Within a ScopedHostPathCache every path resolves as it does without one,
// however often its folders come up; after it, the disk is read afresh.
TEST(WinPath, FolderCacheGivesTheSameAnswers) {
    TempDir t;
    for (const char* f : {"Dir/setup.exe", "Dir/SETUP.exe", "Dir/Sub/a.txt", "Other/b.txt"})
        ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath(f), "x")) << f;
    ASSERT_EQ(symlink(t.hostPath("Dir").c_str(), t.hostPath("Link").c_str()), 0);
    const char* paths[] = {
        "Dir\\setup.exe", "DIR\\Setup.EXE",     "dir\\setup.exe",     "dir\\new\\file",
        "DIR\\SUB\\A.TXT", "Dir\\Sub\\missing.txt", "dir\\sub\\MISSING.txt", "Missing\\x\\y",
        "LINK\\Setup.exe", "link\\sub\\a.txt",   "Other\\B.TXT",       "dir",
    };
    std::vector<std::string> plain;
    for (const char* p : paths) {
        std::string host;
        ASSERT_TRUE(WinToHostPath(t.winPath(p), host)) << p;
        plain.push_back(host);
    }
    EXPECT_EQ(plain[1], t.hostPath("Dir/SETUP.exe"));
    EXPECT_EQ(plain[6], t.hostPath("Dir/Sub/MISSING.txt"));
    {
        ScopedHostPathCache cache;
        for (int round = 0; round < 2; ++round) {
            ScopedHostPathCache inner;
            for (size_t i = 0; i < std::size(paths); ++i) {
                std::string host;
                ASSERT_TRUE(WinToHostPath(t.winPath(paths[i]), host)) << paths[i];
                EXPECT_EQ(host, plain[i]) << paths[i] << ", round " << round;
            }
        }
        std::string host;
        EXPECT_FALSE(WinToHostPath("Q:\\x\\y", host)) << "an unmapped drive still names nothing";
    }
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("Dir/Sub/Missing.txt"), "x"));
    std::string host;
    ASSERT_TRUE(WinToHostPath(t.winPath("dir\\sub\\MISSING.txt"), host));
    EXPECT_EQ(host, t.hostPath("Dir/Sub/Missing.txt"));
}

TEST(WinPath, WindowsSafeNames) {
    EXPECT_TRUE(IsWindowsSafeName("readme.txt"));
    EXPECT_TRUE(IsWindowsSafeName("caf\xc3\xa9"));
    EXPECT_FALSE(IsWindowsSafeName("a:b"));
    EXPECT_FALSE(IsWindowsSafeName("what?"));
    EXPECT_FALSE(IsWindowsSafeName("bad\xff"));
    EXPECT_FALSE(IsWindowsSafeName("back\\slash"));
}

TEST(HostFile, AtomicWriteReplacesThroughDifferentCase) {
    TempDir t;
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("setup.exe"), "old"));
    ASSERT_TRUE(qv::platform::WriteFileAtomic(t.winPath("SETUP.EXE"), "new"));
    EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("setup.exe")), "new");
    EXPECT_FALSE(qvtest::HostExists(t.hostPath("SETUP.EXE")));
    std::string bytes;
    ASSERT_TRUE(qv::platform::ReadWholeFile(t.winPath("Setup.Exe"), bytes));
    EXPECT_EQ(bytes, "new");
    EXPECT_FALSE(qv::platform::ReadWholeFile("Q:\\nothing", bytes));
}

// A read with a limit refuses a larger file from its size alone: a sparse
// file of 2 GB is refused without a byte read or held.
TEST(HostFile, AWholeReadWithALimitRefusesALargerFileBeforeReading) {
    TempDir t;
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("five"), "12345"));
    struct {
        uint64_t limit;
        bool read;
    } cases[] = {{5, true}, {6, true}, {4, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        std::string bytes = "stale";
        bool tooLarge = !c.read;
        EXPECT_EQ(ReadWholeFile(t.winPath("five"), bytes, c.limit, tooLarge), c.read);
        EXPECT_EQ(tooLarge, !c.read);
        EXPECT_EQ(bytes, c.read ? "12345" : "");
    }
    const std::string big = t.hostPath("big");
    ASSERT_TRUE(qvtest::WriteHostFile(big, ""));
    ASSERT_EQ(truncate(big.c_str(), 2147483648LL), 0);
    std::string bytes;
    bool tooLarge = false;
    errno = 0;
    EXPECT_FALSE(ReadWholeFile(t.winPath("big"), bytes, 0x3FFFFFFF, tooLarge));
    EXPECT_TRUE(tooLarge);
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(bytes.capacity() < 4096, true) << "nothing was held for it";
    // A file that cannot be read is not too large.
    EXPECT_FALSE(ReadWholeFile(t.winPath("missing"), bytes, 10, tooLarge));
    EXPECT_FALSE(tooLarge);
}

// Content written in pieces: small ones are gathered, large ones go
// straight through, and a producer that gives up leaves the old file whole
// and nothing beside it.
TEST(HostFile, AnAtomicWriteInPiecesGivesTheWholeOrNothing) {
    TempDir t;
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("f.ini"), "old"));
    const std::string large(3 << 20, 'L');
    std::string expected;
    ASSERT_TRUE(WriteFileAtomic(t.winPath("f.ini"), [&](const ByteSink& sink) {
        for (int i = 0; i < 100000; ++i) {
            const std::string piece = std::to_string(i) + "\r\n";
            expected += piece;
            if (!sink(piece)) return false;
            if (i == 5000) {
                expected += large;
                if (!sink(large)) return false;
            }
        }
        return true;
    }));
    EXPECT_TRUE(qvtest::ReadHostFile(t.hostPath("f.ini")) == expected);

    EXPECT_FALSE(WriteFileAtomic(t.winPath("f.ini"), [&](const ByteSink& sink) {
        return sink(large) && sink("half") && false;
    }));
    EXPECT_TRUE(qvtest::ReadHostFile(t.hostPath("f.ini")) == expected);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(t.host()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"f.ini"});
}
