// The build's private temporary folder: what ended builds left goes, a
// running build's folder stays.
#include "builder/BuildTempFolder.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using qvtest::HostExists;
using qvtest::TempDir;
using qvtest::WriteHostFile;

namespace {

std::vector<std::string> Names(const std::string& host) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(host)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string HostOf(const std::string& win) {
    std::string host;
    EXPECT_TRUE(qv::platform::WinToHostPath(win, host)) << win;
    return host;
}

} // namespace

TEST(BuildTempFolder, AKilledBuildsFolderGoesWithTheNextBuildAndALiveOneStays) {
    TempDir dir;
    // A build in another process: it makes its folder, fills it, says so
    // and waits to be killed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        CBuildTempFolder folder;
        bool ok = folder.Create(dir.win());
        if (ok) ok = WriteHostFile(HostOf(folder.Path()) + "/_qx_qv2_patcharchive.dat", std::string(4096, 'x'));
        if (ok) ok = write(ready[1], "1", 1) == 1;
        if (!ok) _exit(1);
        for (;;) pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    const std::vector<std::string> running = Names(dir.host());
    ASSERT_EQ(running.size(), 1u);
    ASSERT_TRUE(CBuildTempFolder::IsBuildFolderName(running[0])) << running[0];

    // While it runs, a second build leaves its folder alone.
    {
        CBuildTempFolder second;
        ASSERT_TRUE(second.Create(dir.win()));
        EXPECT_TRUE(second.Removed().empty());
        EXPECT_TRUE(HostExists(dir.hostPath(running[0] + "/_qx_qv2_patcharchive.dat")));
        EXPECT_EQ(Names(dir.host()).size(), 2u);
        fs::remove(HostOf(second.Path()));
    }

    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Once it is gone, the next build removes what it left.
    CBuildTempFolder third;
    ASSERT_TRUE(third.Create(dir.win()));
    EXPECT_EQ(third.Removed(), std::vector<std::string>{dir.winPath(running[0])});
    EXPECT_FALSE(HostExists(dir.hostPath(running[0])));
    EXPECT_EQ(Names(dir.host()), std::vector<std::string>{fs::path(HostOf(third.Path())).filename().string()});
}

TEST(BuildTempFolder, OnlyUnlockedFoldersOfTheBuildsFormGo) {
    TempDir dir;
    fs::create_directories(dir.hostPath("qvbuild_Dead01/sub"));
    ASSERT_TRUE(WriteHostFile(dir.hostPath("qvbuild_Dead01/sub/image.bmp"), "x"));
    // A folder another build holds (a lock of this process's own, taken
    // through another open of the folder).
    fs::create_directories(dir.hostPath("qvbuild_Live01"));
    const int live = open(dir.hostPath("qvbuild_Live01").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX | LOCK_NB), 0);
    // Names of other forms, a file of the form, and a link of the form to a
    // folder elsewhere, whose files must survive.
    fs::create_directories(dir.hostPath("qvbuild_toolong1"));
    fs::create_directories(dir.hostPath("qvbuild_ab-cd1"));
    fs::create_directories(dir.hostPath("other"));
    ASSERT_TRUE(WriteHostFile(dir.hostPath("qvbuild_File01"), "x"));
    fs::create_directories(dir.hostPath("elsewhere"));
    ASSERT_TRUE(WriteHostFile(dir.hostPath("elsewhere/keep.txt"), "x"));
    fs::create_directory_symlink(dir.hostPath("elsewhere"), dir.hostPath("qvbuild_Link01"));
    // A dead build's folder holding a link to that folder: the link goes,
    // what it points to stays.
    fs::create_directories(dir.hostPath("qvbuild_Dead02"));
    fs::create_directory_symlink(dir.hostPath("elsewhere"), dir.hostPath("qvbuild_Dead02/link"));

    CBuildTempFolder folder;
    ASSERT_TRUE(folder.Create(dir.win()));
    std::vector<std::string> removed = folder.Removed();
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{dir.winPath("qvbuild_Dead01"), dir.winPath("qvbuild_Dead02")}));
    const std::string own = fs::path(HostOf(folder.Path())).filename().string();
    std::vector<std::string> left{"elsewhere",      "other",          "qvbuild_File01", "qvbuild_Link01",
                                  "qvbuild_Live01", "qvbuild_ab-cd1", "qvbuild_toolong1", own};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Names(dir.host()), left);
    EXPECT_TRUE(HostExists(dir.hostPath("elsewhere/keep.txt")));
    close(live);

    // The folder's own lock is held until it is released: another build
    // cannot take it, and takes it once it is released.
    const int probe = open(HostOf(folder.Path()).c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(probe, 0);
    EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
    folder.Release();
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
    close(probe);

    // An area that does not exist gives no folder.
    EXPECT_FALSE(folder.Create(dir.winPath("missing")));
    EXPECT_EQ(folder.Path(), "");
}
