#pragma once
// What this machine answers for the Windows system queries.

#include <cstdint>
#include <string>

namespace qv::platform {

// The version query with the extended structure. The answer is fixed:
// Windows NT 10.0 (build 19045) workstation, unless the environment setting
// QUORVANE_WINVER gives another: "major.minor[.build]" followed by any of the
// words "workstation", "server", "dc" (domain controller), "9x" (the
// Windows 95 family) or "nt", separated by blanks or commas; for example
// "6.1.7601 server" or "4.10.2222 9x".
struct WindowsVersion {
    uint32_t platformId = 2;    // 1 the 9x family, 2 the NT family
    uint32_t major = 10;
    uint32_t minor = 0;
    uint32_t build = 19045;     // 9x family: major, minor and build packed as there
    uint32_t productType = 1;   // 1 workstation, 2 domain controller, 3 server
};

// False when QUORVANE_WINVER is set but cannot be read (the query fails).
bool GetWindowsVersion(WindowsVersion& version);

// True when the process runs with root rights (effective user id 0), which
// stands for membership of the Administrators group with a full token.
bool IsProcessAdministrator();

// The Windows folder, the system folder ("C:\Windows", "C:\Windows\System32")
// unless QUORVANE_CSIDL_24 or QUORVANE_CSIDL_25 says otherwise.
std::string GetWindowsFolderPath();
std::string GetSystemFolderPath();

// The temporary folder in Windows form with a trailing backslash, as the
// Windows call gives it: $TMPDIR when it is an absolute path, else /tmp.
std::string GetTempFolderPath();

// The running program's executable in Windows form (QUORVANE_MODULE_PATH
// overrides it); empty when it cannot be found.
std::string GetModuleFilePath();

// An override setting's value in Windows form: a host path ("/...") is
// turned into its Windows form, anything else is taken as written. False
// when the setting is not set or empty.
bool ReadPathSetting(const char* name, std::string& winPath);

} // namespace qv::platform
