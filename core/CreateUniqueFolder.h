#pragma once
#include <string>

// Creates the first free folder "parent\base_N" (N = 0, 1, 2 ...; trailing
// backslashes of parent dropped), making missing parents first, and gives
// its path. Each name is taken by creating it, so two callers at once never
// get the same folder: a name that a file or folder already holds is passed
// over. Empty when the parent cannot be made or a folder cannot be created
// for another reason.
std::string CreateUniqueFolder(const std::string& parent, const std::string& base);
