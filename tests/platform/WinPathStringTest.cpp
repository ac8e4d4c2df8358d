/*
 * Pins down, with tables of inputs and expected results, how Windows paths are taken apart and put
 * together: trailing backslashes, the split at the last backslash, and joining. A row goes through
 * several functions at once, so their answers have to agree with one another. A forward slash
 * counts as an ordinary character throughout.
 */
#include "platform/WinPathString.h"

#include <gtest/gtest.h>

using namespace qv::platform;

TEST(WinPathString, TrailingBackslashes) {
    struct Case {
        const char* path;
        const char* stripped;  // every trailing backslash gone
        const char* stripOne;  // at most one gone
        const char* added;     // one added unless there is one
        const char* single;    // exactly one
    };
    // The row of two backslashes tells the four functions apart: stripping all leaves nothing,
    // stripping one leaves "\", adding changes nothing, and the single form ends with exactly one.
    const Case cases[] = {
        {"", "", "", "\\", "\\"},
        {"\\", "", "", "\\", "\\"},
        {"C:", "C:", "C:", "C:\\", "C:\\"},
        {"C:\\", "C:", "C:", "C:\\", "C:\\"},
        {"C:\\a\\\\", "C:\\a", "C:\\a\\", "C:\\a\\\\", "C:\\a\\"},
        {"C:\\a/", "C:\\a/", "C:\\a/", "C:\\a/\\", "C:\\a/\\"},
        {"\\\\server\\share\\", "\\\\server\\share", "\\\\server\\share", "\\\\server\\share\\", "\\\\server\\share\\"},
        {"\\\\", "", "\\", "\\\\", "\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StripTrailingBackslashes(c.path), c.stripped) << c.path;
        EXPECT_EQ(StripOneTrailingBackslash(c.path), c.stripOne) << c.path;
        EXPECT_EQ(AddTrailingBackslash(c.path), c.added) << c.path;
        EXPECT_EQ(WithSingleTrailingBackslash(c.path), c.single) << c.path;
    }
}

TEST(WinPathString, FolderNameAndExtension) {
    struct Case {
        const char* path;
        bool split;
        const char* folder;
        const char* name;
        const char* ext;
    };
    const Case cases[] = {
        {"C:\\a\\b.txt", true, "C:\\a", "b.txt", ".txt"},
        {"C:\\b", true, "C:", "b", ""},
        {"C:\\", true, "C:", "", ""},
        {"C:\\a\\", true, "C:\\a", "", ""},
        {"b.tar.gz", false, "", "b.tar.gz", ".gz"},
        {"", false, "", "", ""},
        {"\\\\server\\share", true, "\\\\server", "share", ""},
        {"\\\\server\\share\\f.", true, "\\\\server\\share", "f.", "."},
        {"C:\\a.d\\file", true, "C:\\a.d", "file", ""},  // a dot in a folder is no extension
        {"C:\\a\\.profile", true, "C:\\a", ".profile", ".profile"},
        {"C:/a/b.txt", false, "", "C:/a/b.txt", ".txt"},  // '/' is no separator here
    };
    for (const auto& c : cases) {
        // Both start as "old" so that a failed split must be seen to clear them: "b.tar.gz" leaves
        // both empty, while WinPathName still gives the whole path.
        std::string folder = "old", name = "old";
        EXPECT_EQ(SplitWinPath(c.path, folder, name), c.split) << c.path;
        EXPECT_EQ(folder, c.split ? c.folder : "") << c.path;
        EXPECT_EQ(name, c.split ? c.name : "") << c.path;
        EXPECT_EQ(WinPathFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(WinPathFolderWithBackslash(c.path), c.split ? std::string(c.folder) + "\\" : "") << c.path;
        EXPECT_EQ(WinPathName(c.path), c.name) << c.path;
        EXPECT_EQ(WinPathExtension(c.path), c.ext) << c.path;
    }
}

TEST(WinPathString, JoinUsesOneBackslash) {
    EXPECT_EQ(JoinWinPath("C:\\a", "b"), "C:\\a\\b");
    EXPECT_EQ(JoinWinPath("C:\\a\\\\", "b\\c"), "C:\\a\\b\\c");
    EXPECT_EQ(JoinWinPath("C:\\", "b"), "C:\\b");
    EXPECT_EQ(JoinWinPath("\\\\server\\share\\", "f"), "\\\\server\\share\\f");
    // An empty folder still gets its backslash, so the result is "\b" and not the bare name.
    EXPECT_EQ(JoinWinPath("", "b"), "\\b");
}
