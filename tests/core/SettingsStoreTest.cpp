/*
 * Exercises the settings store against real files in a temporary folder, comparing the bytes on
 * disk as well as the values returned. The store is one shared object that finds its file through
 * an environment setting, so each test redirects that setting first. Values are served from a copy
 * in memory, which must be dropped when another writer changes the file, while the store's own
 * writes replace the file whole and keep the copy current. Further tests cover damaged values,
 * concurrent writers and a file that cannot be read.
 */
#include "core/SettingsStore.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

using qvtest::ReadHostFile;
using qvtest::WriteHostFile;

namespace {

// Member order matters: config_ takes its path from dir_, so dir_ is built first, and on teardown
// the environment is restored before the folder object goes away.
class SettingsStoreTest : public ::testing::Test {
protected:
    SettingsStoreTest() { std::filesystem::create_directories(FolderHost()); }

    std::string FolderHost() const { return dir_.hostPath("config/Zendrow/Quorvane/3.0"); }
    std::string FileHost() const { return FolderHost() + "/AppData.ini"; }

    qvtest::TempDir dir_;
    qvtest::ScopedEnv config_{"XDG_CONFIG_HOME", dir_.hostPath("config").c_str()};
    // The same store serves the whole process, so its load count carries over from earlier tests
    // and is only meaningful as a difference.
    CSettingsStore& store_ = GetSettingsStore();
};

TEST_F(SettingsStoreTest, EachKindRoundTripsInTheSettingsFolder) {
    EXPECT_EQ(store_.GetPath(), dir_.winPath("config\\Zendrow\\Quorvane\\3.0\\AppData.ini"));
    ASSERT_TRUE(store_.WriteProfileString("Preferences", "FolderLocation", "C:\\My Settings"));
    ASSERT_TRUE(store_.WriteProfileInt("Window", "Left", -120));
    // The length is given because the first byte is zero and would otherwise end the string.
    const std::string bytes("\x00\xFF\x7F\x10", 4);
    // The checksum is the low byte of the sum, 8E out of 0x18E, appended as two more hex digits.
    // Four bytes therefore take ten digits.
    ASSERT_TRUE(store_.WriteProfileBinary("Window", "Placement", bytes));
    // An empty value is still stored: its sum is 0, so the file gets 00, and reading it succeeds
    // where a missing key fails.
    ASSERT_TRUE(store_.WriteProfileBinary("Window", "Empty", ""));

    // Lookup ignores case, while the file keeps the spelling used when writing.
    EXPECT_EQ(store_.GetProfileString("preferences", "FOLDERLOCATION", "?"), "C:\\My Settings");
    EXPECT_EQ(store_.GetProfileInt("Window", "Left", 0), -120);
    std::string read;
    EXPECT_TRUE(store_.GetProfileBinary("Window", "Placement", read));
    EXPECT_EQ(read, bytes);
    EXPECT_TRUE(store_.GetProfileBinary("Window", "Empty", read));
    EXPECT_EQ(read, "");
    // Hex digits, then the checksum (0x00 + 0xFF + 0x7F + 0x10 = 0x18E).
    EXPECT_EQ(ReadHostFile(FileHost()),
              "[Preferences]\r\nFolderLocation=C:\\My Settings\r\n\r\n"
              "[Window]\r\nLeft=-120\r\nPlacement=00FF7F108E\r\nEmpty=00\r\n");

    // The path follows the settings folder's environment setting.
    qvtest::ScopedEnv other("XDG_CONFIG_HOME", dir_.hostPath("other").c_str());
    EXPECT_EQ(store_.GetProfileString("Preferences", "FolderLocation", "none"), "none");
}

TEST_F(SettingsStoreTest, MissingKeysAndBadBinaryValuesGiveDefaults) {
    // The starting x proves that a failed read empties the output instead of leaving it alone.
    std::string read = "x";
    EXPECT_EQ(store_.GetProfileString("S", "K", "dflt"), "dflt");
    EXPECT_EQ(store_.GetProfileInt("S", "K", 7), 7);
    EXPECT_FALSE(store_.GetProfileBinary("S", "K", read));
    EXPECT_EQ(read, "");

    // 0A + FF is 0x109, so 09 is the matching checksum.
    ASSERT_TRUE(WriteHostFile(FileHost(), "[S]\r\nEmptyInt=\r\nCase=0aff09\r\n"));
    // A key that is present but empty gives the default, just like a missing one.
    EXPECT_EQ(store_.GetProfileInt("S", "EmptyInt", 7), 7);
    EXPECT_EQ(store_.GetProfileInt("S", "Missing", 7), 7);
    EXPECT_TRUE(store_.GetProfileBinary("S", "Case", read));  // lower-case digits read too
    EXPECT_EQ(read, std::string("\x0A\xFF", 2));

    // In turn: no checksum, half a byte, an odd digit count, a character that is not hex, checksum
    // 0B where 0A is due, and 16 where 0A + 0B gives 15.
    const char* bad[] = {"", "0", "0A0", "0G00", "0A0B", "0A0B16"};  // the last: wrong checksum
    for (const char* text : bad) {
        ASSERT_TRUE(store_.WriteProfileString("S", "Bad", text));
        read = "x";
        EXPECT_FALSE(store_.GetProfileBinary("S", "Bad", read)) << text;
        EXPECT_EQ(read, "") << text;
    }
}

TEST_F(SettingsStoreTest, WritesReplaceTheFileWholeAndKeepOtherLines) {
    const std::string before = "; kept\n[A]\nx = 1 ; note\n";
    ASSERT_TRUE(WriteHostFile(FileHost(), before));
    // An open descriptor stays with the old file when another is put under its name, so it tells
    // replacement from rewriting in place.
    const int fd = ::open(FileHost().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(store_.WriteProfileInt("A", "y", 2));
    // A reader of the old file still sees all of it: the file was replaced,
    // never rewritten in place.
    char buf[64] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    ::close(fd);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), before);
    // The added line takes the file's own bare newline, and the comment and the spacing around the
    // equals sign survive.
    EXPECT_EQ(ReadHostFile(FileHost()), "; kept\n[A]\nx = 1 ; note\ny=2\n");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(FolderHost())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // no temporary file left behind

