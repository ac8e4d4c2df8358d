#pragma once
// A ring buffer of the literal bytes of queued adds. A span is a pointer
// into the ring and a length; spans are released oldest-first or
// newest-first.

#include "diff/EngineBuffer.h"

#include <cstdint>

class CDiffWriteWindow;

struct RingSpan {
    uint8_t* data = nullptr;
    uint32_t length = 0;
    bool empty() const { return data == nullptr || length == 0; }
};

class CAddDataRing : public CEngineBuffer {
public:
    void OnBufferChanged() override { Reset(); }
    void Swap(CEngineBuffer& other) override;

    // Copies n bytes in; false (and an empty span) when they do not fit.
    bool Store(RingSpan& span, const uint8_t* bytes, uint32_t n);
    // Writes the first n bytes of the span; false when short.
    bool WriteTo(const RingSpan& span, CDiffWriteWindow& writer, uint32_t n);
    // Frees the newest or the oldest span; any other span stays stored.
    bool Release(const RingSpan& span);
    void Reset();

    uint32_t Stored() const { return m_valid; }
    uint32_t FreeBytes() const { return m_capacity - m_valid; }

private:
    uint8_t* Wrap(uint8_t* p) const { return p >= m_buffer + m_capacity ? p - m_capacity : p; }

    uint8_t* m_read = nullptr;
    uint8_t* m_write = nullptr;
};
