#pragma once
// Offsets of every occurrence of a substring in a text.

#include <cstdint>
#include <string>
#include <vector>

class CSubstringFinder {
public:
    virtual ~CSubstringFinder() = default;

    // Fills the positions with the offsets of the non-overlapping occurrences
    // of pattern in text, left to right; maxCount 0 means no limit. An empty
    // pattern gives no positions.
    void FindAll(const std::string& text, const std::string& pattern, int maxCount = 0);
    // The same, ignoring (ASCII) letter case.
    void FindAllNoCase(const std::string& text, const std::string& pattern, int maxCount = 0);

    int GetCount() const { return static_cast<int>(m_positions.size()); }
    int32_t GetAt(int index) const { return m_positions[static_cast<size_t>(index)]; }
    const std::vector<int32_t>& GetPositions() const { return m_positions; }

private:
    std::vector<int32_t> m_positions;
};
