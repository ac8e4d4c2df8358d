/*
 * Answers system queries from the environment, the process and the folder lookup in ShellFolders.
 * The version query reads its setting in two passes, first the dotted numbers and then the words
 * after them, and hands the result over only when both succeed. The path queries return Windows
 * form, so host paths go through HostToWinPath on the way out. Nothing is cached here: each call
 * reads its settings afresh.
 */
#include "platform/SystemInfo.h"

#include "platform/ShellFolders.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace qv::platform {

namespace {

bool ParseNumber(const std::string& s, uint32_t& out) {
    // Nine digits at most keep the sum within 32 bits: 999999999 fits, while ten digits could wrap
    // around.
    if (s.empty() || s.size() > 9) return false;
    uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    out = v;
    return true;
}

} // namespace

bool ReadPathSetting(const char* name, std::string& winPath) {
    const char* v = getenv(name);
    if (!v || !*v) return false;
    winPath = v[0] == '/' ? HostToWinPath(v) : std::string(v);
    return true;
}

bool GetWindowsVersion(WindowsVersion& version) {
    // Set before any check, so the caller holds the defaults even when false is returned.
    version = WindowsVersion();
    const char* env = getenv("QUORVANE_WINVER");
    if (!env || !*env) return true;

    std::string text = env;
    for (auto& c : text)
        if (c == ',' || c == '\t') c = ' ';
    std::istringstream in(text);
    std::string word;
    if (!(in >> word)) return false;

    std::vector<std::string> parts;
    size_t pos = 0;
    // A dot at the end still yields an empty last part, so "6.1." has three parts and fails in
    // ParseNumber.
    while (pos <= word.size()) {
        size_t dot = word.find('.', pos);
        parts.push_back(word.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos));
        pos = dot == std::string::npos ? word.size() + 1 : dot + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) return false;
    WindowsVersion v;
    if (!ParseNumber(parts[0], v.major) || !ParseNumber(parts[1], v.minor)) return false;
    if (parts.size() == 3 && !ParseNumber(parts[2], v.build)) return false;
    // Without this, "6.1" would keep the default build 19045.
    if (parts.size() == 2) v.build = 0;

    while (in >> word) {
        std::string w = ToLowerAscii(word);
        if (w == "workstation") v.productType = 1;
        else if (w == "dc") v.productType = 2;
        else if (w == "server") v.productType = 3;
        else if (w == "9x") v.platformId = 1;
        else if (w == "nt") v.platformId = 2;
        else return false;
    }
    // The 9x family packs major and minor into the high word of the build.
    if (v.platformId == 1) v.build = (v.major & 0xFF) << 24 | (v.minor & 0xFF) << 16 | (v.build & 0xFFFF);
    version = v;
    return true;
}

bool IsProcessAdministrator() { return geteuid() == 0; }

std::string GetWindowsFolderPath() {
    std::string p;
    GetSpecialFolder(CSIDL_WINDOWS, p);
    return p;
}

std::string GetSystemFolderPath() {
    std::string p;
    GetSpecialFolder(CSIDL_SYSTEM, p);
    return p;
}

std::string GetTempFolderPath() {
    const char* t = getenv("TMPDIR");
    std::string host = t && t[0] == '/' ? t : "/tmp";
    std::string win = HostToWinPath(host);
    return AddTrailingBackslash(win);
}

std::string GetModuleFilePath() {
    std::string p;
    if (ReadPathSetting("QUORVANE_MODULE_PATH", p)) return p;
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // readlink cuts a long path without an error, so a full buffer may hold only part of it
        // and is doubled for another try.
        if (static_cast<size_t>(n) < buf.size()) return HostToWinPath(std::string(buf.data(), static_cast<size_t>(n)));
        buf.resize(buf.size() * 2);
    }
}

} // namespace qv::platform
