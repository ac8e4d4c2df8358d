#include "project/ProjectData.h"

#include "core/Archive.h"
#include "core/ProjectContext.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "project/PreferencesData.h"
#include "project/SessionVarManager.h"

IMPLEMENT_SERIAL(CProjectData, CArchivable, 2)

namespace {

const char kShutdownScript[] =
    "\r\n-- Call this function at the end after all other On Shutdown actions.\r\n"
    "-- This will cause the system to be rebooted, if needed.\r\n"
    "-- Defined in _Global_Functions.lua\r\n"
    "-- Do not edit this script unless you know what your are doing\r\n"
    "g_HandleSystemReboot();\r\n";

// Makes the first element named `name` below the current element (depth
// first, each element before its children) the current child.
bool FindDescendant(CXmlDocument& doc, const std::string& name) {
    doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    while (doc.FindChildElement(nullptr)) {
        if (doc.GetChildElementName() == name) return true;
        if (!doc.EnterElement()) continue;
        if (FindDescendant(doc, name)) return true;
        doc.LeaveElement();
    }
    return false;
}

} // namespace

CProjectData::CProjectData() { SetDefaults(); }

std::string CProjectData::DefaultCacheFolder() {
    const IProjectContext* ctx = GetProjectContext();
    const PreferencesData* prefs = ctx ? ctx->GetPreferences() : nullptr;
    if (!prefs || prefs->ProjectsFolder.empty()) return {};
    return qv::platform::JoinWinPath(prefs->ProjectsFolder, "cache\\shared");
}

void CProjectData::SetDefaults() {
    Create = 1;
    Filename = "%TempFolder%\\%ProductName% Patch Log.txt";
    WriteMode = 0;
    ActionDetailLevel = 1;
    EnableSilentMode = 0;
    StartInSilentMode = 0;
    BackupFiles = 1;
    BackupFolder = "%AppFolder%\\Backup";
    Rollback = 1;
    DeleteLegacyFiles = 0;
    MainWindowSettings.SetDefaults();
    ProjectTheme = "Quorvane Default";
    for (std::string* s : {&ProjFileDesc, &ProjFileAuthor, &ProjFileCompany, &ProjFileCopyright, &ProjFileURL,
                           &ProjFileEmail, &ProjFileNotes, &ProjFileCreatedVer, &ProjFileSavedVer, &ReservedText,
                           &BaseFolderArchive, &BaseFolderExternal})
        s->clear();
    PrimerFiles.clear();
    ActionPlugins.clear();
    UserPrivilegeLevel = 2;
    CacheDiffFiles = 0;
    CacheCompFileSizes = 0;
    CacheFolder = DefaultCacheFolder();
    MPEnabled = 1;
    MPThreshold = 180;
    MPPasses = 2;
    LMOptimization = 0;
    CreateDefaultEvents();
}

void CProjectData::CreateDefaultEvents() {
    Events.clear();
    for (const char* name : {"Global Functions", "On Startup", "On Pre Patch", "On Post Patch"})
        Events.push_back(std::make_unique<CQXEvent>(name, "", ""));
    Events.push_back(std::make_unique<CQXEvent>("On Shutdown", "", kShutdownScript));
}

CQXEvent* CProjectData::FindEvent(const std::string& name) const {
    for (const auto& e : Events)
        if (e && qv::platform::EqualsNoCase(e->Name, name)) return e.get();
    return nullptr;
}

void CProjectData::ExpandVariables(const CSessionVarManager& vars) {
    for (auto& p : PrimerFiles)
        if (p) p->SourcePath = vars.Expand(p->SourcePath);
    Filename = vars.Expand(Filename);
    MainWindowSettings.ExpandVariables(vars);
}

