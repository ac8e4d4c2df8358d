/*
 * Answers the questions the editor asks about a project's names, paths and surroundings: whether a
 * typed path is acceptable, which variable names exist, which view or filter is current, whether a
 * drive has room, and where per-user data lives. The free functions reach the document through
 * GetDesignDoc and the user interface through its host, and treat either one being absent as a
 * normal case. Variable names come from lists kept on the document, and path validation uses two
 * of those lists to accept text it cannot check yet. The last two methods carry a renamed or
 * removed build configuration into the sets that mention it by name.
 */
#include "document/DesignDocChecks.h"

#include "controls/SystemUtils.h"
#include "core/CreateDirectoryPath.h"
#include "core/XmlDocument.h"
#include "platform/HostFile.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/SettingsFolder.h"
#include "platform/ShellFolders.h"
#include "platform/WinPathString.h"
#include "document/DesignDoc.h"

#include <algorithm>
#include <cstdio>

namespace {

const char kAppFolder[] = "%AppFolder%";

int Code(std::string& message, int code, const char* text) {
    message = text;
    return code;
}

// Matches a name anywhere in the text, not just at its start. Empty names are skipped because
// find("") succeeds on any text and would make every filename look like it held a variable.
bool ContainsAnyName(const std::string& text, const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return !name.empty() && text.find(name) != std::string::npos;
    });
}

void AppendNames(const CSessionVarManager& vars, std::vector<std::string>& list) {
    // Adds to the end without clearing or looking for duplicates, so callers can gather several
    // lists into one.
    for (const auto& var : vars.GetList())
        if (var) list.push_back(var->Name);
}

} // namespace

// ---------------------------------------------------------------- names and paths

int CDesignDoc::ValidateFileName(const std::string& name, bool acceptConstants, bool mustExist,
                                 bool acceptSessionVars, bool checkAsPath, std::string& message) {
    // The checks run in a fixed order and the first failure gives the code: 1 empty, 2 too short,
    // 3 malformed, 5 forbidden character, 4 not found. Zero means accepted, and message is then
    // empty.
    message.clear();
    if (name.empty()) return Code(message, 1, "The filename is empty.");
    // Beyond rejecting one-letter names, this keeps the name[1] test further down within the
    // string.
    if (name.size() < 2) return Code(message, 2, "The filename must be at least two characters.");

    std::vector<std::string> known;
    if (acceptConstants) GetDesignTimeConstantNames(known);
    if (acceptSessionVars) GetSessionVariableNames(known);
    // A known variable ends the check with success, since its real value is not filled in here.
    // Shape, forbidden characters and existence are then not tested, even with mustExist set.
    if (ContainsAnyName(name, known)) return 0;

    if (checkAsPath) {
        const bool unc = name.compare(0, 2, "\\\\") == 0;
        const bool drive = name[1] == ':';
        if (!unc && !drive) {
            if (acceptSessionVars && name[0] == '%')
                return Code(message, 3, "The path is malformed.\r\nIt appears to contain an unknown session variable.");
            return Code(message, 3, "The path is malformed.");
        }
        // A full path needs a backslash and something after the last one: "C:\Data\a.txt" passes,
        // while "C:a.txt" has no backslash and "C:\Data\" names no file, so both give 3.
        if (name.find('\\') == std::string::npos || name.back() == '\\' || name.back() == '/')
            return Code(message, 3, "The path is malformed.");
    }
    if (name.find_first_of("*?\"<>|") != std::string::npos)
        return Code(message, 5, "The filename contains invalid characters.");
    if (mustExist && !qv::platform::PathExists(name)) return Code(message, 4, "The file does not exist.");
    return 0;
}

void CDesignDoc::GetAllVariableNames(std::vector<std::string>& list) {
    // The application folder goes to the front of whatever the caller already had in the list; the
    // other two groups are added at the end, session variables before constants.
    list.insert(list.begin(), kAppFolder);
    GetSessionVariableNames(list);
    GetDesignTimeConstantNames(list);
}

void CDesignDoc::GetSessionVariableNames(std::vector<std::string>& list) const { AppendNames(SessionVars, list); }

void CDesignDoc::GetDesignTimeConstantNames(std::vector<std::string>& list) {
    // The constants are rebuilt on each request, so the names reflect the document as it is now.
    BuildDesignTimeConstants();
    AppendNames(DesignTimeConstants, list);
}

