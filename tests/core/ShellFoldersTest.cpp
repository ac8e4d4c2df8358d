/*
 * Checks the lookup of special folders, whose answers come from environment settings first and
 * from the registry when the first answer is too short to be a folder. Host paths come back in
 * Windows form. The general lookup strips one trailing backslash, while the named folder functions
 * strip the whole run. Overrides set later in a test replace earlier ones and are undone in
 * reverse order when it ends.
 */
#include "core/ShellFolders.h"

#include "platform/Registry.h"
#include "platform/ShellFolders.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qv::platform;

namespace {
// Used under both roots: the current user's for AppData and Personal, the local machine's for
// Common AppData.
const char* const kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
}

TEST(CShellFolders, AnswersTheMachinesFoldersWithoutTrailingBackslashes) {
    qvtest::TempDir dir;
    qvtest::ScopedEnv config("XDG_CONFIG_HOME", (dir.host() + "/cfg").c_str());
    qvtest::ScopedEnv data("XDG_DATA_HOME", (dir.host() + "/data").c_str());
    qvtest::ScopedEnv home("HOME", (dir.host() + "/home").c_str());
    EXPECT_EQ(CShellFolders::GetAppDataFolder(), HostToWinPath(dir.host() + "/cfg"));
    EXPECT_EQ(CShellFolders::GetCommonAppDataFolder(), HostToWinPath(dir.host() + "/data"));
    EXPECT_EQ(GetMyDocumentsFolder(), HostToWinPath(dir.host() + "/home/Documents"));
    EXPECT_EQ(CShellFolders::GetSpecialFolderPath(CSIDL_WINDOWS), "C:\\Windows");
    // A folder number without an answer gives an empty string, not an error.
    EXPECT_EQ(CShellFolders::GetSpecialFolderPath(0x1C), "");

    // One trailing backslash goes in GetSpecialFolderPath, all of them in the others.
    qvtest::ScopedEnv docs("QUORVANE_CSIDL_05", "D:\\Docs\\\\");
    EXPECT_EQ(CShellFolders::GetSpecialFolderPath(CSIDL_PERSONAL), "D:\\Docs\\");
    EXPECT_EQ(GetMyDocumentsFolder(), "D:\\Docs");
    qvtest::ScopedEnv root("QUORVANE_CSIDL_1A", "/");
    EXPECT_EQ(CShellFolders::GetSpecialFolderPath(CSIDL_APPDATA), "Z:");

    // A path that does not fit 259 characters is no answer.
    qvtest::ScopedEnv longPath("QUORVANE_CSIDL_27", ("D:\\" + std::string(257, 'p')).c_str());
    EXPECT_EQ(CShellFolders::GetSpecialFolderPath(CSIDL_MYPICTURES), "");
    qvtest::ScopedEnv fits("QUORVANE_CSIDL_27", ("D:\\" + std::string(256, 'p')).c_str());
    EXPECT_EQ(CShellFolders::GetSpecialFolderPath(CSIDL_MYPICTURES).size(), 259u);
}

TEST(CShellFolders, ShortAnswersFallBackToTheRegistry) {
    // None of the three is usable: "C:\" shrinks to two characters without its backslash, and a
    // bare drive counts as too short.
    qvtest::ScopedEnv appData("QUORVANE_CSIDL_1A", "C:");
    qvtest::ScopedEnv common("QUORVANE_CSIDL_23", "C:\\");
    qvtest::ScopedEnv docs("QUORVANE_CSIDL_05", "C");

    // No registry: empty, and "C:" for the documents.
    EXPECT_EQ(CShellFolders::GetAppDataFolder(), "");
    EXPECT_EQ(CShellFolders::GetCommonAppDataFolder(), "");
    EXPECT_EQ(GetMyDocumentsFolder(), "C:");

    MemoryRegistry reg;
    // Built after reg, so it is taken out again before the registry it points to is destroyed.
    ScopedRegistry installed(&reg);
    RegKey k;
    ASSERT_EQ(reg.CreateKey(HKEY_CURRENT_USER, kShellFolders, KEY_ALL_ACCESS, k), kRegOk);
    // The trailing backslash shows that registry answers are stripped as well.
    reg.SetValue(k, "AppData", REG_SZ, RegStringData("E:\\Users\\ada\\AppData\\Roaming\\"));
    reg.SetValue(k, "Personal", REG_SZ, RegStringData("E:"));
    reg.CloseKey(k);
    ASSERT_EQ(reg.CreateKey(HKEY_LOCAL_MACHINE, kShellFolders, KEY_ALL_ACCESS, k), kRegOk);
    // An expandable string is accepted like a plain one.
    reg.SetValue(k, "Common AppData", REG_EXPAND_SZ, RegStringData("E:\\ProgramData"));
    reg.CloseKey(k);

    EXPECT_EQ(CShellFolders::GetAppDataFolder(), "E:\\Users\\ada\\AppData\\Roaming");
    EXPECT_EQ(CShellFolders::GetCommonAppDataFolder(), "E:\\ProgramData");
    EXPECT_EQ(GetMyDocumentsFolder(), "C:");  // the registry's answer is too short as well
    // The test closed both of its own keys, so a handle still open would have been left by the
    // lookups.
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
}
