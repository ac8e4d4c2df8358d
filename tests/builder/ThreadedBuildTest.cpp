// The build's work on several threads: the thread setting, the chunked
// deflate and the archive written from it, and the diff stage with workers,
// whose outcome must be that of the stage on one thread.

#include "BuilderFixtures.h"
#include "ZipTools.h"

#include "builder/DiffGenerator.h"
#include "builder/DiffWorkers.h"
#include "builder/OrderedBatches.h"
#include "builder/ParallelDeflate.h"
#include "builder/WorkerPool.h"
#include "builder/ZipArchive.h"
#include "core/Md5Hasher.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "project/FileUpdateData.h"
#include "project/PatchVersion.h"
#include "project/SetupFileData.h"
#include "support/TestContents.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <thread>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace qp = qv::platform;
using buildtest::ListHost;
using buildtest::ThreadsAlive;
using buildtest::ThreadsAliveSettled;
using buildtest::ThreadsAliveOnceEnded;
using qvtest::Noise;
using ziptools::Names;

namespace {

std::string Text(size_t n, int seed) {
    return qvtest::RepeatedLines(n, [seed](int i) {
        return "line " + std::to_string((i * 13 + seed) % 977) + " of a text with some repeats in it\n";
    });
}

std::string Inflate(const std::vector<uint8_t>& raw, size_t expected) {
    std::string out(expected + 1, '\0');
    z_stream zs{};
    EXPECT_EQ(inflateInit2(&zs, -MAX_WBITS), Z_OK);
    zs.next_in = const_cast<Bytef*>(raw.data());
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&zs, Z_FINISH);
    EXPECT_EQ(rc, Z_STREAM_END);
    EXPECT_EQ(zs.avail_in, 0u) << "bytes behind the stream's end";
    out.resize(out.size() - zs.avail_out);
    inflateEnd(&zs);
    return out;
}

size_t ZlibLevel9(const std::string& data) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&zs, data.size()) + 16);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    size_t n = out.size() - zs.avail_out;
    deflateEnd(&zs);
    return n;
}


} // namespace

TEST(BuildThreads, SettingTextsAndThePool) {
    struct Case {
        const char* text;
        unsigned expected;
    } cases[] = {{nullptr, 6}, {"", 6}, {"1", 1}, {"4", 4}, {"0", 6}, {"-2", 6}, {"3x", 6}, {"many", 6}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseBuildThreadCount(c.text, 6), c.expected) << (c.text ? c.text : "(unset)");
    EXPECT_EQ(ParseBuildThreadCount(nullptr, 0), 1u);

    // Tasks run once each; Wait returns when all have ended; the pool's
    // threads end with it.
    const size_t before = ThreadsAliveSettled();
    std::atomic<int> sum{0};
    {
        CWorkerPool pool(3);
        EXPECT_EQ(ThreadsAlive(), before + 3);
        for (int i = 1; i <= 100; ++i)
            pool.Submit([&sum, i](unsigned worker) {
                EXPECT_LT(worker, 3u);
                sum += i;
            });
        pool.Wait();
        EXPECT_EQ(sum.load(), 5050);
    }
    EXPECT_LE(ThreadsAliveOnceEnded(before), before);
}

// A task that throws (no memory for a chunk, a broken file) ended the
// program with std::terminate. It ends only itself: the other tasks run,
// Wait returns, the pool keeps the first failure's text and its threads end
// with it.
TEST(BuildThreads, ATaskThatThrowsEndsOnlyItselfAndItsTextIsKept) {
    struct Case {
        const char* name;
        std::function<void()> thrower;
        const char* text;
    } cases[] = {
        {"no memory", [] { throw std::bad_alloc(); }, "not enough memory"},
        {"a standard exception", [] { throw std::runtime_error("the disk went away"); }, "the disk went away"},
        {"no text", [] { throw std::runtime_error(""); }, "an unknown failure"},
        {"not an exception class", [] { throw 42; }, "an unknown failure"},
    };
    const size_t before = ThreadsAliveSettled();
    for (const auto& c : cases) {
        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
            std::atomic<int> sum{0};
            {
                CWorkerPool pool(threads);
                EXPECT_FALSE(pool.Failed());
                EXPECT_EQ(pool.Failure(), "");
                for (int i = 1; i <= 100; ++i)
                    pool.Submit([&sum, &c, i](unsigned) {
                        if (i % 10 == 0)
                            c.thrower();
                        sum += i;
                    });
                pool.Wait();
                // 10, 20, ... 100 threw.
                EXPECT_EQ(sum.load(), 5050 - 550);
                EXPECT_TRUE(pool.Failed());
                EXPECT_EQ(pool.Failure(), c.text);
                // The pool goes on working after a failure.
                pool.Submit([&sum](unsigned) { sum += 1000; });
                pool.Wait();
                EXPECT_EQ(sum.load(), 5050 - 550 + 1000);
            }
            EXPECT_LE(ThreadsAliveOnceEnded(before), before);
        }
    }
    // The first failure is the one kept.
    CWorkerPool one(1);
    one.Submit([](unsigned) { throw std::runtime_error("first"); });
    one.Submit([](unsigned) { throw std::runtime_error("second"); });
    one.Wait();
    EXPECT_EQ(one.Failure(), "first");
}

