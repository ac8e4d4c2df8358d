/*
 * Keeps the walk's current folders as a stack of device and inode pairs, so a link back to an
 * ancestor is recognised whatever its spelling.
 */
#include "platform/FolderWalkGuard.h"

#include "platform/WinPath.h"

#include <algorithm>
#include <sys/stat.h>

namespace qv::platform {

CFolderWalkGuard::Entry CFolderWalkGuard::Enter(const std::string& folderWin) {
    std::string host;
    struct stat st {};
    if (!WinToHostPath(folderWin, host) || stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Entry::Unreadable;
    const std::pair<uint64_t, uint64_t> id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    // Only ancestors count: a folder reached again after its Leave is entered again.
    if (std::find(m_path.begin(), m_path.end(), id) != m_path.end()) {
        ++m_loops;
        return Entry::Loop;
    }
    m_path.push_back(id);
    return Entry::Entered;
}

void CFolderWalkGuard::Leave() {
    if (!m_path.empty()) m_path.pop_back();
}

} // namespace qv::platform
