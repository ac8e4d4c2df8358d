/*
 * Replaces and locates substrings by working with byte offsets. Plain replacement takes its
 * offsets from CSubstringFinder and copies the pieces between them into a new string, while the
 * nearest search and the span replacement scan directly. No state is kept between calls.
 */
#include "core/StringHelper.h"

#include "core/SubstringFinder.h"
#include "platform/WinPath.h"

using qv::platform::ToUpperAscii;

std::string CStringHelper::ReplaceAll(const std::string& text, const std::string& search,
                                      const std::string& replacement, bool caseSensitive) const {
    if (search.empty()) return text;
    CSubstringFinder finder;
    if (caseSensitive)
        finder.FindAll(text, search);
    else
        finder.FindAllNoCase(text, search);
    if (finder.GetCount() == 0) return text;

    std::string out;
    out.reserve(text.size() + static_cast<size_t>(finder.GetCount()) * replacement.size());
    size_t from = 0;
    // Offsets found in an upper-cased copy are applied to the original, so folding must keep the
    // position of each byte. With "a.b.c", "." and "--", offsets 1 and 3 give "a--b--c".
    for (int32_t pos : finder.GetPositions()) {
        out.append(text, from, static_cast<size_t>(pos) - from);
        out += replacement;
        from = static_cast<size_t>(pos) + search.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

void CStringHelper::ReplaceAllInPlace(std::string& text, const std::string& search,
                                      const std::string& replacement, bool caseSensitive) const {
    text = ReplaceAll(text, search, replacement, caseSensitive);
}

int CStringHelper::FindNearest(const std::string& text, const std::string& search, int start,
                               bool backward, bool caseSensitive) const {
    if (search.empty() || text.empty()) return -1;
    // The fallback to the last character holds for a forward search too: in "abcabc" with start
    // -1, "c" is found at 5 but "a" gives -1.
    size_t from = (start < 0 || static_cast<size_t>(start) >= text.size())
                      ? text.size() - 1
                      : static_cast<size_t>(start);
    const std::string hay = caseSensitive ? text : ToUpperAscii(text);
    const std::string needle = caseSensitive ? search : ToUpperAscii(search);
    size_t hit = backward ? hay.rfind(needle, from) : hay.find(needle, from);
    return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

std::string CStringHelper::ReplaceBetween(const std::string& text, const std::string& pattern,
                                          const std::string& replacement) const {
    size_t star = pattern.find('*');
    // With "*" alone both end texts would be empty, and an empty replacement would then never move
    // pos forward.
    if (star == std::string::npos || pattern.size() == 1) return text;
    const std::string startText = pattern.substr(0, star);
    const std::string endText = pattern.substr(star + 1);

    std::string out = text;
    size_t pos = 0;
    for (;;) {
        size_t s = out.find(startText, pos);
        if (s == std::string::npos) break;
        size_t e = out.find(endText, s + startText.size());
        if (e == std::string::npos) break;
        size_t spanEnd = e + endText.size();
        out.replace(s, spanEnd - s, replacement);
        // Goes on behind the inserted text, so a replacement holding the start text is not matched
        // again. "x(a)y(b)" with "(*)" and "-" becomes "x-y(b)" with pos 2, then "x-y-".
        pos = s + replacement.size();
    }
    return out;
}
