/*
 * Checks that a file moved to the trash lands in files/ with a matching description in info/, that
 * names already taken are numbered, and that a failed move leaves the source untouched.
 * XDG_DATA_HOME points into a temporary folder, so the user's own trash is never involved.
 */
#include "platform/Trash.h"

#include "support/TestSupport.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <regex>

using qv::platform::MoveToTrash;

class TrashTest : public ::testing::Test {
protected:
    qvtest::TempDir dir;
    qvtest::ScopedEnv data{"XDG_DATA_HOME", (dir.host() + "/data").c_str()};
    std::string Trash(const std::string& rel) { return dir.hostPath("data/Trash/" + rel); }
};

TEST_F(TrashTest, MovesTheFileAndDescribesWhereItCameFrom) {
    qvtest::WriteHostFile(dir.hostPath("docs/a b%.txt"), "first");
    ASSERT_TRUE(MoveToTrash(dir.winPath("docs\\a b%.txt")));
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("docs/a b%.txt")));
    EXPECT_EQ(qvtest::ReadHostFile(Trash("files/a b%.txt")), "first");

    std::string info = qvtest::ReadHostFile(Trash("info/a b%.txt.trashinfo"));
    // In the description the path is percent-encoded while its slashes stay: "a b%.txt" becomes
    // "a%20b%25.txt". The names in files/ and info/ keep their plain form.
    std::string path = dir.host() + "/docs/a%20b%25.txt";
    EXPECT_TRUE(std::regex_match(info, std::regex("\\[Trash Info\\]\nPath=" + path +
                                                  "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
        << info;
}

TEST_F(TrashTest, NumbersANameAlreadyInTheTrash) {
    qvtest::WriteHostFile(dir.hostPath("one/report.txt"), "1");
    qvtest::WriteHostFile(dir.hostPath("two/report.txt"), "2");
    qvtest::WriteHostFile(dir.hostPath("three/report.txt"), "3");
    qvtest::WriteHostFile(dir.hostPath("README"), "r");
    qvtest::WriteHostFile(dir.hostPath("x/README"), "r2");
    // A stray file without description keeps its name too.
    qvtest::WriteHostFile(Trash("files/report.3.txt"), "stray");
    for (const char* p : {"one\\report.txt", "two\\report.txt", "three\\report.txt", "README", "x\\README"})
        ASSERT_TRUE(MoveToTrash(dir.winPath(p))) << p;
    // The number goes before the extension and starts at 2. The third report finds 3 taken by the
    // stray file, though that has no description, and so becomes report.4.txt; README has no
    // extension and gets its number at the end.
    EXPECT_EQ(qvtest::ReadHostFile(Trash("files/report.txt")), "1");
    EXPECT_EQ(qvtest::ReadHostFile(Trash("files/report.2.txt")), "2");
    EXPECT_EQ(qvtest::ReadHostFile(Trash("files/report.4.txt")), "3");
    EXPECT_EQ(qvtest::ReadHostFile(Trash("files/report.3.txt")), "stray");
    EXPECT_FALSE(qvtest::HostExists(Trash("info/report.3.txt.trashinfo")));
    EXPECT_TRUE(qvtest::HostExists(Trash("info/report.4.txt.trashinfo")));
    EXPECT_EQ(qvtest::ReadHostFile(Trash("files/README.2")), "r2");
}

TEST_F(TrashTest, FailureLeavesTheFileWhereItWas) {
    // Cleared first, so that the ENOENT below can only come from this call.
    errno = 0;
    EXPECT_FALSE(MoveToTrash(dir.winPath("missing.txt")));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(MoveToTrash("Q:\\unmapped\\file.txt"));

    // A trash that cannot be made: a file stands where its folder would be.
    qvtest::WriteHostFile(dir.hostPath("blocker"), "");
    // Hides the fixture's value; no folder can be made below a plain file, so the move has to fail
    // before the source is touched.
    qvtest::ScopedEnv blocked("XDG_DATA_HOME", (dir.host() + "/blocker/data").c_str());
    qvtest::WriteHostFile(dir.hostPath("keep.txt"), "kept");
    EXPECT_FALSE(MoveToTrash(dir.winPath("keep.txt")));
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("keep.txt")), "kept");
}
