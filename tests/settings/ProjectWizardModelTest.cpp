// The project wizard's answers: remembered values, the way Next and Back
// go, and the pages' fills on their first showing.

#include "core/SettingsStore.h"
#include "platform/Services.h"
#include "settings/ProjectWizardModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// Sets the three fields these tests vary and leaves Recursive at whatever a new row starts with.
CVersionListObject Row(const std::string& name, const std::string& folder, const std::string& key) {
    CVersionListObject row;
    row.VersionName = name;
    row.BaseDirectory = folder;
    row.KeyFile = key;
    return row;
}

// A settings store of its own, in a temporary application-data folder.
class StoreFolder {
public:
    StoreFolder() : m_env("QUORVANE_CSIDL_1A", tmp.host().c_str()) {
        // Parents come before children because mkdir makes one level per call; started at the
        // deepest path, it would fail.
        for (const char* p : {"/Zendrow", "/Zendrow/Quorvane", "/Zendrow/Quorvane/3.0"})
            mkdir((tmp.host() + p).c_str(), 0755);
    }
    // Declared ahead of m_env, and that order matters: members are built in declaration order, so
    // the temporary folder exists when the constructor passes its path to the variable. They are
    // destroyed in reverse, so the variable's guard goes while the folder is still there.
    qvtest::TempDir tmp;

private:
    qvtest::ScopedEnv m_env;
};

// The pages visited from the first by Next until the wizard finishes or
// stays.
std::vector<int> WalkNext(CProjectWizardModel& wizard) {
    // The list holds pages only, starting with the one the walk begins on. The limit of 12 exceeds
    // the nine pages named in this file, so a loop in the page order ends as a wrong list instead
    // of a hanging test.
    std::vector<int> pages{kWizPageGeneralInfo};
    for (int page = kWizPageGeneralInfo; pages.size() < 12;) {
        // Shown before it is left, as in a real run; this is what WasShown later reports on, so a
        // page missing from the walk must also be missing there.
        wizard.OnPageShown(page);
        page = wizard.Navigate(page, WizardMove::Next);
        // Tested before the page is recorded, so neither marker enters the list, and its last
        // entry is the page whose Next finished or stayed.
        if (page == kWizFinish || page == kWizStay) break;
        pages.push_back(page);
    }
    return pages;
}

// Back from the page until the first.
std::vector<int> WalkBack(CProjectWizardModel& wizard, int page) {
    // The size is tested before the move, so at the limit no further Navigate is made. OnPageShown
    // is not called here, which keeps a walk back from marking pages as shown.
    std::vector<int> pages{page};
    while (pages.size() < 12 && (page = wizard.Navigate(page, WizardMove::Back)) != kWizStay) pages.push_back(page);
    return pages;
}

} // namespace

