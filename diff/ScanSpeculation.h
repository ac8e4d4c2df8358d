#pragma once
// The scan's work done ahead by worker threads along a guessed path. The
// target positions are cut into chunks; a worker walks a chunk from its
// first position as the scan would if every copy it finds were taken
// (looking each position up, extending every hit both ways, stepping past
// the copies that pay) and lists what it found. The scan, reaching the
// chunk, follows that list wherever its own path meets the worker's and
// walks the rest itself. Lookups and extensions depend only on the target,
// the source and the index, none of which the scan changes.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A position of the path that the index holds: the positions from `from`
// up to `position` were walked, and only `position` hit, at source
// `offset`, with `forward` equal bytes from there and `backward` before.
// A walk compares only a little past its own positions: where it stopped
// early, the count is marked as at least that.
struct PathHit {
    static constexpr uint32_t kForwardAtLeast = 1, kBackwardAtLeast = 2;
    uint32_t from;
    uint32_t position;
    uint32_t offset;
    uint32_t forward;
    uint32_t backward;
    uint32_t flags;
};

// A walk over positions [first, end): the hits in order, and the positions
// from `tailFrom` up to end, walked without a hit (none when the walk left
// by a copy past the end).
struct ScanPath {
    std::vector<PathHit> hits;
    uint32_t tailFrom = 0;
};

class CScanSpeculation {
public:
    // Walks positions [first, end) into path.
    using Walk = std::function<void(uint32_t first, uint32_t end, ScanPath& path)>;

    CScanSpeculation() = default;
    ~CScanSpeculation() { Stop(); }
    CScanSpeculation(const CScanSpeculation&) = delete;
    CScanSpeculation& operator=(const CScanSpeculation&) = delete;

    // Starts up to `workers` threads over positions [0, count) in chunks of
    // `chunk` positions, walking chunks up to `depth` - 1 ahead of the one
    // the scan is in. False when no thread could be started.
    bool Start(uint32_t count, uint32_t chunk, unsigned workers, unsigned depth, Walk walk);
    // The scan is in chunk k (never less than before): the walk of chunk k
    // by a worker, once it is done, or null when no worker took it.
    const ScanPath* Take(uint32_t k);
    void Stop();

    uint32_t ChunkSize() const { return m_chunk; }
    uint32_t ChunkCount() const { return m_chunks; }

private:
    struct Slot {
        ScanPath path;
        int64_t chunk = -1;  // the chunk it holds or is walking
        bool busy = false;
        bool held = false;  // its hits count in m_held
    };
    // Hits held for chunks the scan has not passed: beyond this, workers
    // walk only the chunk right after the scan's, so memory stays bounded
    // whatever the data.
    static constexpr size_t kHeldLimit = size_t(1) << 18;
    void Release(Slot& slot);
    void Run();

    Walk m_walk;
    std::vector<std::thread> m_threads;
    std::vector<Slot> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_workReady;  // the scan moved, a slot came free, or stop
    std::condition_variable m_chunkDone;
    uint32_t m_count = 0, m_chunk = 0, m_chunks = 0;
    uint32_t m_next = 0;      // lowest chunk not handed out
    uint32_t m_frontier = 0;  // the scan's chunk
    size_t m_held = 0;
    bool m_stop = false;
};
