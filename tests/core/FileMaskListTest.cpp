/*
 * Checks how a text of masks separated by "|" becomes a list, how that list is edited and joined
 * back, and how a raw text is checked before use. The constructor cleans its input, while Tokenize
 * can keep empty masks, which lets the editing calls be tested on them. ValidateMaskList is a free
 * function that returns 0 or the code of the rule that failed.
 */
#include "core/FileMaskList.h"

#include <gtest/gtest.h>

using Masks = std::vector<std::string>;

// Masks that differ in case alone count as duplicates and the first spelling stays, so *.DLL wins
// over *.dll.
TEST(FileMaskList, SetMasksTable) {
    struct { const char* text; Masks masks; } cases[] = {
        {"|*.exe||*.DLL|*.dll|", {"*.exe", "*.DLL"}},
        {"", {"*.*"}},
        {"|||", {"*.*"}},
        {"*.txt", {"*.txt"}},
        {"a|b|A|c|B", {"a", "b", "c"}},
        {" *.a | *.b", {" *.a ", " *.b"}},  // no trimming
    };
    for (auto& c : cases) {
        CFileMaskList l(c.text);
        EXPECT_EQ(l.GetTokens(), c.masks) << c.text;
    }
}

TEST(FileMaskList, CopyAssignAndJoin) {
    CFileMaskList a("*.exe|*.EXE|*.dll");
    EXPECT_EQ(a.GetMaskText(), "*.exe|*.dll");
    CFileMaskList b(a);
    EXPECT_EQ(b.GetTokens(), a.GetTokens());
    CFileMaskList c;
    // A default list is empty, unlike one built from "", which holds *.*.
    EXPECT_EQ(c.GetCount(), 0);
    c = std::string("x|y");
    EXPECT_EQ(c.GetMaskText(), "x|y");
    c = a;
    EXPECT_EQ(c.GetMaskText(), "*.exe|*.dll");
}

TEST(FileMaskList, RemoveAndReplace) {
    CFileMaskList l("*.a");
    l.Tokenize("x||X|y||x", "|", true);  // keep the empty masks for the test
    EXPECT_EQ(l.ReplaceToken("Y", "z"), 1);
    // Of x, "", X, z, "", x the X, the second empty mask and the last x go.
    EXPECT_EQ(l.RemoveDuplicates(), 3);
    EXPECT_EQ(l.GetTokens(), (Masks{"x", "", "z"}));
    EXPECT_EQ(l.ReplaceEmptyTokens("*.*"), 1);
    EXPECT_EQ(l.GetMaskText(), "x|*.*|z");
    EXPECT_EQ(l.ReplaceToken("nothing", "q"), 0);
}

TEST(ValidateMaskList, Table) {
    // The limit of 260 applies to each mask, not to the whole text.
    const std::string m260(260, 'm'), m261(261, 'm');
    // 260 characters of two bytes each are still 260 characters.
    std::string wide;
    for (int i = 0; i < 260; ++i) wide += "\xC3\xA9";
    struct { std::string text; int code; } cases[] = {
        {"", 0},
        {"*.exe", 0},
        {"|*.exe", 1},
        {"|", 1},
        {"*.exe|", 2},
        {"*.exe|c:*.dll", 3},
        {"a\\b", 3}, {"a/b", 3}, {"a\"b", 3}, {"a<b", 3}, {"a>b", 3},
        {"|a:b", 1},        // the first failing rule counts
        {"a:b|", 2},
        {"*.exe||*.dll", 0},  // empty mask between separators
        {"*.exe|" + m260, 0},
        {"*.exe|" + m261, 4},
        {m261 + "|x", 4},
        {"*.exe|" + wide, 0},
        {"*.exe|" + wide + "e", 4},
        {m261 + ":", 3},
    };
    for (auto& c : cases) EXPECT_EQ(ValidateMaskList(c.text), c.code) << c.text.substr(0, 40);
}
