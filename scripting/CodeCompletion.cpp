/*
 * Answers the script editor's questions about names, calls and tips from action templates,
 * constants and globals that it holds by reference. BuildWordLists copies names out of those
 * lists, so it has to run before FindUniqueCompletion and again after the lists change.
 * GetNameBeforeCaret stores the caret's line in CallLine, and GetArgumentIndex scans from that
 * line to the caret, so the two must be called in that order for the count to belong to the right
 * call. Member lists and item tips are worked out from the source lists at the time of the call.
 */
#include "scripting/CodeCompletion.h"

#include "platform/WinPath.h"
#include "scripting/ActionCallParser.h"

#include <algorithm>

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Exactly one name begins with the word (ignoring case); `last` gets the
// last match seen (the walk stops at the second).
bool UniqueMatch(const std::vector<std::string>& names, const std::string& lowerWord, std::string& last) {
    int matches = 0;
    for (const std::string& name : names) {
        // Only the name is lowered here, so the caller must pass a word that is already lower
        // case. An empty word matches every name.
        if (!StartsWith(qv::platform::ToLowerAscii(name), lowerWord)) continue;
        last = name;
        if (++matches == 2) break;
    }
    return matches == 1;
}

} // namespace

void CCodeCompletion::BuildWordLists() {
    AllNames.clear();
    Namespaces.clear();
    for (const CodeListEntry& g : m_globals) AllNames.push_back(g.Name);
    for (const CodeListEntry& c : m_constants) AllNames.push_back(c.Name);
    for (const auto& t : m_templates) {
        // Templates not shown in the editor add neither a name nor a namespace.
        if (!t->InEditor) continue;
        AllNames.push_back(t->Name);
        const size_t dot = t->Name.find('.');
        if (dot == std::string::npos) continue;
        // "File.Copy" has its first dot at 4 and gives "File"; a name with two dots still gives
        // only the part before the first.
        const std::string space = t->Name.substr(0, dot);
        if (std::find(Namespaces.begin(), Namespaces.end(), space) == Namespaces.end()) Namespaces.push_back(space);
    }
}

void CCodeCompletion::BuildMemberList(const std::string& text) {
    MemberList.clear();
    std::string prefix = text;
    if (!prefix.empty() && prefix.back() == '.') prefix.pop_back();
    for (const auto& t : m_templates) {
        const std::string& name = t->Name;
        // The length test comes first so that name[prefix.size()] exists. For "File", "File.Copy"
        // is taken as "Copy", while "File" itself and "FileX.Run" are passed over.
        if (name.size() <= prefix.size() || !StartsWith(name, prefix) || name[prefix.size()] != '.') continue;
        std::string member = name.substr(prefix.size() + 1);
        // Inserting at the upper bound keeps the list sorted after every step and puts an equal
        // member behind the earlier one.
        auto at = std::upper_bound(MemberList.begin(), MemberList.end(), member);
        MemberList.insert(at, std::move(member));
    }
}

bool CCodeCompletion::FindUniqueCompletion(const std::string& word) {
    const std::string lower = qv::platform::ToLowerAscii(word);
    // Several actions of one category are ambiguous here but can still agree on a namespace: with
    // "File.Copy" and "File.Move", the word "fi" fails in AllNames and then finds "File" in
    // Namespaces.
    if (UniqueMatch(AllNames, lower, Suggestion)) return true;
    return UniqueMatch(Namespaces, lower, Suggestion);
}

std::string CCodeCompletion::GetNameBeforeCaret(const std::string& line, int caretLine, int caretColumn,
                                                bool listedOnly) {
    // For "Run (" with the caret at 5, p starts on the parenthesis at 4, passes the blank at 3 and
    // stops at 2, so the name is "Run". A caret beyond the line end is clamped to it.
    int p = std::min(caretColumn, static_cast<int>(line.size())) - 1;
    if (p >= 0 && line[static_cast<size_t>(p)] == '(') --p;
    while (p >= 0 && line[static_cast<size_t>(p)] == ' ') --p;
    if (p < 0) return {};
    // Set before the name is looked up, so the position changes even when the result turns out
    // empty.
    CallLine = caretLine;
    CallColumn = caretColumn;
    int start = p + 1;
    while (start > 0 && CActionCallParser::IsNameChar(static_cast<unsigned char>(line[static_cast<size_t>(start - 1)])))
        --start;
    const std::string name = line.substr(static_cast<size_t>(start), static_cast<size_t>(p + 1 - start));
    if (!listedOnly) return name;
    for (const auto& t : m_templates)
        if (t->Name == name && t->InEditor) return t->Name;
    return {};
}

