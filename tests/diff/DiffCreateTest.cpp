/*
 * Drives CDiffEngine over real files in a temporary folder and checks the bytes it writes, the
 * codes it returns and the state it keeps. A typical test builds a source and a target, creates
 * the diff, applies it, and compares the output with the target and the diff with hand-assembled
 * codes or with another engine's diff. The progress tests plug in a recorder that can stop the
 * engine at a chosen moment. File size limits, the SIGXFSZ handler, the memory status override and
 * the pass-in-memory setting outlive a single engine, so tests that change them put them back.
 */
#include "DiffTestUtil.h"

#include "diff/DiffFormat.h"
#include "platform/AddressSpace.h"
#include "platform/MemoryStatus.h"
#include "support/TestContents.h"

#include <functional>

#include <gtest/gtest.h>

#include <set>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <thread>

using namespace difftest;
using qvtest::Noise;
using qvtest::TempDir;

namespace {

// Built with the engine's own encoder, so comparisons against it check which sizes the engine
// chose and where the header stands, not the header's byte layout.
Bytes Header(uint32_t target, uint32_t block) {
    DiffHeader h;
    h.SetTargetSize(target);
    h.SetBlockSize(block);
    uint8_t b[24];
    h.Encode(b);
    return Bytes(reinterpret_cast<char*>(b), 24);
}

// The encoded length comes first and the literal bytes follow directly; the encoder returns how
// many bytes of the buffer it used.
Bytes Add(const Bytes& literal) {
    uint8_t b[8];
    uint32_t n = EncodeAddCode(b, static_cast<uint32_t>(literal.size()));
    return Bytes(reinterpret_cast<char*>(b), n) + literal;
}

// The first argument is the offset in the source, the second the length. The target position is
// not encoded, since the codes are laid down in target order.
Bytes Copy(uint32_t off, uint32_t n) {
    uint8_t b[16];
    uint32_t len = EncodeCopyCode(b, off, n);
    return Bytes(reinterpret_cast<char*>(b), len);
}

// The count constructor is needed: a plain "\0" literal would give an empty string. An empty
// target's diff is the header and this byte alone.
const Bytes kEnd(1, '\0');

// Records the checkpoints and can refuse one of them, or a progress report.
class Recorder : public CDiffProgress {
public:
    // The default -1 equals no checkpoint id used here, so nothing is refused.
    int refuseCheckpoint = -1;
    // Refusal lasts from that report on: with 30, reports 1 to 29 are accepted and the 30th is
    // refused. A negative value accepts all of them.
    int refuseReportAfter = -1;  // refuse the n-th report
    // Counts only while a refusal is set, because OnProgress stops at its first condition
    // otherwise.
    int reports = 0;
    int aborts = 0;
    std::vector<int> seen;
    // Runs before the id is compared with refuseCheckpoint, so a hook can arrange the refusal of
    // the very checkpoint it is called for.
    std::function<void(int)> onCheckpoint;
    bool OnCheckpoint(int id) override {
        seen.push_back(id);
        if (onCheckpoint) onCheckpoint(id);
        return id != refuseCheckpoint;
    }
    bool OnProgress() override { return refuseReportAfter < 0 || ++reports < refuseReportAfter; }
    void OnAbort() override { ++aborts; }
};

// Counts direct entries of the folder, subfolders included. Tests use it to prove that no
// temporary file was left behind.
size_t CountFiles(const std::string& host) {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(host)) (void)e, ++n;
    return n;
}

} // namespace

// Each expected diff is spelled out code by code, so a change in matching, in extension or in the
// order of codes shows up even when the diff would still apply.
TEST(DiffCreate, ExactBytesOfSmallDiffs) {
    TempDir dir;
    const Bytes src = Noise(1000, 1);
    Bytes oneByte = src;
    // XOR with a nonzero value guarantees a different byte. The expected codes then cover the
    // target without a gap: 500 copied, 1 added and 499 copied from offset 501 make 1000.
    oneByte[500] = static_cast<char>(src[500] ^ 0x5A);
    struct {
        const char* name;
        Bytes source, target, diff;
    } cases[] = {
        {"empty target", src, Bytes(), Header(0, 8) + kEnd},
        {"target within one block", src, "abcdefgh", Header(8, 8) + Add("abcdefgh") + kEnd},
        {"source within one block", "tiny", src.substr(0, 300), Header(300, 8) + Add(src.substr(0, 300)) + kEnd},
        {"identical", src, src, Header(1000, 8) + Copy(0, 1000) + kEnd},
        {"one changed byte", src, oneByte,
         Header(1000, 8) + Copy(0, 500) + Add(oneByte.substr(500, 1)) + Copy(501, 499) + kEnd},
        {"unrelated: one add", Noise(64, 2), Noise(200, 3), Header(200, 8) + Add(Noise(200, 3)) + kEnd},
    };
    for (auto& c : cases) {
        CDiffEngine e(true);
        RoundTrip r = CreateAndApply(dir, c.source, c.target, e);
        ASSERT_EQ(r.createResult, 0) << c.name;
        ASSERT_EQ(r.applyResult, 0) << c.name;
        // Compared inside EXPECT_TRUE so that a failure prints the case name and not the raw
        // bytes.
        EXPECT_TRUE(r.output == c.target) << c.name;
        EXPECT_TRUE(r.diff == c.diff) << c.name;
    }
}

