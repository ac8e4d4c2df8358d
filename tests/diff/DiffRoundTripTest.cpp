/*
 * Builds pairs of source and target bytes, has one engine create a diff between them and another
 * apply it, and expects the target back byte for byte. CreateAndApply runs both steps through
 * files in a temporary folder, and the two result codes are asserted before the output is
 * compared, so a failure shows which step broke. The first test crosses a table of engine setups
 * with sizes and edit counts; the others each fix one special condition. Data and edits come from
 * seeded generators, so a failing case recurs with the same bytes.
 */
#include "DiffTestUtil.h"

#include <gtest/gtest.h>

using namespace difftest;
using qvtest::TempDir;

namespace {

// setup touches the creating engine alone. The diff is then applied by the plain engine that
// CreateAndApply builds, so it has to be readable without knowing how it was made.
struct Config {
    const char* name;
    void (*setup)(CDiffEngine&);
};

void Defaults(CDiffEngine&) {}
void Multipass3(CDiffEngine& e) { e.SetMultipassPasses(3); }
void LowMemory(CDiffEngine& e) { e.SetLowMemoryMode(1); }
void QueueOfOne(CDiffEngine& e) {
    // Reading the options, changing one field and writing them back leaves the other fields at the
    // engine's own values.
    auto o = e.GetCreateOptions();
    o.opQueueLength = 1;
    e.SetCreateOptions(o);
}
void Fixed64(CDiffEngine& e) {
    e.SetBlockSizeMode(false, true);
    e.SetFixedBlockSize(64);
}
// Small windows over both files: nothing is held whole in memory.
void Windowed(CDiffEngine& e) {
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
// A 6 MiB region: compact entries and a grown block size for the larger sizes.
void SmallRegion(CDiffEngine& e) {
    DiffMemoryLimits l;
    l.byteLimit = 6u << 20;
    e.SetMemoryLimits(l);
}

const Config kConfigs[] = {
    {"defaults", Defaults}, {"multipass3", Multipass3}, {"lowmemory", LowMemory}, {"queue1", QueueOfOne},
    {"fixed64", Fixed64},   {"windowed", Windowed},     {"smallregion", SmallRegion},
};

} // namespace

TEST(DiffRoundTrip, SeededEditsAcrossSizesAndConfigs) {
    TempDir dir;
    const size_t sizes[] = {0, 1, 7, 8, 9, 17, 100, 4096, 65536 + 13, 300000, 2u << 20};
    uint32_t seed = 1;
    for (const Config& c : kConfigs) {
        for (size_t n : sizes) {
            for (int edits : {0, 1, 5, 40}) {
                // 7 setups, 11 sizes and 4 edit counts make 308 cases with seeds 2 to 309. A new
                // setup or size shifts the seeds of the cases after it.
                ++seed;
                Bytes src = MakeData(n, seed);
                Bytes tgt = Edit(src, seed * 7919u, edits);
                CDiffEngine e(true);
                c.setup(e);
                RoundTrip r = CreateAndApply(dir, src, tgt, e);
                ASSERT_EQ(r.createResult, 0) << c.name << " size " << n << " edits " << edits;
                ASSERT_EQ(r.applyResult, 0) << c.name << " size " << n << " edits " << edits;
                ASSERT_TRUE(r.output == tgt) << c.name << " size " << n << " edits " << edits;
            }
        }
    }
}

TEST(DiffRoundTrip, UnrelatedFilesAndEmptySource) {
    TempDir dir;
    // One engine creates all five diffs, so state left over from one case could show up in the
    // next.
    CDiffEngine e(true);
    struct { Bytes src, tgt; } cases[] = {
        {MakeData(50000, 3), MakeData(70000, 4)},
        {Bytes(), MakeData(5000, 5)},
        {MakeData(5000, 6), Bytes()},
        {Bytes(100000, '\0'), Bytes(150000, '\0')},
        {Bytes(4096, 'a'), Bytes(4096, 'a') + "b" + Bytes(4096, 'a')},
    };
    for (auto& c : cases) {
        RoundTrip r = CreateAndApply(dir, c.src, c.tgt, e);
        ASSERT_EQ(r.createResult, 0);
        ASSERT_EQ(r.applyResult, 0);
        ASSERT_TRUE(r.output == c.tgt);
    }
}

TEST(DiffRoundTrip, LargeFileWithFewEdits) {
    TempDir dir;
    Bytes src = MakeData(24u << 20, 99);
    Bytes tgt = Edit(src, 1234, 60);
    CDiffEngine e(true);
    e.SetMultipassPasses(2);
    RoundTrip r = CreateAndApply(dir, src, tgt, e);
    ASSERT_EQ(r.createResult, 0);
    ASSERT_EQ(r.applyResult, 0);
    ASSERT_TRUE(r.output == tgt);
    // The round trip alone would also pass if the diff simply stored the target. 60 edits of at
    // most 4096 bytes touch at most 245,760 bytes of about 25 million, so a diff under a tenth
    // shows that matches were found.
    EXPECT_LT(r.diff.size(), tgt.size() / 10);
}

TEST(DiffRoundTrip, ApplyThroughSmallWindowsAndUnloadedSource) {
    TempDir dir;
    Bytes src = MakeData(400000, 11);
    Bytes tgt = Edit(src, 12, 30);
    CDiffEngine creator(true);
    DiffApplyWindowSizes w;
    w.tryWholeSource = false;
    w.tryWholeDiff = false;
    w.growWindows = false;
    w.diffSmall = 4096;
    w.writerSmall = 4096;
    CDiffEngine applier(nullptr, DiffApplyOptions{}, w);
    RoundTrip r = CreateAndApply(dir, src, tgt, creator, &applier);
    ASSERT_EQ(r.createResult, 0);
    ASSERT_EQ(r.applyResult, 0);
    ASSERT_TRUE(r.output == tgt);
    EXPECT_EQ(applier.GetApplyStats().sourceWindow, 0u);
}

// Where the file system refuses direct I/O the engine falls back to
// buffered transfers.
TEST(DiffRoundTrip, BufferedFallback) {
    // Declared first and so destroyed last: the setting outlives the folder and the engines.
    qvtest::ScopedEnv env("QUORVANE_NO_DIRECT_IO", "1");
    TempDir dir;
    for (size_t n : {0u, 5u, 4097u, 1000000u}) {
        Bytes src = MakeData(n, 500 + static_cast<uint32_t>(n));
        Bytes tgt = Edit(src, 501, 8);
        CDiffEngine e(true);
        e.SetMultipassPasses(2);
        RoundTrip r = CreateAndApply(dir, src, tgt, e);
        ASSERT_EQ(r.createResult, 0) << n;
        ASSERT_EQ(r.applyResult, 0) << n;
        ASSERT_TRUE(r.output == tgt) << n;
    }
}
