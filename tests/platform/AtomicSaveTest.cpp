// Saves through WriteFileAtomic beside files that are not theirs, killed on
// the way, at the same time as another save of the target, and of long
// names; each on both roads (an unnamed temporary, and the named one of a
// file system that has none).
#include "platform/HostFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace qv::platform;
using qvtest::TempDir;

namespace {

enum class Road { Unnamed, Named };

const char* RoadName(Road road) { return road == Road::Unnamed ? "unnamed temporary" : "named temporary"; }

// The road a save takes while it lives, and what it does at each step.
class ScopedRoad {
public:
    explicit ScopedRoad(Road road, std::function<void(AtomicWriteStep, const std::string&)> onStep = {}) {
        m_seam.refuseUnnamedTemporary = road == Road::Named;
        m_seam.onStep = std::move(onStep);
        SetAtomicWriteTestSeam(&m_seam);
    }
    ~ScopedRoad() { SetAtomicWriteTestSeam(nullptr); }
    ScopedRoad(const ScopedRoad&) = delete;
    ScopedRoad& operator=(const ScopedRoad&) = delete;

private:
    AtomicWriteTestSeam m_seam;
};

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::set<std::string> Without(std::set<std::string> names, const std::set<std::string>& known) {
    for (const auto& name : known) names.erase(name);
    return names;
}

bool LooksLikeOurTemporary(const std::string& name, const std::string& target) {
    const std::string mark = ".qv-saving-";
    const size_t at = name.rfind(mark);
    return !name.empty() && name.size() <= NAME_MAX && name[0] == '.' && at != std::string::npos && at > 0 &&
           name.size() == at + mark.size() + 12 && target.compare(0, at - 1, name, 1, at - 1) == 0;
}

// Another process that holds something (a file open, a lock) until the
// object goes.
class Holder {
public:
    explicit Holder(const std::function<bool()>& take) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            close(release[1]);
            const char ok = take() ? 'y' : 'n';
            if (write(ready[1], &ok, 1) != 1) _exit(2);
            char c;
            while (read(release[0], &c, 1) < 0 && errno == EINTR) {}
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char ok = 'n';
        if (m_pid > 0 && read(ready[0], &ok, 1) == 1) m_held = ok == 'y';
        close(ready[0]);
    }
    ~Holder() {
        if (m_release >= 0) close(m_release);
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool held() const { return m_held; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_held = false;
};

struct Kept {
    std::string name;
    struct stat st {};
    std::string bytes;  // a regular file's, or a link's target
};

Kept Look(const std::string& folder, const std::string& name) {
    Kept k{name, {}, {}};
    const std::string path = folder + "/" + name;
    if (lstat(path.c_str(), &k.st) != 0) return k;
    if (S_ISREG(k.st.st_mode)) k.bytes = qvtest::ReadHostFile(path);
    if (S_ISLNK(k.st.st_mode)) k.bytes = std::filesystem::read_symlink(path).string();
    return k;
}

int ExitOf(pid_t pid, bool& killed) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Whatever stands beside the target under any name, a save neither removes
// nor changes it: a user's file of the old temporaries' pattern or of
// today's, one another program holds open for writing or locked with
// fcntl, a folder, a link, another user's file. A failed save neither.
TEST(AtomicSave, NothingBesideTheTargetIsRemovedOrChanged) {
    for (Road road : {Road::Unnamed, Road::Named}) {
        SCOPED_TRACE(RoadName(road));
        TempDir t;
        const std::string dir = t.host();
        ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("p.qv2"), "old"));
        const char* const files[] = {
            "p.qv2.tmp-backup",  "p.qv2.tmp-Ab3xZ9",   "p.qv2.tmp-000000",
            "P.QV2.tmp-Ab3xZ9",  "p.qv2.tmp-Ab3xZ9.bak", "p.qv2.bak",
            ".p.qv2.qv-saving-abcdefghijkl",  // looks like a save's own temporary
            "p.qv2.tmp-WRITE1", "p.qv2.tmp-abc123", "p.qv2.tmp-Other0", "target",
        };
        for (const char* name : files) ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath(name), std::string("mine: ") + name));
        ASSERT_EQ(mkdir(t.hostPath("p.qv2.tmp-Fold00").c_str(), 0755), 0);
        ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("p.qv2.tmp-Fold00/inside"), "in the folder"));
        ASSERT_EQ(symlink("target", t.hostPath("p.qv2.tmp-Link00").c_str()), 0);
        ASSERT_EQ(symlink("nowhere", t.hostPath("p.qv2.tmp-Dead00").c_str()), 0);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(t.hostPath("p.qv2.tmp-Other0").c_str(), 65534, 65534), 0);
        }
        const std::string writing = t.hostPath("p.qv2.tmp-WRITE1"), locked = t.hostPath("p.qv2.tmp-abc123");
        Holder openForWriting([&] { return open(writing.c_str(), O_WRONLY | O_APPEND) >= 0; });
        Holder fcntlLocked([&] {
            const int fd = open(locked.c_str(), O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            return fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;
        });
        ASSERT_TRUE(openForWriting.held());
        ASSERT_TRUE(fcntlLocked.held());

        const std::set<std::string> before = Names(dir);
        std::vector<Kept> kept;
        for (const auto& name : before)
            if (name != "p.qv2") kept.push_back(Look(dir, name));

        ScopedRoad seam(road);
        ASSERT_TRUE(WriteFileAtomic(t.winPath("p.qv2"), "new"));
        EXPECT_FALSE(WriteFileAtomic(t.winPath("p.qv2"), [](const ByteSink& sink) { return sink("half") && false; }));
        ASSERT_TRUE(WriteFileAtomic(t.winPath("p.qv2"), "newer"));

        EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("p.qv2")), "newer");
        EXPECT_EQ(Names(dir), before);
        for (const Kept& k : kept) {
            const Kept now = Look(dir, k.name);
            EXPECT_TRUE(now.st.st_ino == k.st.st_ino && now.st.st_mode == k.st.st_mode &&
                        now.st.st_uid == k.st.st_uid && now.bytes == k.bytes)
                << k.name << " was removed or changed";
        }
        EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("p.qv2.tmp-Fold00/inside")), "in the folder");
    }
}

