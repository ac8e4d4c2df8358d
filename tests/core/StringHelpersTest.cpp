/*
 * Checks the string helpers against tables of inputs and expected results: substring search,
 * sorted lists, tokenizing, replacing, wildcard matching, version comparison and unique names. The
 * table tests send each row through the helper and print the row's input on a mismatch, so one
 * failing row does not hide the others. Some helper objects serve a whole table, which also shows
 * that one call leaves nothing behind for the next; the tokenizer and the name generator are built
 * anew for each row. A small subclass of the tokenizer watches its two hooks from inside.
 */
#include "core/StringHelper.h"
#include "core/StringListHelpers.h"
#include "core/StringMatch.h"
#include "core/StringTokenizer.h"
#include "core/SubstringFinder.h"
#include "core/UniqueNameGenerator.h"

#include <gtest/gtest.h>

#include <list>

using Tokens = std::vector<std::string>;

// The search goes on behind a hit: in "aaaa" the hit at 0 covers 0 and 1, so the next one is at 2
// and not at 1. One finder serves all the searches, so each call must also drop the positions of
// the call before.
TEST(SubstringFinder, PositionsDoNotOverlapAndHonourMaxCount) {
    CSubstringFinder f;
    f.FindAll("aaaa", "aa");
    EXPECT_EQ(f.GetPositions(), (std::vector<int32_t>{0, 2}));
    f.FindAll("aaaa", "aa", 1);
    EXPECT_EQ(f.GetPositions(), (std::vector<int32_t>{0}));
    f.FindAll("abc", "x");
    EXPECT_EQ(f.GetCount(), 0);
    // An empty pattern gives no hits, rather than one at each position.
    f.FindAll("abc", "");
    EXPECT_EQ(f.GetCount(), 0);
    f.FindAllNoCase("xabcx", "ABC");
    EXPECT_EQ(f.GetPositions(), (std::vector<int32_t>{1}));
    // The same pattern in upper case finds nothing here, so ignoring case belongs to the call
    // before and does not stick to the finder.
    f.FindAll("xabcx", "ABC");
    EXPECT_EQ(f.GetCount(), 0);
}

// The helper returns the item at the position and then steps the position on, so a loop may run
// until it equals cend().
TEST(ListHelpers, GetNextListStringStepsToEnd) {
    std::list<std::string> l{"a", "b"};
    auto pos = l.cbegin();
    EXPECT_EQ(GetNextListString(l, pos), "a");
    EXPECT_EQ(GetNextListString(l, pos), "b");
    EXPECT_TRUE(pos == l.cend());
}

// The position found lies behind the equal items: for "b" it is the "d", not the first "b". An
// insert there keeps the list sorted and leaves equal items in the order they came.
TEST(ListHelpers, SortedInsertPositionPutsEqualsFirst) {
    std::list<std::string> l{"a", "b", "b", "d"};
    auto pos = FindSortedInsertPosition(l, "b");
    ASSERT_TRUE(pos != l.cend());
    EXPECT_EQ(*pos, "d");
    // "b!" sorts behind "b" and before "d", so the list is still sorted for the searches below,
    // which rely on that order.
    l.insert(pos, "b!");
    EXPECT_EQ(l, (std::list<std::string>{"a", "b", "b", "b!", "d"}));
    EXPECT_TRUE(FindSortedInsertPosition(l, "z") == l.cend());
    // Case-sensitive byte order: "B" sorts before "a".
    EXPECT_EQ(*FindSortedInsertPosition(l, "B"), "a");
    // The same helper takes a vector. An empty one gives its end, so a caller has to compare with
    // cend() before reading the item.
    std::vector<std::string> empty;
    EXPECT_TRUE(FindSortedInsertPosition(empty, "x") == empty.cend());
}

// Index 2 equals the size and is the first one outside. The answer there is an empty string, which
// looks the same as an item that is itself empty.
TEST(ListHelpers, CopyStringArrayItemOutsideIsEmpty) {
    std::vector<std::string> a{"x", "y"};
    EXPECT_EQ(CopyStringArrayItem(a, 1), "y");
    EXPECT_EQ(CopyStringArrayItem(a, 2), "");
    EXPECT_EQ(CopyStringArrayItem(a, -1), "");
}

