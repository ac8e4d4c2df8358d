#pragma once
// Display strings of the OS codes and the text description of a mask.

#include "project/OSConditionMask.h"

#include <cstdint>
#include <string>
#include <vector>

class COSConditionNames {
public:
    // Table indexes beyond the OS codes 0 to 18.
    enum {
        kAnyFutureOS = 19,
        kNone = 20,
        kAll = 21,
        kSuffixA = 22,
        kSuffixB = 23,
        kSuffixC = 24,
        kSuffixSE = 25,
        kServicePack = 26,   // " SP%d"
        kNoServicePack = 27, // " (No SP)"
        kOrNewer = 28,       // " (or newer)"
        kCount = 29,
    };

    COSConditionNames();
    virtual ~COSConditionNames() = default;

    // Entry 0 to 28; empty for any other index.
    std::string GetName(int index) const;
    // Replaces entry 0 to 28; other indexes are ignored.
    void SetName(int index, const std::string& text);

    // Empties lines and fills them with the description of the mask;
    // returns the number of lines (at least 1).
    int DescribeMask(const OSConditionMask& mask, std::vector<std::string>& lines) const;
    // The lines of one of the codes 5 to 18 whose highest listed service
    // pack is maxSP; returns the number of lines added.
    int DescribeOS(std::vector<std::string>& lines, const OSConditionMask& mask, uint16_t code, int nameIndex,
                   int maxSP) const;

private:
    // The name followed by the service-pack suffix with its number.
    std::string ServicePackLabel(const std::string& name, int number) const;

    std::vector<std::string> m_names;
};
