#pragma once
// Finds the action call around the caret on one script line without a Lua
// parser, and splits it into result variables, action name and argument
// texts. Only the caret line is examined: of a call that spans lines, its
// part on that line is taken.
//
// Lines are UTF-8 and columns byte offsets; bytes from 0x80 count as
// letters, so a character is never split. A name character is a letter, a
// digit, "_", "." or ":"; a variable character a letter, a digit, ".",
// "[", "]" or "_". Strings open with either quote and close with the same
// one; a quote is escaped only after an odd run of backslashes.

#include "scripting/ActionTemplate.h"

#include <memory>
#include <string>
#include <vector>

class CKLNAction;

struct ActionCallLocation {
    std::string Name;  // empty: no call
    int Start = 0;     // column of the name (or of the first result variable)
    int End = 0;       // column of the call's ")", or past the line's end
};

class CActionCallParser {
public:
    using TemplateList = std::vector<std::unique_ptr<CActionTemplate>>;

    // The editor's copy of the catalogue; kept by reference.
    explicit CActionCallParser(const TemplateList& templates) : m_templates(templates) {}

    static bool IsNameChar(unsigned char c);
    static bool IsVariableChar(unsigned char c);

    // The first index at or after pos holding a letter or "_" (the length
    // when none); pos itself when at or beyond the end.
    static int FindFirstLetter(const std::string& text, int pos);
    // The start of the name that ends before pos, with at most one "." (and
    // no ".." operator) in it, moved to its first letter; 0 for an empty
    // text, -1 for a pos beyond the length.
    static int FindNameStart(const std::string& text, int pos);
    // The end of the name that holds pos (one "." at most).
    static int FindNameEnd(const std::string& text, int pos);
    // The index of the ")" closing the first "(" after pos (strings
    // skipped); the text's length without one.
    static int FindCallEnd(const std::string& text, int pos);

    // The name at the end of the text when a template has exactly that name
    // and InEditor set; else empty.
    std::string GetKnownActionName(const std::string& text) const;

    // The innermost listed call around the caret column.
    ActionCallLocation FindActionCall(const std::string& line, int caretColumn) const;
    std::string GetActionCallName(const std::string& line, int caretColumn) const {
        return FindActionCall(line, caretColumn).Name;
    }

    // The variables before "=" left of start, first one first; the new
    // start is the first variable's column, or start when there are none.
    static int CollectResultVariables(int start, const std::string& line, std::vector<std::string>& list);
    // The one variable before "=" left of pos; its column in newStart (pos
    // and an empty name when there is none).
    static std::string GetResultVariable(int pos, const std::string& line, int& newStart);
    // The call's argument texts (trimmed, empty ones kept) into
    // action.Arguments.
    static void SplitActionArguments(const std::string& callText, CKLNAction& action);

    // FindActionCall; with an action, also its result variables, name and
    // arguments, the call text from the first variable to the ")" and End
    // one past that ")" (at most the line's length).
    ActionCallLocation ParseActionCall(const std::string& line, int caretColumn, CKLNAction* action,
                                       std::string* callText = nullptr) const;

private:
    static int NameStartWithin(const std::string& text, int end, int pos);
    std::string KnownNameBefore(const std::string& text, int end) const;

    const TemplateList& m_templates;
};
