/*
 * Owns the build configurations in order and does the arithmetic on configuration-name sets that
 * depends on their names. Configurations come in through AddConfig, ReadXml or a loading
 * Serialize; the two loaders replace the old list, so pointers obtained earlier from FindByName or
 * AddConfig no longer hold after them. The set methods change only the caller's set and read
 * Configs for the current names. Adding and merging collapse a set that names every configuration
 * into "All", and removing a single name from "All" spells the others out again.
 */
#include "project/BuildConfigList.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/WinPath.h"

#include <algorithm>

CBuildConfig* CBuildConfigList::FindByName(const std::string& name) const {
    for (const auto& c : Configs)
        if (c->Name == name) return c.get();
    return nullptr;
}

// The list keeps ownership of the returned configuration. The pointer survives later additions,
// because a growing vector moves only the unique_ptrs, but not RemoveAll.
CBuildConfig* CBuildConfigList::AddConfig(const std::string& name, const CBuildConfig* source) {
    auto config = std::make_unique<CBuildConfig>();
    if (source) {
        CMemFile file(8192);
        bool ok;
        {
            // The inner block destroys the storing archive before the file is rewound and a
            // loading one is opened on it. The result of Close decides ok, so a failed write skips
            // the load.
            CArchive store(file, CArchive::store, 4096);
            // A storing archive leaves the source as it is.
            store.SerializeObject(const_cast<CBuildConfig&>(*source));
            ok = store.Close();
        }
        if (ok && file.Seek(0, CFile::begin)) {
            CArchive load(file, CArchive::load, 4096);
            ok = load.SerializeObject(*config) && load.Close();
        }
        // A copy that failed half-way is no copy: start again from the defaults.
        if (!ok) config = std::make_unique<CBuildConfig>();
    }
    // Named after the copy, so that whatever name the load brought in is replaced.
    config->Name = name;
    Configs.push_back(std::move(config));
    return Configs.back().get();
}

void CBuildConfigList::RemoveAll() { Configs.clear(); }

void CBuildConfigList::RenameVersionInConfigs(const std::string& oldName, const std::string& newName) {
    for (const auto& c : Configs) {
        auto& list = c->VersionsInBuild;
        auto it = std::find(list.begin(), list.end(), oldName);
        // Renamed in place: the order of the list says which version is
        // oldest and newest.
        if (it != list.end()) *it = newName;
    }
}

void CBuildConfigList::AddVersionToConfigs(const std::string& name) {
    for (const auto& c : Configs) {
        auto& list = c->VersionsInBuild;
        // Appending makes the name the newest version, since FillDesignTimeConstants takes
        // #NEWESTVERSION# from the back of this list. A name already listed keeps its place.
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    }
}

bool CBuildConfigList::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement("BuildConfigurations", nullptr, false, true) || !doc.EnterElement()) return false;
    for (const auto& c : Configs) c->WriteXml(doc);
    doc.LeaveElement();
    return true;
}

bool CBuildConfigList::ReadXml(CXmlDocument& doc) {
    if (!XmlSeekChild(doc, "BuildConfigurations") || !doc.EnterElement()) return false;
    RemoveAll();
    while (doc.FindChildElement("BuildConfig")) {
        auto c = std::make_unique<CBuildConfig>();
        // A configuration that fails to read is left out, and the method still returns true.
        if (c->ReadXml(doc)) Configs.push_back(std::move(c));
    }
    doc.LeaveElement();
    return true;
}

void CBuildConfigList::Serialize(CArchive& ar) {
    if (ar.IsLoading()) RemoveAll();
    ar.Version();
    ar.ObjectList(Configs);
}

// ---------------------------------------------------------------- name sets

namespace {
bool Holds(const ConfigNameSet& set, const std::string& name) {
    return std::find(set.begin(), set.end(), name) != set.end();
}
bool IsAllNoCase(const std::string& s) { return qv::platform::EqualsNoCase(s, kAllConfigs); }
} // namespace

bool CBuildConfigList::IsCompleteSet(const ConfigNameSet& set) const {
    if (set.empty()) return false;
    if (IsAllConfigSet(set)) return true;
    // Extra names do no harm: with configurations Debug and Release, {Release, Old, Debug} is
    // complete.
    return std::all_of(Configs.begin(), Configs.end(), [&](const auto& c) { return Holds(set, c->Name); });
}

bool CBuildConfigList::IsInConfigSet(const std::string& name, const ConfigNameSet& set) const {
    if (name == kAllConfigs) return IsCompleteSet(set);
    if (set.empty()) return false;
    return IsAllConfigSet(set) || Holds(set, name);
}

void CBuildConfigList::AddToConfigSet(const std::string& name, ConfigNameSet& set) const {
    if (IsAllNoCase(name)) {
        SetConfigSetToAll(set);
        return;
    }
    if (Holds(set, name)) return;
    set.push_back(name);
    // This also tidies a set that was "All" already: adding Debug to {All} gives {All, Debug} for
    // a moment, which counts as complete and goes back to {All}.
    if (IsCompleteSet(set)) SetConfigSetToAll(set);
}

bool CBuildConfigList::MergeConfigSets(const ConfigNameSet& source, ConfigNameSet& target) const {
    if (source.empty()) return false;
    // Only the first entry is tested, and in any case, while IsAllConfigSet wants the exact
    // spelling.
    if (IsAllNoCase(source.front())) {
        SetConfigSetToAll(target);
        return true;
    }
    const ConfigNameSet names = source;  // the target may be the source
    for (const std::string& n : names)
        if (!Holds(target, n)) target.push_back(n);
    if (IsCompleteSet(target)) SetConfigSetToAll(target);
    return true;
}

void CBuildConfigList::RemoveFromConfigSet(const std::string& name, ConfigNameSet& set) const {
    if (name == kAllConfigs) {
        set.clear();
        return;
    }
    if (set.empty()) return;
    if (!IsAllConfigSet(set)) {
        auto it = std::find(set.begin(), set.end(), name);
        if (it != set.end()) set.erase(it);
        return;
    }
    // "All" has to be spelled out before one name can be missing: with Debug, Release and Test,
    // removing Release leaves {Debug, Test}. Removing the only configuration leaves an empty set.
    set.clear();
    for (const auto& c : Configs)
        if (c->Name != name) set.push_back(c->Name);
}

bool CBuildConfigList::RemoveConfigSet(const ConfigNameSet& source, ConfigNameSet& target) const {
    if (source.empty()) return false;
    const ConfigNameSet names = source;  // the target may be the source
    for (const std::string& n : names) RemoveFromConfigSet(n, target);
    return true;
}
