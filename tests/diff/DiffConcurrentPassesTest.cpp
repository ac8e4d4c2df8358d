// The further passes of a small file run beside the first one: the diff,
// the result, the statistics but the timings and the engine's state after
// the run are those of the passes one after another, no temporary file
// stays, and the peak committed figure counts the passes that overlapped.

#include "DiffTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <thread>

using namespace difftest;
using qvtest::TempDir;

namespace {

size_t CountFiles(const std::string& host) {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(host)) (void)e, ++n;
    return n;
}

DiffMemoryLimits Limit(uint32_t bytes) {
    DiffMemoryLimits l;
    l.byteLimit = bytes;
    return l;
}

struct PassRun {
    int result = -1;
    Bytes diff;
    DiffCreateStats stats;
    uint32_t block = 0, atOnce = 0;
    bool full = false;
    uint64_t slots = 0, peak = 0;
    CDiffEngine::PlannedWindows windows{};
};

PassRun CreateIn(TempDir& dir, const std::string& sub, const std::string& diffName, const DiffMemoryLimits& limits,
             const std::function<void(CDiffEngine&)>& setup, bool atOnce) {
    CDiffEngine e(true, &limits);
    e.SetMultipassTimeLimit(0);
    setup(e);
    e.SetConcurrentPasses(atOnce);
    e.SetConcurrentPassMinimum(0);
    PassRun r;
    r.result = e.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath(sub + "/" + diffName));
    r.diff = qvtest::ReadHostFile(dir.hostPath(sub + "/" + diffName));
    r.stats = e.GetCreateStats();
    r.block = e.GetBlockSize();
    r.full = e.GetFullEntries();
    r.slots = e.GetIndexSlots();
    r.windows = e.GetPlannedWindows();
    r.peak = e.GetPeakCommitted();
    r.atOnce = e.GetPassesAtOnce();
    return r;
}

// Every figure of the two runs but the times and the physical memory the
// system reported at the moment.
// overlapped: further passes did run beside the first one.
void ExpectSameRun(const PassRun& seq, const PassRun& con, const std::string& name, bool overlapped) {
    EXPECT_EQ(con.result, seq.result) << name;
    EXPECT_TRUE(con.diff == seq.diff) << name << ": diff sizes " << con.diff.size() << " / " << seq.diff.size();
    const DiffCreateStats &a = seq.stats, &b = con.stats;
    EXPECT_EQ(b.passesRun, a.passesRun) << name;
    EXPECT_EQ(b.bestPass, a.bestPass) << name;
    EXPECT_EQ(b.optimumBlockSize, a.optimumBlockSize) << name;
    EXPECT_EQ(b.sourceSize, a.sourceSize) << name;
    EXPECT_EQ(b.targetSize, a.targetSize) << name;
    EXPECT_EQ(b.totalPhysical, a.totalPhysical) << name;
    EXPECT_GT(a.totalPhysical, 0u) << name;
    for (uint32_t i = 0; i < a.passesRun && i < 11; ++i) {
        const DiffPassStats &p = a.passes[i], &q = b.passes[i];
        const std::string at = name + ", pass " + std::to_string(i);
        EXPECT_EQ(q.result, p.result) << at;
        EXPECT_EQ(q.diffSize, p.diffSize) << at;
        EXPECT_EQ(q.blockSize, p.blockSize) << at;
        EXPECT_EQ(q.slots, p.slots) << at;
        EXPECT_EQ(q.fullEntries, p.fullEntries) << at;
        EXPECT_EQ(q.targetWindow, p.targetWindow) << at;
        EXPECT_EQ(q.secondTargetWindow, p.secondTargetWindow) << at;
        EXPECT_EQ(q.sourceWindow, p.sourceWindow) << at;
        EXPECT_EQ(q.writer, p.writer) << at;
        EXPECT_EQ(q.ring, p.ring) << at;
        EXPECT_EQ(q.reservedSize, p.reservedSize) << at;
        EXPECT_EQ(q.committedSize, p.committedSize) << at;
        EXPECT_EQ(q.freeBudget, p.freeBudget) << at;
        EXPECT_EQ(q.reserveBudget, p.reserveBudget) << at;
    }
    EXPECT_EQ(con.block, seq.block) << name;
    EXPECT_EQ(con.full, seq.full) << name;
    EXPECT_EQ(con.slots, seq.slots) << name;
    EXPECT_EQ(con.windows.target, seq.windows.target) << name;
    EXPECT_EQ(con.windows.source, seq.windows.source) << name;
    EXPECT_EQ(con.windows.writer, seq.windows.writer) << name;
    // Honest: passes that overlapped count together.
    if (overlapped) {
        EXPECT_GT(con.peak, seq.peak) << name;
    } else {
        EXPECT_EQ(con.peak, seq.peak) << name;
    }
}

