/*
 * Collects match offsets in one forward scan; the case-insensitive form upper-cases both strings
 * and runs the same scan.
 */
#include "core/SubstringFinder.h"

#include "platform/WinPath.h"

void CSubstringFinder::FindAll(const std::string& text, const std::string& pattern, int maxCount) {
    // Swapping with an empty vector also releases the old storage, which clear() would keep.
    std::vector<int32_t>().swap(m_positions);
    if (pattern.empty()) return;
    size_t pos = 0;
    while ((pos = text.find(pattern, pos)) != std::string::npos) {
        m_positions.push_back(static_cast<int32_t>(pos));
        if (maxCount > 0 && static_cast<int>(m_positions.size()) >= maxCount) break;
        // Steps over the whole match, so "aa" in "aaaa" gives 0 and 2, not 1.
        pos += pattern.size();
    }
}

void CSubstringFinder::FindAllNoCase(const std::string& text, const std::string& pattern, int maxCount) {
    FindAll(qv::platform::ToUpperAscii(text), qv::platform::ToUpperAscii(pattern), maxCount);
}
