// The engine's output is fixed: the diff bytes, the result code and the
// progress sequence of several hundred seeded cases (every block size, both
// index layouts, several memory limits and window settings) must stay what
// the committed table says. Speed work on the engine must not move a byte.
//
// To rebuild the table after an intended format change:
//   QV_DIFF_GUARD_WRITE=tests/diff/fixtures/DiffGuardTable.inc test_diff --gtest_filter='DiffGuard*'

#include "DiffTestUtil.h"

#include "core/Md5Hasher.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace difftest;
using qvtest::TempDir;

namespace {

struct GuardRow {
    const char* name;
    int result;
    uint32_t block;
    int full;
    uint64_t size;
    const char* diffMd5;
    const char* progressMd5;
};

const GuardRow kTable[] = {
#include "diff/fixtures/DiffGuardTable.inc"
};

struct GuardCase {
    std::string name;
    size_t size;
    uint32_t seed;
    int edits;
    std::function<void(CDiffEngine&)> setup;
    DiffMemoryLimits limits;
    bool progress = false;
    uint64_t step = 0;
    int refuseReport = -1;
    int refuseCheckpoint = -1;
};

DiffMemoryLimits Limit(uint32_t bytes) {
    DiffMemoryLimits l;
    l.byteLimit = bytes;
    return l;
}

void SmallWindows(CDiffEngine& e) {
    DiffCreateWindowSizes w;
    w.tryWholeSource = false;
    w.tryWholeTarget = false;
    w.growWindows = false;
    w.useLargeSizes = false;
    w.targetSmall = 8192;
    w.writerSmall = 4096;
    w.ringSmall = 4096;
    w.sourceWindow = 512;
    e.SetCreateWindowSizes(w);
}

// Windows that fill most of the smallest region (64 KiB), so that the index
// gets only its two-page minimum.
void TightWindows(CDiffEngine& e) {
    SmallWindows(e);
    DiffCreateWindowSizes w = e.GetCreateWindowSizes();
    w.targetSmall = 16384;
    w.writerSmall = 8192;
    w.ringSmall = 8192;
    e.SetCreateWindowSizes(w);
}

std::function<void(CDiffEngine&)> FixedBlock(uint32_t b, bool tight = false) {
    return [b, tight](CDiffEngine& e) {
        if (tight) TightWindows(e);
        e.SetBlockSizeMode(false, true);
        auto o = e.GetCreateOptions();
        o.fixedBlockSize = b;
        e.SetCreateOptions(o);
    };
}

std::vector<GuardCase> MakeCases() {
    std::vector<GuardCase> cases;
    const DiffMemoryLimits big = Limit(64u << 20);
    const size_t sizes[] = {0, 9, 700, 5000, 40000, 200000};
    const int edits[] = {0, 3, 30};
    uint32_t seed = 100;
    int n = 0;
    auto add = [&](const std::string& config, const std::function<void(CDiffEngine&)>& setup,
                   const DiffMemoryLimits& limits) {
        for (size_t s : sizes)
            for (int e : edits) {
                GuardCase c;
                c.name = config + "/" + std::to_string(s) + "/" + std::to_string(e);
                c.size = s;
                c.seed = ++seed;
                c.edits = e;
                c.setup = setup;
                c.limits = limits;
                // Every other case reports progress with an odd step.
                c.progress = (n++ % 2) == 0;
                c.step = 997 + s / 40;
                cases.push_back(c);
            }
    };
    // Every block size, full entries.
    for (uint32_t b = 8; b <= 65536; b *= 2) add("block" + std::to_string(b), FixedBlock(b), big);
    // The engine's own choices under other settings and limits.
    add("auto", [](CDiffEngine&) {}, big);
    add("multipass3", [](CDiffEngine& e) { e.SetMultipassPasses(3); }, big);
    add("lowmemory", [](CDiffEngine& e) { e.SetLowMemoryMode(1); }, big);
    add("queue1",
        [](CDiffEngine& e) {
            auto o = e.GetCreateOptions();
            o.opQueueLength = 1;
            e.SetCreateOptions(o);
        },
        big);
    add("windowed", SmallWindows, big);
    add("region6m", [](CDiffEngine&) {}, Limit(6u << 20));
    add("region3m-multipass", [](CDiffEngine& e) { e.SetMultipassPasses(10); }, Limit(3u << 20));
    add("windowed-region160k", SmallWindows, Limit(160u << 10));
    // Compact entries for every block size that has them: a region so small
    // that the full layout does not fit, over sources just large enough.
    for (uint32_t b = 16; b <= 8192; b *= 2)
        for (int e : {2, 25}) {
            GuardCase c;
            c.name = "compact" + std::to_string(b) + "/" + std::to_string(e);
            c.size = size_t(b) * 1100 + 77;
            c.seed = ++seed;
            c.edits = e;
            c.setup = FixedBlock(b, true);
            c.limits = Limit(40u << 10);
            c.progress = e == 25;
            c.step = c.size / 30 + 1;
            cases.push_back(c);
        }
    // Aborts: refused reports and checkpoints stop at the same place.
    for (int r : {1, 2, 5, 17, 60}) {
        GuardCase c;
        c.name = "abort-report" + std::to_string(r);
        c.size = 150000;
        c.seed = ++seed;
        c.edits = 10;
        c.setup = [](CDiffEngine& e) { e.SetMultipassPasses(3); };
        c.limits = big;
        c.progress = true;
        c.step = 4099;
        c.refuseReport = r;
        cases.push_back(c);
    }
    for (int cp : {kCpPassStart, kCpBeforeCommit, kCpBeforeSourceLoad, kCpBeforeIndex, kCpBeforeScan, kCpBeforeFlush,
                   kCpAfterEnd, kCpBeforeDecommit, kCpPassEnd}) {
        GuardCase c;
        c.name = "abort-checkpoint" + std::to_string(cp);
        c.size = 30000;
        c.seed = ++seed;
        c.edits = 5;
        c.setup = [](CDiffEngine& e) { e.SetMultipassPasses(3); };
        c.limits = big;
        c.progress = true;
        c.step = 1001;
        c.refuseCheckpoint = cp;
        cases.push_back(c);
    }
    return cases;
}

struct Outcome {
    int result = 0;
    uint32_t block = 0;
    bool full = false;
    uint64_t size = 0;
    std::string diffMd5, progressMd5;
    std::string progressText;
};

// Workers of the scan: none, or forced on every target with the
// given chunk size; threads of the index build: none, or forced on every
// source.
struct Workers {
    uint32_t threads = 0;
    uint32_t chunk = 16384;
    uint32_t indexThreads = 0;
};

// One case on an engine already set up for it.
Outcome RunOn(CDiffEngine& e, TempDir& dir, const Bytes& src, const Bytes& tgt, const GuardCase& c,
              CMd5Hasher& md5) {
    qvtest::WriteHostFile(dir.hostPath("g.src"), src);
    qvtest::WriteHostFile(dir.hostPath("g.tgt"), tgt);
    std::remove(dir.hostPath("g.dif").c_str());
    SequenceRecorder rec;
    rec.refuseReport = c.refuseReport;
    rec.refuseCheckpoint = c.refuseCheckpoint;
    if (c.progress) {
        rec.SetStep(c.step);
        e.SetProgress(&rec);
    }
    Outcome o;
    o.result = e.CreateDiff(dir.winPath("g.src"), dir.winPath("g.tgt"), dir.winPath("g.dif"));
    o.block = e.GetBlockSize();
    o.full = e.GetFullEntries();
    // An aborted run leaves whatever it had written: only its code and its
    // callbacks are fixed.
    const bool aborted = c.refuseReport >= 0 || c.refuseCheckpoint >= 0;
    const Bytes diff = aborted ? Bytes() : qvtest::ReadHostFile(dir.hostPath("g.dif"));
    o.size = diff.size();
    o.diffMd5 = md5.HashString(diff);
    o.progressMd5 = c.progress ? md5.HashString(rec.text) : "-";
    o.progressText = rec.text;
    e.SetProgress(nullptr);
    return o;
}

Outcome RunBytes(TempDir& dir, const Bytes& src, const Bytes& tgt, const GuardCase& c, CMd5Hasher& md5,
                 const Workers& workers = Workers{}) {
    CDiffEngine e(true, &c.limits);
    e.SetScanWorkers(workers.threads, 0, workers.chunk);
    e.SetIndexWorkers(workers.indexThreads, 0);
    c.setup(e);
    return RunOn(e, dir, src, tgt, c, md5);
}

Outcome RunCase(TempDir& dir, const GuardCase& c, CMd5Hasher& md5, const Workers& workers = Workers{}) {
    const Bytes src = MakeData(c.size, c.seed);
    return RunBytes(dir, src, Edit(src, c.seed * 7919u, c.edits), c, md5, workers);
}

} // namespace

