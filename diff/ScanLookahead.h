#pragma once
// The scan's index lookups done ahead by worker threads. The target
// positions are cut into chunks; each worker takes the next chunk and lists
// the positions whose checksum hits the index, and the scan takes the
// chunks in order. A lookup depends only on the target bytes and the
// index, neither of which the scan changes, so the list holds exactly the
// hits that a scan rolling one position at a time would find.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct ScanHit {
    uint32_t position;
    uint32_t offset;
};

class CScanLookahead {
public:
    // Lists the hits of positions [first, end) in order into hits (cleared
    // by the caller).
    using Lookup = std::function<void(uint32_t first, uint32_t end, std::vector<ScanHit>& hits)>;

    CScanLookahead() = default;
    ~CScanLookahead() { Stop(); }
    CScanLookahead(const CScanLookahead&) = delete;
    CScanLookahead& operator=(const CScanLookahead&) = delete;

    // Starts up to `workers` threads over positions [0, count) in chunks of
    // `chunk` positions, at most `depth` chunks ahead of the one taken last.
    // False when no thread could be started.
    bool Start(uint32_t count, uint32_t chunk, unsigned workers, unsigned depth, Lookup lookup);
    // The hits of chunk k in position order, once a worker has listed them.
    // Chunks are taken in increasing order; taking one gives back every
    // chunk before it. Positions below `needed` will not be asked for:
    // chunks wholly below it are passed over unlisted.
    const std::vector<ScanHit>& Take(uint32_t k, uint32_t needed);
    // Ends the workers (also when a chunk is still being listed).
    void Stop();

    uint32_t ChunkSize() const { return m_chunk; }
    uint32_t ChunkCount() const { return m_chunks; }

private:
    struct Slot {
        std::vector<ScanHit> hits;
        int64_t done = -1;  // the chunk whose hits it holds
    };
    void Run();

    Lookup m_lookup;
    std::vector<std::thread> m_threads;
    std::vector<Slot> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_workReady;  // a slot came free, or stop
    std::condition_variable m_chunkDone;
    uint32_t m_count = 0, m_chunk = 0, m_chunks = 0;
    uint32_t m_next = 0;      // next chunk to hand out
    uint32_t m_released = 0;  // chunks below this are given back
    uint32_t m_needed = 0;    // positions below this are not needed
    bool m_stop = false;
};
