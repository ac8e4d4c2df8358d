/*
 * Checks file access that goes past the system's cache where the file system allows it, and falls
 * back to buffered I/O where it does not or where the file is small. Since direct I/O depends on
 * the disk under the temporary folder, the tests take the alignment and the expected mode from the
 * object instead of fixing them. The rest covers failed opens, unique names and the read-only
 * flag.
 */
#include "platform/UnbufferedFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

using namespace qv::platform;
using qvtest::TempDir;

TEST(UnbufferedFile, DirectWhereAllowedWithAlignedTransfers) {
    TempDir d;
    UnbufferedFile f;
    ASSERT_TRUE(f.Open(d.winPath("x"), UnbufferedFile::Mode::UnbufferedWrite));
    const uint32_t a = f.Alignment();
    ASSERT_GT(a, 0u);
    // A power of two shares no bit with the number below it, and posix_memalign accepts no other
    // alignment.
    EXPECT_EQ(a & (a - 1), 0u);
    void* buf = nullptr;
    ASSERT_EQ(posix_memalign(&buf, a < 4096 ? 4096 : a, 2 * a), 0);
    std::memset(buf, 'q', 2 * a);
    EXPECT_EQ(f.Write(buf, 2 * a), static_cast<ssize_t>(2 * a));
    ASSERT_TRUE(f.Truncate(a + 1));
    EXPECT_EQ(f.Size(), static_cast<int64_t>(a + 1));
    // An unaligned transfer on a direct file falls back to buffered I/O.
    EXPECT_EQ(f.Seek(1, SEEK_SET), 1);
    // Offset, address and length are all unaligned here. The bytes written are 1 to 3, inside the
    // a + 1 left by Truncate, and are again 'q', so the final content is the same: with an
    // alignment of 512, 513 letters.
    EXPECT_EQ(f.Write(static_cast<char*>(buf) + 1, 3), 3);
    EXPECT_FALSE(f.IsDirect());
    f.Close();
    free(buf);
    EXPECT_EQ(qvtest::ReadHostFile(d.hostPath("x")), std::string(a + 1, 'q'));
}

TEST(UnbufferedFile, SmallFilesGoThroughTheSystemsCache) {
    // Whether a file is direct follows its size, or the size it is to get;
    // where the file system refuses direct I/O nothing is.
    TempDir d;
    const uint64_t min = UnbufferedFile::DirectMinimum();
    qvtest::WriteHostFile(d.hostPath("small"), std::string(1000, 's'));
    qvtest::WriteHostFile(d.hostPath("large"), std::string(min, 'l'));
    UnbufferedFile probe;
    ASSERT_TRUE(probe.Open(d.winPath("large"), UnbufferedFile::Mode::UnbufferedRead));
    // A file of exactly the minimum size shows whether this file system grants direct I/O at all;
    // the large cases below must then agree with it.
    const bool direct = probe.IsDirect();
    struct Case {
        const char* name;
        UnbufferedFile::Mode mode;
        uint64_t writeSize;
        bool direct;
    } cases[] = {
        {"small", UnbufferedFile::Mode::UnbufferedRead, UINT64_MAX, false},
        {"large", UnbufferedFile::Mode::UnbufferedRead, UINT64_MAX, direct},
        {"new-small", UnbufferedFile::Mode::UnbufferedWrite, min - 1, false},
        {"new-large", UnbufferedFile::Mode::UnbufferedWrite, min, direct},
        {"new-unknown", UnbufferedFile::Mode::UnbufferedWrite, UINT64_MAX, direct},
    };
    // A read is judged by the size on disk, a write by the size announced: min - 1 is too small,
    // min is enough, and UINT64_MAX, for a size not known, counts as large.
    for (const auto& c : cases) {
        UnbufferedFile f;
        ASSERT_TRUE(f.Open(d.winPath(c.name), c.mode, c.writeSize)) << c.name;
        EXPECT_EQ(f.IsDirect(), c.direct) << c.name;
    }
    std::string name;
    UnbufferedFile unique;
    ASSERT_TRUE(unique.CreateUnique(d.winPath("pass_"), &name, 100));
    EXPECT_FALSE(unique.IsDirect());
}

TEST(UnbufferedFile, SwitchOffAndModes) {
    TempDir d;
    qvtest::WriteHostFile(d.hostPath("r"), "abc");
    {
        qvtest::ScopedEnv env("QUORVANE_NO_DIRECT_IO", "1");
        UnbufferedFile f;
        ASSERT_TRUE(f.Open(d.winPath("r"), UnbufferedFile::Mode::UnbufferedRead));
        EXPECT_FALSE(f.IsDirect());
        char b[8];
        // Eight bytes are asked for and three exist, so the count is short and not an error.
        EXPECT_EQ(f.Read(b, 8), 3);
    }
    UnbufferedFile s;
    ASSERT_TRUE(s.Open(d.winPath("r"), UnbufferedFile::Mode::SequentialRead));
    EXPECT_FALSE(s.IsDirect());
    EXPECT_EQ(s.Size(), 3);
    UnbufferedFile missing;
    EXPECT_FALSE(missing.Open(d.winPath("none"), UnbufferedFile::Mode::SequentialRead));
    // The same object can be tried again after a failed open.
    EXPECT_FALSE(missing.Open("", UnbufferedFile::Mode::SequentialRead));
    EXPECT_FALSE(missing.Open(d.win(), UnbufferedFile::Mode::SequentialRead));  // a folder
}

TEST(UnbufferedFile, UniqueNamesAndReadOnly) {
    TempDir d;
    UnbufferedFile a, b;
    std::string na, nb;
    ASSERT_TRUE(a.CreateUnique(d.winPath("diff_temp"), &na));
    ASSERT_TRUE(b.CreateUnique(d.winPath("diff_temp"), &nb));
    EXPECT_NE(na, nb);
    // CreateUnique gives back a full Windows path; the part after its last backslash is the name
    // in the host folder.
    EXPECT_TRUE(qvtest::HostExists(d.hostPath(na.substr(na.rfind('\\') + 1))));
    EXPECT_FALSE(a.IsReadOnly());
    ASSERT_TRUE(a.SetReadOnly(true));
    EXPECT_TRUE(a.IsReadOnly());
    a.Close();
    // Works by path, after the file has been closed; the mode is then read with stat, apart from
    // the class itself.
    EXPECT_TRUE(UnbufferedFile::MakeWritable(na));
    struct stat st;
    ASSERT_EQ(stat(d.hostPath(na.substr(na.rfind('\\') + 1)).c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    // A file that does not exist counts as success, as nothing there stands in the way of writing.
    EXPECT_TRUE(UnbufferedFile::MakeWritable(d.winPath("absent")));
}
