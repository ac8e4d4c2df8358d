/*
 * Checks the path helpers against tables of inputs and expected answers: splitting, shortening,
 * validating, creating folders and replacing known folders with variables. A row normally holds
 * the path, the flags or limit to pass and the result, and the path is streamed into the failure
 * message so a broken row can be identified. Tests that need real files work in a TempDir and move
 * between its host form, used to set files up, and its Windows form, given to the helper.
 * Environment variables and the in-memory registry are replaced through scoped objects, which have
 * to stay alive until the last call that depends on them.
 */
#include "controls/PathUtils.h"

#include "core/PathHelpers.h"

#include "platform/Registry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(PathUtils, FileAndFolderParts) {
    // A trailing backslash means an empty file name, and the folder part comes back without it.
    // With no backslash at all, the whole text is the name and the folder is empty. The two
    // leading backslashes of a network path stay in the folder part.
    struct { const char* path; const char* name; const char* folder; } cases[] = {
        {"C:\\a\\b.txt", "b.txt", "C:\\a"},
        {"b.txt", "b.txt", ""},
        {"C:\\a\\", "", "C:\\a"},
        {"", "", ""},
        {"\\\\srv\\share\\f", "f", "\\\\srv\\share"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileNamePart(c.path), c.name) << c.path;
        EXPECT_EQ(GetFolderPart(c.path), c.folder) << c.path;
    }
}

TEST(PathUtils, ProgramFolderHasNoTrailingBackslash) {
    qvtest::TempDir dir;
    // The slash is added on purpose: the folder must come back both converted to Windows form and
    // trimmed, so a helper that only converted it would fail here.
    qvtest::ScopedEnv env("QUORVANE_PROGRAM_FOLDER", (dir.host() + "/").c_str());
    std::string folder = GetProgramFolder();
    EXPECT_EQ(folder, dir.win());
    EXPECT_NE(folder.back(), '\\');
}

TEST(PathUtils, CompactPathText) {
    // Whole folders are dropped from the right, next to the file name, until the text fits. The
    // first path has 37 characters, so 37 returns it unchanged. At 36, keeping Company would need
    // 24 + 5 + 8 = 37, one too many, so the result falls back to the 29-character form. For a
    // network path the server and share stay while they fit: 14 + 5 + 5 is exactly 24. The limit
    // is not a guarantee, because a file name is never cut.
    struct { const char* path; int max; const char* want; } cases[] = {
        {"C:\\Program Files\\Company\\App\\file.txt", 30, "C:\\Program Files\\...\\file.txt"},
        {"C:\\Program Files\\Company\\App\\file.txt", 37, "C:\\Program Files\\Company\\App\\file.txt"},
        {"C:\\Program Files\\Company\\App\\file.txt", 36, "C:\\Program Files\\...\\file.txt"},
        {"C:\\Program Files\\Company\\App\\Bin\\file.txt", 37, "C:\\Program Files\\Company\\...\\file.txt"},
        {"C:\\Program Files\\Company\\App\\file.txt", 20, "C:\\...\\file.txt"},
        {"C:\\Program Files\\Company\\App\\file.txt", 15, "C:\\...\\file.txt"},  // file + root + 5 not below 15
        {"C:\\verylongfoldername\\file.txt", 20, "C:\\...\\file.txt"},
        {"C:\\a-very-long-file-name.txt", 10, "C:\\a-very-long-file-name.txt"},  // no folder to drop
        {"\\\\server\\share\\dir\\sub\\f.txt", 24, "\\\\server\\share\\...\\f.txt"},
        {"\\\\server-without-rest", 5, "\\\\server-without-rest"},
    };
    for (const auto& c : cases) EXPECT_EQ(CompactPathText(c.path, c.max), c.want) << c.path << " " << c.max;
}

