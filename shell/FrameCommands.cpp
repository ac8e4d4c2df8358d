/*
 * Carries out the main window's commands on a project document and its version tabs, putting every
 * question and message through one prompt helper. The interactive build is the long one: it
 * settles caching, configuration and output file in turn, then hands a request to a builder.
 * IsBuilding is the state it shares with the stop command: set, it bars a second build; cleared,
 * it ends the build command at its next check. Two guard objects give back the caching values and
 * the configuration on the way out. The rest are short rules for undo, versions, saving, opening,
 * import and closing.
 */
#include "shell/FrameCommands.h"

#include "builder/DesignDocBuildDocument.h"
#include "builder/OutputPaneBuilder.h"
#include "builder/PublishRequest.h"
#include "builder/BuildRequest.h"
#include "core/Archive.h"
#include "core/CreateDirectoryPath.h"
#include "core/FileDeleteEngine.h"
#include "core/MemFile.h"
#include "core/SettingsStore.h"
#include "core/ShellDocumentOpener.h"
#include "core/ShellFolders.h"
#include "platform/FileAttributes.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "document/DesignDoc.h"
#include "platform/WinPathString.h"

#include <unistd.h>

using qv::platform::PromptButtons;
using qv::platform::PromptIcon;
using qv::platform::StripTrailingBackslashes;

namespace {

// The answer is a button id such as kIdYes or kIdCancel, not a truth value, so callers must
// compare it with the id they need.
int Ask(const std::string& text, const std::string& caption, PromptButtons buttons, PromptIcon icon,
        int defaultAnswer = qv::platform::kIdOk) {
    qv::platform::PromptRequest request;
    request.text = text;
    request.caption = caption;
    request.buttons = buttons;
    request.icon = icon;
    request.defaultAnswer = defaultAnswer;
    request.ownedByMainWindow = true;
    return qv::platform::GetServices().Ask(request);
}

// The configuration of an interactive build; nullptr when there is none or
// the choice was cancelled.
CBuildConfig* ChooseConfiguration(CDesignDoc& doc, const InteractiveBuildHooks& hooks) {
    auto& configs = doc.BuildConfigs.Configs;
    if (configs.empty()) {
        TellUser("Invalid project - no build configurations", "Error", PromptIcon::Error);
        return nullptr;
    }
    // A single configuration is taken without a question, and SelectedBuildConfig stays as it was.
    if (configs.size() == 1) return configs[0].get();
    std::vector<std::string> names;
    for (auto& c : configs) names.push_back(c->Name);
    // Index 0 stands when the remembered name is no longer in the list, so the dialog opens on the
    // first configuration. Without a dialog hook the same index picks the configuration directly.
    int index = 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == doc.SelectedBuildConfig) index = static_cast<int>(i);
    if (!hooks.chooseConfiguration) return configs[static_cast<size_t>(index)].get();
    if (!hooks.chooseConfiguration(names, doc.SelectedBuildConfig, index)) return nullptr;
    // The hook writes the index itself, so a value outside the list is treated like a cancelled
    // choice before it is used as a subscript. The pointer returned below still belongs to the
    // document's list.
    if (index < 0 || static_cast<size_t>(index) >= configs.size()) return nullptr;
    doc.SelectedBuildConfig = names[static_cast<size_t>(index)];
    return configs[static_cast<size_t>(index)].get();
}

// Keeps the configuration's values and gives them back.
class CConfigSnapshot {
public:
    // Stores the configuration into memory at once, so the object must be made before anything
    // changes the values. It holds a reference, so the configuration has to outlive it.
    explicit CConfigSnapshot(CBuildConfig& config) : m_config(config), m_file(32768) {
        CArchive ar(m_file, CArchive::store, 4096);
        ar.SerializeObject(m_config);
        ar.Close();
    }
    ~CConfigSnapshot() {
        // Storing left the file position behind the written data; without going back to the start
        // the load would find nothing to read.
        m_file.Seek(0, CFile::begin);
        CArchive ar(m_file, CArchive::load, 4096);
        ar.SerializeObject(m_config);
        ar.Close();
    }

private:
    CBuildConfig& m_config;
    CMemFile m_file;
};

// Gives the caching values back when the command ends.
class CCachingRestore {
public:
    // Copies the two values when constructed, so it has to exist before the disk space check may
    // set them to 0.
    explicit CCachingRestore(CProjectData& data)
        : m_data(data), m_diff(data.CacheDiffFiles), m_sizes(data.CacheCompFileSizes) {}
    ~CCachingRestore() {
        m_data.CacheDiffFiles = m_diff;
        m_data.CacheCompFileSizes = m_sizes;
    }

private:
    CProjectData& m_data;
    uint8_t m_diff, m_sizes;
};

} // namespace

