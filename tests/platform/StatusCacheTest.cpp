// The build's status cache answers as the disk does: each case looks at its
// paths, changes the disk through platform, and looks again, once with a
// cache and once without, in two folders of the same layout; every answer
// must be the same. The cache is also shown to be live (a change behind
// platform's back goes unseen while it lives) and gone after its scope.

#include "platform/HostFile.h"
#include "platform/Process.h"
#include "platform/StatusCache.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qv::platform;
using qvtest::ScopedEnv;
using qvtest::TempDir;

namespace statuscachetest {

// Everything platform tells of one Windows path below C:, the host path
// relative to the drive's folder.
std::string Probe(const std::string& rel, const std::string& root) {
    const std::string win = "C:\\" + rel;
    std::string host;
    const bool mapped = WinToHostPath(win, host);
    if (mapped && host.compare(0, root.size(), root) == 0) host = "<root>" + host.substr(root.size());
    uint64_t size = 0;
    const bool sized = GetFileSize64(win, size);
    std::string text = rel + ": host=" + (mapped ? host : "-") + " exists=" + std::to_string(PathExists(win)) +
                       " dir=" + std::to_string(IsDirectory(win)) + " file=" + std::to_string(IsExistingFile(win)) +
                       " size=" + (sized ? std::to_string(size) : "-") + " reason=" + NonRegularFileReason(win);
    const int fd = OpenRegularFileForReading(win);
    text += " opens=" + std::to_string(fd >= 0);
    if (fd >= 0) close(fd);
    return text;
}

bool PutHost(const std::string& path, const std::string& bytes) { return qvtest::WriteHostFile(path, bytes); }

// Writes bytes through an open descriptor of platform's.
bool Append(const std::string& win, const std::string& bytes) {
    const int fd = OpenFd(win, O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, bytes.data(), bytes.size());
    close(fd);
    return ok;
}

struct StatusCase {
    const char* name;
    std::function<void(const std::string& root)> setup;  // on the host, before the first look
    std::function<void()> change;                        // through platform, on C:
    std::vector<const char*> probes;
};

// The answers of every probe before and after the change, and once more
// after a second look (what the cache kept from the first).
std::vector<std::string> AnswersOf(const StatusCase& c, bool cached) {
    TempDir t;
    ScopedEnv drives("QUORVANE_DRIVES", ("C=" + t.host()).c_str());
    c.setup(t.host());
    std::vector<std::string> answers;
    std::unique_ptr<ScopedStatusCache> cache;
    if (cached) cache = std::make_unique<ScopedStatusCache>();
    auto look = [&](const char* when) {
        for (const char* p : c.probes) answers.push_back(std::string(when) + " " + Probe(p, t.host()));
    };
    look("before");
    look("again");
    c.change();
    look("after");
    look("again");
    return answers;
}

} // namespace statuscachetest

using statuscachetest::StatusCase;

