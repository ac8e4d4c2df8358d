// The order in which the build's threads take their work (the largest
// first), and the archive's entry streams kept for the next build: reused
// only for byte-identical content, giving the same archive.

#include "BuilderFixtures.h"
#include "ZipTools.h"

#include "builder/BuildCacheCleaner.h"
#include "builder/DiffWorkers.h"
#include "builder/ParallelDeflate.h"
#include "builder/WorkerPool.h"
#include "builder/ZipArchive.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "support/TestContents.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace qp = qv::platform;
using buildtest::ListHost;
using qvtest::Noise;

namespace {

std::string Text(size_t n, int seed) {
    return qvtest::RepeatedLines(n, [seed](int i) {
        return "row " + std::to_string((i * 17 + seed) % 1013) + " with words that come back again\n";
    });
}

// Holds the pool's only worker until released, so that what is submitted
// meanwhile waits in the queue and is taken by its order alone.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void Wait() {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return open; });
    }
    void Open() {
        {
            std::lock_guard<std::mutex> lock(m);
            open = true;
        }
        cv.notify_all();
    }
};

std::vector<std::string> Streams(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& name : ListHost(folder))
        if (name.rfind("deflate", 0) == 0)
            out.push_back(name);
    return out;
}

} // namespace

TEST(WorkOrder, ThePoolTakesTheLargestFirstAndEqualOnesInTurn) {
    CWorkerPool pool(1);
    Gate gate;
    std::vector<std::string> ran;
    pool.Submit([&](unsigned) { gate.Wait(); });
    struct Job {
        const char* name;
        uint64_t priority;
    } jobs[] = {{"small", 10}, {"large a", 500}, {"none", 0}, {"middle", 200}, {"large b", 500}, {"tiny", 1}};
    for (const auto& j : jobs)
        pool.Submit([&ran, name = j.name](unsigned) { ran.push_back(name); }, j.priority);
    gate.Open();
    pool.Wait();
    EXPECT_EQ(ran, (std::vector<std::string>{"large a", "large b", "middle", "small", "tiny", "none"}));
}

TEST(WorkOrder, DiffWorkersStartTheLargestFilesWorkFirstAndTheStageGetsItsResults) {
    // Planned in file order, small files first; one worker, so the order in
    // which the seams are called is the order of the work. Only "big"'s run
    // reads as much as CDiffWorkers::kLargeWork.
    qvtest::TempDir dir;
    struct File {
        std::string name;
        size_t size;
    } files[] = {{"a", 3000}, {"b", 1000}, {"big", 600000}, {"c", 20000}};
    static_assert(2 * 600000 >= CDiffWorkers::kLargeWork && 600000 < CDiffWorkers::kLargeWork);
    for (const auto& f : files) {
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("new/" + f.name), Text(f.size, 1)));
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("old/" + f.name), Text(f.size, 2)));
    }
    std::mutex m;
    std::vector<std::string> order;
    auto note = [&](const std::string& what) {
        std::lock_guard<std::mutex> lock(m);
        order.push_back(what);
    };
    DiffWorkerSettings settings;
    settings.threads = 1;
    {
        CDiffWorkers workers(
            settings,
            [&](const std::string& path, const std::atomic<bool>&, CWorkerPool&) {
                // A diff is measured under its name.
                const std::string name = qp::WinPathName(path);
                note("measure " + (name.rfind("out-", 0) == 0 ? std::string("diff") : name));
                return static_cast<uint32_t>(name.size());
            },
            [&](CDiffEngine&, const std::string&, const std::string& t, const std::string& d) {
                note("engine " + qp::WinPathName(t));
                return qp::WriteFileAtomic(d, "diff of " + qp::WinPathName(t)) ? 0 : 105;
            });
        for (const auto& f : files) {
            workers.PlanMeasure(dir.winPath("new/" + f.name), "key-" + f.name);
            workers.PlanDiff(dir.winPath("old/" + f.name), dir.winPath("new/" + f.name), dir.winPath("out-" + f.name));
        }
        workers.Start();
        // The stage takes everything in file order, whatever ran first.
        for (const auto& f : files) {
            SCOPED_TRACE(f.name);
            EXPECT_EQ(workers.TakeSize("key-" + f.name, nullptr), std::optional<uint32_t>(f.name.size()));
            const std::string out = dir.winPath("out-" + f.name);
            EXPECT_EQ(workers.TakeDiff(dir.winPath("old/" + f.name), dir.winPath("new/" + f.name), out, nullptr),
                      std::optional<int>(0));
            EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("out-" + f.name)), "diff of " + f.name);
        }
        // Planned after the start: run in its turn, not lost.
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("late"), "late"));
        workers.PlanMeasure(dir.winPath("late"), "key-late");
        EXPECT_EQ(workers.TakeSize("key-late", nullptr), std::optional<uint32_t>(4));
    }
    // An engine run counts its source and target: the large run first, its
    // diff measured right after it is written; then the smaller work in the
    // order the stage takes it (the large file's own measurement among it).
    EXPECT_EQ(order, (std::vector<std::string>{"engine big", "measure diff", "measure a", "engine a", "measure diff",
                                               "measure b", "engine b", "measure diff", "measure big", "measure c",
                                               "engine c", "measure diff", "measure late"}));
}