bool SameAsRow(const GuardRow& r, const Outcome& o) {
    return r.result == o.result && r.block == o.block && r.full == (o.full ? 1 : 0) && r.size == o.size &&
           o.diffMd5 == r.diffMd5 && o.progressMd5 == r.progressMd5;
}

TEST(DiffGuard, EveryCaseMatchesTheCommittedTable) {
    const std::vector<GuardCase> cases = MakeCases();
    TempDir dir;
    CMd5Hasher md5;
    const char* writeTo = std::getenv("QV_DIFF_GUARD_WRITE");
    std::map<std::string, const GuardRow*> rows;
    for (const GuardRow& r : kTable) rows[r.name] = &r;
    if (!writeTo) {
        ASSERT_EQ(rows.size(), cases.size()) << "the table and the cases differ; rebuild the table";
    }

    std::string out;
    std::set<uint32_t> fullBlocks, compactBlocks;
    int mismatches = 0;
    for (const GuardCase& c : cases) {
        Outcome o = RunCase(dir, c, md5);
        (o.full ? fullBlocks : compactBlocks).insert(o.block);
        char line[512];
        std::snprintf(line, sizeof line, "{\"%s\", %d, %u, %d, %llu, \"%s\", \"%s\"},\n", c.name.c_str(), o.result,
                      o.block, o.full ? 1 : 0, static_cast<unsigned long long>(o.size), o.diffMd5.c_str(),
                      o.progressMd5.c_str());
        out += line;
        if (writeTo) continue;
        auto it = rows.find(c.name);
        ASSERT_NE(it, rows.end()) << c.name;
        const GuardRow& r = *it->second;
        const bool same = SameAsRow(r, o);
        EXPECT_TRUE(same) << c.name << ": now " << line;
        if (!same && ++mismatches > 20) FAIL() << "more than 20 cases differ";
    }
    if (writeTo) {
        FILE* f = std::fopen(writeTo, "wb");
        ASSERT_NE(f, nullptr) << writeTo;
        std::fputs("// name, result, block size, full entries, diff size, MD5 of the diff, MD5 of the\n"
                   "// progress sequence. Written by DiffGuardTest.cpp with QV_DIFF_GUARD_WRITE.\n",
                   f);
        std::fputs(out.c_str(), f);
        std::fclose(f);
    }
    // The set covers every block size with full entries and every one that
    // has them with compact entries.
    for (uint32_t b = 8; b <= 65536; b *= 2) EXPECT_TRUE(fullBlocks.count(b)) << "full " << b;
    for (uint32_t b = 16; b <= 8192; b *= 2) EXPECT_TRUE(compactBlocks.count(b)) << "compact " << b;
}