// Both names answer through one implementation now; these are the answers
// each gave before, the negative length being the one place they differ.
TEST(PathUtils, CompactPathTextAndShortenPathForDisplayKeepTheirAnswers) {
    // The main path has 25 characters, and its shortened forms have 12, 18 and 23. The limits 17,
    // 18, 22, 23 and 25 therefore sit on both sides of the steps: 17 still gives the 12-character
    // form, while 18 lets alpha back in. A limit of 0 gives the shortest form, although that is
    // longer than the limit. A negative limit counts as too small for CompactPathText but means no
    // shortening for ShortenPathForDisplay. Doubled backslashes disappear together with the
    // folders dropped around them.
    struct { const char* path; int max; const char* compact; const char* shorten; } cases[] = {
        {"", 0, "", ""},
        {"", -1, "", ""},
        {"C:\\alpha\\beta\\gamma\\f.txt", -1, "C:\\...\\f.txt", "C:\\alpha\\beta\\gamma\\f.txt"},
        {"C:\\alpha\\beta\\gamma\\f.txt", 0, "C:\\...\\f.txt", "C:\\...\\f.txt"},
        {"C:\\alpha\\beta\\gamma\\f.txt", 12, "C:\\...\\f.txt", "C:\\...\\f.txt"},
        {"C:\\alpha\\beta\\gamma\\f.txt", 17, "C:\\...\\f.txt", "C:\\...\\f.txt"},
        {"C:\\alpha\\beta\\gamma\\f.txt", 18, "C:\\alpha\\...\\f.txt", "C:\\alpha\\...\\f.txt"},
        {"C:\\alpha\\beta\\gamma\\f.txt", 22, "C:\\alpha\\...\\f.txt", "C:\\alpha\\...\\f.txt"},
        {"C:\\alpha\\beta\\gamma\\f.txt", 23, "C:\\alpha\\beta\\...\\f.txt", "C:\\alpha\\beta\\...\\f.txt"},
        {"C:\\alpha\\beta\\gamma\\f.txt", 25, "C:\\alpha\\beta\\gamma\\f.txt", "C:\\alpha\\beta\\gamma\\f.txt"},
        {"C:\\", 1, "C:\\", "C:\\"},
        {"C:\\alpha\\\\f", 8, "C:\\...\\f", "C:\\...\\f"},
        {"C:\\alpha\\\\beta\\f", 14, "C:\\alpha\\...\\f", "C:\\alpha\\...\\f"},
        {"Cx\\alpha\\beta\\f", 12, "Cx\\...\\f", "Cx\\...\\f"},
        {"\\\\server", 2, "\\\\server", "\\\\server"},
        {"\\\\server\\share", 2, "\\\\server\\share", "\\\\server\\share"},
        {"\\\\server\\share\\f", 2, "\\\\server\\...\\f", "\\\\server\\...\\f"},
        {"\\\\server\\share\\folder\\f", 20, "\\\\server\\share\\...\\f", "\\\\server\\share\\...\\f"},
        {"\\\\server\\share\\folder\\f", -5, "\\\\server\\...\\f", "\\\\server\\share\\folder\\f"},
        {"\\\\\\alpha\\f", 3, "\\\\\\...\\f", "\\\\\\...\\f"},
    };
    for (const auto& c : cases) {
        // Both functions get the same path and limit, so a change in the shared code that shifts
        // one answer shows up beside the other.
        EXPECT_EQ(CompactPathText(c.path, c.max), c.compact) << c.path << " " << c.max;
        EXPECT_EQ(ShortenPathForDisplay(c.path, c.max), c.shorten) << c.path << " " << c.max;
    }
}

