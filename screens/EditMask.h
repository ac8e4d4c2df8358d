#pragma once
// The input mask of a masked edit field. Mask characters: '#' a digit,
// '9' a digit or blank, 'A' a letter or digit, 'a' a letter, digit or
// blank, '?' a letter, '&' any printable character; '\' makes the next
// character a literal; every other character is a literal shown in place
// and skipped by the caret. Empty input positions show the prompt
// character; a typed character that does not fit its position is refused.
//
// Positions count characters (UTF-8 sequences), as the field's caret does.

#include <cstddef>
#include <string>
#include <vector>

class CEditMask {
public:
    CEditMask() = default;
    CEditMask(const std::string& mask, char prompt);

    bool IsEmpty() const { return m_slots.empty(); }
    size_t GetLength() const { return m_slots.size(); }
    bool IsInputPosition(size_t pos) const { return pos < m_slots.size() && m_slots[pos].kind != Kind::Literal; }
    // Whether the character (one UTF-8 sequence) may stand at the position.
    bool Fits(size_t pos, const std::string& ch) const;

    // The field's text: literals, entered characters and prompts.
    std::string GetDisplayText() const;
    // The entered characters in order, a blank for each empty position.
    std::string GetInputData() const;
    // Fills the input positions in order from the data's characters; one
    // that does not fit leaves its position empty.
    void SetInputData(const std::string& data);
    // Takes a text of the field's own form (literals in place) when it has
    // the mask's length; otherwise the text counts as input data.
    void SetText(const std::string& text);

    // The first input position at or after pos (GetLength() when none),
    // and the last one before pos (npos when none).
    size_t NextInputPosition(size_t pos) const;
    size_t PreviousInputPosition(size_t pos) const;

    // Typing at the caret: the character goes to the first input position
    // at or after it, and the caret moves past it (and past the literals
    // that follow). False, nothing changed, when it does not fit.
    bool Type(size_t& caret, const std::string& ch);
    // Empties the input positions in [from, to).
    void Clear(size_t from, size_t to);
    // Backspace: empties the input position before the caret and moves the
    // caret there. Delete: empties the input position at or after it.
    void Backspace(size_t& caret);
    void Delete(size_t caret);

private:
    enum class Kind { Literal, Digit, DigitOrBlank, Alnum, AlnumOrBlank, Letter, Any };
    struct Slot {
        Kind kind = Kind::Literal;
        std::string text;  // the literal, or the entered character (empty when none)
    };
    static bool FitsKind(Kind kind, const std::string& ch);

    std::vector<Slot> m_slots;
    std::string m_prompt = " ";
};
