/*
 * Keeps byte runs in a circular buffer until they are written out. Store copies a run in behind
 * the newest one and hands back a span, which WriteTo sends to a writer. Release takes a span off
 * either end only, so the stored bytes stay one contiguous, possibly wrapping, stretch.
 */
#include "diff/AddDataRing.h"

#include "diff/DiffWriteWindow.h"

#include <cstring>
#include <utility>

// The cast needs other to be a CAddDataRing as well.
void CAddDataRing::Swap(CEngineBuffer& other) {
    auto& o = static_cast<CAddDataRing&>(other);
    SwapBase(o);
    std::swap(m_read, o.m_read);
    std::swap(m_write, o.m_write);
}

void CAddDataRing::Reset() {
    m_valid = 0;
    m_read = nullptr;
    m_write = m_buffer;
}

bool CAddDataRing::Store(RingSpan& span, const uint8_t* bytes, uint32_t n) {
    span = RingSpan{};
    if (!bytes || n == 0 || !m_buffer || n > FreeBytes()) return false;
    if (!m_write) m_write = m_buffer;
    uint8_t* start = m_write;
    // With capacity 10, the write position at 8 and n = 5, 2 bytes go to the end, 3 to the start.
    uint32_t first = static_cast<uint32_t>(m_buffer + m_capacity - start);
    if (first > n) first = n;
    std::memcpy(start, bytes, first);
    if (n > first) std::memcpy(m_buffer, bytes + first, n - first);
    m_write = Wrap(start + n);
    if (!m_read) m_read = start;
    m_valid += n;
    span.data = start;
    span.length = n;
    return true;
}

bool CAddDataRing::WriteTo(const RingSpan& span, CDiffWriteWindow& writer, uint32_t n) {
    if (n == 0 || span.empty() || span.length < n) return false;
    uint32_t first = static_cast<uint32_t>(m_buffer + m_capacity - span.data);
    if (first > n) first = n;
    if (writer.Write(span.data, first) != first) return false;
    if (n > first && writer.Write(m_buffer, n - first) != n - first) return false;
    return true;
}

bool CAddDataRing::Release(const RingSpan& span) {
    if (span.empty() || span.length > m_valid) return false;
    if (Wrap(span.data + span.length) == m_write) {  // newest
        m_write = span.data;
        m_valid -= span.length;
        // Both pointers meet in an emptied ring, so the next Store starts a new oldest span there.
        if (m_valid == 0) m_read = m_write;
        return true;
    }
    if (span.data == m_read) {  // oldest
        m_read = Wrap(span.data + span.length);
        m_valid -= span.length;
        if (m_valid == 0) m_read = m_write;
        return true;
    }
    return false;
}
