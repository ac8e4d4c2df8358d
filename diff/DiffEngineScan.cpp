// The scan along paths walked ahead: with source and target whole in
// memory, worker threads walk chunks of the target as the scan would
// (CScanSpeculation), and the scan follows their walks, doing itself only
// the positions where its own path leaves theirs.

#include "diff/DiffEngine.h"

#include "diff/ScanMatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

using qv::diff::MatchBackward;
using qv::diff::MatchForward;

// The reports TryCandidate's forward loop makes while it extends the hit
// at i (source offset o) by f equal bytes, each run cut at the next due
// report.
bool CDiffEngine::ReportForward(uint32_t i, uint32_t o, uint32_t f) {
    CDiffProgress* p = m_progress;
    const uint64_t S = m_sourceSize;
    if (!p || (p->NextDue() > S + i + f)) return true;
    const uint32_t limit = std::min(m_sourceSize - o, m_targetSize - i);
    uint32_t done = 0;
    while (done < limit) {
        uint32_t run = limit - done;
        const uint64_t due = p->NextDue(), here = S + i + done;
        if (due > here && due - here < run) run = static_cast<uint32_t>(due - here);
        const uint32_t k = std::min(run, f - done);
        done += k;
        if (p->IsDue(S + i + done) && !p->Report(S + i + done)) return false;
        if (k < run) break;
    }
    return true;
}

// The writer thread of the queue's oldest operations: the scan hands them
// over in batches, the thread writes them in order exactly as FlushOp
// would, and stops writing at the first failure, whose code the scan then
// returns, as it would have returned it at that operation.
struct CDiffEngine::OpPipe {
    static constexpr size_t kBatch = 256, kBatches = 16;

    explicit OpPipe(CDiffEngine& engine) : e(engine), target(engine.m_target.Buffer()) {}
    ~OpPipe() { Finish(); }

    bool Start() {
        try {
            thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            return false;
        }
        filling.reserve(kBatch);
        return true;
    }
    int Push(const DiffOp& op) {
        filling.push_back(op);
        if (filling.size() >= kBatch) HandOver();
        return failed.load(std::memory_order_acquire);
    }
    // Writes what is left, ends the thread; the first failure's code or 0.
    int Finish() {
        if (thread.joinable()) {
            HandOver();
            {
                std::lock_guard<std::mutex> lock(m);
                done = true;
            }
            ready.notify_one();
            thread.join();
        }
        return failed.load(std::memory_order_acquire);
    }

private:
    void HandOver() {
        if (filling.empty()) return;
        std::unique_lock<std::mutex> lock(m);
        space.wait(lock, [&] { return full.size() < kBatches; });
        full.push_back(std::move(filling));
        if (!spare.empty()) {
            filling = std::move(spare.back());
            spare.pop_back();
        } else {
            filling = std::vector<DiffOp>();
            filling.reserve(kBatch);
        }
        lock.unlock();
        ready.notify_one();
    }
    void Run() {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            ready.wait(lock, [&] { return done || !full.empty(); });
            if (full.empty()) return;
            std::vector<DiffOp> ops = std::move(full.front());
            full.erase(full.begin());
            lock.unlock();
            space.notify_one();
            for (const DiffOp& op : ops) {
                if (failed.load(std::memory_order_relaxed)) break;
                if (int rc = Write(op)) failed.store(rc, std::memory_order_release);
            }
            ops.clear();
            lock.lock();
            // A batch kept for reuse; without memory for that, it goes.
            try {
                spare.push_back(std::move(ops));
            } catch (...) {
            }
        }
    }
    int Write(const DiffOp& op) {
        uint8_t code[16];
        switch (op.kind) {
        case DiffOp::kAdd: {
            const uint32_t len = EncodeAddCode(code, op.length);
            if (len == 0 || e.m_writer.Write(code, len) != len) return kDiffWriteAdd;
            if (e.m_writer.Write(target + op.start, op.length) != op.length) return kDiffWriteAdd;
            return kDiffOk;
        }
        case DiffOp::kCopy: {
            const uint32_t len = EncodeCopyCode(code, op.offset, op.length);
            if (len == 0 || e.m_writer.Write(code, len) != len) return kDiffWriteCopy;
            return kDiffOk;
        }
        default: return kDiffBadOp;
        }
    }

    CDiffEngine& e;
    const uint8_t* target;
    std::thread thread;
    std::mutex m;
    std::condition_variable ready, space;
    std::vector<DiffOp> filling;
    std::vector<std::vector<DiffOp>> full, spare;
    bool done = false;
    std::atomic<int> failed{0};
};