TEST(OrderedBatches, CutsTakesInOrderAndLeavesNothingRunningBehind) {
    // Cuts by count and by cost: an index dearer than the bound is alone.
    EXPECT_EQ(COrderedBatches::Cut(7, 3), (std::vector<size_t>{3, 6, 7}));
    EXPECT_EQ(COrderedBatches::Cut(0, 3), std::vector<size_t>{});
    const std::vector<uint64_t> costs = {1, 1, 9, 1, 1, 1, 1};
    EXPECT_EQ(COrderedBatches::Cut(7, 5, 3, [&](size_t i) { return costs[i]; }),
              (std::vector<size_t>{2, 3, 6, 7}));

    // Every index read once by its batch, taken in order; a batch that
    // throws is answered false for each of its indices, the others true.
    for (CWorkerPool* pool : {static_cast<CWorkerPool*>(nullptr), new CWorkerPool(4)}) {
        SCOPED_TRACE(pool ? "4 threads" : "no pool");
        std::vector<int> reads(1000, 0);
        {
            COrderedBatches batches(pool, COrderedBatches::Cut(reads.size(), 64), [&](size_t begin, size_t end) {
                if (begin == 128) throw std::runtime_error("no memory");
                for (size_t i = begin; i < end; ++i) ++reads[i];
            });
            for (size_t i = 0; i < reads.size(); ++i) {
                const bool failed = i >= 128 && i < 192;
                ASSERT_EQ(batches.WaitFor(i), !failed) << i;
                EXPECT_EQ(reads[i], failed ? 0 : 1) << i;
            }
            EXPECT_FALSE(batches.WaitFor(reads.size()));
        }
        delete pool;
    }

    // Gone while its batches wait behind other work of a shared pool: the
    // reads under way end first, and none starts later.
    CWorkerPool pool(2);
    std::atomic<bool> release{false};
    std::atomic<int> started{0};
    for (int i = 0; i < 2; ++i)
        pool.Submit([&](unsigned) {
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    auto alive = std::make_unique<std::atomic<bool>>(true);
    {
        COrderedBatches batches(&pool, COrderedBatches::Cut(100, 1), [&, flag = alive.get()](size_t, size_t) {
            EXPECT_TRUE(flag->load());
            ++started;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
        release.store(true);
        EXPECT_TRUE(batches.WaitFor(0));
    }
    const int atEnd = started.load();
    alive->store(false);
    pool.Wait();
    EXPECT_EQ(started.load(), atEnd);
    EXPECT_LT(atEnd, 100);
}

TEST(ParallelDeflate, ChunksJoinIntoOneStreamOfNearlyTheSize) {
    struct Case {
        const char* name;
        std::string data;
        size_t chunk;
    } cases[] = {
        {"empty", "", kDeflateChunk},
        {"one chunk", Text(5000, 1), kDeflateChunk},
        {"text in many chunks", Text(3 * kDeflateChunk + 12345, 2), kDeflateChunk},
        {"a match across every boundary", Text(600000, 3), 40000},
        {"noise", Noise(kDeflateChunk + 77, 4), kDeflateChunk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> stream = DeflateInChunks(c.data, 9, c.chunk);
        ASSERT_FALSE(stream.empty());
        EXPECT_EQ(Inflate(stream, c.data.size()), c.data);
        // The size bound holds for the chunks the archive uses.
        if (c.data.size() > 100000 && c.chunk == kDeflateChunk) {
            EXPECT_LE(static_cast<double>(stream.size()), 1.005 * static_cast<double>(ZlibLevel9(c.data)));
        }
    }
}

class ParallelArchiveTest : public ::testing::Test {
protected:
    qvtest::TempDir dir;
    std::map<std::string, std::string> contents;

    void SetUp() override {
        contents = {{"empty.txt", ""},
                    {"small.txt", Text(3000, 5)},
                    {"large.txt", Text(3 * kDeflateChunk + 999, 6)},
                    {"noise.bin", Noise(kDeflateChunk / 2, 7)}};
        for (const auto& [name, bytes] : contents)
            ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("in/" + name), bytes));
    }
    int Write(const std::string& archive, unsigned threads, const std::string& password = "",
              std::function<bool()> idle = nullptr) {
        CZipArchiveWriter w;
        w.SetArchiveName(dir.winPath(archive));
        w.SetCompressionLevel(9);
        w.SetStartNew(true);
        w.SetThreads(threads);
        w.SetIdle(std::move(idle));
        w.SetPassword(!password.empty(), password);
        for (const auto& [name, bytes] : contents)
            w.AddFile(dir.winPath("in/" + name));
        int code = w.Create();
        lastError = w.LastError();
        return code;
    }
    std::string Extract(const std::string& archive, const std::string& name, const char* password = nullptr,
                        int* code = nullptr) {
        std::string buf(contents[name].size() + 1, '\0');
        CZipMemoryExtractor x;
        int rc = x.ExtractEntry(dir.winPath(archive), name, buf.data(), buf.size(), password);
        if (code)
            *code = rc;
        buf.resize(contents[name].size());
        return rc == 0 ? buf : std::string("(failed)");
    }
    std::string lastError;
};

TEST_F(ParallelArchiveTest, EntriesEqualThoseOfOneThreadAndToolsReadThem) {
    ASSERT_EQ(Write("one.zip", 1), 0) << lastError;
    ASSERT_EQ(Write("four.zip", 4), 0) << lastError;
    EXPECT_EQ(Names(dir.hostPath("four.zip")), Names(dir.hostPath("one.zip")));
    CZipEntryList one, four;
    ASSERT_EQ(one.ReadArchive(dir.winPath("one.zip"), "*", false), 0);
    ASSERT_EQ(four.ReadArchive(dir.winPath("four.zip"), "*", false), 0);
    for (const auto& [name, bytes] : contents) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Extract("four.zip", name), bytes);
        const CZipEntryInfo* a = one.FindEntry(name);
        const CZipEntryInfo* b = four.FindEntry(name);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(b->Size, a->Size);
        EXPECT_LE(static_cast<double>(b->CompressedSize), 1.005 * static_cast<double>(a->CompressedSize) + 8);
        // One chunk is what libzip itself makes of the file.
        if (bytes.size() < kDeflateChunk) {
            EXPECT_EQ(b->CompressedSize, a->CompressedSize);
        }
    }
    // Info-ZIP checks every entry's CRC; nothing of the work is left.
    auto test = ziptools::RunTool({"unzip", "-tq", dir.hostPath("four.zip")});
    EXPECT_EQ(test.status, 0) << test.output;
    EXPECT_EQ(ListHost(dir.host()), (std::vector<std::string>{"four.zip", "in", "one.zip"}));
}

TEST_F(ParallelArchiveTest, PasswordsAndStops) {
    ASSERT_EQ(Write("locked.zip", 4, "s3cret"), 0) << lastError;
    for (const auto& [name, bytes] : contents)
        EXPECT_EQ(Extract("locked.zip", name, "s3cret"), bytes) << name;
    int code = 0;
    Extract("locked.zip", "large.txt", nullptr, &code);
    EXPECT_NE(code, 0);
    auto test = ziptools::RunTool({"unzip", "-tq", "-P", "s3cret", dir.hostPath("locked.zip")});
    EXPECT_EQ(test.status, 0) << test.output;

    // A stop while the entries are compressed: a failure, no archive and
    // none of the compressed streams left.
    int ticks = 0;
    EXPECT_NE(Write("stopped.zip", 2, "", [&] { return ++ticks < 1; }), 0);
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("stopped.zip")));
    EXPECT_EQ(ListHost(dir.host()), (std::vector<std::string>{"in", "locked.zip"}));

    // A vanished input fails as it does on one thread.
    contents["gone.txt"] = "x";
    const int single = Write("gone1.zip", 1), parallel = Write("gone4.zip", 4);
    EXPECT_NE(single, 0);
    EXPECT_EQ(parallel, single) << lastError;
    EXPECT_EQ(ListHost(dir.host()), (std::vector<std::string>{"in", "locked.zip"}));
}