class KeptStreamsTest : public ::testing::Test {
protected:
    qvtest::TempDir dir;
    std::map<std::string, std::string> contents;
    std::string cache;

    void SetUp() override {
        contents = {{"empty.txt", ""},
                    {"small.txt", Text(3000, 5)},
                    {"large.txt", Text(3 * kDeflateChunk + 999, 6)},
                    {"noise.bin", Noise(kDeflateChunk / 2, 7)}};
        for (const auto& [name, bytes] : contents)
            ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("in/" + name), bytes));
        fs::create_directories(dir.hostPath("cache"));
        cache = dir.hostPath("cache");
    }
    // The number of entries taken from kept streams, -1 on a failure.
    int Write(const std::string& archive, const std::string& password = "", unsigned threads = 4,
              bool keep = true) {
        CZipArchiveWriter w;
        w.SetArchiveName(dir.winPath(archive));
        w.SetCompressionLevel(9);
        w.SetStartNew(true);
        w.SetThreads(threads);
        w.SetPassword(!password.empty(), password);
        if (keep)
            w.SetStreamCache(dir.winPath("cache") + "\\");
        for (const auto& [name, bytes] : contents)
            w.AddFile(dir.winPath("in/" + name));
        const int code = w.Create();
        EXPECT_EQ(code, 0) << w.LastError();
        return code == 0 ? static_cast<int>(w.ReusedStreams()) : -1;
    }
    void ExpectEntries(const std::string& archive, const char* password = nullptr) {
        for (const auto& [name, bytes] : contents) {
            SCOPED_TRACE(archive + ": " + name);
            std::string buf(bytes.size() + 1, '\0');
            CZipMemoryExtractor x;
            ASSERT_EQ(x.ExtractEntry(dir.winPath(archive), name, buf.data(), buf.size(), password), 0);
            buf.resize(bytes.size());
            EXPECT_TRUE(buf == bytes);
        }
    }
    std::string Bytes(const std::string& archive) { return qvtest::ReadHostFile(dir.hostPath(archive)); }
};

TEST_F(KeptStreamsTest, ASecondArchiveOfTheSameFilesReusesEveryStreamAndIsTheSameArchive) {
    EXPECT_EQ(Write("cold.zip"), 0);
    EXPECT_EQ(Streams(cache).size(), contents.size());
    EXPECT_EQ(Write("warm.zip"), static_cast<int>(contents.size()));
    ExpectEntries("warm.zip");
    EXPECT_TRUE(Bytes("warm.zip") == Bytes("cold.zip"));
    // The same as an archive written without kept streams, and no part
    // files are left beside the archive.
    EXPECT_EQ(Write("plain.zip", "", 4, false), 0);
    EXPECT_TRUE(Bytes("plain.zip") == Bytes("cold.zip"));
    EXPECT_EQ(ListHost(dir.hostPath("")), (std::vector<std::string>{"cache", "cold.zip", "in", "plain.zip", "warm.zip"}));
    // Under a password too.
    EXPECT_EQ(Write("locked.zip", "secret"), static_cast<int>(contents.size()));
    ExpectEntries("locked.zip", "secret");
}