TEST(ProjectWizardModel, DefaultsComeFromTheStoreOrTheirFixedValues) {
    // Has to exist before the store is fetched and used, so that the values come from this empty
    // folder and not from the settings of the machine running the test.
    StoreFolder folder;
    CSettingsStore& store = GetSettingsStore();
    CProjectWizardModel fresh;
    // The second argument is the theme to fall back on: with nothing stored it becomes ThemeName,
    // while the later model, loading after "Dark" was written, ignores it.
    fresh.LoadDefaults(store, "Project Theme");
    EXPECT_EQ(fresh.General.Company, "Your Company");
    EXPECT_EQ(fresh.General.Product, "Your Product");
    EXPECT_EQ(fresh.General.URL, "http://www.example.com");
    EXPECT_EQ(fresh.InterfaceType, 0);
    EXPECT_EQ(fresh.Window.AppStyle, 0);
    EXPECT_EQ(fresh.Window.BGStyle, 0);
    EXPECT_EQ(fresh.Window.SolidClr, 8421376u);
    EXPECT_EQ(fresh.Window.GradTop, 11956569u);
    EXPECT_EQ(fresh.Window.GradBtm, 14926516u);
    EXPECT_EQ(fresh.Window.BGImagePath, "");
    EXPECT_EQ(fresh.ThemeName, "Project Theme");
    EXPECT_EQ(fresh.LastFolderBrowsed, "");
    // One check for three answers: with each of them 0 or 1, a sum of 3 means that all are on.
    EXPECT_EQ(fresh.Locate.FileSearch + fresh.Locate.Registry + fresh.Locate.CurrentFolder, 3);
    EXPECT_EQ(fresh.Registry.MainKeyName(), "HKEY_CURRENT_USER");
    // Built from the default company and product at load time, before the registry page is shown.
    // The first showing may replace it with a key made from the names entered.
    EXPECT_EQ(fresh.Registry.SubKey, "Software\\Your Company\\Your Product");
    EXPECT_EQ(fresh.Registry.ValueName, "InstallFolder");
    EXPECT_EQ(fresh.FileSearch.SearchFile, "Your Product.exe");
    // A line break stands between the folders but not after the last one. The text filled in on
    // the page's first showing does end with a break, and SearchFolderList gives three folders for
    // both forms.
    EXPECT_EQ(fresh.FileSearch.SearchFolders,
              "%ProgramFilesFolder%\\%ProductName%\r\n%ProgramFilesFolder%\\%CompanyName%\r\n%ProgramFilesFolder%");
    EXPECT_EQ(fresh.SearchFolderList().size(), 3u);
    EXPECT_EQ(fresh.FileSearch.SearchLocal, 1);
    EXPECT_EQ(fresh.FileSearch.SearchNetwork, 0);
    EXPECT_EQ(fresh.Options.LogFile, 1);
    EXPECT_EQ(fresh.Options.AdminWarning, 1);
    EXPECT_EQ(fresh.Options.RequireClose, 0);
    // The close fields stay disabled while RequireClose is 0, even though the file and the name
    // already hold proposals.
    EXPECT_FALSE(fresh.Options.CloseFieldsEnabled());
    EXPECT_EQ(fresh.Options.CloseFile, "MyProgram.exe");
    EXPECT_EQ(fresh.Options.CloseName, "%ProductName%");
    EXPECT_EQ(fresh.Options.Backup, 1);
    EXPECT_EQ(fresh.Options.Rollback, 1);
    EXPECT_TRUE(fresh.Versions.Versions().empty());

    // The values go in through the same store that the second model reads. The section and key
    // names must match those LoadDefaults uses, or the fixed values would come back.
    const char* s = CProjectWizardModel::kSection;
    store.WriteProfileString(s, "LastProjWiz_Company", "Acme");
    store.WriteProfileString(s, "LastProjWiz_URL", "https://acme.example");
    store.WriteProfileInt(s, "LastProjWiz_GUIType", 2);
    store.WriteProfileInt(s, "LastProjWiz_BGStyle", 1);
    store.WriteProfileInt(s, "LastProjWiz_AppStyle", 1);
    // Stored as a signed int and read back as an unsigned colour, so 255 must return as 255u.
    store.WriteProfileInt(s, "LastProjWiz_GradTop", 255);
    store.WriteProfileString(s, "LastProjWiz_BGImagePath", "C:\\bg.png");
    store.WriteProfileString(s, "LastProjWiz_Theme", "Dark");
    store.WriteProfileString(s, "LastProjWiz_VerBaseBrowse", "C:\\builds");
    // A new model, so whatever differs from the first one can only have come from the values just
    // written.
    CProjectWizardModel again;
    again.LoadDefaults(store, "Project Theme");
    EXPECT_EQ(again.General.Company, "Acme");
    EXPECT_EQ(again.General.Product, "Your Product");  // never remembered
    EXPECT_EQ(again.General.URL, "https://acme.example");
    EXPECT_EQ(again.InterfaceType, 2);
    EXPECT_EQ(again.Window.BGStyle, 1);
    EXPECT_EQ(again.Window.AppStyle, 1);
    EXPECT_EQ(again.Window.GradTop, 255u);
    EXPECT_EQ(again.Window.BGImagePath, "C:\\bg.png");
    EXPECT_EQ(again.ThemeName, "Dark");
    // The remembered browse folder is stored under a key of another name,
    // LastProjWiz_VerBaseBrowse.
    EXPECT_EQ(again.LastFolderBrowsed, "C:\\builds");
}

