/*
 * Carries the preferences between the document and the values edited on the dialog's pages. Open
 * loads the stored preferences and copies them into the page values; Commit copies them back,
 * applies the effects that need the host window or the document, and saves the file. Several steps
 * of Commit compare the new value with the one still held in the document, so each such comparison
 * has to come before the assignment that overwrites it. A failed save is reported, but the new
 * settings stay in force in memory.
 */
#include "document/PreferencesCommit.h"

#include "core/CreateDirectoryPath.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "project/PreferencesData.h"

#include <algorithm>

namespace {

// The folder location goes to the settings store as well, because the preferences file cannot
// itself tell where it is to be found.
const char kFolderSection[] = "Preferences";
const char kFolderKey[] = "FolderLocation";

} // namespace

std::string CPreferencesCommit::PreferencesFileIn(const std::string& folder) {
    std::string path = folder;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path + "\\Preferences.xml";
}

void CPreferencesCommit::Open(CDesignDoc& doc, PreferencesPageValues& v) {
    PreferencesData& p = doc.Preferences;
    // Loading comes first so that the pages start from the stored preferences.
    p.Load();

    v.BuildWithWizard = p.BuildWithWizard;
    v.OpenFolderAfterBuild = p.OpenFolderAfterBuild;
    v.BuildConfirm = p.BuildConfirm;
    v.CheckMemory = p.CheckMemory;
    v.VerboseBuildLog = p.VerboseBuildLog;
    v.ExcludeFonts = p.ExcludeFonts;
    v.BuildLogMode = p.BuildLogMode;
    v.BuildLogAltFolder = p.BuildLogAltFolder;

    v.MaxMemMode = p.MaxMemMode;
    v.MaxMemPercent = p.MaxMemPercent;
    v.MaxMemMegabytes = p.MaxMemMegabytes;
    v.MinFreeMegabytes = p.MinFreeMegabytes;

    v.CodeSignSetups = p.CodeSignSetups;
    v.CodeSignTool = p.CodeSignTool;
    v.CodeSignLocation = p.CodeSignLocation;
    v.CodeSignSPCFile = p.CodeSignSPCFile;
    v.CodeSignPVKFile = p.CodeSignPVKFile;
    v.CodeSignTimeStampURL = p.CodeSignTimeStampURL;
    v.CodeSignArguments = p.CodeSignArguments;

    v.AutoSaveEnabled = p.AutoSaveEnabled;
    v.AutoSaveInterval = p.AutoSaveInterval;
    v.AutoSavePurgeLevel = p.AutoSavePurgeLevel;
    v.UndoRedoLevels = p.UndoRedoLevels;
    // The page value is the reverse of the stored one: ShowProjWizard 1 becomes NewProject 0, and
    // Commit turns it back.
    v.NewProject = p.ShowProjWizard ? 0 : 1;

    v.DropFolderMode = p.DropFolderMode;
    v.VersionFileExtensions = p.VersionFileExtensions;

    v.Languages.clear();
    // The languages come out in the order of the language map, not of DefaultLanguages, and a
    // default name without a map entry does not reach the page.
    for (const auto& entry : doc.LanguageMap.Entries) {
        if (!entry) continue;
        if (std::find(p.DefaultLanguages.begin(), p.DefaultLanguages.end(), entry->Name) == p.DefaultLanguages.end())
            continue;
        // The page gets its own copies, so edits there leave the document's language map alone.
        auto copy = std::make_unique<CKLNLanguageMap>(*entry);
        // The flag is worked out afresh from DefaultLang, whatever the map entry held.
        copy->Default = entry->Name == p.DefaultLang ? 1 : 0;
        v.Languages.push_back(std::move(copy));
    }

    v.MissingFile = p.MissingFile;
    v.KeyFile = p.KeyFile;
    v.GUIPaintTheme = p.GUIPaintTheme;
    v.DockingPaneTheme = p.DockingPaneTheme;
    v.TaskPanelTheme = p.TaskPanelTheme;
    v.TaskPanelAnimation = p.TaskPanelAnimation;

    v.TempFilesFolder = p.TempFilesFolder;
    v.OutputFolder = p.OutputFolder;
    v.PreferencesXMLLocation = p.PreferencesXMLLocation;
    v.AdditionalThemesFolder = p.AdditionalThemesFolder;

    v.DoubleClickEditsAction = p.DoubleClickEditsAction;
    v.AutoSyntaxCheck = p.AutoSyntaxCheck;
    v.ConfirmScriptCancel = p.ConfirmScriptCancel;

    v.AlwaysSuggestCorrections = p.AlwaysSuggestCorrections;
    v.SuggestFromMainDictionariesOnly = p.SuggestFromMainDictionariesOnly;
    v.IgnoreWordsInUppercase = p.IgnoreWordsInUppercase;
    v.IgnoreWordsWithNumbers = p.IgnoreWordsWithNumbers;
    v.IgnoreInternetAddresses = p.IgnoreInternetAddresses;
    v.CapitalizeSentences = p.CapitalizeSentences;
    v.LastCustDict = p.LastCustDict;
    // While this stays false, Commit leaves the main dictionaries as they are.
    v.SpellCheckerPageOpened = false;
    v.MainDictionaries = p.MainDictionaries;

    v.StartupOption = p.StartupOption;

    v.UpdateEnabled = p.UpdateEnabled;
    v.Frequency = p.Frequency;
    v.HideInterface = p.HideInterface;
}

