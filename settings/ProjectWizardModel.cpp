/*
 * Holds the state of the project wizard: the fields of its pages, the route between them and the
 * values proposed on a first visit. Moving on from a page copies its fields into Sheet, and later
 * routing and proposals read Sheet rather than the live fields. LoadDefaults fills the starting
 * values, Navigate picks the next page, and OnPageShown then prepares it. The version dialogs work
 * on copies of a row that are put back when accepted.
 */
#include "settings/ProjectWizardModel.h"

#include "core/SettingsStore.h"

#include <iterator>

namespace {

// A page's position in this table is also its index into m_shown. A new page needs an entry here,
// a larger count, a matching bound in PageIndex and a place in that array.
constexpr int kPages[9] = {kWizPageGeneralInfo, kWizPageUserInterface, kWizPageWindowSettings,
                           kWizPageTheme,       kWizPageDefineVersions, kWizPageLocate,
                           kWizPageRegistry,    kWizPageFileSearch,    kWizPageOptions};

// The pieces between separators, empty pieces dropped.
std::vector<std::string> SplitDropEmpty(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    size_t start = 0;
    // "a||b" split at "|" gives "a" and "b". A trailing separator puts start at the end of the
    // text, where one last pass finds an empty piece and drops it. The separator must not be
    // empty, or start would not advance.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + separator.size();
    }
    return out;
}

} // namespace

std::string MakeSafeFolderName(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        switch (c) {
        // One character replaces one, so the length stays the same: "A/B: Tools" becomes "A_B_
        // Tools".
        case '*': case '?': case '<': case '>': case '|': case '\\': case '/': case ':': case '"':
            c = '_';
            break;
        default:
            break;
        }
    return out;
}

std::string ProjectWizardRegistry::MainKeyName() const {
    // An index outside 0 to 4 falls back to the current user's key instead of reading past the
    // table.
    return MainKey >= 0 && MainKey < 5 ? kMainKeyNames[MainKey] : "HKEY_CURRENT_USER";
}

int CProjectWizardModel::PageIndex(int page) {
    for (int i = 0; i < 9; ++i)
        if (kPages[i] == page) return i;
    return -1;
}

// Values remembered from an earlier run win over the built-in ones, with projectTheme as the
// fallback theme. The product name is not remembered and starts from its default.
void CProjectWizardModel::LoadDefaults(const CSettingsStore& store, const std::string& projectTheme) {
    auto text = [&](const char* key, const std::string& fallback) {
        return store.GetProfileString(kSection, key, fallback);
    };
    auto number = [&](const char* key, int fallback) { return store.GetProfileInt(kSection, key, fallback); };

    General.Company = text("LastProjWiz_Company", kDefaultCompany);
    General.Product = kDefaultProduct;
    General.URL = text("LastProjWiz_URL", kDefaultURL);
    InterfaceType = number("LastProjWiz_GUIType", 0);
    Window.BGStyle = number("LastProjWiz_BGStyle", 0);
    Window.AppStyle = number("LastProjWiz_AppStyle", 0);
    // The store returns signed integers, so the colours pass through int and are cast back to the
    // same 32 bits.
    Window.SolidClr = static_cast<uint32_t>(number("LastProjWiz_SolidClr", 0x808000));
    Window.GradTop = static_cast<uint32_t>(number("LastProjWiz_GradTop", 0xB67159));
    Window.GradBtm = static_cast<uint32_t>(number("LastProjWiz_GradBtm", 0xE3C2B4));
    Window.BGImagePath = text("LastProjWiz_BGImagePath", "");
    ThemeName = text("LastProjWiz_Theme", projectTheme);
    LastFolderBrowsed = text("LastProjWiz_VerBaseBrowse", "");

    Locate = {1, 1, 1};
    Registry.MainKey = 2;
    // This key is a placeholder that the first showing of the registry page replaces with one
    // built from the company and product.
    Registry.SubKey = "Software\\Your Company\\Your Product";
    Registry.ValueName = "InstallFolder";
    FileSearch.SearchFile = "Your Product.exe";
    FileSearch.SearchLocal = 1;
    FileSearch.SearchNetwork = 0;
    std::string folders;
    for (const std::string& piece :
         SplitDropEmpty("%ProgramFilesFolder%\\%ProductName%|%ProgramFilesFolder%\\%CompanyName%|%ProgramFilesFolder%",
                        "|"))
        folders += piece + "\r\n";
    // Drops the line break after the last folder, so three folders have two breaks between them.
    // The size test keeps the subtraction from wrapping round on an empty text.
    if (folders.size() >= 2) folders.resize(folders.size() - 2);
    FileSearch.SearchFolders = folders;
    Options.LogFile = 1;
    Options.AdminWarning = 1;
    Options.RequireClose = 0;
    Options.CloseFile = "MyProgram.exe";
    Options.CloseName = "%ProductName%";
    Options.Backup = 1;
    Options.Rollback = 1;
}

