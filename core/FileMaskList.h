#pragma once
// A list of file masks separated by vertical bars ("*.exe|*.dll").

#include "core/StringTokenizer.h"

#include <string>

class CFileMaskList : public CStringTokenizer {
public:
    CFileMaskList() = default;
    explicit CFileMaskList(const std::string& masks) { SetMasks(masks); }
    CFileMaskList(const CFileMaskList& other) : CStringTokenizer() { SetMasks(other.GetText()); }
    ~CFileMaskList() override = default;

    CFileMaskList& operator=(const std::string& masks) {
        SetMasks(masks);
        return *this;
    }
    CFileMaskList& operator=(const CFileMaskList& other) {
        if (this != &other) SetMasks(other.GetText());
        return *this;
    }

    // Strips leading and trailing bars, takes an empty text as "*.*", splits
    // at "|" dropping empty masks and removes duplicates.
    void SetMasks(const std::string& masks);
    // Removes every later mask equal (ignoring case) to an earlier one;
    // returns how many were removed.
    int RemoveDuplicates();
    // Each empty mask becomes text; returns how many.
    int ReplaceEmptyTokens(const std::string& text);
    // Each mask equal to oldMask (ignoring case) becomes newMask; returns how many.
    int ReplaceToken(const std::string& oldMask, const std::string& newMask);
    // The masks joined with "|".
    std::string GetMaskText() const;
};

// Result codes of ValidateMaskList.
enum : int {
    kMaskListValid = 0,
    kMaskListLeadingSeparator = 1,
    kMaskListTrailingSeparator = 2,
    kMaskListInvalidCharacter = 3,  // one of \ / : " < >
    kMaskListMaskTooLong = 4,       // a mask of more than kMaxMaskLength characters
};
inline constexpr int kMaxMaskLength = 260;

// Checks a mask text as the user typed it; the first rule that fails gives
// its code. Empty masks between two bars are accepted.
int ValidateMaskList(const std::string& masks);
