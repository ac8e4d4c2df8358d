/*
 * Gathers output in memory and writes it to the file when the memory is full, when a seek leaves
 * the gathered range, or on request. The memory stands for the file from m_bufferPos on;
 * m_writePtr is where the next byte goes and m_valid is the end of the gathered bytes, and the two
 * differ after a seek backwards. Plain writes and both copy functions advance this state in the
 * same way, and a flush moves the window past what it wrote. Attaching or detaching a file drops
 * gathered bytes, so a flush must come first.
 */
#include "diff/DiffWriteWindow.h"

#include "diff/DiffEngineFile.h"
#include "diff/DiffFileWindow.h"
#include "diff/DiffProgress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

void CDiffWriteWindow::OnBufferChanged() {
    m_valid = 0;
    m_writePtr = 0;
}

void CDiffWriteWindow::Swap(CEngineBuffer& other) {
    auto& o = static_cast<CDiffWriteWindow&>(other);
    SwapBase(o);
    std::swap(m_file, o.m_file);
    std::swap(m_bufferPos, o.m_bufferPos);
    std::swap(m_writePtr, o.m_writePtr);
    std::swap(m_logicalEnd, o.m_logicalEnd);
    std::swap(m_highest, o.m_highest);
    std::swap(m_failed, o.m_failed);
}

void CDiffWriteWindow::AttachWriter(CDiffEngineFile* file) {
    m_file = file;
    m_bufferPos = 0;
    m_writePtr = 0;
    m_valid = 0;
    m_failed = false;
    // Starting from the present size keeps an existing file whole when only part of it is
    // overwritten, because Flush may cut the file to this length.
    m_logicalEnd = file ? file->GetSize() : 0;
    m_highest = m_logicalEnd;
    if (file && file->IsUnbuffered())
        SetAligned(true, file->GetSectorSize());
    else
        SetAligned(false);
}

void CDiffWriteWindow::DetachWriter() {
    m_file = nullptr;
    m_bufferPos = 0;
    m_writePtr = 0;
    m_valid = 0;
}

bool CDiffWriteWindow::WriteOut(uint32_t len) {
    if (len == 0) return true;
    if (!m_file || m_file->Seek(static_cast<int64_t>(m_bufferPos), SEEK_SET) < 0) return false;
    return m_file->Write(m_buffer, len) == len;
}

bool CDiffWriteWindow::Flush() {
    if (!m_file) return false;
    if (m_valid == 0) {
        m_writePtr = 0;
        return true;
    }
    bool ok;
    uint32_t advance = m_valid;
    if (m_aligned && m_alignment && m_valid % m_alignment) {
        // The last, partial sector: whole sectors go out directly, the rest
        // through the cache, so that the file never grows past its real
        // end (a size limit equal to it must hold); then the file is cut
        // back to its logical end.
        const uint32_t whole = static_cast<uint32_t>(AlignDown(m_valid));
        ok = WriteOut(whole);
        if (ok) {
            const uint32_t tail = m_valid - whole;
            // WriteOut returns without seeking when there is no whole sector, so the tail then
            // needs its own seek. With 512-byte sectors, 1300 bytes go out as 1024 and a tail of
            // 276, while 300 bytes are all tail.
            ok = (whole > 0 || m_file->Seek(static_cast<int64_t>(m_bufferPos), SEEK_SET) >= 0) &&
                 m_file->WriteTail(m_buffer + whole, tail) == tail;
        }
        if (ok) {
            uint64_t end = m_bufferPos + m_valid;
            if (end > m_highest) m_highest = end;
            ok = m_file->SetSize(m_logicalEnd);
        }
    } else {
        ok = WriteOut(m_valid);
        if (ok && m_bufferPos + m_valid > m_highest) m_highest = m_bufferPos + m_valid;
    }
    // The gathered bytes and the position stay as they were after a failure, and m_failed remains
    // set until ResetWriter or AttachWriter clears it.
    if (!ok) {
        m_failed = true;
        return false;
    }
    m_bufferPos += advance;
    m_valid = 0;
    m_writePtr = 0;
    return true;
}

bool CDiffWriteWindow::ResetWriter() {
    // The state is reset even when this flush fails; the bytes are then lost and only the result
    // tells.
    bool ok = Flush();
    m_bufferPos = 0;
    m_writePtr = 0;
    m_valid = 0;
    m_failed = false;
    if (m_file) m_file->Seek(0, SEEK_SET);
    return ok;
}