// A save killed at any point leaves the old file whole. With an unnamed
// temporary it leaves nothing else, not even while it runs, except when it
// dies in the instant between naming its whole file and the rename; with a
// named one it leaves that one temporary, which no later save takes for
// its own. The next save succeeds either way.
TEST(AtomicSave, AKilledSaveLeavesTheOldFileWhole) {
    enum class Point { BeforeAByte, AfterFlushedMegabytes, Blocked, Whole, Named };
    struct Case {
        const char* what;
        Point point;
    } const cases[] = {
        {"the producer dies before a byte", Point::BeforeAByte},
        {"the producer dies after megabytes were written", Point::AfterFlushedMegabytes},
        {"killed from outside while the producer waits", Point::Blocked},
        {"killed once the temporary is whole", Point::Whole},
        {"killed once the unnamed temporary has its name", Point::Named},
    };
    const std::string big(3 << 20, 'n');
    for (Road road : {Road::Unnamed, Road::Named}) {
        for (const Case& c : cases) {
            if (road == Road::Named && c.point == Point::Named) continue;
            SCOPED_TRACE(std::string(RoadName(road)) + ": " + c.what);
            TempDir t;
            const std::string dir = t.host();
            const std::string old = "old project " + std::string(100000, 'o');
            ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("p.qv2"), old));
            int started[2];
            ASSERT_EQ(pipe(started), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(started[0]);
                ScopedRoad seam(road, [&](AtomicWriteStep step, const std::string&) {
                    if ((step == AtomicWriteStep::Whole && c.point == Point::Whole) ||
                        (step == AtomicWriteStep::Named && c.point == Point::Named))
                        raise(SIGKILL);
                });
                WriteFileAtomic(t.winPath("p.qv2"), [&](const ByteSink& sink) {
                    if (c.point == Point::BeforeAByte) raise(SIGKILL);
                    if (!sink(big) || !sink(big)) return false;
                    if (c.point == Point::AfterFlushedMegabytes) raise(SIGKILL);
                    if (c.point == Point::Blocked) {
                        const char b = 'b';
                        if (write(started[1], &b, 1) != 1) _exit(3);
                        pause();
                    }
                    return sink("end");
                });
                _exit(0);
            }
            close(started[1]);
            if (c.point == Point::Blocked) {
                char b;
                ASSERT_EQ(read(started[0], &b, 1), 1);
                // Megabytes are written, and still nothing new has a name.
                if (road == Road::Unnamed) {
                    EXPECT_EQ(Names(dir), std::set<std::string>{"p.qv2"});
                }
                kill(child, SIGKILL);
            }
            close(started[0]);
            bool killed = false;
            ExitOf(child, killed);
            ASSERT_TRUE(killed);

            EXPECT_TRUE(qvtest::ReadHostFile(t.hostPath("p.qv2")) == old);
            const std::set<std::string> left = Without(Names(dir), {"p.qv2"});
            if (road == Road::Unnamed && c.point != Point::Named) {
                EXPECT_TRUE(left.empty()) << *left.begin();
            } else {
                ASSERT_EQ(left.size(), 1u);
                EXPECT_TRUE(LooksLikeOurTemporary(*left.begin(), "p.qv2")) << *left.begin();
                if (c.point == Point::Named || c.point == Point::Whole) {
                    EXPECT_EQ(std::filesystem::file_size(t.hostPath(*left.begin())), 2 * big.size() + 3);
                }
            }

            ScopedRoad seam(road);
            ASSERT_TRUE(WriteFileAtomic(t.winPath("p.qv2"), "saved again"));
            EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("p.qv2")), "saved again");
            EXPECT_EQ(Without(Names(dir), {"p.qv2"}), left) << "what the killed save left stays";
        }
    }
}

