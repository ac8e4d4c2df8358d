#pragma once
// The one project document of the design environment. It owns, for the
// whole run, every part of the open project and the program-wide lists
// (preferences, language map, action templates and plugins, help topic map,
// themes, filters, code templates) and the paths of the data files beside
// the program. New and Open replace its contents, never its parts.
//
// The constructor installs the document as the project context of the
// lower layers and makes it reachable through GetDesignDoc(); the destructor
// takes both back. Windows are reached through the host (DocumentHost.h),
// which the main window sets; without one nobody is asked.
//
// The whole-document snapshot (Serialize) is the format and sub-version
// words, the product name and the twelve project items in their fixed
// order, then a tail block with what the item forms lack (the privilege
// level, each entry's compressed size and digest and its whole 64-bit
// size), read when present. Undo keeps its states in memory in a form of
// its own: the snapshot without the file entries, and each entry's record
// apart, shared with the states before it while the entry is unchanged.

#include "controls/SnapshotUndoBuffer.h"
#include "core/ProjectContext.h"
#include "project/BuildConfigList.h"
#include "project/DesignTimeConstants.h"
#include "project/FilterList.h"
#include "project/PatchVersion.h"
#include "project/PreferencesData.h"
#include "project/ProjectData.h"
#include "project/ProjectSessionVarManager.h"
#include "project/RuntimeModuleData.h"
#include "document/BuildConfigTransactions.h"
#include "document/DocumentHost.h"
#include "document/ThemeManager.h"
#include "platform/Services.h"
#include "screens/KLNLanguageMap.h"
#include "screens/LanguageMapList.h"
#include "screens/ScreenLanguages.h"
#include "screens/ScreenListXml.h"
#include "scripting/ActionPluginList.h"
#include "scripting/ActionTemplateList.h"
#include "scripting/CodeTemplate.h"
#include "scripting/GlobalIncludeLuaFile.h"
#include "scripting/HelpTopicMap.h"
#include "settings/DuringInstallingScreenData.h"
#include "settings/FontManager.h"
#include "settings/ImageInfo.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CBuildConfig;
class CDesignView;
class CKLNScreenBase;

// The data files and folders beside the program and the settings folders
// of this user and of all users, without trailing backslashes.
struct DocumentPaths {
    std::string ProgramFolder;
    std::string WindowsFolder;
    std::string SystemFolder;
    std::string ProgramVersion;
    std::string ThemesFolder;
    std::string SharedThemesFolder;
    std::string HelpFilePath;
    std::string ScreensFolder;
    std::string SharedScreensFolder;
    std::string DefaultScreensFile;
    std::string HelpMapFile;
    std::string UserDataFolder;
    std::string UserColumnsFile;
    std::string DefaultColumnsFile;
    std::string CodeTemplatesFile;
    std::string PluginsFolder;
    std::string ImportersFolder;
    std::string RuntimesFolder;
    std::string DependenciesFolder;
};

using CPatchVersionList = std::vector<std::unique_ptr<CPatchVersion>>;

class CDesignDoc : public CSnapshotUndoBuffer, public IProjectContext, public IThemeProject {
public:
    // The name every snapshot carries.
    static constexpr const char* kProductName = "Quorvane";
    // The program's own version, as the paths and the context give it.
    static constexpr const char* kProgramVersion = "3.0.0.0";
    static constexpr uint32_t kSnapshotFormat = 3;
    static constexpr uint32_t kSnapshotSubVersion = 0;
    static constexpr uint32_t kSnapshotTailVersion = 2;

    // Reads the data files and the preferences (see the .cpp for the order);
    // a missing or damaged file leaves its part empty, with a message where
    // one is due, and construction goes on.
    CDesignDoc();
    // Empties the project, then the preferences write Preferences.xml as
    // they go.
    ~CDesignDoc() override;
    CDesignDoc(const CDesignDoc&) = delete;
    CDesignDoc& operator=(const CDesignDoc&) = delete;

    // ---- Contents.
    // Empties the project: versions, settings (to their defaults), screens,
    // session variables, global include scripts, build configurations,
    // languages, fonts, constants, images and the while-patching data. The
    // program-wide lists, paths, CurrentLanguage, SelectedBuildConfig,
    // LastActionCategory and the undo lists stay.
    void DeleteContents();
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    // The project file; empty for a project never saved.
    const std::string& GetPathName() const { return m_pathName; }
    void SetPathName(const std::string& path) { m_pathName = path; }