// Each case puts the wizard on one page with known answers and makes a single move, so a wrong
// route shows up at the page that causes it. The interface type decides whether the window and
// theme pages are passed through, the two locate answers whether the registry and file search
// pages are.
TEST(ProjectWizardModel, NextAndBackFromEveryPage) {
    // page, move, interface type (answer and sheet), locate answers and
    // sheet's search and registry, rows: the page shown next.
    struct Case {
        int page;
        WizardMove move;
        int type;
        int fileSearch, registry;
        // Either a page or one of the two markers: Back from the first page gives kWizStay, Next
        // from the last gives kWizFinish.
        int expected;
    } cases[] = {
        {kWizPageGeneralInfo, WizardMove::Next, 0, 1, 1, kWizPageUserInterface},
        {kWizPageGeneralInfo, WizardMove::Back, 0, 1, 1, kWizStay},
        {kWizPageUserInterface, WizardMove::Next, 0, 1, 1, kWizPageWindowSettings},
        {kWizPageUserInterface, WizardMove::Next, 1, 1, 1, kWizPageDefineVersions},
        {kWizPageUserInterface, WizardMove::Next, 2, 1, 1, kWizPageDefineVersions},
        {kWizPageUserInterface, WizardMove::Back, 2, 1, 1, kWizPageGeneralInfo},
        {kWizPageWindowSettings, WizardMove::Next, 0, 1, 1, kWizPageTheme},
        {kWizPageWindowSettings, WizardMove::Back, 0, 1, 1, kWizPageUserInterface},
        {kWizPageTheme, WizardMove::Next, 0, 1, 1, kWizPageDefineVersions},
        {kWizPageTheme, WizardMove::Back, 0, 1, 1, kWizPageWindowSettings},
        {kWizPageDefineVersions, WizardMove::Next, 0, 1, 1, kWizPageLocate},
        {kWizPageDefineVersions, WizardMove::Back, 0, 1, 1, kWizPageTheme},
        {kWizPageDefineVersions, WizardMove::Back, 1, 1, 1, kWizPageUserInterface},
        {kWizPageDefineVersions, WizardMove::Back, 2, 1, 1, kWizPageUserInterface},
        {kWizPageLocate, WizardMove::Next, 0, 1, 1, kWizPageRegistry},
        {kWizPageLocate, WizardMove::Next, 0, 0, 1, kWizPageRegistry},
        {kWizPageLocate, WizardMove::Next, 0, 1, 0, kWizPageFileSearch},
        {kWizPageLocate, WizardMove::Next, 0, 0, 0, kWizPageOptions},
        {kWizPageLocate, WizardMove::Back, 0, 1, 1, kWizPageDefineVersions},
        {kWizPageRegistry, WizardMove::Next, 0, 1, 1, kWizPageFileSearch},
        {kWizPageRegistry, WizardMove::Next, 0, 0, 1, kWizPageOptions},
        {kWizPageRegistry, WizardMove::Back, 0, 1, 1, kWizPageLocate},
        {kWizPageFileSearch, WizardMove::Next, 0, 1, 0, kWizPageOptions},
        {kWizPageFileSearch, WizardMove::Back, 0, 1, 1, kWizPageRegistry},
        {kWizPageFileSearch, WizardMove::Back, 0, 1, 0, kWizPageLocate},
        {kWizPageOptions, WizardMove::Next, 0, 1, 1, kWizFinish},
        {kWizPageOptions, WizardMove::Back, 0, 1, 1, kWizPageFileSearch},
        {kWizPageOptions, WizardMove::Back, 0, 1, 0, kWizPageFileSearch},
        {kWizPageOptions, WizardMove::Back, 0, 0, 1, kWizPageRegistry},
        {kWizPageOptions, WizardMove::Back, 0, 0, 0, kWizPageLocate},
    };
    qv::platform::RecordingServices services;  // the versions question answers Yes
    qv::platform::ScopedServices scoped(&services);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + (c.move == WizardMove::Next ? " next" : " back") + " type " +
                     std::to_string(c.type) + " search " + std::to_string(c.fileSearch) + " registry " +
                     std::to_string(c.registry));
        // Made anew for each case, since a Next copies answers to the sheet and would otherwise
        // influence the cases after it.
        CProjectWizardModel wizard;
        // Both copies are set because the two directions differ: Back from the versions page goes
        // by the sheet's type, which otherwise follows the answer only after a Next from the
        // interface page.
        wizard.InterfaceType = wizard.Sheet.InterfaceType = c.type;
        wizard.Locate.FileSearch = wizard.Sheet.FileSearch = c.fileSearch;
        wizard.Locate.Registry = wizard.Sheet.Registry = c.registry;
        // Registry comes before file search. With search 0 and registry 1, Next from the locate
        // page gives the registry page, Next from there gives the options, and Back from the
        // options returns to the registry. With both 0, the locate and options pages are direct
        // neighbours.
        EXPECT_EQ(wizard.Navigate(c.page, c.move), c.expected);
    }

    // Without rows, Next asks; No stays on the page.
    qv::platform::RecordingServices refusing;
    // Takes over from the services installed above. Being declared later it is destroyed first, so
    // the two are undone in the reverse of the order they were installed.
    qv::platform::ScopedServices scopedNo(&refusing);
    refusing.answers = {qv::platform::kIdNo};
    CProjectWizardModel wizard;
    EXPECT_EQ(wizard.Navigate(kWizPageDefineVersions, WizardMove::Next), kWizStay);
    // The question is put once per Next; a second prompt would mean the check ran twice.
    EXPECT_EQ(refusing.prompts.size(), 1u);
}

