#include "platform/HostFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

using qv::platform::ReadFullAt;

// The stage-6 deflater and the kept-stream cache read every byte through
// this: a count short of what was asked is the file's end, never a lost
// piece in the middle, and the descriptor's own position stays where it was.
TEST(PositionedRead, ReadsWhatIsThereFromTheOffsetAndLeavesThePosition) {
    qvtest::TempDir dir;
    std::string bytes;
    for (int i = 0; i < (3 << 20) / 7; ++i)
        bytes += "line " + std::to_string(i % 10);
    bytes.resize(3 << 20);
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("data.bin"), bytes));
    int fd = open(dir.hostPath("data.bin").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, 5, SEEK_SET), 5);
    struct Case {
        uint64_t offset;
        size_t size;
        size_t expected;
    } cases[] = {
        {0, bytes.size(), bytes.size()},          // several megabytes at once
        {1000, 4096, 4096},                       // from the middle
        {bytes.size() - 10, 100, 10},             // past the end: what is there
        {bytes.size(), 100, 0},                   // at the end
        {uint64_t(bytes.size()) + 4096, 10, 0},   // beyond it
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " +" + std::to_string(c.size));
        std::string out(c.size, '\0');
        ASSERT_EQ(ReadFullAt(fd, out.data(), c.size, c.offset), static_cast<ssize_t>(c.expected));
        EXPECT_EQ(out.substr(0, c.expected), bytes.substr(static_cast<size_t>(std::min<uint64_t>(c.offset, bytes.size())), c.expected));
    }
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 5);
    close(fd);
}

TEST(PositionedRead, WhatCannotBeReadGivesTheSystemsReason) {
    qvtest::TempDir dir;
    char buf[16];
    int folder = open(dir.host().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    errno = 0;
    EXPECT_EQ(ReadFullAt(folder, buf, sizeof buf, 0), -1);
    EXPECT_EQ(errno, EISDIR);
    close(folder);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    ASSERT_EQ(write(pipeFds[1], "abc", 3), 3);
    errno = 0;
    EXPECT_EQ(ReadFullAt(pipeFds[0], buf, sizeof buf, 0), -1);
    EXPECT_EQ(errno, ESPIPE);
    close(pipeFds[0]);
    close(pipeFds[1]);
    errno = 0;
    EXPECT_EQ(ReadFullAt(-1, buf, sizeof buf, 0), -1);
    EXPECT_EQ(errno, EBADF);
}
