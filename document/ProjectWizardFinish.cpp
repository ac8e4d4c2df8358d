/*
 * Turns the answers of the new-project wizard into a project, or into a fresh default one when the
 * sheet is cancelled. RunProjectWizard fills a wizard model from the settings store, has the
 * caller show it, and hands it to the finish or the cancel step. Finishing stores a number of
 * answers for the next run and writes the model into the document in a fixed order, because the
 * interface type can change the window settings that are read after it. Versions are rebuilt late,
 * and the undo history is reset after them.
 */
#include "document/ProjectWizardFinish.h"

#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "scripting/WizardScriptGenerator.h"

#include <string>

namespace {

constexpr const char* kSection = CProjectWizardModel::kSection;

std::string WithOneBackslash(std::string folder) {
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder + "\\";
}

// Any type but 0 also forces the wizard's AppStyle to 0, so this has to run before AppStyle is
// stored and before ApplyMainWindow reads it. Types 1 and 2 drop the before and after screens; the
// other types keep them and change only the progress type.
void ApplyInterfaceType(CDesignDoc& doc, CProjectWizardModel& wizard) {
    if (wizard.InterfaceType != 0) wizard.Window.AppStyle = 0;
    switch (wizard.InterfaceType) {
    case 1:
        doc.BeforeScreens.clear();
        doc.AfterScreens.clear();
        // The minimal script goes in front of the shutdown script already there, which is kept and
        // runs after it.
        if (CQXEvent* shutdown = doc.ProjectData.FindEvent("On Shutdown"))
            shutdown->Script = WizardScriptGenerator().GetMinimalUIScript() + "\r\n" + shutdown->Script;
        doc.DuringScreens.Progresstype = 1;
        break;
    case 2:
        doc.BeforeScreens.clear();
        doc.AfterScreens.clear();
        doc.ProjectData.EnableSilentMode = 1;
        doc.ProjectData.StartInSilentMode = 1;
        doc.DuringScreens.Progresstype = 0;
        break;
    default:
        doc.DuringScreens.Progresstype = 2;
        break;
    }
}

void ApplyMainWindow(CDesignDoc& doc, const ProjectWizardWindowSettings& window) {
    CMainWindowSettingsData& settings = doc.ProjectData.MainWindowSettings;
    // Without the background window only the switch is cleared; the appearance, colours and image
    // in the project stay as they were. With it, only the fields of the chosen BGStyle are
    // written.
    if (window.AppStyle != 1) {
        settings.ShowBackGroundWindow = 0;
        return;
    }
    settings.ShowBackGroundWindow = 1;
    settings.WindowAppearance = window.BGStyle;
    switch (window.BGStyle) {
    case 0:
        settings.SolidBackColor = window.SolidClr;
        break;
    case 1:
        settings.GradientForeColor = window.GradTop;
        settings.GradientBackColor = window.GradBtm;
        break;
    case 2:
        settings.ImageFile = window.BGImagePath;
        break;
    default:
        break;
    }
}

StartupScriptOptions StartupOptions(const CProjectWizardModel& wizard) {
    StartupScriptOptions o;
    o.UseRegistry = wizard.Locate.Registry;
    o.RegistryMainKey = wizard.Registry.MainKeyName();
    o.RegistrySubKey = wizard.Registry.SubKey;
    o.RegistryValueName = wizard.Registry.ValueName;
    o.UseCurrentFolder = wizard.Locate.CurrentFolder;
    o.UseFileSearch = wizard.Locate.FileSearch;
    o.SearchFileName = wizard.FileSearch.SearchFile;
    o.SearchFolders = wizard.SearchFolderList();
    o.SearchFixedDrives = wizard.FileSearch.SearchLocal;
    o.SearchNetworkDrives = wizard.FileSearch.SearchNetwork;
    o.CheckAdminRights = wizard.Options.AdminWarning;
    o.EnsureProgramClosed = wizard.Options.RequireClose;
    o.ProgramFileName = wizard.Options.CloseFile;
    o.ProgramDisplayName = wizard.Options.CloseName;
    o.InterfaceType = wizard.InterfaceType;
    return o;
}

// One row's version: made, given its folder, filled with the key file, the
// folder's files and, for a recursive row, those of every subfolder.
void AddVersionFromRow(CDesignDoc& doc, const CVersionListObject& row) {
    CPatchVersion* version = doc.AddVersion(row.VersionName);
    // Without a version there is nothing to fill, so the row is skipped and the remaining rows
    // still get their turn.
    if (!version) return;
    version->BaseDir = WithOneBackslash(row.BaseDirectory);
    // This is a copy, so the version pointer is not needed again once the host starts refreshing
    // its views.
    const std::string folder = version->BaseDir;
    IDocumentHost* host = doc.GetHost();
    if (host) host->RefreshViews(true, false);

    qv::platform::GetServices().ShowWaitCursor(true);
    if (host) host->ShowAddingFilesProgress(row.VersionName, true);
    std::unique_ptr<CDesignViewModel> holder;
    CDesignViewModel* model = CDesignViewModel::ForVersion(doc, row.VersionName, holder);
    model->RebuildGroups();
    // The key file is added ahead of the folder's own files, and is marked as key only when the
    // model returns an entry for it.
    if (CSetupFileData* key = model->AddFileToList(ResolveVersionKeyFile(row.BaseDirectory, row.KeyFile), false))
        key->Key = 1;
    model->AddFolderFiles(folder, true, false, false);
    if (row.Recursive) model->AddSubfolderFiles(folder, false, false);
    if (host) host->ShowAddingFilesProgress(row.VersionName, false);
    qv::platform::GetServices().ShowWaitCursor(false);
    model->NotifyHost();
}

// With no rows the project keeps the versions it has. Otherwise all of them are removed before the
// first row is added, so old and new versions never mix.
void ReplaceVersions(CDesignDoc& doc, const CVersionList& rows) {
    if (rows.empty()) return;
    // Each version step would take a snapshot of the whole project; the
    // history starts over once the wizard is done anyway.
    CSnapshotSuspender quiet(doc);
    // The tabs go first, while the versions they show still exist.
    if (IDocumentHost* host = doc.GetHost()) host->DeleteAllVersionTabs();
    // Removed one by one as the Remove command does: the configurations
    // keep the names.
    while (!doc.Versions.empty()) {
        // The name is copied because removing the version destroys the string it came from. A null
        // entry gives an empty name.
        const std::string name = doc.Versions.front() ? doc.Versions.front()->VersionName : std::string();
        // An entry that RemoveVersion refuses is erased directly, so the loop cannot stall on it.
        if (!doc.RemoveVersion(name)) doc.Versions.erase(doc.Versions.begin());
    }
    for (const auto& row : rows)
        if (row) AddVersionFromRow(doc, *row);
}

} // namespace

