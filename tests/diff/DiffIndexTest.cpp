#include "DiffTestUtil.h"

#include "diff/DiffEngine.h"
#include "diff/RollingChecksum.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

uint32_t SlotOf(uint32_t c, uint32_t bits) { return (c * 0x9E370001u) >> (32 - bits); }

// count distinct 8-byte blocks (distinct non-zero checksums) whose slot in
// a table of 2^bits slots is `slot`.
std::string BlocksInSlot(int count, uint32_t slot, uint32_t bits, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string out;
    std::set<uint32_t> sums;
    while (static_cast<int>(sums.size()) < count) {
        uint8_t b[8];
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        CRollingChecksum ck;
        uint32_t c = ck.Compute(b, 8);
        if (c == 0 || SlotOf(c, bits) != slot || !sums.insert(c).second) continue;
        out.append(reinterpret_cast<char*>(b), 8);
    }
    return out;
}

uint32_t SumAt(const std::string& s, size_t off, uint32_t n = 8) {
    CRollingChecksum ck;
    return ck.Compute(reinterpret_cast<const uint8_t*>(s.data()) + off, n);
}

} // namespace

TEST(DiffIndex, SlotsAndBlockSizes) {
    CDiffEngine e(true);
    EXPECT_EQ(e.SizeHashIndex(1u << 20, 16), 1u << 17);
    EXPECT_EQ(e.GetIndexBits(), 17u);
    EXPECT_EQ(e.SizeHashIndex(0, 16), 2u);
    EXPECT_EQ(e.SizeHashIndex(100, 0), 0u);
    // Ample capacity (the default region here is far above these sizes).
    ASSERT_GT(e.GetCapacityFull(), 1u << 20);
    EXPECT_EQ(e.ChooseBlockSize(100), 8u);
    EXPECT_TRUE(e.GetFullEntries());
    EXPECT_EQ(e.ChooseBlockSizeSinglePass(100), 8u);
    EXPECT_GE(e.ChooseBlockSizeSinglePass(64u << 20), 16u);
    EXPECT_GE(e.ChooseBlockSizeSinglePass(512u << 20), 32u);
    EXPECT_EQ(e.ChooseBlockSize(0), 8u);
}

TEST(DiffIndex, BudgetFromTheReservedRegion) {
    DiffMemoryLimits l;
    l.byteLimit = 8u << 20;
    CDiffEngine e(true, &l);
    ASSERT_TRUE(e.IsReserved());
    uint64_t room = e.GetReservedSize() - e.DefaultCreateWindows();
    uint64_t budget = e.GetIndexBudget();
    // The largest 2^k - 1 not above the room.
    EXPECT_LE(budget, room);
    EXPECT_GT(budget * 2 + 1, room);
    EXPECT_EQ(budget & (budget + 1), 0u);
    EXPECT_EQ(e.GetCapacityFull(), budget / 8);
    EXPECT_EQ(e.GetCapacityCompact(), budget / 4);
    // 16 MiB: too many slots for full entries, so compact entries and a
    // larger block.
    const uint64_t size = 16u << 20;
    uint32_t b = e.ChooseBlockSize(size);
    EXPECT_FALSE(e.GetFullEntries());
    EXPECT_EQ(b, (32u << 20) / e.GetCapacityCompact());
    // The estimate grows the block until the slots fit the compact capacity.
    uint64_t want = 0;
    for (uint32_t bb = 8; bb < 8192 && !want; bb *= 2) {
        uint64_t slots = 2;
        while (slots < size / bb + 1) slots *= 2;
        if (bb == 8 && slots <= e.GetCapacityFull()) want = slots * 8;
        else if (slots <= e.GetCapacityCompact()) want = slots * 4;
    }
    EXPECT_EQ(e.HashIndexBytesFor(size, 8), want);
}

TEST(DiffIndex, IdenticalBlocksFindTheLowestOffset) {
    std::string block = "ABCDEFGH";
    std::string src = block + "12345678" + block + "xxxxxxxx" + block;
    for (bool full : {true, false}) {
        CDiffEngine e(true);
        ASSERT_TRUE(e.IndexMemoryForTest(reinterpret_cast<const uint8_t*>(src.data()), src.size(), 8, full));
        uint32_t off = 99;
        ASSERT_TRUE(e.LookupBlock(SumAt(block, 0), off));
        EXPECT_EQ(off, 0u) << full;
    }
}

