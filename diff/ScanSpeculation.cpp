#include "diff/ScanSpeculation.h"

#include <algorithm>
#include <system_error>

bool CScanSpeculation::Start(uint32_t count, uint32_t chunk, unsigned workers, unsigned depth, Walk walk) {
    Stop();
    if (count == 0 || chunk == 0 || workers == 0) return false;
    m_walk = std::move(walk);
    m_count = count;
    m_chunk = chunk;
    m_chunks = static_cast<uint32_t>((uint64_t(count) + chunk - 1) / chunk);
    m_next = 1;  // the scan starts in chunk 0
    m_frontier = 0;
    m_held = 0;
    m_stop = false;
    if (depth < 2) depth = 2;
    m_slots.assign(depth, Slot{});
    for (unsigned w = 0; w < workers; ++w) {
        try {
            m_threads.emplace_back(&CScanSpeculation::Run, this);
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

void CScanSpeculation::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_workReady.notify_all();
    for (std::thread& t : m_threads) t.join();
    m_threads.clear();
    m_slots.clear();
}

void CScanSpeculation::Run() {
    const uint32_t depth = static_cast<uint32_t>(m_slots.size());
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Chunks the scan has reached are its own; a chunk's slot is free
        // once no worker walks the chunk before it in that slot. The slot
        // of the scan's chunk is never taken: the scan may be reading it.
        m_workReady.wait(lock, [&] {
            if (m_stop) return true;
            if (m_next <= m_frontier) m_next = m_frontier + 1;
            return m_next < m_chunks && m_next < m_frontier + depth && !m_slots[m_next % depth].busy &&
                   (m_held < kHeldLimit || m_next == m_frontier + 1);
        });
        if (m_stop) return;
        const uint32_t k = m_next++;
        Slot& slot = m_slots[k % depth];
        Release(slot);
        // A slot keeps what it grew to only while that stays small.
        if (slot.path.hits.capacity() > 1024) std::vector<PathHit>().swap(slot.path.hits);
        slot.chunk = k;
        slot.busy = true;
        const uint32_t first = k * m_chunk;
        const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(first) + m_chunk, m_count));
        lock.unlock();
        bool walked = true;
        try {
            m_walk(first, end, slot.path);
        } catch (...) {
            // No memory for the hits: the chunk is left to the scan.
            walked = false;
        }
        lock.lock();
        slot.busy = false;
        if (!walked) {
            slot.chunk = -1;
            slot.path.hits.clear();
            m_chunkDone.notify_all();
            m_workReady.notify_all();
            continue;
        }
        slot.held = true;
        m_held += slot.path.hits.size();
        m_chunkDone.notify_all();
        m_workReady.notify_all();
    }
}

void CScanSpeculation::Release(Slot& slot) {
    if (!slot.held) return;
    m_held -= slot.path.hits.size();
    slot.held = false;
}

const ScanPath* CScanSpeculation::Take(uint32_t k) {
    Slot& slot = m_slots[k % m_slots.size()];
    std::unique_lock<std::mutex> lock(m_mutex);
    if (k > m_frontier) {
        m_frontier = k;
        for (Slot& s : m_slots)
            if (s.held && s.chunk < int64_t(k)) Release(s);
        m_workReady.notify_all();
    }
    if (slot.chunk != int64_t(k)) return nullptr;
    m_chunkDone.wait(lock, [&] { return !slot.busy; });
    // A walk that failed gave its chunk up.
    return slot.chunk == int64_t(k) ? &slot.path : nullptr;
}
