/*
 * Reading, writing and seeking share one position over a string of bytes. Position and length
 * change independently, so the position may lie past the end: Read then gives 0, and Write first
 * resizes the string to reach it.
 */
#include "core/MemFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

int64_t CMemFile::Read(void* data, size_t count) {
    if (m_pos >= m_data.size() || count == 0) return 0;
    size_t n = std::min(count, m_data.size() - m_pos);
    std::memcpy(data, m_data.data() + m_pos, n);
    m_pos += n;
    return static_cast<int64_t>(n);
}

bool CMemFile::Write(const void* data, size_t count) {
    if (count == 0) return true;
    // Keeps m_pos + count from wrapping to a small number, which would skip the resize and let the
    // copy run outside the string.
    if (count > std::numeric_limits<size_t>::max() - m_pos) return false;
    try {
        if (m_pos + count > m_data.size()) m_data.resize(m_pos + count);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    std::memcpy(m_data.data() + m_pos, data, count);
    m_pos += count;
    return true;
}

bool CMemFile::Seek(int64_t offset, SeekFrom from) {
    int64_t base = from == begin ? 0 : from == current ? static_cast<int64_t>(m_pos)
                                                       : static_cast<int64_t>(m_data.size());
    // With 10 bytes held, -3 from the end gives position 7, while -11 would give -1 and is refused
    // with the position unchanged.
    if ((offset < 0 && base + offset < 0) ||
        (offset > 0 && offset > std::numeric_limits<int64_t>::max() - base)) {
        return false;
    }
    m_pos = static_cast<size_t>(base + offset);
    return true;
}

bool CMemFile::SetLength(uint64_t length) {
    try {
        m_data.resize(static_cast<size_t>(length));
    } catch (...) {
        return false;
    }
    return true;
}

std::string CMemFile::Detach() {
    std::string out = std::move(m_data);
    // A moved-from string has unspecified content, so only this makes the file reliably empty.
    m_data.clear();
    m_pos = 0;
    return out;
}
