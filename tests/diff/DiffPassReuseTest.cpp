// Later multipass passes take the whole source and target the pass before
// left in memory instead of reading them again. Each pass must still write
// the diff, make the callbacks and plan the windows of a fresh engine
// running that pass alone, whether it takes the bytes or reads them.

#include "DiffTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace difftest;
using qvtest::TempDir;

namespace {

// Every callback as text, from a pass's start to its end.
class PassRecorder : public SequenceRecorder {
public:
    std::function<void(int)> onCheckpoint;
    // Refuses this checkpoint in this pass (counted from 0).
    int refusePass = -1;
    int passes = 0;
    bool OnCheckpoint(int id) override {
        if (id == kCpPassStart) {
            text.clear();
            ++passes;
        }
        text += "C" + std::to_string(id) + ";";
        if (onCheckpoint) onCheckpoint(id);
        return !(passes - 1 == refusePass && id == refuseCheckpoint);
    }
};

enum Windows { kWhole, kNoWholeSource, kNoWholeTarget, kWindowed };

DiffCreateWindowSizes WindowsOf(Windows w) {
    DiffCreateWindowSizes s;
    if (w == kNoWholeSource || w == kWindowed) s.tryWholeSource = false;
    if (w == kNoWholeTarget || w == kWindowed) {
        s.tryWholeTarget = false;
        s.growWindows = false;
    }
    if (w == kWindowed) {
        s.useLargeSizes = false;
        s.growWindows = false;
        s.targetSmall = s.targetLarge = 8192;
    }
    return s;
}

struct PassSeen {
    Bytes diff;
    std::string callbacks;
    bool reusedSource = false, reusedTarget = false;
    DiffPassStats stats;
};

constexpr int kAny = -1;

struct ReuseCase {
    const char* name;
    size_t size;
    uint32_t limit;
    std::vector<Windows> windows;  // per pass
    // Per pass from the second on: whether the source and the target are
    // taken over (kAny: either is right).
    std::vector<int> source, target;
    // Before this pass the source file is rewritten shorter (0: never).
    uint32_t shrinkSourceAt = 0;
    // Per pass, what the plan holds whole: 1 the source, 2 the target, 3
    // both (empty: not checked).
    std::vector<int> whole = {};
};

// The diff a pass alone writes: a fresh engine with the pass's block size
// and windows, multipass off.
PassSeen FreshPass(TempDir& dir, const ReuseCase& c, uint32_t block, Windows w) {
    DiffMemoryLimits limits;
    limits.byteLimit = c.limit;
    CDiffEngine e(true, &limits);
    e.SetMultipass(0);
    e.SetBlockSizeMode(false, true);
    e.SetFixedBlockSize(block);
    e.SetCreateWindowSizes(WindowsOf(w));
    PassRecorder rec;
    rec.SetStep(4099);
    e.SetProgress(&rec);
    PassSeen seen;
    EXPECT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("fresh")), kDiffOk);
    seen.diff = qvtest::ReadHostFile(dir.hostPath("fresh"));
    seen.callbacks = rec.text.substr(0, rec.text.find("C14;"));
    seen.stats = e.GetCreateStats().passes[0];
    EXPECT_EQ(seen.stats.blockSize, block);
    return seen;
}

