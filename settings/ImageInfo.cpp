/*
 * Collects pictures without repeats of the same path and kind, and archives them.
 */
#include "settings/ImageInfo.h"

#include "core/Archive.h"
#include "platform/WinPath.h"

IMPLEMENT_SERIAL(CImageInfo, CArchivable, 0)

void CImageInfo::Serialize(CArchive& ar) {
    ar.Text(Path);
    ar.Text(ConvertedPath);
    ar.Dword(Kind);
}

bool CImageInfoList::Contains(const std::string& path, int32_t kind) const {
    for (const auto& e : m_entries)
        if (e && e->Kind == kind && qv::platform::EqualsNoCase(e->Path, path)) return true;
    return false;
}

void CImageInfoList::AddImage(const std::string& path, int32_t kind) {
    if (path.empty() || Contains(path, kind)) return;
    m_entries.push_back(std::make_unique<CImageInfo>(path, kind));
}

void CImageInfoList::Serialize(CArchive& ar) {
    // Loading replaces the list; without this the loaded entries could join the old ones.
    if (ar.IsLoading()) m_entries.clear();
    ar.ObjectList(m_entries);
}
