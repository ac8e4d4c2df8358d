/*
 * Checks, builds and rewrites Windows paths held as strings. The validators work mostly on the
 * text alone and return a result code or a bool, and their tests run in a fixed order in which the
 * first failure decides the answer. The functions that make folders, read attributes or look up
 * system folders go through the platform layer. The common files lookup also feeds the rewriting
 * of a path to a folder variable.
 */
#include "controls/PathUtils.h"

#include "controls/SystemUtils.h"
#include "core/IniFile.h"
#include "core/PathHelpers.h"
#include "core/ProjectContext.h"
#include "platform/FileAttributes.h"
#include "platform/HostFile.h"
#include "platform/Registry.h"
#include "platform/ShellFolders.h"
#include "platform/SystemInfo.h"
#include "platform/WinPathString.h"

#include <algorithm>
#include <vector>

namespace {

// Returns at least one part, and keeps empty ones: "a\b\" gives "a", "b" and "".
std::vector<std::string> SplitAtBackslash(const std::string& text) {
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        size_t bs = text.find('\\', pos);
        parts.push_back(text.substr(pos, bs == std::string::npos ? std::string::npos : bs - pos));
        if (bs == std::string::npos) break;
        pos = bs + 1;
    }
    return parts;
}

} // namespace

using qv::platform::StripTrailingBackslashes;

std::string GetFileNamePart(const std::string& path) { return qv::platform::WinPathName(path); }

std::string GetFolderPart(const std::string& path) { return qv::platform::WinPathFolder(path); }

std::string GetProgramFolder() {
    return StripTrailingBackslashes(GetProgramFolderPath());
}

bool IsFileReadOnly(const std::string& path) {
    uint32_t attr = qv::platform::GetFileAttributes(path);
    // The invalid value is tested before the bit, so a path whose attributes cannot be read counts
    // as not read-only.
    return attr != qv::platform::kInvalidFileAttributes && (attr & qv::platform::kFileAttributeReadOnly);
}

std::string CompactPathText(std::string path, int maxLength) {
    // A negative length becomes 0, since the cast to an unsigned type would turn it into a huge
    // one.
    return ElidePathFolders(path, maxLength < 0 ? 0 : static_cast<size_t>(maxLength));
}

bool CreateFolderTree(std::string path) {
    // The loop below creates a folder at each backslash, so the last folder needs one after it
    // too.
    path = qv::platform::WithSingleTrailingBackslash(path);
    // Only drive paths are accepted; a network path fails here.
    if (path.size() <= 2 || path[1] != ':') return false;
    // An unmapped drive names nothing here, not even its root.
    if (!qv::platform::IsDirectory(path.substr(0, 2) + "\\")) return false;
    // For "C:\a\b\" the backslash at 2 is the root and is skipped, the one at 4 makes "C:\a" and
    // the one at 6 makes "C:\a\b". Folders made before a failure stay.
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '\\' || i == 2) continue;
        const std::string folder = path.substr(0, i);
        if (qv::platform::IsDirectory(folder)) continue;
        // The second check accepts a folder that came into being between the first check and the
        // attempt to make it.
        if (!qv::platform::MakeDirectory(folder) && !qv::platform::IsDirectory(folder)) return false;
    }
    return true;
}

int ValidateDestinationPath(std::string path, bool allowVariables, bool refuseDriveRoot) {
    if (path.empty()) return kDestinationTooShort;
    // Only paths longer than three characters are refused for a trailing backslash, so the root
    // "C:\" reaches the drive test below.
    if (path.size() > 3 && path.back() == '\\') return kDestinationEndsWithBackslash;
    if (path.size() < 3) return kDestinationTooShort;

    // True when the first and the last percent sign are different ones, so a single sign does not
    // count as a variable.
    auto twoPercents = [](const std::string& s) {
        size_t first = s.find('%');
        return first != std::string::npos && s.rfind('%') != first;
    };
    size_t p = path.find('\\');
    if (p == std::string::npos)
        return allowVariables && twoPercents(path) ? kDestinationValid : kDestinationInvalid;
    // The length test above guarantees that path[1] exists. Two leading backslashes mark a network
    // path.
    if (p == 0) return path[1] == '\\' ? kDestinationValid : kDestinationInvalid;
    if (p == 2) {
        if (path[1] != ':') return kDestinationInvalid;
        if (path.size() == 3) return refuseDriveRoot ? kDestinationInvalid : kDestinationValid;
        return kDestinationValid;
    }
    // The variable must stand before the first backslash: "%Dest%\Sub" passes when variables are
    // allowed, "Dest\%Sub%" does not.
    return allowVariables && twoPercents(path.substr(0, p)) ? kDestinationValid : kDestinationInvalid;
}

