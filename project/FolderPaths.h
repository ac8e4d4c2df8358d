#pragma once
// Folder tests and folder-variable rewriting of Windows-form paths, the
// lower-case extension of a path, and the names of the built-in folder
// variables that file destinations may start with.

#include <string>
#include <vector>

// True when the path is the folder or lies below it, compared folder by
// folder ignoring ASCII case and trailing backslashes. An empty folder (or
// one of backslashes only) holds nothing.
bool IsPathWithinFolder(const std::string& path, const std::string& folder);

// The path with the folder replaced by the variable: the variable, then the
// part of the path below the folder behind one backslash ("C:\a\b\c.txt",
// "C:\a", "%X%" gives "%X%\b\c.txt"; the folder itself gives "%X%"). A path
// not within the folder comes back unchanged.
std::string SubstituteFolderVariable(const std::string& path, const std::string& folder,
                                     const std::string& variable);

// The text after the last dot of the path's name, in lower case; empty when
// the name has no dot.
std::string GetFileExtensionLower(const std::string& path);

// Appends the 26 built-in folder variable names, "%AppFolder%" first.
void GetBuiltinFolderVariableNames(std::vector<std::string>& list);