TEST(PathUtils, CreateFolderTreeOnMappedAndUnmappedDrives) {
    qvtest::TempDir dir;
    // Maps drive M: to the temporary folder, so folders created under M: can be looked up on the
    // host. Q: is left out to serve as the unmapped drive.
    qvtest::ScopedEnv drives("QUORVANE_DRIVES", ("M=" + dir.host()).c_str());
    // The working directory is remembered because creating a folder tree must not leave the
    // process in another directory.
    char before[4096];
    ASSERT_TRUE(getcwd(before, sizeof before));
    // A plain file in the place of a folder, needed by the M:\file\sub row.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("file"), "x"));

    // The third field is the host folder, relative to the mapped root, that must exist after the
    // call; an empty string is the root itself and nullptr skips the check. Rows share one
    // directory and run in order, so the second finds the tree made by the first and must still
    // succeed. The third shows that a lower-case drive letter works and that x\..\y ends up as y
    // directly under the root.
    struct { const char* path; bool want; const char* made; } cases[] = {
        {"M:\\a\\b c\\d", true, "a/b c/d"},
        {"M:\\a\\b c\\d\\\\\\", true, "a/b c/d"},     // trailing backslashes, already there
        {"m:\\x\\..\\y", true, "y"},
        {"M:\\", true, ""},
        {"M:\\file\\sub", false, nullptr},             // a file stands in the way
        {"Q:\\nowhere\\sub", false, nullptr},          // Q: is not mapped
        {"Q:\\", false, nullptr},
        {"\\\\server\\share\\a", false, nullptr},      // drive letters only
        {"relative\\path", false, nullptr},
        {"M:", true, ""},
        {"", false, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CreateFolderTree(c.path), c.want) << c.path;
        if (c.made) {
            struct stat st;
            // The return value alone is not enough: the path has to be there and be a directory.
            EXPECT_TRUE(stat(dir.hostPath(c.made).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << c.path;
        }
    }
    char after[4096];
    ASSERT_TRUE(getcwd(after, sizeof after));
    EXPECT_STREQ(before, after);
}

TEST(PathUtils, ValidateDestinationPath) {
    struct { const char* path; bool vars; bool refuseRoot; int want; } cases[] = {
        {"C:\\", false, false, kDestinationValid},
        {"C:\\", false, true, kDestinationInvalid},
        {"C:\\Temp\\", true, false, kDestinationEndsWithBackslash},
        {"C:\\Temp", false, true, kDestinationValid},
        {"%AppFolder%\\Data", true, false, kDestinationValid},
        {"%AppFolder%\\Data", false, false, kDestinationInvalid},
        {"%AppFolder%", true, false, kDestinationValid},
        {"%AppFolder", true, false, kDestinationInvalid},
        {"", true, false, kDestinationTooShort},
        {"C:", true, false, kDestinationTooShort},
        {"\\\\srv\\share", false, false, kDestinationValid},
        {"\\x\\y", false, false, kDestinationInvalid},
        {"C;\\x", false, false, kDestinationInvalid},
        {"Data\\x", true, false, kDestinationInvalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidateDestinationPath(c.path, c.vars, c.refuseRoot), c.want) << c.path;
}

TEST(PathUtils, ValidateFilePath) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("there.txt"), "x"));
    const std::string there = dir.winPath("there.txt");
    // This file is deliberately not created. The same path gives kFilePathMissing or
    // kFilePathValid depending on mustExist alone.
    const std::string gone = dir.winPath("gone.txt");
    // Each kind of failure has its own code, so a row also pins down which check answers. A file
    // path must be rooted, which rules out C:a.txt and a\b.txt, and must not end in a slash of
    // either kind. A leading variable passes only with varStart set.
    struct { std::string path; bool varStart; bool mustExist; int want; } cases[] = {
        {"", false, false, kFilePathEmpty},
        {"C", false, false, kFilePathTooShort},
        {"C:\\a.txt", false, false, kFilePathValid},
        {"\\\\srv\\share\\a.txt", false, false, kFilePathValid},
        {"%AppFolder%\\a.txt", true, false, kFilePathValid},
        {"%AppFolder%\\a.txt", false, false, kFilePathWrongForm},
        {"C:a.txt", false, false, kFilePathWrongForm},
        {"C:\\dir\\", false, false, kFilePathWrongForm},
        {"C:\\dir/", false, false, kFilePathWrongForm},
        {"a\\b.txt", false, false, kFilePathWrongForm},
        {"C:\\a*.txt", false, false, kFilePathIllegalChar},
        {"C:\\a|b.txt", false, false, kFilePathIllegalChar},
        {there, false, true, kFilePathValid},
        {gone, false, true, kFilePathMissing},
        {gone, false, false, kFilePathValid},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidateFilePath(c.path, c.varStart, c.mustExist), c.want) << c.path;
}

TEST(PathUtils, FolderPathsAndShortNames) {
    // Without allowLong, each part must fit the short form of up to eight characters, a dot and up
    // to three more: longfold.txt is 8 + 3 and passes, abcdefghi.tx has nine before the dot and
    // fails, abcdefgh.text has four after it and fails. A space also rules a name out. Allowing
    // long names does not admit characters such as ; and ?, nor a relative path.
    struct { const char* path; bool allowLong; bool want; } folders[] = {
        {"C:\\", false, true},
        {"C:\\PROGRA~1\\APP", false, true},
        {"C:\\Program Files", false, false},
        {"C:\\Program Files", true, true},
        {"C:\\longfoldername", false, false},
        {"C:\\longfold.txt", false, true},
        {"C:\\abcdefgh.tx", false, true},
        {"C:\\abcdefghi.tx", false, false},
        {"C:\\abcdefgh.text", false, false},
        {"C:\\abcdefghij.t", false, false},  // dot beyond position 8
        {"C:\\a;b", true, false},
        {"C:\\a?b", true, false},
        {"\\\\srv\\share", true, true},
        {"relative", true, false},
    };
    for (const auto& c : folders) EXPECT_EQ(IsValidFolderPath(c.path, c.allowLong), c.want) << c.path;

    // True means at least one part does not fit the short form. A space is enough, as in My App,
    // which has only six characters. A second dot is not, so a.b.c gives false. Text between
    // percent signs is not measured, however long the variable name is.
    struct { const char* path; bool want; } names[] = {
        {"C:\\PROGRA~1\\APP.EXE", false},
        {"C:\\My App\\x", true},
        {"C:\\app\\longfilename", true},
        {"C:\\app\\file.html", true},
        {"C:\\app\\abcdefghi.txt", true},
        {"C:\\app\\abcdefgh.txt", false},
        {"C:\\app\\a.b.c", false},
        {"%AppFolder%\\x.txt", false},
        {"%VeryLongVariableName%\\x.txt", false},
        {"", false},
    };
    for (const auto& c : names) EXPECT_EQ(NeedsLongFileNames(c.path), c.want) << c.path;
}