TEST(DiffIndex, CompactEntriesKeepTheLowerOffsetOnCollision) {
    // 3 blocks -> 24 bytes -> 4 slots; two different blocks in one slot.
    std::string two = BlocksInSlot(2, 1, 2, 5);
    std::string src = two + "zzzzzzzz";
    CDiffEngine e(true);
    ASSERT_TRUE(e.IndexMemoryForTest(reinterpret_cast<const uint8_t*>(src.data()), src.size(), 8, false));
    ASSERT_EQ(e.GetIndexSlots(), 4u);
    uint32_t off = 99;
    // The later block's checksum finds the earlier block: compact entries
    // hold no checksum, and the lower offset replaced it.
    ASSERT_TRUE(e.LookupBlock(SumAt(src, 8), off));
    EXPECT_EQ(off, 0u);
}

TEST(DiffIndex, FullEntriesProbeAndDrop) {
    // 11 blocks -> 88 bytes -> 16 slots (bits 4), all in slot 0.
    std::string src = BlocksInSlot(11, 0, 4, 9);
    CDiffEngine e(true);
    ASSERT_TRUE(e.IndexMemoryForTest(reinterpret_cast<const uint8_t*>(src.data()), src.size(), 8, true));
    ASSERT_EQ(e.GetIndexSlots(), 16u);
    for (int k = 0; k < 11; ++k) {
        uint32_t off = 99;
        bool found = e.LookupBlock(SumAt(src, k * 8), off);
        if (k == 1) {
            // Pushed out by block 0 with no free slot among the next nine.
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found) << k;
            EXPECT_EQ(off, uint32_t(k * 8));
        }
    }

    // An occupant of the last slot cannot move past it and is dropped.
    std::string last = BlocksInSlot(2, 3, 2, 11) + "qqqqqqqq";
    CDiffEngine f(true);
    ASSERT_TRUE(f.IndexMemoryForTest(reinterpret_cast<const uint8_t*>(last.data()), last.size(), 8, true));
    ASSERT_EQ(f.GetIndexSlots(), 4u);
    uint32_t off = 99;
    EXPECT_TRUE(f.LookupBlock(SumAt(last, 0), off));
    EXPECT_EQ(off, 0u);
    EXPECT_FALSE(f.LookupBlock(SumAt(last, 8), off));
}

TEST(DiffIndex, ZeroChecksumInAnEmptyHomeSlotGivesNoUsableOffset) {
    std::string src(64, 'a');
    CDiffEngine e(true);
    ASSERT_TRUE(e.IndexMemoryForTest(reinterpret_cast<const uint8_t*>(src.data()), src.size(), 8, true));
    uint32_t off = 0;
    uint32_t home = SlotOf(0, e.GetIndexBits());
    if (home != SlotOf(SumAt(src, 0), e.GetIndexBits())) {
        ASSERT_TRUE(e.LookupBlock(0, off));
        EXPECT_EQ(off, 0xFFFFFFFFu);
    }
}

TEST(DiffIndex, FitGrowsTheBlockSizeOrFails) {
    DiffMemoryLimits l;
    l.byteLimit = 4u << 20;
    CDiffEngine e(true, &l);
    uint64_t cap = e.GetCapacityCompact();
    // A source whose slots at block 16 exceed the compact capacity.
    uint64_t size = cap * 16 * 4;
    e.SetBlockSize(16);
    auto opts = e.GetCreateOptions();
    (void)opts;
    EXPECT_EQ(e.HashIndexBytesFor(size, 16) % 4, 0u);
    EXPECT_GT(e.HashIndexBytesFor(size, 16), 0u);
    e.SetBlockSizeMode(true, false);
    EXPECT_EQ(e.HashIndexBytesFor(size, 16), 0u);
}

