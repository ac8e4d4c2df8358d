/*
 * Manages the memory behind a window, either owned or borrowed, with a capacity rounded to the
 * alignment. The size is set first; then the buffer allocates that much or is given a block, which
 * must hold at least the capacity. Resizing owned memory replaces it and loses the contents, while
 * for borrowed memory only the recorded capacity changes. New memory empties the buffer and calls
 * OnBufferChanged, so that derived windows reset their positions.
 */
#include "diff/EngineBuffer.h"

#include "platform/AddressSpace.h"

#include <cstdlib>
#include <utility>

CEngineBuffer::~CEngineBuffer() { FreeOwn(); }

void CEngineBuffer::FreeOwn() {
    if (m_owns && m_buffer) {
        if (m_systemPages)
            qv::platform::FreePages(m_buffer, m_ownSize);
        else
            std::free(m_buffer);
    }
    // A borrowed pointer is left in place; Attach and Detach replace it themselves.
    if (m_owns) m_buffer = nullptr;
    m_owns = false;
    m_ownSize = 0;
}

void CEngineBuffer::SwapBase(CEngineBuffer& o) {
    std::swap(m_buffer, o.m_buffer);
    std::swap(m_capacity, o.m_capacity);
    std::swap(m_requested, o.m_requested);
    std::swap(m_valid, o.m_valid);
    std::swap(m_alignment, o.m_alignment);
    std::swap(m_aligned, o.m_aligned);
    std::swap(m_owns, o.m_owns);
    std::swap(m_systemPages, o.m_systemPages);
    std::swap(m_ownSize, o.m_ownSize);
}

void CEngineBuffer::Swap(CEngineBuffer& other) { SwapBase(other); }

uint64_t CEngineBuffer::AlignUp(uint64_t n) const {
    if (m_alignment == 0) return n;
    uint64_t r = n % m_alignment;
    return r ? n + (m_alignment - r) : n;
}

uint64_t CEngineBuffer::AlignDown(uint64_t n) const {
    if (m_alignment == 0) return n;
    return n - n % m_alignment;
}

uint32_t CEngineBuffer::SizeFor(uint32_t n) const {
    uint64_t c = AlignUp(n);
    // Rounding up can pass 32 bits: 0xFFFFFFFF at alignment 4 would be 0x100000000, so 0xFFFFFFFC
    // is used.
    return c > 0xFFFFFFFFull ? static_cast<uint32_t>(AlignDown(0xFFFFFFFFull)) : static_cast<uint32_t>(c);
}

bool CEngineBuffer::SetSize(uint32_t n) {
    m_requested = n;
    uint32_t cap = SizeFor(n);
    if (cap != m_capacity && m_owns) {
        // The old block goes before the new one is obtained, so a failed allocation leaves no
        // memory at all.
        FreeOwn();
        m_capacity = cap;
        m_valid = 0;
        return cap == 0 || Allocate();
    }
    m_capacity = cap;
    if (m_valid > m_capacity) m_valid = 0;
    return true;
}

bool CEngineBuffer::Attach(uint8_t* memory) {
    FreeOwn();
    m_buffer = memory;
    m_valid = 0;
    OnBufferChanged();
    return memory != nullptr;
}

bool CEngineBuffer::Allocate() {
    FreeOwn();
    uint8_t* p = nullptr;
    if (m_capacity > 0) {
        if (m_systemPages)
            p = static_cast<uint8_t*>(qv::platform::AllocatePages(m_capacity));
        else
            p = static_cast<uint8_t*>(std::malloc(m_capacity));
    }
    if (!p) return false;
    m_buffer = p;
    m_owns = true;
    m_ownSize = m_capacity;
    m_valid = 0;
    OnBufferChanged();
    return true;
}

void CEngineBuffer::Detach() {
    FreeOwn();
    m_buffer = nullptr;
    m_valid = 0;
    OnBufferChanged();
}

void CEngineBuffer::SetAlignment(uint32_t a) { m_alignment = a; }

void CEngineBuffer::SetAligned(bool on, uint32_t sector) {
    // The capacity is not rounded again here; the new alignment takes effect at the next SetSize.
    m_aligned = on && sector > 1;
    m_alignment = m_aligned ? sector : 4;
}
