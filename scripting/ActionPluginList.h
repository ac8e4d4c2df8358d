#pragma once
// The plugins found below the plugins folder, in the order of the folder
// scan. Projects reference a plugin by its RelativePath.

#include "scripting/ActionPluginInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::platform {
class CFolderWalkGuard;
}

class CActionPluginList {
public:
    using List = std::vector<std::unique_ptr<CActionPluginInfo>>;

    // pluginsFolder: empty means "Includes\Plugins" under the program folder.
    explicit CActionPluginList(int32_t minSDKVersion = -1, std::string pluginsFolder = {});

    // Rebuilds the list from every "*.lmd" in the plugins folder and its
    // sub-folders (visited in listing order), keeping those that Open.
    void ScanPluginsFolder();
    // The first plugin whose RelativePath equals the name ignoring case.
    CActionPluginInfo* FindByName(const std::string& name) const;
    void RemoveAll() { m_plugins.clear(); }

    const List& GetPlugins() const { return m_plugins; }
    int GetCount() const { return static_cast<int>(m_plugins.size()); }
    const std::string& GetPluginsFolder() const { return m_pluginsFolder; }
    int32_t GetMinSDKVersion() const { return m_minSDKVersion; }

    // Why a referenced plugin could not be loaded: "  (file not found)",
    // "  (failed to load plugin)", "  (unsupported plugin version)" or
    // empty. A reference that does not lie below the plugins folder once
    // ".", ".." and separators are resolved (drive paths and shares
    // included) is never looked at: "  (file not found)". No library is
    // opened here: a file the scan did not keep is "  (failed to load
    // plugin)", one it kept has no reason.
    std::string GetMissingReason(const std::string& reference) const;
    // The full path of a reference below the plugins folder; false for one
    // that leaves it.
    bool ResolveReference(const std::string& reference, std::string& path) const;

private:
    void ScanFolder(const std::string& folder, qv::platform::CFolderWalkGuard& guard);

    List m_plugins;
    int32_t m_minSDKVersion;
    std::string m_pluginsFolder;
};
