#include "core/FileToolValue.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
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
    if (geteuid() != 0) {
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("locked.bin"), "x"));
        ASSERT_EQ(chmod(dir.hostPath("locked.bin").c_str(), 0), 0);
        EXPECT_EQ(ComputeFileToolValue(FileToolMode::Crc, dir.winPath("locked.bin")), "");
    }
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
