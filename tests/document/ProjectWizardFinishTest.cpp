// The project wizard's Finish and Cancel over the document, and its run.

#include "DocumentTestSupport.h"

#include "core/SettingsStore.h"
#include "document/ProjectWizardFinish.h"
#include "scripting/WizardScriptGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;
using doctest::MakeHostDirs;
using qvtest::WriteHostFile;

// Records the adding-files window besides the views.
class WizardHost : public doctest::RecordingHost {
public:
    // Each call leaves one entry such as "1.0 on" or "1.0 off", so a test can check the order of
    // the versions and that a window shown is also hidden again.
    void ShowAddingFilesProgress(const std::string& version, bool show) override {
        progress.push_back(version + (show ? " on" : " off"));
    }
    std::vector<std::string> progress;
};

// A new document wired to the recording host, with a wizard model holding the answers a first page
// would start from. Tests change fields of the model and call Finish directly, without walking the
// pages.
struct Fixture {
    Fixture() : folders(true) {
        EXPECT_TRUE(MakeHostDirs(folders.UserDataHost()));
        doc.SetHost(&host);
        doc.OnNewDocument();
        // The theme is read from the project, so this has to follow OnNewDocument.
        wizard.LoadDefaults(GetSettingsStore(), doc.ProjectData.ProjectTheme);
    }
    // A folder of the temporary tree with files (relative host paths).
    std::string Tree(const std::string& name, const std::vector<std::string>& files) {
        // Host paths use forward slashes, so cutting at the last one gives the folder to make:
        // "sub/deep/data.bin" needs "sub/deep" first. The content of each file is its own relative
        // path, which keeps the files non-empty and different from each other.
        for (const std::string& f : files) {
            const std::string host = folders.tmp.hostPath(name + "/" + f);
            MakeHostDirs(host.substr(0, host.rfind('/')));
            EXPECT_TRUE(WriteHostFile(host, f));
        }
        // The files were written through host paths, but the wizard's rows take Windows paths, so
        // callers add further parts with backslashes.
        return folders.tmp.winPath(name);
    }
    void Finish() {
        // Cleared here so that the count covers the finish alone and not what was counted while
        // the fixture was set up.
        host.tabsDeleted = 0;
        FinishProjectWizard(doc, wizard, GetSettingsStore());
    }
    std::string Stored(const char* key) { return GetSettingsStore().GetProfileString("Preferences", key, "<none>"); }

    // Members are destroyed in reverse order, so the temporary tree is declared first to last
    // longer than the host and the document that use it.
    DocumentFolders folders;
    WizardHost host;  // outlives the document
    CDesignDoc doc;
    CProjectWizardModel wizard;
};

CVersionListObject Row(const std::string& name, const std::string& folder, const std::string& key,
                       uint32_t recursive) {
    CVersionListObject row;
    row.VersionName = name;
    row.BaseDirectory = folder;
    row.KeyFile = key;
    row.Recursive = recursive;
    return row;
}

// Gives the names in stored order with "*" after a key file, so a single comparison covers order,
// key mark and duplicates. The names carry no folder; tests that care about it look at FullName.
std::vector<std::string> FileNames(const CPatchVersion& v) {
    std::vector<std::string> out;
    for (const auto& f : v.Files) out.push_back(f->FileName + (f->Key ? "*" : ""));
    return out;
}

} // namespace