// Without a host the timer, theme and view steps are skipped, while the values are still stored
// and saved. The today function supplies the day number for step 9; when it is empty,
// GetTodayJulianDay is used.
bool CPreferencesCommit::Commit(CDesignDoc& doc, const PreferencesPageValues& v, int selectedPage, int& lastPage,
                                const std::function<uint32_t()>& today) {
    PreferencesData& p = doc.Preferences;
    IDocumentHost* host = doc.GetHost();

    // 1. The page the next dialog opens on.
    lastPage = selectedPage;

    // 2. The autosave timer: restarted when autosave comes on or its
    // interval changes, stopped when it goes off.
    if (v.AutoSaveEnabled) {
        // With autosave already on, an interval going from 10 to 5 restarts the timer, while 10 to
        // 10 leaves it running undisturbed. The old values are needed here, so p is updated only
        // in step 3.
        if (!p.AutoSaveEnabled || p.AutoSaveInterval != v.AutoSaveInterval) {
            if (host) host->SetAutosaveTimer(v.AutoSaveInterval);
        }
    } else if (host) {
        // An interval of 0 stops the timer; this is also sent when autosave was off before.
        host->SetAutosaveTimer(0);
    }

    // 3. Build, Memory, Code Signing, Document; the undo depth.
    p.BuildWithWizard = v.BuildWithWizard;
    p.OpenFolderAfterBuild = v.OpenFolderAfterBuild;
    p.BuildConfirm = v.BuildConfirm;
    p.CheckMemory = v.CheckMemory;
    p.VerboseBuildLog = v.VerboseBuildLog;
    p.ExcludeFonts = v.ExcludeFonts;
    p.BuildLogMode = v.BuildLogMode;
    p.BuildLogAltFolder = v.BuildLogAltFolder;
    p.MaxMemMode = v.MaxMemMode;
    p.MaxMemPercent = v.MaxMemPercent;
    p.MaxMemMegabytes = v.MaxMemMegabytes;
    p.MinFreeMegabytes = v.MinFreeMegabytes;
    p.CodeSignSetups = v.CodeSignSetups;
    p.CodeSignTool = v.CodeSignTool;
    p.CodeSignLocation = v.CodeSignLocation;
    p.CodeSignSPCFile = v.CodeSignSPCFile;
    p.CodeSignPVKFile = v.CodeSignPVKFile;
    p.CodeSignTimeStampURL = v.CodeSignTimeStampURL;
    p.CodeSignArguments = v.CodeSignArguments;
    p.AutoSaveEnabled = v.AutoSaveEnabled;
    p.AutoSaveInterval = v.AutoSaveInterval;
    p.AutoSavePurgeLevel = v.AutoSavePurgeLevel;
    p.UndoRedoLevels = v.UndoRedoLevels;
    // The document keeps its own depth, so it is compared with that and not with the earlier
    // preference.
    if (p.UndoRedoLevels != doc.GetMaxDepth()) doc.SetMaxDepth(p.UndoRedoLevels);

    // 4. New projects and adding files.
    p.ShowProjWizard = v.NewProject == 0 ? 1 : 0;
    p.DropFolderMode = v.DropFolderMode;
    p.VersionFileExtensions = v.VersionFileExtensions;

    // 5. The look.
    const bool colourChanged = p.MissingFile != v.MissingFile || p.KeyFile != v.KeyFile;
    // colourChanged is taken before these two assignments, since afterwards the old colours are
    // gone; step 11 uses it.
    p.MissingFile = v.MissingFile;
    p.KeyFile = v.KeyFile;
    p.GUIPaintTheme = v.GUIPaintTheme;
    p.DockingPaneTheme = v.DockingPaneTheme;
    p.TaskPanelTheme = v.TaskPanelTheme;
    p.TaskPanelAnimation = v.TaskPanelAnimation;
    // Called on every commit, once all the theme values are in place.
    if (host) host->ApplyThemes();

    // 6. The default languages, in the page's order.
    p.DefaultLanguages.clear();
    for (const auto& lang : v.Languages) {
        if (!lang) continue;
        p.DefaultLanguages.push_back(lang->Name);
        // If several languages carry the flag, the last one wins; if none does, DefaultLang keeps
        // its earlier value.
        if (lang->Default) p.DefaultLang = lang->Name;
    }

    // 7. Folders; a new preferences folder is made and used from now on.
    p.TempFilesFolder = v.TempFilesFolder;
    p.OutputFolder = v.OutputFolder;
    // A folder is made only when the location differs from the old one and is not already a
    // directory, so the test must precede the assignment to p below.
    if (v.PreferencesXMLLocation != p.PreferencesXMLLocation && !qv::platform::IsDirectory(v.PreferencesXMLLocation))
        CreateDirectoryPath(v.PreferencesXMLLocation);
    GetSettingsStore().WriteProfileString(kFolderSection, kFolderKey, v.PreferencesXMLLocation);
    p.PreferencesXMLLocation = v.PreferencesXMLLocation;
    p.AdditionalThemesFolder = v.AdditionalThemesFolder;

    // 8. Script editor, spell checker, start-up.
    p.DoubleClickEditsAction = v.DoubleClickEditsAction;
    p.AutoSyntaxCheck = v.AutoSyntaxCheck;
    p.ConfirmScriptCancel = v.ConfirmScriptCancel;
    p.AlwaysSuggestCorrections = v.AlwaysSuggestCorrections;
    p.SuggestFromMainDictionariesOnly = v.SuggestFromMainDictionariesOnly;
    p.IgnoreWordsInUppercase = v.IgnoreWordsInUppercase;
    p.IgnoreWordsWithNumbers = v.IgnoreWordsWithNumbers;
    p.IgnoreInternetAddresses = v.IgnoreInternetAddresses;
    p.CapitalizeSentences = v.CapitalizeSentences;
    p.LastCustDict = v.LastCustDict;
    // The list is replaced only if the spell checker page was opened; empty paths are left out.
    if (v.SpellCheckerPageOpened) {
        p.MainDictionaries.clear();
        for (const std::string& path : v.MainDictionaries)
            if (!path.empty()) p.MainDictionaries.push_back(path);
    }
    p.StartupOption = v.StartupOption;

    // 9. Updates: switching them on starts the interval today.
    if (p.UpdateEnabled == 0 && v.UpdateEnabled == 1) p.JulianLastUpdateDate = today ? today() : GetTodayJulianDay();
    // Stored after the test above, which needs the old value: going from 0 to 1 stamps today's
    // date, while 1 to 1 keeps the date already there.
    p.UpdateEnabled = v.UpdateEnabled;
    p.Frequency = v.Frequency;
    p.HideInterface = v.HideInterface;

    // 10. The file, in the folder chosen above.
    const bool saved = p.Save() != 0;
    // Nothing is rolled back here: the user is told the path, and the caller learns of it through
    // the return value.
    if (!saved) {
        qv::platform::PromptRequest request;
        request.text = "Failed to save preferences to: " + PreferencesFileIn(p.PreferencesXMLLocation);
        request.caption = "Error";
        request.icon = qv::platform::PromptIcon::Error;
        request.ownedByMainWindow = true;
        qv::platform::GetServices().Ask(request);
    }

    // 11. New file colours show in the file lists.
    if (colourChanged && host) host->RefreshViews(false, true);
    // Returned only after the refresh, so new colours show even when the save failed.
    return saved;
}
