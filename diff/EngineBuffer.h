#pragma once
// Base of the engine's windows: a block of memory with a capacity rounded
// to an alignment, either its own (system pages or heap) or attached from
// the engine's committed memory.

#include <cstdint>

class CEngineBuffer {
public:
    CEngineBuffer() = default;
    virtual ~CEngineBuffer();
    CEngineBuffer(const CEngineBuffer&) = delete;
    CEngineBuffer& operator=(const CEngineBuffer&) = delete;

    // Called when new memory is attached; windows reset their position.
    virtual void OnBufferChanged() {}
    // Exchanges every field with another buffer of the same kind.
    virtual void Swap(CEngineBuffer& other);

    // capacity = n rounded up to the alignment; own memory is reallocated
    // when the capacity changes.
    bool SetSize(uint32_t n);
    uint32_t SizeFor(uint32_t n) const;
    // Works in the given memory from now on (not owned).
    bool Attach(uint8_t* memory);
    // Obtains own memory of the capacity and attaches it.
    bool Allocate();
    // Forgets the memory (frees it when owned).
    void Detach();

    void SetAlignment(uint32_t a);
    // Aligned mode uses the given sector size; off restores alignment 4.
    void SetAligned(bool on, uint32_t sector = 0);
    bool IsAligned() const { return m_aligned; }
    void SetUseSystemPages(bool on) { m_systemPages = on; }

    uint8_t* Buffer() const { return m_buffer; }
    uint32_t Capacity() const { return m_capacity; }
    uint32_t RequestedSize() const { return m_requested; }
    uint32_t ValidBytes() const { return m_valid; }
    uint32_t Alignment() const { return m_alignment; }
    bool OwnsMemory() const { return m_owns; }

    uint64_t AlignDown(uint64_t n) const;
    uint64_t AlignUp(uint64_t n) const;

protected:
    void SwapBase(CEngineBuffer& other);
    void FreeOwn();

    uint8_t* m_buffer = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_requested = 0;
    uint32_t m_valid = 0;
    uint32_t m_alignment = 4;
    bool m_aligned = false;
    bool m_owns = false;
    bool m_systemPages = true;
    uint32_t m_ownSize = 0;
};
