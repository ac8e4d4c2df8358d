#include "scripting/ActionCallParser.h"

#include "scripting/KLNAction.h"

#include <gtest/gtest.h>

namespace {

CActionCallParser::TemplateList Catalogue() {
    CActionCallParser::TemplateList list;
    for (const char* name : {"Dialog.Message", "SessionVar.Expand", "Application.Exit", "Hidden.Action", "Sleep"}) {
        auto t = std::make_unique<CActionTemplate>();
        t->Name = name;
        t->InEditor = std::string(name) != "Hidden.Action";
        list.push_back(std::move(t));
    }
    return list;
}

// The column of the n-th (0-based) occurrence of what in line.
int Col(const std::string& line, const std::string& what, int n = 0) {
    size_t at = line.find(what);
    while (n-- > 0) at = line.find(what, at + 1);
    EXPECT_NE(at, std::string::npos) << what;
    return static_cast<int>(at);
}

} // namespace

TEST(ActionCallParser, NameHelpers) {
    using P = CActionCallParser;
    struct Case {
        const char* text;
        int pos, start, end;
    } cases[] = {
        {"a.b.c", 5, 2, 5},       // one "." belongs to a name
        {"x..Sleep", 8, 3, 8},    // not across the ".." operator
        {"  Dialog.Message(", 16, 2, 16},
        {"1abc", 4, 1, 4},        // the start moves to the first letter
        {"f(x)", 1, 0, 1},
        {"obj:Call", 8, 0, 8},
        {"\xC3\xA9t\xC3\xA9", 5, 0, 5},  // bytes from 0x80 are letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(P::FindNameStart(c.text, c.pos), c.start) << c.text;
        EXPECT_EQ(P::FindNameEnd(c.text, c.start), c.end) << c.text;
    }
    EXPECT_EQ(P::FindNameStart("", 3), 0);
    EXPECT_EQ(P::FindNameStart("ab", 3), -1);
    EXPECT_EQ(P::FindNameEnd("ab", 2), 2);
    EXPECT_EQ(P::FindNameEnd("a.b.c", 0), 3);
    EXPECT_EQ(P::FindFirstLetter("12_x", 0), 2);
    EXPECT_EQ(P::FindFirstLetter("123", 1), 3);
    EXPECT_EQ(P::FindFirstLetter("123", 7), 7);

    struct EndCase {
        const char* text;
        int pos, end;
    } ends[] = {
        {"f(a(b), c) ", 0, 9},
        {"f(\")\") ", 0, 5},
        {"f(')') ", 0, 5},           // single quotes open strings too
        {"f(\"a\\\\\", \")\") ", 0, 12},  // \\" closes the string
        {"f(\"a\\\")\") ", 0, 8},       // \" does not
        {"f(\"a\\\\\\\")\") ", 0, 10},  // nor \\\" (an odd run)
        {"f(\"it's\") ", 0, 8},
        {"f x ", 0, 4},
        {"f(a ", 0, 4},
    };
    for (const EndCase& c : ends) EXPECT_EQ(P::FindCallEnd(c.text, c.pos), c.end) << c.text;

    int start = 0;
    EXPECT_EQ(P::GetResultVariable(8, "  t[1] = f()", start), "t[1]");
    EXPECT_EQ(start, 2);
    EXPECT_EQ(P::GetResultVariable(6, "  f() == g()", start), "");
    EXPECT_EQ(start, 6);
}