// Runs every case with the threads that variant gives it and compares it
// with its row of the table.
void ExpectEveryCaseWith(const std::function<Workers(size_t)>& variant) {
    const std::vector<GuardCase> cases = MakeCases();
    TempDir dir;
    CMd5Hasher md5;
    std::map<std::string, const GuardRow*> rows;
    for (const GuardRow& r : kTable) rows[r.name] = &r;
    int mismatches = 0;
    for (size_t n = 0; n < cases.size(); ++n) {
        const GuardCase& c = cases[n];
        const Workers w = variant(n);
        Outcome o = RunCase(dir, c, md5, w);
        auto it = rows.find(c.name);
        ASSERT_NE(it, rows.end()) << c.name;
        const bool same = SameAsRow(*it->second, o);
        EXPECT_TRUE(same) << c.name << " with " << w.threads << " scan workers, chunk " << w.chunk << ", "
                          << w.indexThreads << " index threads: result " << o.result << ", size " << o.size
                          << ", diff " << o.diffMd5;
        if (!same && ++mismatches > 20) FAIL() << "more than 20 cases differ";
    }
}

// The scan along paths walked by worker threads gives the same diff,
// code and callbacks in every case: one to three workers, chunks of odd
// sizes from one position up, so that hits, jumps, reports and aborts fall
// on chunk boundaries and across them.
TEST(DiffGuard, ScanWorkersKeepEveryCase) {
    ExpectEveryCaseWith([](size_t n) {
        Workers w;
        w.threads = 1 + n % 3;
        w.chunk = n % 5 == 0 ? 1 : 1 + (n * 37) % 700;
        return w;
    });
}

