#include "scripting/ActionPluginList.h"

#include "platform/FileAttributes.h"
#include "platform/FileFind.h"
#include "platform/WinPath.h"

namespace {
constexpr int kMaxScanDepth = 32;  // linked folders may loop
}

CActionPluginList::CActionPluginList(int32_t minSDKVersion, std::string pluginsFolder)
    : m_minSDKVersion(minSDKVersion), m_pluginsFolder(std::move(pluginsFolder)) {
    if (m_pluginsFolder.empty()) m_pluginsFolder = GetDefaultPluginsFolder();
}

void CActionPluginList::ScanPluginsFolder() {
    m_plugins.clear();
    std::string folder = m_pluginsFolder;
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    ScanFolder(folder + "\\", 0);
}

void CActionPluginList::ScanFolder(const std::string& folder, int depth) {
    std::vector<qv::platform::FindData> entries;
    if (depth > kMaxScanDepth || !qv::platform::FindFiles(folder, "*.*", entries)) return;
    for (const auto& e : entries) {
        if (e.attributes & qv::platform::kFileAttributeDirectory) {
            ScanFolder(folder + e.name + "\\", depth + 1);
        } else if (qv::platform::MatchFileMask(e.name, "*.lmd")) {
            auto p = std::make_unique<CActionPluginInfo>(m_minSDKVersion, m_pluginsFolder);
            if (p->Open(folder + e.name)) m_plugins.push_back(std::move(p));
        }
    }
}

CActionPluginInfo* CActionPluginList::FindByName(const std::string& name) const {
    for (const auto& p : m_plugins)
        if (qv::platform::EqualsNoCase(p->RelativePath, name)) return p.get();
    return nullptr;
}

bool CActionPluginList::ResolveReference(const std::string& reference, std::string& path) const {
    std::string ref = reference;
    for (char& c : ref)
        if (c == '/') c = '\\';
    if (ref.empty() || ref.find(':') != std::string::npos || ref.rfind("\\\\", 0) == 0) return false;
    std::string folder = qv::platform::NormalizeWinPath(m_pluginsFolder);
    if (folder.empty()) return false;
    if (folder.back() != '\\') folder += '\\';
    std::string full = qv::platform::NormalizeWinPath(folder + ref);
    if (full.size() <= folder.size() || !qv::platform::EqualsNoCase(full.substr(0, folder.size()), folder))
        return false;
    path = full;
    return true;
}

std::string CActionPluginList::GetMissingReason(const std::string& reference) const {
    const std::string notFound = "  (file not found)";
    std::string path;
    if (!ResolveReference(reference, path)) return notFound;
    uint32_t a = qv::platform::GetFileAttributes(path);
    if (a == qv::platform::kInvalidFileAttributes || (a & qv::platform::kFileAttributeDirectory)) return notFound;
    CActionPluginInfo::Probe probe = CActionPluginInfo::ProbeFile(path);
    if (!probe.loaded) return "  (failed to load plugin)";
    if (probe.sdkVersion < -1) return "  (unsupported plugin version)";
    return {};
}