std::string CCodeCompletion::GetWordAtCaret(const std::string& line, int caretColumn) {
    if (caretColumn <= 0 || line.empty()) return {};
    // The search starts from the character left of the caret, since that is the one just typed; a
    // caret past the end counts as being at the end.
    const int end = CActionCallParser::FindNameEnd(line, std::min(caretColumn, static_cast<int>(line.size())) - 1);
    const int start = CActionCallParser::FindNameStart(line, end - 1);
    if (start < 0 || start >= end) return {};
    return line.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

// A small state machine run over the text between the call's parenthesis and the caret. In "Foo(a,
// b" the one comma gives 1; in "Foo(a, Bar(b, c" the caret is inside the nested parenthesis, so
// its own single comma is counted and the outer one is not.
int CCodeCompletion::GetArgumentIndex(const std::vector<std::string>& lines, int caretLine, int caretColumn) const {
    enum { kTop, kString, kLineComment, kBlockComment, kEscape, kNested };
    int state = kTop;
    int commas = 0, nestedCommas = 0;
    for (int n = CallLine; n <= caretLine && n < static_cast<int>(lines.size()); ++n) {
        if (n < 0) continue;
        const std::string& text = lines[static_cast<size_t>(n)];
        // A line comment ends with its line; strings, block comments and nesting carry on into the
        // next one.
        if (state == kLineComment) state = kTop;
        size_t from = 0;
        if (n == CallLine) {
            const size_t open = text.find('(');
            from = open == std::string::npos ? 0 : open + 1;
        }
        size_t to = text.size();
        if (n == caretLine) to = std::min(to, static_cast<size_t>(std::max(caretColumn, 0)));
        for (size_t i = from; i < to; ++i) {
            if (state == kLineComment) break;
            const char c = text[i];
            switch (c) {
            case '"':
                if (state == kString) state = kTop;
                else if (state == kTop || state == kEscape) state = kString;
                break;
            case '(':
                if (state == kTop) state = kNested;
                break;
            case ')':
                if (state == kTop) return -1;
                if (state == kNested) {
                    state = kTop;
                    // Cleared so that the next nested parenthesis counts from 0 again.
                    nestedCommas = 0;
                } else if (state == kEscape) {
                    state = kString;
                }
                break;
            case ',':
                if (state == kTop) ++commas;
                else if (state == kNested) ++nestedCommas;
                else if (state == kEscape) state = kString;
                break;
            case '/':
                if (state == kTop && i + 1 < text.size()) {
                    if (text[i + 1] == '/') state = kLineComment;
                    else if (text[i + 1] == '*') {
                        state = kBlockComment;
                        ++i;
                    }
                } else if (state == kBlockComment && i > 0 && text[i - 1] == '*') {
                    state = kTop;
                } else if (state == kEscape) {
                    state = kString;
                }
                break;
            case '\\':
                // Inside a string the next character is taken literally, so an escaped quote does
                // not end the string.
                if (state == kString) state = kEscape;
                else if (state == kEscape) state = kString;
                break;
            default:
                if (state == kEscape) state = kString;
                break;
            }
        }
    }
    return state == kNested ? nestedCommas : commas;
}

std::string CCodeCompletion::GetListItemTipText(const std::string& itemText, int kind) const {
    std::string tip;
    if (kind == kItemAction) {
        for (const auto& t : m_templates) {
            if (t->Name == itemText) {
                tip = t->GetPrototype();
                break;
            }
        }
    } else if (kind == kItemConstant || kind == kItemGlobal) {
        const std::vector<CodeListEntry>& entries = kind == kItemConstant ? m_constants : m_globals;
        tip = itemText;
        for (const CodeListEntry& e : entries) {
            if (!StartsWith(e.Text, itemText)) continue;
            // Skips the name and the "=" after it: "Total=sum" for "Total" gives "sum", and a text
            // with nothing after the name gives an empty tip.
            if (kind == kItemConstant) tip = e.Text;
            else tip = e.Text.size() > itemText.size() ? e.Text.substr(itemText.size() + 1) : std::string();
            break;
        }
    }
    return CutTipText(tip);
}

std::string CCodeCompletion::CutTipText(const std::string& text) {
    if (text.size() <= kMaxTipLength) return text;
    // 125 bytes and the three dots make exactly kMaxTipLength. If a two-byte character sits at 124
    // and 125, the cut moves back to 124 and drops it whole.
    size_t cut = 125;
    // Never split a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}
