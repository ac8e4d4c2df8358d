#include "core/SettingsStore.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

using qvtest::ReadHostFile;
using qvtest::WriteHostFile;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    SettingsStoreTest() { std::filesystem::create_directories(FolderHost()); }

    std::string FolderHost() const { return dir_.hostPath("config/Zendrow/Quorvane/3.0"); }
    std::string FileHost() const { return FolderHost() + "/AppData.ini"; }

    qvtest::TempDir dir_;
    qvtest::ScopedEnv config_{"XDG_CONFIG_HOME", dir_.hostPath("config").c_str()};
    CSettingsStore& store_ = GetSettingsStore();
};

TEST_F(SettingsStoreTest, EachKindRoundTripsInTheSettingsFolder) {
    EXPECT_EQ(store_.GetPath(), dir_.winPath("config\\Zendrow\\Quorvane\\3.0\\AppData.ini"));
    ASSERT_TRUE(store_.WriteProfileString("Preferences", "FolderLocation", "C:\\My Settings"));
    ASSERT_TRUE(store_.WriteProfileInt("Window", "Left", -120));
    const std::string bytes("\x00\xFF\x7F\x10", 4);
    ASSERT_TRUE(store_.WriteProfileBinary("Window", "Placement", bytes));
    ASSERT_TRUE(store_.WriteProfileBinary("Window", "Empty", ""));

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
    std::string read = "x";
    EXPECT_EQ(store_.GetProfileString("S", "K", "dflt"), "dflt");
    EXPECT_EQ(store_.GetProfileInt("S", "K", 7), 7);
    EXPECT_FALSE(store_.GetProfileBinary("S", "K", read));
    EXPECT_EQ(read, "");

    ASSERT_TRUE(WriteHostFile(FileHost(), "[S]\r\nEmptyInt=\r\nCase=0aff09\r\n"));
    EXPECT_EQ(store_.GetProfileInt("S", "EmptyInt", 7), 7);
    EXPECT_EQ(store_.GetProfileInt("S", "Missing", 7), 7);
    EXPECT_TRUE(store_.GetProfileBinary("S", "Case", read));  // lower-case digits read too
    EXPECT_EQ(read, std::string("\x0A\xFF", 2));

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
    const int fd = ::open(FileHost().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(store_.WriteProfileInt("A", "y", 2));
    // A reader of the old file still sees all of it: the file was replaced,
    // never rewritten in place.
    char buf[64] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    ::close(fd);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), before);
    EXPECT_EQ(ReadHostFile(FileHost()), "; kept\n[A]\nx = 1 ; note\ny=2\n");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(FolderHost())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // no temporary file left behind

    // Writers of several threads lose no key.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 8; ++i) store_.WriteProfileInt("T", "k" + std::to_string(t * 8 + i), i);
        });
    for (auto& th : threads) th.join();
    for (int k = 0; k < 32; ++k) EXPECT_EQ(store_.GetProfileInt("T", "k" + std::to_string(k), -1), k % 8) << k;
}

} // namespace
