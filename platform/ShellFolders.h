#pragma once
// The shell's special folders, by CSIDL number, on this machine.
//
//   Windows (0x24), system (0x25), fonts (0x14)   C:\Windows, C:\Windows\System32, C:\Windows\Fonts
//   program files (0x26), common files (0x2B)     C:\Program Files, C:\Program Files\Common Files
//   desktop, documents, music, videos, pictures   the XDG user folders (~/Desktop, ~/Documents, ...)
//   start menu (0x0B), programs (0x02)            $XDG_DATA_HOME/applications
//   startup (0x07)                                $XDG_CONFIG_HOME/autostart
//   application data (0x1A)                       $XDG_CONFIG_HOME
//   all-users application data (0x23)             $XDG_DATA_HOME
//   other all-users folders                       the matching per-user folder
//
// Each answer can be overridden, for tests, by the environment setting
// QUORVANE_CSIDL_XX (XX the number in two upper-case hex digits, e.g.
// QUORVANE_CSIDL_1A), holding a host path or a Windows-form path.

#include <string>

namespace qv::platform {

inline constexpr int CSIDL_DESKTOP = 0x00;
inline constexpr int CSIDL_PROGRAMS = 0x02;
inline constexpr int CSIDL_PERSONAL = 0x05;
inline constexpr int CSIDL_STARTUP = 0x07;
inline constexpr int CSIDL_STARTMENU = 0x0B;
inline constexpr int CSIDL_MYMUSIC = 0x0D;
inline constexpr int CSIDL_MYVIDEO = 0x0E;
inline constexpr int CSIDL_FONTS = 0x14;
inline constexpr int CSIDL_COMMON_STARTMENU = 0x16;
inline constexpr int CSIDL_COMMON_PROGRAMS = 0x17;
inline constexpr int CSIDL_COMMON_STARTUP = 0x18;
inline constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x19;
inline constexpr int CSIDL_APPDATA = 0x1A;
inline constexpr int CSIDL_COMMON_APPDATA = 0x23;
inline constexpr int CSIDL_WINDOWS = 0x24;
inline constexpr int CSIDL_SYSTEM = 0x25;
inline constexpr int CSIDL_PROGRAM_FILES = 0x26;
inline constexpr int CSIDL_MYPICTURES = 0x27;
inline constexpr int CSIDL_PROGRAM_FILES_COMMON = 0x2B;
inline constexpr int CSIDL_COMMON_DOCUMENTS = 0x2E;
inline constexpr int CSIDL_COMMON_MUSIC = 0x35;
inline constexpr int CSIDL_COMMON_PICTURES = 0x36;
inline constexpr int CSIDL_COMMON_VIDEO = 0x37;

// The folder's Windows-form path. False for a number this machine has no
// folder for. The flag bits of the number (0xFF00) are ignored.
bool GetSpecialFolder(int csidl, std::string& winPath);

// The name of the override setting of a folder ("QUORVANE_CSIDL_1A").
std::string SpecialFolderSettingName(int csidl);

// Host folders of the XDG base directories: $HOME (else the password
// entry's home), $XDG_CONFIG_HOME (else ~/.config) and $XDG_DATA_HOME
// (else ~/.local/share); a relative setting is ignored.
std::string HomeHostFolder();
std::string XdgConfigHostFolder();
std::string XdgDataHostFolder();

} // namespace qv::platform