TEST(PathUtils, ReadOnlyAndLegacyLanguageFiles) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("ro.txt"), "x"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("rw.txt"), "x"));
    // Clears the write bits, which is what makes ro.txt read-only on the host.
    ASSERT_EQ(chmod(dir.hostPath("ro.txt").c_str(), 0444), 0);
    EXPECT_TRUE(IsFileReadOnly(dir.winPath("ro.txt")));
    EXPECT_FALSE(IsFileReadOnly(dir.winPath("rw.txt")));
    // A file that does not exist is reported as not read-only, so false does not prove that it can
    // be written.
    EXPECT_FALSE(IsFileReadOnly(dir.winPath("none.txt")));

    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("old.lng"),
                                      "[KLN60Language]\r\nID=Kilnsmith 6.0 Language File\r\n"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("new.lng"), "[KLN60Language]\r\nID=Something else\r\n"));
    // The result 10 takes both the section and the expected ID text. A file with another ID and a
    // file without the section both give 2, while a missing file gives 1.
    EXPECT_EQ(CheckLegacyLanguageFile(dir.winPath("old.lng")), 10);
    EXPECT_EQ(CheckLegacyLanguageFile(dir.winPath("new.lng")), 2);
    EXPECT_EQ(CheckLegacyLanguageFile(dir.winPath("rw.txt")), 2);
    EXPECT_EQ(CheckLegacyLanguageFile(dir.winPath("missing.lng")), 1);
}

TEST(PathUtils, ToFolderVariablePath) {
    // The expected answers rest on the default folder locations, such as C:\Windows, so these four
    // overrides must not be set while the test runs.
    qvtest::ScopedEnv fonts("QUORVANE_CSIDL_14", nullptr);
    qvtest::ScopedEnv win("QUORVANE_CSIDL_24", nullptr);
    qvtest::ScopedEnv sys("QUORVANE_CSIDL_25", nullptr);
    qvtest::ScopedEnv common("QUORVANE_CSIDL_2B", nullptr);
    // System32 and Fonts lie inside the Windows folder, so the more specific variable has to win
    // over %WindowsFolder%. A folder matches only up to a whole path part: C:\WindowsApps shares
    // the letters of C:\Windows but not the folder. Without a match the second argument comes back
    // in place of the path.
    struct { const char* path; const char* want; } cases[] = {
        {"C:\\Windows\\System32\\drivers\\x.sys", "%SystemFolder%\\drivers\\x.sys"},
        {"C:\\Windows\\System32", "%SystemFolder%"},
        {"C:\\Windows\\notepad.exe", "%WindowsFolder%\\notepad.exe"},
        {"C:\\Windows\\Fonts\\arial.ttf", "%FontsFolder%\\arial.ttf"},
        {"C:\\Program Files\\Common Files\\x.dll", "%CommonFilesFolder%\\x.dll"},
        {"c:\\windows\\notepad.exe", "DEFAULT"},  // letter case counts
        {"C:\\WindowsApps\\x", "DEFAULT"},
        {"D:\\Other\\x.txt", "DEFAULT"},
        {"x.txt", "DEFAULT"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToFolderVariablePath(c.path, "DEFAULT"), c.want) << c.path;

    // The registry's common files folder wins over the machine's, and when
    // it equals the Windows folder the later variable is taken.
    qv::platform::MemoryRegistry reg;
    // Installed after the table above has run, so those rows do not see this registry. reg is
    // declared first and therefore outlives the scope object that points to it.
    qv::platform::ScopedRegistry scoped(&reg);
    qv::platform::RegKey key = 0;
    ASSERT_EQ(reg.CreateKey(qv::platform::HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
                            qv::platform::KEY_ALL_ACCESS, key),
              0);
    // The stored folder ends in a backslash, yet the result below must contain a single one after
    // the variable.
    ASSERT_EQ(reg.SetValue(key, "CommonFilesDir", qv::platform::REG_SZ, qv::platform::RegStringData("D:\\Common\\")), 0);
    EXPECT_EQ(ToFolderVariablePath("D:\\Common\\a.dll", ""), "%CommonFilesFolder%\\a.dll");
    // Once the registry names another common files folder, the default one is no longer recognised
    // and the fallback text is returned.
    EXPECT_EQ(ToFolderVariablePath("C:\\Program Files\\Common Files\\x.dll", "none"), "none");
    ASSERT_EQ(reg.SetValue(key, "CommonFilesDir", qv::platform::REG_SZ, qv::platform::RegStringData("C:\\Windows")), 0);
    EXPECT_EQ(ToFolderVariablePath("C:\\Windows\\a.exe", ""), "%CommonFilesFolder%\\a.exe");
    reg.CloseKey(key);
}

} // namespace
