/*
 * Serves pointers to file bytes out of one block of memory, reloading it from the file when the
 * wanted offset lies outside. The block holds the file's bytes from m_start for m_valid bytes, and
 * the lookups differ mainly in where they place a reload around the offset. A file must be
 * attached and the buffer must have memory before a load can succeed. A returned pointer holds
 * only until the next load, which overwrites the same memory.
 */
#include "diff/DiffFileWindow.h"

#include "diff/DiffEngineFile.h"

#include <cstdio>
#include <utility>

void CDiffFileWindow::OnBufferChanged() {
    m_valid = 0;
    m_start = 0;
}

void CDiffFileWindow::Swap(CEngineBuffer& other) {
    auto& o = static_cast<CDiffFileWindow&>(other);
    SwapBase(o);
    std::swap(m_file, o.m_file);
    std::swap(m_handleId, o.m_handleId);
    std::swap(m_start, o.m_start);
    std::swap(m_fileSize, o.m_fileSize);
}

void CDiffFileWindow::AttachReader(CDiffEngineFile* file) {
    // The loaded bytes survive a repeated attach only when both the object and its handle id are
    // unchanged; comparing the pointer alone would miss an object whose id has changed.
    if (!file || file != m_file || file->HandleId() != m_handleId) Invalidate();
    m_file = file;
    m_handleId = file ? file->HandleId() : 0;
    m_fileSize = file ? file->GetSize32() : 0;
    if (file && file->IsUnbuffered())
        SetAligned(true, file->GetSectorSize());
    else
        SetAligned(false);
}

void CDiffFileWindow::DetachReader() {
    m_file = nullptr;
    m_handleId = 0;
    m_fileSize = 0;
    Invalidate();
}

bool CDiffFileWindow::Load(uint32_t from) {
    if (!m_file || !m_buffer || m_capacity == 0) return false;
    if (m_aligned) from = static_cast<uint32_t>(AlignDown(from));
    // Emptied before the seek, so that a failure leaves an empty window and not old bytes under a
    // new start.
    m_valid = 0;
    m_start = from;
    if (m_file->Seek(from, SEEK_SET) < 0) return false;
    uint32_t want = m_capacity;
    if (!m_aligned && uint64_t(from) + want > m_fileSize) want = m_fileSize - from;
    uint32_t got = 0;
    while (got < want) {
        uint32_t r = m_file->Read(m_buffer + got, want - got);
        if (r == 0) break;
        got += r;
        if (m_aligned && got % m_file->GetSectorSize()) break;  // end of file
    }
    m_valid = got;
    return true;
}

bool CDiffFileWindow::SetLoaded(uint32_t start, uint32_t valid) {
    if (!m_file || !m_buffer || valid > m_capacity || uint64_t(start) + valid > m_fileSize) return false;
    m_start = start;
    m_valid = valid;
    return true;
}

const uint8_t* CDiffFileWindow::DataAt(uint32_t offset) {
    if (!m_file || offset >= m_fileSize) return nullptr;
    if (const uint8_t* p = ItemAt(offset)) return p;
    if (!Load(offset)) return nullptr;
    return ItemAt(offset);
}

const uint8_t* CDiffFileWindow::BlockAt(uint32_t offset, uint32_t n) {
    if (!m_file || offset >= m_fileSize) return nullptr;
    uint64_t want = n < m_capacity ? n : m_capacity;
    if (uint64_t(offset) + want > m_fileSize) want = m_fileSize - offset;
    if (offset >= m_start && uint64_t(offset) + want <= End()) return m_buffer + (offset - m_start);
    if (!Load(offset)) return nullptr;
    if (offset < m_start || uint64_t(offset) + want > End()) {
        // Aligned loads start before offset; when that leaves too little,
        // nothing more can be done with this capacity.
        return ItemAt(offset);
    }
    return m_buffer + (offset - m_start);
}

const uint8_t* CDiffFileWindow::DataBefore(uint32_t offset) {
    if (!m_file || offset >= m_fileSize) return nullptr;
    if (const uint8_t* p = ItemAt(offset)) return p;
    // Places the load so that the bytes before offset come in with it, which suits backward scans.
    // With capacity 4096 and offset 9999, end is 10000 and the load starts at 5904; with 512-byte
    // sectors end becomes 10240 and the start 6144.
    uint64_t end = uint64_t(offset) + 1;
    if (m_aligned) end = AlignUp(end);
    uint64_t from = end > m_capacity ? end - m_capacity : 0;
    if (!Load(static_cast<uint32_t>(from))) return nullptr;
    return ItemAt(offset);
}