    // The windows around the document (not owned); nullptr for none.
    void SetHost(IDocumentHost* host) { m_host = host; }
    IDocumentHost* GetHost() const { return m_host; }

    // ---- Snapshot and undo.
    // Writes or reads a whole-document snapshot. A snapshot of another
    // format or sub-version is refused with a message and nothing more is
    // read (the document then stays as empty as the caller left it); with a
    // host the views are rebuilt after every reading.
    void Serialize(CArchive& ar);
    // Records the project as it is now as the newest undo state.
    bool Checkpoint() { return TakeSnapshot(); }
    // The same after an edit that changed, of the file entries already
    // there at the last undo state, only those named: entries added,
    // removed or moved need no naming, and everything but the entries is
    // written whole. The other entries keep their records from that state,
    // so the cost follows the edit rather than the project. After snapshots
    // were suspended, and after a load, every entry is written again.
    bool CheckpointEntries(const std::vector<const CSetupFileData*>& changed);
    // The entry changed outside an edit that records a state (read again
    // from its file): the next state writes it afresh.
    void NoteEntryChanged(const CSetupFileData* entry);
    // Forgets every undo state; the project as it is now is the only one.
    void ResetUndoHistory();

    // ---- Design-time constants.
    // Fills target (the document's own list when null) for config (when
    // null: SelectedBuildConfig when set and found, else the first).
    void BuildDesignTimeConstants(const CBuildConfig* config = nullptr, CDesignTimeConstants* target = nullptr);

    // ---- Versions, entries and screens.
    CPatchVersion* FindVersion(const std::string& name) const;
    std::string GetVersionBaseDir(const std::string& name) const;
    // The head of the list when VersionOrder is set, else its tail.
    CPatchVersion* GetNewestVersion() const;
    std::string GetNewestVersionName() const;
    // The version before this one in version order; nullptr at the end or
    // for a version not in the list.
    CPatchVersion* GetPreviousVersion(const CPatchVersion* version) const;
    // These change the project: they set the modified flag and take a
    // checkpoint.
    CPatchVersion* AddVersion(const std::string& name);
    bool RemoveVersion(const std::string& name);
    bool RenameVersion(const std::string& oldName, const std::string& newName);
    CPatchVersion* DuplicateVersion(const std::string& name);
    // A name no version has: base itself when free, else base with its
    // trailing number counted up ("1.09" gives "1.10", "Beta" "Beta 1").
    // An empty base starts from the newest version's name, else "1.0".
    std::string MakeUniqueVersionName(const std::string& base) const;
    // Files and folder references of the version and the files' total size;
    // zeros for an unknown version.
    void GetVersionStatistics(const std::string& name, int32_t& files, int32_t& folderRefs,
                              uint64_t& totalSize) const;
    // Reads the entry's file (its path with the constants expanded,
    // #VERSIONTABNAME# set to versionName when that is given) into its
    // size, attributes, times and, for the listed extensions, version
    // numbers. False, the entry unchanged, when the file is missing.
    bool RefreshFileEntry(CSetupFileData* entry, const std::string& versionName = {});
    // What refreshing reads of the project, made once for a run of entries
    // of one version: the expanded constants and the extensions whose
    // version numbers are read.
    struct FileRefresh {
        CDesignTimeConstants constants;  // #VERSIONTABNAME# set when a version is named
        std::vector<std::string> versionExtensions;
        std::string nameStarts;  // the first bytes of the constants' names: a path without them stays as it is
    };
    // Fills refresh for the version, and leaves DesignTimeConstants as
    // RefreshFileEntry(entry, versionName) leaves them.
    void PrepareFileRefresh(FileRefresh& refresh, const std::string& versionName);
    // RefreshFileEntry(entry, versionName) with what PrepareFileRefresh made.
    bool RefreshFileEntry(CSetupFileData* entry, const FileRefresh& refresh);
    // What refreshing an entry reads of its file, held apart from the entry.
    struct FileRead {
        bool found = false;  // false: the file is missing, and the entry is left as it is
        uint64_t size = 0;
        uint8_t attrib = 0, useTrueVer = 0;
        uint32_t words[9] = {};  // times created, accessed, modified; product and file version; file date
    };
    // RefreshFileEntry(entry, refresh) in two halves, so that many entries
    // can be read on other threads: ReadFileEntry reads the file into read
    // and changes nothing else (any number may run side by side while
    // refresh lives and the entry is not changed); false when the entry's
    // path holds a constant, which is expanded on the document's thread
    // only (RefreshFileEntry then). TakeFileRead puts what was read into the
    // entry and answers what RefreshFileEntry would have.
    bool ReadFileEntry(const CSetupFileData& entry, const FileRefresh& refresh, FileRead& read) const;
    bool TakeFileRead(CSetupFileData* entry, const FileRead& read);
    // Appends the screen of a saved screen file to the list under a name
    // unique in it; false when nothing was appended.
    bool LoadScreenFile(CKLNScreenList* list, const std::string& path);
    // Previews a copy of the screen (constants expanded, project theme,
    // current language) through the services' preview host; the screen
    // itself never changes.
    void PreviewScreen(const CKLNScreenBase* screen, void* parentWindow);
    // Brings every screen's languages in line with the project's.
    void SyncScreenLanguages();