// Type 7 lies outside the three known types 0 to 2. It gets the screens and progress of type 0,
// but it loses the background window and is remembered as 7.
TEST(ProjectWizardFinish, EachInterfaceTypeShapesScreensAndScripts) {
    struct Case {
        int type;
        bool screensKept;
        int progress;
        uint8_t silent;
        bool minimalShutdown;
    } cases[] = {{0, true, 2, 0, false}, {1, false, 1, 0, true}, {2, false, 0, 1, false}, {7, true, 2, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        // Finish changes the document, so each case starts from a new one.
        Fixture f;
        // Read before the finish, because type 1 puts the minimal script and a line break in front
        // of the existing text instead of replacing it. The other types must leave this text as it
        // is.
        const std::string shutdownBefore = f.doc.ProjectData.FindEvent("On Shutdown")->Script;
        f.wizard.InterfaceType = c.type;
        f.wizard.Window.AppStyle = 1;  // a background window chosen in an earlier run
        f.wizard.Window.BGStyle = 0;
        f.Finish();
        // Types 1 and 2 lose the screens before and after the patch, while the screens shown
        // during it stay for every type.
        EXPECT_EQ(!f.doc.BeforeScreens.empty(), c.screensKept);
        EXPECT_EQ(!f.doc.AfterScreens.empty(), c.screensKept);
        EXPECT_FALSE(f.doc.DuringScreens.Screens.empty());
        EXPECT_EQ(f.doc.DuringScreens.Progresstype, c.progress);
        EXPECT_EQ(f.doc.ProjectData.EnableSilentMode, c.silent);
        EXPECT_EQ(f.doc.ProjectData.StartInSilentMode, c.silent);
        const std::string shutdown = f.doc.ProjectData.FindEvent("On Shutdown")->Script;
        const std::string expectedShutdown =
            c.minimalShutdown ? WizardScriptGenerator().GetMinimalUIScript() + "\r\n" + shutdownBefore : shutdownBefore;
        EXPECT_EQ(shutdown, expectedShutdown);
        // Only the wizard style keeps a background window, and the forced
        // style is what is remembered.
        const bool window = c.type == 0;
        EXPECT_EQ(f.doc.ProjectData.MainWindowSettings.ShowBackGroundWindow, window ? 1 : 0);
        // The model asked for style 1 in all four cases, so a stored "0" shows that the forced
        // value was saved and not the answer.
        EXPECT_EQ(f.Stored("LastProjWiz_AppStyle"), window ? "1" : "0");
        EXPECT_EQ(f.Stored("LastProjWiz_GUIType"), std::to_string(c.type));
    }
}

// The window takes over just the values of the chosen appearance: 0 the solid colour, 1 the two
// gradient colours, 2 the image. The other values must stay as the project had them, such as
// 0x808000 for the solid colour. In the first row the window is off, so even the gradient it names
// is not copied.
TEST(ProjectWizardFinish, MainWindowAppearance) {
    struct Case {
        int style, appearance;
        uint8_t shown;
        uint32_t solid, fore, back;
        const char* image;
    } cases[] = {
        {0, 1, 0, 0x808000, 0xB67159, 0xE3C2B4, ""},
        {1, 0, 1, 0x0000FF, 0xB67159, 0xE3C2B4, ""},
        {1, 1, 1, 0x808000, 0x112233, 0x445566, ""},
        {1, 2, 1, 0x808000, 0xB67159, 0xE3C2B4, "C:\\bg.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + "/" + std::to_string(c.appearance));
        Fixture f;
        f.wizard.Window.AppStyle = c.style;
        f.wizard.Window.BGStyle = c.appearance;
        f.wizard.Window.SolidClr = 0x0000FF;
        // The left colour ends up in GradientForeColor and the right one in GradientBackColor, so
        // a swap of the two would show in the third row.
        f.wizard.Window.GradTop = 0x112233;  // the left picker
        f.wizard.Window.GradBtm = 0x445566;  // the right picker
        f.wizard.Window.BGImagePath = "C:\\bg.png";
        f.Finish();
        const CMainWindowSettingsData& w = f.doc.ProjectData.MainWindowSettings;
        EXPECT_EQ(w.ShowBackGroundWindow, c.shown);
        // With the window off, the test leaves the value of WindowAppearance open.
        if (c.shown) {
            EXPECT_EQ(w.WindowAppearance, c.appearance);
        }
        EXPECT_EQ(w.SolidBackColor, c.solid);
        EXPECT_EQ(w.GradientForeColor, c.fore);
        EXPECT_EQ(w.GradientBackColor, c.back);
        EXPECT_EQ(w.ImageFile, c.image);
        // The answers are remembered even where the project did not take them, so these checks
        // hold for every row. Colours are stored as decimal text: 0x112233 becomes "1122867".
        EXPECT_EQ(f.Stored("LastProjWiz_GradTop"), std::to_string(0x112233));
        EXPECT_EQ(f.Stored("LastProjWiz_GradBtm"), std::to_string(0x445566));
        EXPECT_EQ(f.Stored("LastProjWiz_SolidClr"), std::to_string(0xFF));
        EXPECT_EQ(f.Stored("LastProjWiz_BGImagePath"), "C:\\bg.png");
        EXPECT_EQ(f.Stored("LastProjWiz_BGStyle"), std::to_string(c.appearance));
    }
}

// Sets answers that differ from the defaults and follows them into the session variables, the
// project data, the start-up script and the settings. The names hold characters that are not
// allowed in file names, and the session variables must still keep them unchanged.
TEST(ProjectWizardFinish, NamesOptionsThemeAndStartupScript) {
    Fixture f;
    f.wizard.General = {"A/B: C", "X*Y", "https://a.example"};
    f.wizard.Options.Backup = 0;
    f.wizard.Options.Rollback = 0;
    f.wizard.Options.LogFile = 0;
    f.wizard.Options.RequireClose = 1;
    f.wizard.Options.CloseFile = "Tool.exe";
    f.wizard.Locate = {0, 1, 1};
    f.wizard.Registry.MainKey = 3;
    // No page runs here to derive the key from the names, so the test supplies the cleaned form
    // itself.
    f.wizard.Registry.SubKey = "Software\\A_B_ C\\X_Y";
    // Blank lines must drop out: this text stands for the two folders listed in the expected
    // options.
    f.wizard.FileSearch.SearchFolders = "\r\nC:\\one\r\n\r\nC:\\two\r\n";
    f.wizard.ThemeName = "Quorvane Default";
    f.wizard.LastFolderBrowsed = "C:\\builds";
    f.Finish();

    EXPECT_EQ(f.doc.SessionVars.GetValue("%CompanyName%"), "A/B: C");
    EXPECT_EQ(f.doc.SessionVars.GetValue("%ProductName%"), "X*Y");
    EXPECT_EQ(f.doc.SessionVars.GetValue("%CompanyURL%"), "https://a.example");
    EXPECT_EQ(f.doc.ProjectData.BackupFiles, 0);
    EXPECT_EQ(f.doc.ProjectData.Rollback, 0);
    // The LogFile option ends up in the field named Create.
    EXPECT_EQ(f.doc.ProjectData.Create, 0);
    EXPECT_EQ(f.doc.ProjectData.ProjectTheme, "Quorvane Default");

    StartupScriptOptions expected;
    expected.UseRegistry = 1;
    // Main key number 3 of the model stands for this root.
    expected.RegistryMainKey = "HKEY_LOCAL_MACHINE";
    expected.RegistrySubKey = "Software\\A_B_ C\\X_Y";
    expected.RegistryValueName = "InstallFolder";
    expected.UseCurrentFolder = 1;
    expected.UseFileSearch = 0;
    // The test sets no file name to search for, so the model's default is expected here and not a
    // name made from the product "X*Y".
    expected.SearchFileName = "Your Product.exe";
    expected.SearchFolders = {"C:\\one", "C:\\two"};
    expected.SearchFixedDrives = 1;
    expected.SearchNetworkDrives = 0;
    expected.CheckAdminRights = 1;
    expected.EnsureProgramClosed = 1;
    expected.ProgramFileName = "Tool.exe";
    // The script gets the variable's name and not its present value.
    expected.ProgramDisplayName = "%ProductName%";
    expected.InterfaceType = 0;
    // Comparing with a whole generated script catches a wrong option wherever it affects the text.
    // Options not set above keep the defaults of StartupScriptOptions.
    EXPECT_EQ(f.doc.ProjectData.FindEvent("On Startup")->Script, WizardScriptGenerator().BuildStartupScript(&expected));

    EXPECT_EQ(f.Stored("LastProjWiz_Company"), "A/B: C");
    EXPECT_EQ(f.Stored("LastProjWiz_URL"), "https://a.example");
    EXPECT_EQ(f.Stored("LastProjWiz_Theme"), "Quorvane Default");
    EXPECT_EQ(f.Stored("LastProjWiz_VerBaseBrowse"), "C:\\builds");

    // Finish is where undo starts; the project is modified.
    EXPECT_FALSE(f.doc.CanUndo());
    EXPECT_FALSE(f.doc.CanRedo());
    EXPECT_TRUE(f.doc.IsModified());
}

TEST(ProjectWizardFinish, RowsReplaceTheVersionsWithTheirFiles) {
    Fixture f;
    const std::string one = f.Tree("one", {"app.exe", "readme.txt", "sub/deep/data.bin"});
    const std::string two = f.Tree("two", {"bin/app.exe", "notes.txt", "sub/more.dat"});
    const std::string outside = f.Tree("elsewhere", {"key.exe"});
    f.wizard.OnPageShown(kWizPageDefineVersions);
    // Relative to the folder, with stray backslashes on both sides.
    f.wizard.Versions.AddRow(Row("1.0", one + "\\\\", "\\app.exe", 0));
    // Below the folder, recursive.
    f.wizard.Versions.AddRow(Row("2.0", two, "bin\\app.exe", 1));
    // A full path outside the folder is added as it is.
    f.wizard.Versions.AddRow(Row("3.0", one, outside + "\\key.exe", 1));
    f.Finish();

    // The new project also starts with three versions, so the count alone would not prove the
    // replacement; the names 2.0 and 3.0 below do.
    ASSERT_EQ(f.doc.Versions.size(), 3u);
    const CPatchVersion& v1 = *f.doc.Versions[0];
    const CPatchVersion& v2 = *f.doc.Versions[1];
    const CPatchVersion& v3 = *f.doc.Versions[2];
    EXPECT_EQ(v1.VersionName, "1.0");
    // The row's folder ended in two backslashes, and exactly one is left.
    EXPECT_EQ(v1.BaseDir, one + "\\");
    // The row is not recursive, so sub/deep/data.bin is left out.
    EXPECT_EQ(FileNames(v1), (std::vector<std::string>{"app.exe*", "readme.txt"}));
    EXPECT_EQ(v2.VersionName, "2.0");
    // The key file is listed once, though the subfolder walk meets it again.
    EXPECT_EQ(FileNames(v2), (std::vector<std::string>{"app.exe*", "notes.txt", "more.dat"}));
    // FileName drops the folder "bin", so the full path is what shows where the key file was
    // found.
    EXPECT_EQ(v2.Files[0]->FullName, two + "\\bin\\app.exe");
    // The key file from outside comes first, and then the walk adds the whole tree. The folder's
    // own app.exe is an ordinary file here, without the key mark.
    EXPECT_EQ(FileNames(v3), (std::vector<std::string>{"key.exe*", "app.exe", "readme.txt", "data.bin"}));
    EXPECT_EQ(v3.Files[0]->FullName, outside + "\\key.exe");

    // The tabs are deleted once for the whole replacement and not once per version.
    EXPECT_EQ(f.host.tabsDeleted, 1);
    EXPECT_EQ(f.host.progress, (std::vector<std::string>{"1.0 on", "1.0 off", "2.0 on", "2.0 off", "3.0 on",
                                                          "3.0 off"}));
    // The configurations know the new versions.
    for (const auto& config : f.doc.BuildConfigs.Configs) EXPECT_FALSE(config->Name.empty());
    EXPECT_FALSE(f.doc.CanUndo());
    EXPECT_TRUE(f.doc.IsModified());
}

// An empty table means that the versions are left alone: no tabs are deleted and no adding-files
// window appears.
TEST(ProjectWizardFinish, NoRowsKeepTheProjectsVersions) {
    Fixture f;
    f.Finish();
    ASSERT_EQ(f.doc.Versions.size(), 3u);
    EXPECT_EQ(f.doc.Versions[0]->VersionName, "1.0");
    EXPECT_EQ(f.host.tabsDeleted, 0);
    EXPECT_TRUE(f.host.progress.empty());
}

// Four runs share one document and one settings store: switched off, cancelled, finished,
// cancelled. Their order matters, since the last run reads what the third one stored.
TEST(ProjectWizardRun, CancelAndTheSwitchedOffWizard) {
    Fixture f;
    f.doc.Preferences.ShowProjWizard = 0;
    // Cleared so that a change made by a run that should do nothing would be seen.
    f.doc.SetModifiedFlag(false);
    bool shown = false;
    // The callback stands in for the wizard's window: true means Finish and false means Cancel.
    // This one would finish if it were called, so both the result and the flag would give it away.
    EXPECT_EQ(RunProjectWizard(f.doc, [&](CProjectWizardModel&) { return shown = true; }, GetSettingsStore()),
              ProjectWizardResult::NotShown);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(f.doc.IsModified());
    EXPECT_EQ(f.Stored("LastProjWiz_Company"), "<none>");

    // Cancel after browsing themes: a fresh project, modified, nothing
    // remembered.
    f.doc.Preferences.ShowProjWizard = 1;
    const std::string theme = f.doc.ProjectData.ProjectTheme;
    EXPECT_EQ(RunProjectWizard(f.doc,
                               [&](CProjectWizardModel& w) {
                                   w.General.Company = "Acme";
                                   // The callback changes the live document as well as the model.
                                   // Cancel therefore has to set up the project again, which the
                                   // theme and the three versions below confirm.
                                   f.doc.ProjectData.ProjectTheme = "Browsed";
                                   f.doc.Versions.clear();
                                   return false;
                               },
                               GetSettingsStore()),
              ProjectWizardResult::Cancelled);
    EXPECT_EQ(f.doc.ProjectData.ProjectTheme, theme);
    EXPECT_EQ(f.doc.Versions.size(), 3u);
    EXPECT_TRUE(f.doc.IsModified());
    EXPECT_EQ(f.Stored("LastProjWiz_Company"), "<none>");

    // A second run starts with the first's answers, the product anew.
    RunProjectWizard(f.doc,
                     [](CProjectWizardModel& w) {
                         w.General = {"Acme", "Rocket", "https://acme.example"};
                         w.Window.AppStyle = 1;
                         w.Window.BGStyle = 2;
                         return true;
                     },
                     GetSettingsStore());
    // The answers are copied out inside the callback because the model belongs to the run, and the
    // checks come after it has ended.
    CProjectWizardModel seen;
    EXPECT_EQ(RunProjectWizard(f.doc,
                               [&](CProjectWizardModel& w) {
                                   seen.General = w.General;
                                   seen.Window = w.Window;
                                   return false;
                               },
                               GetSettingsStore()),
              ProjectWizardResult::Cancelled);
    EXPECT_EQ(seen.General.Company, "Acme");
    // The finished run gave "Rocket", yet the product returns to its default while company and
    // address are kept.
    EXPECT_EQ(seen.General.Product, "Your Product");
    EXPECT_EQ(seen.General.URL, "https://acme.example");
    EXPECT_EQ(seen.Window.AppStyle, 1);
    EXPECT_EQ(seen.Window.BGStyle, 2);
}
