/*
 * Turns the platform's version numbers into one flag and a display name, choosing by platform id
 * first and then by major and minor version. The two administrator checks query the version afresh
 * and share no state with the class. Both answer true when the query fails or the platform is not
 * NT, before the process's rights are looked at.
 */
#include "core/OsVersionInfo.h"

#include "platform/SystemInfo.h"

COsVersionInfo::COsVersionInfo() {
    qv::platform::WindowsVersion v;
    if (!qv::platform::GetWindowsVersion(v)) {
        // A failed query raises the Windows 95 flag, but Name stays "Unknown OS" and the numbers
        // keep their defaults.
        bWindows95 = true;
        return;
    }
    PlatformId = v.platformId;
    MajorVersion = v.major;
    MinorVersion = v.minor;
    const bool workstation = v.productType == 1;
    const uint32_t major = v.major, minor = v.minor;

    if (v.platformId == 1) {
        // The 9x family keeps the low word alone: 0x040A08AE leaves 0x08AE, which is build 2222.
        BuildNumber = v.build & 0xFFFF;
        if (major < 4 || (major == 4 && minor == 0)) {
            bWindows95 = true;
            Name = "Windows 95";
        } else if (minor <= 10) {
            // Version 4.10 lands here, while 4.90 goes on to the ME branch.
            bWindows98 = true;
            Name = "Windows 98";
        } else {
            bWindowsME = true;
            Name = "Windows ME";
        }
        return;
    }
    BuildNumber = v.build;
    // On a platform that is neither 1 nor 2, the numbers are filled but no flag is set.
    if (v.platformId != 2) return;

    // Client and server releases share version numbers, so the product type decides: 6.1 with type
    // 1 sets bWindows7, with type 3 bWindowsServer2008R2.
    auto pick = [&](bool& ws, const char* wsName, bool& server, const char* serverName) {
        (workstation ? ws : server) = true;
        Name = workstation ? wsName : serverName;
    };
    if (major == 3) {
        bWindowsNT3 = true;
        Name = "Windows NT 3";
    } else if (major == 4) {
        bWindowsNT4 = true;
        Name = "Windows NT 4";
    } else if (major == 5) {
        if (minor == 0) {
            bWindows2000 = true;
            Name = "Windows 2000";
        } else if (minor == 2) {
            bWindowsNT52 = true;
            Name = "Windows Server,XP x64";
        } else {
            // Takes 5.1 and every other minor of version 5 except 0 and 2.
            bWindowsXP = true;
            Name = "Windows XP";
        }
    } else if (major == 6 && minor == 0) {
        pick(bWindowsVista, "Windows Vista", bWindowsServer2008, "Windows Server 2008");
    } else if (major == 6 && minor == 1) {
        pick(bWindows7, "Windows 7", bWindowsServer2008R2, "Windows Server 2008 R2");
    } else if (major == 6 && minor == 2) {
        pick(bWindows8, "Windows 8", bWindowsServer2012, "Windows Server 2012");
    } else if (major == 6 && minor == 3) {
        pick(bWindows81, "Windows 8.1", bWindowsServer2012R2, "Windows Server 2012 R2");
    } else if (major == 10 && minor == 0) {
        // An NT version that matches no branch, such as 6.4, leaves all flags false and Name
        // "Unknown OS".
        pick(bWindows10, "Windows 10", bWindowsServer10, "Windows Server 10");
    }
}

namespace {

// The plain version query: false when it fails.
bool QueryNt(qv::platform::WindowsVersion& v) { return qv::platform::GetWindowsVersion(v); }

} // namespace

bool IsUserAdministrator() {
    qv::platform::WindowsVersion v;
    if (!QueryNt(v) || v.platformId != 2) return true;
    // Root's token holds the Administrators group and is never filtered.
    return qv::platform::IsProcessAdministrator();
}

bool IsUserLimitedAdministrator() {
    qv::platform::WindowsVersion v;
    if (!QueryNt(v) || v.platformId != 2) return true;
    bool member = qv::platform::IsProcessAdministrator();
    if (v.major >= 6) return false;  // a member here always has the full token
    return member;
}