bool CDiffWriteWindow::Seek(uint64_t position) {
    if (position == Position()) return true;
    // Inside the gathered range only the pointer moves, and the bytes after it are still flushed
    // later. With the window at 1000 and 200 bytes gathered, a seek to 1100 just sets m_writePtr
    // to 100. The end itself is included, as that is where appending goes on.
    if (position >= m_bufferPos && position <= m_bufferPos + m_valid) {
        m_writePtr = static_cast<uint32_t>(position - m_bufferPos);
        return true;
    }
    if (!Flush()) return false;
    if (m_aligned) {
        // The window must start on a sector boundary: position 1300 with 512-byte sectors gives a
        // start of 1024 and a pointer of 276.
        uint64_t start = AlignDown(position);
        m_bufferPos = start;
        m_writePtr = static_cast<uint32_t>(position - start);
        m_valid = 0;
        if (m_writePtr) {
            // Read the sector's existing bytes back so they survive.
            std::memset(m_buffer, 0, m_alignment);
            if (m_file->Seek(static_cast<int64_t>(start), SEEK_SET) >= 0) m_file->Read(m_buffer, m_alignment);
            // Counting the bytes ahead of the position as gathered makes the next flush write from
            // the sector's start.
            m_valid = m_writePtr;
        }
    } else {
        m_bufferPos = position;
        m_writePtr = 0;
        m_valid = 0;
    }
    return true;
}

uint32_t CDiffWriteWindow::Write(const void* bytes, uint32_t n) {
    if (!bytes || n == 0 || !m_buffer || m_capacity == 0) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t done = 0;
    while (done < n) {
        // Flushed only when another byte needs room, so a window filled exactly by the last byte
        // waits for the next call.
        if (m_writePtr >= m_capacity && !Flush()) return done;
        uint32_t room = m_capacity - m_writePtr;
        uint32_t k = std::min(room, n - done);
        std::memcpy(m_buffer + m_writePtr, p + done, k);
        m_writePtr += k;
        done += k;
        // Only ever raised here, so overwriting after a seek backwards does not drop the later
        // bytes.
        if (m_writePtr > m_valid) m_valid = m_writePtr;
        uint64_t pos = m_bufferPos + m_writePtr;
        if (pos > m_logicalEnd) m_logicalEnd = pos;
    }
    return done;
}

namespace {
// How many bytes may be copied before the next progress report is due.
uint32_t ChunkBeforeReport(const CDiffProgress* progress, uint32_t left) {
    if (!progress) return left;
    uint64_t due = progress->NextDue();
    // Stops a chunk exactly at the report position: at 900 with a report due at 1000, at most 100
    // bytes are copied. When the report is already due, one byte keeps the copy loop moving.
    uint64_t room = due > progress->position ? due - progress->position : 1;
    return room < left ? static_cast<uint32_t>(room) : left;
}
} // namespace

uint32_t CDiffWriteWindow::CopyFromWindow(CDiffFileWindow& reader, uint32_t offset, uint32_t n,
                                          CDiffProgress* progress) {
    uint32_t done = 0;
    while (done < n) {
        const uint8_t* p = reader.DataAt(offset + done);
        if (!p) break;
        // Limits the chunk to what the read window holds. With a window over bytes 0 to 4095, 500
        // bytes from 4000 are copied as 96, then 404 after a reload.
        uint64_t avail = reader.End() - (uint64_t(offset) + done);
        uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(avail, n - done));
        k = ChunkBeforeReport(progress, k);
        uint32_t w = Write(p, k);
        done += w;
        if (w < k) break;
        // After a refusal the bytes already copied stay in the window and the position is not
        // moved back, although the result is 0.
        if (progress && !progress->Report(progress->position + w)) return 0;
    }
    return done;
}

uint32_t CDiffWriteWindow::CopyFromFile(CDiffEngineFile& file, uint32_t offset, uint32_t n,
                                        CDiffProgress* progress) {
    // Reads go straight to m_writePtr with sizes set by the remaining room, which need not be
    // sector multiples, so an unbuffered source is turned away.
    if (file.IsUnbuffered() || !m_buffer) return 0;
    uint32_t done = 0;
    if (file.Seek(uint64_t(offset), SEEK_SET) < 0) return 0;
    while (done < n) {
        if (m_writePtr >= m_capacity && !Flush()) break;
        uint32_t k = std::min(m_capacity - m_writePtr, n - done);
        k = ChunkBeforeReport(progress, k);
        uint32_t r = file.Read(m_buffer + m_writePtr, k);
        // A short read still counts what arrived before the loop ends.
        m_writePtr += r;
        if (m_writePtr > m_valid) m_valid = m_writePtr;
        uint64_t pos = m_bufferPos + m_writePtr;
        if (pos > m_logicalEnd) m_logicalEnd = pos;
        done += r;
        if (r < k) break;
        if (progress && !progress->Report(progress->position + r)) return 0;
    }
    return done;
}