int CProjectData::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement("ProjectData", nullptr, false, true) || !doc.EnterElement()) return 0;
    doc.AddElement("LogFile", nullptr, false, true);
    if (doc.EnterElement()) {
        XmlWriteByte(doc, "Create", Create);
        XmlWriteString(doc, "Filename", Filename);
        XmlWriteByte(doc, "WriteMode", WriteMode);
        XmlWriteByte(doc, "ActionDetailLevel", ActionDetailLevel);
        doc.LeaveElement();
    }
    XmlWriteByte(doc, "EnableSilentMode", EnableSilentMode);
    XmlWriteByte(doc, "StartInSilentMode", StartInSilentMode);
    XmlWriteByte(doc, "BackupFiles", BackupFiles);
    XmlWriteString(doc, "BackupFolder", BackupFolder);
    XmlWriteByte(doc, "Rollback", Rollback);
    XmlWriteByte(doc, "DeleteLegacyFiles", DeleteLegacyFiles);
    XmlWriteInt(doc, "UserPrivilegeLevel", UserPrivilegeLevel);
    MainWindowSettings.WriteXml(doc);
    // An empty element that nothing reads.
    doc.AddElement("Launcher", nullptr, false, true);
    if (doc.EnterElement()) doc.LeaveElement();
    XmlWriteString(doc, "ProjectTheme", ProjectTheme);
    XmlWriteString(doc, "ProjFileDesc", ProjFileDesc);
    XmlWriteString(doc, "ProjFileAuthor", ProjFileAuthor);
    XmlWriteString(doc, "ProjFileCompany", ProjFileCompany);
    XmlWriteString(doc, "ProjFileNotes", ProjFileNotes);
    XmlWriteString(doc, "ProjFileCopyright", ProjFileCopyright);
    XmlWriteString(doc, "ProjFileURL", ProjFileURL);
    XmlWriteString(doc, "ProjFileEmail", ProjFileEmail);
    XmlWriteString(doc, "ProjFileCreatedVer", ProjFileCreatedVer);
    XmlWriteString(doc, "ProjFileSavedVer", ProjFileSavedVer);
    XmlWriteString(doc, "BaseFolderArchive", BaseFolderArchive);
    XmlWriteString(doc, "BaseFolderExternal", BaseFolderExternal);
    XmlWriteByte(doc, "CacheDiffFiles", CacheDiffFiles);
    XmlWriteByte(doc, "CacheCompFileSizes", CacheCompFileSizes);
    XmlWriteString(doc, "CacheFolder", CacheFolder);
    XmlWriteDword(doc, "MPEnabled", MPEnabled);
    XmlWriteUInt(doc, "MPThreshold", MPThreshold);
    XmlWriteUInt(doc, "MPPasses", MPPasses);
    XmlWriteInt(doc, "LMOptimization", LMOptimization);
    XmlWriteStringList(doc, &ActionPlugins, "ActionPlugins", "Plugin");
    XmlWritePrimerFiles(doc, &PrimerFiles);
    XmlWriteEvents(doc, &Events);
    doc.LeaveElement();
    return 1;
}

