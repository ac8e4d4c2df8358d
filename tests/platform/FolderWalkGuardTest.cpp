/*
 * Walks a small real folder tree through the guard to pin down when a folder counts as a loop:
 * while the same folder is still entered further up the path. Scopes leave on destruction, so the
 * nested blocks of the test are the walk itself.
 */
#include "platform/FolderWalkGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using qv::platform::CFolderWalkGuard;
using Entry = CFolderWalkGuard::Entry;

TEST(FolderWalkGuard, ALinkBackIntoThePathIsALoopAndASiblingLinkIsNot) {
    qvtest::TempDir dir;
    ASSERT_EQ(mkdir(dir.hostPath("a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.hostPath("b").c_str(), 0755), 0);
    ASSERT_EQ(symlink("..", dir.hostPath("a/up").c_str()), 0);
    ASSERT_EQ(symlink("../b", dir.hostPath("a/tob").c_str()), 0);

    CFolderWalkGuard guard;
    CFolderWalkGuard::Scope root(guard, dir.win());
    ASSERT_TRUE(root.Entered());
    {
        CFolderWalkGuard::Scope a(guard, dir.winPath("a"));
        ASSERT_TRUE(a.Entered());
        // a/up resolves to the root, which is still entered. The refused entry raises LoopCount
        // but not Depth, so root, a and tob make 3 below.
        EXPECT_EQ(guard.Enter(dir.winPath("a\\up")), Entry::Loop);
        EXPECT_EQ(guard.LoopCount(), 1);
        CFolderWalkGuard::Scope tob(guard, dir.winPath("a\\tob"));
        EXPECT_TRUE(tob.Entered());
        EXPECT_EQ(guard.Depth(), 3u);
    }
    EXPECT_EQ(guard.Depth(), 1u);
    // b is no longer on the path once the walk left it.
    CFolderWalkGuard::Scope b(guard, dir.winPath("b"));
    EXPECT_TRUE(b.Entered());
    EXPECT_EQ(guard.Enter(dir.winPath("missing")), Entry::Unreadable);
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("f"), "x"));
    EXPECT_EQ(guard.Enter(dir.winPath("f")), Entry::Unreadable);
    EXPECT_EQ(guard.LoopCount(), 1);
}
