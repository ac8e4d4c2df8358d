/*
 * Checks which questions CFileIconCache passes to its icon source and which it answers from its
 * own entries, and then the list of drives in CDriveComboModel. FakeIcons stands in for the system
 * and records each path it is asked about, so the tests can tell a cached answer from a new one.
 * The files are real ones in a temporary folder, because the cache treats missing files
 * differently.
 */
#include "controls/FileIconCache.h"

#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

// Answers by extension and counts the questions.
class FakeIcons : public IFileIconSource {
public:
    bool GetIconIndex(const std::string& winPath, bool folder, int32_t& index) override {
        // Recorded before the answer is known, so failed lookups count too.
        asked.push_back(winPath);
        if (folder) {
            index = 3;
            return true;
        }
        // In a path without a dot, rfind gives npos and adding 1 wraps to 0, so the whole path is
        // looked up as the extension.
        const std::string ext = qv::platform::ToLowerAscii(winPath.substr(winPath.rfind('.') + 1));
        auto it = byExt.find(ext);
        if (it == byExt.end()) return false;
        index = it->second;
        return true;
    }
    // Not recorded in asked, so a test can get 99 and still find asked empty.
    int32_t GetGenericFileIconIndex() override { return 99; }
    std::map<std::string, int32_t> byExt{{"txt", 10}, {"exe", 20}, {"ico", 30}, {"dll", 40}};
    std::vector<std::string> asked;
};

class FileIconCacheTest : public ::testing::Test {
protected:
    std::string File(const std::string& name) {
        qvtest::WriteHostFile(dir_.hostPath(name), "x");
        return dir_.winPath(name);
    }
    qvtest::TempDir dir_;
    FakeIcons icons_;
    // Built from icons_, which therefore has to be declared before it.
    CFileIconCache cache_{icons_};
};

TEST_F(FileIconCacheTest, ExtensionKeysIgnoreCaseAndProgramsAreAskedEachTime) {
    EXPECT_EQ(cache_.GetIconIndex(File("a.TXT"), "TXT", false), 10);
    EXPECT_EQ(cache_.GetIconIndex(File("b.txt"), ".txt", false), 10);
    EXPECT_EQ(icons_.asked.size(), 1u);
    EXPECT_EQ(cache_.GetEntries().size(), 1u);

    for (const char* name : {"p.exe", "q.EXE", "i.ico", "j.ico"}) {
        const std::string ext = std::string(name).substr(2);
        cache_.GetIconIndex(File(name), ext, false);
    }
    // One question for both txt files plus one for each of the four names here; exe and ico leave
    // no entry behind.
    EXPECT_EQ(icons_.asked.size(), 5u);
    EXPECT_EQ(cache_.GetEntries().size(), 1u);
    EXPECT_EQ(cache_.FindEntry("exe"), nullptr);
    EXPECT_EQ(cache_.FindEntry("ICO"), nullptr);
}

TEST_F(FileIconCacheTest, FoldersWithOrWithoutTrailingBackslashShareAnEntry) {
    std::filesystem::create_directories(dir_.hostPath("sub"));
    const std::string folder = dir_.winPath("sub");
    EXPECT_EQ(cache_.GetIconIndex(folder, "", true), 3);
    EXPECT_EQ(cache_.GetIconIndex(folder + "\\\\", "", true), 3);
    EXPECT_EQ(icons_.asked.size(), 1u);
    ASSERT_EQ(cache_.GetEntries().size(), 1u);
    // The key ends in exactly one "\", whether the path came with none or with two.
    EXPECT_EQ(cache_.GetEntries()[0].key, folder + "\\");
}

TEST_F(FileIconCacheTest, MissingFileShowsTheLibraryIcon) {
    // The system folder's kernel32.dll exists here.
    std::filesystem::create_directories(dir_.hostPath("System32"));
    qvtest::WriteHostFile(dir_.hostPath("System32/kernel32.dll"), "MZ");
    // Makes the temporary System32 the system folder for this test.
    qvtest::ScopedEnv sys("QUORVANE_CSIDL_25", dir_.winPath("System32").c_str());
    const std::string gone = dir_.winPath("gone.txt");
    const int32_t index = cache_.GetIconIndex(gone, "txt", false);
    ASSERT_NE(cache_.FindEntry("dll"), nullptr);
    EXPECT_EQ(index, cache_.FindEntry("dll")->index);
    // The substitute icon must not be stored under "txt", or existing text files would show it
    // later.
    EXPECT_EQ(cache_.FindEntry("txt"), nullptr);
}

TEST_F(FileIconCacheTest, MissingSystemLibraryGivesTheGenericIconWithoutRecursion) {
    qvtest::ScopedEnv sys("QUORVANE_CSIDL_25", dir_.winPath("NoSystem").c_str());
    EXPECT_EQ(cache_.GetIconIndex(dir_.winPath("gone.txt"), "txt", false), 99);
    // The missing file now has the library's own extension, the case in which the fallback could
    // lead back to itself.
    EXPECT_EQ(cache_.GetIconIndex(dir_.winPath("gone.dll"), "dll", false), 99);
    EXPECT_TRUE(icons_.asked.empty());
    EXPECT_EQ(cache_.GetEntries().size(), 1u);
    // A file the icon source has no icon for gets the same.
    icons_.byExt.erase("txt");
    EXPECT_EQ(cache_.GetIconIndex(File("x.txt"), "txt", false), 99);
}

TEST(DriveCombo, ListsTheMappedLettersOnce) {
    struct Reload {
        ~Reload() { qv::platform::ReloadDriveMap(); }
    } reloadAfter;  // runs after the variable is restored
    qvtest::TempDir dir;
    // Maps one drive letter and one network share; the share must not turn up in the combo.
    qvtest::ScopedEnv drives("QUORVANE_DRIVES", ("C=" + dir.host() + ";\\\\srv\\share=/tmp").c_str());
    qv::platform::ReloadDriveMap();
    CDriveComboModel combo;
    const int n = combo.FillDrives();
    ASSERT_EQ(n, static_cast<int>(combo.GetItems().size()));
    bool hasZ = false, hasC = false;
    for (const auto& item : combo.GetItems()) {
        EXPECT_EQ(item.rootPath.size(), 3u) << item.rootPath;  // letters only, no share
        // The flag stays false both when the drive is absent and when its display name is wrong.
        // Z: is expected although the variable does not name it.
        if (item.rootPath == "Z:\\") hasZ = item.displayName == "Z: (/)";
        if (item.rootPath == "C:\\") hasC = item.displayName == "C: (" + dir.host() + ")";
    }
    EXPECT_TRUE(hasZ);
    EXPECT_TRUE(hasC);
    // A second fill is refused with -1 and adds no duplicates.
    EXPECT_EQ(combo.FillDrives(), -1);
    EXPECT_EQ(static_cast<int>(combo.GetItems().size()), n);
}

} // namespace