// The header keeps the block size in bytes 14 and 15. 65536 is 0x10000, one more than 16 bits can
// hold, so both bytes are zero, and applying must still restore the file.
TEST(DiffCreate, BlockSizeOf65536IsStoredAsZero) {
    TempDir dir;
    Bytes src = Noise(200000, 4);
    CDiffEngine e(true);
    e.SetBlockSizeMode(false, true);
    auto o = e.GetCreateOptions();
    o.fixedBlockSize = 65536;
    e.SetCreateOptions(o);
    RoundTrip r = CreateAndApply(dir, src, src, e);
    ASSERT_EQ(r.createResult, 0);
    // Guards the two index reads below against a diff shorter than its header.
    ASSERT_GE(r.diff.size(), 24u);
    EXPECT_EQ(r.diff[14], 0);
    EXPECT_EQ(r.diff[15], 0);
    EXPECT_TRUE(r.output == src);
}

// A copy that reaches back over bytes an already written copy covered: with
// an op queue of one the earlier copy is written at once, and the new one
// must still be cut where the written one ends.
TEST(DiffCreate, BackwardExtensionNeverRecoversWrittenBytes) {
    // In the source P lies at 0, G at 100, the last 20 bytes of P again at 150, and Q at 170. The
    // match of Q can therefore grow backward by 20 bytes to offset 150, over target bytes 80 to
    // 100 that the first copy already produced.
    TempDir dir;
    const Bytes P = Noise(100, 10), G = Noise(50, 11), Q = Noise(100, 12);
    const Bytes src = P + G + P.substr(80) + Q;
    const Bytes tgt = P + Q;
    Bytes diffs[2];
    // A queue of one forces the first copy out before Q is matched, while 4096 keeps both copies
    // pending. The two routes must end in the same bytes.
    for (uint32_t queue : {1u, 4096u}) {
        CDiffEngine e(true);
        auto o = e.GetCreateOptions();
        o.opQueueLength = queue;
        e.SetCreateOptions(o);
        RoundTrip r = CreateAndApply(dir, src, tgt, e);
        ASSERT_EQ(r.createResult, 0);
        ASSERT_EQ(r.applyResult, 0) << queue;
        ASSERT_TRUE(r.output == tgt) << queue;
        diffs[queue == 1 ? 0 : 1] = r.diff;
    }
    EXPECT_TRUE(diffs[0] == diffs[1]);
    // The second copy starts at 170 with length 100. An uncut extension would give offset 150 and
    // length 120, and the codes would produce 220 bytes for a target of 200.
    EXPECT_TRUE(diffs[1] == Header(200, 8) + Copy(0, 100) + Copy(170, 100) + kEnd);
}

// Edits 61 bytes apart leave runs of 60 equal bytes between them, long enough to match with small
// blocks. Copies and adds then alternate thousands of times, so operations keep entering and
// leaving the queue.
TEST(DiffCreate, ManyOperationsFlowThroughTheQueue) {
    TempDir dir;
    Bytes src = Noise(400000, 20);
    Bytes tgt = src;
    // Flipping the lowest bit always changes the byte, so each visited position is a real edit:
    // 6557 of them in 400000 bytes.
    for (size_t p = 37; p < tgt.size(); p += 61) tgt[p] = static_cast<char>(tgt[p] ^ 1);  // > 6000 edits
    CDiffEngine e(true);
    RoundTrip r = CreateAndApply(dir, src, tgt, e);
    ASSERT_EQ(r.createResult, 0);
    ASSERT_EQ(r.applyResult, 0);
    EXPECT_TRUE(r.output == tgt);
}

// The scan must stop at the last block start before reading past the end of
// the target, also when the target is read through windows.
TEST(DiffCreate, ScanThroughWindowsEndsAtTheLastBlock) {
    // These settings rule out loading the whole target and enlarging the windows, so the scan has
    // to cross window borders even in a file of about 12 KiB.
    TempDir dir;
    DiffCreateWindowSizes w;
    w.tryWholeTarget = false;
    w.growWindows = false;
    w.useLargeSizes = false;
    w.targetSmall = 4096;
    // An exact multiple of the window, one byte more and one byte less put the end of the target
    // on, just after and just before a window border.
    for (size_t n : {4096u * 3, 4096u * 3 + 1, 4096u * 3 - 1}) {
        Bytes src = Noise(n, 30);
        Bytes tgt = Noise(n, 31);  // no matches: the scan rolls to the end
        CDiffEngine e(nullptr, DiffCreateOptions{}, w);
        RoundTrip r = CreateAndApply(dir, src, tgt, e);
        ASSERT_EQ(r.createResult, 0) << n;
        ASSERT_EQ(r.applyResult, 0) << n;
        EXPECT_TRUE(r.output == tgt);
        // Shows that the windowed path really ran; a target held whole has a second window of 0.
        EXPECT_GT(e.GetPlannedWindows().secondTarget, 0u);
    }
}

