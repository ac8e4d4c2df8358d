#pragma once
// The system's Internet connection settings, which the Updates preferences
// open to set a proxy, and the version of the registered web browser
// control that decides their page.
//
// These sit below the settings windows (which call them) rather than with
// the shell's update check, which only shares the Updates preferences.

#include <cstdint>
#include <string>

class CInternetOptionsHelper {
public:
    virtual ~CInternetOptionsHelper() = default;
    // False when the system has no connection settings to open; this build
    // has none and shows nothing.
    virtual bool ShowConnectionSettings();
};

// Opens them through a helper of its own; true.
bool ShowInternetConnectionSettings();

// The applet and page of the connection settings: page 4 for a browser
// control of major version 6 or later, else page 3.
std::string ConnectionSettingsApplet();

// The registry key whose default value names the web browser control's file.
inline constexpr const char* kWebBrowserControlKey =
    "CLSID\\{8856F961-340A-11D0-A96B-00C04FD705A2}\\InprocServer32";

// The fixed file version of the registered web browser control; false, with
// all four zero, when it is not registered, its file is missing or has no
// version resource.
bool GetWebBrowserControlVersion(uint32_t& major, uint32_t& minor, uint32_t& build, uint32_t& revision);