TEST(DiffPassReuse, EveryPassMatchesAFreshEngine) {
    const ReuseCase cases[] = {
        {"whole in every pass", 300000, 64u << 20, {kWhole, kWhole, kWhole}, {1, 1}, {1, 1}, 0, {3, 3, 3}},
        {"source whole, then not, then whole", 300000, 64u << 20, {kWhole, kNoWholeSource, kWhole}, {0, 0},
         {kAny, kAny}, 0, {3, 2, 3}},
        // Target windows of 1 MiB: the first one holds this target whole,
        // as a load from its start would.
        {"target whole, then not, then whole", 300000, 64u << 20, {kWhole, kNoWholeTarget, kWhole}, {1, 1}, {1, 1},
         0, {3, 1, 3}},
        {"windows, then whole", 300000, 64u << 20, {kWindowed, kWhole, kWhole}, {0, 1}, {0, 1}, 0, {0, 3, 3}},
        {"whole, then windows", 300000, 64u << 20, {kWhole, kWindowed, kWindowed}, {0, 0}, {0, 0}, 0, {3, 0, 0}},
        // Memory limits: the first pass's index leaves no room for the
        // whole source, the later passes' smaller ones do; a whole source
        // can take the room of a whole target.
        // (The target moves within the memory to its new place.)
        {"limit: source whole from the second pass", 1500000, 5u << 20, {kWhole, kWhole, kWhole}, {0, 1},
         {1, 1}, 0, {2, 3, 3}},
        {"limit: target whole, then not", 4000000, 8u << 20, {kWhole, kWhole, kWhole}, {0, 1}, {0, 0}, 0,
         {2, 1, 1}},
        {"limit: target whole from the second pass", 4000000, 10u << 20, {kWhole, kWhole, kWhole}, {1, 1}, {0, 1},
         0, {1, 3, 3}},
        // A source that is no longer what was loaded is read again; the
        // target, placed after it, moves.
        {"source shrinks before the second pass", 300000, 64u << 20, {kWhole, kWhole, kWhole}, {0, 1}, {1, 1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Bytes src = MakeData(c.size, 71);
        const Bytes shorter = src.substr(0, c.size / 2);
        qvtest::WriteHostFile(dir.hostPath("s"), src);
        qvtest::WriteHostFile(dir.hostPath("t"), Edit(src, 72, 40));

        DiffMemoryLimits limits;
        limits.byteLimit = c.limit;
        CDiffEngine e(true, &limits);
        e.SetMultipassPasses(static_cast<uint32_t>(c.windows.size()));
        e.SetCreateWindowSizes(WindowsOf(c.windows[0]));
        std::vector<PassSeen> passes;
        PassRecorder rec;
        rec.SetStep(4099);
        rec.onCheckpoint = [&](int id) {
            if (id == kCpPassStart) {
                const size_t pass = passes.size();
                e.SetCreateWindowSizes(WindowsOf(c.windows[pass]));
                if (c.shrinkSourceAt != 0 && pass == c.shrinkSourceAt)
                    qvtest::WriteHostFile(dir.hostPath("s"), shorter);
            } else if (id == kCpPassEnd) {
                // The first pass writes the diff itself, later ones a temporary file.
                PassSeen seen;
                for (auto& f : std::filesystem::directory_iterator(dir.host())) {
                    const std::string name = f.path().filename().string();
                    if (passes.empty() ? name == "d" : name.rfind("d_temp", 0) == 0)
                        seen.diff = qvtest::ReadHostFile(f.path().string());
                }
                seen.callbacks = rec.text;
                seen.reusedSource = e.ReusedSource();
                seen.reusedTarget = e.ReusedTarget();
                passes.push_back(seen);
            }
        };
        e.SetProgress(&rec);
        ASSERT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("d")), kDiffOk);
        const DiffCreateStats stats = e.GetCreateStats();
        ASSERT_EQ(passes.size(), c.windows.size());
        ASSERT_EQ(stats.passesRun, c.windows.size());
        for (size_t p = 0; p < c.whole.size(); ++p) {
            const DiffPassStats& ps = stats.passes[p];
            EXPECT_EQ((ps.sourceWindow >= c.size ? 1 : 0) | (ps.secondTargetWindow == 0 ? 2 : 0), c.whole[p])
                << "pass " << p;
        }
        for (size_t p = 0; p < passes.size(); ++p) {
            SCOPED_TRACE("pass " + std::to_string(p));
            if (c.shrinkSourceAt != 0) qvtest::WriteHostFile(dir.hostPath("s"), p < c.shrinkSourceAt ? src : shorter);
            const PassSeen fresh = FreshPass(dir, c, stats.passes[p].blockSize, c.windows[p]);
            EXPECT_FALSE(passes[p].diff.empty());
            EXPECT_TRUE(passes[p].diff == fresh.diff);
            EXPECT_EQ(passes[p].callbacks, fresh.callbacks);
            // The same plan.
            const DiffPassStats& ps = stats.passes[p];
            EXPECT_EQ(ps.sourceWindow, fresh.stats.sourceWindow);
            EXPECT_EQ(ps.targetWindow, fresh.stats.targetWindow);
            EXPECT_EQ(ps.secondTargetWindow, fresh.stats.secondTargetWindow);
            EXPECT_EQ(ps.writer, fresh.stats.writer);
            EXPECT_EQ(ps.ring, fresh.stats.ring);
            EXPECT_EQ(ps.slots, fresh.stats.slots);
            EXPECT_EQ(ps.fullEntries, fresh.stats.fullEntries);
            if (p == 0) {
                EXPECT_FALSE(passes[p].reusedSource);
                EXPECT_FALSE(passes[p].reusedTarget);
                continue;
            }
            if (c.source[p - 1] != kAny) {
                EXPECT_EQ(passes[p].reusedSource, c.source[p - 1] == 1);
            }
            if (c.target[p - 1] != kAny) {
                EXPECT_EQ(passes[p].reusedTarget, c.target[p - 1] == 1);
            }
        }
    }
}

