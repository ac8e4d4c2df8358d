#pragma once
#include <functional>
#include <string>

// Creates the first free folder "parent\base_N" (N = 0, 1, 2 ...; trailing
// backslashes of parent dropped), making missing parents first, and gives
// its path. Each name is taken by creating it, so two callers at once never
// get the same folder: a name that a file or folder already holds is passed
// over. Empty when the parent cannot be made or a folder cannot be created
// for another reason.
std::string CreateUniqueFolder(const std::string& parent, const std::string& base);

// The same with the folder maker given (tests give one that fails): it
// answers whether it made the folder and sets errno as mkdir does.
std::string CreateUniqueFolder(const std::string& parent, const std::string& base,
                               const std::function<bool(const std::string& winPath)>& makeDirectory);
