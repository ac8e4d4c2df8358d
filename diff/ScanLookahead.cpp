/*
 * Passes index hits from worker threads to one scan through a fixed ring of slots. Run hands out
 * chunk numbers under m_mutex, calls the lookup unlocked and marks the slot done. Take waits for
 * that mark and, by raising m_released, lets workers reuse older slots.
 */
#include "diff/ScanLookahead.h"

#include <algorithm>
#include <system_error>

bool CScanLookahead::Start(uint32_t count, uint32_t chunk, unsigned workers, unsigned depth, Lookup lookup) {
    Stop();
    if (count == 0 || chunk == 0 || workers == 0) return false;
    m_lookup = std::move(lookup);
    m_count = count;
    m_chunk = chunk;
    // Rounds up in 64 bits: 1000 positions in chunks of 300 give 1299 / 300 = 4 chunks, the last
    // one [900, 1000).
    m_chunks = static_cast<uint32_t>((uint64_t(count) + chunk - 1) / chunk);
    m_next = m_released = m_needed = 0;
    m_stop = false;
    if (depth < workers) depth = workers;
    m_slots.assign(depth, Slot{});
    // Slot s holds chunk s + n * depth; before the first it stands as done
    // with the one before.
    for (unsigned s = 0; s < depth; ++s) {
        m_slots[s].done = int64_t(s) - int64_t(depth);
        m_slots[s].hits.reserve(chunk < 4096 ? chunk : 4096);
    }
    for (unsigned w = 0; w < workers; ++w) {
        try {
            m_threads.emplace_back(&CScanLookahead::Run, this);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (m_threads.empty()) {
        m_slots.clear();
        return false;
    }
    return true;
}

void CScanLookahead::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_workReady.notify_all();
    // Workers fill their slots without the lock, so they must have ended before m_slots is
    // cleared.
    for (std::thread& t : m_threads) t.join();
    m_threads.clear();
    m_slots.clear();
}

void CScanLookahead::Run() {
    const uint32_t depth = static_cast<uint32_t>(m_slots.size());
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // The next chunk's slot is free once the scan has given it back and
        // the chunk before in that slot is listed.
        m_workReady.wait(lock, [&] {
            return m_stop || (m_next < m_chunks && m_next < m_released + depth &&
                              m_slots[m_next % depth].done == int64_t(m_next) - int64_t(depth));
        });
        if (m_stop) return;
        const uint32_t k = m_next++;
        const uint32_t first = k * m_chunk;
        const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(first) + m_chunk, m_count));
        // With chunks of 100 and m_needed at 250, chunks 0 and 1 are passed over and chunk 2 is
        // listed. A passed chunk is still marked done, or its slot would never move on.
        const bool passOver = end <= m_needed;
        Slot& slot = m_slots[k % depth];
        lock.unlock();
        slot.hits.clear();
        if (!passOver) m_lookup(first, end, slot.hits);
        lock.lock();
        slot.done = k;
        m_chunkDone.notify_all();
        m_workReady.notify_all();
    }
}

// The reference stays valid until a later chunk is taken: chunk k + depth, next in this slot,
// needs m_released above k.
const std::vector<ScanHit>& CScanLookahead::Take(uint32_t k, uint32_t needed) {
    Slot& slot = m_slots[k % m_slots.size()];
    std::unique_lock<std::mutex> lock(m_mutex);
    if (needed > m_needed) m_needed = needed;
    if (k > m_released) {
        m_released = k;
        m_workReady.notify_all();
    }
    m_chunkDone.wait(lock, [&] { return slot.done == int64_t(k); });
    return slot.hits;
}