std::function<void(CDiffEngine&)> Passes(uint32_t n, uint32_t fixedBlock = 0) {
    return [n, fixedBlock](CDiffEngine& e) {
        e.SetMultipassPasses(n);
        if (fixedBlock) {
            e.SetBlockSizeMode(false, true);
            e.SetFixedBlockSize(fixedBlock);
        }
    };
}

const unsigned kCores = std::thread::hardware_concurrency();

// The further passes that can run at once: one per core beside the first.
uint32_t AtOnce(uint32_t further) { return kCores < 2 ? 0 : std::min(further, kCores - 1); }

} // namespace

TEST(DiffConcurrentPasses, SameAsOneAfterAnother) {
    const uint32_t big = 64u << 20;
    struct Case {
        const char* name;
        size_t size;
        int edits;  // -1: the target is the source
        std::function<void(CDiffEngine&)> setup;
        uint32_t limit;
        uint32_t wantAtOnce;  // further passes started beside the first
        uint32_t wantRun;     // 0: not checked
    } cases[] = {
        {"two passes", 200000, 30, Passes(2), big, AtOnce(1), 2},
        {"three passes", 120000, 200, Passes(3), big, AtOnce(2), 0},
        {"five passes, many edits", 150000, 400, Passes(5), big, AtOnce(4), 0},
        {"ten passes from block 64", 90000, 20, Passes(10, 64), big, AtOnce(7), 0},
        // Two equal diffs stop the rules after pass 3: the passes started
        // beyond it are dropped with their files.
        {"identical files, equal marks", 100000, -1, Passes(10, 16), big, AtOnce(9), 3},
        // The block of the further pass is at least the source: one add.
        {"source below the next block", 12, 2, Passes(3, 8), big, AtOnce(2), 0},
        {"empty target", 5000, -2, Passes(3), big, AtOnce(2), 0},
        {"block 8192 cannot double", 30000, 5, Passes(4, 8192), big, 0, 1},
        {"one pass", 30000, 5, Passes(1), big, 0, 1},
        {"multipass off", 30000, 5, [](CDiffEngine& e) { e.SetMultipass(0); e.SetMultipassPasses(3); }, big, 0, 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const Bytes src = MakeData(c.size, static_cast<uint32_t>(c.size) + 7);
        const Bytes tgt = c.edits == -1 ? src : c.edits == -2 ? Bytes() : Edit(src, 3, c.edits);
        qvtest::WriteHostFile(dir.hostPath("s"), src);
        qvtest::WriteHostFile(dir.hostPath("t"), tgt);
        std::filesystem::create_directory(dir.hostPath("seq"));
        std::filesystem::create_directory(dir.hostPath("con"));
        const PassRun seq = CreateIn(dir, "seq", "d", Limit(c.limit), c.setup, false);
        const PassRun con = CreateIn(dir, "con", "d", Limit(c.limit), c.setup, true);
        EXPECT_EQ(seq.atOnce, 0u) << c.name;
        EXPECT_EQ(con.atOnce, c.wantAtOnce) << c.name;
        if (c.wantRun) {
            EXPECT_EQ(seq.stats.passesRun, c.wantRun) << c.name;
        }
        ExpectSameRun(seq, con, c.name, con.atOnce > 0);
        EXPECT_EQ(CountFiles(dir.hostPath("con")), 1u) << c.name;
        EXPECT_EQ(CountFiles(dir.hostPath("seq")), 1u) << c.name;
    }
}

// The region's limit decides: the passes run at once only when all of
// them fit in it together, one after another otherwise, with the same
// outcome either way.
TEST(DiffConcurrentPasses, RegionLimitAroundTheSumOfThePasses) {
    if (kCores < 2) GTEST_SKIP() << "one core";
    TempDir dir;
    const Bytes src = MakeData(1000000, 11);
    qvtest::WriteHostFile(dir.hostPath("s"), src);
    qvtest::WriteHostFile(dir.hostPath("t"), Edit(src, 12, 40));
    std::filesystem::create_directory(dir.hostPath("x"));
    const PassRun wide = CreateIn(dir, "x", "wide", Limit(64u << 20), Passes(2), true);
    ASSERT_EQ(wide.atOnce, 1u);
    // Both passes together, as the widest plans have them.
    const uint32_t sum = static_cast<uint32_t>(wide.peak);
    std::set<uint32_t> seen;
    for (uint32_t limit : {sum + (64u << 10), sum - 4096, sum / 8 * 7, sum / 4 * 3, sum / 2}) {
        const std::string name = "limit " + std::to_string(limit);
        const PassRun seq = CreateIn(dir, "x", "seq", Limit(limit), Passes(2), false);
        const PassRun con = CreateIn(dir, "x", "con", Limit(limit), Passes(2), true);
        seen.insert(con.atOnce);
        EXPECT_EQ(seq.stats.passesRun, 2u) << name;
        ExpectSameRun(seq, con, name, con.atOnce > 0);
        EXPECT_LE(con.peak, limit) << name;
    }
    EXPECT_EQ(seen, (std::set<uint32_t>{0, 1}));
    EXPECT_EQ(CountFiles(dir.hostPath("x")), 3u);
}

// A first pass slower than the time limit keeps its diff alone, whatever
// the further passes beside it gave.
TEST(DiffConcurrentPasses, TimeLimitOfTheFirstPass) {
    TempDir dir;
    const Bytes src = MakeData(400000, 21);
    qvtest::WriteHostFile(dir.hostPath("s"), src);
    qvtest::WriteHostFile(dir.hostPath("t"), Edit(src, 22, 60));
    std::filesystem::create_directory(dir.hostPath("x"));
    const PassRun all = CreateIn(dir, "x", "all", Limit(64u << 20), Passes(3), false);
    const PassRun first = CreateIn(dir, "x", "first", Limit(64u << 20), Passes(1), false);
    ASSERT_EQ(all.stats.passesRun, 3u);
    for (uint32_t limit : {1u, 2u, 100000u}) {
        const PassRun con = CreateIn(dir, "x", "con", Limit(64u << 20),
                                 [limit](CDiffEngine& e) {
                                     e.SetMultipassPasses(3);
                                     e.SetMultipassTimeLimit(limit);
                                 },
                                 true);
        const std::string name = "limit " + std::to_string(limit) + " ms";
        ASSERT_EQ(con.result, 0) << name;
        EXPECT_EQ(con.atOnce, AtOnce(2)) << name;
        const bool slow = con.stats.passes[0].milliseconds > limit;
        EXPECT_EQ(con.stats.passesRun, slow ? 1u : 3u) << name;
        EXPECT_TRUE(con.diff == (slow ? first.diff : all.diff)) << name;
        EXPECT_EQ(con.stats.bestPass, slow ? 0u : all.stats.bestPass) << name;
    }
    EXPECT_EQ(CountFiles(dir.hostPath("x")), 3u);
}

// A further pass whose temporary file cannot be made (the diff's name
// leaves no room for the suffix) stops the passes after the first, at once
// as one after another.
TEST(DiffConcurrentPasses, FurtherPassWithoutTemporaryFile) {
    TempDir dir;
    const Bytes src = MakeData(50000, 31);
    qvtest::WriteHostFile(dir.hostPath("s"), src);
    qvtest::WriteHostFile(dir.hostPath("t"), Edit(src, 32, 10));
    std::filesystem::create_directory(dir.hostPath("seq"));
    std::filesystem::create_directory(dir.hostPath("con"));
    const std::string name(250, 'n');
    const PassRun seq = CreateIn(dir, "seq", name, Limit(64u << 20), Passes(3), false);
    const PassRun con = CreateIn(dir, "con", name, Limit(64u << 20), Passes(3), true);
    ASSERT_EQ(seq.result, 0);
    EXPECT_EQ(seq.stats.passesRun, 1u);
    ExpectSameRun(seq, con, "long name", false);
    EXPECT_EQ(CountFiles(dir.hostPath("con")), 1u);
}

// By default the passes of files below the minimum run one after another
// (no thread is started), those at it at once; the diff is the same.
TEST(DiffConcurrentPasses, FilesBelowTheMinimumStartNoThread) {
    const uint64_t minimum = CDiffEngine::kConcurrentPassMinimum;
    struct Case {
        size_t size;  // of the source and of the target
        uint32_t wantAtOnce;
    } cases[] = {{4096, 0}, {static_cast<size_t>(minimum / 2 - 1), 0}, {static_cast<size_t>(minimum / 2), AtOnce(2)}};
    for (const Case& c : cases) {
        TempDir dir;
        const Bytes src = MakeData(c.size, 71);
        Bytes tgt = src;
        for (size_t at = 100; at < tgt.size(); at += 3001) tgt[at] = static_cast<char>(tgt[at] ^ 0x5a);
        qvtest::WriteHostFile(dir.hostPath("s"), src);
        qvtest::WriteHostFile(dir.hostPath("t"), tgt);
        CDiffEngine byDefault(true), always(true);
        always.SetConcurrentPassMinimum(0);
        for (CDiffEngine* e : {&byDefault, &always}) {
            e->SetMultipassPasses(3);
            e->SetMultipassTimeLimit(0);
        }
        ASSERT_EQ(byDefault.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("a")), 0);
        ASSERT_EQ(always.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("b")), 0);
        EXPECT_EQ(byDefault.GetPassesAtOnce(), c.wantAtOnce) << c.size;
        EXPECT_EQ(always.GetPassesAtOnce(), AtOnce(2)) << c.size;
        EXPECT_TRUE(qvtest::ReadHostFile(dir.hostPath("a")) == qvtest::ReadHostFile(dir.hostPath("b"))) << c.size;
    }
}