int ValidateFilePath(std::string path, bool allowVariableStart, bool mustExist) {
    if (path.empty()) return kFilePathEmpty;
    if (path.size() < 2) return kFilePathTooShort;
    bool unc = path[0] == '\\' && path[1] == '\\';
    bool drive = path[1] == ':';
    bool variable = allowVariableStart && path[0] == '%';
    // The form is tested before the characters, and the disk is asked last, so a badly formed path
    // never reaches it.
    if ((!unc && !drive && !variable) || path.find('\\') == std::string::npos) return kFilePathWrongForm;
    if (path.back() == '\\' || path.back() == '/') return kFilePathWrongForm;
    if (path.find_first_of("*?\"<>|") != std::string::npos) return kFilePathIllegalChar;
    // The path is looked up as written; a variable at its start is not expanded here.
    if (mustExist && !qv::platform::PathExists(path)) return kFilePathMissing;
    return kFilePathValid;
}

bool IsValidFolderPath(std::string path, bool allowLongNames) {
    bool unc = path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
    bool drive = path.size() >= 2 && path[1] == ':';
    if (!unc && !drive) return false;
    if (path.find_first_of("*?;") != std::string::npos) return false;
    path = qv::platform::AddTrailingBackslash(path);
    // After the backslash is added, a length of 3 means there is no folder name left to check.
    // Longer paths leave a tail of at least one character, so the pop_back below is valid.
    if (path.size() == 3 || allowLongNames) return true;
    if (path.find(' ') != std::string::npos) return false;

    std::string tail = path.substr(3);
    tail.pop_back();  // the trailing backslash
    for (const std::string& c : SplitAtBackslash(tail)) {
        // Twelve characters are 8 for the name, 1 for the dot and 3 for the extension.
        // "Programs.old" passes with its dot at 8, while "LongFolder" fails for lack of a dot.
        if (c.size() > 12) return false;
        if (c.size() > 8) {
            size_t dot = c.find('.');
            if (dot == std::string::npos || dot >= 9 || c.size() - dot - 1 > 3) return false;
        }
    }
    return true;
}

bool NeedsLongFileNames(std::string path) {
    if (path.find(' ') != std::string::npos) return true;
    if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
    std::vector<std::string> parts = SplitAtBackslash(path);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        const std::string& c = *it;
        // The length of a part with a variable is not known from its text, so it is left out of
        // the test.
        if (c.find('%') != std::string::npos) continue;
        size_t dot = c.rfind('.');
        if (c.size() > 12) return true;
        if (dot == std::string::npos) {
            if (c.size() > 8) return true;
        } else if (dot > 8 || c.size() - dot - 1 > 3) {
            return true;
        }
    }
    return false;
}

// Returns 1 when the file does not exist, 10 when its ID matches exactly, and 2 for any other
// file.
int CheckLegacyLanguageFile(const std::string& path) {
    if (!qv::platform::PathExists(path)) return 1;
    std::string id = qv::ini::ReadString(path, "KLN60Language", "ID", "none", 300);
    return id == "Kilnsmith 6.0 Language File" ? 10 : 2;
}

std::string GetCommonFilesFolder() {
    std::string common;
    // An empty registry value is treated like a missing one and leads to the fallbacks.
    if (qv::platform::RegReadString(qv::platform::HKEY_LOCAL_MACHINE,
                                    "Software\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir", common) &&
        !common.empty())
        return common;
    // Without a registry the machine's own common files folder answers;
    // only when there is none does the Windows folder stand in.
    common = GetCsidlFolderPath(qv::platform::CSIDL_PROGRAM_FILES_COMMON);
    return common.empty() ? qv::platform::GetWindowsFolderPath() : common;
}

std::string ToFolderVariablePath(std::string path, std::string defaultText) {
    std::string windows = qv::platform::GetWindowsFolderPath();
    std::string system = qv::platform::GetSystemFolderPath();
    std::string fonts = GetCsidlFolderPath(qv::platform::CSIDL_FONTS);
    std::string common = GetCommonFilesFolder();
    std::pair<std::string, const char*> folders[] = {
        {windows, "%WindowsFolder%"},
        {system, "%SystemFolder%"},
        {fonts, "%FontsFolder%"},
        {common, "%CommonFilesFolder%"},
    };
    // The candidates below are cut in front of a backslash, so folder names must not end with one
    // or they would not match.
    for (auto& f : folders) f.first = StripTrailingBackslashes(f.first);

    std::string candidate = path;
    // Shortens the path one part at a time from the right, so the deepest known folder wins. If
    // the system folder is "C:\Windows\System32", then "C:\Windows\System32\drivers" becomes
    // "%SystemFolder%\drivers" before "C:\Windows" is tried. Whole parts are compared, so
    // "C:\WindowsOld" does not match "C:\Windows".
    for (;;) {
        const char* variable = nullptr;
        // Empty folders are skipped because the candidate can become empty too, as with "\a", and
        // would then match a folder that was not found.
        for (const auto& f : folders)
            if (!f.first.empty() && candidate == f.first) variable = f.second;
        if (variable) return variable + path.substr(candidate.size());
        size_t bs = candidate.rfind('\\');
        if (bs == std::string::npos) return defaultText;
        candidate.resize(bs);
    }
}
