/*
 * Treats a configuration-name set as a plain vector whose first entry alone says whether it means
 * every configuration, which is why renaming and removing test that entry before they touch the
 * others.
 */
#include "project/ConfigNameSet.h"

#include <algorithm>

bool IsAllConfigSet(const ConfigNameSet& set) { return !set.empty() && set.front() == kAllConfigs; }

void SetConfigSetToAll(ConfigNameSet& set) { set.assign(1, kAllConfigs); }

void ClearConfigSet(ConfigNameSet& set) { set.clear(); }

bool IsConfigSetEmpty(const ConfigNameSet& set) { return set.empty(); }

void RenameInConfigSet(const std::string& oldName, const std::string& newName, ConfigNameSet& set) {
    if (set.empty() || IsAllConfigSet(set)) return;
    // Counted before erasing so that duplicates keep their number: {A, B, A} with A renamed to C
    // becomes {B, C, C}.
    const auto removed = static_cast<size_t>(std::count(set.begin(), set.end(), oldName));
    if (!removed) return;
    std::erase(set, oldName);
    set.insert(set.end(), removed, newName);
}

void RemoveNameFromConfigSet(const std::string& name, ConfigNameSet& set) {
    if (name == kAllConfigs) {
        set.clear();
        return;
    }
    if (set.empty() || IsAllConfigSet(set)) return;
    auto it = std::find(set.begin(), set.end(), name);
    if (it != set.end()) set.erase(it);
}

std::string JoinStringList(const std::vector<std::string>& list, const std::string& separator) {
    std::string out;
    for (const std::string& s : list) {
        // Leading empty entries leave no separator, later ones do: {"", "a", "", "b"} joined with
        // "," gives "a,,b".
        if (!out.empty()) out += separator;
        out += s;
    }
    return out;
}
