#pragma once
// A write window that gathers output in memory and writes it to its file
// when full or flushed; unbuffered files get sector-sized writes and their
// exact length at the final flush.

#include "diff/EngineBuffer.h"

#include <cstdint>

class CDiffEngineFile;
class CDiffFileWindow;
class CDiffProgress;

class CDiffWriteWindow : public CEngineBuffer {
public:
    void OnBufferChanged() override;
    void Swap(CEngineBuffer& other) override;

    // Notes the file; position 0, empty buffer, logical end = file size.
    void AttachWriter(CDiffEngineFile* file);
    void DetachWriter();
    CDiffEngineFile* File() const { return m_file; }
    // Flushes, moves to position 0 and empties the buffer.
    bool ResetWriter();
    bool Seek(uint64_t position);
    // Appends n bytes; the bytes accepted (fewer when a flush failed).
    uint32_t Write(const void* bytes, uint32_t n);
    bool Flush();
    // Appends n bytes read through a read window / straight from a buffered
    // file; progress (may be null) advances with them. The bytes copied; 0
    // when a report was refused.
    uint32_t CopyFromWindow(CDiffFileWindow& reader, uint32_t offset, uint32_t n, CDiffProgress* progress);
    uint32_t CopyFromFile(CDiffEngineFile& file, uint32_t offset, uint32_t n, CDiffProgress* progress);

    uint64_t Position() const { return m_bufferPos + m_writePtr; }
    uint64_t LogicalEnd() const { return m_logicalEnd; }
    void SetLogicalEnd(uint64_t end) { m_logicalEnd = end; }
    uint64_t HighestSize() const { return m_highest; }
    bool Failed() const { return m_failed; }

private:
    bool WriteOut(uint32_t len);

    CDiffEngineFile* m_file = nullptr;
    uint64_t m_bufferPos = 0;
    uint32_t m_writePtr = 0;
    uint64_t m_logicalEnd = 0;
    uint64_t m_highest = 0;
    bool m_failed = false;
};
