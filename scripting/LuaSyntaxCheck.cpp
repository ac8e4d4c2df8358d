/*
 * Compiles a script with Lua without running it and turns a load error into a line number, a
 * message and the text of that line. CheckLuaSyntax gets or builds the error text,
 * ParseLuaErrorMessage takes it apart, and FormatSyntaxCheckText words the outcome. Every failure
 * goes through the same parser, so an error text built here gets a line number only if it keeps
 * Lua's form of bracketed chunk name, colon, line, colon, message.
 */
#include "scripting/LuaSyntaxCheck.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}


namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Leading blanks, optional sign, digits; saturating.
int ReadLineNumber(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    long long v = 0;
    // Digits are taken only while v is below 1000000000, so v stays under 10000000000 and cannot
    // overflow. The clamp after the loop makes it fit an int, with either sign.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (v < 1000000000LL) v = v * 10 + (s[i] - '0');
    if (v > 2147483647LL) v = 2147483647LL;
    return static_cast<int>(neg ? -v : v);
}

// The chunk's name as Lua writes it in front of its messages (shortened
// and quoted by Lua's own rules): Lua is asked with a chunk that fails on
// line 1 in a known way.
std::string ChunkId(lua_State* L, const std::string& name) {
    static const std::string kTail = ":1: unexpected symbol near '='";
    std::string id = "[string \"" + name + "\"]";
    // The one-character chunk "=" is not valid Lua, so the load fails with the chunk's id followed
    // by kTail, and cutting the tail leaves the id. If the message ends otherwise, the id built by
    // hand above stands.
    if (L && luaL_loadbuffer(L, "=", 1, name.c_str()) != 0) {
        size_t len = 0;
        const char* text = lua_tolstring(L, -1, &len);
        std::string e = text ? std::string(text, len) : std::string();
        if (e.size() > kTail.size() && e.compare(e.size() - kTail.size(), kTail.size(), kTail) == 0)
            id = e.substr(0, e.size() - kTail.size());
        lua_pop(L, 1);
    }
    return id;
}

} // namespace

LuaErrorInfo ParseLuaErrorMessage(const std::string& errorText, const std::string& script) {
    LuaErrorInfo info;
    size_t bracket = errorText.find(']');
    if (bracket == std::string::npos) return info;
    size_t start = bracket + 2;  // behind "]" and the ":" after it
    if (start > errorText.size()) return info;
    size_t colon = errorText.find(':', start);
    if (colon == std::string::npos) return info;
    info.found = true;
    info.line = ReadLineNumber(errorText.substr(start, colon - start));
    size_t m = colon + 1;
    while (m < errorText.size() && (errorText[m] == ':' || errorText[m] == ' ')) ++m;
    info.message = errorText.substr(m);
    if (info.line >= 1) {
        int index = 0;
        size_t pos = 0;
        while (index < info.line - 1) {
            size_t next = script.find("\r\n", pos);
            if (next == std::string::npos) {
                pos = std::string::npos;
                break;
            }
            pos = next + 2;
            ++index;
        }
        if (pos != std::string::npos) {
            size_t end = script.find("\r\n", pos);
            info.scriptLine = script.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        }
    }
    return info;
}

LuaSyntaxResult CheckLuaSyntax(const std::string& script, const std::string& chunkName) {
    LuaSyntaxResult result;
    lua_State* L = luaL_newstate();
    if (!L) {
        result.ok = false;
        result.errorText = "not enough memory";
    } else if (!script.empty() && script[0] == '\x1b') {
        result.ok = false;
        result.errorText = ChunkId(L, chunkName) + ":1: precompiled chunks are not accepted";
    } else if (luaL_loadbuffer(L, script.data(), script.size(), chunkName.c_str()) != 0) {
        result.ok = false;
        size_t len = 0;
        // The text belongs to the Lua state, so it is copied before lua_close. An error value that
        // is not a string gives null here.
        const char* text = lua_tolstring(L, -1, &len);
        result.errorText = text ? std::string(text, len) : std::string("unknown error");
    }
    if (L) lua_close(L);
    if (result.ok) return result;
    LuaErrorInfo info = ParseLuaErrorMessage(result.errorText, script);
    if (info.found) {
        result.line = info.line;
        result.message = info.message;
        result.scriptLine = info.scriptLine;
    } else {
        result.line = 0;
        result.message = result.errorText;
    }
    return result;
}

std::string FormatSyntaxCheckText(const LuaSyntaxResult& result) {
    if (result.ok) return "Script OK - No syntax errors were found.";
    return "Line=" + std::to_string(result.line) + ": " + result.message;
}