    // Writers of several threads lose no key.
    std::vector<std::thread> threads;
    // The threads write separate keys, t * 8 + i for 0 to 31, into one section. If two
    // read-change-replace rounds overlapped, the later would drop the other's key and the check
    // below would see -1.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 8; ++i) store_.WriteProfileInt("T", "k" + std::to_string(t * 8 + i), i);
        });
    for (auto& th : threads) th.join();
    for (int k = 0; k < 32; ++k) EXPECT_EQ(store_.GetProfileInt("T", "k" + std::to_string(k), -1), k % 8) << k;
}

TEST_F(SettingsStoreTest, TheFileIsReadOnceAndEachChangeIsOnDiskWhenTheWriteReturns) {
    // A large file, last changed well before this session.
    std::string text = "; settings\r\n[Big]\r\n";
    for (int i = 0; i < 20000; ++i) text += "key" + std::to_string(i) + "=" + std::to_string(i * 7) + "\r\n";
    text += "[Window]\r\nLeft=5\r\n";
    ASSERT_TRUE(WriteHostFile(FileHost(), text));
    auto backdate = [this] {
        // Sets access and modification time to one fixed value, so that a later file can be given
        // exactly the same stamp.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, FileHost().c_str(), old, 0), 0);
    };
    backdate();

    const int before = store_.LoadCount();
    // Thousands of lookups, in a different case than the file's, may cost one load between them.
    for (int i = 0; i < 20000; i += 7) ASSERT_EQ(store_.GetProfileInt("big", "KEY" + std::to_string(i), -1), i * 7) << i;
    EXPECT_EQ(store_.GetProfileString("Window", "Missing", "none"), "none");
    EXPECT_EQ(store_.LoadCount(), before + 1);

    // A change is on disk when the call returns, the file replaced whole;
    // the store goes on from its copy without reading the file again.
    ASSERT_TRUE(store_.WriteProfileInt("Window", "Left", 6));
    ASSERT_TRUE(store_.WriteProfileString("New", "Key", "v"));
    std::string expected = text;
    expected.replace(expected.find("Left=5"), 6, "Left=6");
    // A new section goes to the end, set off by a blank line.
    expected += "\r\n[New]\r\nKey=v\r\n";
    EXPECT_EQ(ReadHostFile(FileHost()), expected);
    EXPECT_EQ(store_.GetProfileInt("Window", "Left", 0), 6);
    EXPECT_EQ(store_.GetProfileString("Big", "key19999", ""), "139993");
    EXPECT_EQ(store_.LoadCount(), before + 1);

    // Writing what is there already, or deleting what is not, writes nothing.
    struct stat st {};
    ASSERT_EQ(::stat(FileHost().c_str(), &st), 0);
    // Replacing the file would bring a new inode, so an unchanged number shows that none of the
    // three calls below wrote.
    const ino_t inode = st.st_ino;
    EXPECT_TRUE(store_.WriteProfileInt("Window", "Left", 6));
    EXPECT_TRUE(store_.DeleteProfileKey("Window", "Nothing"));
    // A closing bracket in the section name would end its header early, so the write is refused.
    EXPECT_FALSE(store_.WriteProfileString("Bad]", "Key", "v"));
    ASSERT_EQ(::stat(FileHost().c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);
    ASSERT_TRUE(store_.DeleteProfileKey("New", "Key"));
    EXPECT_EQ(ReadHostFile(FileHost()).find("Key=v"), std::string::npos);

    // Another writer between two calls: the next call reads its file.
    ASSERT_TRUE(WriteHostFile(FileHost(), "[Window]\r\nLeft=7\r\n"));
    backdate();
    EXPECT_EQ(store_.GetProfileInt("Window", "Left", 0), 7);
    // The reload replaces the old copy instead of merging into it, so Big is gone.
    EXPECT_EQ(store_.GetProfileInt("Big", "key1", -1), -1);
    EXPECT_EQ(store_.LoadCount(), before + 2);
    // Also one that keeps the size and the time stamp but replaces the file.
    ASSERT_TRUE(WriteHostFile(FolderHost() + "/other.ini", "[Window]\r\nLeft=8\r\n"));
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (FolderHost() + "/other.ini").c_str(), old, 0), 0);
    ASSERT_EQ(::rename((FolderHost() + "/other.ini").c_str(), FileHost().c_str()), 0);
    EXPECT_EQ(store_.GetProfileInt("Window", "Left", 0), 8);
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNeverReplaced) {
    // Root bypasses the permission bits, so the file could not be made unreadable.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    ASSERT_TRUE(WriteHostFile(FileHost(), "[Keep]\r\nA=1\r\n"));
    // Write permission alone remains, so what fails is the read. Carrying on as if the file were
    // empty would lose A=1, hence both changes below must report failure.
    ASSERT_EQ(::chmod(FileHost().c_str(), 0200), 0);
    EXPECT_EQ(store_.GetProfileInt("Keep", "A", -1), -1);
    EXPECT_FALSE(store_.WriteProfileInt("Keep", "B", 2));
    EXPECT_FALSE(store_.DeleteProfileKey("Keep", "A"));
    // Gives back read permission so that the test itself can look at the content.
    ASSERT_EQ(::chmod(FileHost().c_str(), 0600), 0);
    EXPECT_EQ(ReadHostFile(FileHost()), "[Keep]\r\nA=1\r\n");
    // Readable again, it is read again.
    EXPECT_EQ(store_.GetProfileInt("Keep", "A", -1), 1);
}

} // namespace