// Trimming comes before the test for empty tokens: " " in "a, ,b" becomes "" and is then dropped
// or kept. Empty trimChars stand for white space, line breaks included; given ones replace that
// set. An empty delimiter hands back the whole text as one token, neither trimmed nor dropped when
// empty.
TEST(StringTokenizer, SplitTable) {
    struct Case {
        const char* text;
        const char* delim;
        bool keepEmpty, trim;
        const char* trimChars;
        Tokens expected;
    } cases[] = {
        {"", ",", true, false, "", {""}},
        {"", ",", false, false, "", {}},
        {",", ",", true, false, "", {"", ""}},
        {",", ",", false, false, "", {}},
        {" a ; b ", ";", false, true, "", {"a", "b"}},
        {" a ; b ", ";", false, true, " ;", {"a", "b"}},
        {"\t a\r\n;b", ";", false, true, "", {"a", "b"}},
        {"xxaxx", ",", false, true, "x", {"a"}},
        {"a,,b", ",", true, false, "", {"a", "", "b"}},
        {"a,,b", ",", false, false, "", {"a", "b"}},
        {"a,b,", ",", true, false, "", {"a", "b", ""}},
        {"a, ,b", ",", true, true, "", {"a", "", "b"}},
        {"a, ,b", ",", false, true, "", {"a", "b"}},
        {"aaa", "aa", true, false, "", {"", "a"}},
        {"one\r\ntwo\r\n", "\r\n", true, false, "", {"one", "two", ""}},
        {"a,b", "", false, false, "", {"a,b"}},
        {"", "", false, false, "", {""}},
        {" a ", "", false, true, "", {" a "}},
    };
    for (const Case& c : cases) {
        // The constructor already splits, so no call of Tokenize is needed before the tokens are
        // read.
        CStringTokenizer t(c.text, c.delim, c.keepEmpty, c.trim, c.trimChars);
        EXPECT_EQ(t.GetTokens(), c.expected)
            << "'" << c.text << "' at '" << c.delim << "' keep=" << c.keepEmpty << " trim=" << c.trim;
    }
}

TEST(StringTokenizer, RetokenizeReplacesTokensAndGetTokenBounds) {
    CStringTokenizer t("a|b|c", "|");
    EXPECT_EQ(t.GetCount(), 3);
    // Indexes on both sides of the range 0 to 2 give an empty string.
    EXPECT_EQ(t.GetToken(-1), "");
    EXPECT_EQ(t.GetToken(3), "");
    EXPECT_EQ(t.GetToken(2), "c");
    t.Tokenize("x", "|");
    EXPECT_EQ(t.GetTokens(), Tokens{"x"});
}

TEST(StringTokenizer, FindAndCollect) {
    CStringTokenizer t("Alpha,beta,ALPHABET,gamma", ",");
    EXPECT_EQ(t.FindToken("alpha", false), 0);
    EXPECT_EQ(t.FindToken("alpha", true), -1);
    EXPECT_EQ(t.FindToken("gamma", true), 3);

    // The second argument lets a part of a token match, the third makes case count. "Alpha" fails
    // on case, so the first hit is "ALPHABET".
    auto pos = t.FindTokenPosition("ALPHA", true, true);
    ASSERT_TRUE(pos != t.GetTokens().end());
    EXPECT_EQ(*pos, "ALPHABET");
    // The search begins at the iterator passed in. From index 1 it finds "ALPHABET"; from the
    // start it would stop at "Alpha".
    auto next = t.GetTokens().begin() + 1;
    pos = t.FindTokenPosition("alpha", true, false, &next);
    EXPECT_EQ(*pos, "ALPHABET");
    EXPECT_TRUE(t.FindTokenPosition("delta", true, false) == t.GetTokens().end());

    // With the last argument false the matches are added behind what the list holds, and the
    // result counts only the new ones: 2, though the list then has three. With true the list is
    // emptied first.
    Tokens out{"old"};
    EXPECT_EQ(t.CollectMatches(out, "alpha", true, false, false), 2);
    EXPECT_EQ(out, (Tokens{"old", "Alpha", "ALPHABET"}));
    EXPECT_EQ(t.CollectMatches(out, "beta", false, true, true), 1);
    EXPECT_EQ(out, Tokens{"beta"});
}

namespace {
// Stops after two tokens and records what it was shown.
class CountingTokenizer : public CStringTokenizer {
public:
    Tokens seen;
    int asked = 0;
protected:
    // Answers no twice and yes the third time. Since the question comes before each token, "a" and
    // "b" get through and "c" is never split off.
    bool IsCancelled() override { return ++asked > 2; }
    void OnToken(std::string token) override { seen.push_back(token); }
};
} // namespace

TEST(StringTokenizer, CancelKeepsTokensFoundSoFar) {
    // Built empty and filled afterwards: virtual calls made while a base constructor runs do not
    // reach the overrides of this class.
    CountingTokenizer t;
    t.Tokenize("a,b,c,d", ",");
    EXPECT_EQ(t.GetTokens(), (Tokens{"a", "b"}));
    EXPECT_EQ(t.seen, t.GetTokens());
}