// Writes that fail must fail the pass; the end byte and the final flush are
// checked too (a diff that is buffered whole is written only by them).
TEST(DiffCreate, FailedWritesGive301) {
    // The output path leads to the device /dev/full, which opens normally but refuses every write
    // for lack of space. Only the handling of write errors is under test, not that of opening.
    TempDir dir;
    Bytes src = Noise(5000, 40);
    qvtest::WriteHostFile(dir.hostPath("s"), src);
    qvtest::WriteHostFile(dir.hostPath("t"), src + "tail");
    CDiffEngine e(true);
    EXPECT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("t"), "Z:\\dev\\full"), kDiffWriteAdd);
    // 3 MiB of noise has no counterpart in the 5000-byte source, so nearly all of it goes into the
    // diff as literal data. This is the large counterpart to the short diff above.
    Bytes big = Noise(3u << 20, 41);
    qvtest::WriteHostFile(dir.hostPath("b"), big);
    EXPECT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("b"), "Z:\\dev\\full"), kDiffWriteAdd);
}

// A file size limit equal to a file's real size holds: the diff's and the
// output's last partial sector are not padded past their end.
TEST(DiffCreate, SizeLimitEqualToTheFinalSize) {
    TempDir dir;
    const Bytes src = MakeData(300000, 60);
    const Bytes tgt = Edit(src, 61, 20);
    CDiffEngine first(true);
    RoundTrip r = CreateAndApply(dir, src, tgt, first);
    ASSERT_EQ(r.createResult, 0);
    // Both sizes must leave a partial sector. With a multiple of 512 there would be nothing to pad
    // and the test would prove nothing.
    ASSERT_NE(r.diff.size() % 512, 0u);
    ASSERT_NE(tgt.size() % 512, 0u);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write returns an error that the engine can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, since an unprivileged process could not raise a lowered hard
    // limit again. The limit holds for the whole process, so it is put back right after the run,
    // before anything else writes a file.
    auto limited = [&](uint64_t limit, const std::function<int()>& run) {
        rlimit l = saved;
        l.rlim_cur = limit;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &l), 0);
        int rc = run();
        setrlimit(RLIMIT_FSIZE, &saved);
        return rc;
    };
    // Both engines work on the t.src, t.tgt and t.dif files left by the round trip above.
    CDiffEngine creator(true), applier(false);
    const int created = limited(r.diff.size(), [&] {
        return creator.CreateDiff(dir.winPath("t.src"), dir.winPath("t.tgt"), dir.winPath("again.dif"));
    });
    const int applied = limited(tgt.size(), [&] {
        return applier.ApplyDiff(dir.winPath("t.src"), dir.winPath("again.out"), dir.winPath("t.dif"));
    });
    // One byte less fails, as it must.
    const int tooSmall = limited(r.diff.size() - 1, [&] {
        return creator.CreateDiff(dir.winPath("t.src"), dir.winPath("t.tgt"), dir.winPath("short.dif"));
    });
    // Limit and handler are back in place before the results are judged, so a failed expectation
    // cannot leave them changed for later tests.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(created, 0);
    EXPECT_TRUE(qvtest::ReadHostFile(dir.hostPath("again.dif")) == r.diff);
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(qvtest::ReadHostFile(dir.hostPath("again.out")) == tgt);
    EXPECT_EQ(tooSmall, kDiffWriteAdd);
}

TEST(DiffCreate, FileErrors) {
    TempDir dir;
    qvtest::WriteHostFile(dir.hostPath("s"), Noise(100, 1));
    qvtest::WriteHostFile(dir.hostPath("t"), Noise(120, 2));
    // An existing folder separates the two kinds of error: the path is found, so the result is an
    // open error and not a missing file.
    std::filesystem::create_directory(dir.hostPath("folder"));
    CDiffEngine e(true);
    const std::string s = dir.winPath("s"), t = dir.winPath("t"), d = dir.winPath("d");
    EXPECT_EQ(e.CreateDiff(dir.winPath("nope"), t, d), kDiffSourceMissing);
    EXPECT_EQ(e.CreateDiff(s, dir.winPath("nope"), d), kDiffTargetMissing);
    EXPECT_EQ(e.CreateDiff(dir.winPath("folder"), t, d), kDiffSourceOpen);
    EXPECT_EQ(e.CreateDiff(s, dir.winPath("folder"), d), kDiffTargetOpen);
    EXPECT_EQ(e.CreateDiff(s, t, dir.winPath("missing\\d")), kDiffDiffOpen);
    EXPECT_EQ(e.CreateDiff(s, t, "Q:\\unmapped\\d"), kDiffDiffOpen);
    // A nonzero second argument is refused with 2.
    EXPECT_EQ(e.SetMaxFileSize(110, 1), 2);
    // The source has 100 bytes and the target 120, so 110 admits the source and stops at the
    // target.
    ASSERT_EQ(e.SetMaxFileSize(110, 0), 0);
    EXPECT_EQ(e.CreateDiff(s, t, d), kDiffTargetTooLarge);
    // With 99 both files are too large, and the source is the one reported.
    ASSERT_EQ(e.SetMaxFileSize(99, 0), 0);
    EXPECT_EQ(e.CreateDiff(s, t, d), kDiffSourceTooLarge);
}