namespace {

// Every report position, and a refusal of the n-th report.
class ReportLog : public CDiffProgress {
public:
    std::vector<uint64_t> positions;
    int refuse = -1;
    bool OnProgress() override {
        positions.push_back(position);
        return static_cast<int>(positions.size()) != refuse;
    }
};

struct BuildResult {
    bool ok;
    std::vector<uint8_t> index;
    std::vector<uint64_t> reports;
};

// The progress settings of a build: the step between reports and the
// total (a report is also due at the total).
struct Reports {
    uint64_t step;
    uint64_t total;
};

Reports SevenReports(const std::string& src) { return {src.size() / 7 + 1, src.size()}; }

BuildResult Build(const std::string& src, uint32_t block, bool full, uint32_t probe, uint32_t workers,
                  int refuse = -1, Reports rep = {0, 0}, uint32_t ring = 16) {
    if (rep.step == 0) rep = SevenReports(src);
    CDiffEngine e(true);
    auto o = e.GetCreateOptions();
    o.probeLimit = probe;
    e.SetCreateOptions(o);
    e.SetIndexWorkers(workers, 0);
    e.SetIndexRing(ring);
    ReportLog log;
    log.refuse = refuse;
    log.Begin();
    log.total = rep.total;
    log.SetStep(rep.step);
    e.SetProgress(&log);
    BuildResult r;
    r.ok = e.IndexMemoryForTest(reinterpret_cast<const uint8_t*>(src.data()), src.size(), block, full);
    r.index = e.TestIndexBytes();
    r.reports = log.positions;
    return r;
}

// The index and the reports by the rules, one block after the other from
// the last: an entry goes to its home slot; with full entries an occupant
// moves to the first free slot of the next probe ones (not past the last
// slot) or is dropped. A report is due after a block at or past the next
// report position, or at the total.
BuildResult Reference(const std::string& src, uint32_t block, bool full, uint32_t probe, int refuse = -1,
                      Reports rep = {0, 0}) {
    if (rep.step == 0) rep = SevenReports(src);
    uint32_t bits = 1;
    while (bits < 32 && (uint64_t(1) << bits) < src.size() / block + 1) ++bits;
    const uint64_t slots = uint64_t(1) << bits;
    std::vector<uint32_t> sums(slots, 0), offsets(slots, 0xFFFFFFFFu);
    BuildResult r{true, {}, {}};
    uint64_t pos = 0, next = rep.step;
    for (int64_t rel = (src.size() - 1) / block * block; rel >= 0; rel -= block) {
        const uint32_t len = std::min<uint32_t>(block, static_cast<uint32_t>(src.size() - rel));
        const uint32_t c = SumAt(src, rel, len);
        const uint32_t h = SlotOf(c, bits);
        if (full && sums[h] != 0)
            for (uint64_t k = h + 1; k <= std::min<uint64_t>(h + probe, slots - 1); ++k)
                if (sums[k] == 0) {
                    sums[k] = sums[h];
                    offsets[k] = offsets[h];
                    break;
                }
        sums[h] = c;
        offsets[h] = static_cast<uint32_t>(rel);
        pos += len;
        if (pos >= next || pos == rep.total) {
            r.reports.push_back(pos);
            if (static_cast<int>(r.reports.size()) == refuse) {
                r.ok = false;
                break;
            }
            next = pos + rep.step;
        }
    }
    for (uint64_t k = 0; k < slots; ++k) {
        const uint32_t words[2] = {sums[k], offsets[k]};
        const uint8_t* b = reinterpret_cast<const uint8_t*>(full ? &words[0] : &words[1]);
        r.index.insert(r.index.end(), b, b + (full ? 8 : 4));
    }
    return r;
}

} // namespace

