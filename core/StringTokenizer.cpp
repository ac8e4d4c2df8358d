/*
 * Cuts a text into tokens at a delimiter and answers lookups on the result. Tokenize stores the
 * settings as members and Split works from them, passing tokens through the OnToken hook and
 * polling IsCancelled between them. The lookups read the stored list, so they reflect the last
 * split, which may have been stopped early. A new split invalidates positions handed out before.
 */
#include "core/StringTokenizer.h"

#include "platform/WinPath.h"

using qv::platform::EqualsNoCase;
using qv::platform::ToUpperAscii;

// While this constructor runs, virtual calls reach the base hooks, not overrides in a derived
// class. A class that overrides OnToken or IsCancelled must call Tokenize after construction for
// them to take part.
CStringTokenizer::CStringTokenizer(const std::string& text, const std::string& delimiter,
                                   bool keepEmpty, bool trim, const std::string& trimChars) {
    Tokenize(text, delimiter, keepEmpty, trim, trimChars);
}

void CStringTokenizer::Tokenize(const std::string& text, const std::string& delimiter,
                                bool keepEmpty, bool trim, const std::string& trimChars) {
    m_tokens.clear();
    m_text = text;
    m_delimiter = delimiter;
    m_keepEmpty = keepEmpty;
    m_trim = trim;
    m_trimChars = trimChars;
    Split();
}

void CStringTokenizer::Split() {
    m_tokens.clear();
    // Without a delimiter the whole text becomes one token, even when empty. It is stored
    // untrimmed, and neither hook is called.
    if (m_delimiter.empty()) {
        m_tokens.push_back(m_text);
        return;
    }
    // OnToken receives its own copy, so changing its argument does not alter the stored token.
    auto add = [this](const std::string& token) {
        OnToken(token);
        m_tokens.push_back(token);
    };
    // A text that is just the delimiter gives the empty tokens on either side of it before
    // IsCancelled is first asked.
    if (m_keepEmpty && m_text == m_delimiter) {
        add(std::string());
        add(std::string());
        return;
    }
    if (IsCancelled()) return;

    static const char kWhite[] = " \t\n\v\f\r";
    const std::string trimSet = m_trimChars.empty() ? std::string(kWhite) : m_trimChars;
    size_t pos = 0;
    for (;;) {
        size_t hit = m_text.find(m_delimiter, pos);
        std::string token = m_text.substr(pos, hit == std::string::npos ? std::string::npos : hit - pos);
        if (m_trim) {
            size_t b = token.find_first_not_of(trimSet);
            if (b == std::string::npos) {
                token.clear();
            } else {
                size_t e = token.find_last_not_of(trimSet);
                token = token.substr(b, e - b + 1);
            }
        }
        // Trimming comes first, so a token of trim characters alone counts as empty here and is
        // dropped unless empty tokens are kept.
        if (!token.empty() || m_keepEmpty) add(token);
        if (hit == std::string::npos) break;
        pos = hit + m_delimiter.size();
        // A delimiter at the very end has one more empty token behind it. "a,,b," split at ","
        // gives "a", "", "b", "" when empty tokens are kept, else "a" and "b".
        if (pos == m_text.size()) {
            if (m_keepEmpty) add(std::string());
            break;
        }
        if (IsCancelled()) break;
    }
}

std::string CStringTokenizer::GetToken(int index) const {
    if (index < 0 || index >= GetCount()) return std::string();
    return m_tokens[static_cast<size_t>(index)];
}

int CStringTokenizer::FindToken(const std::string& s, bool caseSensitive) const {
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        if (caseSensitive ? m_tokens[i] == s : EqualsNoCase(m_tokens[i], s))
            return static_cast<int>(i);
    }
    return -1;
}

// With substring set, an empty s is contained in every token and so matches them all.
bool CStringTokenizer::Matches(const std::string& token, const std::string& s, bool substring,
                               bool caseSensitive) const {
    if (!substring) return caseSensitive ? token == s : EqualsNoCase(token, s);
    if (caseSensitive) return token.find(s) != std::string::npos;
    return ToUpperAscii(token).find(ToUpperAscii(s)) != std::string::npos;
}

// start must point into this object's current list. To find the next match, pass the position
// after the last hit; passing the hit itself returns it again.
CStringTokenizer::Position CStringTokenizer::FindTokenPosition(const std::string& s, bool substring,
                                                               bool caseSensitive,
                                                               const Position* start) const {
    for (Position it = start ? *start : m_tokens.begin(); it != m_tokens.end(); ++it)
        if (Matches(*it, s, substring, caseSensitive)) return it;
    return m_tokens.end();
}

int CStringTokenizer::CollectMatches(std::vector<std::string>& target, const std::string& s,
                                     bool substring, bool caseSensitive, bool emptyTarget) const {
    if (emptyTarget) target.clear();
    int n = 0;
    for (const std::string& t : m_tokens) {
        if (Matches(t, s, substring, caseSensitive)) {
            target.push_back(t);
            ++n;
        }
    }
    // Counts the tokens added by this call, not what target already held.
    return n;
}
