/*
 * Keeps the fonts collected for a patch and archives them in a fixed field order; Counter,
 * FileNameFormat and Platform are not stored.
 */
#include "settings/FontManager.h"

#include "core/Archive.h"
#include "platform/SystemInfo.h"

IMPLEMENT_SERIAL(CFontManagerInfo, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CFontManager, CArchivable, VERSIONABLE_SCHEMA | 1)

void CFontManagerInfo::Serialize(CArchive& ar) {
    ar.Text(FaceName);
    ar.Text(FontFilePath);
    ar.Text(ArchiveFileName);
}

CFontManager::CFontManager() {
    qv::platform::WindowsVersion v;
    // A failed version query also ends in 1, because v is examined only after success.
    Platform = qv::platform::GetWindowsVersion(v) && v.platformId == 2 ? 2 : 1;
}

void CFontManager::RemoveAll() {
    Fonts.clear();
    Counter = 1;
}

void CFontManager::Serialize(CArchive& ar) {
    if (ar.IsLoading()) Fonts.clear();
    ar.ObjectList(Fonts);
}
