#pragma once
// The project's build configurations, in order, with the operations on
// configuration-name sets that need to know them.
//
// Binary form: DWORD 1, then the configurations as an object list (class
// "CBuildConfig"). XML form: element BuildConfigurations with one
// BuildConfig per configuration.

#include "project/BuildConfig.h"
#include "project/ConfigNameSet.h"

#include <memory>
#include <string>
#include <vector>

class CArchive;
class CXmlDocument;

class CBuildConfigList {
public:
    CBuildConfigList() = default;
    virtual ~CBuildConfigList() = default;
    CBuildConfigList(const CBuildConfigList&) = delete;
    CBuildConfigList& operator=(const CBuildConfigList&) = delete;

    // The first configuration of that name (case-sensitive), or nullptr.
    CBuildConfig* FindByName(const std::string& name) const;
    // A new configuration with the defaults, or a copy of source made
    // through the binary form; then named and appended. Names are not
    // checked for duplicates here.
    CBuildConfig* AddConfig(const std::string& name, const CBuildConfig* source = nullptr);
    void RemoveAll();
    // In every configuration that lists the old name, that first entry is
    // removed and the new name appended at the end.
    void RenameVersionInConfigs(const std::string& oldName, const std::string& newName);
    // Appends the name to every configuration that does not list it.
    void AddVersionToConfigs(const std::string& name);

    bool WriteXml(CXmlDocument& doc) const;
    // False, with the list unchanged, when there is no BuildConfigurations
    // child; otherwise the list is replaced by the file's configurations.
    bool ReadXml(CXmlDocument& doc);
    // Loading deletes every configuration first.
    void Serialize(CArchive& ar);

    // ---- Configuration-name sets.
    // False for an empty set; true for "All" first, or when every
    // configuration's name is in the set (so with no configurations every
    // non-empty set is complete).
    bool IsCompleteSet(const ConfigNameSet& set) const;
    // "All" asks IsCompleteSet; else true for "All" first or the name listed.
    bool IsInConfigSet(const std::string& name, const ConfigNameSet& set) const;
    // "All" in any case makes the set "All"; else the name is appended when
    // missing, and a set that is then complete becomes "All".
    void AddToConfigSet(const std::string& name, ConfigNameSet& set) const;
    // False, changing nothing, for an empty source. A source starting with
    // "All" in any case makes the target "All"; else the source's missing
    // names are appended and a complete target becomes "All".
    bool MergeConfigSets(const ConfigNameSet& source, ConfigNameSet& target) const;
    // "All" empties the set. Otherwise a set starting with "All" becomes
    // every configuration's name but this one, in list order; another set
    // loses its first entry of the name.
    void RemoveFromConfigSet(const std::string& name, ConfigNameSet& set) const;
    // RemoveFromConfigSet for each name of the source; false for an empty
    // source.
    bool RemoveConfigSet(const ConfigNameSet& source, ConfigNameSet& target) const;

    std::vector<std::unique_ptr<CBuildConfig>> Configs;
};
