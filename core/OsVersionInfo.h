#pragma once
// Which Windows version runs, and whether the user is an administrator.

#include <cstdint>
#include <string>

class COsVersionInfo {
public:
    // Queries the version and fills every field; at most one flag is set.
    COsVersionInfo();
    virtual ~COsVersionInfo() = default;

    bool bWindows95 = false;
    bool bWindows98 = false;
    bool bWindowsME = false;
    bool bWindowsNT3 = false;
    bool bWindowsNT4 = false;
    bool bWindows2000 = false;
    bool bWindowsXP = false;
    bool bWindowsNT52 = false;  // Windows Server 2003 or XP x64
    bool bWindowsVista = false;
    bool bWindowsServer2008 = false;
    bool bWindows7 = false;
    bool bWindowsServer2008R2 = false;
    bool bWindows8 = false;
    bool bWindowsServer2012 = false;
    bool bWindows81 = false;
    bool bWindowsServer2012R2 = false;
    bool bWindows10 = false;
    bool bWindowsServer10 = false;

    uint32_t PlatformId = 1;  // 1 the 9x family, 2 the NT family
    uint32_t MajorVersion = 0;
    uint32_t MinorVersion = 0;
    uint32_t BuildNumber = 0;
    std::string Name = "Unknown OS";
};

// True when the user is an administrator with a full (not filtered) token;
// always true on the 9x family. Here: the process runs as root.
bool IsUserAdministrator();

// True for an administrator whose token is filtered and could be elevated
// (on version 6 and later); below version 6 the same as the membership.
// A root process is never filtered, so on 6 and later this is false.
bool IsUserLimitedAdministrator();