TEST(ProjectWizardModel, WalksCarryAnswersForward) {
    // No version rows are added in these walks, so each Next from the versions page asks whether
    // to skip the step. The default answer lets it pass; a No would end the walk there.
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scoped(&services);
    {
        SCOPED_TRACE("silent, every locate method");
        CProjectWizardModel wizard;
        // Any type but 0 skips the window and theme pages; 2 is used here and 1 further down.
        wizard.InterfaceType = 2;
        wizard.Locate = {1, 1, 1};
        EXPECT_EQ(WalkNext(wizard), (std::vector<int>{kWizPageGeneralInfo, kWizPageUserInterface,
                                                       kWizPageDefineVersions, kWizPageLocate, kWizPageRegistry,
                                                       kWizPageFileSearch, kWizPageOptions}));
        // Relies on the walk before it, whose Next moves gave the sheet its type. On a fresh model
        // Back from the versions page would lead to the theme page instead.
        EXPECT_EQ(WalkBack(wizard, kWizPageOptions),
                  (std::vector<int>{kWizPageOptions, kWizPageFileSearch, kWizPageRegistry, kWizPageLocate,
                                    kWizPageDefineVersions, kWizPageUserInterface, kWizPageGeneralInfo}));
        EXPECT_FALSE(wizard.WasShown(kWizPageWindowSettings));
        EXPECT_FALSE(wizard.WasShown(kWizPageTheme));
    }
    {
        SCOPED_TRACE("wizard style, only the file search");
        CProjectWizardModel wizard;
        wizard.InterfaceType = 0;
        // The first value is the file search, the one method left on, so the registry page has to
        // be passed over in both directions.
        wizard.Locate = {1, 0, 0};
        EXPECT_EQ(WalkNext(wizard), (std::vector<int>{kWizPageGeneralInfo, kWizPageUserInterface,
                                                       kWizPageWindowSettings, kWizPageTheme, kWizPageDefineVersions,
                                                       kWizPageLocate, kWizPageFileSearch, kWizPageOptions}));
        EXPECT_EQ(wizard.Navigate(kWizPageFileSearch, WizardMove::Back), kWizPageLocate);
        EXPECT_EQ(wizard.Navigate(kWizPageOptions, WizardMove::Back), kWizPageFileSearch);
        EXPECT_FALSE(wizard.WasShown(kWizPageRegistry));
    }
    {
        SCOPED_TRACE("no locate method");
        CProjectWizardModel wizard;
        wizard.InterfaceType = 1;
        wizard.Locate = {0, 0, 0};
        const std::vector<int> pages = WalkNext(wizard);
        EXPECT_EQ(pages.back(), kWizPageOptions);
        // Finishing is not recorded, so the options page is last and the entry before it is the
        // page that led there. Next must jump from the locate page straight to the options.
        EXPECT_EQ(pages[pages.size() - 2], kWizPageLocate);
        EXPECT_EQ(wizard.Navigate(kWizPageOptions, WizardMove::Back), kWizPageLocate);
    }
    {
        SCOPED_TRACE("the sheet learns the names and the type only from Next");
        CProjectWizardModel wizard;
        wizard.General = {"Acme", "Rocket", "u"};
        wizard.InterfaceType = 1;
        // The sheet starts with names of its own, not those LoadDefaults gives the answers, which
        // is how the test can tell that nothing has been copied yet.
        EXPECT_EQ(wizard.Sheet.Company, "My Company");
        wizard.Navigate(kWizPageGeneralInfo, WizardMove::Next);
        EXPECT_EQ(wizard.Sheet.Company, "Acme");
        EXPECT_EQ(wizard.Sheet.Product, "Rocket");
        // The answer is already 1, yet Back still takes the route of type 0, because the sheet has
        // not been given the type.
        EXPECT_EQ(wizard.Navigate(kWizPageDefineVersions, WizardMove::Back), kWizPageTheme);
        // This Next hands type 1 to the sheet, and the same Back as before now skips the theme and
        // window pages.
        wizard.Navigate(kWizPageUserInterface, WizardMove::Next);
        EXPECT_EQ(wizard.Navigate(kWizPageDefineVersions, WizardMove::Back), kWizPageUserInterface);
    }
}

