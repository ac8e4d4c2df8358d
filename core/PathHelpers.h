#pragma once
// Path roots and one-line display forms of long paths.

#include <cstddef>
#include <string>

// The root of a path, '\' and '/' both counting as separators: for a UNC
// path (two separators in a row) up to and including the separator after
// the share name, else up to and including the first separator; the whole
// path when it has no such separator.
void GetPathRoot(const std::string& path, std::string& root);

// The path cut to at most maxLength characters where possible: the root
// ("C:" or "\\server") and the file name stay, and the folders nearest the
// name give way to "\...\" ("C:\a\b\c\f.txt" -> "C:\a\...\f.txt"); the
// root, "\...\" and the name when nothing shorter fits. A path with no
// backslash after its root is kept whole.
std::string ElidePathFolders(const std::string& path, size_t maxLength);
// ElidePathFolders; a negative length keeps the path whole.
std::string ShortenPathForDisplay(const std::string& path, int maxLength);