// The index built by one to three threads beside the calling one gives the
// same diff, code and callbacks in every case, refused reports included;
// with the index cleared and the target read beside the source's load.
TEST(DiffGuard, IndexThreadsKeepEveryCase) {
    ExpectEveryCaseWith([](size_t n) {
        Workers w;
        w.indexThreads = 1 + n % 3;
        return w;
    });
}

// The scan along paths walked ahead by workers, with progress steps the
// table does not have (a report at every position: steps 0 and 1), no
// progress at all, and refused reports, over data full of hits with no
// equal byte (compact entries) and of repeats: the same diff, code and
// callbacks as the scan alone, for chunks from one position up.
TEST(DiffGuard, PathWalkersKeepEveryReportStep) {
    TempDir dir;
    CMd5Hasher md5;
    struct Shape {
        const char* name;
        std::function<void(CDiffEngine&)> setup;
        DiffMemoryLimits limits;
        size_t size;
    };
    DiffMemoryLimits big;
    big.byteLimit = 64u << 20;
    const Shape shapes[] = {
        {"full8", FixedBlock(8), big, 30000},
        {"auto-multipass", [](CDiffEngine& e) { e.SetMultipassPasses(3); }, big, 60000},
        {"compact16", FixedBlock(16, true), Limit(40u << 10), 16 * 1100 + 77},
    };
    struct Reports {
        bool progress;
        uint64_t step;
        int refuse;
    };
    const Reports reports[] = {{false, 0, -1}, {true, 0, -1}, {true, 1, -1}, {true, 0, 700}, {true, 3, 50}};
    uint32_t seed = 9000;
    for (const Shape& shape : shapes)
        for (const Reports& r : reports) {
            GuardCase c;
            c.name = shape.name;
            c.size = shape.size;
            c.seed = ++seed;
            c.edits = 12;
            c.setup = shape.setup;
            c.limits = shape.limits;
            c.progress = r.progress;
            c.step = r.step;
            c.refuseReport = r.refuse;
            const Outcome alone = RunCase(dir, c, md5);
            for (Workers w : {Workers{1, 1}, Workers{3, 13}, Workers{2, 700}}) {
                const Outcome o = RunCase(dir, c, md5, w);
                EXPECT_TRUE(o.result == alone.result && o.size == alone.size && o.diffMd5 == alone.diffMd5 &&
                            o.progressMd5 == alone.progressMd5)
                    << shape.name << " step " << r.step << (r.progress ? "" : " (no progress)") << " refuse "
                    << r.refuse << ", " << w.threads << " workers, chunk " << w.chunk << ": result " << o.result
                    << " against " << alone.result << ", size " << o.size << " against " << alone.size;
            }
        }
}

// Two blocks of 8 bytes with the same checksum and different first bytes.
std::pair<Bytes, Bytes> CollidingBlocks() {
    std::mt19937 rng(77);
    std::map<uint32_t, Bytes> seen;
    CRollingChecksum sum;
    for (;;) {
        Bytes b(8, '\0');
        for (char& ch : b) ch = static_cast<char>(rng());
        const uint32_t c = sum.Compute(reinterpret_cast<const uint8_t*>(b.data()), 8);
        auto [it, fresh] = seen.emplace(c, b);
        if (!fresh && it->second[0] != b[0]) return {it->second, b};
    }
}