void TellUser(const std::string& text, const std::string& caption, PromptIcon icon) {
    Ask(text, caption, PromptButtons::Ok, icon);
}

bool CanReplaceOutputFile(const std::string& path) {
    // A file that does not exist yet gives kInvalidFileAttributes and passes this test; its folder
    // alone then decides.
    const uint32_t attributes = qv::platform::GetFileAttributes(path);
    if (attributes != qv::platform::kInvalidFileAttributes && (attributes & qv::platform::kFileAttributeReadOnly))
        return false;
    const size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return false;
    std::string host;
    // The root of a drive must keep its backslash: in "C:\setup.exe" the slash is at 2 and three
    // characters give "C:\", while "C:\Out\setup.exe" has it at 6 and gives "C:\Out".
    if (!qv::platform::WinToHostPath(path.substr(0, slash == 2 ? 3 : slash), host)) return false;
    // Replacing a file changes entries of its folder, which needs both write and search permission
    // on the folder itself.
    return access(host.c_str(), W_OK | X_OK) == 0;
}

int32_t RunInteractiveBuild(CDesignDoc& doc, const InteractiveBuildHooks& hooks) {
    // A build that is already running keeps its flag and its caching values; this call leaves
    // before touching either.
    if (doc.IsBuilding.load()) return -1;
    CCachingRestore caching(doc.ProjectData);
    if (doc.Versions.size() < 2) {
        TellUser("You must have at least two versions in your project to build a patch.", "Notice", PromptIcon::Error);
        return -1;
    }
    if (doc.ProjectData.CacheDiffFiles || doc.ProjectData.CacheCompFileSizes) {
        const std::string folder = doc.ProjectData.CacheFolder;
        // "C:\Cache" is cut to "C:" for the space check; a folder without a drive letter is passed
        // on whole.
        const std::string drive = folder.size() >= 2 && folder[1] == ':' ? folder.substr(0, 2) : folder;
        int32_t enough = 1;
        const int go = hooks.freeBytes ? CheckDiskSpaceForCaching(drive, 50, &enough, hooks.freeBytes)
                                       : CheckDiskSpaceForCaching(drive, 50, &enough);
        // Two answers come back: a zero result ends the command, while a zero in enough lets the
        // build go on with both kinds of caching off. The guard above makes that hold for this run
        // only.
        if (!go) return -1;
        if (!enough) {
            doc.ProjectData.CacheDiffFiles = 0;
            doc.ProjectData.CacheCompFileSizes = 0;
        }
    }
    CDesignDocBuildDocument buildDocument(doc);

    if (doc.Preferences.BuildWithWizard && hooks.runPublishWizard) {
        // This road returns before the clearFlag guard further down exists, so it sets and clears
        // the flag by hand around both the choice and the wizard.
        doc.IsBuilding.store(1);
        if (CBuildConfig* config = ChooseConfiguration(doc, hooks)) {
            doc.BuildDesignTimeConstants(config);
            if (hooks.runPublishWizard(buildDocument, *config)) doc.SetModifiedFlag();
        }
        doc.IsBuilding.store(0);
        return 0;
    }

    std::unique_ptr<CPatchBuilder> builder = hooks.makeBuilder
                                                 ? hooks.makeBuilder(&buildDocument, hooks.pane)
                                                 : std::make_unique<COutputPaneBuilder>(&buildDocument, hooks.pane);
    CBuildRequest request;
    if (hooks.showOutputPane) hooks.showOutputPane();
    doc.IsBuilding.store(1);
    // From here on each return, and an exception too, clears the flag, so a refused prompt cannot
    // leave the document marked as building.
    struct ClearFlag {
        CDesignDoc& doc;
        ~ClearFlag() { doc.IsBuilding.store(0); }
    } clearFlag{doc};
    // The flag doubles as the stop request. It is looked at again after the prompts, the choice
    // and the autosave, because StopBuild may have cleared it in the meantime.
    auto running = [&] { return doc.IsBuilding.load() != 0; };

    if (doc.Preferences.BuildConfirm &&
        Ask("Are you sure you want to start the build process?", "Confirm", PromptButtons::YesNo,
            PromptIcon::Question, qv::platform::kIdYes) != qv::platform::kIdYes)
        return -1;
    if (!running()) return -1;
    CBuildConfig* config = ChooseConfiguration(doc, hooks);
    if (!config || !running()) return -1;

    // The constants must be built for the chosen configuration before Expand is used on its folder
    // and file name below.
    doc.BuildDesignTimeConstants(config);
    // Stripping the end first keeps the join to one backslash: "C:\Out\" and "setup.exe" give
    // "C:\Out\setup.exe". The same stripped folder is opened after the build.
    const std::string folder = StripTrailingBackslashes(doc.DesignTimeConstants.Expand(config->OutputFolder));
    const std::string target = folder + "\\" + doc.DesignTimeConstants.Expand(config->Filename);
    if (qv::platform::IsExistingFile(target)) {
        char text[1200];
        // A very long path is cut to fit the buffer; only the message is shortened, as target
        // itself is used for the checks.
        std::snprintf(text, sizeof text, "The file:\n\n%s\n\nalready exists.  Do you want to overwrite it?",
                      target.c_str());
        if (Ask(text, "Output File Exists", PromptButtons::YesNo, PromptIcon::Question, qv::platform::kIdNo) !=
            qv::platform::kIdYes)
            return -1;
        // The old patch stays until the builder replaces it whole.
        const bool replaceable = hooks.canReplace ? hooks.canReplace(target) : CanReplaceOutputFile(target);
        if (!replaceable) {
            std::snprintf(text, sizeof text,
                          "The file \"%s\" could not be deleted. Usually this happens when the setup is already "
                          "running. Close the setup and try re-building.",
                          target.c_str());
            TellUser(text, "Error", PromptIcon::Error);
            return -1;
        }
    }
    if (!running()) return -1;
    if (hooks.clearOutputPane) hooks.clearOutputPane();
    // Autosave waits until no question can refuse the build any more, and runs before the builder
    // gets the configuration.
    if (doc.Preferences.AutoSaveEnabled) doc.AutoSaveProject();
    if (!running()) return -1;

    request.BuildConfig = config;
    int32_t result;
    {
        // The inner block ends the snapshot right after Build, so whatever the builder changed in
        // the configuration is undone before the folder is opened and the result returned.
        CConfigSnapshot snapshot(*config);
        result = builder->Build(&request);
    }
    if (result == 0 && doc.Preferences.OpenFolderAfterBuild) OpenOutputFolder(folder);
    return result;
}

