/*
 * Checks what platform tells of the machine: the Windows version, administrator rights, the
 * special folders, and the temporary, settings and module paths. Nearly all of it is steered by
 * environment variables, so a case sets one, asks, and compares; the answers are expected to
 * follow the environment at each call, so a value set later in the same test shows at once. The
 * folder tests share a fixture that points HOME and the XDG variables into a temporary folder.
 */
#include "platform/SettingsFolder.h"
#include "platform/ShellFolders.h"
#include "platform/SystemInfo.h"

#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv::platform;

TEST(WindowsVersion, AnswersNt10WorkstationUnlessTheSettingSaysOtherwise) {
    struct Case {
        const char* setting;
        bool ok;
        uint32_t platformId, major, minor, build, productType;
    };
    // A setting is read as major.minor, an optional build, then words for the product type or
    // platform: "5.2,dc" leaves the build 0. A major alone, a fourth number or an unknown word
    // fails, and the answer is then the 10.0.19045 default, not a half-read version. For 9x the
    // build carries the version as well: 4.10.2222 gives 0x040A08AE.
    const Case cases[] = {
        {nullptr, true, 2, 10, 0, 19045, 1},
        {"", true, 2, 10, 0, 19045, 1},
        {"6.1.7601 server", true, 2, 6, 1, 7601, 3},
        {"5.2,dc", true, 2, 5, 2, 0, 2},
        {"10.0.22631 Workstation nt", true, 2, 10, 0, 22631, 1},
        {"4.10.2222 9x", true, 1, 4, 10, (4u << 24) | (10u << 16) | 2222u, 1},
        {"10", false, 2, 10, 0, 19045, 1},
        {"10.0.x", false, 2, 10, 0, 19045, 1},
        {"10.0 tablet", false, 2, 10, 0, 19045, 1},
        {"1.2.3.4", false, 2, 10, 0, 19045, 1},
    };
    for (const auto& c : cases) {
        qvtest::ScopedEnv env("QUORVANE_WINVER", c.setting);
        WindowsVersion v;
        // A value no case expects, so a failing call that does not fill in the default is caught.
        v.major = 77;
        EXPECT_EQ(GetWindowsVersion(v), c.ok) << (c.setting ? c.setting : "(unset)");
        EXPECT_EQ(v.platformId, c.platformId);
        EXPECT_EQ(v.major, c.major);
        EXPECT_EQ(v.minor, c.minor);
        EXPECT_EQ(v.build, c.build);
        EXPECT_EQ(v.productType, c.productType);
    }
}

