#pragma once
// Many small reads done on the build's workers and taken in order on the
// stage's own thread. The indices 0 .. count-1 are cut into batches of
// consecutive indices, each read by one task (read(begin, end)), queued in
// index order so that the workers keep ahead of the stage; the stage walks
// the indices in its own order and, before it uses an index, waits for that
// index's batch (WaitFor). Without a pool WaitFor reads the batch itself on
// the calling thread, when it is first asked for.
//
// A batch whose read threw counts as not read: WaitFor answers false for
// its indices, and the stage does their work itself as it would without the
// batches (where a failure is reported as it always was). The destructor
// lets no read run after it: it waits for those under way, and a task that
// starts later ends at once. The pool may be shared: nothing else of it is
// waited for or dropped.

#include "builder/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class COrderedBatches {
public:
    using Read = std::function<void(size_t begin, size_t end)>;

    // Batches of at most maxCount indices whose costs add up to at most
    // maxCost (an index dearer than that is a batch of its own); cost may
    // be empty (every index costs nothing).
    static std::vector<size_t> Cut(size_t count, size_t maxCount, uint64_t maxCost = UINT64_MAX,
                                   const std::function<uint64_t(size_t)>& cost = {}) {
        std::vector<size_t> ends;
        if (maxCount == 0) maxCount = 1;
        size_t first = 0;
        uint64_t sum = 0;
        for (size_t i = 0; i < count; ++i) {
            const uint64_t c = cost ? cost(i) : 0;
            if (i > first && (i - first >= maxCount || sum + c > maxCost || sum + c < sum)) {
                ends.push_back(i);
                first = i;
                sum = 0;
            }
            sum += c;
        }
        if (count > first) ends.push_back(count);
        return ends;
    }

    // ends: the end of each batch, ascending; the first starts at 0.
    COrderedBatches(CWorkerPool* pool, std::vector<size_t> ends, Read read)
        : m_shared(std::make_shared<Shared>()), m_pool(pool) {
        m_shared->ends = std::move(ends);
        m_shared->read = std::move(read);
        m_shared->state.assign(m_shared->ends.size(), kQueued);
        if (!m_pool) return;
        for (size_t b = 0; b < m_shared->ends.size(); ++b)
            m_pool->Submit([shared = m_shared, b](unsigned) { Run(*shared, b); });
    }

    ~COrderedBatches() { Stop(); }
    COrderedBatches(const COrderedBatches&) = delete;
    COrderedBatches& operator=(const COrderedBatches&) = delete;

    // True once index's batch has been read; false when its read threw (or
    // Stop came first, or there is no such index).
    bool WaitFor(size_t index) { return WaitFor(index, {}); }
    // The same; while it waits, giveUp is asked every 20 ms, and true from
    // it ends the wait with false.
    bool WaitFor(size_t index, const std::function<bool()>& giveUp) {
        Shared& s = *m_shared;
        const auto at = std::upper_bound(s.ends.begin(), s.ends.end(), index);
        if (at == s.ends.end()) return false;
        const size_t b = static_cast<size_t>(at - s.ends.begin());
        if (!m_pool) {
            if (s.state[b] == kQueued && !s.stop) {
                s.state[b] = kRunning;
                s.state[b] = ReadBatch(s, b) ? kDone : kFailed;
            }
            return s.state[b] == kDone;
        }
        std::unique_lock<std::mutex> lock(s.mutex);
        for (;;) {
            if (s.state[b] == kDone || s.state[b] == kFailed || s.stop) return s.state[b] == kDone;
            if (!giveUp) {
                s.changed.wait(lock);
                continue;
            }
            if (s.changed.wait_for(lock, std::chrono::milliseconds(20)) == std::cv_status::timeout) {
                lock.unlock();
                if (giveUp()) return false;
                lock.lock();
            }
        }
    }

    // No batch is read from now on; waits for the reads that run.
    void Stop() {
        Shared& s = *m_shared;
        std::unique_lock<std::mutex> lock(s.mutex);
        s.stop = true;
        s.changed.wait(lock, [&] { return s.running == 0; });
    }

private:
    enum : uint8_t { kQueued, kRunning, kDone, kFailed };

    // What the tasks hold: they may be started (and end at once) after the
    // object has gone.
    struct Shared {
        std::vector<size_t> ends;
        Read read;
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<uint8_t> state;  // under mutex when there is a pool
        size_t running = 0;          // reads under way, under mutex
        bool stop = false;           // under mutex
    };

    static bool ReadBatch(Shared& s, size_t b) {
        try {
            s.read(b == 0 ? 0 : s.ends[b - 1], s.ends[b]);
            return true;
        } catch (...) {
            return false;
        }
    }

    static void Run(Shared& s, size_t b) {
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.stop) return;
            s.state[b] = kRunning;
            ++s.running;
        }
        const bool read = ReadBatch(s, b);
        std::lock_guard<std::mutex> lock(s.mutex);
        s.state[b] = read ? kDone : kFailed;
        --s.running;
        s.changed.notify_all();
    }

    std::shared_ptr<Shared> m_shared;
    CWorkerPool* m_pool;
};

// Runs work over 0 .. count-1 on the pool in batches of at most batch
// indices and returns once all have run; a batch that failed there is run
// again on this thread (work must give the same for a range run twice).
inline void RunInBatches(CWorkerPool* pool, size_t count, size_t batch,
                         const std::function<void(size_t begin, size_t end)>& work) {
    const std::vector<size_t> ends = COrderedBatches::Cut(count, batch);
    COrderedBatches batches(pool, ends, work);
    for (size_t b = 0; b < ends.size(); ++b)
        if (!batches.WaitFor(ends[b] - 1)) work(b == 0 ? 0 : ends[b - 1], ends[b]);
}

// Work over 0 .. count-1 run through RunInBatches on a pool of its own
// while this lives. With one thread there is no pool and Ranges() is
// empty: the caller does the work in order itself.
class CBatchRanges {
public:
    using Fn = std::function<void(size_t count, const std::function<void(size_t begin, size_t end)>& work)>;

    CBatchRanges(unsigned threads, size_t batch) {
        if (threads <= 1) return;
        m_pool = std::make_unique<CWorkerPool>(threads);
        m_ranges = [pool = m_pool.get(), batch](size_t count, const std::function<void(size_t, size_t)>& work) {
            RunInBatches(pool, count, batch, work);
        };
    }
    const Fn& Ranges() const { return m_ranges; }

private:
    std::unique_ptr<CWorkerPool> m_pool;
    Fn m_ranges;
};