bool StopBuild(CDesignDoc& doc) {
    // Yes is the default button: Return on the question stops the build.
    if (Ask("Are you sure that you want to abort the build?", "Confirm", PromptButtons::YesNo, PromptIcon::Question,
            qv::platform::kIdYes) != qv::platform::kIdYes)
        return false;
    // Only clears the flag and does not wait; the build command notices at its next check.
    doc.IsBuilding.store(0);
    return true;
}

bool UndoProjectChange(CDesignDoc& doc) {
    // A single undo entry is not enough for a step back, while redo needs just one. The modified
    // flag is set only after a step that succeeded.
    if (doc.GetUndoCount() < 2 || !doc.Undo()) return false;
    doc.SetModifiedFlag();
    return true;
}

bool RedoProjectChange(CDesignDoc& doc) {
    if (doc.GetRedoCount() < 1 || !doc.Redo()) return false;
    doc.SetModifiedFlag();
    return true;
}

void RemoveCurrentVersion(IVersionTabs& tabs) {
    const std::string name = tabs.GetCurrentVersionName();
    if (name == kNoVersionName) return;
    // The last tab is refused before the question, so a project keeps at least one version.
    if (tabs.GetTabCount() <= 1) {
        TellUser("You must have at least one release in your project.", "Notice", PromptIcon::Information);
        return;
    }
    if (Ask("Are you sure that you want to remove the version \"" + name + "\"?", "Confirm", PromptButtons::YesNo,
            PromptIcon::Warning, qv::platform::kIdNo) != qv::platform::kIdYes)
        return;
    if (!tabs.RemoveVersion(name)) TellUser("Failed to remove version.", "Notice", PromptIcon::Warning);
}

void RenameVersionTab(IVersionTabs& tabs, const std::string& label,
                      const std::function<bool(std::string& name)>& askName) {
    // The dialog starts from the present label and edits this copy in place; the old label is
    // still needed to find the version.
    std::string newName = label;
    if (!askName || !askName(newName)) return;
    if (!tabs.RenameVersion(label, newName)) TellUser("Failed to rename version.", "Notice", PromptIcon::Warning);
}

void RenameCurrentVersion(IVersionTabs& tabs, const std::function<bool(std::string& name)>& askName) {
    const std::string name = tabs.GetCurrentVersionName();
    if (name == kNoVersionName) return;
    RenameVersionTab(tabs, name, askName);
}

void DuplicateCurrentVersion(IVersionTabs& tabs) {
    const std::string name = tabs.GetCurrentVersionName();
    if (name == kNoVersionName) return;
    if (!tabs.DuplicateVersion(name)) TellUser("Failed to duplicate version.", "Notice", PromptIcon::Warning);
}

