#include "platform/ShellFolders.h"

#include "platform/SystemInfo.h"
#include "platform/WinPath.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace qv::platform {

namespace {

// Unset, empty and relative values all come back as an empty string, which callers take as "use
// the default".
std::string AbsoluteSetting(const char* name) {
    const char* v = getenv(name);
    return v && v[0] == '/' ? std::string(v) : std::string();
}

// A folder of ~/.config/user-dirs.dirs (lines such as
// XDG_DOCUMENTS_DIR="$HOME/Documents"), else ~/<fallback>.
std::string XdgUserFolder(const char* key, const char* fallback) {
    std::string home = HomeHostFolder();
    std::ifstream in(XdgConfigHostFolder() + "/user-dirs.dirs");
    std::string line, prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
        size_t b = line.find_first_not_of(" \t");
        // The prefix includes "=", so a longer key that merely starts the same does not match, and
        // lines starting with "#" drop out here as well.
        if (b == std::string::npos || line.compare(b, prefix.size(), prefix) != 0) continue;
        std::string v = line.substr(b + prefix.size());
        if (v.size() < 2 || v.front() != '"') continue;
        size_t close = v.find('"', 1);
        if (close == std::string::npos) continue;
        v = v.substr(1, close - 1);
        std::string unescaped;
        for (size_t i = 0; i < v.size(); ++i) {
            // A backslash makes the next character literal: "My\$Dir" becomes "My$Dir".
            if (v[i] == '\\' && i + 1 < v.size()) ++i;
            unescaped += v[i];
        }
        // With home "/home/u", "$HOME/Music" gives "/home/u/Music". The check for a following "/"
        // or the end keeps "$HOMEX" from matching; such a value is not absolute either, so the
        // search moves on to later lines.
        if (unescaped.compare(0, 5, "$HOME") == 0 && (unescaped.size() == 5 || unescaped[5] == '/'))
            return home + unescaped.substr(5);
        if (!unescaped.empty() && unescaped[0] == '/') return unescaped;
    }
    return home + "/" + fallback;
}

} // namespace

std::string HomeHostFolder() {
    std::string h = AbsoluteSetting("HOME");
    if (h.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') h = pw->pw_dir;
        else h = "/";
    }
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    // A root home is returned as empty so that appending "/.config" gives "/.config" rather than
    // "//.config".
    return h == "/" ? std::string() : h;
}

std::string XdgConfigHostFolder() {
    std::string c = AbsoluteSetting("XDG_CONFIG_HOME");
    return c.empty() ? HomeHostFolder() + "/.config" : c;
}

std::string XdgDataHostFolder() {
    std::string d = AbsoluteSetting("XDG_DATA_HOME");
    return d.empty() ? HomeHostFolder() + "/.local/share" : d;
}

std::string SpecialFolderSettingName(int csidl) {
    char buf[32];
    // The mask limits the number to two hex digits, so 0x801A and 0x1A share the name
    // QUORVANE_CSIDL_1A.
    snprintf(buf, sizeof buf, "QUORVANE_CSIDL_%02X", static_cast<unsigned>(csidl & 0xFF));
    return buf;
}

bool GetSpecialFolder(int csidl, std::string& winPath) {
    csidl &= 0xFF;
    // Checked before the switch, so an override can also answer a number that the switch does not
    // know.
    if (ReadPathSetting(SpecialFolderSettingName(csidl).c_str(), winPath)) return true;

    std::string host;
    switch (csidl) {
    case CSIDL_WINDOWS: winPath = "C:\\Windows"; return true;
    case CSIDL_SYSTEM: winPath = "C:\\Windows\\System32"; return true;
    case CSIDL_FONTS: winPath = "C:\\Windows\\Fonts"; return true;
    case CSIDL_PROGRAM_FILES: winPath = "C:\\Program Files"; return true;
    case CSIDL_PROGRAM_FILES_COMMON: winPath = "C:\\Program Files\\Common Files"; return true;

    // The all-users folders answer as their per-user ones, overrides included.
    case CSIDL_COMMON_STARTMENU: return GetSpecialFolder(CSIDL_STARTMENU, winPath);
    // The number's own override has already been tried: 0x17 looks at QUORVANE_CSIDL_17 first,
    // then through this call at QUORVANE_CSIDL_02.
    case CSIDL_COMMON_PROGRAMS: return GetSpecialFolder(CSIDL_PROGRAMS, winPath);
    case CSIDL_COMMON_STARTUP: return GetSpecialFolder(CSIDL_STARTUP, winPath);
    case CSIDL_COMMON_DESKTOPDIRECTORY: return GetSpecialFolder(CSIDL_DESKTOP, winPath);
    case CSIDL_COMMON_DOCUMENTS: return GetSpecialFolder(CSIDL_PERSONAL, winPath);
    case CSIDL_COMMON_MUSIC: return GetSpecialFolder(CSIDL_MYMUSIC, winPath);
    case CSIDL_COMMON_PICTURES: return GetSpecialFolder(CSIDL_MYPICTURES, winPath);
    case CSIDL_COMMON_VIDEO: return GetSpecialFolder(CSIDL_MYVIDEO, winPath);

    case CSIDL_DESKTOP: host = XdgUserFolder("XDG_DESKTOP_DIR", "Desktop"); break;
    case CSIDL_PERSONAL: host = XdgUserFolder("XDG_DOCUMENTS_DIR", "Documents"); break;
    case CSIDL_MYMUSIC: host = XdgUserFolder("XDG_MUSIC_DIR", "Music"); break;
    case CSIDL_MYVIDEO: host = XdgUserFolder("XDG_VIDEOS_DIR", "Videos"); break;
    case CSIDL_MYPICTURES: host = XdgUserFolder("XDG_PICTURES_DIR", "Pictures"); break;
    case CSIDL_STARTMENU:
    case CSIDL_PROGRAMS: host = XdgDataHostFolder() + "/applications"; break;
    case CSIDL_STARTUP: host = XdgConfigHostFolder() + "/autostart"; break;
    case CSIDL_APPDATA: host = XdgConfigHostFolder(); break;
    case CSIDL_COMMON_APPDATA: host = XdgDataHostFolder(); break;
    default: return false;
    }
    // host is empty when the home is the root and user-dirs.dirs names plain "$HOME"; that means
    // "/".
    winPath = HostToWinPath(host.empty() ? "/" : host);
    return true;
}

} // namespace qv::platform
