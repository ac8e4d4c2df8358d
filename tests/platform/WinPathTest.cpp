#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
