#pragma once
// The new-project wizard without its windows: the nine pages' answers, the
// values the sheet carries from page to page, the remembered answers of
// the settings store, the way Next and Back go, and each page's fill on
// its first showing. The windows show these answers and call Next and
// Back; the document side (document/ProjectWizardFinish.h) applies the
// answers on Finish.

#include "settings/VersionListModel.h"

#include <cstdint>
#include <string>

class CSettingsStore;

// The pages, by their dialog ids, in the order of the sheet.
enum ProjectWizardPage : int {
    kWizPageGeneralInfo = 1416,
    kWizPageUserInterface = 1438,
    kWizPageWindowSettings = 1418,
    kWizPageTheme = 1419,
    kWizPageDefineVersions = 1439,
    kWizPageLocate = 1441,
    kWizPageRegistry = 1442,
    kWizPageFileSearch = 1444,
    kWizPageOptions = 1422,
};
// Next or Back stays on the page.
inline constexpr int kWizStay = -1;
// Next on the last page: the wizard finishes.
inline constexpr int kWizFinish = 0;

enum class WizardMove { Next, Back };

struct ProjectWizardGeneralInfo {
    std::string Company;
    std::string Product;
    std::string URL;
};

struct ProjectWizardWindowSettings {
    int32_t AppStyle = -1;   // 0 wizard, 1 wizard with background window
    int32_t BGStyle = -1;    // 0 solid colour, 1 gradient, 2 image
    uint32_t SolidClr = 0x808000;
    uint32_t GradTop = 0xB67159;
    uint32_t GradBtm = 0xE3C2B4;
    std::string BGImagePath;

    // Which controls are enabled for the chosen style and appearance.
    bool AppearanceEnabled() const { return AppStyle == 1; }
    bool SolidColourEnabled() const { return AppStyle == 1 && BGStyle == 0; }
    bool GradientEnabled() const { return AppStyle == 1 && BGStyle == 1; }
    bool ImageEnabled() const { return AppStyle == 1 && BGStyle == 2; }
};

struct ProjectWizardLocate {
    int32_t FileSearch = 0;
    int32_t Registry = 0;
    int32_t CurrentFolder = 0;
};

struct ProjectWizardRegistry {
    int32_t MainKey = -1;  // index into kMainKeyNames
    std::string SubKey;
    std::string ValueName;
    bool FirstShowing = true;

    static constexpr const char* kMainKeyNames[5] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER",
                                                     "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
    // The main key's name; HKEY_CURRENT_USER for an index out of range.
    std::string MainKeyName() const;
};

struct ProjectWizardFileSearch {
    std::string SearchFile;
    std::string SearchFolders;  // one folder a line, lines separated by CR LF
    int32_t SearchLocal = 0;
    int32_t SearchNetwork = 0;
    bool FirstShowing = true;
};

struct ProjectWizardOptions {
    int32_t LogFile = 0;
    int32_t AdminWarning = 0;
    int32_t Backup = 0;
    int32_t Rollback = 0;
    int32_t RequireClose = 0;
    std::string CloseFile;
    std::string CloseName;
    bool FirstShowing = true;

    // The program's file and display name are edited only while closing
    // it is required.
    bool CloseFieldsEnabled() const { return RequireClose != 0; }
};

// What the sheet carries forward from the pages' Next.
struct ProjectWizardSheetState {
    int32_t InterfaceType = 0;
    int32_t FileSearch = 0;
    int32_t Registry = 1;
    int32_t CurrentFolder = 1;
    std::string Company = "My Company";
    std::string Product = "My Product";
};

// The nine characters * ? < > | \ / : " replaced by underscores.
std::string MakeSafeFolderName(const std::string& text);

class CProjectWizardModel {
public:
    static constexpr const char* kSection = "Preferences";
    static constexpr const char* kDefaultCompany = "Your Company";
    static constexpr const char* kDefaultProduct = "Your Product";
    static constexpr const char* kDefaultURL = "http://www.example.com";

    CProjectWizardModel() = default;
    CProjectWizardModel(const CProjectWizardModel&) = delete;
    CProjectWizardModel& operator=(const CProjectWizardModel&) = delete;

    // The run's fills: the remembered answers (the project's theme name when
    // none is remembered) and the fixed starting values of the later pages.
    void LoadDefaults(const CSettingsStore& store, const std::string& projectTheme);

    // Next or Back from a page: takes what the page hands on into the sheet
    // and gives the page to show, kWizStay, or kWizFinish (Next on the last
    // page). Next on the versions page asks or warns as its check says.
    int Navigate(int page, WizardMove move);
    // A page is shown: its first showing fills it once per run.
    void OnPageShown(int page);
    bool WasShown(int page) const;

    // The version properties dialog as Add and Edit open it: owned by the
    // list, with the page's last folder browsed; Add proposes the next
    // name, Edit loads the one selected row (false without one).
    CVersionPropertiesModel BeginAddVersion() const;
    bool BeginEditVersion(CVersionPropertiesModel& dialog) const;
    // The dialog closed: with OK its folder becomes the page's last folder
    // browsed and its row is added (or written into the edited row);
    // Cancel changes nothing.
    void EndVersionDialog(const CVersionPropertiesModel& dialog, bool ok);

    // The File Search folders as a list, empty lines dropped.
    std::vector<std::string> SearchFolderList() const;

    ProjectWizardGeneralInfo General;
    int32_t InterfaceType = -1;  // 0 wizard style, 1 dialog style, 2 silent
    ProjectWizardWindowSettings Window;
    std::string ThemeName;
    CVersionListModel Versions;
    std::string LastFolderBrowsed;
    ProjectWizardLocate Locate;
    ProjectWizardRegistry Registry;
    ProjectWizardFileSearch FileSearch;
    ProjectWizardOptions Options;
    ProjectWizardSheetState Sheet;

private:
    static int PageIndex(int page);
    bool m_shown[9] = {};
};