// With a progress object the passes run one after another and every
// callback comes as before.
TEST(DiffConcurrentPasses, ProgressKeepsThePassesInOrder) {
    TempDir dir;
    const Bytes src = MakeData(150000, 41);
    qvtest::WriteHostFile(dir.hostPath("s"), src);
    qvtest::WriteHostFile(dir.hostPath("t"), Edit(src, 42, 30));
    std::string texts[2];
    Bytes diffs[2];
    for (int k = 0; k < 2; ++k) {
        SequenceRecorder rec;
        rec.SetStep(5003);
        CDiffEngine e(true);
        e.SetMultipassPasses(3);
        e.SetConcurrentPasses(k == 1);
        e.SetConcurrentPassMinimum(0);
        e.SetProgress(&rec);
        ASSERT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("d")), 0);
        EXPECT_EQ(e.GetPassesAtOnce(), 0u);
        EXPECT_EQ(e.GetCreateStats().passesRun, 3u);
        texts[k] = rec.text;
        diffs[k] = qvtest::ReadHostFile(dir.hostPath("d"));
    }
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_TRUE(diffs[1] == diffs[0]);
    EXPECT_EQ(CountFiles(dir.host()), 3u);
}

// One engine, several creations: each starts from a clean state.
TEST(DiffConcurrentPasses, EngineReusedForSeveralCreations) {
    TempDir dir;
    CDiffEngine con(true), seq(true);
    seq.SetConcurrentPasses(false);
    con.SetConcurrentPassMinimum(0);
    // The passes at once share the cores for a while; the settings stay.
    con.SetScanWorkers(6, 1u << 21, 16384);
    con.SetIndexWorkers(5, 1u << 20);
    for (uint32_t k = 0; k < 3; ++k) {
        const Bytes src = MakeData(60000 + 30000 * k, 50 + k);
        qvtest::WriteHostFile(dir.hostPath("s"), src);
        qvtest::WriteHostFile(dir.hostPath("t"), Edit(src, 60 + k, 25));
        for (CDiffEngine* e : {&con, &seq}) {
            e->SetMultipassPasses(2 + k);
            e->SetMultipassTimeLimit(0);
        }
        ASSERT_EQ(seq.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("a")), 0);
        ASSERT_EQ(con.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("b")), 0);
        EXPECT_EQ(con.GetPassesAtOnce(), AtOnce(1 + k)) << k;
        EXPECT_TRUE(qvtest::ReadHostFile(dir.hostPath("a")) == qvtest::ReadHostFile(dir.hostPath("b"))) << k;
        EXPECT_EQ(con.GetCreateStats().passesRun, seq.GetCreateStats().passesRun) << k;
        EXPECT_EQ(con.GetCreateStats().bestPass, seq.GetCreateStats().bestPass) << k;
        EXPECT_EQ(con.GetBlockSize(), seq.GetBlockSize()) << k;
        EXPECT_EQ(con.GetCommittedSize(), 0u) << k;
        EXPECT_EQ(con.GetScanWorkers(), 6u) << k;
        EXPECT_EQ(con.GetIndexWorkers(), 5u) << k;
    }
    EXPECT_EQ(CountFiles(dir.host()), 4u);
    // A run that ends before any pass still reports the physical memory.
    EXPECT_EQ(con.CreateDiff(dir.winPath("missing"), dir.winPath("t"), dir.winPath("c")), kDiffSourceMissing);
    EXPECT_EQ(con.GetCreateStats().totalPhysical, seq.GetCreateStats().totalPhysical);
    EXPECT_EQ(con.GetCreateStats().passesRun, 0u);
}