std::string ProjectTitle(const CDesignDoc& doc) {
    const std::string& path = doc.GetPathName();
    if (path.empty()) return "Untitled";
    // "C:\Work\Game.qv1" gives "Game.qv1"; a path without a backslash is shown whole.
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SaveModifiedProject(CDesignDoc& doc) {
    if (!doc.IsModified()) return true;
    const int answer = Ask("Save changes to " + ProjectTitle(doc) + "?", "Quorvane", PromptButtons::YesNoCancel,
                           PromptIcon::Warning, qv::platform::kIdYes);
    if (answer == qv::platform::kIdCancel) return false;
    // No lets the caller go on but leaves the modified flag set. After Yes the result of the save
    // decides, so a save that fails or is cancelled also stops the caller.
    if (answer == qv::platform::kIdNo) return true;
    return doc.DoSave(doc.GetPathName());
}

std::string FileOpenStartFolder(const CDesignDoc& doc) {
    std::string folder = GetSettingsStore().GetProfileString("Defaults", "LastFileOpenDir", "NONE");
    if (folder == "NONE") folder = doc.Preferences.ProjectsFolder;
    if (folder.empty()) return {};
    // The folder is tested again after the attempt to create it, so a failed creation ends in an
    // empty string and not in a folder that is not there.
    if (!qv::platform::IsDirectory(folder)) CreateDirectoryPath(folder);
    return qv::platform::IsDirectory(folder) ? folder : std::string();
}

void RememberFileOpenFolder(const std::string& path) {
    const size_t slash = path.rfind('\\');
    if (slash != std::string::npos)
        GetSettingsStore().WriteProfileString("Defaults", "LastFileOpenDir", path.substr(0, slash));
}

bool IsLegacyProjectPath(const std::string& path) {
    // The length test comes first because substr would be asked for a start before the string.
    // Letter case is ignored, so "GAME.QV1" counts too.
    return path.size() >= 4 && qv::platform::EqualsNoCase(path.substr(path.size() - 4), ".qv1");
}

int OpenLegacyProject(CDesignDoc& doc, const std::string& path, const std::function<void()>& fileNew) {
    TellUser("Quorvane will now import only the versions and file data\r\nfrom your Quorvane 1.0 project file.\r\n\r\n"
         "Screens, actions and other project settings will NOT be imported.",
         "Notice", PromptIcon::Information);
    fileNew();
    // File New reports nothing itself; a path still set on the document shows that the old project
    // is open, and importing would then mix into it.
    if (!doc.GetPathName().empty()) return -1;
    const int result = doc.ImportLegacyProject(path);
    if (result != 0) {
        TellUser(result == 3 ? "The project conversion has been cancelled." : "An error occured when converting the project.",
             "ERROR", PromptIcon::Error);
        // Clearing the flag first leaves SaveModifiedProject nothing to ask about the
        // half-imported data when File New runs again.
        doc.SetModifiedFlag(false);
        fileNew();
    }
    return result;
}

bool CleanPreviewDataFolder(const std::string& tempFilesFolder) {
    const std::string base = StripTrailingBackslashes(tempFilesFolder);
    // An empty folder would name the drive's root.
    if (base.empty()) return false;
    const std::string folder = base + "\\qv2scrn_preview_data";
    if (!qv::platform::IsDirectory(folder)) return false;
    CFileDeleteEngine engine;
    engine.m_source = folder + "\\*.*";
    // One file that cannot be deleted does not keep the others from going. RemoveEmptyDirectory
    // then fails if anything is left, so true means the folder itself is gone.
    engine.m_continueAfterFailure = true;
    engine.Run(false);
    return qv::platform::RemoveEmptyDirectory(folder);
}

bool SaveAtSessionEnd(CDesignDoc& doc) {
    // False covers three cases: nothing to save, no path to save to, and a save that failed.
    if (!doc.IsModified() || doc.GetPathName().empty()) return false;
    return doc.OnSaveDocument(doc.GetPathName());
}

std::string UpdateProgramPath() {
    return StripTrailingBackslashes(CShellFolders::GetCommonAppDataFolder()) + "\\Zendrow\\Quorvane\\3.0\\Update.exe";
}

void CheckForUpdate() {
    TellUser("Could not execute update program:\n" + UpdateProgramPath(), "Update Error", PromptIcon::Warning);
}

void ConfigureRuntimes(const CDesignDoc& doc) {
    const std::string program = doc.Paths.ProgramFolder + "\\rtconfig.exe";
    // The program is looked for first so that the message can name the path where it was expected.
    if (!qv::platform::IsExistingFile(program)) {
        TellUser("Could not locate the Runtime Configuration Utility:\n" + program, "Notice", PromptIcon::Warning);
        return;
    }
    qv::platform::GetServices().ShellOpen(program, "open");
}

void OpenUsersGuide(const CDesignDoc& doc) {
    CShellDocumentOpener opener;
    opener.Open(doc.Paths.ProgramFolder + "\\Docs\\User's Guide.pdf", "Quorvane User's Guide");
}
