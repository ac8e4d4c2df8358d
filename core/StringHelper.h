#pragma once
// Replace and find helpers on byte strings. Case-insensitive forms fold ASCII
// letters only.

#include <string>

class CStringHelper {
public:
    virtual ~CStringHelper() = default;

    // A copy of text with every non-overlapping occurrence of search, found
    // left to right, replaced. An empty search leaves the text unchanged.
    std::string ReplaceAll(const std::string& text, const std::string& search,
                           const std::string& replacement, bool caseSensitive) const;
    void ReplaceAllInPlace(std::string& text, const std::string& search,
                           const std::string& replacement, bool caseSensitive) const;

    // Index of the occurrence nearest to start: with backward the last one
    // beginning at or before start, else the first beginning at or after it;
    // -1 when none. A start below 0 or beyond the text means the last
    // character.
    int FindNearest(const std::string& text, const std::string& search, int start, bool backward,
                    bool caseSensitive) const;

    // pattern is "start*end": every span from an occurrence of start through
    // the next end behind it is replaced. A pattern without '*', or "*"
    // alone, leaves the text unchanged.
    std::string ReplaceBetween(const std::string& text, const std::string& pattern,
                               const std::string& replacement) const;
};