// Each of the nine characters Windows forbids in names becomes one underscore, so the length stays
// the same: "A/B: C" gives "A_B_ C". Spaces, a trailing dot and non-ASCII letters are kept, and an
// empty name stays empty.
TEST(ProjectWizardModel, SafeFolderNames) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"A/B: C", "A_B_ C"},
        {"X*Y", "X_Y"},
        {"*?<>|\\/:\"", "_________"},
        {"Plain Name.", "Plain Name."},
        {"", ""},
        {"Café", "Café"},
    };
    for (const Case& c : cases) EXPECT_EQ(MakeSafeFolderName(c.in), c.out) << c.in;
}

TEST(ProjectWizardModel, FirstShowingsFillFromNamesAndKeyFiles) {
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scoped(&services);
    CProjectWizardModel wizard;
    StoreFolder folder;
    wizard.LoadDefaults(GetSettingsStore(), "T");
    // Set after LoadDefaults, which would otherwise overwrite both names. They contain forbidden
    // characters so that the fills show whether the safe form was used.
    wizard.General.Company = "A/B: C";
    wizard.General.Product = "X*Y";
    // Needed before the pages are shown: the fills take the names from the sheet, and only this
    // Next puts them there.
    wizard.Navigate(kWizPageGeneralInfo, WizardMove::Next);
    wizard.OnPageShown(kWizPageDefineVersions);
    wizard.Versions.AddRow(Row("1.0", "C:\\one", "C:\\one\\App.exe"));
    // A bare name in other letter case still counts as the same key file as the full path above,
    // and the first row's spelling, "App.exe", is the one proposed.
    wizard.Versions.AddRow(Row("2.0", "C:\\two", "app.EXE"));

    wizard.OnPageShown(kWizPageRegistry);
    EXPECT_EQ(wizard.Registry.SubKey, "Software\\A_B_ C\\X_Y");
    wizard.OnPageShown(kWizPageFileSearch);
    EXPECT_EQ(wizard.FileSearch.SearchFile, "App.exe");
    // Every line ends with a break here, the last one too. SearchFolderList must not turn that
    // ending into a fourth, empty folder.
    EXPECT_EQ(wizard.FileSearch.SearchFolders,
              "%ProgramFilesFolder%\\X_Y\r\n%ProgramFilesFolder%\\A_B_ C\r\n%ProgramFilesFolder%\r\n");
    EXPECT_EQ(wizard.SearchFolderList(), (std::vector<std::string>{"%ProgramFilesFolder%\\X_Y",
                                                                    "%ProgramFilesFolder%\\A_B_ C",
                                                                    "%ProgramFilesFolder%"}));
    wizard.OnPageShown(kWizPageOptions);
    EXPECT_EQ(wizard.Options.CloseFile, "App.exe");
    EXPECT_EQ(wizard.Options.CloseName, "X_Y");

    // Shown again after Back and Next: the user's edits stay.
    wizard.Registry.SubKey = "Software\\Mine";
    wizard.FileSearch.SearchFile = "mine.exe";
    wizard.Options.CloseName = "Mine";
    // A fill belongs to the first showing alone; repeated on each one, it would wipe out what the
    // user typed whenever they went Back and Next again.
    for (int page : {kWizPageRegistry, kWizPageFileSearch, kWizPageOptions}) wizard.OnPageShown(page);
    EXPECT_EQ(wizard.Registry.SubKey, "Software\\Mine");
    EXPECT_EQ(wizard.FileSearch.SearchFile, "mine.exe");
    EXPECT_EQ(wizard.Options.CloseName, "Mine");

    // Key files that differ propose nothing: the run's values stay.
    CProjectWizardModel other;
    // Nothing was written to the store in this test, so the model starts from the fixed values,
    // and those are what must survive below.
    other.LoadDefaults(GetSettingsStore(), "T");
    other.OnPageShown(kWizPageDefineVersions);
    other.Versions.AddRow(Row("1.0", "C:\\one", "Setup.exe"));
    other.Versions.AddRow(Row("2.0", "C:\\two", "App.exe"));
    other.OnPageShown(kWizPageFileSearch);
    other.OnPageShown(kWizPageOptions);
    EXPECT_EQ(other.FileSearch.SearchFile, "Your Product.exe");
    EXPECT_EQ(other.Options.CloseFile, "MyProgram.exe");
    EXPECT_EQ(other.Options.CloseName, "My Product");  // the sheet's name, as no Next set it
}

