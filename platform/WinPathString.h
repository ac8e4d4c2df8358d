#pragma once
// Text helpers for Windows-form paths. They look at the string only: no
// drive map, no file system, '/' is an ordinary character.

#include <string>

namespace qv::platform {

// Without every trailing backslash: "C:\a\\" -> "C:\a", "C:\" -> "C:",
// "\\" -> "".
std::string StripTrailingBackslashes(std::string path);
// Without one trailing backslash, when there is one: "C:\a\\" -> "C:\a\".
std::string StripOneTrailingBackslash(std::string path);
// With a trailing backslash added unless there is one ("" -> "\").
std::string AddTrailingBackslash(std::string path);
// Exactly one trailing backslash: "C:\a\\" -> "C:\a\", "" -> "\".
std::string WithSingleTrailingBackslash(std::string path);

// The folder and the name around the last backslash. False, with both
// empty, when the path holds no backslash.
bool SplitWinPath(const std::string& path, std::string& folder, std::string& name);
// The text before the last backslash; empty without one ("C:\a" -> "C:").
std::string WinPathFolder(const std::string& path);
// The text up to and including the last backslash; empty without one.
std::string WinPathFolderWithBackslash(const std::string& path);
// The text after the last backslash; the whole path without one.
std::string WinPathName(const std::string& path);
// The name's extension from its last dot, dot included ("a.tar.gz" ->
// ".gz"); empty when the name has no dot.
std::string WinPathExtension(const std::string& path);

// The folder without its trailing backslashes, one backslash, the name:
// ("C:\a\", "b") -> "C:\a\b"; an empty folder gives "\b".
std::string JoinWinPath(const std::string& folder, const std::string& name);

} // namespace qv::platform
