#pragma once
// The system's Internet connection settings, which the Updates preferences
// open to set a proxy, and the version of the registered web browser
// control that decides their page.

#include <cstdint>

class CInternetOptionsHelper {
public:
    virtual ~CInternetOptionsHelper() = default;
    // False when the system has no connection settings to open.
    virtual bool ShowConnectionSettings();
};

// Opens them through a helper of its own; true.
bool ShowInternetConnectionSettings();

// The fixed file version of the registered web browser control; false, with
// all four zero, when it is not registered or its file is missing.
bool GetWebBrowserControlVersion(uint32_t& major, uint32_t& minor, uint32_t& build, uint32_t& revision);
