#pragma once
// Path roots and one-line display forms of long paths.

#include <string>

// The root of a path, '\' and '/' both counting as separators: for a UNC
// path (two separators in a row) up to and including the separator after
// the share name, else up to and including the first separator; the whole
// path when it has no such separator.
void GetPathRoot(const std::string& path, std::string& root);

// The path cut to at most maxLength characters where possible: the root
// and the file name stay, the last folders give way to "\...\".
std::string ShortenPathForDisplay(const std::string& path, int maxLength);
