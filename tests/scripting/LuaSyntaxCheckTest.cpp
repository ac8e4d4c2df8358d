/*
 * Checks that a Lua script is only compiled, never run, and that a compile error is split into
 * line number, message and the script line concerned. The check passes Lua's error text through
 * the same kind of parsing that the last test exercises directly, and the result is then formatted
 * for display. Binary chunks are turned away before Lua loads them, with an error text built in
 * Lua's own form.
 */
#include "scripting/LuaSyntaxCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(LuaSyntaxCheckTest, CleanScriptsCompileWithoutRunning) {
    const char* clean[] = {
        "",
        "-- only a comment",
        "os.exit(3)\r\nwhile true do end",  // never run
        "local t = {a = 1, [2] = \"x\"}\r\nfunction f(...) return select('#', ...) end",
        "x = 1\0y = 2",
    };
    for (const char* s : clean) {
        LuaSyntaxResult r = CheckLuaSyntax(s);
        EXPECT_TRUE(r.ok) << s << ": " << r.errorText;
        EXPECT_EQ(FormatSyntaxCheckText(r), "Script OK - No syntax errors were found.");
    }
}

TEST(LuaSyntaxCheckTest, ErrorsGiveTheLineAndLuasMessage) {
    std::string script;
    // Eleven good lines with CR LF ends put the faulty line at 12, a number with two digits.
    for (int i = 1; i < 12; ++i) {
        const std::string n = std::to_string(i);
        script.append("x").append(n).append(" = ").append(n).append("\r\n");
    }
    script += "  if x then y = end  \r\nz = 1";
    LuaSyntaxResult r = CheckLuaSyntax(script);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.errorText, "[string \"Syntax Check\"]:12: unexpected symbol near 'end'");
    EXPECT_EQ(r.line, 12);
    EXPECT_EQ(r.message, "unexpected symbol near 'end'");
    // The line keeps its leading and trailing blanks but not its line end.
    EXPECT_EQ(r.scriptLine, "  if x then y = end  ");
    EXPECT_EQ(FormatSyntaxCheckText(r), "Line=12: unexpected symbol near 'end'");

    // The optional second argument replaces "Syntax Check" as the chunk name in the error text.
    LuaSyntaxResult named = CheckLuaSyntax("x = = 1", "On Startup");
    EXPECT_EQ(named.errorText, "[string \"On Startup\"]:1: unexpected symbol near '='");
    LuaSyntaxResult eof = CheckLuaSyntax("function f()\r\n");
    EXPECT_EQ(eof.line, 2);
    EXPECT_EQ(eof.message, "'end' expected (to close 'function' at line 1) near '<eof>'");
}

TEST(LuaSyntaxCheckTest, PrecompiledChunksAreRefused) {
    // The length is given because the bytes include a zero, at which a plain C string would end.
    LuaSyntaxResult r = CheckLuaSyntax(std::string("\x1bLua\x51\x00\x01\x04", 8));
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.errorText, "[string \"Syntax Check\"]:1: precompiled chunks are not accepted");
    EXPECT_EQ(FormatSyntaxCheckText(r), "Line=1: precompiled chunks are not accepted");
    EXPECT_TRUE(CheckLuaSyntax(" \x1b").ok == false);  // not at the start: Lua's own error
    // A long name is shortened as Lua shortens it in its own messages.
    const std::string longName(200, 'n');
    const std::string luaError = CheckLuaSyntax("x", longName).errorText;
    const std::string refused = CheckLuaSyntax(std::string("\x1b", 1), longName).errorText;
    ASSERT_NE(luaError.find("...\"]:1:"), std::string::npos);
    // Only the part before the line number is compared, since the messages themselves differ.
    EXPECT_EQ(refused.substr(0, refused.find("]:1:")), luaError.substr(0, luaError.find("]:1:")));
}

TEST(LuaSyntaxCheckTest, ParseLuaErrorMessage) {
    const std::string script = "a\r\n\r\n  third  \r\nlast";
    struct Case {
        const char* error;
        bool found;
        int line;
        const char* message;
        const char* scriptLine;
    } cases[] = {
        {"[string \"x\"]:3: oops", true, 3, "oops", "  third  "},
        {"[string \"x\"]:2:: : two", true, 2, "two", ""},
        {"[string \"x\"]:4: near 'a:b'", true, 4, "near 'a:b'", "last"},
        {"[string \"x\"]: 7 :msg", true, 7, "msg", ""},
        {"[string \"x\"]:-1: negative", true, -1, "negative", ""},
        {"[string \"x\"]:abc: no digits", true, 0, "no digits", ""},
        {"not enough memory", false, 0, "", ""},
        {"[string \"x\"]", false, 0, "", ""},
        {"[string \"x\"]:12 no colon", false, 0, "", ""},
    };
    for (const auto& c : cases) {
        LuaErrorInfo i = ParseLuaErrorMessage(c.error, script);
        EXPECT_EQ(i.found, c.found) << c.error;
        EXPECT_EQ(i.line, c.line) << c.error;
        EXPECT_EQ(i.message, c.message) << c.error;
        EXPECT_EQ(i.scriptLine, c.scriptLine) << c.error;
    }
}

} // namespace