TEST(DiffCreate, Setters) {
    CDiffEngine e(true);
    EXPECT_EQ(e.SetMultipassPasses(4), 0);
    // A refused value leaves the earlier one in place, so the getter still gives 4.
    EXPECT_EQ(e.SetMultipassPasses(11), 1);
    EXPECT_EQ(e.GetMultipassPasses(), 4u);
    EXPECT_EQ(e.SetFixedBlockSize(0), 0);
    EXPECT_EQ(e.SetFixedBlockSize(24), 3);
    EXPECT_EQ(e.SetFixedBlockSize(4), 3);
    // The size reads 16 after an accepted 0 and two refusals: 24 is not a power of two and 4 is
    // too small.
    EXPECT_EQ(e.GetCreateOptions().fixedBlockSize, 16u);
    EXPECT_EQ(e.SetFixedBlockSize(32), 0);
    EXPECT_EQ(e.GetCreateOptions().fixedBlockSize, 32u);
    // Low memory mode rules out compact index entries; leaving the mode allows them again.
    e.SetLowMemoryMode(1);
    EXPECT_FALSE(e.GetCreateOptions().compactEntriesAllowed);
    e.SetLowMemoryMode(0);
    EXPECT_TRUE(e.GetCreateOptions().compactEntriesAllowed);
}

TEST(DiffMultipass, KeepsTheSmallestPassAndNoTemporaryFile) {
    TempDir dir;
    Bytes src = MakeData(300000, 50);
    Bytes tgt = Edit(src, 51, 200);
    qvtest::WriteHostFile(dir.hostPath("s"), src);
    qvtest::WriteHostFile(dir.hostPath("t"), tgt);
    // The two single passes that multipass runs: block 8, then 16.
    Bytes single[2];
    // Multipass is off and the block fixed, so each run gives exactly the diff that one pass of
    // the multipass run should produce.
    for (int k = 0; k < 2; ++k) {
        CDiffEngine e(true);
        e.SetMultipass(0);
        e.SetBlockSizeMode(false, true);
        e.SetFixedBlockSize(k == 0 ? 8 : 16);
        ASSERT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("single")), 0);
        single[k] = qvtest::ReadHostFile(dir.hostPath("single"));
    }
    // With equal sizes the winner would depend on the tie rule, and the comparison below could not
    // tell which pass was kept.
    ASSERT_NE(single[0].size(), single[1].size());
    CDiffEngine e(true);
    e.SetMultipassPasses(2);
    ASSERT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("multi")), 0);
    Bytes multi = qvtest::ReadHostFile(dir.hostPath("multi"));
    EXPECT_TRUE(multi == (single[0].size() < single[1].size() ? single[0] : single[1]));
    EXPECT_EQ(e.GetCreateStats().passesRun, 2u);
    EXPECT_EQ(e.GetCreateStats().passes[1].blockSize, 16u);
    EXPECT_EQ(CountFiles(dir.host()), 4u);  // s, t, single, multi
}

TEST(DiffMultipass, PassesOfSmallTargetsInMemoryGiveTheDiffsOfFiles) {
    // The same diff and passes whether the further passes go through files
    // or through memory; in memory, a pass that loses writes nothing.
    struct Restore {
        // The setting is static and shared by all engines. A destructor resets it even when an
        // ASSERT leaves the test early.
        ~Restore() { CDiffEngine::SetPassInMemoryBytes(0); }
    } restore;
    struct Case {
        const char* name;
        size_t size;
        int edits;  // -1: the target is the source
        uint32_t passes;
    } cases[] = {
        {"edited", 300000, 200, 2},
        {"many edits, five passes", 120000, 900, 5},
        {"identical", 50000, -1, 10},
    };
    // At least one case must be won by a later pass. Otherwise the in-memory route would be
    // compared without its result ever being written to the diff file.
    bool laterPassWon = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Bytes src = MakeData(c.size, 52);
        qvtest::WriteHostFile(dir.hostPath("s"), src);
        qvtest::WriteHostFile(dir.hostPath("t"), c.edits < 0 ? src : Edit(src, 53, c.edits));
        Bytes diff[2];
        DiffCreateStats stats[2];
        for (int inMemory = 0; inMemory < 2; ++inMemory) {
            CDiffEngine::SetPassInMemoryBytes(inMemory ? CDiffEngine::kPassInMemoryBytes : 0);
            CDiffEngine e(true);
            e.SetMultipassPasses(c.passes);
            const std::string name = inMemory ? "memory" : "files";
            ASSERT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath(name)), 0);
            diff[inMemory] = qvtest::ReadHostFile(dir.hostPath(name));
            stats[inMemory] = e.GetCreateStats();
        }
        EXPECT_TRUE(diff[0] == diff[1]);
        EXPECT_EQ(stats[0].passesRun, stats[1].passesRun);
        EXPECT_EQ(stats[0].bestPass, stats[1].bestPass);
        laterPassWon |= stats[1].bestPass > 0;
        EXPECT_EQ(CountFiles(dir.host()), 4u);  // s, t and the two diffs
    }
    // A pass made in memory was also written out and kept.
    EXPECT_TRUE(laterPassWon);
}