TEST_F(KeptStreamsTest, OnlyByteIdenticalContentAndWholeStreamsAreReused) {
    ASSERT_EQ(Write("cold.zip"), 0);
    const auto before = Streams(cache);
    // One byte changed, the size kept: compressed again, its old stream gone.
    contents["large.txt"][kDeflateChunk + 5] ^= 0x20;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("in/large.txt"), contents["large.txt"]));
    EXPECT_EQ(Write("changed.zip"), 3);
    ExpectEntries("changed.zip");
    const auto after = Streams(cache);
    EXPECT_EQ(after.size(), contents.size());
    EXPECT_NE(after, before);

    // A kept stream damaged on disk, or cut short, is never used.
    struct Damage {
        const char* name;
        std::function<void(std::string&)> apply;
    } damages[] = {
        {"a byte flipped", [](std::string& s) { s[s.size() / 3] ^= 0x01; }},
        {"cut short", [](std::string& s) { s.resize(s.size() - 7); }},
        {"trailer lost", [](std::string& s) { s.resize(s.size() - 48); }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        const std::string path = cache + "/" + Streams(cache).front();
        std::string bytes = qvtest::ReadHostFile(path);
        d.apply(bytes);
        ASSERT_TRUE(qvtest::WriteHostFile(path, bytes));
        EXPECT_EQ(Write("damaged.zip"), 3);
        ExpectEntries("damaged.zip");
        // Written anew: the next archive reuses all again.
        EXPECT_EQ(Write("again.zip"), 4);
    }

    // One thread compresses as it writes and keeps nothing; a folder that
    // is not there keeps nothing and fails nothing.
    EXPECT_EQ(Write("one.zip", "", 1), 0);
    ExpectEntries("one.zip");
    fs::remove_all(cache);
    EXPECT_EQ(Write("nowhere.zip"), 0);
    ExpectEntries("nowhere.zip");
}

TEST(KeptStreams, ManyTinyEntriesWrittenAgainAndAgainAlwaysFinish) {
    // Tiny entries make the digests of a warm archive finish while more are
    // still being submitted; a count of those left that loses an update
    // waits for ever. The writes run on a thread of their own, and a limit
    // far above what they need ends the test instead of hanging it.
    qvtest::TempDir dir;
    fs::create_directories(dir.hostPath("cache"));
    constexpr int kFiles = 2000, kRounds = 10;
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("in/f" + std::to_string(i)),
                                          "entry " + std::to_string(i) + std::string(i % 7, 'x')));
    auto write = [&](int round) {
        CZipArchiveWriter w;
        w.SetArchiveName(dir.winPath("out" + std::to_string(round % 2) + ".zip"));
        w.SetCompressionLevel(9);
        w.SetStartNew(true);
        w.SetThreads(6);
        w.SetStreamCache(dir.winPath("cache"));
        for (int i = 0; i < kFiles; ++i)
            w.AddFile(dir.winPath("in/f" + std::to_string(i)));
        const int code = w.Create();
        return code == 0 ? static_cast<int>(w.ReusedStreams()) : -code;
    };
    auto rounds = std::async(std::launch::async, [&] {
        std::vector<int> reused;
        for (int r = 0; r < kRounds; ++r)
            reused.push_back(write(r));
        return reused;
    });
    if (rounds.wait_for(std::chrono::minutes(3)) != std::future_status::ready) {
        // The writer cannot be joined: report and end here.
        std::fprintf(stderr, "ManyTinyEntriesWrittenAgainAndAgainAlwaysFinish: the archive writer hangs\n");
        std::fflush(stderr);
        std::abort();
    }
    const std::vector<int> reused = rounds.get();
    ASSERT_EQ(reused.size(), static_cast<size_t>(kRounds));
    EXPECT_EQ(reused[0], 0);
    for (int r = 1; r < kRounds; ++r)
        EXPECT_EQ(reused[r], kFiles) << "round " << r;
    CZipMemoryExtractor x;
    char buf[32] = {};
    ASSERT_EQ(x.ExtractEntry(dir.winPath("out0.zip"), "f599", buf, sizeof buf, nullptr), 0);
    EXPECT_EQ(std::string(buf), "entry 599" + std::string(599 % 7, 'x'));
}

