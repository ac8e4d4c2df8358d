/*
 * These tests cover the editor's code completion: building word and member lists, completing a
 * typed prefix, finding the call and argument at the caret, and shortening tip texts. The Lists
 * fixture supplies templates, constants and globals to each completion object. GetNameBeforeCaret
 * records where a call starts, and GetArgumentIndex scans from that line, so tests that skip the
 * first must set CallLine themselves.
 */
#include "scripting/CodeCompletion.h"

#include <gtest/gtest.h>

namespace {

// Always declared ahead of the completion object built from it, so the data is still alive when
// that object is destroyed.
struct Lists {
    CCodeCompletion::TemplateList templates;
    std::vector<CodeListEntry> constants{{"C1", "C1=5"}, {"CTRL_ID", "CTRL_ID=1001"}};
    std::vector<CodeListEntry> globals{{"g_Var", "g_Var=the hint"}};

    Lists() {
        // Order matters: the tip test reaches Sleep as index 3. File.Copy appears twice to show
        // how duplicates are treated, and Hidden.X is the one action kept out of the editor.
        for (const char* name : {"Dialog.Message", "Dialog.Input", "Hidden.X", "Sleep", "File.Copy", "File.Copy",
                                 "A.B.C"}) {
            auto t = std::make_unique<CActionTemplate>();
            t->Name = name;
            t->InEditor = std::string(name) != "Hidden.X";
            templates.push_back(std::move(t));
        }
    }
};

} // namespace

TEST(CodeCompletion, WordListsMembersAndUniqueCompletion) {
    Lists l;
    CCodeCompletion cc(l.templates, l.constants, l.globals);
    cc.BuildWordLists();
    // Globals come first, then constants, then the actions shown in the editor, with duplicates
    // kept. Namespaces lists each first part once, so A.B.C gives A, and Sleep, having no dot,
    // adds nothing.
    EXPECT_EQ(cc.AllNames, (std::vector<std::string>{"g_Var", "C1", "CTRL_ID", "Dialog.Message", "Dialog.Input",
                                                     "Sleep", "File.Copy", "File.Copy", "A.B.C"}));
    EXPECT_EQ(cc.Namespaces, (std::vector<std::string>{"Dialog", "File", "A"}));

    struct MemberCase {
        const char* text;
        std::vector<std::string> members;
    } members[] = {
        {"Dialog.", {"Input", "Message"}},
        {"Dialog", {"Input", "Message"}},
        {"File", {"Copy", "Copy"}},
        {"Hidden", {"X"}},
        {"A", {"B.C"}},
        {"A.B", {"C"}},
        {"Dia", {}},
        {"Sleep", {}},
        {"dialog", {}},
    };
    // Members are what follows the given text and a dot, sorted, and the match respects case.
    // Hidden still lists X although the word lists leave it out.
    for (const auto& c : members) {
        cc.BuildMemberList(c.text);
        EXPECT_EQ(cc.MemberList, c.members) << c.text;
    }

    struct CompletionCase {
        const char* word;
        bool unique;
        const char* suggestion;
    } completions[] = {
        {"sle", true, "Sleep"},
        {"DIALOG.M", true, "Dialog.Message"},
        {"dia", true, "Dialog"},  // two actions, one category
        {"ct", true, "CTRL_ID"},
        {"c", false, "CTRL_ID"},
        {"fi", true, "File"},  // two names, one category
        {"zz", false, ""},
    };
    for (const auto& c : completions) {
        // Cleared so that a suggestion from the previous word cannot satisfy this one.
        cc.Suggestion.clear();
        EXPECT_EQ(cc.FindUniqueCompletion(c.word), c.unique) << c.word;
        // The suggestion is only defined by these tests for a unique match; "c" fits both C1 and
        // CTRL_ID, so its text is not compared.
        if (c.unique) {
            EXPECT_EQ(cc.Suggestion, c.suggestion) << c.word;
        }
    }
}

