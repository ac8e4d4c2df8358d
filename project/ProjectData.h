#pragma once
// The project-wide settings of a patch: log file, silent mode, backup and
// rollback, privilege level, the background window, theme, project
// information, diff-cache and multipass settings, action plugins, primer
// files and the project's event scripts.
//
// XML: <ProjectData> (see WriteXml for the order). Archive: DWORD 1
// (version), the fields in declaration order but UserPrivilegeLevel, which
// the archive form does not carry; the patch's configuration file holds it.

#include "core/QXEvent.h"
#include "core/RuntimeClass.h"
#include "project/MainWindowSettingsData.h"
#include "project/PrimerFile.h"

#include <cstdint>
#include <string>
#include <vector>

class CArchive;
class CSessionVarManager;
class CXmlDocument;

class CProjectData : public CArchivable {
    DECLARE_SERIAL(CProjectData)
public:
    CProjectData();
    ~CProjectData() override = default;
    CProjectData(const CProjectData&) = delete;
    CProjectData& operator=(const CProjectData&) = delete;

    // Every field to its default; primer files and plugins emptied, the
    // events replaced by the five default events.
    void SetDefaults();
    // Deletes every event, then adds "Global Functions", "On Startup",
    // "On Pre Patch", "On Post Patch" and "On Shutdown".
    void CreateDefaultEvents();
    // The first event of that name ignoring case, or nullptr.
    CQXEvent* FindEvent(const std::string& name) const;
    // Expands the primer files' source paths, the log file name and the
    // texts of the main-window settings.
    void ExpandVariables(const CSessionVarManager& vars);

    // Adds a ProjectData child under the current element; returns 1.
    int WriteXml(CXmlDocument& doc) const;
    // Reads a ProjectData child of the current element, or else the first
    // ProjectData anywhere below it; 0 and nothing changed without one.
    int ReadXml(CXmlDocument& doc);
    void Serialize(CArchive& ar) override;

    // The default CacheFolder: the preferences' ProjectsFolder plus
    // "\cache\shared"; empty without preferences.
    static std::string DefaultCacheFolder();

    // Log file.
    uint8_t Create = 1;
    std::string Filename;
    uint8_t WriteMode = 0;
    uint8_t ActionDetailLevel = 1;

    uint8_t EnableSilentMode = 0;
    uint8_t StartInSilentMode = 0;
    uint8_t BackupFiles = 1;
    std::string BackupFolder;
    uint8_t Rollback = 1;
    uint8_t DeleteLegacyFiles = 0;
    CMainWindowSettingsData MainWindowSettings;
    std::string ProjectTheme;
    std::string ProjFileDesc;
    std::string ProjFileAuthor;
    std::string ProjFileCompany;
    std::string ProjFileCopyright;
    std::string ProjFileURL;
    std::string ProjFileEmail;
    std::string ProjFileNotes;
    std::string ProjFileCreatedVer;
    std::string ProjFileSavedVer;
    std::string ReservedText;  // archived, never set
    std::string BaseFolderArchive;
    std::string BaseFolderExternal;
    CPrimerFileList PrimerFiles;
    std::vector<std::string> ActionPlugins;
    int32_t UserPrivilegeLevel = 2;
    uint8_t CacheDiffFiles = 0;
    uint8_t CacheCompFileSizes = 0;
    std::string CacheFolder;
    uint32_t MPEnabled = 1;
    uint32_t MPThreshold = 180;
    uint32_t MPPasses = 2;
    int32_t LMOptimization = 0;
    CQXEventList Events;
};