TEST(KeptStreams, StreamsWaitingToBeMadeHoldABoundedNumberOfFilesOpen) {
    // Every waiting stream holds its file open; a product of thousands of
    // changed files once ran the build out of descriptors. Past the bound
    // the files are left to the archive.
    qvtest::TempDir dir;
    fs::create_directories(dir.hostPath("cache"));
    const size_t files = CDiffWorkers::kMaxKeepsWaiting + 300;
    for (size_t i = 0; i < files; ++i)
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("new/f" + std::to_string(i)), "whole " + std::to_string(i)));
    auto openFiles = [] {
        size_t n = 0;
        for ([[maybe_unused]] auto& e : fs::directory_iterator("/proc/self/fd"))
            ++n;
        return n;
    };
    DiffWorkerSettings settings;
    settings.threads = 2;
    settings.streamCache = dir.hostPath("cache");
    const size_t before = openFiles();
    {
        CDiffWorkers workers(
            settings, [](const std::string&, const std::atomic<bool>&, CWorkerPool&) { return 1u; },
            [](CDiffEngine&, const std::string&, const std::string&, const std::string&) { return 0; });
        // Planned before the start: all of them wait.
        for (size_t i = 0; i < files; ++i)
            workers.PlanKeep(dir.winPath("new/f" + std::to_string(i)), "");
        EXPECT_EQ(workers.KeepsWaiting(), CDiffWorkers::kMaxKeepsWaiting);
        EXPECT_LE(openFiles(), before + CDiffWorkers::kMaxKeepsWaiting + 8);
        workers.Drain();
        EXPECT_EQ(workers.KeepsWaiting(), 0u);
    }
    EXPECT_EQ(openFiles(), before);
    EXPECT_EQ(Streams(dir.hostPath("cache")).size(), CDiffWorkers::kMaxKeepsWaiting);
}

TEST(KeptStreams, ClearingTheCacheTakesTheStreamsToo) {
    struct Case {
        const char* name;
        bool cache;
    } cases[] = {{"deflate9_0123456789abcdef0123456789abcdef.dfz", true},
                 {"deflate9_tmp_12_0_3.part", true},
                 {"diff_000001.dif", true},
                 {"pc_arch.dat", true},
                 {"deflate9.txt", false},
                 {"notes.dfz", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CBuildCacheCleaner::IsCacheFileName(c.name), c.cache) << c.name;
}

TEST(KeptStreams, StreamsTheDiffStageMakesAheadAreThoseTheArchiveMakes) {
    // While the stage waits, idle workers deflate the files that will be
    // entries: a diff as soon as it is written, a file that is whole
    // whatever the measurements say. The archive then takes them as made.
    qvtest::TempDir dir;
    fs::create_directories(dir.hostPath("cache"));
    const std::string whole = Text(2 * kDeflateChunk + 4321, 8), diff = Noise(70000, 9) + Text(kDeflateChunk, 10);
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("new/whole.txt"), whole));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("new/t"), "target"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("old/t"), "source"));
    DiffWorkerSettings settings;
    settings.threads = 2;
    settings.streamCache = dir.hostPath("cache");
    {
        CDiffWorkers workers(
            settings, [](const std::string&, const std::atomic<bool>&, CWorkerPool&) { return 1u; },
            [&](CDiffEngine&, const std::string&, const std::string&, const std::string& d) {
                return qp::WriteFileAtomic(d, diff) ? 0 : 105;
            });
        workers.PlanKeep(dir.winPath("new/whole.txt"), "");
        workers.PlanDiff(dir.winPath("old/t"), dir.winPath("new/t"), dir.winPath("cache\\diff_000001.dif"));
        workers.Start();
        ASSERT_EQ(workers.TakeDiff(dir.winPath("old/t"), dir.winPath("new/t"), dir.winPath("cache\\diff_000001.dif"),
                                   nullptr),
                  std::optional<int>(0));
        workers.Drain();
    }
    EXPECT_EQ(Streams(dir.hostPath("cache")).size(), 2u);
    auto write = [&](const std::string& archive, bool keep) {
        CZipArchiveWriter w;
        w.SetArchiveName(dir.winPath(archive));
        w.SetCompressionLevel(9);
        w.SetStartNew(true);
        w.SetThreads(3);
        if (keep)
            w.SetStreamCache(dir.winPath("cache"));
        w.AddFile(dir.winPath("new/whole.txt"));
        w.AddFile(dir.winPath("cache\\diff_000001.dif"));
        EXPECT_EQ(w.Create(), 0) << w.LastError();
        return w.ReusedStreams();
    };
    EXPECT_EQ(write("plain.zip", false), 0u);
    EXPECT_EQ(write("kept.zip", true), 2u);
    EXPECT_TRUE(qvtest::ReadHostFile(dir.hostPath("kept.zip")) == qvtest::ReadHostFile(dir.hostPath("plain.zip")));
}

