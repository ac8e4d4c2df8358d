#pragma once
// File-name wildcard matching and dotted version comparison.

#include <string>

// Case-insensitive (ASCII) match of name against pattern: '*' any run, '?'
// any one character, "[...]" a set of characters and ranges x-y. There is no
// escape character, so "*.*" needs a dot in the name. "[]" never matches; a
// set without its closing ']' matches any one character; a '-' at the start
// of a set ranges from code 0, and a '-' before ']' or the end of the pattern
// makes the set (and so the match) fail.
bool WildcardMatch(const std::string& name, const std::string& pattern);

// 1 when version a is higher, -1 when lower, 0 when equal. A leading 'V' or
// 'v' is skipped; parts between dots count as their decimal value when they
// are [+-]digits, else 0; a missing part counts 0; only the first 200 parts
// count.
int VersionStringCompare(const std::string& a, const std::string& b);
