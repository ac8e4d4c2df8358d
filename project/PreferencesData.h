#pragma once
// The user's preferences of the design environment and their file
// Preferences.xml in the preferences folder.
//
// The file: root Preferences with eleven sections, written in a fixed order
// (AddingFiles, Folders, Build, Quillane, CodeSigning, Documents,
// StartupOptions, Languages, Updates, GUI, SpellChecker); numbers in
// decimal. Reading looks sections and values up by name, so their order
// does not matter, and a missing one keeps its default.
//
// A file that exists but cannot be read or parsed is kept aside as
// Preferences.xml.bad before the defaults are written; the user is told.

#include <cstdint>
#include <string>
#include <vector>

class CXmlDocument;

class PreferencesData {
public:
    // Empty strings and lists, numbers 0, DoubleClickEditsAction 1. No file
    // access.
    PreferencesData();
    // Saves, then empties the lists.
    virtual ~PreferencesData();
    // One object per run, saved by its destructor: not copied.
    PreferencesData(const PreferencesData&) = delete;
    PreferencesData& operator=(const PreferencesData&) = delete;

    // Every member to its default (LastCustDict stays). Creates the default
    // projects, output and build-log folders when missing, and reads
    // Preferences/FolderLocation of the settings store, writing it back.
    void SetDefaults();
    // Defaults, then the file over them. Always 1.
    int Load();
    // Writes the whole file atomically; non-zero on success. 0 when the
    // preferences folder is not known (an object never given its defaults)
    // or cannot be made.
    int Save();
    // PreferencesXMLLocation without trailing backslashes + "\Preferences.xml";
    // the folder is made when missing. Empty when the location is empty.
    std::string GetFilePath() const;
    // The names of ExcludeFonts: split at ",", empty pieces dropped, blanks
    // trimmed, exact duplicates dropped. Empties the list first.
    void GetExcludedFonts(std::vector<std::string>& fonts) const;

    // AddingFiles
    int32_t DropFolderMode = 0;
    // Documents
    int32_t AutoSaveInterval = 0;
    int32_t AutoSavePurgeLevel = 0;
    int32_t AutoSaveEnabled = 0;
    int32_t UndoRedoLevels = 0;
    int32_t ShowProjWizard = 0;
    std::string VersionFileExtensions;
    // Build
    int32_t BuildConfirm = 0;
    int32_t OpenFolderAfterBuild = 0;
    int32_t BuildWithWizard = 0;
    std::string ExcludeFonts;
    int32_t CheckMemory = 0;
    int32_t BuildLogMode = 0;
    std::string BuildLogAltFolder;
    int32_t VerboseBuildLog = 0;
    // Quillane (differencing engine)
    int32_t MaxMemMode = 0;
    int32_t MaxMemPercent = 0;
    int32_t MaxMemMegabytes = 0;
    int32_t MinFreeMegabytes = 0;
    // CodeSigning
    std::string CodeSignLocation;
    std::string CodeSignSPCFile;
    std::string CodeSignPVKFile;
    std::string CodeSignTimeStampURL;
    int32_t CodeSignSetups = 0;
    std::string CodeSignArguments;
    int32_t CodeSignTool = 0;
    // Folders
    std::string TempFilesFolder;
    std::string OutputFolder;
    std::string PreferencesXMLLocation;
    std::string ProjectsFolder;
    std::string AdditionalThemesFolder;
    // StartupOptions
    int32_t StartupOption = 0;
    // Languages: the languages new projects start with, and the default one.
    std::vector<std::string> DefaultLanguages;
    std::string DefaultLang;
    // Updates
    int32_t Frequency = 0;
    int32_t HideInterface = 0;
    int32_t UpdateEnabled = 0;
    uint32_t JulianLastUpdateDate = 0;
    // GUI
    int32_t GUIPaintTheme = 0;
    int32_t DockingPaneTheme = 0;
    int32_t TaskPanelTheme = 0;
    uint32_t TaskPanelAnimation = 0;
    uint32_t MissingFile = 0;  // colour 0x00BBGGRR
    uint32_t KeyFile = 0;      // colour 0x00BBGGRR
    int32_t VersionOrder = 0;
    // SpellChecker
    std::vector<std::string> MainDictionaries;    // .lex files
    std::vector<std::string> CustomDictionaries;  // .dic files
    std::string LastCustDict;
    int32_t AlwaysSuggestCorrections = 0;
    int32_t SuggestFromMainDictionariesOnly = 0;
    int32_t IgnoreWordsInUppercase = 0;
    int32_t IgnoreWordsWithNumbers = 0;
    int32_t IgnoreInternetAddresses = 0;
    int32_t CapitalizeSentences = 0;
    // GUI (script editor)
    int32_t DoubleClickEditsAction = 1;
    int32_t AutoSyntaxCheck = 0;
    int32_t ConfirmScriptCancel = 0;

private:
    void ReadFrom(CXmlDocument& doc);
    void KeepDamagedFile(const std::string& path, bool moveAside);
};

// Julian day number of a date (month 1..12).
int32_t JulianDayNumber(int month, int day, int year);
// Today's Julian day number, from the local date.
uint32_t GetTodayJulianDay();
// The system temporary folder without trailing backslash.
std::string GetSystemTempFolder();