TEST(KeptStreams, AnotherBuildPruningBeforeThisArchiveIsWrittenTakesNoneOfItsStreams) {
    // Every project's builds share the default cache folder, and each build
    // prunes the streams it did not use. Past the streams held open, an
    // archive read the rest by their paths, and another build's pruning
    // between the finding and the writing made it fail. Here the other
    // build runs at that very point, through the writer's seam.
    qvtest::TempDir dir;
    const std::string cache = dir.hostPath("cache");
    fs::create_directories(cache);
    constexpr int kOurs = 1100, kTheirs = 40;
    for (int i = 0; i < kOurs; ++i)
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("ours/f" + std::to_string(i)),
                                          "ours " + std::to_string(i) + std::string(i % 13, 'o')));
    for (int i = 0; i < kTheirs; ++i)
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("theirs/g" + std::to_string(i)), "theirs " + std::to_string(i)));
    // Things of a stream's name that no build made: never removed.
    const std::string folder = cache + "/deflate9_00000000000000000000000000000000.dfz";
    const std::string link = cache + "/deflate9_11111111111111111111111111111111.dfz";
    const std::string oldLink = cache + "/deflate9_tmp_1_0_0.part";
    fs::create_directories(folder);
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("elsewhere.txt"), "the user's"));
    fs::create_symlink(dir.hostPath("elsewhere.txt"), link);
    fs::create_symlink(dir.hostPath("elsewhere.txt"), oldLink);
    timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 5 * 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, oldLink.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);

    struct Writer : CZipArchiveWriter {
        std::function<void()> ready;
        void OnStreamsReady() override {
            if (ready)
                ready();
        }
    };
    auto setUp = [&](Writer& w, const std::string& archive, const std::string& in, int files) {
        w.SetArchiveName(dir.winPath(archive));
        w.SetCompressionLevel(9);
        w.SetStartNew(true);
        w.SetThreads(4);
        w.SetStreamCache(dir.winPath("cache"));
        for (int i = 0; i < files; ++i)
            w.AddFile(dir.winPath(in + "/" + (in == "ours" ? "f" : "g") + std::to_string(i)));
    };
    auto streams = [&] {
        size_t n = 0;
        for (const auto& name : Streams(cache))
            n += name.size() == 45 && fs::is_regular_file(fs::symlink_status(cache + "/" + name));
        return n;
    };
    {
        Writer cold;
        setUp(cold, "cold.zip", "ours", kOurs);
        ASSERT_EQ(cold.Create(), 0) << cold.LastError();
    }
    ASSERT_EQ(streams(), static_cast<size_t>(kOurs));

    Writer ours, theirs;
    setUp(ours, "ours.zip", "ours", kOurs);
    setUp(theirs, "theirs.zip", "theirs", kTheirs);
    int theirCode = -1;
    size_t keptMeanwhile = 0;
    ours.ready = [&] {
        theirCode = theirs.Create();
        keptMeanwhile = streams();
    };
    ASSERT_EQ(ours.Create(), 0) << ours.LastError();
    EXPECT_EQ(ours.ReusedStreams(), static_cast<size_t>(kOurs));
    // The other build was not kept waiting, and pruned nothing meanwhile.
    EXPECT_EQ(theirCode, 0) << theirs.LastError();
    EXPECT_EQ(keptMeanwhile, static_cast<size_t>(kOurs + kTheirs));
    const auto tested = ziptools::RunTool({"unzip", "-tq", dir.hostPath("ours.zip")});
    EXPECT_EQ(tested.status, 0) << tested.output;
    // Once written, this build pruned what it did not use.
    EXPECT_EQ(streams(), static_cast<size_t>(kOurs));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(oldLink)));
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("elsewhere.txt")), "the user's");
}
