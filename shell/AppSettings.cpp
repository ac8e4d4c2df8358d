/*
 * Builds the per-user settings paths, creating folders only in PrepareAppSettingsStore, and reads
 * one switch from the program's user.ini.
 */
#include "shell/AppSettings.h"

#include "core/CreateDirectoryPath.h"
#include "core/IniFile.h"
#include "core/ProjectContext.h"
#include "platform/SettingsFolder.h"
#include "platform/WinPath.h"

std::string GetAppSettingsFolder() { return qv::platform::GetSettingsFolder() + "\\"; }

std::string PrepareAppSettingsStore() {
    const std::string folder = GetAppSettingsFolder();
    if (!CreateDirectoryPath(folder)) return {};
    return folder + "AppData.ini";
}

bool IsErrorReportingEnabled() {
    std::string folder = GetProgramFolderPath();
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    const std::string value = qv::ini::ReadString(folder + "\\Data\\user.ini", "Reports", "SubmitErrors", "Disable", 1000);
    // Any value other than "Enable", even "1", counts as off.
    return qv::platform::EqualsNoCase(value, "Enable");
}
