#include "core/CreateUniqueFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using qvtest::HostExists;
using qvtest::TempDir;

bool HostIsDir(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(CreateUniqueFolder, TakesTheFirstFreeNumber) {
    TempDir tmp;
    // Missing parents are made; trailing backslashes of the parent go.
    EXPECT_EQ(CreateUniqueFolder(tmp.winPath("Themes\\sub") + "\\\\", "Blue"), tmp.winPath("Themes\\sub\\Blue_0"));
    EXPECT_TRUE(HostIsDir(tmp.hostPath("Themes/sub/Blue_0")));

    // Every call takes a folder of its own, so two callers never share one.
    EXPECT_EQ(CreateUniqueFolder(tmp.winPath("Themes\\sub"), "Blue"), tmp.winPath("Themes\\sub\\Blue_1"));

    // A file holds a name too, and names compare without regard to case.
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("Themes/sub/Blue_2"), "x"));
    ASSERT_EQ(mkdir(tmp.hostPath("Themes/sub/BLUE_3").c_str(), 0755), 0);
    EXPECT_EQ(CreateUniqueFolder(tmp.winPath("Themes\\sub"), "Blue"), tmp.winPath("Themes\\sub\\Blue_4"));
    EXPECT_TRUE(HostIsDir(tmp.hostPath("Themes/sub/Blue_4")));
    EXPECT_FALSE(HostExists(tmp.hostPath("Themes/sub/Blue_3")));
}

TEST(CreateUniqueFolder, FailsWhereNothingCanBeCreated) {
    TempDir tmp;
    EXPECT_EQ(CreateUniqueFolder("Q:\\nowhere", "Blue"), "");  // unmapped drive
    EXPECT_EQ(CreateUniqueFolder("", "Blue"), "");
    // The parent is a file.
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("plain"), "x"));
    EXPECT_EQ(CreateUniqueFolder(tmp.winPath("plain"), "Blue"), "");
}

// Only a taken name moves on to the next number; a create that fails for
// another reason (a parent the user may not write, a full disk) ends the
// search at once with nothing, whatever number it had reached.
TEST(CreateUniqueFolder, StopsAtTheFirstFailureThatIsNoTakenName) {
    TempDir tmp;
    struct Case {
        int takenBefore;  // names answered "exists" before the failure
        int error;
    };
    const Case cases[] = {{0, EACCES}, {2, EACCES}, {0, ENOSPC}, {1, EROFS}};
    for (const auto& c : cases) {
        std::vector<std::string> tried;
        const auto failing = [&](const std::string& path) {
            tried.push_back(path);
            if (tried.size() > 8) return true;  // a search that went on past the failure ends here
            errno = static_cast<int>(tried.size()) <= c.takenBefore ? EEXIST : c.error;
            return false;
        };
        EXPECT_EQ(CreateUniqueFolder(tmp.win(), "Blue", failing), "") << c.error;
        ASSERT_EQ(tried.size(), static_cast<size_t>(c.takenBefore + 1)) << c.error;
        EXPECT_EQ(tried.back(), tmp.winPath("Blue_" + std::to_string(c.takenBefore)));
    }
}

} // namespace