// A file that fails while the entries are compressed is named with the
// system's reason, whatever the other files were doing (they stop because
// of it): it was reported as "Operation cancelled", no file named. A chunk's
// task that throws fails the archive the same way. Each case breaks the
// largest file as its first chunk starts; its other chunks wait for that.
TEST_F(ParallelArchiveTest, AFileThatFailsWhileCompressedIsNamedWithItsReason) {
    const std::string large = dir.hostPath("in/large.txt");
    const std::string aside = dir.hostPath("aside.txt");
    const std::string largeWin = qp::HostToWinPath(large);
    auto restore = [&] {
        std::error_code ec;
        if (fs::is_directory(large))
            fs::remove(large, ec);
        if (fs::exists(aside))
            fs::rename(aside, large, ec);
        ASSERT_TRUE(qvtest::WriteHostFile(large, contents["large.txt"]));
    };
    // breakIt runs once, before any of the file's chunks goes on; with
    // throws every chunk of the file throws (nothing may throw out of
    // std::call_once: a waiting thread would wait for ever).
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        bool throws;
        std::string error;
    } cases[] = {
        {"replaced by a folder",
         [&] {
             fs::rename(large, aside);
             fs::create_directory(large);
         },
         false, largeWin + ": Is a directory"},
        {"removed", [&] { fs::rename(large, aside); }, false, largeWin + ": No such file or directory"},
        {"cut short", [&] { fs::resize_file(large, 1000); }, false,
         largeWin + ": the file changed during the build: it is shorter than the " +
             std::to_string(contents["large.txt"].size()) + " bytes it had"},
        {"no memory for a chunk", [] {}, true, largeWin + ": not enough memory"},
    };
    struct Unhook {
        ~Unhook() { SetChunkTaskHookForTest(nullptr); }
    } unhook;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto once = std::make_shared<std::once_flag>();
        SetChunkTaskHookForTest([&, once](const std::string& source, size_t) {
            if (source != large)
                return;
            std::call_once(*once, c.breakIt);
            if (c.throws)
                throw std::bad_alloc();
        });
        EXPECT_EQ(Write("broken.zip", 4), ZIP_ER_READ) << lastError;
        EXPECT_EQ(lastError, c.error);
        SetChunkTaskHookForTest(nullptr);
        restore();
        // No archive and none of the compressed streams.
        EXPECT_EQ(ListHost(dir.host()), (std::vector<std::string>{"in"}));
        EXPECT_EQ(ListHost(dir.hostPath("in")),
                  (std::vector<std::string>{"empty.txt", "large.txt", "noise.bin", "small.txt"}));
    }
    ASSERT_EQ(Write("whole.zip", 4), 0) << lastError;
    EXPECT_EQ(Extract("whole.zip", "large.txt"), contents["large.txt"]);
}