int CProjectData::ReadXml(CXmlDocument& doc) {
    doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    bool found = doc.FindChildElement("ProjectData");
    if (!found) {
        const int parent = doc.GetParentIndex(), current = doc.GetCurrentIndex();
        found = FindDescendant(doc, "ProjectData");
        if (!found) doc.SetPosition(parent, current, 0);
    }
    if (!found || !doc.EnterElement()) return 0;

    if (XmlSeekChild(doc, "LogFile") && doc.EnterElement()) {
        XmlReadByte(doc, "Create", &Create);
        XmlReadString(doc, "Filename", &Filename);
        XmlReadByte(doc, "WriteMode", &WriteMode);
        XmlReadByte(doc, "ActionDetailLevel", &ActionDetailLevel);
        doc.LeaveElement();
    }
    XmlReadByte(doc, "EnableSilentMode", &EnableSilentMode);
    XmlReadByte(doc, "StartInSilentMode", &StartInSilentMode);
    XmlReadByte(doc, "BackupFiles", &BackupFiles);
    XmlReadString(doc, "BackupFolder", &BackupFolder);
    XmlReadByte(doc, "Rollback", &Rollback);
    XmlReadByte(doc, "DeleteLegacyFiles", &DeleteLegacyFiles);
    XmlReadInt(doc, "UserPrivilegeLevel", &UserPrivilegeLevel);
    XmlReadString(doc, "ProjectTheme", &ProjectTheme);
    XmlReadString(doc, "ProjFileDesc", &ProjFileDesc);
    XmlReadString(doc, "ProjFileAuthor", &ProjFileAuthor);
    XmlReadString(doc, "ProjFileCompany", &ProjFileCompany);
    XmlReadString(doc, "ProjFileNotes", &ProjFileNotes);
    XmlReadString(doc, "ProjFileCopyright", &ProjFileCopyright);
    XmlReadString(doc, "ProjFileURL", &ProjFileURL);
    XmlReadString(doc, "ProjFileEmail", &ProjFileEmail);
    XmlReadString(doc, "ProjFileCreatedVer", &ProjFileCreatedVer);
    XmlReadString(doc, "ProjFileSavedVer", &ProjFileSavedVer);
    XmlReadString(doc, "BaseFolderArchive", &BaseFolderArchive);
    XmlReadString(doc, "BaseFolderExternal", &BaseFolderExternal);
    XmlReadByte(doc, "CacheDiffFiles", &CacheDiffFiles);
    XmlReadByte(doc, "CacheCompFileSizes", &CacheCompFileSizes);
    XmlReadString(doc, "CacheFolder", &CacheFolder);
    XmlReadDword(doc, "MPEnabled", &MPEnabled);
    XmlReadUInt(doc, "MPThreshold", &MPThreshold);
    XmlReadUInt(doc, "MPPasses", &MPPasses);
    XmlReadInt(doc, "LMOptimization", &LMOptimization);
    MainWindowSettings.ReadXml(doc);
    XmlReadStringList(doc, &ActionPlugins, "ActionPlugins", "Plugin");
    XmlReadPrimerFiles(doc, &PrimerFiles);
    XmlReadEvents(doc, &Events);
    doc.LeaveElement();
    return 1;
}

void CProjectData::Serialize(CArchive& ar) {
    ar.Version();
    ar.Byte(Create);
    ar.Text(Filename);
    ar.Byte(WriteMode);
    ar.Byte(ActionDetailLevel);
    ar.Byte(EnableSilentMode);
    ar.Byte(StartInSilentMode);
    ar.Byte(BackupFiles);
    ar.Text(BackupFolder);
    ar.Byte(Rollback);
    ar.Byte(DeleteLegacyFiles);
    MainWindowSettings.Serialize(ar);
    ar.Text(ProjectTheme);
    ar.Text(ProjFileDesc);
    ar.Text(ProjFileAuthor);
    ar.Text(ProjFileCompany);
    ar.Text(ProjFileCopyright);
    ar.Text(ProjFileURL);
    ar.Text(ProjFileEmail);
    ar.Text(ProjFileNotes);
    ar.Text(ProjFileCreatedVer);
    ar.Text(ProjFileSavedVer);
    ar.Text(ReservedText);
    ar.Text(BaseFolderArchive);
    ar.Text(BaseFolderExternal);
    ar.Byte(CacheDiffFiles);
    ar.Byte(CacheCompFileSizes);
    ar.Text(CacheFolder);
    ar.Dword(MPEnabled);
    ar.Dword(MPThreshold);
    ar.Dword(MPPasses);
    ar.Dword(LMOptimization);
    if (ar.IsLoading()) {
        // Loading replaces the lists, so data loaded twice is not doubled.
        ActionPlugins.clear();
        PrimerFiles.clear();
        Events.clear();
    }
    ar.StringList(ActionPlugins);
    ar.ObjectList(PrimerFiles);
    ar.ObjectList(Events);
}