// Two processes save one target many times at once while a third reads it:
// no save fails, every read is one whole save, and only the target stays.
TEST(AtomicSave, TwoProcessesSavingOneTargetNeverFailAndEveryReadIsWhole) {
    constexpr int kSaves = 600;
    auto content = [](int writer, int save) {
        const size_t n = static_cast<size_t>((save * 7919 + writer * 104729) % 20000 + 1);
        const std::string head = "SAVE " + std::to_string(writer) + " " + std::to_string(save) + " " +
                                 std::to_string(n) + "\n";
        return head + std::string(n, static_cast<char>('a' + (writer * 5 + save) % 26)) + "\nEND " +
               std::to_string(writer) + " " + std::to_string(save) + "\n";
    };
    auto whole = [&](const std::string& bytes) {
        int writer = -1, save = -1;
        size_t n = 0;
        return sscanf(bytes.c_str(), "SAVE %d %d %zu", &writer, &save, &n) == 3 && bytes == content(writer, save);
    };
    for (Road road : {Road::Unnamed, Road::Named}) {
        SCOPED_TRACE(RoadName(road));
        TempDir t;
        ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("p.qv2"), content(9, 0)));
        pid_t writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w] = fork();
            ASSERT_GE(writers[w], 0);
            if (writers[w] == 0) {
                ScopedRoad seam(road);
                int failed = 0;
                for (int i = 0; i < kSaves; ++i)
                    if (!WriteFileAtomic(t.winPath("p.qv2"), content(w, i))) ++failed;
                _exit(std::min(failed, 100));
            }
        }
        // Read until both writers are done; each tells its failures by its
        // exit status.
        int reads = 0, broken = 0, failed = 0;
        std::string firstBroken;
        for (int running = 2; running > 0;) {
            std::string bytes;
            ++reads;
            if ((!ReadWholeFile(t.winPath("p.qv2"), bytes) || !whole(bytes)) && broken++ == 0)
                firstBroken = bytes.substr(0, 40);
            for (pid_t& w : writers) {
                int status = 0;
                if (w <= 0 || waitpid(w, &status, WNOHANG) != w) continue;
                failed += WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
                w = -1;
                --running;
            }
        }
        EXPECT_EQ(failed, 0) << "saves that failed of " << 2 * kSaves;
        EXPECT_GT(reads, 1);
        EXPECT_EQ(broken, 0) << firstBroken;
        EXPECT_EQ(Names(t.host()), std::set<std::string>{"p.qv2"});
    }
}

// A target whose name the system takes is saved under it, however long:
// the temporary's name fits the limit too, and is cut between characters.
TEST(AtomicSave, ALongNameIsSavedUnderItsOwnName) {
    std::string accented;
    while (accented.size() + 2 <= NAME_MAX) accented += "\xc3\xa9";
    accented += "x";
    std::vector<std::string> names = {"p.qv2", std::string(200, 'a') + ".qv2", std::string(240, 'b') + ".qv2",
                                      std::string(241, 'c') + ".qv2", std::string(246, 'd') + ".qv2",
                                      std::string(NAME_MAX - 4, 'e') + ".qv2", accented};
    for (Road road : {Road::Unnamed, Road::Named}) {
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(RoadName(road)) + ": " + std::to_string(name.size()) + " bytes");
            TempDir t;
            std::string temporary;
            ScopedRoad seam(road, [&](AtomicWriteStep, const std::string& path) {
                if (!path.empty()) temporary = path.substr(path.rfind('/') + 1);
            });
            ASSERT_TRUE(WriteFileAtomic(t.winPath(name), "first"));
            ASSERT_TRUE(WriteFileAtomic(t.winPath(name), "second"));
            EXPECT_EQ(qvtest::ReadHostFile(t.hostPath(name)), "second");
            EXPECT_EQ(Names(t.host()), std::set<std::string>{name});
            EXPECT_TRUE(LooksLikeOurTemporary(temporary, name)) << temporary;
            // Never a piece of a character.
            if (!temporary.empty()) {
                EXPECT_NE(static_cast<unsigned char>(temporary[temporary.rfind(".qv-saving-") - 1]), 0xC3u);
            }
        }
        // One byte more the system refuses, and nothing is left.
        TempDir t;
        const std::string tooLong(NAME_MAX + 1, 'f');
        ScopedRoad seam(road);
        errno = 0;
        EXPECT_FALSE(WriteFileAtomic(t.winPath(tooLong), "x"));
        EXPECT_EQ(errno, ENAMETOOLONG);
        EXPECT_TRUE(Names(t.host()).empty());
    }
}