// Source and target are the same file, so the block size does not change the diff's size. Ties
// keep the earliest pass, which is why bestPass is 0 throughout. From block 16 the passes use 16,
// 32 and 64; the second and third bring no gain, and the run stops at 3 of the 10 allowed.
TEST(DiffMultipass, PassCountsAndStops) {
    TempDir dir;
    Bytes src = Noise(100000, 60);
    qvtest::WriteHostFile(dir.hostPath("s"), src);
    struct {
        const char* name;
        uint32_t multipass, passes;
        uint32_t fixed;  // 0: automatic
        uint32_t wantRun;
    } cases[] = {
        {"off", 0, 5, 0, 1},
        {"passes 1", 1, 1, 0, 1},
        {"passes 0", 1, 0, 0, 1},
        {"identical: two equal passes stop", 1, 10, 16, 3},
        {"passes 3", 1, 3, 16, 3},
        {"8192 cannot double", 1, 5, 8192, 1},
    };
    for (auto& c : cases) {
        CDiffEngine e(true);
        e.SetMultipass(c.multipass);
        e.SetMultipassPasses(c.passes);
        if (c.fixed) {
            e.SetBlockSizeMode(false, true);
            e.SetFixedBlockSize(c.fixed);
        }
        ASSERT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("s"), dir.winPath("d")), 0) << c.name;
        EXPECT_EQ(e.GetCreateStats().passesRun, c.wantRun) << c.name;
        EXPECT_EQ(e.GetCreateStats().bestPass, 0u) << c.name;
        if (c.wantRun == 3 && c.fixed == 16) {
            EXPECT_EQ(e.GetCreateStats().passes[1].blockSize, 32u);
            EXPECT_EQ(e.GetCreateStats().passes[2].blockSize, 64u);
        }
        // Only the source and the diff may remain.
        EXPECT_EQ(CountFiles(dir.host()), 2u) << c.name;
    }
}

// The hook sleeps at least 30 ms inside the first pass against a limit of 5 ms, so that pass is
// too slow on any machine and two of the three requested passes are dropped.
TEST(DiffMultipass, SlowFirstPassRunsNoMore) {
    TempDir dir;
    qvtest::WriteHostFile(dir.hostPath("s"), Noise(10000, 70));
    Recorder slow;
    slow.onCheckpoint = [](int id) {
        if (id == kCpBeforeScan) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };
    CDiffEngine e(true);
    e.SetProgress(&slow);
    e.SetMultipassPasses(3);
    e.SetMultipassTimeLimit(5);
    ASSERT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("s"), dir.winPath("d")), 0);
    EXPECT_EQ(e.GetCreateStats().passesRun, 1u);
}