// Kept bytes belong to one run: the next run of the same engine over
// other files of the same sizes reads them.
TEST(DiffPassReuse, NextRunReadsItsOwnFiles) {
    TempDir dir;
    const Bytes a = MakeData(200000, 81), b = MakeData(200000, 82);
    qvtest::WriteHostFile(dir.hostPath("s"), a);
    qvtest::WriteHostFile(dir.hostPath("t"), Edit(a, 83, 20));
    CDiffEngine e(true);
    e.SetMultipassPasses(2);
    // Passes of small files run at once in engines of their own otherwise.
    e.SetConcurrentPasses(false);
    ASSERT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("d1")), kDiffOk);
    EXPECT_TRUE(e.ReusedSource());
    qvtest::WriteHostFile(dir.hostPath("s"), b);
    qvtest::WriteHostFile(dir.hostPath("t"), Edit(b, 84, 20));
    ASSERT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("d2")), kDiffOk);
    CDiffEngine fresh(true);
    fresh.SetMultipassPasses(2);
    ASSERT_EQ(fresh.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("d3")), kDiffOk);
    EXPECT_TRUE(qvtest::ReadHostFile(dir.hostPath("d2")) == qvtest::ReadHostFile(dir.hostPath("d3")));
}

} // namespace


// A pass that takes the kept bytes still stops at its checkpoints: the run
// ends aborted, leaves the first pass's diff and no temporary file.
TEST(DiffPassReuse, AbortsInAPassThatTakesTheBytes) {
    TempDir dir;
    const Bytes src = MakeData(300000, 91);
    qvtest::WriteHostFile(dir.hostPath("s"), src);
    qvtest::WriteHostFile(dir.hostPath("t"), Edit(src, 92, 30));
    for (int cp : {kCpBeforeSourceLoad, kCpBeforeIndex, kCpBeforeScan}) {
        SCOPED_TRACE(cp);
        CDiffEngine e(true);
        e.SetMultipassPasses(3);
        PassRecorder rec;
        rec.refusePass = 1;
        rec.refuseCheckpoint = cp;
        e.SetProgress(&rec);
        EXPECT_EQ(e.CreateDiff(dir.winPath("s"), dir.winPath("t"), dir.winPath("d")), kDiffAborted);
        EXPECT_TRUE(e.ReusedSource());
        EXPECT_TRUE(e.ReusedTarget());
        const std::string last = "C" + std::to_string(cp) + ";C14;";
        EXPECT_EQ(rec.text.substr(rec.text.size() - std::min(rec.text.size(), last.size())), last);
        size_t files = 0;
        for (auto& f : std::filesystem::directory_iterator(dir.host())) (void)f, ++files;
        EXPECT_EQ(files, 3u);  // s, t, d
        EXPECT_FALSE(qvtest::ReadHostFile(dir.hostPath("d")).empty());
    }
}