TEST(ActionCallParser, CallsOnALine) {
    const auto catalogue = Catalogue();
    const CActionCallParser parser(catalogue);

    struct Case {
        std::string line;
        int caret;
        const char* name;
        std::vector<std::string> variables, arguments;
        std::string callText;
        int start, end;
    };
    const std::string example = "  x, y = Dialog.Message(\"a, b\", string.format(\"%d)\", n))";
    const std::string nested = "Dialog.Message(SessionVar.Expand(\"%T%\"), \"x\");";
    const std::string quotes = "r = Dialog.Message('a)', \"b\\\\\") -- ')'";
    const std::string unlisted = "Unknown.Call(Sleep(10), Hidden.Action(1))";
    const std::string multi = "local r = Dialog.Message(\"Title\",";
    const std::string utf8 = "s = SessionVar.Expand(\"\xC3\xA9(\") .. x";
    Case cases[] = {
        // The example, from the call's "(" to its last ")".
        {example, Col(example, "("), "Dialog.Message", {"x", "y"}, {"\"a, b\"", "string.format(\"%d)\", n)"},
         example.substr(2), 2, static_cast<int>(example.size())},
        {example, Col(example, "%d"), "Dialog.Message", {"x", "y"}, {"\"a, b\"", "string.format(\"%d)\", n)"},
         example.substr(2), 2, static_cast<int>(example.size())},
        {example, static_cast<int>(example.size()) - 1, "Dialog.Message", {"x", "y"},
         {"\"a, b\"", "string.format(\"%d)\", n)"}, example.substr(2), 2, static_cast<int>(example.size())},
        // The innermost listed call wins; on a name, that name's call.
        {nested, Col(nested, "%T%"), "SessionVar.Expand", {}, {"\"%T%\""}, "SessionVar.Expand(\"%T%\")", 15, 39},
        {nested, Col(nested, "\"x\""), "Dialog.Message", {}, {"SessionVar.Expand(\"%T%\")", "\"x\""},
         nested.substr(0, nested.size() - 1), 0, static_cast<int>(nested.size()) - 1},
        {nested, 3, "Dialog.Message", {}, {"SessionVar.Expand(\"%T%\")", "\"x\""},
         nested.substr(0, nested.size() - 1), 0, static_cast<int>(nested.size()) - 1},
        // "==" gives no result variables; "local" is passed over.
        {"if Sleep(1) == Application.Exit(2) then", 30, "Application.Exit", {}, {"2"}, "Application.Exit(2)", 15, 34},
        {"local a, b,c = Sleep()", 17, "Sleep", {"a", "b", "c"}, {""}, "a, b,c = Sleep()", 6, 22},
        // Both quote kinds, and an escaped backslash before a closing quote.
        {quotes, 5, "Dialog.Message", {"r"}, {"'a)'", "\"b\\\\\""}, "r = Dialog.Message('a)', \"b\\\\\")", 0, 31},
        // A call spanning lines is found on its first line, up to the end.
        {multi, 12, "Dialog.Message", {"r"}, {"\"Title\""}, "r = Dialog.Message(\"Title\",", 6,
         static_cast<int>(multi.size())},
        {"\t\"Text\")", 3, "", {}, {}, "", 0, 0},
        // Names not listed, or not in the editor.
        {unlisted, 2, "", {}, {}, "", 0, 0},
        {unlisted, Col(unlisted, "10"), "Sleep", {}, {"10"}, "Sleep(10)", 13, 22},
        {unlisted, Col(unlisted, "1))"), "", {}, {}, "", 0, 0},
        // Byte columns over UTF-8 text.
        {utf8, Col(utf8, "\xC3\xA9"), "SessionVar.Expand", {"s"}, {"\"\xC3\xA9(\""}, "s = SessionVar.Expand(\"\xC3\xA9(\")",
         0, 28},
        {"Sleep", 2, "Sleep", {}, {}, "Sleep", 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " @" + std::to_string(c.caret));
        EXPECT_EQ(parser.GetActionCallName(c.line, c.caret), c.name);
        CKLNAction action;
        std::string text;
        const ActionCallLocation found = parser.ParseActionCall(c.line, c.caret, &action, &text);
        EXPECT_EQ(found.Name, c.name);
        if (!*c.name) continue;
        EXPECT_EQ(action.Name, c.name);
        EXPECT_EQ(action.ReturnVariables, c.variables);
        EXPECT_EQ(action.Arguments, c.arguments);
        EXPECT_EQ(text, c.callText);
        EXPECT_EQ(found.Start, c.start);
        EXPECT_EQ(found.End, c.end);
    }

    // Without an action: the name's start and no call text.
    std::string text = "x";
    const ActionCallLocation bare = parser.ParseActionCall(example, Col(example, "("), nullptr, &text);
    EXPECT_EQ(bare.Name, "Dialog.Message");
    EXPECT_EQ(bare.Start, 9);
    EXPECT_EQ(text, "");
}
