/*
 * Turns an OS condition mask into readable lines such as "Windows XP SP2 (or newer)". One string
 * table holds both the OS names and the suffixes appended to them, so an entry replaced through
 * SetName shows up in later descriptions. DescribeMask settles the all and none cases first, words
 * codes 1 to 4 itself and hands codes 5 to 18 to DescribeOS, which appends to the same list.
 */
#include "project/OSConditionNames.h"

// The order is the index: entries 1 to 18 stand at their OS code, which DescribeMask passes as
// nameIndex, and the rest at the enum values. The list must keep exactly kCount strings, since the
// bounds checks test against kCount and not the vector's size.
COSConditionNames::COSConditionNames()
    : m_names{"Unknown",
              "Windows 95",
              "Windows 98",
              "Windows ME",
              "Windows NT3",
              "Windows NT4",
              "Windows 2000",
              "Windows XP",
              "Windows Server 2003",
              "Windows Vista",
              "Windows Server 2008",
              "Windows 7",
              "Windows Server 2008 R2",
              "Windows 8",
              "Windows Server 2012",
              "Windows 8.1",
              "Windows Server 2012 R2",
              "Windows 10",
              "Windows Server 10",
              "Any Future OS",
              "None",
              "All",
              "a",
              "b",
              "c",
              "SE",
              " SP%d",
              " (No SP)",
              " (or newer)"} {}

std::string COSConditionNames::GetName(int index) const {
    return index >= 0 && index < kCount ? m_names[static_cast<size_t>(index)] : std::string();
}

void COSConditionNames::SetName(int index, const std::string& text) {
    if (index >= 0 && index < kCount) m_names[static_cast<size_t>(index)] = text;
}

std::string COSConditionNames::ServicePackLabel(const std::string& name, int number) const {
    // Only the first %d is filled; the entry is never used as a format.
    std::string suffix = m_names[kServicePack];
    const size_t at = suffix.find("%d");
    if (at != std::string::npos) suffix.replace(at, 2, std::to_string(number));
    return name + suffix;
}

int COSConditionNames::DescribeOS(std::vector<std::string>& lines, const OSConditionMask& mask, uint16_t code,
                                  int nameIndex, int maxSP) const {
    const size_t index = GetOSWordIndex(code);
    // maxSP stops at 14 because bit 15 is read below as the open-ended mark, not as a service
    // pack.
    if (index < 2 || index >= mask.size() || maxSP < 0 || maxSP > 14) return 0;
    const uint16_t word = mask[index];
    const std::string name = GetName(nameIndex);
    const size_t before = lines.size();
    auto bit = [word](int i) { return (word >> i) & 1; };
    const int shift = code == 10 ? 1 : 0;  // bit 1 of Windows Server 2008 reads as service pack 2

    if (word == 0xFFFF) {
        lines.push_back(name);
    } else if (code != 5 && !(word & 0x8000)) {
        // With bit 15 clear, the set bits up to maxSP are named one by one: Windows 7 with word
        // 0x3 gives a (No SP) line and an SP1 line. A word of 0 adds nothing.
        if (bit(0)) lines.push_back(name + m_names[kNoServicePack]);
        for (int i = 1; i <= maxSP; ++i)
            if (bit(i)) lines.push_back(ServicePackLabel(name, i + shift));
    } else {
        // Steps down over the set bits that reach maxSP, so that this run becomes one "or newer"
        // line. Windows XP with maxSP 3 and word 0xFF1C has bits 3 and 2 set and bit 1 clear, so k
        // stops at 1 and the line reads SP2 (or newer).
        int k = maxSP;
        while (k > 0 && bit(k)) --k;
        if (bit(0)) lines.push_back(name + m_names[kNoServicePack]);
        for (int i = 1; i <= k; ++i)
            if (bit(i)) lines.push_back(ServicePackLabel(name, i + shift));
        bool orNewer = true;
        if (code == 5) {
            // Code 5 also comes here without bit 15. If bit 6 is clear there is no run to fold,
            // and if only bit 6 is in the run, a plain SP6 line is enough; a longer run such as
            // 0x60 gives SP5 (or newer).
            if (k == maxSP) {
                orNewer = false;
            } else if (k == maxSP - 1) {
                lines.push_back(ServicePackLabel(name, k + 1));
                orNewer = false;
            }
        }
        // Word 0xFFFE brings k down to 0, which would print SP1; raising k to 1 starts the range
        // at SP2, in line with the shift above.
        if (code == 10 && k == 0) k = 1;
        if (orNewer) lines.push_back(ServicePackLabel(name, k + 1) + m_names[kOrNewer]);
    }
    return static_cast<int>(lines.size() - before);
}

int COSConditionNames::DescribeMask(const OSConditionMask& mask, std::vector<std::string>& lines) const {
    lines.clear();
    if (IsOSMaskAll(mask)) {
        lines.push_back(m_names[kAll]);
        return 1;
    }
    if (IsOSMaskNone(mask)) {
        lines.push_back(m_names[kNone]);
        return 1;
    }

    if (HasOSCondition(mask, 1, 0xFFFF)) {
        lines.push_back(m_names[1]);
    } else {
        const std::pair<uint16_t, int> versions[] = {{0x1, kSuffixA}, {0x2, kSuffixB}, {0x4, kSuffixC}};
        for (const auto& [b, suffix] : versions)
            if (HasOSCondition(mask, 1, b)) lines.push_back(m_names[1] + m_names[static_cast<size_t>(suffix)]);
    }
    if (HasOSCondition(mask, 2, 0xFFFF)) {
        lines.push_back(m_names[2]);
    } else {
        if (HasOSCondition(mask, 2, 0x10)) lines.push_back(m_names[2]);
        if (HasOSCondition(mask, 2, 0x20)) lines.push_back(m_names[2] + m_names[kSuffixSE]);
    }
    if (HasOSCondition(mask, 3, 0xFFFF)) lines.push_back(m_names[3]);
    if (HasOSCondition(mask, 4, 0xFFFF)) lines.push_back(m_names[4]);

    static const int kMaxSP[] = {6, 4, 3, 2, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0};  // codes 5 to 18
    for (uint16_t code = 5; code <= 18; ++code) DescribeOS(lines, mask, code, code, kMaxSP[code - 5]);

    // Setting this entry to an empty text through SetName suppresses the line.
    if (HasOSCondition(mask, kOSCodeFuture, 0xFFFF) && !m_names[kAnyFutureOS].empty())
        lines.push_back(m_names[kAnyFutureOS]);
    // Keeps the promise of at least one line when none of the tests above matched.
    if (lines.empty()) lines.push_back(m_names[0]);
    return static_cast<int>(lines.size());
}