void FinishProjectWizard(CDesignDoc& doc, CProjectWizardModel& wizard, CSettingsStore& store) {
    // 1. Names.
    store.WriteProfileString(kSection, "LastProjWiz_Company", wizard.General.Company);
    store.WriteProfileString(kSection, "LastProjWiz_URL", wizard.General.URL);
    doc.SessionVars.Set("%CompanyName%", wizard.General.Company, 1);
    doc.SessionVars.Set("%ProductName%", wizard.General.Product, 1);
    doc.SessionVars.Set("%CompanyURL%", wizard.General.URL, 1);

    // 2. Interface type.
    store.WriteProfileInt(kSection, "LastProjWiz_GUIType", wizard.InterfaceType);
    // This may reset AppStyle in the wizard model, so both the stored value and the main window
    // step below see the adjusted one. With type 2 and AppStyle 1, for example, 0 is stored and no
    // background window is shown.
    ApplyInterfaceType(doc, wizard);

    // 3. Main window.
    const ProjectWizardWindowSettings& window = wizard.Window;
    store.WriteProfileInt(kSection, "LastProjWiz_BGStyle", window.BGStyle);
    store.WriteProfileInt(kSection, "LastProjWiz_AppStyle", window.AppStyle);
    store.WriteProfileInt(kSection, "LastProjWiz_SolidClr", static_cast<int>(window.SolidClr));
    store.WriteProfileInt(kSection, "LastProjWiz_GradTop", static_cast<int>(window.GradTop));
    store.WriteProfileInt(kSection, "LastProjWiz_GradBtm", static_cast<int>(window.GradBtm));
    store.WriteProfileString(kSection, "LastProjWiz_BGImagePath", window.BGImagePath);
    ApplyMainWindow(doc, window);

    // 4. Options.
    doc.ProjectData.BackupFiles = wizard.Options.Backup ? 1 : 0;
    doc.ProjectData.Rollback = wizard.Options.Rollback ? 1 : 0;

    // 5. Theme.
    store.WriteProfileString(kSection, "LastProjWiz_Theme", wizard.ThemeName);
    doc.ProjectData.ProjectTheme = wizard.ThemeName;
    doc.Themes.ApplyProjectTheme(false, wizard.ThemeName);

    // 6. Start-up script.
    if (CQXEvent* startup = doc.ProjectData.FindEvent("On Startup")) {
        const StartupScriptOptions options = StartupOptions(wizard);
        startup->Script = WizardScriptGenerator().BuildStartupScript(&options);
    }

    // 7. Log file and languages.
    doc.ProjectData.Create = wizard.Options.LogFile ? 1 : 0;
    doc.SyncScreenLanguages();
    store.WriteProfileString(kSection, "LastProjWiz_VerBaseBrowse", wizard.LastFolderBrowsed);

    // 8. Versions.
    ReplaceVersions(doc, wizard.Versions.Versions());

    // 9. The wizard's result is where undo starts.
    doc.ResetUndoHistory();
    doc.ClearRedo();
    doc.SetModifiedFlag(true);
}

// The document is reset even though the wizard itself has not written to it yet, so whatever it
// held before the sheet was shown is gone.
void CancelProjectWizard(CDesignDoc& doc) {
    doc.OnNewDocument();
    doc.SetModifiedFlag(true);
}

// NotShown leaves the document untouched. An empty showSheet counts as Cancel, so it also resets
// the document.
ProjectWizardResult RunProjectWizard(CDesignDoc& doc, const std::function<bool(CProjectWizardModel&)>& showSheet,
                                     CSettingsStore& store) {
    if (doc.Preferences.ShowProjWizard == 0) return ProjectWizardResult::NotShown;
    CProjectWizardModel wizard;
    wizard.LoadDefaults(store, doc.ProjectData.ProjectTheme);
    if (showSheet && showSheet(wizard)) {
        FinishProjectWizard(doc, wizard, store);
        return ProjectWizardResult::Finished;
    }
    CancelProjectWizard(doc);
    return ProjectWizardResult::Cancelled;
}
