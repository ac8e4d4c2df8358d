#pragma once
// The preferences dialog without its window: what its pages are given when
// it opens (copies of the preferences, freshly read from their file, and
// copies of the default languages from the language map) and what OK does
// with them, as one commit over the document's preferences: the autosave
// timer, the undo depth, the look, the default languages, the preferences
// folder, the update day, the save and the refresh of the file views.

#include "screens/ScreenLanguages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDesignDoc;

// The values the twelve pages edit.
struct PreferencesPageValues {
    // Build
    int32_t BuildWithWizard = 0;
    int32_t OpenFolderAfterBuild = 0;
    int32_t BuildConfirm = 0;
    int32_t CheckMemory = 0;
    int32_t VerboseBuildLog = 0;
    std::string ExcludeFonts;
    int32_t BuildLogMode = 0;
    std::string BuildLogAltFolder;
    // Memory
    int32_t MaxMemMode = 0;
    int32_t MaxMemPercent = 0;
    int32_t MaxMemMegabytes = 0;
    int32_t MinFreeMegabytes = 0;
    // Code Signing
    int32_t CodeSignSetups = 0;
    int32_t CodeSignTool = 0;
    std::string CodeSignLocation;
    std::string CodeSignSPCFile;
    std::string CodeSignPVKFile;
    std::string CodeSignTimeStampURL;
    std::string CodeSignArguments;
    // Document; NewProject 0 starts with the project wizard, 1 empty.
    int32_t AutoSaveEnabled = 0;
    int32_t AutoSaveInterval = 0;
    int32_t AutoSavePurgeLevel = 0;
    int32_t UndoRedoLevels = 0;
    int32_t NewProject = 0;
    // Adding Files
    int32_t DropFolderMode = 0;
    std::string VersionFileExtensions;
    // Languages: copies owned by the pages.
    CKLNLanguageMapPtrList Languages;
    // Environment
    uint32_t MissingFile = 0;
    uint32_t KeyFile = 0;
    int32_t GUIPaintTheme = 0;
    int32_t DockingPaneTheme = 0;
    int32_t TaskPanelTheme = 0;
    uint32_t TaskPanelAnimation = 0;
    // Folders
    std::string TempFilesFolder;
    std::string OutputFolder;
    std::string PreferencesXMLLocation;
    std::string AdditionalThemesFolder;
    // Script Editor
    int32_t DoubleClickEditsAction = 0;
    int32_t AutoSyntaxCheck = 0;
    int32_t ConfirmScriptCancel = 0;
    // Spell Checker. The main dictionaries replace the preference's list only
    // when the page was opened (its own OK); empty items are dropped.
    int32_t AlwaysSuggestCorrections = 0;
    int32_t SuggestFromMainDictionariesOnly = 0;
    int32_t IgnoreWordsInUppercase = 0;
    int32_t IgnoreWordsWithNumbers = 0;
    int32_t IgnoreInternetAddresses = 0;
    int32_t CapitalizeSentences = 0;
    std::string LastCustDict;
    bool SpellCheckerPageOpened = false;
    std::vector<std::string> MainDictionaries;
    // Startup
    int32_t StartupOption = 0;
    // Updates
    int32_t UpdateEnabled = 0;
    int32_t Frequency = 0;
    int32_t HideInterface = 0;
};

class CPreferencesCommit {
public:
    // Reads Preferences.xml into the document's preferences and fills the
    // pages' copies; the languages are the map's entries (map order) whose
    // names the default-language list holds, DefaultLang's marked default.
    static void Open(CDesignDoc& doc, PreferencesPageValues& pages);

    // OK. selectedPage is remembered in lastPage (the frame's). The frame is
    // reached through the document's host (timer, themes, views) when it has
    // one. today gives the Julian day (the local date when empty). False when
    // the file could not be saved (the user was told; memory holds the new
    // values all the same).
    static bool Commit(CDesignDoc& doc, const PreferencesPageValues& pages, int selectedPage, int& lastPage,
                       const std::function<uint32_t()>& today = {});

    // The file the preferences are written to for a folder.
    static std::string PreferencesFileIn(const std::string& folder);
};
