#pragma once
// What the script editor offers while the user types: the word lists, the
// members of an action category after ".", the single name the typed word
// can still become, the name of the call whose arguments are being typed
// and the index of the argument at the caret, and the tip of a list item.
// Lines are UTF-8, columns byte offsets.

#include "scripting/ActionTemplate.h"

#include <memory>
#include <string>
#include <vector>

// A constant or global variable offered in the lists: for a constant Text
// is "name=value", for a global variable "name=hint".
struct CodeListEntry {
    std::string Name;
    std::string Text;
};

class CCodeCompletion {
public:
    using TemplateList = std::vector<std::unique_ptr<CActionTemplate>>;
    // Kinds of list items.
    enum : int { kItemAction = 0, kItemConstant = 1, kItemGlobal = 2 };
    static constexpr size_t kMaxTipLength = 128;

    // The editor's lists; kept by reference.
    CCodeCompletion(const TemplateList& templates, const std::vector<CodeListEntry>& constants,
                    const std::vector<CodeListEntry>& globals)
        : m_templates(templates), m_constants(constants), m_globals(globals) {}

    // AllNames: the global variables, the constants, then the actions shown
    // in the editor. Namespaces: the distinct parts before the first "." of
    // those actions, in first-seen order.
    void BuildWordLists();

    // MemberList: for each action named "<text>.<rest>", the rest, sorted
    // (case-sensitive, duplicates kept). One trailing "." of text is dropped.
    void BuildMemberList(const std::string& text);

    // True when exactly one name of AllNames (else of Namespaces) begins
    // with the word, ignoring case; Suggestion is the last match seen.
    bool FindUniqueCompletion(const std::string& word);

    // The dotted name before the caret, passing over one "(" and then
    // blanks; sets CallLine and CallColumn to the caret when there is a
    // position before it. With listedOnly, the name of an action shown in
    // the editor, else empty.
    std::string GetNameBeforeCaret(const std::string& line, int caretLine, int caretColumn, bool listedOnly);

    // The name around the caret (the word being typed).
    static std::string GetWordAtCaret(const std::string& line, int caretColumn);

    // The argument of the call at CallLine that the caret is in: the count
    // of commas at the top level (or inside one nested parenthesis), or -1
    // when the call is closed before the caret. lines are the script's.
    int GetArgumentIndex(const std::vector<std::string>& lines, int caretLine, int caretColumn) const;

    // The tip of a list item: an action's prototype, a constant's
    // "name=value", a global variable's hint; cut to fit.
    std::string GetListItemTipText(const std::string& itemText, int kind) const;
    // A text longer than 128 characters becomes its first 125 and "...".
    static std::string CutTipText(const std::string& text);

    std::vector<std::string> AllNames;
    std::vector<std::string> Namespaces;
    std::vector<std::string> MemberList;
    std::string Suggestion;
    int CallLine = 0;
    int CallColumn = 0;

private:
    const TemplateList& m_templates;
    const std::vector<CodeListEntry>& m_constants;
    const std::vector<CodeListEntry>& m_globals;
};
