#include "settings/InternetOptions.h"

// Nothing here opens a control panel applet.
bool CInternetOptionsHelper::ShowConnectionSettings() { return false; }

bool ShowInternetConnectionSettings() {
    CInternetOptionsHelper helper;
    helper.ShowConnectionSettings();
    return true;
}

bool GetWebBrowserControlVersion(uint32_t& major, uint32_t& minor, uint32_t& build, uint32_t& revision) {
    major = minor = build = revision = 0;
    return false;
}