// The effective user counts, not the real one: a root process that has
// given up its rights for the moment is no administrator, and is one again
// once it takes them back.
TEST(SystemInfo, AdministratorFollowsTheEffectiveUser) {
    if (geteuid() != 0) {
        EXPECT_FALSE(IsProcessAdministrator());
        GTEST_SKIP() << "changing the effective user needs root";
    }
    EXPECT_TRUE(IsProcessAdministrator());
    // The user is changed in a forked child, so the test process keeps its own rights whatever
    // happens. The child leaves by _exit with a number for the step that failed: a gtest failure
    // recorded there would not reach the parent, and the exit handlers inherited from it must not
    // run twice.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 1: could not drop, 2: still an administrator, 3: not one again.
        if (seteuid(65534) != 0) _exit(1);
        if (IsProcessAdministrator()) _exit(2);
        if (seteuid(0) != 0 || !IsProcessAdministrator()) _exit(3);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

class ShellFoldersTest : public ::testing::Test {
protected:
    qvtest::TempDir dir;
    // These stand after dir because their initialisers call dir.host(), and members are built in
    // the order of declaration.
    qvtest::ScopedEnv home{"HOME", (dir.host() + "/home").c_str()};
    qvtest::ScopedEnv config{"XDG_CONFIG_HOME", (dir.host() + "/cfg").c_str()};
    qvtest::ScopedEnv data{"XDG_DATA_HOME", (dir.host() + "/data").c_str()};
    // Expected paths take the same host-to-Windows mapping as the answers, so the cases hold
    // wherever the temporary folder lies.
    std::string Win(const std::string& rel) { return HostToWinPath(dir.host() + "/" + rel); }
    std::string Folder(int csidl) {
        std::string p;
        EXPECT_TRUE(GetSpecialFolder(csidl, p)) << csidl;
        return p;
    }
};

TEST_F(ShellFoldersTest, AnswersEveryFolderOfTheTable) {
    // The lines try one rule after another: $HOME is expanded, leading blanks are skipped, and an
    // unquoted relative path is ignored, so videos fall back to home/Videos. The desktop has no
    // line and gets its default too.
    qvtest::WriteHostFile(dir.hostPath("cfg/user-dirs.dirs"),
                          "# written by xdg-user-dirs-update\n"
                          "XDG_DOCUMENTS_DIR=\"$HOME/My Docs\"\n"
                          "  XDG_MUSIC_DIR=\"" + dir.host() + "/media/music\"\n"
                          "XDG_VIDEOS_DIR=relative/ignored\n"
                          "XDG_PICTURES_DIR=\"$HOME\"\n");
    struct Case {
        int csidl;
        std::string expected;
    };
    const Case cases[] = {
        {CSIDL_WINDOWS, "C:\\Windows"},
        {CSIDL_SYSTEM, "C:\\Windows\\System32"},
        {CSIDL_FONTS, "C:\\Windows\\Fonts"},
        {CSIDL_PROGRAM_FILES, "C:\\Program Files"},
        {CSIDL_PROGRAM_FILES_COMMON, "C:\\Program Files\\Common Files"},
        {CSIDL_DESKTOP, Win("home/Desktop")},
        {CSIDL_PERSONAL, Win("home/My Docs")},
        {CSIDL_MYMUSIC, Win("media/music")},
        {CSIDL_MYVIDEO, Win("home/Videos")},
        {CSIDL_MYPICTURES, Win("home")},
        {CSIDL_STARTMENU, Win("data/applications")},
        {CSIDL_PROGRAMS, Win("data/applications")},
        {CSIDL_STARTUP, Win("cfg/autostart")},
        {CSIDL_APPDATA, Win("cfg")},
        {CSIDL_COMMON_APPDATA, Win("data")},
        {CSIDL_COMMON_STARTMENU, Win("data/applications")},
        {CSIDL_COMMON_PROGRAMS, Win("data/applications")},
        {CSIDL_COMMON_STARTUP, Win("cfg/autostart")},
        {CSIDL_COMMON_DESKTOPDIRECTORY, Win("home/Desktop")},
        {CSIDL_COMMON_DOCUMENTS, Win("home/My Docs")},
        {CSIDL_COMMON_MUSIC, Win("media/music")},
        {CSIDL_COMMON_PICTURES, Win("home")},
        {CSIDL_COMMON_VIDEO, Win("home/Videos")},
        {CSIDL_APPDATA | 0x8000, Win("cfg")},
    };
    // The last case adds a high bit to the folder number and must get the same answer as without
    // it.
    for (const auto& c : cases) EXPECT_EQ(Folder(c.csidl), c.expected) << std::hex << c.csidl;

    // A failed call must leave the caller's string alone.
    std::string p = "unchanged";
    EXPECT_FALSE(GetSpecialFolder(0x1C, p));  // local application data: no answer here
    EXPECT_EQ(p, "unchanged");
}

TEST_F(ShellFoldersTest, DefaultsWithoutXdgSettings) {
    // These hide the fixture's values: an unset variable and a relative path both count as not
    // given, so the defaults below HOME apply.
    qvtest::ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
    qvtest::ScopedEnv relativeData("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(Folder(CSIDL_APPDATA), Win("home/.config"));
    EXPECT_EQ(Folder(CSIDL_COMMON_APPDATA), Win("home/.local/share"));
    EXPECT_EQ(Folder(CSIDL_PERSONAL), Win("home/Documents"));
    EXPECT_EQ(GetSettingsFolder(), Win("home/.config") + "\\Zendrow\\Quorvane\\3.0");
}

TEST_F(ShellFoldersTest, SettingsOverrideFoldersAndTheCommonOnesFollow) {
    // The name ends in the folder number as two hex digits. A host path set there is mapped to a
    // Windows one, while a Windows path comes back as written, closing backslash included.
    EXPECT_EQ(SpecialFolderSettingName(CSIDL_APPDATA), "QUORVANE_CSIDL_1A");
    qvtest::ScopedEnv appData("QUORVANE_CSIDL_1A", (dir.host() + "/roaming").c_str());
    qvtest::ScopedEnv windows("QUORVANE_CSIDL_24", "D:\\WinNT");
    qvtest::ScopedEnv system("QUORVANE_CSIDL_25", "D:\\WinNT\\System");
    qvtest::ScopedEnv docs("QUORVANE_CSIDL_05", "E:\\Docs\\");
    EXPECT_EQ(Folder(CSIDL_APPDATA), Win("roaming"));
    EXPECT_EQ(Folder(CSIDL_WINDOWS), "D:\\WinNT");
    EXPECT_EQ(GetWindowsFolderPath(), "D:\\WinNT");
    EXPECT_EQ(GetSystemFolderPath(), "D:\\WinNT\\System");
    EXPECT_EQ(Folder(CSIDL_COMMON_DOCUMENTS), "E:\\Docs\\");
    EXPECT_EQ(GetSettingsFolder(), Win("roaming") + "\\Zendrow\\Quorvane\\3.0");
}

TEST_F(ShellFoldersTest, SettingsFolderFollowsTheDriveMap) {
    qvtest::ScopedEnv drives("QUORVANE_DRIVES", ("C=" + dir.host() + "/cfg").c_str());
    EXPECT_EQ(GetSettingsFolder(), "C:\\Zendrow\\Quorvane\\3.0");
    // With C: on the config folder itself the path had no cfg part; with C: one level up it gains
    // one.
    qvtest::ScopedEnv drives2("QUORVANE_DRIVES", ("C=" + dir.host()).c_str());
    EXPECT_EQ(GetSettingsFolder(), "C:\\cfg\\Zendrow\\Quorvane\\3.0");
}

TEST(SystemInfo, FixedFoldersTempPathAndModulePath) {
    {
        qvtest::ScopedEnv t("TMPDIR", nullptr);
        EXPECT_EQ(GetTempFolderPath(), "Z:\\tmp\\");
    }
    {
        qvtest::ScopedEnv t("TMPDIR", "/var/tmp/build/");
        EXPECT_EQ(GetTempFolderPath(), "Z:\\var\\tmp\\build\\");
    }
    {
        qvtest::ScopedEnv t("TMPDIR", "relative");
        EXPECT_EQ(GetTempFolderPath(), "Z:\\tmp\\");
    }
    EXPECT_EQ(GetWindowsFolderPath(), "C:\\Windows");
    EXPECT_EQ(GetSystemFolderPath(), "C:\\Windows\\System32");

    char buf[4096];
    // readlink writes no closing zero, so the length it returns has to bound the string.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(GetModuleFilePath(), HostToWinPath(std::string(buf, static_cast<size_t>(n))));
    qvtest::ScopedEnv m("QUORVANE_MODULE_PATH", "C:\\Program Files\\Quorvane\\Quorvane.exe");
    EXPECT_EQ(GetModuleFilePath(), "C:\\Program Files\\Quorvane\\Quorvane.exe");
}