void CDesignDoc::GetGlobalVariableNames(std::vector<std::string>& list) {
    // The XML file is read once and its names are kept in GlobalVariableNames for later calls. An
    // empty result is not remembered as such, so a missing file is tried again next time.
    if (GlobalVariableNames.empty()) {
        CXmlDocument doc;
        if (doc.LoadFile(Paths.ProgramFolder + "\\Data\\_globalvars.xml") && doc.FindElement() &&
            doc.GetNodeName() == "Globals") {
            while (doc.FindChildElement("GlobalVar")) {
                if (!doc.EnterElement()) break;
                if (doc.FindChildElement("Name")) GlobalVariableNames.push_back(doc.GetChildText());
                // Steps back out to the GlobalVar level; without it the next search would look
                // among the children of the current variable and miss its siblings.
                doc.LeaveElement();
            }
        }
    }
    list.insert(list.end(), GlobalVariableNames.begin(), GlobalVariableNames.end());
}

std::string CDesignDoc::SubstituteSystemFolders(const std::string& path) const {
    // The System folder lies inside the Windows folder, so it goes first.
    if (IsPathWithinFolder(path, Paths.SystemFolder))
        return SubstituteFolderVariable(path, Paths.SystemFolder, "%SystemFolder%");
    if (IsPathWithinFolder(path, Paths.WindowsFolder))
        return SubstituteFolderVariable(path, Paths.WindowsFolder, "%WindowsFolder%");
    return path;
}

bool CDesignDoc::IsInWindowsOrSystemFolder(const std::string& path) const {
    return IsPathWithinFolder(path, Paths.WindowsFolder) || IsPathWithinFolder(path, Paths.SystemFolder);
}

bool CDesignDoc::PassesCurrentFilter(const CSetupFileData& entry) const {
    // The filter is looked up only while filtering is on: every row asks.
    if (!FilterOn) return true;
    const CKLNFilesFilter* filter = Filters.FindFilter(CurrentFilter);
    // A current filter name that matches no filter hides nothing: the entry passes.
    return !filter || filter->Matches(entry);
}

// ---------------------------------------------------------------- views

CDesignView* CDesignDoc::FindDesignView(const std::string& versionName) const {
    if (!m_host) return nullptr;
    // Views are matched by the version name the host reports, compared case-sensitively, and the
    // first match wins.
    for (CDesignView* view : m_host->GetDesignViews())
        if (view && m_host->GetViewVersionName(view) == versionName) return view;
    return nullptr;
}

CDesignView* GetActiveDesignView() {
    CDesignDoc* doc = GetDesignDoc();
    IDocumentHost* host = doc ? doc->GetHost() : nullptr;
    return host ? host->GetActiveDesignView() : nullptr;
}

void GetViewDestinationPaths(CDesignView* view, std::vector<std::string>& list) {
    list.clear();
    CDesignDoc* doc = GetDesignDoc();
    IDocumentHost* host = doc ? doc->GetHost() : nullptr;
    if (!view || !host) return;
    const CPatchVersion* version = doc->FindVersion(host->GetViewVersionName(view));
    if (!version) return;
    for (const auto& entry : version->Files) {
        if (!entry) continue;
        std::string path = entry->Dest + "\\" + entry->FileName;
        // The linear search keeps the paths in entry order while dropping repeats.
        if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(std::move(path));
    }
}

void GetActiveViewDestinationPaths(std::vector<std::string>& list) {
    list.clear();
    if (CDesignView* view = GetActiveDesignView()) GetViewDestinationPaths(view, list);
}

int ShowShellFileProperties(const std::string& path, void* owner) {
    (void)owner;
    if (path.empty() || !qv::platform::PathExists(path)) return 0;
    CDesignDoc* doc = GetDesignDoc();
    IDocumentHost* host = doc ? doc->GetHost() : nullptr;
    if (!host) return 0;
    qv::platform::Services& services = qv::platform::GetServices();
    services.ShowWaitCursor(true);
    host->ShowFileProperties(path);  // its answer is not examined
    services.ShowWaitCursor(false);
    return 1;
}

// ---------------------------------------------------------------- disk space

int CheckDiskSpaceForCaching(const std::string& drive, int32_t requiredMB, int32_t* enough) {
    return CheckDiskSpaceForCaching(drive, requiredMB, enough, GetDiskFreeBytes);
}