int CDiffEngine::PipeOp(const DiffOp& op) { return m_opPipe->Push(op); }

// Walks target positions [first, end) as the scan does when every copy
// that pays is taken: each position is looked up, each hit extended both
// ways, and a copy that pays moves the walk past it. The checksums are
// rolled ahead and their index slots fetched early.
template <bool Full>
void CDiffEngine::WalkPath(uint32_t first, uint32_t end, ScanPath& path) const {
    const uint32_t B = m_blockSize, T = m_targetSize, S = m_sourceSize;
    const uint32_t D = T - B;
    const uint8_t* tgt = m_target.Buffer();
    const uint8_t* src = m_source.Buffer();
    const uint16_t* tab = CRollingChecksum::Table();
    const auto index = Reader<Full>();
    constexpr uint32_t kAhead = 32, kRing = 64, kReach = 64;
    uint32_t sums[kRing];

    path.hits.clear();
    if (first >= end) {
        path.tailFrom = end;
        return;
    }
    const uint32_t aLimit = std::min(D, end - 1);
    uint32_t s1 = 1, s2 = 0, a = first;  // (s1, s2): the sums of position a
    auto enter = [&] {
        const uint32_t c = (s2 << 16) | (s1 & 0xFFFF);
        sums[a % kRing] = c;
        index.Fetch(c);
    };
    auto roll = [&] {
        const uint32_t out = tab[tgt[a]];
        s1 = s1 + tab[tgt[a + B]] - out;
        s2 = s2 + s1 - B * out - 1;
        ++a;
        enter();
    };
    auto start = [&](uint32_t at) {
        s1 = 1;
        s2 = 0;
        for (uint32_t k = 0; k < B; ++k) {
            s1 += tab[tgt[at + k]];
            s2 += s1;
        }
        a = at;
        enter();
    };

    uint32_t i = first, from = first;
    start(i);
    while (i < end) {
        for (int n = 0; n < 2 && a < aLimit && a < i + kAhead; ++n) roll();
        uint32_t o = 0;
        if (index.Find(sums[i % kRing], o) && o < S) {
            // Compared up to kReach past the walk's own positions: enough
            // to know that the copy pays and where the walk goes.
            const uint32_t fl = std::min(S - o, T - i);
            const uint32_t fc = static_cast<uint32_t>(std::min<uint64_t>(fl, uint64_t(end) + kReach - i));
            const uint32_t f = MatchForward(src + o, tgt + i, fc);
            const uint32_t wl = std::min(o, i);
            const uint32_t wc = std::min(wl, i - first + kReach);
            if (f == 0 && !m_pathEmptyHits) {
                ++i;
                continue;
            }
            const uint32_t w = f ? MatchBackward(src + o, tgt + i, wc) : 0;
            const uint32_t flags = (f == fc && fc < fl ? PathHit::kForwardAtLeast : 0) |
                                   (f && w == wc && wc < wl ? PathHit::kBackwardAtLeast : 0);
            path.hits.push_back(PathHit{from, i, o, f, w, flags});
            if (f && MatchPays(o, w, f)) {
                i += f;
                from = i;
                if (i < end) start(i);
                continue;
            }
            from = i + 1;
        }
        ++i;
    }
    path.tailFrom = from;
}