// Style 0 switches the whole group off whatever the appearance. With style 1 the appearance picks
// one set of controls: 0 the solid colour, 1 the gradient, 2 the image. At -1, nothing chosen, the
// group is enabled but none of its parts is.
TEST(ProjectWizardModel, WindowSettingsEnableByStyleAndAppearance) {
    struct Case {
        int style, appearance;
        bool group, solid, gradient, image;
    } cases[] = {
        {0, 0, false, false, false, false}, {0, 2, false, false, false, false}, {1, 0, true, true, false, false},
        {1, 1, true, false, true, false},   {1, 2, true, false, false, true},   {1, -1, true, false, false, false},
    };
    for (const Case& c : cases) {
        ProjectWizardWindowSettings w;
        w.AppStyle = c.style;
        w.BGStyle = c.appearance;
        // The two numbers print without a gap, so a failure marked "12" is style 1 with appearance
        // 2.
        EXPECT_EQ(w.AppearanceEnabled(), c.group) << c.style << c.appearance;
        EXPECT_EQ(w.SolidColourEnabled(), c.solid) << c.style << c.appearance;
        EXPECT_EQ(w.GradientEnabled(), c.gradient) << c.style << c.appearance;
        EXPECT_EQ(w.ImageEnabled(), c.image) << c.style << c.appearance;
    }
}