TEST(DiffProgressTest, CheckpointOrderAndAborts) {
    TempDir dir;
    Bytes src = MakeData(200000, 80);
    Bytes tgt = Edit(src, 81, 20);
    qvtest::WriteHostFile(dir.hostPath("s"), src);
    qvtest::WriteHostFile(dir.hostPath("t"), tgt);
    const std::string s = dir.winPath("s"), t = dir.winPath("t"), d = dir.winPath("d"), o = dir.winPath("o");
    {
        Recorder rec;
        rec.SetStep(4096);
        CDiffEngine e(true);
        e.SetProgress(&rec);
        ASSERT_EQ(e.CreateDiff(s, t, d), 0);
        // The ids are not reached in numeric order: 2 comes before 1, and 4 after 8. The exact
        // sequence is what a progress object relies on.
        EXPECT_EQ(rec.seen, (std::vector<int>{0, 2, 1, 3, 7, 8, 4, 9, 10, 11, 12, 13, 14}));
        // Creation counts the source while indexing and the target while scanning, so the final
        // position is the sum of both sizes. Applying counts only the bytes of the output.
        EXPECT_EQ(rec.position, src.size() + tgt.size());
        Recorder app;
        app.SetStep(4096);
        CDiffEngine a(false);
        a.SetProgress(&app);
        ASSERT_EQ(a.ApplyDiff(s, o, d), 0);
        EXPECT_EQ(app.seen, (std::vector<int>{15, 16, 17, 18, 19, 20, 21, 22, 24}));
        EXPECT_EQ(app.position, tgt.size());
    }
    // Refusing any of these ids must end the creation with the abort code. The last checkpoint
    // seen, 14, is not among them.
    for (int id : {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13}) {
        Recorder rec;
        rec.SetStep(4096);
        rec.refuseCheckpoint = id;
        CDiffEngine e(true);
        e.SetProgress(&rec);
        EXPECT_EQ(e.CreateDiff(s, t, d), kDiffAborted) << id;
    }
    for (int id : {15, 16, 17, 18, 19, 20, 21}) {
        Recorder rec;
        rec.SetStep(4096);
        rec.refuseCheckpoint = id;
        CDiffEngine a(false);
        a.SetProgress(&rec);
        EXPECT_EQ(a.ApplyDiff(s, o, d), kDiffAborted) << id;
    }
    // Refused progress reports: in indexing, in the scan, while applying.
    for (int after : {1, 30, 70}) {
        Recorder rec;
        rec.SetStep(4096);
        rec.refuseReportAfter = after;
        CDiffEngine e(true);
        e.SetProgress(&rec);
        EXPECT_EQ(e.CreateDiff(s, t, dir.winPath("d2")), kDiffAborted) << after;
        EXPECT_TRUE(rec.aborted);
        // OnAbort must come exactly once, however deep in the work the refusal happened.
        EXPECT_EQ(rec.aborts, 1);
        Recorder app;
        app.SetStep(4096);
        // Applying has fewer bytes to report, so the refusals move forward to reports 1, 16 and
        // 36.
        app.refuseReportAfter = after / 2 + 1;
        CDiffEngine a(false);
        a.SetProgress(&app);
        EXPECT_EQ(a.ApplyDiff(s, o, d), kDiffAborted) << after;
    }
    // An abort in a later pass: the result is 1 and no temporary file stays.
    Recorder late;
    int passStarts = 0;
    // Checkpoint ids repeat in every pass, so the pass starts are counted and the refusal is set
    // only in the second one, where a finished first diff and a pass in progress exist together.
    late.onCheckpoint = [&](int id) {
        if (id == kCpPassStart) ++passStarts;
        if (passStarts == 2 && id == kCpBeforeScan) late.refuseCheckpoint = kCpBeforeScan;
    };
    CDiffEngine e(true);
    e.SetProgress(&late);
    e.SetMultipassPasses(3);
    EXPECT_EQ(e.CreateDiff(s, t, d), kDiffAborted);
    EXPECT_EQ(CountFiles(dir.host()), 5u);  // s, t, d, o, d2
}

TEST(DiffMemory, ReservationAndLimits) {
    DiffMemoryLimits tiny;
    tiny.byteLimit = 1u << 20;  // below the minimum region
    // A failed reservation does not stop construction. The engine exists without a region, and the
    // failure shows in IsReserved, in CheckMemory and as kDiffReserve from CreateDiff.
    CDiffEngine e(true, &tiny);
    EXPECT_FALSE(e.IsReserved());
    EXPECT_EQ(e.CheckMemory(1000), 3);
    TempDir dir;
    qvtest::WriteHostFile(dir.hostPath("s"), "source bytes");
    EXPECT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("s"), dir.winPath("d")), kDiffReserve);
    EXPECT_EQ(e.CheckCreateLimits(tiny), 1);
    DiffMemoryLimits ok;
    ok.byteLimit = 64u << 20;
    EXPECT_EQ(e.CheckCreateLimits(ok), 0);
    // The same engine recovers: with workable limits the next creation reserves the region and
    // succeeds.
    e.SetMemoryLimits(ok);
    EXPECT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("s"), dir.winPath("d")), 0);
    EXPECT_TRUE(e.IsReserved());
    uint64_t reserved = e.GetReservedSize();
    EXPECT_EQ(reserved, 64u << 20);
    // The same limits keep the region; other limits release it.
    e.SetMemoryLimits(ok);
    EXPECT_TRUE(e.IsReserved());
    DiffMemoryLimits other = ok;
    other.byteLimit = 32u << 20;
    // Changed limits give the region up at once, and the new one of 32 MiB is reserved by the next
    // creation.
    e.SetMemoryLimits(other);
    EXPECT_FALSE(e.IsReserved());
    EXPECT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("s"), dir.winPath("d")), 0);
    EXPECT_EQ(e.GetReservedSize(), 32u << 20);

    // The applying side has its own minimum, and 4096 bytes are below it.
    CDiffEngine a(false, &tiny);
    DiffMemoryLimits atiny;
    atiny.byteLimit = 4096;
    a.SetMemoryLimits(atiny);
    EXPECT_EQ(a.ApplyDiff(dir.winPath("s"), dir.winPath("o"), dir.winPath("d")), kDiffReserve);
}

