/*
 * Finds special folders by asking the shell first and turning to the registry's Shell Folders key
 * when the shell's answer is under three characters. Both sources apply a length limit, and
 * trailing backslashes are stripped last, whichever source supplied the path.
 */
#include "core/ShellFolders.h"

#include "platform/PathLimit.h"
#include "platform/Registry.h"
#include "platform/ShellFolders.h"
#include "platform/WinPathString.h"

namespace {

const char* const kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
using qv::platform::kMaxPathLength;

// The registry value, at most `maxBytes` bytes with its terminator; empty
// when the key or value is missing.
std::string ShellFolderValue(qv::platform::RegKey root, const char* name, size_t maxBytes) {
    std::string v;
    if (!qv::platform::RegReadString(root, kShellFoldersKey, name, v)) return {};
    // The limit counts a terminator, so 261 leaves at most 260 characters; a longer value is cut,
    // not rejected.
    if (v.size() >= maxBytes) v.resize(maxBytes - 1);
    return v;
}

std::string FolderWithFallback(int csidl, qv::platform::RegKey root, const char* valueName) {
    std::string path = CShellFolders::GetSpecialFolderPath(csidl);
    // The empty string that reports a failure lands here, and so does an answer as short as "C:".
    if (path.size() < 3) path = ShellFolderValue(root, valueName, 261);
    return qv::platform::StripTrailingBackslashes(path);
}

} // namespace

std::string CShellFolders::GetSpecialFolderPath(int folderId) {
    std::string path;
    // A path that is too long is dropped rather than cut, which sends the callers to the registry.
    if (!qv::platform::GetSpecialFolder(folderId, path) || path.size() >= kMaxPathLength) return {};
    return qv::platform::StripOneTrailingBackslash(path);
}

std::string CShellFolders::GetAppDataFolder() {
    return FolderWithFallback(qv::platform::CSIDL_APPDATA, qv::platform::HKEY_CURRENT_USER, "AppData");
}

std::string CShellFolders::GetCommonAppDataFolder() {
    return FolderWithFallback(qv::platform::CSIDL_COMMON_APPDATA, qv::platform::HKEY_LOCAL_MACHINE, "Common AppData");
}

std::string GetMyDocumentsFolder() {
    std::string path = CShellFolders::GetSpecialFolderPath(qv::platform::CSIDL_PERSONAL);
    if (path.size() < 3) {
        path = ShellFolderValue(qv::platform::HKEY_CURRENT_USER, "Personal", 261);
        if (path.size() < 3) path = "C:";
    }
    return qv::platform::StripTrailingBackslashes(path);
}
