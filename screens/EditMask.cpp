/*
 * Turns a mask into a row of slots, one per character position, and keeps the entered text in
 * them. The constructor fixes the number and kinds of slots; the other methods change only the
 * text of input slots, so literals stay in place. SetInputData, SetText and Type pass characters
 * through FitsKind before storing them. An empty slot text means nothing entered, and a blank is
 * stored that way too.
 */
#include "screens/EditMask.h"

#include <algorithm>

namespace {

// The length of the UTF-8 sequence that starts with the byte (1 for a
// stray continuation byte, so that any text splits).
size_t SequenceLength(unsigned char c) {
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC2 && c < 0xE0) return 2;
    return 1;
}

std::vector<std::string> SplitCharacters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        // A sequence cut off at the end of the text is taken as short as it is, so the loop cannot
        // run past the end.
        const size_t n = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

bool IsAsciiDigit(const std::string& ch) { return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9'; }
bool IsAsciiLetter(const std::string& ch) {
    return ch.size() == 1 && ((ch[0] >= 'a' && ch[0] <= 'z') || (ch[0] >= 'A' && ch[0] <= 'Z'));
}

} // namespace

CEditMask::CEditMask(const std::string& mask, char prompt) {
    // A prompt outside printable ASCII is replaced by a blank.
    m_prompt = prompt >= 0x20 && prompt < 0x7F ? std::string(1, prompt) : std::string(" ");
    const std::vector<std::string> chars = SplitCharacters(mask);
    for (size_t i = 0; i < chars.size(); ++i) {
        Slot slot;
        const std::string& c = chars[i];
        if (c == "\\") {
            if (i + 1 >= chars.size()) break;  // a trailing escape stands for nothing
            // The slot keeps its default kind, Literal. The mask "##-\#" so gives two digit slots,
            // a literal '-' and a literal '#', four positions in all.
            slot.text = chars[++i];
        } else if (c == "#") slot.kind = Kind::Digit;
        else if (c == "9") slot.kind = Kind::DigitOrBlank;
        else if (c == "A") slot.kind = Kind::Alnum;
        else if (c == "a") slot.kind = Kind::AlnumOrBlank;
        else if (c == "?") slot.kind = Kind::Letter;
        else if (c == "&") slot.kind = Kind::Any;
        else slot.text = c;
        m_slots.push_back(slot);
    }
}

bool CEditMask::FitsKind(Kind kind, const std::string& ch) {
    if (ch.empty()) return false;
    // A character of several bytes counts as printable without a closer look; a single byte must
    // not be a control character.
    const bool printable = ch.size() > 1 || (static_cast<unsigned char>(ch[0]) >= 0x20 && ch[0] != 0x7F);
    switch (kind) {
    case Kind::Literal: return false;
    case Kind::Digit: return IsAsciiDigit(ch);
    case Kind::DigitOrBlank: return IsAsciiDigit(ch) || ch == " ";
    case Kind::Alnum: return IsAsciiDigit(ch) || IsAsciiLetter(ch);
    case Kind::AlnumOrBlank: return IsAsciiDigit(ch) || IsAsciiLetter(ch) || ch == " ";
    case Kind::Letter: return IsAsciiLetter(ch);
    case Kind::Any: return printable;
    }
    return false;
}

bool CEditMask::Fits(size_t pos, const std::string& ch) const {
    return IsInputPosition(pos) && FitsKind(m_slots[pos].kind, ch);
}

std::string CEditMask::GetDisplayText() const {
    std::string out;
    for (const Slot& s : m_slots) out += s.kind == Kind::Literal || !s.text.empty() ? s.text : m_prompt;
    return out;
}

// Literals are left out: "##-##" showing 1, 2, an empty position and 4 gives "12 4", which
// SetInputData reads back to the same positions.
std::string CEditMask::GetInputData() const {
    std::string out;
    for (const Slot& s : m_slots)
        if (s.kind != Kind::Literal) out += s.text.empty() ? std::string(" ") : s.text;
    return out;
}

void CEditMask::SetInputData(const std::string& data) {
    const std::vector<std::string> chars = SplitCharacters(data);
    size_t next = 0;
    for (Slot& s : m_slots) {
        if (s.kind == Kind::Literal) continue;
        s.text.clear();
        if (next < chars.size()) {
            // A character that does not fit is still used up, which keeps the later ones aligned:
            // "1x3" in "###" gives 1, empty, 3. Positions beyond the end of the data are left
            // empty.
            if (FitsKind(s.kind, chars[next]) && chars[next] != " ") s.text = chars[next];
            ++next;
        }
    }
}

void CEditMask::SetText(const std::string& text) {
    const std::vector<std::string> chars = SplitCharacters(text);
    // Length alone decides: for "##-##", "12-34" is read in place and "1234" as input data.
    // Characters standing at literal positions are not compared.
    if (chars.size() != m_slots.size()) return SetInputData(text);
    for (size_t i = 0; i < m_slots.size(); ++i) {
        Slot& s = m_slots[i];
        if (s.kind == Kind::Literal) continue;
        // A prompt character counts as an empty position here, so that displayed text can be read
        // back.
        s.text = FitsKind(s.kind, chars[i]) && chars[i] != " " && chars[i] != m_prompt ? chars[i] : std::string();
    }
}

size_t CEditMask::NextInputPosition(size_t pos) const {
    while (pos < m_slots.size() && m_slots[pos].kind == Kind::Literal) ++pos;
    return std::min(pos, m_slots.size());
}

size_t CEditMask::PreviousInputPosition(size_t pos) const {
    pos = std::min(pos, m_slots.size());
    while (pos > 0) {
        // Steps back before testing, so the position at pos itself is not considered.
        --pos;
        if (m_slots[pos].kind != Kind::Literal) return pos;
    }
    return std::string::npos;
}

bool CEditMask::Type(size_t& caret, const std::string& ch) {
    const size_t at = NextInputPosition(caret);
    // Refuses before anything is changed, so the caret and the slots stay as they were.
    if (at >= m_slots.size() || !FitsKind(m_slots[at].kind, ch)) return false;
    // A blank where blanks are allowed empties the position.
    m_slots[at].text = ch == " " ? std::string() : ch;
    // In "##-##", typing at caret 1 fills position 1 and moves the caret over the '-' to 3. An
    // earlier character there is replaced, not pushed along.
    caret = at + 1;
    while (caret < m_slots.size() && m_slots[caret].kind == Kind::Literal) ++caret;
    return true;
}

void CEditMask::Clear(size_t from, size_t to) {
    for (size_t i = from; i < to && i < m_slots.size(); ++i)
        if (m_slots[i].kind != Kind::Literal) m_slots[i].text.clear();
}

void CEditMask::Backspace(size_t& caret) {
    const size_t at = PreviousInputPosition(caret);
    // With no input position before the caret, the caret stays where it is.
    if (at == std::string::npos) return;
    m_slots[at].text.clear();
    caret = at;
}

// The characters after the emptied position do not move up, and the caret is left to the caller.
void CEditMask::Delete(size_t caret) {
    const size_t at = NextInputPosition(caret);
    if (at < m_slots.size()) m_slots[at].text.clear();
}