// Carets count bytes from 0 and stand behind the character just typed: in the first row the
// parenthesis is byte 20 and the caret 21. With listedOnly set, an action hidden from the editor
// yields an empty name, but the call position is stored all the same.
TEST(CodeCompletion, NamesAndWordsAtTheCaret) {
    Lists l;
    CCodeCompletion cc(l.templates, l.constants, l.globals);
    struct Case {
        const char* line;
        int caret;
        bool listedOnly;
        const char* name;
    } cases[] = {
        {"  x = Dialog.Message(", 21, false, "Dialog.Message"},
        {"  x = Dialog.Message (", 22, true, "Dialog.Message"},
        {"a.b.c(", 6, false, "a.b.c"},
        {"Hidden.X(", 9, true, ""},
        {"Hidden.X(", 9, false, "Hidden.X"},
        {"f(x, ", 5, false, ""},
    };
    for (const Case& c : cases) {
        cc.CallLine = cc.CallColumn = -1;
        EXPECT_EQ(cc.GetNameBeforeCaret(c.line, 4, c.caret, c.listedOnly), c.name) << c.line;
        EXPECT_EQ(cc.CallLine, 4) << c.line;
        EXPECT_EQ(cc.CallColumn, c.caret) << c.line;
    }
    cc.CallLine = -1;
    EXPECT_EQ(cc.GetNameBeforeCaret("(", 2, 1, false), "");
    EXPECT_EQ(cc.CallLine, -1);  // no position before the caret

    struct WordCase {
        const char* line;
        int caret;
        const char* word;
    } words[] = {
        {"x = Dia", 7, "Dia"}, {"Dialog.Mes", 10, "Dialog.Mes"}, {"a.b.c", 5, "b.c"},
        {"x = Dia", 0, ""},     {"f(", 2, "f("},                    {"s = \xC3\xA9t\xC3\xA9", 9, "\xC3\xA9t\xC3\xA9"},
    };
    // A word reaches back over one dot at most, so "a.b.c" gives "b.c", and a parenthesis does not
    // end it.
    for (const auto& c : words) EXPECT_EQ(CCodeCompletion::GetWordAtCaret(c.line, c.caret), c.word) << c.line;
}

// The index counts commas of the innermost call still open at the caret. In "f(g(1, 2), 3, " the
// comma inside g is dropped when g closes, and the two after it give 2. Commas in strings and in
// C-style comments are skipped, and -1 means the call is already closed.
TEST(CodeCompletion, ArgumentIndex) {
    Lists l;
    CCodeCompletion cc(l.templates, l.constants, l.globals);
    struct Case {
        std::vector<std::string> lines;
        int index;
    } cases[] = {
        {{"Dialog.Message(\"a\", "}, 1},
        {{"Dialog.Message(\"a,b\", x"}, 1},
        {{"f(g(1, 2"}, 1},
        {{"f(g(1, 2), 3, "}, 2},
        {{"f(a)"}, -1},
        {{"x = f(a,", "b, // x, y", "c"}, 2},
        {{"f(a /* , */, b"}, 1},
        {{"f(\"a\\\",\", b"}, 1},
        {{"f(a -- ,"}, 1},  // Lua comments are not known to this scan
        {{"f(a,", "\"b\", c)"}, -1},
    };
    for (const Case& c : cases) {
        // The scan starts at this line, so it is set to the first one for every case.
        cc.CallLine = 0;
        const int last = static_cast<int>(c.lines.size()) - 1;
        EXPECT_EQ(cc.GetArgumentIndex(c.lines, last, static_cast<int>(c.lines.back().size())), c.index)
            << c.lines.back();
    }
    cc.CallLine = 0;
    EXPECT_EQ(cc.GetArgumentIndex({"f(a, b, c)"}, 0, 5), 1);  // up to the caret only
}

TEST(CodeCompletion, ListItemTips) {
    Lists l;
    auto a = std::make_unique<CActionArgument>();
    a->Name = "Seconds";
    a->Type = "number";
    l.templates[3]->Arguments.push_back(std::move(a));
    // The two long entries test the limit of 128 bytes from both sides. This hint has 200 and is
    // cut to 125 plus three dots; EXACT has 6 + 122 = 128 and stays whole.
    l.globals.push_back({"g_Long", "g_Long=" + std::string(200, 'h')});
    l.constants.push_back({"EXACT", "EXACT=" + std::string(122, 'v')});
    CCodeCompletion cc(l.templates, l.constants, l.globals);
    EXPECT_EQ(cc.GetListItemTipText("Sleep", CCodeCompletion::kItemAction), l.templates[3]->GetPrototype());
    EXPECT_NE(cc.GetListItemTipText("Sleep", CCodeCompletion::kItemAction).find("Seconds"), std::string::npos);
    EXPECT_EQ(cc.GetListItemTipText("C1", CCodeCompletion::kItemConstant), "C1=5");
    // For a global only the part after "=" is the tip, whereas a constant shows its whole text. An
    // unknown name comes back unchanged.
    EXPECT_EQ(cc.GetListItemTipText("g_Var", CCodeCompletion::kItemGlobal), "the hint");
    EXPECT_EQ(cc.GetListItemTipText("nothing", CCodeCompletion::kItemGlobal), "nothing");
    EXPECT_EQ(cc.GetListItemTipText("g_Long", CCodeCompletion::kItemGlobal), std::string(125, 'h') + "...");
    EXPECT_EQ(cc.GetListItemTipText("EXACT", CCodeCompletion::kItemConstant).size(), 128u);
    // These 130 bytes need cutting, but byte 125 is the first half of a two-byte letter, so the
    // cut moves back to 124 to keep the UTF-8 valid.
    const std::string wide = std::string(124, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9";
    EXPECT_EQ(CCodeCompletion::CutTipText(wide), std::string(124, 'x') + "...");
}