// Commitments of a huge page or more take whole huge pages, never past
// the reserved range; smaller ones take small pages.
TEST(DiffMemory, CommitmentsTakeWholeHugePagesWithinTheRegion) {
    constexpr uint64_t MiB = 1u << 20, page = 4096;
    DiffMemoryLimits limits;
    limits.byteLimit = 64u << 20;
    CDiffEngine e(true, &limits);
    ASSERT_TRUE(e.IsReserved());
    // The machine decides which column applies, so the test holds with and without huge pages.
    const bool huge = qv::platform::HugePagesAvailable();
    const struct {
        uint64_t size, whole, small;  // with huge pages, without
    } cases[] = {
        {1, page, page},
        {MiB + 1, MiB + page, MiB + page},
        {2 * MiB, 2 * MiB, 2 * MiB},
        {3 * MiB - 5, 4 * MiB, 3 * MiB},
        {63 * MiB, 64 * MiB, 63 * MiB},
        // Past the last whole huge page of the range: small pages.
        {64 * MiB + 1, 64 * MiB + page, 64 * MiB + page},
    };
    // Traced with 2 MiB huge pages: 3 MiB - 5 needs two of them, 4 MiB, against 3 MiB in small
    // pages. 64 MiB + 1 would need 66 MiB, past the 64 MiB range, so it falls back to one more
    // small page.
    for (const auto& c : cases) EXPECT_EQ(e.CommittedPages(c.size), huge ? c.whole : c.small) << c.size;

    // Runs of such sizes, one after the other in one engine, give the
    // diffs of fresh engines.
    TempDir dir;
    // The sizes go up and then down, so the last run works in a region that a larger one has used.
    // Anything left over from it would show as a difference from the fresh engine.
    for (uint32_t size : {300000u, 1500000u, 200000u}) {
        const Bytes src = MakeData(size, size);
        qvtest::WriteHostFile(dir.hostPath("s"), src);
        qvtest::WriteHostFile(dir.hostPath("t"), Edit(src, size + 1, 20));
        ASSERT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("d1")), kDiffOk);
        CDiffEngine fresh(true, &limits);
        ASSERT_EQ(fresh.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("d2")), kDiffOk);
        EXPECT_TRUE(qvtest::ReadHostFile(dir.hostPath("d1")) == qvtest::ReadHostFile(dir.hostPath("d2"))) << size;
    }
}

TEST(DiffMemory, CheckMemoryResults) {
    using qv::platform::CMemoryStatus;
    using qv::platform::MemoryStatus;
    // The override replaces the system's figures with 16 GiB in total and 12 GiB available, which
    // makes the results independent of the machine.
    CMemoryStatus::SetOverride(MemoryStatus{16ull << 30, 12ull << 30});
    CDiffEngine e(true);
    double need = 0, avail = 0;
    EXPECT_EQ(e.CheckMemory(100u << 20, &need, &avail), 0);
    EXPECT_NEAR(avail, 12.0 * 1024, 0.5);  // above 2 GiB, reported right
    EXPECT_GT(need, 100.0);
    CMemoryStatus::SetOverride(MemoryStatus{16ull << 30, 20u << 20});
    // With 20 MiB available the need of more than 100 MiB cannot be met, which gives 2.
    EXPECT_EQ(e.CheckMemory(100u << 20, &need, &avail), 2);
    // The override is static, so it has to be cleared or later engines would plan with invented
    // figures.
    CMemoryStatus::SetOverride(std::nullopt);
    DiffMemoryLimits l;
    l.byteLimit = 8u << 20;
    CDiffEngine small(true, &l);
    // Here the region of 8 MiB is the limit and not the machine's memory: 64 MiB can still be
    // handled, but only with compact entries.
    EXPECT_EQ(small.CheckMemory(64u << 20), 1);  // compact entries
}

TEST(DiffMemory, LowMemoryModeGrowsTheBlockToFitAvailableMemory) {
    using qv::platform::CMemoryStatus;
    using qv::platform::MemoryStatus;
    TempDir dir;
    Bytes src = MakeData(4u << 20, 90);
    Bytes tgt = Edit(src, 91, 10);
    // Only 2 MiB are reported as available. Since low memory mode forbids compact entries, a
    // larger block is the way left to shrink the index.
    CMemoryStatus::SetOverride(MemoryStatus{16ull << 30, 2u << 20});
    CDiffEngine e(true);
    e.SetLowMemoryMode(1);
    RoundTrip r = CreateAndApply(dir, src, tgt, e);
    // Cleared before the assertions, which may leave the test early.
    CMemoryStatus::SetOverride(std::nullopt);
    ASSERT_EQ(r.createResult, 0);
    ASSERT_EQ(r.applyResult, 0);
    EXPECT_TRUE(r.output == tgt);
    // 2^20 slots of 8 bytes at block 8, 2^19 at 16, 2^18 (2 MiB) at 32.
    EXPECT_EQ(static_cast<uint8_t>(r.diff[14]), 32);
    EXPECT_TRUE(e.GetFullEntries());
}