    // ---- New, open, save and autosave.
    // The framework's new-document step (emptying the document), then
    // InitNewProject. Always true here.
    bool OnNewDocument();
    // Fills the emptied document with a new project: languages, the
    // "Default" configuration, session variables, the global include
    // script, default screens, versions 1.0 to 1.2, project information and
    // the start-up script; one undo state, not modified.
    void InitNewProject();
    // Opens a project file. A missing or empty file opens a new project
    // under that path. A file that cannot be read is reported, and the
    // document is then an untitled new project, so nothing can save over
    // the file. False when the project did not open.
    bool OnOpenDocument(const std::string& path);
    // Saves to the path with ProjFileSavedVer set to the program version;
    // the modified flag is cleared. The document's path does not change.
    bool OnSaveDocument(const std::string& path);
    // Save (path given) or Save As (empty: asks for the file through the
    // save picker). With replace the document takes the path. Never deletes
    // a file.
    bool DoSave(const std::string& path, bool replace = true);
    bool LoadProjectXml(const std::string& path);
    // With inRanges the entries' text is made through it.
    bool SaveProjectXml(const std::string& path, bool clearModified,
                        const CPatchVersion::ForEachRange& inRanges = {});
    // Fills the three screen lists from the default-screens file; only the
    // first while-patching screen stays.
    void LoadDefaultScreens();
    void InitProjectLanguages();
    void SetProjectInfoDefaults();
    // After loading: at least one language (English from the language map),
    // one default, and every language refreshed from its map entry.
    void CheckProjectLanguages();
    // Names the project's plugins whose actions are now built in.
    void ShowUnusedPluginNotice();
    // Writes a copy of a saved project into the Autosave folder beside it,
    // keeping AutoSavePurgeLevel copies; nonzero when a copy was written.
    int AutoSaveProject(const CPatchVersion::ForEachRange& inRanges = {});
    // The path of the last copy AutoSaveProject wrote, or empty.
    const std::string& GetLastAutosavePath() const { return m_lastAutosavePath; }
    // ProductVersion of the last project file read.
    const std::string& GetFileProductVersion() const { return m_fileProductVersion; }
    // Set for an unattended build: no read-only question, no plugin notice.
    void SetUnattendedBuild(bool unattended) { m_unattendedBuild = unattended; }
    bool IsUnattendedBuild() const { return m_unattendedBuild; }
    // How the next opens read the versions' entries (see
    // CPatchVersion::ReadXml); none: one after another on this thread.
    void SetEntryRanges(CPatchVersion::ForEachRange inRanges) { m_entryRanges = std::move(inRanges); }
    // An unattended build's document, once the build has its own copy, lets
    // the versions' file entries go: it is never shown or saved again, and
    // any save from then on fails rather than write a project without them.
    void ReleaseFileEntriesForBuild();

    // ---- 1.0 projects.
    // A new project, then the versions and files of the 1.0 project file
    // imported into it (0 done, 1 cannot be opened, 2 cannot be read, 3
    // cancelled). On failure the document is a fresh new project again;
    // either way it has no file name.
    int ImportLegacyProject(const std::string& path);

    // ---- Project context.
    std::string ExpandSessionVars(const std::string& text) override;
    std::string ExpandDesignTimeText(const std::string& text) override;
    bool IsBuildRunning() const override { return IsBuilding != 0; }
    std::string GetProjectPath() const override { return m_pathName; }
    std::string GetSavedWithVersion() const override { return ProjectData.ProjFileSavedVer; }
    const PreferencesData* GetPreferences() const override { return &Preferences; }
    std::string GetProgramFolder() const override { return Paths.ProgramFolder; }
    void SetSessionVar(const std::string& name, const std::string& value, int type) override;
    LanguageMapList* GetLanguageMapList() override { return &LanguageMap; }
    std::string GetProgramVersion() const override { return Paths.ProgramVersion; }
    std::string GetCodeTemplatesFile() const override { return Paths.CodeTemplatesFile; }