// A move other than Next counts as going back. Going back copies nothing into Sheet, so it keeps
// what the last Next stored.
int CProjectWizardModel::Navigate(int page, WizardMove move) {
    const bool next = move == WizardMove::Next;
    switch (page) {
    case kWizPageGeneralInfo:
        if (!next) return kWizStay;
        Sheet.Company = General.Company;
        Sheet.Product = General.Product;
        return kWizPageUserInterface;
    case kWizPageUserInterface:
        if (!next) return kWizPageGeneralInfo;
        Sheet.InterfaceType = InterfaceType;
        // Interface type 0 goes through the window settings and theme pages; other types skip
        // both.
        return InterfaceType == 0 ? kWizPageWindowSettings : kWizPageDefineVersions;
    case kWizPageWindowSettings:
        return next ? kWizPageTheme : kWizPageUserInterface;
    case kWizPageTheme:
        return next ? kWizPageDefineVersions : kWizPageWindowSettings;
    case kWizPageDefineVersions:
        // The stored type is used so that going back retraces the route taken forward, past the
        // two skipped pages if need be.
        if (!next) return Sheet.InterfaceType != 0 ? kWizPageUserInterface : kWizPageTheme;
        return Versions.CheckBeforeNext() ? kWizPageLocate : kWizStay;
    case kWizPageLocate:
        if (!next) return kWizPageDefineVersions;
        Sheet.FileSearch = Locate.FileSearch;
        Sheet.Registry = Locate.Registry;
        Sheet.CurrentFolder = Locate.CurrentFolder;
        // The registry page comes before the file search when both are chosen. With neither, the
        // wizard goes straight to the options.
        if (Locate.Registry) return kWizPageRegistry;
        return Locate.FileSearch ? kWizPageFileSearch : kWizPageOptions;
    case kWizPageRegistry:
        if (!next) return kWizPageLocate;
        return Sheet.FileSearch ? kWizPageFileSearch : kWizPageOptions;
    case kWizPageFileSearch:
        if (next) return kWizPageOptions;
        return Sheet.Registry ? kWizPageRegistry : kWizPageLocate;
    case kWizPageOptions:
        if (next) return kWizFinish;
        // Tests in the reverse order of the way forward: with both searches chosen, going back
        // reaches the file search first and the registry page after it.
        if (Sheet.FileSearch) return kWizPageFileSearch;
        return Sheet.Registry ? kWizPageRegistry : kWizPageLocate;
    default:
        return kWizStay;
    }
}

bool CProjectWizardModel::WasShown(int page) const {
    const int index = PageIndex(page);
    return index >= 0 && m_shown[index];
}

void CProjectWizardModel::OnPageShown(int page) {
    const int index = PageIndex(page);
    // A page is prepared on its first showing alone, so returning to it keeps what the user typed.
    if (index < 0 || m_shown[index]) return;
    m_shown[index] = true;
    switch (page) {
    case kWizPageDefineVersions:
        Versions.Initialize();
        break;
    case kWizPageRegistry:
        if (!Registry.FirstShowing) break;
        Registry.FirstShowing = false;
        // The names are cleaned separately, because a backslash inside one would add a key level:
        // "A\B" and "Tool" give "Software\A_B\Tool". They come from Sheet, so the general page
        // must have been left with Next beforehand.
        Registry.SubKey = "Software\\" + MakeSafeFolderName(Sheet.Company) + "\\" + MakeSafeFolderName(Sheet.Product);
        break;
    case kWizPageFileSearch: {
        if (!FileSearch.FirstShowing) break;
        const std::string proposal = Versions.ProposeCommonKeyFileName();
        // Without a common key file among the versions, the file name set earlier stays.
        if (!proposal.empty()) FileSearch.SearchFile = proposal;
        // The folders run from the product's to the company's to the general program folder. The
        // closing line break adds no entry, as SearchFolderList drops empty pieces.
        FileSearch.SearchFolders = "%ProgramFilesFolder%\\" + MakeSafeFolderName(Sheet.Product) +
                                   "\r\n%ProgramFilesFolder%\\" + MakeSafeFolderName(Sheet.Company) +
                                   "\r\n%ProgramFilesFolder%\r\n";
        break;
    }
    case kWizPageOptions: {
        if (!Options.FirstShowing) break;
        Options.FirstShowing = false;
        const std::string proposal = Versions.ProposeCommonKeyFileName();
        if (!proposal.empty()) Options.CloseFile = proposal;
        Options.CloseName = MakeSafeFolderName(Sheet.Product);
        break;
    }
    default:
        break;
    }
}

std::vector<std::string> CProjectWizardModel::SearchFolderList() const {
    return SplitDropEmpty(FileSearch.SearchFolders, "\r\n");
}

CVersionPropertiesModel CProjectWizardModel::BeginAddVersion() const {
    CVersionPropertiesModel dialog;
    // The dialog points at this model's version list, so it must not be used after the model is
    // gone.
    dialog.Owner = &Versions;
    dialog.LastFolderBrowsed = LastFolderBrowsed;
    dialog.VersionName = Versions.ProposedAddName();
    return dialog;
}

bool CProjectWizardModel::BeginEditVersion(CVersionPropertiesModel& dialog) const {
    const auto* row = dynamic_cast<const CVersionListObject*>(Versions.GetSingleSelection());
    if (!row) return false;
    // Starting from a fresh dialog clears what an earlier use left behind. It comes after the row
    // check, so a failed call leaves the caller's dialog untouched.
    dialog = CVersionPropertiesModel();
    dialog.Owner = &Versions;
    dialog.LastFolderBrowsed = LastFolderBrowsed;
    dialog.BeginEdit(row);
    return true;
}

void CProjectWizardModel::EndVersionDialog(const CVersionPropertiesModel& dialog, bool ok) {
    // Cancelling discards the folder browsed to as well as the row.
    if (!ok) return;
    LastFolderBrowsed = dialog.LastFolderBrowsed;
    // EditSelected is given no row to aim at, so the selection must still be the one
    // BeginEditVersion read.
    if (dialog.Editing)
        Versions.EditSelected(dialog.MakeRow());
    else
        Versions.AddRow(dialog.MakeRow());
}