// Many small entries are prepared on the workers in batches and gathered
// in the list's order: the archive is byte for byte the same at every
// thread count, cold and from kept streams (which every entry reuses the
// second time), and equal to one thread's. A file that fails is the first
// of the list that cannot be opened, else the first that fails, whatever
// the threads did first; a pipe in a file's place fails (it gave an empty
// entry or waited for ever) and so does a folder.
TEST(ParallelArchiveEntries, ManySmallEntriesGiveOneArchiveAtEveryThreadCountAndTheFirstFailure) {
    qvtest::TempDir dir;
    constexpr int kFiles = 300;
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "in/d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".txt";
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(name), Text(100 + (i * 37) % 2000, i)));
        files.push_back(dir.winPath(name));
    }
    auto write = [&](const std::string& zip, unsigned threads, const std::string& cache, std::string* error = nullptr) {
        CZipArchiveWriter w;
        w.SetArchiveName(dir.winPath(zip));
        w.SetCompressionLevel(9);
        w.SetStartNew(true);
        w.SetThreads(threads);
        if (!cache.empty())
            w.SetStreamCache(dir.winPath(cache));
        for (const auto& f : files)
            w.AddFile(f);
        const int code = w.Create();
        if (error)
            *error = w.LastError();
        return code == 0 ? static_cast<int>(w.ReusedStreams()) : -code;
    };
    fs::create_directories(dir.hostPath("cache"));
    ASSERT_EQ(write("one.zip", 1, ""), 0);
    const std::string one = qvtest::ReadHostFile(dir.hostPath("one.zip"));
    for (unsigned threads : {2u, 8u}) {
        SCOPED_TRACE(threads);
        fs::remove_all(dir.hostPath("cache"));
        fs::create_directories(dir.hostPath("cache"));
        ASSERT_EQ(write("cold.zip", threads, "cache"), 0);
        ASSERT_EQ(write("warm.zip", threads, "cache"), kFiles);
        ASSERT_EQ(write("plain.zip", threads, ""), 0);
        for (const char* zip : {"cold.zip", "warm.zip", "plain.zip"}) {
            EXPECT_TRUE(qvtest::ReadHostFile(dir.hostPath(zip)) == one) << zip;
        }
    }
    EXPECT_EQ(ziptools::RunTool({"unzip", "-tq", dir.hostPath("warm.zip")}).status, 0);

    auto win = [&](int i) { return files[static_cast<size_t>(i)]; };
    auto host = [&](int i) {
        std::string h;
        EXPECT_TRUE(qp::WinToHostPath(win(i), h));
        return h;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> broken;  // entry, what stands there
        int code;
        int named;  // the entry the failure names
        const char* reason;
    } cases[] = {
        {"a folder early, a missing file late: the missing file", {{30, "folder"}, {250, "missing"}}, ZIP_ER_OPEN,
         250, "No such file or directory"},
        {"two folders: the first", {{40, "folder"}, {260, "folder"}}, ZIP_ER_READ, 40, "Is a directory"},
        {"a pipe", {{120, "pipe"}}, ZIP_ER_READ, 120, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [i, what] : c.broken) {
            fs::remove(host(i));
            if (std::string(what) == "folder") {
                fs::create_directory(host(i));
            } else if (std::string(what) == "pipe") {
                ASSERT_EQ(mkfifo(host(i).c_str(), 0644), 0);
            }
        }
        for (unsigned threads : {2u, 8u}) {
            std::string error;
            auto done = std::async(std::launch::async, [&] { return write("broken.zip", threads, "cache", &error); });
            if (done.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
                std::fprintf(stderr, "the archive writer waits for ever on %s\n", c.name);
                std::fflush(stderr);
                std::abort();
            }
            EXPECT_EQ(done.get(), -c.code) << error;
            const bool named = error.rfind(qp::HostToWinPath(host(c.named)) + ": ", 0) == 0 ||
                               error.rfind(win(c.named) + ": ", 0) == 0;
            EXPECT_TRUE(named) << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_FALSE(qvtest::HostExists(dir.hostPath("broken.zip")));
        }
        for (const auto& [i, what] : c.broken) {
            fs::remove(host(i));
            ASSERT_TRUE(qvtest::WriteHostFile(host(i), Text(100 + (i * 37) % 2000, i)));
        }
    }
    // Nothing of the failed archives is left beside them.
    EXPECT_EQ(ListHost(dir.host()), (std::vector<std::string>{"cache", "cold.zip", "in", "one.zip", "plain.zip",
                                                               "warm.zip"}));
}

