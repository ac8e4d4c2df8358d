/*
 * Checks that temporary files and folders get fresh names in the folder asked for, and that free
 * space is reported in a consistent order. Files are made through Windows paths and then looked at
 * through the mapped host path, so both the name and the file on disk are covered.
 */
#include "platform/DiskSpace.h"
#include "platform/HostFile.h"
#include "platform/TempFiles.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv::platform;
using qvtest::ScopedEnv;
using qvtest::TempDir;

TEST(TempFiles, TempFolderFromTmpdir) {
    TempDir t;
    {
        ScopedEnv env("TMPDIR", t.host().c_str());
        EXPECT_EQ(GetTempFolder(), t.win() + "\\");
    }
    // The cast gives the list a single element type; a bare nullptr beside string literals would
    // not compile.
    for (const char* v : {(const char*)nullptr, "", "relative/dir"}) {
        ScopedEnv env("TMPDIR", v);
        EXPECT_EQ(GetTempFolder(), "Z:\\tmp\\") << (v ? v : "(unset)");
    }
}

TEST(TempFiles, ExclusiveFilesAndFolders) {
    TempDir t;
    std::set<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        std::string path;
        int fd = -1;
        ASSERT_TRUE(CreateTempFile(t.win(), "qvb", ".tmp", path, &fd));
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(WriteAll(fd, "abc", 3));
        close(fd);
        // Earlier files stay on disk, so five calls with one prefix must find five different
        // names; insert reports a repeat.
        EXPECT_TRUE(seen.insert(path).second) << path;
        EXPECT_EQ(path.rfind(t.win() + "\\qvb", 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 4), ".tmp");
        std::string host;
        ASSERT_TRUE(WinToHostPath(path, host));
        struct stat st;
        ASSERT_EQ(stat(host.c_str(), &st), 0);
        // Only the owner may read or write the file, whatever the folder allows.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 3);
    }
    std::string dir;
    ASSERT_TRUE(CreateTempFolder(t.win(), "build-", dir));
    EXPECT_TRUE(IsDirectory(dir));
    std::string dir2;
    ASSERT_TRUE(CreateTempFolder(t.win(), "build-", dir2));
    EXPECT_NE(dir, dir2);
    std::string f;
    ASSERT_TRUE(CreateTempFile(dir, "", "", f));
    EXPECT_TRUE(PathExists(f));
}

TEST(TempFiles, RefusesBadNamesAndMissingFolders) {
    TempDir t;
    std::string path;
    // A separator or colon in either name part is refused, since the file could then land outside
    // the given folder.
    EXPECT_FALSE(CreateTempFile(t.win(), "../x", "", path));
    EXPECT_FALSE(CreateTempFile(t.win(), "a", "b/c", path));
    EXPECT_FALSE(CreateTempFile(t.win(), "a:", "", path));
    EXPECT_FALSE(CreateTempFile(t.winPath("missing"), "a", "", path));
    EXPECT_FALSE(CreateTempFolder("Q:\\unmapped", "a", path));
}

TEST(DiskSpace, ReportsTheFileSystem) {
    TempDir t;
    DiskSpace s;
    ASSERT_TRUE(GetDiskFreeSpace(t.win(), s));
    EXPECT_GT(s.totalBytes, 0u);
    EXPECT_LE(s.totalFree, s.totalBytes);
    // The caller may get less than is free, as file systems can hold blocks back for root.
    EXPECT_LE(s.freeToCaller, s.totalFree);
    EXPECT_FALSE(GetDiskFreeSpace(t.winPath("missing"), s));
}