    // ---- Theme project.
    std::string GetProjectTheme() const override { return ProjectData.ProjectTheme; }
    void SetProjectTheme(const std::string& name) override { ProjectData.ProjectTheme = name; }
    std::vector<CKLNScreenBase*> GetThemedScreens() override;
    bool HasMainWindow() const override { return m_host != nullptr; }

    // ---- Checks and queries.
    // Checks a file name or path; the code (0 valid, 1 empty, 2 shorter than
    // two characters, 3 malformed path, 4 missing, 5 invalid characters)
    // and its message, which is empty for 0. A name holding an accepted
    // constant or session variable is valid once it has two characters.
    int ValidateFileName(const std::string& name, bool acceptConstants, bool mustExist, bool acceptSessionVars,
                         bool checkAsPath, std::string& message);
    // These append to the list without emptying it.
    // "%AppFolder%", then the session variable and constant names.
    void GetAllVariableNames(std::vector<std::string>& list);
    void GetSessionVariableNames(std::vector<std::string>& list) const;
    // Rebuilds the constants first.
    void GetDesignTimeConstantNames(std::vector<std::string>& list);
    // The names of Data\_globalvars.xml, read once it gives any.
    void GetGlobalVariableNames(std::vector<std::string>& list);
    // The path with the System or else the Windows folder as its variable;
    // unchanged when it lies in neither.
    std::string SubstituteSystemFolders(const std::string& path) const;
    bool IsInWindowsOrSystemFolder(const std::string& path) const;
    // The current filter's test when the filter is on and found; else true.
    bool PassesCurrentFilter(const CSetupFileData& entry) const;
    // The host's first view of that version (case-sensitive); nullptr
    // without a host or such a view.
    CDesignView* FindDesignView(const std::string& versionName) const;
    // RenameInConfigSet / RemoveNameFromConfigSet on the configuration set
    // of every file entry (versions and entries in order), every primer
    // file and every global include script.
    void RenameBuildConfigInProject(const std::string& oldName, const std::string& newName);
    void RemoveBuildConfigFromProject(const std::string& name);

    // ---- Build configuration transactions.
    // The renames and deletions of the Build Settings sheet, replayed over
    // the project's configuration sets on Commit.
    CBuildConfigTransactionManager BuildConfigTransactions;
    // Renames a configuration, with its configuration sets, as the sheet
    // does on OK; SelectedBuildConfig follows. Marks the project modified
    // and takes a checkpoint. False, changing nothing, with the reason in
    // error, when the old name is no configuration or the new name is empty
    // or another configuration's (the same name is accepted).
    bool RenameBuildConfiguration(const std::string& oldName, const std::string& newName,
                                  std::string* error = nullptr);
    // Deletes a configuration and its name from every set, as the sheet
    // does on OK; a deleted SelectedBuildConfig gives way to the
    // configuration above it (the new first when it was the first). False,
    // changing nothing, for an unknown name or the last configuration.
    bool DeleteBuildConfiguration(const std::string& name, std::string* error = nullptr);

    // ---- Theme files for the screen preview.
    std::string ResolveThemeFile(const std::string& name, bool keep) const override {
        return Themes.ResolveThemeFile(name, keep);
    }