template <bool Full>
int CDiffEngine::ScanTargetAlongPaths() {
    const uint32_t B = m_blockSize, T = m_targetSize, S = m_sourceSize;
    const uint32_t D = T - B;
    const uint64_t noReport = ~uint64_t(0);
    const uint8_t* tp = m_target.BlockAt(0, B);
    if (!tp || m_target.End() < B) return kDiffTargetRead;
    if (m_target.Start() != 0 || m_target.End() < T || !m_source.Buffer()) return ScanTargetWith<Full>();
    const uint8_t* tgt = m_target.Buffer();
    const uint8_t* src = m_source.Buffer();
    // A hit with no equal byte changes nothing but the reports.
    m_pathEmptyHits = m_progress != nullptr;
    CScanSpeculation ahead;
    const auto walk = [this](uint32_t first, uint32_t end, ScanPath& path) { WalkPath<Full>(first, end, path); };
    // Deep enough that a slow chunk is done before the scan needs it.
    if (!ahead.Start(D + 1, m_scanChunk, m_scanWorkers, 32 * m_scanWorkers, walk)) return ScanTargetWith<Full>();

    uint64_t reportAt = m_progress ? m_progress->NextDue() : noReport;
    // The reports of a scan stepping through positions [from, to].
    auto reportThrough = [&](uint64_t from, uint64_t to) {
        if (reportAt == noReport) return true;
        for (;;) {
            const uint64_t at = reportAt > uint64_t(S) + from ? reportAt - S : from;
            if (at > to) return true;
            if (!m_progress->Report(uint64_t(S) + at)) return false;
            reportAt = m_progress->NextDue();
            from = at + 1;
        }
    };
    uint32_t i = 0;
    bool finished = false;
    // The first hit of hits at or after position i.
    auto firstFromHere = [&](const std::vector<PathHit>& hits) {
        return std::lower_bound(hits.begin(), hits.end(), i,
                                [](const PathHit& h, uint32_t p) { return h.position < p; });
    };
    // Follows path (a walk up to end) from i for as long as i lies on it.
    auto follow = [&](const ScanPath& path, uint32_t end) -> int {
        const std::vector<PathHit>& hits = path.hits;
        size_t r = firstFromHere(hits) - hits.begin();
        for (;;) {
            if (r == hits.size()) {
                if (i < path.tailFrom || i >= end) return kDiffOk;
                if (!reportThrough(i, end - 1)) return kDiffAborted;
                i = end;
                return kDiffOk;
            }
            const PathHit& h = hits[r];
            if (i < h.from) return kDiffOk;
            if (!reportThrough(i, h.position)) return kDiffAborted;
            const uint32_t p = h.position, o = h.offset;
            uint32_t f = h.forward, w = h.backward;
            if (h.flags & PathHit::kForwardAtLeast)
                f += MatchForward(src + o + f, tgt + p + f, std::min(S - o, T - p) - f);
            if (h.flags & PathHit::kBackwardAtLeast)
                w += MatchBackward(src + o - w, tgt + p - w, std::min(o, p) - w);
            if (!ReportForward(p, o, f)) return kDiffAborted;
            bool jumped = false;
            if (f && MatchPays(o, w, f))
                if (int rc = QueueMatch(p, o, w, f, jumped)) return rc;
            reportAt = m_progress ? m_progress->NextDue() : noReport;
            if (jumped) {
                i = m_pendingAdd;
                if (i >= D) {
                    finished = true;
                    return kDiffOk;
                }
            } else {
                i = h.position + 1;
                if (i > D) {
                    finished = true;
                    return kDiffOk;
                }
            }
            while (++r < hits.size() && hits[r].position < i) {
            }
        }
    };
    // Where path covers positions again after i, which it does not.
    auto rejoin = [&](const ScanPath& path, uint32_t end) {
        const auto it = firstFromHere(path.hits);
        return std::min(it != path.hits.end() ? it->from : path.tailFrom, end);
    };

    // With no progress to report, the writes go to a thread of their own.
    std::unique_ptr<OpPipe> pipe;
    if (!m_progress) {
        pipe = std::make_unique<OpPipe>(*this);
        if (pipe->Start()) {
            m_opPipe = pipe.get();
            m_storeLiterals = false;
        } else {
            pipe.reset();
        }
    }
    ScanPath own, local;
    const uint32_t chunk = ahead.ChunkSize();
    auto run = [&]() -> int {
        while (i <= D) {
            const uint32_t k = i / chunk;
            const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(k + 1) * chunk, uint64_t(D) + 1));
            const ScanPath* path = ahead.Take(k);
            if (!path) {
                WalkPath<Full>(i, end, own);
                path = &own;
            }
            for (;;) {
                if (int rc = follow(*path, end)) return rc;
                if (finished) return kDiffOk;
                if (i >= end) break;
                // Off the walk: the scan walks itself to where they meet again.
                const uint32_t meet = rejoin(*path, end);
                WalkPath<Full>(i, meet, local);
                if (int rc = follow(local, meet)) return rc;
                if (finished) return kDiffOk;
            }
        }
        return kDiffOk;
    };
    int rc = run();
    if (pipe) {
        const int written = pipe->Finish();
        m_opPipe = nullptr;
        m_storeLiterals = true;
        if (rc == kDiffOk) rc = written;
    }
    return rc;
}

template int CDiffEngine::ScanTargetAlongPaths<true>();
template int CDiffEngine::ScanTargetAlongPaths<false>();
