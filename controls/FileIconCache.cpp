/*
 * Finds small-icon indexes through a linear list of key and index pairs kept in front of the icon
 * source, and builds a drive list from the drive mappings. A lookup normalises the key, searches
 * the list, then asks the source. When that gives nothing it falls back to the "dll" entry, which
 * it creates on first need by looking up kernel32.dll through itself.
 */
#include "controls/FileIconCache.h"

#include "core/FileStatus.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"

using qv::platform::EqualsNoCase;

// The pointer leads into m_entries, so the next push_back can invalidate it.
const CFileIconCache::Entry* CFileIconCache::FindEntry(const std::string& key) const {
    for (const Entry& e : m_entries)
        if (EqualsNoCase(e.key, key)) return &e;
    return nullptr;
}

int32_t CFileIconCache::GetIconIndex(const std::string& path, std::string key, bool folder) {
    return Lookup(path, std::move(key), folder, true);
}

int32_t CFileIconCache::Lookup(const std::string& path, std::string key, bool folder, bool libraryFallback) {
    if (folder) {
        key = path;
        while (!key.empty() && key.back() == '\\') key.pop_back();
        key += '\\';
    }
    const size_t dots = key.find_first_not_of('.');
    // ".txt" and "txt" become one key; a key of dots alone becomes empty.
    key.erase(0, dots == std::string::npos ? key.size() : dots);
    if (const Entry* e = FindEntry(key)) return e->index;

    CFileStatus status;
    if (GetFileStatus(path, status)) {
        std::string full;
        int32_t index = 0;
        bool answered = false;
        if (GetFullPathWithVolumeCase(full, path)) answered = m_source.GetIconIndex(full, folder, index);
        else answered = true;  // index 0
        if (answered) {
            // Each of these files can carry its own icon, so an entry for one would be shown for
            // all.
            if (!EqualsNoCase(key, "exe") && !EqualsNoCase(key, "ico")) m_entries.push_back({key, index});
            return index;
        }
    }
    // Missing file or no icon: the icon of a library file.
    if (!FindEntry("dll")) {
        if (libraryFallback) {
            std::string kernel = qv::platform::GetSystemFolderPath();
            if (!kernel.empty() && kernel.back() != '\\') kernel += '\\';
            kernel += "kernel32.dll";
            // The false stops a second fallback: if kernel32.dll is missing, the nested call
            // stores the generic icon as "dll" itself.
            Lookup(kernel, "dll", false, false);
        }
        // No system library here either: the generic file icon, once.
        if (!FindEntry("dll")) m_entries.push_back({"dll", m_source.GetGenericFileIconIndex()});
    }
    return FindEntry("dll")->index;
}

int CDriveComboModel::FillDrives() {
    if (m_filled) return -1;
    // Set before the ListFixed test, so a call with ListFixed at 0 also uses up the single fill.
    m_filled = true;
    if (!ListFixed) return 0;  // every mapped drive is a fixed drive
    for (const auto& m : qv::platform::GetDriveMappings()) {
        if (m.root.size() != 2 || m.root[1] != ':') continue;  // shares are not drives
        Item item;
        item.rootPath = m.root + "\\";
        item.displayName = m.root + " (" + (m.host.empty() ? std::string("/") : m.host) + ")";
        m_items.push_back(std::move(item));
    }
    return static_cast<int>(m_items.size());
}
