/*
 * Finds a file's version resource and turns parts of it into text. The loader maps the file,
 * parses it as a PE image and picks one version entry; each getter runs it afresh and keeps
 * nothing between calls. A failure at any step ends as an empty text.
 */
#include "core/FileVersionInfo.h"

#include "platform/HostFile.h"
#include "platform/MappedFileView.h"
#include "platform/PeImage.h"
#include "platform/PeVersionInfo.h"

#include <vector>

using qv::platform::PeImage;
using qv::platform::PeResourceEntry;
using qv::platform::PeVersionInfo;

namespace {


std::string FixedFileVersion(const PeVersionInfo& info) {
    return info.hasFixed ? PeVersionInfo::FormatVersion(info.fixed.fileVersionMS, info.fixed.fileVersionLS) : "";
}

std::string FixedProductVersion(const PeVersionInfo& info) {
    return info.hasFixed ? PeVersionInfo::FormatVersion(info.fixed.productVersionMS, info.fixed.productVersionLS) : "";
}

// The named string of the first language; false when there is no language
// table at all.
bool FirstLanguageString(const PeVersionInfo& info, const std::string& name, std::string& value) {
    // Cleared first, so true with an empty value means the table exists but the string is missing
    // or blank.
    value.clear();
    if (info.translations.empty()) return false;
    const auto& t = info.translations.front();
    if (const std::string* s = info.FindString(PeVersionInfo::TableKey(t.lang, t.codePage), name)) value = *s;
    return true;
}

} // namespace

// The version resource of a file: number 1, the neutral or US English
// language first, else the first one there is.
bool LoadFileVersionResource(const std::string& path, PeVersionInfo& info) {
    if (!qv::platform::PathExists(path)) return false;
    CMappedFileView view(path);
    if (view.GetStatus() != CMappedFileView::kReady) return false;
    PeImage pe;
    if (!pe.Parse(view.GetView(), view.GetSize())) return false;
    std::vector<PeResourceEntry> all;
    if (!pe.ReadResources(all)) return false;
    const PeResourceEntry* found = nullptr;
    for (const auto& e : all) {
        if (!e.type.Matches(qv::platform::kRtVersion) || !e.name.Matches(1)) continue;
        // Neutral (0) beats US English (1033), which beats the rest; among equals the first stays.
        // Languages 1031, 1033, 0 are taken in turn and end at 0, while 1031, 1036 stays at 1031.
        if (!found || (e.lang == 0 && found->lang != 0) || (e.lang == 1033 && found->lang != 0 && found->lang != 1033))
            found = &e;
    }
    // The entry's offset counts from the start of the mapped file, so the view has to stay open
    // until parsing is done.
    return found && info.Parse(view.GetView() + found->fileOffset, found->size);
}

std::string CFileVersionInfo::GetFileVersion(const std::string& path) {
    PeVersionInfo info;
    return LoadFileVersionResource(path, info) ? FixedFileVersion(info) : "";
}

std::string CFileVersionInfo::GetProductVersion(const std::string& path) {
    PeVersionInfo info;
    if (!LoadFileVersionResource(path, info)) return "";
    std::string value;
    if (!FirstLanguageString(info, "ProductVersion", value)) return "";
    // Reached only when there is a language table; a missing or blank string then gives way to the
    // fixed number.
    return value.empty() ? FixedProductVersion(info) : value;
}

std::string CFileVersionInfo::GetPrivateBuild(const std::string& path) {
    PeVersionInfo info;
    if (!LoadFileVersionResource(path, info)) return "";
    std::string value;
    // The result can be ignored, because value is empty whenever nothing was found.
    FirstLanguageString(info, "PrivateBuild", value);
    return value;
}
