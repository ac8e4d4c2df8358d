/*
 * Runs tables of plain path texts through the folder helpers, with no files or machine settings
 * involved. Containment and substitution have to agree: where a path is not within the folder, or
 * the folder is empty, substitution returns the path unchanged. The last test checks the order and
 * form of the built-in variable names.
 */
#include "project/FolderPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FolderPaths, PathWithinFolder) {
    struct Case {
        const char* path;
        const char* folder;
        bool within;
    };
    // Case and trailing backslashes are ignored, but the match has to end at a path separator,
    // which keeps Basement out of Base. A folder of nothing but backslashes counts as empty and
    // holds nothing.
    const Case cases[] = {
        {"C:\\Base", "C:\\Base", true},
        {"c:\\base\\", "C:\\BASE\\\\", true},
        {"C:\\Base\\a\\b.txt", "C:\\Base", true},
        {"C:\\Base\\a\\b.txt", "c:\\base\\a\\", true},
        {"C:\\Basement\\a.txt", "C:\\Base", false},  // a longer name is another folder
        {"C:\\Bas", "C:\\Base", false},
        {"C:\\Other\\Base\\a.txt", "C:\\Base", false},
        {"C:\\a.txt", "C:\\", true},                  // the drive root holds its files
        {"D:\\a.txt", "C:\\", false},
        {"\\\\srv\\share\\x\\y", "\\\\SRV\\share", true},
        {"noslash", "C:\\Base", false},
        // An empty folder holds nothing, whatever the path.
        {"C:\\Base\\a.txt", "", false},
        {"", "", false},
        {"\\\\srv\\share", "\\\\", false},
        {"C:\\a", "\\", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPathWithinFolder(c.path, c.folder), c.within) << c.path << " in " << c.folder;
}

TEST(FolderPaths, SubstituteFolderVariable) {
    struct Case {
        const char* path;
        const char* folder;
        const char* variable;
        const char* result;
    };
    // Exactly one backslash stands between the variable and the rest, whether it comes from the
    // path or from the variable itself. A path equal to the folder becomes the bare variable, even
    // when it ends in a backslash.
    const Case cases[] = {
        {"C:\\Windows", "C:\\Windows", "%WindowsFolder%", "%WindowsFolder%"},
        {"C:\\Windows\\", "C:\\Windows", "%WindowsFolder%", "%WindowsFolder%"},
        {"C:\\Windows\\System32\\a.dll", "C:\\Windows\\System32", "%SystemFolder%", "%SystemFolder%\\a.dll"},
        {"c:\\windows\\Fonts\\x.ttf", "C:\\WINDOWS\\", "%WindowsFolder%", "%WindowsFolder%\\Fonts\\x.ttf"},
        // A variable ending in a backslash takes the rest as it is.
        {"C:\\Base\\sub\\f.txt", "C:\\Base", "X:\\", "X:\\sub\\f.txt"},
        // Not within: unchanged.
        {"C:\\Other\\f.txt", "C:\\Base", "%AppFolder%", "C:\\Other\\f.txt"},
        {"C:\\Base\\f.txt", "", "%AppFolder%", "C:\\Base\\f.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubstituteFolderVariable(c.path, c.folder, c.variable), c.result) << c.path;
}

TEST(FolderPaths, ExtensionLower) {
    struct Case {
        const char* path;
        const char* ext;
    };
    // The extension is what follows the last dot of the last path part, in lower case and without
    // the dot.
    const Case cases[] = {
        {"C:\\a\\App.EXE", "exe"},
        {"archive.tar.GZ", "gz"},
        {"C:\\a\\noext", ""},
        {"C:\\a\\trailing.", ""},
        {"C:\\my.folder\\readme", ""},  // a dot in a folder name is no extension
        {"C:\\my.folder\\read.Me", "me"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GetFileExtensionLower(c.path), c.ext) << c.path;
}

TEST(FolderPaths, BuiltinFolderVariableNamesAreAppended) {
    // The entry placed first shows that the call appends: one kept entry and 26 names make 27.
    // Inserting a name shifts the positions checked below.
    std::vector<std::string> list{"kept"};
    GetBuiltinFolderVariableNames(list);
    ASSERT_EQ(list.size(), 27u);
    EXPECT_EQ(list[0], "kept");
    EXPECT_EQ(list[1], "%AppFolder%");
    EXPECT_EQ(list[13], "%SourceFolder%");
    EXPECT_EQ(list[14], "%SourceDrive%");
    EXPECT_EQ(list[22], "%SystemFolder%");
    EXPECT_EQ(list[23], "%SystemDrive%");
    EXPECT_EQ(list[26], "%WindowsFolder%");
    // Starts at 1 because the kept entry has no percent signs.
    for (size_t i = 1; i < list.size(); ++i) {
        EXPECT_EQ(list[i].front(), '%') << list[i];
        EXPECT_EQ(list[i].back(), '%') << list[i];
    }
}
