/*
 * Finds the action call at the caret by scanning bytes, then takes it apart. The search tries the
 * name under the caret first and then the parentheses to its left, nearest first, and accepts only
 * names that the template list offers in the editor. Parsing extends the hit leftwards over the
 * result variables and cuts the call text into arguments. Quoted text is recognised by a small
 * state machine that has to see the characters in order. The template list is held by reference,
 * so it must outlive the parser.
 */
#include "scripting/ActionCallParser.h"

#include "scripting/KLNAction.h"

#include <algorithm>
#include <string_view>

namespace {

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// The cast matters where char is signed: bytes from 0x80 would otherwise be negative and fail the
// letter test.
unsigned char At(const std::string& s, int i) { return static_cast<unsigned char>(s[static_cast<size_t>(i)]); }
int Length(const std::string& s) { return static_cast<int>(s.size()); }

// Only the space character is stripped; tabs stay part of the text.
std::string TrimSpaces(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string TrimTrailingSpaces(const std::string& s) {
    const size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// Lua strings of either quote: Feed tells whether the character was part
// of a string (its quotes included).
class StringTracker {
public:
    // The answer depends on the characters fed before, so a caller must not skip one. In "a\"b"
    // the backslash sets m_escaped, the quote after it only clears that flag, and the last quote
    // closes the string.
    bool Feed(char c) {
        if (m_quote) {
            if (m_escaped) m_escaped = false;
            else if (c == '\\') m_escaped = true;
            else if (c == m_quote) m_quote = 0;
            return true;
        }
        if (c == '"' || c == '\'') {
            m_quote = c;
            return true;
        }
        return false;
    }

private:
    char m_quote = 0;
    bool m_escaped = false;
};

} // namespace

bool CActionCallParser::IsNameChar(unsigned char c) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == ':';
}

bool CActionCallParser::IsVariableChar(unsigned char c) {
    return IsLetter(c) || IsDigit(c) || c == '.' || c == '[' || c == ']' || c == '_';
}

int CActionCallParser::FindFirstLetter(const std::string& text, int pos) {
    if (pos >= Length(text)) return pos;
    for (int i = std::max(pos, 0); i < Length(text); ++i)
        if (IsLetter(At(text, i)) || text[static_cast<size_t>(i)] == '_') return i;
    return Length(text);
}

int CActionCallParser::FindNameStart(const std::string& text, int pos) {
    return NameStartWithin(text, Length(text), pos);
}

// FindNameStart on the first `end` characters of text, without a copy.
int CActionCallParser::NameStartWithin(const std::string& text, int end, int pos) {
    if (end <= 0) return 0;
    if (pos > end) return -1;
    int i = std::max(pos, 0);
    bool dot = false;
    // Walks left and stops at a second dot or at "..". From the end of "a.b.c" it reaches 2, the
    // start of "b.c"; from the end of "x..Foo" it stops at 3, so a concatenation is not taken for
    // part of the name.
    while (i > 0 && IsNameChar(At(text, i - 1))) {
        if (text[static_cast<size_t>(i - 1)] == '.') {
            if (dot || (i >= 2 && text[static_cast<size_t>(i - 2)] == '.')) break;
            dot = true;
        }
        --i;
    }
    // Nothing before pos belonged to a name. Callers read a result equal to end as no name.
    if (i >= end) return i;
    // A name cannot begin with a digit, a dot or a colon, so these are stepped over: "1abc" starts
    // at 1.
    for (int j = i; j < end; ++j)
        if (IsLetter(At(text, j)) || text[static_cast<size_t>(j)] == '_') return j;
    return end;
}

int CActionCallParser::FindNameEnd(const std::string& text, int pos) {
    if (pos >= Length(text)) return pos;
    if (pos < 0) return pos;
    // The character at pos is taken untested, so inside the text the result is at least pos + 1.
    // It is an exclusive end: "a.b.c" from 0 gives 3, just before the second dot.
    bool dot = text[static_cast<size_t>(pos)] == '.';
    int i = pos + 1;
    for (; i < Length(text) && IsNameChar(At(text, i)); ++i) {
        if (text[static_cast<size_t>(i)] == '.') {
            if (dot) break;
            dot = true;
        }
    }
    return i;
}

int CActionCallParser::FindCallEnd(const std::string& text, int pos) {
    StringTracker strings;
    int depth = 0;
    bool opened = false;
    // The scan begins one after pos, so a caller that stands on the "(" itself passes its index
    // less one. In "f(g(1),2)" from 0 the depth goes 1, 2, 1, 0 and the result is 8.
    for (int i = std::max(pos + 1, 0); i < Length(text); ++i) {
        const char c = text[static_cast<size_t>(i)];
        if (strings.Feed(c)) continue;
        if (c == '(') {
            ++depth;
            opened = true;
        } else if (c == ')') {
            if (--depth == 0 && opened) return i;
        }
    }
    return Length(text);
}

std::string CActionCallParser::GetKnownActionName(const std::string& text) const {
    return KnownNameBefore(text, Length(text));
}

// GetKnownActionName of text's first `end` characters, without a copy.
std::string CActionCallParser::KnownNameBefore(const std::string& text, int end) const {
    while (end > 0 && text[static_cast<size_t>(end - 1)] == ' ') --end;
    if (end <= 0) return {};
    // The name is compared right up to end, whatever its last character is: text ending in "Foo)"
    // is looked up as "Foo)", not as "Foo".
    const int start = NameStartWithin(text, end, end - 1);
    if (start < 0 || start >= end) return {};
    const std::string_view name = std::string_view(text).substr(static_cast<size_t>(start),
                                                                static_cast<size_t>(end - start));
    for (const auto& tmpl : m_templates)
        if (tmpl->Name == name && tmpl->InEditor) return tmpl->Name;
    return {};
}

ActionCallLocation CActionCallParser::FindActionCall(const std::string& line, int caretColumn) const {
    ActionCallLocation result;
    const int c = std::clamp(caretColumn, 0, Length(line));
    // The added space makes FindCallEnd report n + 1 for an unclosed call, the same value the
    // closing table below uses.
    const std::string spaced = line + " ";

    // The caret on a name.
    const int e = FindNameEnd(line, c);
    // Cutting the line after the name lets the backward search start at the name's end. For "x =
    // Foo(1)" with the caret at 5, e is 7, head is "x = Foo" and f is 4.
    const std::string head = TrimTrailingSpaces(line.substr(0, static_cast<size_t>(std::min(e, Length(line)))));
    const int f = FindNameStart(head, Length(head));
    // f beyond the caret means the name begins to the right of it, and f at the end of head means
    // there is no name.
    if (f >= 0 && f <= c && f < Length(head)) {
        const std::string name = GetKnownActionName(head.substr(static_cast<size_t>(f)));
        if (!name.empty()) {
            result.Name = name;
            result.Start = f;
            result.End = FindCallEnd(spaced, f);
            return result;
        }
    }

    // The caret inside a call's parentheses: the innermost one wins. One
    // pass pairs every "(" outside strings with its ")"; a "(" inside a
    // string is followed on its own, as a call starting there would be.
    const int n = Length(line);
    constexpr int kInString = -1;
    std::vector<int> closing(static_cast<size_t>(n), n + 1);  // n + 1: never closed (the spaced length)
    {
        StringTracker strings;
        std::vector<int> open;
        for (int i = 0; i < n; ++i) {
            const char ch = line[static_cast<size_t>(i)];
            if (strings.Feed(ch)) {
                closing[static_cast<size_t>(i)] = kInString;
            } else if (ch == '(') {
                // The stack pairs each ")" with the latest open "(": "f(g(1),2)" sets closing[3]
                // to 5 and closing[1] to 8.
                open.push_back(i);
            } else if (ch == ')' && !open.empty()) {
                closing[static_cast<size_t>(open.back())] = i;
                open.pop_back();
            }
        }
    }
    // The caret can stand at n, one past the last character, hence the min. A "(" without a listed
    // name before it is passed over, so inside an unlisted inner call the listed outer one is
    // found.
    for (int g = std::min(c, n - 1); g >= 0; --g) {
        if (line[static_cast<size_t>(g)] != '(') continue;
        const std::string name = KnownNameBefore(line, g);
        if (name.empty()) continue;
        const int known = closing[static_cast<size_t>(g)];
        const int t = known == kInString ? FindCallEnd(spaced, g - 1) : known;
        // A caret on the ")" still counts as inside. In "Foo(bar(1), 2)" with the caret at 12, bar
        // closes at 9 and is passed over, while Foo closes at 13 and is taken.
        if (c <= t) {
            // Spaces may stand between the name and its "(", so they are skipped before the name's
            // start is looked up.
            int end = g;
            while (end > 0 && line[static_cast<size_t>(end - 1)] == ' ') --end;
            result.Name = name;
            result.Start = NameStartWithin(line, end, end);
            result.End = t;
            return result;
        }
    }
    return result;
}

int CActionCallParser::CollectResultVariables(int start, const std::string& line, std::vector<std::string>& list) {
    list.clear();
    // Scans from right to left. For "a, b = Foo()" with start 7 it finds "=" at 5, then b at 3,
    // the comma, then a at 0; the list is a, b and the result is 0.
    int i = std::min(start, Length(line)) - 1;
    while (i >= 0 && line[static_cast<size_t>(i)] == ' ') --i;
    if (i < 0 || line[static_cast<size_t>(i)] != '=') return start;
    --i;
    int newStart = start;
    bool follows = true;  // the first variable always counts
    for (;;) {
        while (i >= 0 && line[static_cast<size_t>(i)] == ' ') --i;
        if (i >= 0 && line[static_cast<size_t>(i)] == ',') {
            follows = true;
            --i;
            while (i >= 0 && line[static_cast<size_t>(i)] == ' ') --i;
        }
        if (i < 0) break;
        const unsigned char ch = At(line, i);
        // This also turns comparisons away: in "a == Foo()" the character left of the last "=" is
        // another "=", so the list stays empty.
        if (!(IsLetter(ch) || IsDigit(ch) || ch == '_' || ch == ']')) break;
        const int end = i + 1;
        while (i >= 0 && IsVariableChar(At(line, i))) --i;
        if (follows) {
            // Inserted at the front, because the variables are met last one first.
            list.insert(list.begin(), line.substr(static_cast<size_t>(i + 1), static_cast<size_t>(end - i - 1)));
            newStart = i + 1;
        }
        // From here a word counts only after a comma. In "local a = Foo()" a is listed, "local" is
        // passed over, and the new start stays 6.
        follows = false;
    }
    return newStart;
}

std::string CActionCallParser::GetResultVariable(int pos, const std::string& line, int& newStart) {
    // Set before the early returns, so each of them reports pos unchanged.
    newStart = pos;
    int i = std::min(pos, Length(line)) - 1;
    while (i >= 0 && line[static_cast<size_t>(i)] == ' ') --i;
    if (i < 0 || line[static_cast<size_t>(i)] != '=') return {};
    --i;
    while (i >= 0 && line[static_cast<size_t>(i)] == ' ') --i;
    if (i < 0) return {};
    const unsigned char ch = At(line, i);
    if (!(IsLetter(ch) || IsDigit(ch) || ch == ']')) return {};
    const int end = i + 1;
    while (i >= 0 && IsVariableChar(At(line, i))) --i;
    // Moves on to the first letter or "_": "1a = Foo()" gives "a" with newStart 1.
    int begin = i + 1;
    while (begin < end && !(IsLetter(At(line, begin)) || line[static_cast<size_t>(begin)] == '_')) ++begin;
    if (begin >= end) return {};
    newStart = begin;
    return line.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

// Appends to action.Arguments without clearing it, so the caller passes an action whose list is
// empty. A comma splits only at depth 1 outside braces: "Foo(a, g(1,2), {3,4})" gives "a",
// "g(1,2)" and "{3,4}". The closing ")" pushes whatever was gathered, so "Foo()" gives one empty
// text.
void CActionCallParser::SplitActionArguments(const std::string& callText, CKLNAction& action) {
    const size_t open = callText.find('(');
    if (open == std::string::npos) return;
    StringTracker strings;
    int depth = 1;
    int braces = 0;
    std::string current;
    for (size_t i = open + 1; i < callText.size(); ++i) {
        const char c = callText[i];
        if (strings.Feed(c)) {
            current += c;
            continue;
        }
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                action.Arguments.push_back(TrimSpaces(current));
                return;
            }
        } else if (c == '{') {
            ++braces;
        } else if (c == '}') {
            --braces;
        } else if (c == ',' && depth == 1 && braces == 0) {
            action.Arguments.push_back(TrimSpaces(current));
            current.clear();
            continue;
        }
        current += c;
    }
    // Reached only when the call is not closed on this line; the text after the last comma counts
    // unless it is blank.
    const std::string rest = TrimSpaces(current);
    if (!rest.empty()) action.Arguments.push_back(rest);
}

ActionCallLocation CActionCallParser::ParseActionCall(const std::string& line, int caretColumn, CKLNAction* action,
                                                      std::string* callText) const {
    ActionCallLocation found = FindActionCall(line, caretColumn);
    if (callText) callText->clear();
    // Without an action, End stays on the ")" and Start on the name; with one, both are moved
    // below.
    if (found.Name.empty() || !action) return found;

    std::vector<std::string> variables;
    found.Start = CollectResultVariables(found.Start, line, variables);
    for (std::string& v : variables) action->ReturnVariables.push_back(std::move(v));
    // End can be n + 1 for an unclosed call, so it is cut back to the last column.
    const int last = std::min(found.End, Length(line) - 1);
    const std::string text =
        last >= found.Start ? line.substr(static_cast<size_t>(found.Start), static_cast<size_t>(last - found.Start + 1))
                            : std::string();
    action->Name = found.Name;
    // Result variables cannot contain "(", so having them in front of the name does not mislead
    // the search for the first one.
    SplitActionArguments(text, *action);
    if (callText) *callText = text;
    found.End = std::min(found.End + 1, Length(line));
    return found;
}
