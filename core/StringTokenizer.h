#pragma once
// Splits a text at a delimiter string into a list of tokens.

#include <string>
#include <vector>

class CStringTokenizer {
public:
    using TokenList = std::vector<std::string>;
    using Position = TokenList::const_iterator;

    CStringTokenizer() = default;
    // Stores the settings and splits text at once.
    CStringTokenizer(const std::string& text, const std::string& delimiter, bool keepEmpty = false,
                     bool trim = false, const std::string& trimChars = std::string());
    virtual ~CStringTokenizer() = default;

    CStringTokenizer(const CStringTokenizer&) = default;
    CStringTokenizer& operator=(const CStringTokenizer&) = default;

    // Empties the token list, stores the new settings and splits. With trim
    // set and no trim characters, white space is trimmed from both ends of
    // each token; otherwise the trim characters are.
    void Tokenize(const std::string& text, const std::string& delimiter, bool keepEmpty = false,
                  bool trim = false, const std::string& trimChars = std::string());

    int GetCount() const { return static_cast<int>(m_tokens.size()); }
    // A copy of the token; empty for an index outside the list.
    std::string GetToken(int index) const;
    const TokenList& GetTokens() const { return m_tokens; }
    // The text last split.
    const std::string& GetText() const { return m_text; }

    // Index of the first token equal to s (ASCII case folded unless
    // caseSensitive), -1 when none.
    int FindToken(const std::string& s, bool caseSensitive) const;
    // Position of the first token from start (or from the head when start is
    // null) that equals s, or contains it with substring set; end() when none.
    Position FindTokenPosition(const std::string& s, bool substring, bool caseSensitive,
                               const Position* start = nullptr) const;
    // Appends every token that equals (or contains) s to target, emptying
    // target first when asked; returns the number appended.
    int CollectMatches(std::vector<std::string>& target, const std::string& s, bool substring,
                       bool caseSensitive, bool emptyTarget) const;

protected:
    // Asked before the first token and after each one; a true answer stops
    // the split, keeping the tokens found so far.
    virtual bool IsCancelled() { return false; }
    // Sees a copy of each token just before it is stored.
    virtual void OnToken(std::string token) { (void)token; }

    void Split();
    bool Matches(const std::string& token, const std::string& s, bool substring,
                 bool caseSensitive) const;

    std::string m_text;
    std::string m_delimiter;
    std::string m_trimChars;
    TokenList m_tokens;
    bool m_keepEmpty = false;
    bool m_trim = false;
};
