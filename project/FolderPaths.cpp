/*
 * Compares and rewrites paths as text, with the backslash as the only separator.
 * SubstituteFolderVariable lets IsPathWithinFolder establish that the folder is a prefix of the
 * path, ignoring case, and only then cuts the path by length.
 */
#include "project/FolderPaths.h"

#include "platform/WinPath.h"
#include "platform/WinPathString.h"

using qv::platform::EqualsNoCase;
using qv::platform::StripTrailingBackslashes;

// Whole folder names are compared, not raw prefixes: "C:\a\bc" is not within "C:\a\b", because the
// first cut leaves "C:\a", which is shorter than the folder and ends the loop.
bool IsPathWithinFolder(const std::string& path, const std::string& folder) {
    const std::string base = StripTrailingBackslashes(folder);
    if (base.empty()) return false;
    std::string probe = StripTrailingBackslashes(path);
    if (EqualsNoCase(probe, base)) return true;
    // Cut one folder at a time while the rest can still be the folder.
    while (probe.size() >= base.size()) {
        const size_t slash = probe.rfind('\\');
        if (slash == std::string::npos) return false;
        probe.resize(slash);
        if (EqualsNoCase(probe, base)) return true;
    }
    return false;
}

std::string SubstituteFolderVariable(const std::string& path, const std::string& folder,
                                     const std::string& variable) {
    if (!IsPathWithinFolder(path, folder)) return path;
    const std::string trimmedPath = StripTrailingBackslashes(path);
    const std::string trimmedFolder = StripTrailingBackslashes(folder);
    // The characters behind the folder and its one separator.
    std::string rest = trimmedPath.size() > trimmedFolder.size() + 1 ? trimmedPath.substr(trimmedFolder.size() + 1)
                                                                      : std::string();
    if (rest.empty()) return variable;
    // Adds a separator only when neither side brings one, so "%X%" and "%X%\" both give "%X%\b".
    // Trailing backslashes of the path are already gone here.
    if ((variable.empty() || variable.back() != '\\') && rest.front() != '\\') rest.insert(rest.begin(), '\\');
    return variable + rest;
}

std::string GetFileExtensionLower(const std::string& path) {
    const size_t slash = path.rfind('\\');
    const size_t dot = path.rfind('.');
    // A dot before the last backslash belongs to a folder: "C:\a.b\c" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return qv::platform::ToLowerAscii(path.substr(dot + 1));
}

void GetBuiltinFolderVariableNames(std::vector<std::string>& list) {
    static const char* const kNames[] = {
        "%AppFolder%",          "%ApplicationDataFolder%",   "%ApplicationDataFolderCommon%",
        "%AppShortcutFolderName%", "%CommonFilesFolder%",    "%CompanyName%",
        "%Copyright%",          "%DesktopFolder%",           "%DesktopFolderCommon%",
        "%FontsFolder%",        "%MyDocumentsFolder%",       "%ProgramFilesFolder%",
        "%SourceFolder%",       "%SourceDrive%",             "%SourceFilename%",
        "%StartFolder%",        "%StartFolderCommon%",       "%StartProgramsFolder%",
        "%StartProgramsFolderCommon%", "%StartupFolder%",    "%StartupFolderCommon%",
        "%SystemFolder%",       "%SystemDrive%",             "%TempFolder%",
        "%TempLaunchFolder%",   "%WindowsFolder%",
    };
    // The list is not cleared or checked for duplicates, so a second call on the same list repeats
    // the names.
    list.insert(list.end(), std::begin(kNames), std::end(kNames));
}