// The index built by one thread and by parts in threads is the index the
// rules give, slot for slot, with the same reports: dense indexes whose
// probe chains cross the parts' edges, repeated blocks and runs, every
// probe reach, parts from two to seven, a short last block, sources of
// one batch and of many more batches than the ring holds, rings of one
// and two batches (the parts then compute most batches themselves).
TEST(DiffIndex, PartsBuildTheSameIndexAsOneThread) {
    // Random blocks with every 5th repeated from earlier and a tail of 5.
    std::mt19937 rng(77);
    std::string dense;
    for (int k = 0; k < 3000; ++k) {
        if (k % 5 == 4) {
            const size_t from = (rng() % (dense.size() / 8)) * 8;
            dense += dense.substr(from, 8);
        } else {
            for (int j = 0; j < 8; ++j) dense.push_back(static_cast<char>(rng()));
        }
    }
    dense += "tail!";
    const std::string text = difftest::MakeData(50000, 5);
    const std::string small = difftest::MakeData(300, 6);
    struct Case {
        const std::string* src;
        uint32_t block;
        uint32_t probe;
    };
    const Case cases[] = {{&dense, 8, 9}, {&dense, 8, 1},  {&dense, 8, 0}, {&dense, 8, 40},
                          {&dense, 16, 9}, {&text, 8, 9}, {&text, 32, 3}, {&small, 8, 0}};
    for (const Case& c : cases)
        for (bool full : {true, false}) {
            const BuildResult want = Reference(*c.src, c.block, full, c.probe);
            const std::string what0 = "block " + std::to_string(c.block) + " probe " + std::to_string(c.probe) +
                                      " full " + std::to_string(full) + " size " + std::to_string(c.src->size());
            const BuildResult one = Build(*c.src, c.block, full, c.probe, 0);
            ASSERT_TRUE(one.ok) << what0;
            EXPECT_TRUE(one.index == want.index) << what0;
            EXPECT_EQ(one.reports, want.reports) << what0;
            // Threads meet at the edges in a different order each run.
            for (int run = 0; run < 4; ++run)
                for (uint32_t workers : {1u, 2u, 3u, 6u}) {
                    const uint32_t ring = run < 2 ? 16 : run - 1;
                    const BuildResult parts = Build(*c.src, c.block, full, c.probe, workers, -1, {0, 0}, ring);
                    const std::string what =
                        what0 + " workers " + std::to_string(workers) + " ring " + std::to_string(ring);
                    EXPECT_TRUE(parts.ok) << what;
                    EXPECT_TRUE(parts.index == want.index) << what;
                    EXPECT_EQ(parts.reports, want.reports) << what;
                }
        }
}

// The reports are made at the positions and in the order of entering the
// blocks one by one, however the steps fall: after every block, every few
// blocks, inside blocks, only at a total reached halfway or at the end,
// and none.
TEST(DiffIndex, ReportsFallWhereEnteringBlockByBlockPutsThem) {
    const std::string src = difftest::MakeData(20005, 3);
    const uint64_t halfway = (src.size() - 1) % 8 + 1 + 8 * 1000;  // after the 1001st block
    const Reports table[] = {{1, src.size()},      {8, src.size()},           {8 * 3 + 5, src.size()},
                             {5, src.size() + 9},  {1000, src.size()},         {src.size() * 2, halfway},
                             {src.size() * 2, 1}, {src.size() + 1, src.size() + 1}, {~uint64_t(0), src.size()}};
    for (const Reports& rep : table)
        for (bool full : {true, false}) {
            const BuildResult want = Reference(src, 8, full, 9, -1, rep);
            const std::string what = "step " + std::to_string(rep.step) + " total " + std::to_string(rep.total) +
                                     " full " + std::to_string(full);
            for (uint32_t workers : {0u, 1u, 5u}) {
                const BuildResult got = Build(src, 8, full, 9, workers, -1, rep);
                EXPECT_TRUE(got.ok) << what << " workers " << workers;
                EXPECT_TRUE(got.index == want.index) << what << " workers " << workers;
                EXPECT_EQ(got.reports, want.reports) << what << " workers " << workers;
            }
        }
}

// A refused report ends the build at the same report with any number of
// parts (three of them with a ring of one batch), the refused one the last.
TEST(DiffIndex, PartsStopAtTheRefusedReport) {
    const std::string src = difftest::MakeData(40000, 9);
    struct Case {
        int refuse;
        Reports rep;
    };
    const Case cases[] = {{1, SevenReports(src)}, {3, SevenReports(src)}, {7, SevenReports(src)},
                          {1, {1, src.size()}},   {4000, {1, src.size()}}, {2, {3 * 8 + 1, src.size()}}};
    for (const Case& c : cases) {
        const BuildResult want = Reference(src, 8, true, 9, c.refuse, c.rep);
        ASSERT_FALSE(want.ok);
        ASSERT_EQ(want.reports.size(), static_cast<size_t>(c.refuse));
        for (uint32_t workers : {0u, 1u, 3u, 6u}) {
            const BuildResult got = Build(src, 8, true, 9, workers, c.refuse, c.rep, workers == 3 ? 1 : 16);
            EXPECT_FALSE(got.ok) << c.refuse << " " << workers;
            EXPECT_EQ(got.reports, want.reports) << c.refuse << " " << workers;
        }
    }
}
