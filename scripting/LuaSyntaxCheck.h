#pragma once
// The Lua syntax check shared by the script editor and the build: the text
// is compiled as a named chunk with Lua 5.1 in a fresh state without
// libraries; nothing is run. Precompiled chunks (first byte 0x1B) are
// refused before they reach Lua, reported as Lua reports a line-1 error.

#include <string>

struct LuaErrorInfo {
    bool found = false;      // false when the text carries no line number
    int line = 0;
    std::string message;     // after the line number, leading ':' and blanks removed
    std::string scriptLine;  // that line of the script, untrimmed; empty when out of range
};

// Splits Lua's load error "[string \"name\"]:12: message": the line number
// is read after the first ']' and the character behind it, up to the next
// ':'. No ']', or no ':' behind it, gives found = false. The script line is
// looked up in the script split at CR LF.
LuaErrorInfo ParseLuaErrorMessage(const std::string& errorText, const std::string& script);

struct LuaSyntaxResult {
    bool ok = true;
    std::string errorText;  // Lua's whole error text
    // Line and message to show: from ParseLuaErrorMessage, or line 0 and the
    // whole error text when it carries no line number.
    int line = 0;
    std::string message;
    std::string scriptLine;
};

inline constexpr const char* kSyntaxCheckChunkName = "Syntax Check";

LuaSyntaxResult CheckLuaSyntax(const std::string& script, const std::string& chunkName = kSyntaxCheckChunkName);

// "Script OK - No syntax errors were found." or "Line=%d: %s".
std::string FormatSyntaxCheckText(const LuaSyntaxResult& result);