namespace {

struct Note {
    std::string text;
    int kind;
    bool operator==(const Note& o) const { return text == o.text && kind == o.kind; }
};

class RecordingGenerator : public CDiffGenerator {
public:
    std::vector<Note> notes;
    int cancelAfterFiles = -1;  // files started before IsCancelled answers true
    int filesStarted = 0;
    bool Notify(const std::string& text, int kind) override {
        notes.push_back({text, kind});
        if (kind == kDiffFileStart)
            ++filesStarted;
        return true;
    }
    bool IsCancelled() override { return cancelAfterFiles >= 0 && filesStarted >= cancelAfterFiles; }
    std::string All() const {
        std::string s;
        for (const auto& n : notes)
            s += std::to_string(n.kind) + " " + n.text + "\n";
        return s;
    }
};

// The outcome of one stage run: what a patch would get from it.
struct StageOutcome {
    bool result = false;
    std::string notes;
    std::vector<std::string> records;          // per record: file, old digest, diff name, whole
    std::map<std::string, std::string> diffs;  // name -> bytes, of the folder
    std::string cache;                         // the cache's entries, times aside
};

class ThreadedDiffStageTest : public ::testing::Test {
protected:
    qvtest::TempDir dir;

    // Versions 1 and 2 and the newest version's entries, made afresh.
    std::unique_ptr<CPatchVersion> MakeVersion() {
        auto version = std::make_unique<CPatchVersion>();
        auto add = [&](const std::string& rel, const std::string& bytes, const std::vector<const std::string*>& olds,
                       bool force = false) {
            auto f = std::make_unique<CSetupFileData>();
            f->FullName = Put("new/" + rel, bytes);
            f->Size = bytes.size();
            f->ForceInstall = force;
            f->ComputeMD5();
            int v = 0;
            for (const std::string* old : olds) {
                ++v;
                if (!old) {
                    f->Updates.push_back(std::make_unique<CFileUpdateData>("", "0", "", 0));
                    continue;
                }
                CSetupFileData probe;
                probe.FullName = Put("v" + std::to_string(v) + "/" + rel, *old);
                f->Updates.push_back(std::make_unique<CFileUpdateData>(probe.FullName, probe.ComputeMD5(), "", 0));
            }
            version->Files.push_back(std::move(f));
        };
        for (int i = 0; i < 6; ++i) {
            std::string newer = Text(200000 + 5000 * i, i), v1 = newer, v2 = newer;
            v1.replace(1000 * (i + 1), 30, std::string(30, 'a'));
            v2.replace(5000, 200, Text(100, 90 + i));
            add("changed" + std::to_string(i) + ".txt", newer, {&v1, &v2});
        }
        std::string same = Text(90000, 40), sameOld = same;
        sameOld.replace(70, 9, "different");
        add("twins/a.txt", same, {&sameOld, &sameOld});    // one diff for both records
        add("twins/b.txt", same, {&sameOld, &sameOld});    // the same content again
        std::string added = Text(30000, 41), addedOld = Text(30000, 42);
        add("added.txt", added, {&addedOld, nullptr});     // missing from version 2
        std::string noise = Noise(150000, 43), noiseOld = Noise(150000, 44);
        add("noise.bin", noise, {&noiseOld, &noiseOld});   // the whole file wins
        std::string forced = Text(20000, 45);
        add("forced.txt", forced, {&forced}, true);
        return version;
    }
    std::string Put(const std::string& rel, const std::string& bytes) {
        if (qvtest::ReadHostFile(dir.hostPath(rel)) != bytes || !qvtest::HostExists(dir.hostPath(rel))) {
            EXPECT_TRUE(qvtest::WriteHostFile(dir.hostPath(rel), bytes));
        }
        return dir.winPath(rel);
    }

