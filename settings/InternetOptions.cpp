/*
 * Chooses the control panel page for connection settings from the version of the web browser
 * control. The version comes from a chain of lookups, from registry key to file path to version
 * resource, and a break in that chain counts as an old control.
 */
#include "settings/InternetOptions.h"

#include "core/FileVersionInfo.h"
#include "platform/HostFile.h"
#include "platform/PeVersionInfo.h"
#include "platform/Registry.h"

bool CInternetOptionsHelper::ShowConnectionSettings() { return false; }

bool ShowInternetConnectionSettings() {
    CInternetOptionsHelper helper;
    helper.ShowConnectionSettings();
    return true;
}

std::string ConnectionSettingsApplet() {
    uint32_t major = 0, minor = 0, build = 0, revision = 0;
    if (GetWebBrowserControlVersion(major, minor, build, revision) && major >= 6) return "inetcpl.cpl,,4";
    return "inetcpl.cpl,,3";
}

bool GetWebBrowserControlVersion(uint32_t& major, uint32_t& minor, uint32_t& build, uint32_t& revision) {
    major = minor = build = revision = 0;
    std::string file;
    if (!qv::platform::RegReadString(qv::platform::HKEY_CLASSES_ROOT, kWebBrowserControlKey, "", file) ||
        file.empty() || !qv::platform::IsExistingFile(file))
        return false;
    qv::platform::PeVersionInfo info;
    if (!LoadFileVersionResource(file, info)) return false;
    // Two 16-bit numbers are packed in a 32-bit half, the higher one first: 0x00060001 gives major
    // 6 and minor 1.
    major = info.fixed.fileVersionMS >> 16;
    minor = info.fixed.fileVersionMS & 0xFFFF;
    build = info.fixed.fileVersionLS >> 16;
    revision = info.fixed.fileVersionLS & 0xFFFF;
    return true;
}