TEST(ProjectWizardModel, VersionDialogsCarryTheLastFolderBrowsed) {
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scoped(&services);
    CProjectWizardModel wizard;
    wizard.LastFolderBrowsed = "C:\\builds";
    wizard.OnPageShown(kWizPageDefineVersions);

    CVersionPropertiesModel add = wizard.BeginAddVersion();
    EXPECT_EQ(add.VersionName, "1.0");
    EXPECT_EQ(add.LastFolderBrowsed, "C:\\builds");
    EXPECT_FALSE(add.Editing);
    // Answers are used up in order: the first serves the browse of the Add dialog, the second that
    // of the Edit dialog further down. The flag tells whether the picker was cancelled.
    services.pickerAnswers = {{false, "C:\\builds\\1.0"}, {false, "C:\\other"}};
    ASSERT_TRUE(add.BrowseSourceFolder());
    add.KeyFile = "app.exe";
    // The dialog's own state outlives the Cancel, which lets the same object be accepted next; the
    // wizard takes over its row and its folder only on acceptance.
    wizard.EndVersionDialog(add, false);  // Cancel: nothing changes
    EXPECT_TRUE(wizard.Versions.Versions().empty());
    EXPECT_EQ(wizard.LastFolderBrowsed, "C:\\builds");
    wizard.EndVersionDialog(add, true);
    ASSERT_EQ(wizard.Versions.Versions().size(), 1u);
    EXPECT_EQ(wizard.Versions.Versions()[0]->BaseDirectory, "C:\\builds\\1.0");
    EXPECT_EQ(wizard.Versions.Versions()[0]->Recursive, 1u);
    EXPECT_EQ(wizard.LastFolderBrowsed, "C:\\builds\\1.0");
    // Begins another dialog just to read its proposal. Beginning one adds no row, so the size
    // checks below still expect a single version.
    EXPECT_EQ(wizard.BeginAddVersion().VersionName, "1.1");

    CVersionPropertiesModel edit;
    EXPECT_FALSE(wizard.BeginEditVersion(edit));  // nothing selected
    wizard.Versions.Rows().SetSelected(0, true);
    ASSERT_TRUE(wizard.BeginEditVersion(edit));
    EXPECT_TRUE(edit.Editing);
    EXPECT_EQ(edit.VersionName, "1.0");
    // Changes the folder inside the dialog only; the wizard's LastFolderBrowsed follows when the
    // dialog is accepted.
    ASSERT_TRUE(edit.BrowseSourceFolder());
    edit.VersionName = "1.5";
    wizard.EndVersionDialog(edit, true);
    // An accepted edit replaces the selected row where it stands, whereas an accepted Add appends
    // one.
    EXPECT_EQ(wizard.Versions.Versions().size(), 1u);
    EXPECT_EQ(wizard.Versions.Versions()[0]->VersionName, "1.5");
    EXPECT_EQ(wizard.LastFolderBrowsed, "C:\\other");
    // Add and Edit are one undo step each.
    ASSERT_TRUE(wizard.Versions.UndoRows());
    EXPECT_EQ(wizard.Versions.Versions()[0]->VersionName, "1.0");
    ASSERT_TRUE(wizard.Versions.UndoRows());
    EXPECT_TRUE(wizard.Versions.Versions().empty());
}