    StageOutcome Run(unsigned threads, const std::string& cache, CPatchVersion* keep = nullptr,
                     int cancelAfterFiles = -1) {
        std::unique_ptr<CPatchVersion> made;
        CPatchVersion* version = keep;
        if (!version) {
            made = MakeVersion();
            version = made.get();
        }
        fs::create_directories(dir.hostPath("private"));
        RecordingGenerator gen;
        gen.SetPrivateFolder(dir.winPath("private"));
        gen.SetThreads(threads);
        gen.cancelAfterFiles = cancelAfterFiles;
        std::vector<std::string> files;
        StageOutcome out;
        out.result = gen.GenerateAll(version, !cache.empty(), !cache.empty(), files,
                                     cache.empty() ? std::string() : dir.winPath(cache));
        out.notes = gen.All();
        for (auto& f : version->Files)
            for (auto& r : f->Updates)
                out.records.push_back(qp::WinPathName(f->FullName) + " " + r->OldFileMD5 + " " +
                                      qp::WinPathName(r->PatchFileName) + " " + std::to_string(r->WholeFile));
        std::string folder;
        qp::WinToHostPath(qp::StripTrailingBackslashes(gen.DiffFolder()), folder);
        for (const auto& name : ListHost(folder))
            // The archive's streams kept beside the diffs are made while
            // workers are idle: not part of the stage's outcome.
            if (name != "pc_arch.dat" && name.rfind("deflate", 0) != 0)
                out.diffs[name] = qvtest::ReadHostFile(folder + "/" + name);
        for (const auto& full : gen.Cache().GetFullFiles())
            for (const auto& d : full->m_diffs)
                out.cache += full->m_key + " " + d->m_sourceKey + " " + qp::WinPathName(d->m_diffPath) + " " +
                             d->m_md5 + " " + std::to_string(d->m_fullCopy) + "\n";
        for (const auto& c : gen.Cache().GetCompressedSizes())
            out.cache += c->m_key + " " + std::to_string(c->m_compressedSize) + "\n";
        return out;
    }
};

void ExpectSameOutcome(const StageOutcome& one, const StageOutcome& many) {
    EXPECT_EQ(many.result, one.result);
    EXPECT_EQ(many.notes, one.notes);
    EXPECT_EQ(many.records, one.records);
    EXPECT_EQ(many.cache, one.cache);
    ASSERT_EQ(many.diffs.size(), one.diffs.size());
    for (const auto& [name, bytes] : one.diffs) {
        auto it = many.diffs.find(name);
        ASSERT_NE(it, many.diffs.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name;
    }
}

} // namespace

TEST_F(ThreadedDiffStageTest, FourThreadsGiveTheOneThreadOutcomeColdAndWarm) {
    for (const char* cache : {"", "cache"}) {
        SCOPED_TRACE(*cache ? "cached" : "uncached");
        const std::string one = *cache ? std::string(cache) + "1" : std::string();
        const std::string four = *cache ? std::string(cache) + "4" : std::string();
        StageOutcome a = Run(1, one), b = Run(4, four);
        ASSERT_TRUE(a.result) << a.notes;
        ExpectSameOutcome(a, b);
        EXPECT_NE(a.notes.find("File does not exist in all old versions"), std::string::npos) << a.notes;
        EXPECT_NE(a.notes.find("Duplicate diff file created"), std::string::npos) << a.notes;
        EXPECT_NE(a.notes.find("Sum of comressed diff sizes exceeds"), std::string::npos) << a.notes;
        if (*cache) {
            // Again on the caches the first runs left: every diff found there.
            StageOutcome a2 = Run(1, one), b2 = Run(4, four);
            ExpectSameOutcome(a2, b2);
            EXPECT_EQ(a2.notes.find("Diff file created"), std::string::npos) << a2.notes;
        }
    }
}

TEST_F(ThreadedDiffStageTest, AFailingFileFailsAsOnOneThreadAndLeavesNoWorkerFiles) {
    auto failing = [&] {
        auto v = MakeVersion();
        // An older form that vanished after the analysis.
        std::string host;
        qp::WinToHostPath(v->Files[3]->Updates[1]->OldFilePath, host);
        fs::remove(host);
        return v;
    };
    auto v1 = failing();
    StageOutcome a = Run(1, "", v1.get());
    auto v4 = failing();
    const size_t before = ThreadsAliveSettled();
    StageOutcome b = Run(4, "", v4.get());
    EXPECT_LE(ThreadsAliveOnceEnded(before), before);
    EXPECT_FALSE(a.result);
    EXPECT_NE(a.notes.find("2 Could not create diff file: "), std::string::npos) << a.notes;
    ExpectSameOutcome(a, b);
    for (const auto& [name, bytes] : b.diffs)
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(ThreadedDiffStageTest, ACancelledStageEndsItsWorkersAndTheirFiles) {
    const size_t before = ThreadsAliveSettled();
    StageOutcome b = Run(4, "cache", nullptr, 2);
    EXPECT_TRUE(b.result) << b.notes;
    EXPECT_LE(ThreadsAliveOnceEnded(before), before);
    // The stage stopped at the third file; the workers had begun more.
    EXPECT_EQ(b.notes.find("changed2.txt"), std::string::npos) << b.notes;
    for (const auto& name : ListHost(dir.hostPath("cache")))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// A run that needs half the budget or more is counted with all of it, so
// it runs alone, while small runs share the budget side by side. The
// engine stand-in logs every run's start ("+name") and end ("-name"). The
// first two small runs wait inside for each other, and then for a marker
// measurement queued behind the big run, so that the big run is asked for
// while they still hold their share.
TEST(DiffWorkersMemory, RunsThatNeedMostOfTheBudgetRunAlone) {
    const uint64_t budget = 1000u << 20;
    EXPECT_EQ(CDiffWorkers::PlannedBytes(400u << 20, 400u << 20, budget), budget);
    EXPECT_EQ(CDiffWorkers::PlannedBytes(10u << 20, 10u << 20, budget), (36u << 20) + (10u << 18));
    EXPECT_EQ(CDiffWorkers::PlannedBytes(1000, 1000, 0), (16u << 20) + 2250);

    qvtest::TempDir dir;
    DiffWorkerSettings settings;
    settings.threads = 4;
    // Three small runs fit (16 MiB and 2250 bytes each); the big pair, 4 MiB
    // each, needs 25 MiB, more than half.
    settings.memoryBudget = 3 * ((16u << 20) + 2250) + 1000;
    const std::string source = dir.winPath("a");
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("a"), std::string(1000, 'a')));
    const std::vector<std::string> smalls = {"t0", "t1", "t2", "t3", "t4", "t5"};
    for (const std::string& t : smalls) ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(t), std::string(1000, 'b')));
    for (const char* name : {"big", "bigger"}) {
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(name), ""));
        fs::resize_file(dir.hostPath(name), 4u << 20);
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> log;
    int firstTwoIn = 0;
    bool markerRan = false, firstTwoMet = true, markerSeen = true;
    // A bound against a hang only: the waits end as soon as their condition holds.
    const auto wait = [&](std::unique_lock<std::mutex>& lock, const std::function<bool()>& until) {
        return changed.wait_for(lock, std::chrono::seconds(30), until);
    };
    {
        CDiffWorkers workers(
            settings,
            [&](const std::string& path, const std::atomic<bool>&, CWorkerPool&) {
                if (path == dir.winPath("marker")) {
                    std::lock_guard<std::mutex> lock(mutex);
                    markerRan = true;
                    changed.notify_all();
                }
                return 1u;
            },
            [&](CDiffEngine&, const std::string&, const std::string& target, const std::string& d) {
                const std::string name = target.substr(target.rfind('\\') + 1);
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    log.push_back("+" + name);
                    if (name == "t0" || name == "t1") {
                        ++firstTwoIn;
                        changed.notify_all();
                        firstTwoMet &= wait(lock, [&] { return firstTwoIn == 2; });
                        markerSeen &= wait(lock, [&] { return markerRan; });
                    }
                }
                const int code = qp::WriteFileAtomic(d, "diff") ? 0 : 105;
                std::lock_guard<std::mutex> lock(mutex);
                log.push_back("-" + name);
                return code;
            });
        workers.PlanDiff(source, dir.winPath("t0"), dir.winPath("dt0"));
        workers.PlanDiff(source, dir.winPath("t1"), dir.winPath("dt1"));
        workers.PlanDiff(dir.winPath("big"), dir.winPath("bigger"), dir.winPath("dbig"));
        workers.PlanMeasure(dir.winPath("marker"), "marker");
        for (size_t i = 2; i < smalls.size(); ++i) workers.PlanDiff(source, dir.winPath(smalls[i]), dir.winPath("d" + smalls[i]));

        EXPECT_EQ(workers.TakeDiff(dir.winPath("big"), dir.winPath("bigger"), dir.winPath("dbig"), nullptr),
                  std::optional<int>(0));
        for (const std::string& t : smalls)
            EXPECT_EQ(workers.TakeDiff(source, dir.winPath(t), dir.winPath("d" + t), nullptr), std::optional<int>(0))
                << t;
        // The big run held the whole budget; no small ones ever came to it.
        EXPECT_EQ(workers.PeakPlannedMemory(), settings.memoryBudget);
        EXPECT_EQ(workers.TakeDiff(source, dir.winPath("t0"), dir.winPath("dt0"), nullptr), std::nullopt);
    }
    EXPECT_TRUE(firstTwoMet) << "the first two small runs never ran at once";
    EXPECT_TRUE(markerSeen);
    ASSERT_EQ(log.size(), 2 * (smalls.size() + 1));
    // The first two small runs overlap: both start before either ends
    // (where the pool puts them beside the big one depends on which it
    // took first: the largest work goes first once both are waiting).
    const auto indexOf = [&](const std::string& e) { return std::find(log.begin(), log.end(), e) - log.begin(); };
    EXPECT_LT(std::max(indexOf("+t0"), indexOf("+t1")), std::min(indexOf("-t0"), indexOf("-t1")));
    // Nothing runs beside the big one: every run before it has ended when it
    // starts, and its end is the next entry.
    const auto at = std::find(log.begin(), log.end(), "+bigger");
    ASSERT_NE(at, log.end());
    EXPECT_EQ(std::count_if(log.begin(), at, [](const std::string& e) { return e[0] == '+'; }),
              std::count_if(log.begin(), at, [](const std::string& e) { return e[0] == '-'; }));
    ASSERT_NE(at + 1, log.end());
    EXPECT_EQ(*(at + 1), "-bigger");
}