// Hits are taken from left to right and the replacement is not searched again, so "aaa" becomes
// "<aa>a" and the loop ends. An empty search text changes nothing.
TEST(StringHelper, ReplaceAllTable) {
    struct { const char* text; const char* search; const char* repl; bool cs; const char* out; } cases[] = {
        {"abcABC", "b", "x", false, "axcAxC"},
        {"abcABC", "b", "x", true, "axcABC"},
        {"aaaa", "aa", "b", true, "bb"},
        {"aaa", "aa", "<aa>", true, "<aa>a"},
        {"abc", "", "x", true, "abc"},
        {"abc", "z", "x", true, "abc"},
        {"abc", "abc", "", true, ""},
        {"a.b.c", ".", "\\", true, "a\\b\\c"},
    };
    CStringHelper h;
    for (auto& c : cases) {
        EXPECT_EQ(h.ReplaceAll(c.text, c.search, c.repl, c.cs), c.out) << c.text;
        // The in-place form changes its argument, so it works on a copy and must give the same
        // text as the returning form.
        std::string s = c.text;
        h.ReplaceAllInPlace(s, c.search, c.repl, c.cs);
        EXPECT_EQ(s, c.out) << c.text;
    }
}

// "ab" stands at 0 and 4 in "abcxabc". Backwards the start itself counts: from 5 the hit is 4,
// from 3 it is 0. A start of -1 means the last character, index 6, and 99 is taken as the end too.
TEST(StringHelper, FindNearestTable) {
    struct { int start; bool back; bool cs; int expected; } cases[] = {
        {0, false, true, 0},
        {1, false, true, 4},
        {4, false, true, 4},
        {5, false, true, -1},
        {5, true, true, 4},
        {3, true, true, 0},
        {-1, true, true, 4},    // last character
        {99, true, true, 4},
        {-1, false, true, -1},  // forward from the last character
        {1, false, false, 4},
    };
    CStringHelper h;
    for (auto& c : cases)
        EXPECT_EQ(h.FindNearest("abcxabc", c.cs ? "ab" : "AB", c.start, c.back, c.cs), c.expected)
            << c.start << " back=" << c.back;
    // The counterpart of the last row: the same upper-case pattern finds nothing once case counts.
    EXPECT_EQ(h.FindNearest("abc", "AB", 0, false, true), -1);
    EXPECT_EQ(h.FindNearest("abc", "", 0, false, true), -1);
}

// The '*' parts an opening from a closing marker, and both are replaced with what lies between. In
// "a<<b>>c" the stretch runs from the first '<' to the first '>', which leaves one '>' behind. An
// opening without its closing stays. With no opening marker the stretch starts at the front of the
// text; with no closing one it ends right behind the opening.
TEST(StringHelper, ReplaceBetweenTable) {
    struct { const char* text; const char* pattern; const char* repl; const char* out; } cases[] = {
        {"a<b>c<d>e", "<*>", "_", "a_c_e"},
        {"a<b>c<d", "<*>", "_", "a_c<d"},
        {"a<<b>>c", "<*>", "<>", "a<>>c"},
        {"xAAyAA", "AA*", "-", "x-y-"},
        {"a{b}c", "*}", "", "c"},
        {"a<b>c", "<>", "_", "a<b>c"},
        {"a<b>c", "*", "_", "a<b>c"},
        {"a<b>c", "<*>", "<x>", "a<x>c"},
    };
    CStringHelper h;
    for (auto& c : cases) EXPECT_EQ(h.ReplaceBetween(c.text, c.pattern, c.repl), c.out) << c.text;
}