// 100003 is odd and so no multiple of a block size, yet the planned source window must match it to
// the byte.
TEST(DiffMemory, WholeSourceWindowIsRoundedToTheBlock) {
    TempDir dir;
    Bytes src = MakeData(100003, 95);
    CDiffEngine e(true);
    RoundTrip r = CreateAndApply(dir, src, Edit(src, 96, 3), e);
    ASSERT_EQ(r.applyResult, 0);
    auto w = e.GetPlannedWindows();
    EXPECT_EQ(w.source, src.size());
    EXPECT_EQ(w.secondTarget, 0u);  // the whole target too
    EXPECT_EQ(e.GetCommittedSize(), 0u);  // decommitted after the pass
    // Source and target are held whole at the same time and the index comes on top, so the peak
    // exceeds twice the source. It stays readable after the memory itself is given back.
    EXPECT_GT(e.GetPeakCommitted(), src.size() * 2);
}

// The scan along paths with no progress writes on a thread of its own: a
// write that fails anywhere in the diff gives the code the one-thread scan
// gives, and a limit the diff fits in gives the same bytes.
TEST(DiffCreate, WritesBesideTheScanFailAsTheScanAlone) {
    TempDir dir;
    const Bytes src = MakeData(600000, 70);
    const Bytes tgt = Edit(src, 71, 400);
    qvtest::WriteHostFile(dir.hostPath("s"), src);
    qvtest::WriteHostFile(dir.hostPath("t"), tgt);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Runs one creation under a file size limit and returns its code. Zero workers give the
    // one-thread scan, two the scan with writes beside it; everything else is the same.
    auto create = [&](uint32_t workers, uint64_t limit, const char* name) {
        CDiffEngine e(true);
        e.SetScanWorkers(workers, 0, 97);
        // A small writer, so that writes reach the file during the scan.
        DiffCreateWindowSizes w = e.GetCreateWindowSizes();
        w.writerSmall = w.writerLarge = w.writerMax = 4096;
        e.SetCreateWindowSizes(w);
        rlimit l = saved;
        l.rlim_cur = limit;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &l), 0);
        const int rc = e.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath(name));
        setrlimit(RLIMIT_FSIZE, &saved);
        return rc;
    };
    ASSERT_EQ(create(0, RLIM_INFINITY, "alone.dif"), 0);
    const Bytes alone = qvtest::ReadHostFile(dir.hostPath("alone.dif"));
    ASSERT_GT(alone.size(), 150000u);
    std::set<int> codes;
    // About 97 limits spread over the whole diff make the failing write fall on different codes
    // and at different moments of the scan.
    for (uint64_t limit = 512; limit < alone.size(); limit += alone.size() / 97) {
        const int one = create(0, limit, "one.dif");
        const int beside = create(2, limit, "beside.dif");
        // The code must name the operation that could not be written, even if the scan has moved
        // on by the time the write fails.
        EXPECT_EQ(beside, one) << "limit " << limit;
        EXPECT_NE(one, 0) << "limit " << limit;
        codes.insert(one);
    }
    // A limit equal to the diff's size must be enough, so the separate writer may not write past
    // the final end even temporarily.
    EXPECT_EQ(create(2, alone.size(), "fits.dif"), 0);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(qvtest::ReadHostFile(dir.hostPath("fits.dif")) == alone);
    // Both kinds of failure must have occurred, or the comparisons in the loop would have covered
    // only one of the error paths.
    EXPECT_TRUE(codes.count(kDiffWriteAdd)) << "no limit failed an add";
    EXPECT_TRUE(codes.count(kDiffWriteCopy)) << "no limit failed a copy";
}

// A source of 16 MiB and more is read by several threads at once: the
// same diff as with one read, also when its size is not a multiple of the
// parts' huge pages.
TEST(DiffCreate, SourceReadInPartsGivesTheSameDiff) {
    TempDir dir;
    // 17 MiB + 4097 bytes is above the 16 MiB threshold, and its odd tail fills neither a huge
    // page nor a small one, so the last part is shorter than the others.
    const Bytes src = MakeData((17u << 20) + 4097, 80);
    const Bytes tgt = Edit(src, 81, 60);
    auto create = [&](uint32_t indexWorkers, const char* name) {
        CDiffEngine e(true);
        e.SetIndexWorkers(indexWorkers);
        RoundTrip r = CreateAndApply(dir, src, tgt, e);
        EXPECT_EQ(r.createResult, 0) << name;
        EXPECT_EQ(r.applyResult, 0) << name;
        EXPECT_TRUE(r.output == tgt) << name;
        return r.diff;
    };
    // Zero index workers give the single read that serves as reference. Each run is also applied,
    // so equal diffs cannot both be wrong unnoticed.
    const Bytes one = create(0, "one read");
    EXPECT_TRUE(create(3, "in parts") == one);
}