TEST(DiffStageMeasurement, CountedSizeEqualsTheLevelFiveEntry) {
    // The size is counted on the worker without an archive; it must be what
    // the file's entry in a level-5 archive takes, or decisions would move.
    qvtest::TempDir dir;
    fs::create_directories(dir.hostPath("private"));
    CDiffGenerator gen;
    gen.SetPrivateFolder(dir.winPath("private"));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {{"empty", ""},
                 {"tiny", "x"},
                 {"text", Text(3 * kDeflateChunk + 17, 8)},
                 {"noise", Noise(200000, 9)},
                 {"mixed", Text(50000, 10) + Noise(70000, 11) + Text(90000, 12)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.winPath(std::string("in/") + c.name + ".bin");
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(std::string("in/") + c.name + ".bin"), c.bytes));
        CZipArchiveWriter w;
        w.SetArchiveName(dir.winPath(std::string(c.name) + ".zip"));
        w.AddFile(file);
        ASSERT_EQ(w.Create(), 0) << w.LastError();
        CZipEntryList list;
        ASSERT_EQ(list.ReadArchive(dir.winPath(std::string(c.name) + ".zip"), "*", false), 0);
        ASSERT_EQ(list.Entries().size(), 1u);
        EXPECT_EQ(gen.MeasureCompressedSize(file), list.Entries()[0].CompressedSize);
    }
    std::atomic<bool> stop{true};
    EXPECT_EQ(gen.MeasureCompressedSize(dir.winPath("in/text.bin"), &stop), 0u);
    EXPECT_TRUE(fs::is_empty(dir.hostPath("private")));
}
