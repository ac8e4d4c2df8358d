/*
 * Collects appended text in m_tail and moves it to a scratch file when it reaches the part size.
 * Reading back delivers the spooled bytes first and the tail last, which restores the order of
 * appending. Once a write fails, m_inMemory keeps later text in the tail.
 */
#include "core/SpooledText.h"

#include "platform/HostFile.h"
#include "platform/TempFiles.h"

#include <algorithm>
#include <unistd.h>
#include <vector>

CSpooledText::~CSpooledText() {
    if (m_fd >= 0) close(m_fd);
}

CSpooledText& CSpooledText::operator+=(std::string_view text) {
    m_tail += text;
    // The whole tail goes out, not just one part: with a part size of 4, appending "abcdef" to an
    // empty text spools all six bytes.
    if (m_tail.size() >= m_part && !m_inMemory) Spool();
    return *this;
}

void CSpooledText::Spool() {
    if (m_fd < 0) m_fd = qv::platform::OpenScratchFile();
    // After a write cut short nothing more is written: only the bytes
    // counted as spooled are ever read back.
    if (m_fd < 0 || !qv::platform::WriteAll(m_fd, m_tail.data(), m_tail.size())) {
        m_inMemory = true;
        return;
    }
    m_spooled += m_tail.size();
    m_tail.clear();
}

void CSpooledText::clear() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_inMemory = false;
    m_spooled = 0;
    m_tail.clear();
    m_tail.shrink_to_fit();
}

bool CSpooledText::ForEachPiece(const std::function<bool(std::string_view)>& sink) const {
    if (m_spooled) {
        std::vector<char> buffer(static_cast<size_t>(std::min<uint64_t>(m_spooled, kDefaultPart)));
        for (uint64_t at = 0; at < m_spooled;) {
            // With 2.5 MiB spooled, the reads are 1 MiB, 1 MiB and 0.5 MiB.
            const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), m_spooled - at));
            const ssize_t got = qv::platform::ReadFullAt(m_fd, buffer.data(), want, at);
            if (got != static_cast<ssize_t>(want)) return false;
            if (!sink(std::string_view(buffer.data(), want))) return false;
            at += want;
        }
    }
    // The sink gets this call even when the tail is empty, so an empty text yields one empty
    // piece.
    return sink(m_tail);
}

std::string CSpooledText::str() const {
    std::string out;
    out.reserve(size());
    ForEachPiece([&out](std::string_view piece) {
        out += piece;
        return true;
    });
    return out;
}