TEST(StatusCache, AnswersAsTheDiskDoesAcrossTheBuildsOwnChanges) {
    const StatusCase cases[] = {
        {"a file created and grown through an open descriptor",
         [](const std::string& r) { ASSERT_EQ(mkdir((r + "/d").c_str(), 0755), 0); },
         [] {
             const int fd = OpenFd("C:\\d\\new.bin", O_WRONLY | O_CREAT | O_TRUNC);
             ASSERT_GE(fd, 0);
             ASSERT_TRUE(WriteAll(fd, "abc", 3));
             uint64_t size = 0;
             // Looked at while still open, then written further.
             EXPECT_TRUE(GetFileSize64("C:\\d\\new.bin", size));
             EXPECT_EQ(size, 3u);
             ASSERT_TRUE(WriteAll(fd, "defg", 4));
             close(fd);
             ASSERT_TRUE(statuscachetest::Append("C:\\d\\new.bin", "hi"));
         },
         {"d\\new.bin", "d\\NEW.BIN", "d"}},
        {"a file replaced by an atomic save of another size",
         [](const std::string& r) { ASSERT_TRUE(statuscachetest::PutHost(r + "/saved.txt", "short")); },
         [] { ASSERT_TRUE(WriteFileAtomic("C:\\saved.txt", std::string("a longer text than before"))); },
         {"saved.txt", "Saved.TXT"}},
        {"a file renamed",
         [](const std::string& r) { ASSERT_TRUE(statuscachetest::PutHost(r + "/from.txt", "moving")); },
         [] { ASSERT_TRUE(RenamePath("C:\\from.txt", "C:\\to.txt")); },
         {"from.txt", "to.txt", "TO.txt"}},
        {"a file removed",
         [](const std::string& r) { ASSERT_TRUE(statuscachetest::PutHost(r + "/gone.txt", "bye")); },
         [] { ASSERT_TRUE(RemoveFile("C:\\gone.txt")); },
         {"gone.txt", "GONE.TXT"}},
        {"the exact name removed, a name in another case left",
         [](const std::string& r) {
             ASSERT_TRUE(statuscachetest::PutHost(r + "/Ab.txt", "upper"));
             ASSERT_TRUE(statuscachetest::PutHost(r + "/ab.txt", "lower case"));
         },
         [] { ASSERT_TRUE(RemoveFile("C:\\ab.txt")); },
         {"ab.txt", "AB.TXT", "Ab.txt"}},
        {"a name in another case created beside",
         [](const std::string& r) { ASSERT_TRUE(statuscachetest::PutHost(r + "/b.txt", "lower")); },
         [] {
             // Made under its own name by a rename, then the old one gone.
             ASSERT_TRUE(RenamePath("C:\\b.txt", "C:\\tmp.txt"));
             ASSERT_TRUE(statuscachetest::Append("C:\\B.txt", "upper, longer"));
             ASSERT_TRUE(RemoveFile("C:\\tmp.txt"));
         },
         {"b.txt", "B.txt", "tmp.txt"}},
        {"a folder replaced by a file",
         [](const std::string& r) {
             ASSERT_EQ(mkdir((r + "/f").c_str(), 0755), 0);
             ASSERT_TRUE(statuscachetest::PutHost(r + "/f/inner.txt", "inside"));
         },
         [] {
             ASSERT_TRUE(RemoveFile("C:\\f\\inner.txt"));
             ASSERT_TRUE(RemoveEmptyDirectory("C:\\f"));
             ASSERT_TRUE(statuscachetest::Append("C:\\f", "now a file"));
         },
         {"f", "F", "f\\inner.txt"}},
        {"a folder renamed with its files, one open for writing",
         [](const std::string& r) {
             ASSERT_EQ(mkdir((r + "/g").c_str(), 0755), 0);
             ASSERT_TRUE(statuscachetest::PutHost(r + "/g/y.txt", "in g"));
         },
         [] {
             const int fd = OpenFd("C:\\g\\w.bin", O_WRONLY | O_CREAT | O_TRUNC);
             ASSERT_GE(fd, 0);
             ASSERT_TRUE(RenamePath("C:\\g", "C:\\h"));
             uint64_t size = 0;
             EXPECT_TRUE(GetFileSize64("C:\\h\\w.bin", size));
             ASSERT_TRUE(WriteAll(fd, "written after the rename", 24));
             close(fd);
         },
         {"g", "g\\y.txt", "h", "h\\y.txt", "h\\w.bin", "H\\Y.TXT"}},
        {"a folder renamed that was never looked at itself",
         [](const std::string& r) {
             ASSERT_EQ(mkdir((r + "/k").c_str(), 0755), 0);
             ASSERT_TRUE(statuscachetest::PutHost(r + "/k/z.txt", "in k"));
         },
         [] { ASSERT_TRUE(RenamePath("C:\\k", "C:\\l")); },
         {"k\\z.txt", "l\\z.txt", "L\\Z.TXT"}},
        {"a folder made, and a file in it",
         [](const std::string&) {},
         [] {
             ASSERT_TRUE(MakeDirectory("C:\\m"));
             ASSERT_TRUE(statuscachetest::Append("C:\\m\\x.txt", "x"));
         },
         {"m", "m\\x.txt", "M\\X.TXT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plain = statuscachetest::AnswersOf(c, false);
        const auto cached = statuscachetest::AnswersOf(c, true);
        ASSERT_EQ(cached.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(cached[i], plain[i]);
    }
}

// The cache is live while it lives and gone after: a change made behind
// platform's back is unseen inside and seen outside; in a folder left
// uncached and after a program ends it is seen at once.
TEST(StatusCache, KeepsWhileItLivesExceptWhereTheBuildWritesOnItsOwn) {
    TempDir t;
    ScopedEnv drives("QUORVANE_DRIVES", ("C=" + t.host()).c_str());
    ASSERT_TRUE(statuscachetest::PutHost(t.host() + "/kept.txt", "12345"));
    ASSERT_EQ(mkdir((t.host() + "/own").c_str(), 0755), 0);
    ASSERT_TRUE(statuscachetest::PutHost(t.host() + "/own/streams.bin", "123"));
    uint64_t size = 0;
    {
        ScopedStatusCache cache;
        EXPECT_TRUE(ScopedStatusCache::Active());
        {
            ScopedStatusCache inner;  // adds nothing, ends nothing
        }
        EXPECT_TRUE(ScopedStatusCache::Active());
        ScopedStatusCache::LeaveUncached("C:\\own");
        ASSERT_TRUE(GetFileSize64("C:\\kept.txt", size));
        ASSERT_TRUE(GetFileSize64("C:\\own\\streams.bin", size));
        ASSERT_TRUE(statuscachetest::PutHost(t.host() + "/kept.txt", "1234567890"));
        ASSERT_TRUE(statuscachetest::PutHost(t.host() + "/own/streams.bin", "123456"));
        ASSERT_TRUE(GetFileSize64("C:\\kept.txt", size));
        EXPECT_EQ(size, 5u) << "the cache keeps what it read";
        ASSERT_TRUE(GetFileSize64("C:\\own\\streams.bin", size));
        EXPECT_EQ(size, 6u);
        // A file written in the uncached folder and moved out while still
        // open goes on being read from the disk under its new name.
        const int fd = OpenFd("C:\\own\\part.bin", O_WRONLY | O_CREAT | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(RenamePath("C:\\own\\part.bin", "C:\\moved.bin"));
        ASSERT_TRUE(GetFileSize64("C:\\moved.bin", size));
        EXPECT_EQ(size, 0u);
        ASSERT_TRUE(WriteAll(fd, "four", 4));
        close(fd);
        ASSERT_TRUE(GetFileSize64("C:\\moved.bin", size));
        EXPECT_EQ(size, 4u);
        // A program of the build's own may have written anything.
        uint32_t exitCode = 1;
        ASSERT_EQ(RunAndWait("true", "", "", true, {}, &exitCode, nullptr), 0u);
        ASSERT_TRUE(GetFileSize64("C:\\kept.txt", size));
        EXPECT_EQ(size, 10u);
        // And keeps again once it has ended.
        ASSERT_TRUE(statuscachetest::PutHost(t.host() + "/kept.txt", "1"));
        ASSERT_TRUE(GetFileSize64("C:\\kept.txt", size));
        EXPECT_EQ(size, 10u);
    }
    EXPECT_FALSE(ScopedStatusCache::Active());
    ASSERT_TRUE(GetFileSize64("C:\\kept.txt", size));
    EXPECT_EQ(size, 1u);
    ASSERT_EQ(unlink((t.host() + "/kept.txt").c_str()), 0);
    EXPECT_FALSE(PathExists("C:\\kept.txt"));
}

// Only the build's own programs hold the cache off: one started before the
// cache (the user's, still running) does not, one started under it does
// until it ends.
TEST(StatusCache, ProgramsStartedUnderTheCacheHoldItOffUntilTheyEnd) {
    TempDir t;
    ScopedEnv drives("QUORVANE_DRIVES", ("C=" + t.host()).c_str());
    ASSERT_TRUE(statuscachetest::PutHost(t.host() + "/f.txt", "1"));
    ProcessStart sleeper;
    sleeper.program = "sleep";
    sleeper.args = {"30"};
    ChildProcess before;
    ASSERT_EQ(before.Start(sleeper), 0u);
    uint64_t size = 0;
    {
        ScopedStatusCache cache;
        ASSERT_TRUE(GetFileSize64("C:\\f.txt", size));
        ASSERT_TRUE(statuscachetest::PutHost(t.host() + "/f.txt", "22"));
        ASSERT_TRUE(GetFileSize64("C:\\f.txt", size));
        EXPECT_EQ(size, 1u) << "kept beside a program started before the build";
        ChildProcess own;
        ASSERT_EQ(own.Start(sleeper), 0u);
        ASSERT_TRUE(GetFileSize64("C:\\f.txt", size));
        EXPECT_EQ(size, 2u);
        ASSERT_TRUE(statuscachetest::PutHost(t.host() + "/f.txt", "333"));
        ASSERT_TRUE(GetFileSize64("C:\\f.txt", size));
        EXPECT_EQ(size, 3u) << "nothing kept while the build's own program runs";
        own.Stop(0);
        ASSERT_TRUE(GetFileSize64("C:\\f.txt", size));
        ASSERT_TRUE(statuscachetest::PutHost(t.host() + "/f.txt", "4444"));
        ASSERT_TRUE(GetFileSize64("C:\\f.txt", size));
        EXPECT_EQ(size, 3u) << "kept again once it ended";
    }
    before.Stop(0);
}
