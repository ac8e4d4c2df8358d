#pragma once
// Configuration-name sets: the BuildConfigs list of file entries, primer
// files and include scripts. Empty = no configuration; first entry "All" =
// every configuration, also later ones; else configuration names in the
// order they were added. Names compare case-sensitively. The operations
// that need the project's configurations are members of CBuildConfigList.

#include <string>
#include <vector>

using ConfigNameSet = std::vector<std::string>;

inline constexpr const char* kAllConfigs = "All";

// True when the first entry is exactly "All".
bool IsAllConfigSet(const ConfigNameSet& set);
// The set becomes the single entry "All".
void SetConfigSetToAll(ConfigNameSet& set);
void ClearConfigSet(ConfigNameSet& set);
bool IsConfigSetEmpty(const ConfigNameSet& set);
// Nothing for an empty set or one that starts with "All"; otherwise every
// entry equal to the old name is removed and the new name appended once for
// each.
void RenameInConfigSet(const std::string& oldName, const std::string& newName, ConfigNameSet& set);
// "All" empties the set; otherwise, in a set not starting with "All", the
// first entry equal to the name is removed. A set of "All" stays.
void RemoveNameFromConfigSet(const std::string& name, ConfigNameSet& set);
// The entries in order; the separator goes before an entry only when the
// text built so far is not empty.
std::string JoinStringList(const std::vector<std::string>& list, const std::string& separator);
