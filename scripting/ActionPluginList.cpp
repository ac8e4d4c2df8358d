/*
 * Walks the plugins folder for "*.lmd" files, keeps an owned CActionPluginInfo for each one that
 * Open accepts, and answers references from that list. ScanPluginsFolder has to run first: until
 * then FindByName finds nothing and GetMissingReason calls even an existing file not loadable.
 * FindByName compares the reference with RelativePath as written, while GetMissingReason goes
 * through ResolveReference and compares normalized full paths.
 */
#include "scripting/ActionPluginList.h"

#include "platform/FileAttributes.h"
#include "platform/FileFind.h"
#include "platform/FolderWalkGuard.h"
#include "platform/Services.h"
#include "platform/WinPath.h"

namespace {
constexpr size_t kMaxScanDepth = 32;
}

CActionPluginList::CActionPluginList(int32_t minSDKVersion, std::string pluginsFolder)
    : m_minSDKVersion(minSDKVersion), m_pluginsFolder(std::move(pluginsFolder)) {
    if (m_pluginsFolder.empty()) m_pluginsFolder = GetDefaultPluginsFolder();
}

void CActionPluginList::ScanPluginsFolder() {
    // Destroys the plugins of the former scan, so pointers FindByName handed out before are no
    // longer valid.
    m_plugins.clear();
    std::string folder = m_pluginsFolder;
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    // Linked folders may lead back up: a folder already on the scan's path
    // is not entered again.
    qv::platform::CFolderWalkGuard guard;
    qv::platform::CFolderWalkGuard::Scope top(guard, folder + "\\");
    if (top.Entered()) ScanFolder(folder + "\\", guard);
}

void CActionPluginList::ScanFolder(const std::string& folder, qv::platform::CFolderWalkGuard& guard) {
    std::vector<qv::platform::FindData> entries;
    // A folder beyond the depth limit, or one that cannot be listed, adds nothing and raises no
    // message here; the scan goes on with its siblings.
    if (guard.Depth() > kMaxScanDepth + 1 || !qv::platform::FindFiles(folder, "*.*", entries)) return;
    for (const auto& e : entries) {
        if (e.attributes & qv::platform::kFileAttributeDirectory) {
            const std::string sub = folder + e.name + "\\";
            qv::platform::CFolderWalkGuard::Scope inside(guard, sub);
            if (inside.Entered()) {
                ScanFolder(sub, guard);
            } else if (inside.Result() == qv::platform::CFolderWalkGuard::Entry::Loop && guard.LoopCount() == 1) {
                qv::platform::Warn("\"" + folder + e.name +
                                   "\" is not scanned for plugins: it leads back into a folder the scan is already in");
            }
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
    // Tested after the slashes are turned, so "//server/x" is refused like "\\server\x". Such
    // texts name a place of their own and must not be joined to the folder.
    if (ref.empty() || ref.find(':') != std::string::npos || ref.rfind("\\\\", 0) == 0) return false;
    std::string folder = qv::platform::NormalizeWinPath(m_pluginsFolder);
    if (folder.empty()) return false;
    if (folder.back() != '\\') folder += '\\';
    std::string full = qv::platform::NormalizeWinPath(folder + ref);
    // The backslash ending folder keeps a sibling with a longer name out: below "C:\P\",
    // "..\P2\a.lmd" resolves to "C:\P2\a.lmd", whose first five characters differ. A result no
    // longer than the folder cannot name a file in it. On refusal path stays untouched.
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
    // Only libraries the folder scan kept are ever loaded: a file it did not
    // keep (rejected, or added since) is reported without being opened.
    for (const auto& p : m_plugins)
        if (p && qv::platform::EqualsNoCase(qv::platform::NormalizeWinPath(p->FullPath), path)) return {};
    return "  (failed to load plugin)";
}