int CheckDiskSpaceForCaching(const std::string& drive, int32_t requiredMB, int32_t* enough,
                             const DiskFreeBytesFunction& freeBytes) {
    uint64_t bytes = 0;
    // With no reader, or a reader that reports failure, the build goes on without a question,
    // because no shortage has been shown.
    if (!freeBytes || freeBytes(drive, bytes) != 0) {
        if (enough) *enough = 1;
        return 1;
    }
    const uint64_t freeMB = bytes / 1048576u;
    // Free space is rounded down to whole megabytes and must exceed the requirement: 524288000
    // bytes is exactly 500 MB, which is not enough when 500 is required. The negative test comes
    // first because the cast would turn -1 into a huge unsigned number.
    const bool isEnough = requiredMB < 0 || freeMB > static_cast<uint64_t>(requiredMB);
    int result = 1;
    if (!isEnough) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "You must have at least %d MB of free disk space\r\non your %s drive in order to use file "
                      "caching.\r\nFile caching has been disabled for this build.\r\n\r\nClick Cancel to abort "
                      "the build or OK to continue.",
                      requiredMB, drive.c_str());
        qv::platform::PromptRequest request;
        request.text = text;
        request.caption = "Notice";
        request.buttons = qv::platform::PromptButtons::OkCancel;
        request.icon = qv::platform::PromptIcon::Warning;
        request.defaultAnswer = qv::platform::kIdOk;
        const CDesignDoc* doc = GetDesignDoc();
        request.ownedByMainWindow = doc && doc->GetHost();
        if (qv::platform::GetServices().Ask(request) == qv::platform::kIdCancel) result = 0;
    }
    // Set apart from the return value, so a caller can tell "continue without caching" (returns 1,
    // enough 0) from "continue with caching" (returns 1, enough 1).
    if (enough) *enough = isEnough ? 1 : 0;
    return result;
}

// ---------------------------------------------------------------- user folders

std::string GetUserAppDataFolder() {
    std::string folder = GetCsidlFolderPath(qv::platform::CSIDL_APPDATA);
    // Fewer than three characters cannot hold even a drive root such as "C:\", so such an answer
    // is dropped and the registry is tried.
    if (folder.size() < 3) {
        std::string value;
        folder.clear();
        if (ReadRegistryBytes(qv::platform::HKEY_CURRENT_USER,
                              "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "AppData",
                              value, 4096)) {
            while (!value.empty() && value.back() == '\0') value.pop_back();
            // The length is tested after the closing null characters are removed, since they would
            // otherwise count towards the three.
            if (value.size() >= 3) folder = value;
        }
    }
    return qv::platform::StripTrailingBackslashes(folder);
}

std::string GetUserDataFolder() {
    const std::string appData = GetUserAppDataFolder();
    std::string folder;
    if (!appData.empty()) {
        // No separator is added here, so kProductFolder has to begin with its own backslash.
        folder = appData + qv::platform::kProductFolder;
    } else {
        const CDesignDoc* doc = GetDesignDoc();
        folder = (doc ? doc->Paths.ProgramFolder : GetProgramFolderPath()) + "\\Data";
    }
    if (!qv::platform::IsDirectory(folder)) CreateDirectoryPath(folder);
    return folder;
}

// ---------------------------------------------------------------- configurations

void CDesignDoc::RenameBuildConfigInProject(const std::string& oldName, const std::string& newName) {
    // Entries, primer files and global scripts each carry their own set of configuration names, so
    // all three must be visited or some would keep the old name. The document's BuildConfigs list
    // itself is not changed here.
    for (CSetupFileData* entry : AllEntries()) RenameInConfigSet(oldName, newName, entry->BuildConfigs);
    for (const auto& primer : ProjectData.PrimerFiles)
        if (primer) RenameInConfigSet(oldName, newName, primer->BuildConfigs);
    for (const auto& script : GlobalIncludes.Files)
        if (script) RenameInConfigSet(oldName, newName, script->BuildConfigs);
}

void CDesignDoc::RemoveBuildConfigFromProject(const std::string& name) {
    // Visits the same three groups as the rename; a new kind of item with a configuration set has
    // to be added to both methods.
    for (CSetupFileData* entry : AllEntries()) RemoveNameFromConfigSet(name, entry->BuildConfigs);
    for (const auto& primer : ProjectData.PrimerFiles)
        if (primer) RemoveNameFromConfigSet(name, primer->BuildConfigs);
    for (const auto& script : GlobalIncludes.Files)
        if (script) RemoveNameFromConfigSet(name, script->BuildConfigs);
}