    // ---- Parts, in construction order.
    CPatchVersionList Versions;
    CProjectData ProjectData;
    CKLNScreenList BeforeScreens;
    CDuringInstallingScreenData DuringScreens;
    CKLNScreenList AfterScreens;
    CProjectSessionVarManager SessionVars;
    CGlobalIncludeScriptList GlobalIncludes;
    CBuildConfigList BuildConfigs;
    CKLNLanguageMapPtrList ProjectLanguages;
    CFontManager Fonts;
    CImageInfoList Images;
    LanguageMapList LanguageMap;
    CDesignTimeConstants DesignTimeConstants;
    CThemeManager Themes;
    PreferencesData Preferences;
    CActionTemplateList ActionTemplates;
    HelpTopicMap HelpMap;
    CActionPluginList ActionPlugins{-1};
    CRuntimeModuleList RuntimeModules;
    CCodeTemplateList CodeTemplates;
    int32_t FirstStartPending = 0;
    DocumentPaths Paths;
    // Set while an interactive build runs; clearing it cancels the build.
    std::atomic<int32_t> IsBuilding{0};
    // The language the designer shows and previews screens in; Primary -1
    // while none is chosen.
    CKLNLanguageMap CurrentLanguage;
    std::string CurrentFilter;
    int32_t FilterOn = 0;
    std::string DefaultFiltersFile;
    std::string UserFiltersFile;
    CFilterList Filters;
    std::vector<std::string> GlobalVariableNames;
    int32_t SheetSelections[4] = {-1, -1, -1, -1};
    // The branches of the file Conditions page's operating-system tree as
    // the last such page left them; kept for the run, never stored.
    std::vector<uint8_t> OSTreeExpandedState;
    std::string LastActionCategory;
    std::string SelectedBuildConfig;
    int32_t IsRenderingScreenImage = 0;
    // The theme folders in the order their themes were loaded.
    std::vector<std::string> ThemeFolders;
    // The clock of the date constants; empty: the system clock.
    DesignTimeClock Clock;

    // ---- Icon lists of the windows.
    // The windows' file icon cache (its source holds the small and the large
    // list) and the index of the folder icon, asked under the key "*";
    // nullptr and -1 without windows.
    class CFileIconCache* FileIcons = nullptr;
    int32_t FolderIconIndex = -1;

protected:
    void SerializeSnapshot(CArchive& ar) override { Serialize(ar); }
    void ClearBeforeRestore() override { DeleteContents(); }
    std::unique_ptr<CUndoState> CaptureState(bool forFallback) override;
    bool LoadState(CUndoState& state) override;

private:
    // What the newest undo state (or the one last loaded) holds of one
    // version's entries: the entries it was taken from, in list order, and
    // their records. Valid while m_recordedValid.
    struct RecordedVersion {
        const CPatchVersion* version = nullptr;
        std::vector<const CSetupFileData*> entries;
        std::shared_ptr<const std::vector<std::shared_ptr<const std::string>>> records;
    };
    enum class ItemsRead { Unreadable, Refused, Read };
    ItemsRead SerializeItems(CArchive& ar);
    // The records of a version's entries. With trust, those of before serve
    // for the entries not noted as changed; without, every entry is written
    // and shares the record of before when it came out the same. Null on
    // failure, with the reason set; unchanged when before's list serves.
    std::shared_ptr<const std::vector<std::shared_ptr<const std::string>>> RecordEntries(
        CPatchVersion& version, const RecordedVersion* before, bool trust, bool& unchanged);
    bool IsNotedChanged(const CSetupFileData* entry) const;
    uint64_t RecordedSuspensions() const;
    void ForgetRecordedEntries();
    std::vector<RecordedVersion> m_recorded;
    bool m_recordedValid = false;
    uint64_t m_recordedSuspensions = 0;  // GetSuspensionCount() when recorded
    bool m_entryCheckpoint = false;
    std::vector<const CSetupFileData*> m_changedEntries;  // sorted

    void InitPaths();
    void LoadFilters();
    // The entries of every version, in version and list order.
    std::vector<CSetupFileData*> AllEntries() const;
    void SerializeTail(CArchive& ar);
    // Puts a new version where version order wants it and records it in the
    // build configurations.
    void PlaceNewVersion(std::unique_ptr<CPatchVersion> version);
    void AfterVersionChange();
    // A message box of the document (owned by the main window when there is
    // one and ownedByMainWindow is set).
    int ShowMessage(const std::string& text, const std::string& caption, qv::platform::PromptIcon icon,
                    bool ownedByMainWindow) const;

    // New, open, save and autosave.
    time_t Now() const;
    std::string m_lastAutosavePath;
    std::string m_fileProductVersion;
    bool m_unattendedBuild = false;
    CPatchVersion::ForEachRange m_entryRanges;
    bool m_fileEntriesReleased = false;

    IDocumentHost* m_host = nullptr;
    IProjectContext* m_previousContext = nullptr;
    std::string m_pathName;
    bool m_modified = false;
};

// The document of this run, or nullptr before it is made and after it is
// gone.
CDesignDoc* GetDesignDoc();

// Deletes every element of the list but the first; nothing for a missing
// list or one of zero or one element.
template <class List> void DeleteAllButFirst(List* list) {
    if (list && list->size() > 1) list->erase(std::next(list->begin()), list->end());
}
