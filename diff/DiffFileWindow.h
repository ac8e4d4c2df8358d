#pragma once
// A read window that slides over a file: pointers into the window's
// memory, loading it from the file when the wanted bytes are not there.

#include "diff/EngineBuffer.h"

#include <cstdint>

class CDiffEngineFile;

class CDiffFileWindow : public CEngineBuffer {
public:
    void OnBufferChanged() override;
    void Swap(CEngineBuffer& other) override;

    // Notes the file and its size; an unbuffered file puts the window in
    // aligned mode with its sector size.
    void AttachReader(CDiffEngineFile* file);
    void DetachReader();
    CDiffEngineFile* File() const { return m_file; }
    uint32_t FileSize() const { return m_fileSize; }

    // The byte at offset, loading the window when needed; null past the end
    // of the file or when the read fails.
    const uint8_t* DataAt(uint32_t offset);
    // Pointer to offset with min(n, capacity) bytes from it in the window
    // (fewer only at the end of the file).
    const uint8_t* BlockAt(uint32_t offset, uint32_t n);
    // The byte at offset, loading the window so that it ends at offset (or,
    // aligned, on the sector boundary after it).
    const uint8_t* DataBefore(uint32_t offset);
    // The byte at offset when it is in the current data; no loading.
    const uint8_t* ItemAt(uint32_t offset) const {
        return offset >= m_start && offset - m_start < m_valid ? m_buffer + (offset - m_start) : nullptr;
    }

    uint32_t Start() const { return m_start; }
    // One past the last valid byte, as a file offset.
    uint64_t End() const { return uint64_t(m_start) + m_valid; }
    // Forgets the contents.
    void Invalidate() { m_valid = 0; m_start = 0; }
    // Loads the window from the given offset (rounded down when aligned).
    bool Load(uint32_t from);
    // Takes the bytes already in the window's memory as the file's bytes
    // [start, start + valid), as a load from start left them; false (and
    // nothing changes) when they do not fit the window or the file.
    bool SetLoaded(uint32_t start, uint32_t valid);

private:
    CDiffEngineFile* m_file = nullptr;
    uint64_t m_handleId = 0;
    uint32_t m_start = 0;
    uint32_t m_fileSize = 0;
};
