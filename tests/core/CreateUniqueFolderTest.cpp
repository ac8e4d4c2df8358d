#include "core/CreateUniqueFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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
    // A read-only parent: the create fails for another reason than a taken name.
    if (geteuid() != 0) {
        ASSERT_EQ(mkdir(tmp.hostPath("ro").c_str(), 0555), 0);
        EXPECT_EQ(CreateUniqueFolder(tmp.winPath("ro"), "Blue"), "");
        chmod(tmp.hostPath("ro").c_str(), 0755);
    }
}

} // namespace
