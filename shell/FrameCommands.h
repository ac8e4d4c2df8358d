#pragma once
// What the main window's commands do, apart from the windows: the
// interactive Build and Stop Build, Undo and Redo, the version commands,
// File New and File Open's rules, the save question, and what closing and
// the end of the session do. Prompts go through the services facade; the
// windows give what only they have through hooks.

#include "platform/Services.h"
#include "document/DesignDocChecks.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A message with OK, owned by the main window.
void TellUser(const std::string& text, const std::string& caption, qv::platform::PromptIcon icon);

class CBuildConfig;
class CDesignDoc;
class CPatchBuilder;
class IBuildDocument;
class IOutputLineSink;

// ---- Build.
struct InteractiveBuildHooks {
    // The Output pane: shown when closed, emptied and made read-only before
    // the build, and the builder's sink.
    IOutputLineSink* pane = nullptr;
    std::function<void()> showOutputPane;
    std::function<void()> clearOutputPane;
    // More than one configuration: the choice dialog opened on the last
    // chosen name; false when cancelled.
    std::function<bool(const std::vector<std::string>& names, const std::string& last, int& index)>
        chooseConfiguration;
    // The publish-wizard road (BuildWithWizard) on the chosen
    // configuration; true when the document is to be marked modified.
    // Without it that road builds into the Output pane.
    std::function<bool(IBuildDocument& document, CBuildConfig& config)> runPublishWizard;
    // The builder; tests give their own.
    std::function<std::unique_ptr<CPatchBuilder>(IBuildDocument*, IOutputLineSink*)> makeBuilder;
    DiskFreeBytesFunction freeBytes;
    // Whether the patch at that path could be replaced; tests give their own.
    std::function<bool(const std::string& path)> canReplace;
};

// The interactive Build: -1 when it did not run, else the builder's
// result. CacheDiffFiles and CacheCompFileSizes have their earlier values
// afterwards.
int32_t RunInteractiveBuild(CDesignDoc& document, const InteractiveBuildHooks& hooks);
// Asks; Yes clears the building flag. True when it was cleared.
bool StopBuild(CDesignDoc& document);
// Whether the output file could be replaced: its folder can be written and
// the file is not read-only.
bool CanReplaceOutputFile(const std::string& path);

// ---- Undo and redo.
bool UndoProjectChange(CDesignDoc& document);
bool RedoProjectChange(CDesignDoc& document);

// ---- Version commands.
// The tabs as the commands see them.
class IVersionTabs {
public:
    virtual ~IVersionTabs() = default;
    virtual std::string GetCurrentVersionName() const = 0;
    virtual int32_t GetTabCount() const = 0;
    virtual bool RemoveVersion(const std::string& name) = 0;
    virtual bool RenameVersion(const std::string& oldName, const std::string& newName) = 0;
    virtual bool DuplicateVersion(const std::string& name) = 0;
};
constexpr const char* kNoVersionName = "__NONE__";
void RemoveCurrentVersion(IVersionTabs& tabs);
// askName: the version name dialog in rename mode; false when cancelled.
void RenameCurrentVersion(IVersionTabs& tabs, const std::function<bool(std::string& name)>& askName);
void RenameVersionTab(IVersionTabs& tabs, const std::string& label,
                      const std::function<bool(std::string& name)>& askName);
void DuplicateCurrentVersion(IVersionTabs& tabs);

// ---- File New and File Open.
// The framework's save question for a modified project ("Save changes to
// <title>?"): Yes saves (Save As for a project without a path), No goes
// on, Cancel stops. True when the caller may go on.
bool SaveModifiedProject(CDesignDoc& document);
// "Untitled" or the file name of the project.
std::string ProjectTitle(const CDesignDoc& document);
// The folder File Open starts in: LastFileOpenDir, or with "NONE" the
// ProjectsFolder preference (created when missing); empty when it does not
// exist.
std::string FileOpenStartFolder(const CDesignDoc& document);
// Keeps the chosen file's folder as LastFileOpenDir.
void RememberFileOpenFolder(const std::string& path);
bool IsLegacyProjectPath(const std::string& path);
// The import road of a .qv1 file: the notice, File New, then the import;
// a failure is shown and File New runs again. The import's result, or -1
// when File New did not make a new project.
int OpenLegacyProject(CDesignDoc& document, const std::string& path, const std::function<void()>& fileNew);

// ---- Closing and the session's end.
// Empties and removes TempFilesFolder's "qv2scrn_preview_data"; nothing
// when TempFilesFolder is empty. True when a folder was removed.
bool CleanPreviewDataFolder(const std::string& tempFilesFolder);
// A modified project with a path is saved without asking; an untitled one
// is not saved. True when it was saved.
bool SaveAtSessionEnd(CDesignDoc& document);

// ---- Help and tools.
// Check for Update starts nothing: the updater would lie in a folder other
// users can write. The message names the path.
void CheckForUpdate();
std::string UpdateProgramPath();
void ConfigureRuntimes(const CDesignDoc& document);
void OpenUsersGuide(const CDesignDoc& document);
