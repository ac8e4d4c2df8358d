#include "core/FileToolValue.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(FileToolValue, ValuesPerMode) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("check.txt"), "123456789"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("empty.bin"), ""));
    struct {
        FileToolMode mode;
        const char* file;
        const char* value;
    } cases[] = {
        {FileToolMode::Crc, "check.txt", "3421780262"},
        {FileToolMode::Crc, "empty.bin", "0"},
        {FileToolMode::Md5, "empty.bin", "d41d8cd98f00b204e9800998ecf8427e"},
        {FileToolMode::Md5, "check.txt", "25f9e794323b453885f5181f1b624d0b"},
        {FileToolMode::Version, "check.txt", kFileToolNoVersion},
        // A vanished file: empty in CRC and MD5 mode, never a crash.
        {FileToolMode::Crc, "gone.bin", ""},
        {FileToolMode::Md5, "gone.bin", ""},
        {FileToolMode::Version, "gone.bin", kFileToolNoVersion},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeFileToolValue(c.mode, dir.winPath(c.file)), c.value)
            << static_cast<int>(c.mode) << " " << c.file;
}

TEST(FileToolValue, CrcSpansManyBlocksAndUnreadableFilesGiveNothing) {
    qvtest::TempDir dir;
    // Three and a half blocks of the reader, crc32 of 229376 bytes of 'a'.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("big.bin"), std::string(229376, 'a')));
    const auto crc = FileCrc32(dir.winPath("big.bin"));
    ASSERT_TRUE(crc);
    EXPECT_EQ(*crc, 0x13CECE26u);
    EXPECT_FALSE(FileCrc32(dir.win()));  // a folder cannot be read
}

// A file the user may not read gives empty values, while a readable file
// beside it still gives its own. The superuser reads every file, so where
// the test runs as root these run in a child that has become an ordinary
// user.
TEST(FileToolValue, AFileTheUserMayNotReadGivesNothing) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("locked.bin"), "123456789"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("open.bin"), "123456789"));
    ASSERT_EQ(chmod(dir.hostPath("locked.bin").c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.hostPath("open.bin").c_str(), 0644), 0);
    ASSERT_EQ(chmod(dir.host().c_str(), 0755), 0);
    const std::string locked = dir.winPath("locked.bin"), open = dir.winPath("open.bin");
    const auto check = [&] {
        // 1: the readable file is not read; 2, 3: the locked one gives a value.
        if (ComputeFileToolValue(FileToolMode::Crc, open) != "3421780262") return 1;
        if (ComputeFileToolValue(FileToolMode::Crc, locked) != "") return 2;
        if (ComputeFileToolValue(FileToolMode::Md5, locked) != "") return 3;
        return 0;
    };
    if (geteuid() != 0) {
        EXPECT_EQ(check(), 0);
        return;
    }
    const passwd* user = getpwnam("nobody");
    if (!user) GTEST_SKIP() << "this machine has no unprivileged user to read as";
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(10);
        // 11: the child cannot reach the folder, so the case would prove nothing.
        if (access(dir.host().c_str(), X_OK) != 0) _exit(11);
        _exit(check());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 11) GTEST_SKIP() << "user nobody cannot reach " << dir.host();
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not become nobody; 1-3: see the check";
}

TEST(FileToolValue, TextsPerMode) {
    struct {
        FileToolMode mode;
        const char *caption, *label, *tip, *topic;
    } cases[] = {
        {FileToolMode::Crc, "Calculate File CRC", "CRC &value:", "Copy CRC value to clipboard", "CALCULATE_FILE_CRC"},
        {FileToolMode::Md5, "Calculate File MD5", "MD5 value:", "Copy MD5 value to clipboard", "CALCULATE_MD5"},
        {FileToolMode::Version, "Get File Version", "File version:", "Copy file version to clipboard",
         "GET_FILE_VERSION"},
    };
    for (const auto& c : cases) {
        const FileToolTexts t = GetFileToolTexts(c.mode);
        EXPECT_STREQ(t.caption, c.caption);
        EXPECT_STREQ(t.valueLabel, c.label);
        EXPECT_STREQ(t.copyTip, c.tip);
        EXPECT_STREQ(t.helpTopic, c.topic);
    }
}

} // namespace