// A hit with no equal byte still makes a report when one is due at every
// position: target blocks whose checksum equals a source block's with a
// different first byte, walked ahead by workers, give the callbacks of the
// scan alone.
TEST(DiffGuard, PathWalkersKeepReportsOfHitsWithNoEqualByte) {
    TempDir dir;
    CMd5Hasher md5;
    const auto [a, b] = CollidingBlocks();
    Bytes src = MakeData(8 * 2500, 31);
    src.replace(8 * 700, 8, a);
    Bytes tgt = Edit(src, 32, 6);
    std::mt19937 rng(33);
    for (int k = 0; k < 40; ++k) tgt.insert(rng() % tgt.size(), b + MakeData(5 + rng() % 40, rng()));
    GuardCase c;
    c.setup = FixedBlock(8);
    c.limits = Limit(64u << 20);
    c.progress = true;
    for (uint64_t step : {0, 1}) {
        c.step = step;
        const Outcome alone = RunBytes(dir, src, tgt, c, md5);
        ASSERT_EQ(alone.result, kDiffOk);
        // The fixture has such hits: a position reported twice in a row.
        bool twice = false;
        for (size_t p = alone.progressText.find(";P"); p != std::string::npos && !twice;
             p = alone.progressText.find(";P", p + 1)) {
            const size_t e = alone.progressText.find(';', p + 1);
            const std::string one = alone.progressText.substr(p, e - p + 1);
            twice = alone.progressText.compare(e, one.size(), one) == 0;
        }
        EXPECT_TRUE(twice || step == 1) << "step " << step;
        for (Workers w : {Workers{1, 1}, Workers{3, 57}}) {
            const Outcome o = RunBytes(dir, src, tgt, c, md5, w);
            EXPECT_EQ(o.diffMd5, alone.diffMd5) << "step " << step << ", chunk " << w.chunk;
            EXPECT_EQ(o.progressMd5, alone.progressMd5) << "step " << step << ", chunk " << w.chunk;
        }
    }
}

// An engine that runs diff after diff keeps a few pages from one run for
// the next. Every case of one setting, run on one engine after the others
// of that setting, forwards and then backwards (a small file after a large
// one, a run after a stopped one), writes the bytes a fresh engine writes.
// Only the diff is compared: the callbacks and the block size reported
// after the run follow what the engine did before.
TEST(DiffGuard, OneEngineRunningCaseAfterCaseKeepsEveryCase) {
    const std::vector<GuardCase> cases = MakeCases();
    std::map<std::string, const GuardRow*> rows;
    for (const GuardRow& r : kTable) rows[r.name] = &r;
    // The cases of one setting: the name before '/', an abort's number left out.
    std::map<std::string, std::vector<const GuardCase*>> settings;
    for (const GuardCase& c : cases) {
        std::string key = c.name.substr(0, c.name.find('/'));
        if (key.rfind("abort-", 0) == 0)
            while (!key.empty() && std::isdigit(static_cast<unsigned char>(key.back()))) key.pop_back();
        settings[key].push_back(&c);
    }
    TempDir dir;
    CMd5Hasher md5;
    int mismatches = 0;
    for (auto& [key, group] : settings) {
        CDiffEngine e(true, &group.front()->limits);
        group.front()->setup(e);
        std::vector<const GuardCase*> order = group;
        order.insert(order.end(), group.rbegin(), group.rend());
        for (const GuardCase* c : order) {
            const Bytes src = MakeData(c->size, c->seed);
            Outcome o = RunOn(e, dir, src, Edit(src, c->seed * 7919u, c->edits), *c, md5);
            auto it = rows.find(c->name);
            ASSERT_NE(it, rows.end()) << c->name;
            const GuardRow& r = *it->second;
            const bool same = r.result == o.result && r.size == o.size && o.diffMd5 == r.diffMd5;
            EXPECT_TRUE(same) << c->name << " on the engine of " << key << ": result " << o.result << ", size "
                              << o.size << ", diff " << o.diffMd5;
            if (!same && ++mismatches > 20) FAIL() << "more than 20 cases differ";
        }
    }
}