// The pattern must cover the whole name, and case does not count. "*.*" needs a real dot, so
// "readme" fails. The last row, with its many stars and a missing "c", would take very long in a
// matcher that tries every split.
TEST(WildcardMatch, Table) {
    struct { const char* name; const char* pattern; bool match; } cases[] = {
        {"Setup.EXE", "*.exe", true},
        {"a1", "a[0-9]", true},
        {"ab", "a", false},
        {"A", "[a-c]", true},
        {"d", "[a-c]", false},
        {"readme", "*.*", false},
        {"read.me", "*.*", true},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"", "?", false},
        {"abc", "a?c", true},
        {"abc", "a??c", false},
        {"abcde", "a*c*e", true},
        {"abcdf", "a*c*e", false},
        {"aXbXc", "*X*X*", true},
        {"mississippi", "*sip*", true},
        {"x", "[]", false},
        {"x", "[]x", false},
        {"b", "[abc", true},       // unterminated set: any one character
        {"", "[abc", false},
        {"z", "[a-]", false},
        {"-", "[a-", false},
        {"5", "[-9]", true},        // leading '-' ranges from code 0
        {"a", "[-9]", false},
        {"-", "[-]", false},
        {"c", "[ax-zc]", true},
        {"y", "[ax-zc]", true},
        {"b", "[ax-zc]", false},
        {"file[1].txt", "file[1].txt", false},  // brackets are a set
        {"file1.txt", "file[1].txt", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    for (auto& c : cases) EXPECT_EQ(WildcardMatch(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

// Parts compare as numbers, so 10 is above 2, and a missing part counts as 0. A leading "v" is
// skipped. A part with other characters, as "2b", counts as 0 as well. Numbers too long for 64
// bits still compare by value.
TEST(VersionStringCompare, Table) {
    struct { const char* a; const char* b; int r; } cases[] = {
        {"2.0", "10.0", -1},
        {"1.0", "1", 0},
        {"V1.2", "1.2.0", 0},
        {"v1.2", "1.2", 0},
        {"1.10", "1.9", 1},
        {"1.2b", "1.0", 0},
        {"1.-1", "1.0", -1},
        {"1.+3", "1.3", 0},
        {"1.-", "1.0", 0},
        {"1..2", "1.0.2", 0},
        {"", "0", 0},
        {"1.007", "1.7", 0},
        {"1.99999999999999999999", "1.99999999999999999998", 1},
        {"x1", "0", 0},
        {"3", "2.9.9", 1},
    };
    for (auto& c : cases) {
        EXPECT_EQ(VersionStringCompare(c.a, c.b), c.r) << c.a << " vs " << c.b;
        // Swapping the sides must turn the sign, so the result is exactly -1, 0 or 1.
        EXPECT_EQ(VersionStringCompare(c.b, c.a), -c.r) << c.b << " vs " << c.a;
    }
}

TEST(VersionStringCompare, OnlyFirst200PartsCount) {
    std::string a, b;
    for (int i = 0; i < 200; ++i) a += "1.";
    // Both texts start with the same 200 parts. They differ first in part 201, 5 against 1, which
    // is no longer looked at.
    b = a + "5";
    a += "1";
    EXPECT_EQ(VersionStringCompare(a, b), 0);
}

// A name not in the list comes back unchanged; names compare without case. Otherwise an ending
// already there is cut off and counting goes on from its number: "Screen [9]" tries 10, which is
// taken, and then 11. A name that is nothing but an ending is kept whole and gets a second one.
TEST(UniqueNameGenerator, Table) {
    struct {
        const char* prefix; const char* suffix; int digits;
        const char* name; std::vector<std::string> list; const char* out;
    } cases[] = {
        {" [", "]", 1, "Screen", {"Other"}, "Screen"},
        {" [", "]", 1, "Screen", {"Screen"}, "Screen [1]"},
        {" [", "]", 1, "Screen", {"SCREEN", "screen [1]"}, "Screen [2]"},
        {" [", "]", 1, "Screen [1]", {"Screen [1]"}, "Screen [2]"},
        {" [", "]", 1, "Screen [9]", {"Screen [9]", "Screen [10]"}, "Screen [11]"},
        {" [", "]", 1, "Screen []", {"Screen []"}, "Screen [1]"},
        {" [", "]", 1, " [3]", {" [3]"}, " [3] [1]"},  // nothing before the ending
        {" ", "", 2, "Welcome", {"Welcome"}, "Welcome 01"},
        {" ", "", 2, "Welcome", {"Welcome", "Welcome 01"}, "Welcome 02"},
        {" ", "", 2, "Welcome 07", {"Welcome 07"}, "Welcome 08"},
        {"", ".dif", 6, "a.dif", {"a.dif"}, "a000001.dif"},
        {"", ".dif", 6, "000041.dif", {"000041.dif"}, "000041.dif000001.dif"},  // no base
        {"", ".dif", 6, "x000041.dif", {"x000041.dif", "x000042.dif"}, "x000043.dif"},
    };
    for (auto& c : cases) {
        CUniqueNameGenerator g;
        g.m_prefix = c.prefix;
        g.m_suffix = c.suffix;
        // The least number of digits, filled up with zeros: 2 turns 8 into "08".
        g.m_minDigits = c.digits;
        EXPECT_EQ(g.MakeUnique(c.name, c.list), c.out) << c.name;
    }
}

TEST(UniqueNameGenerator, DefaultsAndListTypes) {
    CUniqueNameGenerator g;
    EXPECT_EQ(g.m_prefix, " [");
    EXPECT_EQ(g.m_suffix, "]");
    EXPECT_EQ(g.m_minDigits, 1);
    // A std::list is taken as well as the vector of the table.
    std::list<std::string> l{"Screen", "Screen [1]"};
    EXPECT_EQ(g.MakeUnique("Screen", l), "Screen [2]");
}
