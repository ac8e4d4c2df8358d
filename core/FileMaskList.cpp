/*
 * Splits bar-separated mask text into the inherited token list, edits the masks there and joins
 * them again with bars. Comparisons ignore case, while the spelling of a kept mask stays as given.
 * The check at the end works on raw text alone and neither reads nor changes a list.
 */
#include "core/FileMaskList.h"

#include "platform/WinPath.h"

using qv::platform::EqualsNoCase;

void CFileMaskList::SetMasks(const std::string& masks) {
    size_t b = masks.find_first_not_of('|');
    // "||*.exe|*.dll|" becomes "*.exe|*.dll"; a text of bars alone becomes empty and so falls to
    // the default below.
    std::string text = b == std::string::npos ? std::string()
                                              : masks.substr(b, masks.find_last_not_of('|') - b + 1);
    if (text.empty()) text = "*.*";
    Tokenize(text, "|", false, false);
    RemoveDuplicates();
}

int CFileMaskList::RemoveDuplicates() {
    int removed = 0;
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        for (size_t j = i + 1; j < m_tokens.size();) {
            if (EqualsNoCase(m_tokens[i], m_tokens[j])) {
                // The next mask slides into position j, so j must not advance here. The earlier
                // spelling wins: "*.EXE|*.exe" keeps "*.EXE".
                m_tokens.erase(m_tokens.begin() + static_cast<std::ptrdiff_t>(j));
                ++removed;
            } else {
                ++j;
            }
        }
    }
    return removed;
}

int CFileMaskList::ReplaceEmptyTokens(const std::string& text) {
    int n = 0;
    for (std::string& t : m_tokens) {
        if (t.empty()) {
            t = text;
            ++n;
        }
    }
    return n;
}

// Does not remove duplicates that the new mask may create.
int CFileMaskList::ReplaceToken(const std::string& oldMask, const std::string& newMask) {
    int n = 0;
    for (std::string& t : m_tokens) {
        if (EqualsNoCase(t, oldMask)) {
            t = newMask;
            ++n;
        }
    }
    return n;
}

std::string CFileMaskList::GetMaskText() const {
    std::string out;
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        if (i) out += '|';
        out += m_tokens[i];
    }
    return out;
}

int ValidateMaskList(const std::string& masks) {
    if (masks.empty()) return kMaskListValid;
    // Tested first, so a lone "|" reports the leading bar.
    if (masks.front() == '|') return kMaskListLeadingSeparator;
    if (masks.back() == '|') return kMaskListTrailingSeparator;
    if (masks.find_first_of("\\/:\"<>") != std::string::npos) return kMaskListInvalidCharacter;
    // Length in characters: UTF-8 continuation bytes do not count.
    int length = 0;
    for (char c : masks) {
        if (c == '|') {
            length = 0;
            continue;
        }
        // A two-byte letter counts once; 260 characters pass and the 261st fails.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++length > kMaxMaskLength)
            return kMaskListMaskTooLong;
    }
    return kMaskListValid;
}