// A save that fails keeps the old file whole, leaves nothing beside it and
// says why in errno; what it removes is only its own temporary, proved by
// the descriptor it holds: a file that took that name meanwhile stays.
TEST(AtomicSave, AFailedSaveRemovesOnlyItsOwnTemporary) {
    for (Road road : {Road::Unnamed, Road::Named}) {
        SCOPED_TRACE(RoadName(road));
        {
            SCOPED_TRACE("a write past the file size limit");
            TempDir t;
            ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("p.qv2"), "old"));
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit {1 << 20, 1 << 20};
                setrlimit(RLIMIT_FSIZE, &limit);
                ScopedRoad seam(road);
                const bool saved = WriteFileAtomic(t.winPath("p.qv2"), std::string(3 << 20, 'x'));
                _exit(saved ? 1 : errno == EFBIG ? 0 : 2);
            }
            bool killed = false;
            EXPECT_EQ(ExitOf(child, killed), 0);
            EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("p.qv2")), "old");
            EXPECT_EQ(Names(t.host()), std::set<std::string>{"p.qv2"});
        }
        {
            SCOPED_TRACE("a folder in the target's place");
            TempDir t;
            ASSERT_EQ(mkdir(t.hostPath("p.qv2").c_str(), 0755), 0);
            ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("p.qv2/inside"), "kept"));
            ScopedRoad seam(road);
            errno = 0;
            EXPECT_FALSE(WriteFileAtomic(t.winPath("p.qv2"), "new"));
            EXPECT_EQ(errno, EISDIR);
            EXPECT_EQ(Names(t.host()), std::set<std::string>{"p.qv2"});
            EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("p.qv2/inside")), "kept");
        }
        {
            SCOPED_TRACE("no such folder");
            TempDir t;
            ScopedRoad seam(road);
            errno = 0;
            EXPECT_FALSE(WriteFileAtomic(t.winPath("missing\\p.qv2"), "new"));
            EXPECT_EQ(errno, ENOENT);
            EXPECT_TRUE(Names(t.host()).empty());
        }
        {
            SCOPED_TRACE("the temporary's name taken by another file before the save fails");
            TempDir t;
            ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("p.qv2"), "old"));
            std::string taken;
            // Named road: the producer gives up; unnamed: the rename fails,
            // as the target became a folder.
            const AtomicWriteStep at = road == Road::Named ? AtomicWriteStep::Opened : AtomicWriteStep::Named;
            ScopedRoad seam(road, [&](AtomicWriteStep step, const std::string& path) {
                if (step != at) return;
                taken = path;
                ASSERT_EQ(rename(path.c_str(), t.hostPath("moved").c_str()), 0);
                ASSERT_TRUE(qvtest::WriteHostFile(path, "someone else's"));
                if (road == Road::Unnamed) {
                    ASSERT_EQ(rename(t.hostPath("p.qv2").c_str(), t.hostPath("old").c_str()), 0);
                    ASSERT_EQ(mkdir(t.hostPath("p.qv2").c_str(), 0755), 0);
                    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("p.qv2/inside"), "kept"));
                }
            });
            EXPECT_FALSE(WriteFileAtomic(t.winPath("p.qv2"), [&](const ByteSink& sink) {
                return sink("new") && road == Road::Unnamed;
            }));
            ASSERT_FALSE(taken.empty());
            EXPECT_EQ(qvtest::ReadHostFile(taken), "someone else's");
        }
    }
}

// The new file keeps the replaced one's mode whatever the umask, and a new
// target gets 0644.
TEST(AtomicSave, TheReplacedFilesModeIsKept) {
    const mode_t mask = umask(077);
    for (Road road : {Road::Unnamed, Road::Named}) {
        SCOPED_TRACE(RoadName(road));
        TempDir t;
        ScopedRoad seam(road);
        struct stat st;
        ASSERT_TRUE(WriteFileAtomic(t.winPath("new.qv2"), "new"));
        ASSERT_EQ(stat(t.hostPath("new.qv2").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        for (mode_t mode : {0600u, 0640u, 0755u}) {
            ASSERT_EQ(chmod(t.hostPath("new.qv2").c_str(), mode), 0);
            ASSERT_TRUE(WriteFileAtomic(t.winPath("new.qv2"), "again"));
            ASSERT_EQ(stat(t.hostPath("new.qv2").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode);
        }
    }
    umask(mask);
}
