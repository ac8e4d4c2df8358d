// The Project Wizard through its windows, over the design environment's
// document and main window: the way Next and Back go, the answers the
// pages take, the document it leaves after Finish (the same as the
// headless walk's) and after Cancel, the version list with its dialog and
// the clipboard, the side picture of a damaged file.
#include "tests/ui/DesignSessionFixture.h"
#include "tests/ui/DialogDriving.h"

#include "controls/ui/HoverButtons.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WxClipboard.h"
#include "controls/ListHelpers.h"
#include "core/Archive.h"
#include "core/CreateDirectoryPath.h"
#include "core/MemFile.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "document/ProjectWizardFinish.h"
#include "platform/HostFile.h"
#include "platform/Process.h"
#include "platform/Services.h"
#include "screens/ui/ScreenPreviewCtrl.h"
#include "scripting/ui/ActionPages.h"
#include "settings/ui/ProjectWizard.h"
#include "settings/ui/ProjectWizardPages.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainTabbedView.h"
#include "support/TestSupport.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <fstream>
#include <functional>
#include <memory>

using namespace qvtest;
namespace pf = qv::platform;

namespace {

// ForgetAnswers and StoredCount both walk this list under "Preferences". An answer the wizard
// stores under a key missing here would stay behind for the next test and go uncounted after
// Cancel.
constexpr const char* kKeys[] = {"LastProjWiz_Company",  "LastProjWiz_URL",       "LastProjWiz_GUIType",
                                 "LastProjWiz_BGStyle",  "LastProjWiz_AppStyle",  "LastProjWiz_SolidClr",
                                 "LastProjWiz_GradTop",  "LastProjWiz_GradBtm",   "LastProjWiz_BGImagePath",
                                 "LastProjWiz_Theme",    "LastProjWiz_VerBaseBrowse"};

// Turns the document into the bytes it would be saved as, so two documents can be compared in
// everything Serialize writes without naming the fields. The archive is closed before the bytes
// are read, so that nothing is still held back in it.
std::vector<uint8_t> SnapshotOf(CDesignDoc& doc) {
    CMemFile file;
    CArchive ar(file, CArchive::store);
    doc.Serialize(ar);
    EXPECT_TRUE(ar.Close());
    const auto& data = file.GetData();
    return std::vector<uint8_t>(data.begin(), data.end());
}

// Runs the wizard in its real modal loop with scripted input. Drive finds the sheet and hands it
// to a test's script, the small helpers act on its controls as a user would, and the wizard's
// stored answers are removed before and after each test, because a later run takes its defaults
// from them.
class ProjectWizardTest : public DesignSessionTest {
protected:
    // Runs ahead of the session's start, so the program does not come up with answers an earlier
    // run stored.
    void BeforeStart() override {
        ForgetAnswers();
        GetSettingsStore().DeleteProfileKey("ProjWizVersionList", "Version");
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DesignSessionTest::SetUp());
        // Changed after the base has started the session, since the document does not exist before
        // that.
        Doc().Preferences.ShowProjWizard = 1;
        // A second theme beside the program's own, in a folder of the test.
        Doc().Themes.SetAllUsersThemeFolder(themes.win());
        const CKLNThemeData* standard = Doc().Themes.FindTheme(CThemeManager::kDefaultThemeName);
        ASSERT_TRUE(standard);
        ASSERT_TRUE(Doc().Themes.CreateThemeCopy(standard, "Azure Test"));
        // Copying the theme and changing the preference are setup, not edits; without the reset
        // the tests' later checks of the modified mark would prove nothing.
        Doc().SetModifiedFlag(false);
        rec.prompts.clear();
    }
    void TearDown() override {
        // The session ends first. The temporary folders are members of the fixture, which gtest
        // destroys after TearDown, so they are still there while the document closes.
        CloseSession();
        ForgetAnswers();
        UiTest::TearDown();
    }
    static void ForgetAnswers() {
        for (const char* key : kKeys) GetSettingsStore().DeleteProfileKey("Preferences", key);
    }
    static int StoredCount() {
        int n = 0;
        for (const char* key : kKeys)
            if (GetSettingsStore().GetProfileString("Preferences", key, "<none>") != "<none>") ++n;
        return n;
    }

    // Runs the wizard (through call, which shows it); the script runs in its
    // modal loop and must end it.
    bool Drive(const std::function<void(CProjectWizardPropertySheet&)>& script,
               const std::function<bool()>& call = {}) {
        // Returns what the wizard call returned: true after Finish, false after Cancel. An ASSERT
        // that fails in the script leaves the script alone, with the wizard still open; the guard
        // then ends it after 20 seconds and the test fails instead of hanging.
        bool reached = false;
        // Declared apart from its creation, because the callback refers to the timer itself in
        // order to start it again.
        std::unique_ptr<FunctionTimer> timer;
        timer = std::make_unique<FunctionTimer>([&] {
            // The sheet is taken only once it is modal, since before that EndModal and the buttons
            // have no loop to end. Until then the timer is started anew every 20 milliseconds; the
            // return after the script keeps the script from running twice.
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* sheet = dynamic_cast<CProjectWizardPropertySheet*>(window); sheet && sheet->IsModal()) {
                    reached = true;
                    script(*sheet);
                    return;
                }
            timer->StartOnce(20);
        });
        ModalGuard guard([] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* sheet = dynamic_cast<CProjectWizardPropertySheet*>(window); sheet && sheet->IsModal())
                    sheet->EndModal(wxID_CANCEL);
        }, 20000);
        // Started before the call, which does not return until the wizard has ended. The timer's
        // event is delivered by the wizard's own modal loop.
        timer->StartOnce(20);
        const bool result = call ? call() : RunProjectWizard(frame, Doc());
        EXPECT_FALSE(guard.Fired()) << "the script did not end the wizard";
        EXPECT_TRUE(reached);
        return result;
    }

    // Searches the page and not the whole sheet, so a control that sits on another page is not
    // found by mistake. A missing control is reported here, but one of another type comes back as
    // null without a report.
    template <typename T>
    static T* Ctrl(CProjectWizardPropertySheet& s, int page, int id) {
        wxWindow* w = s.PageById(page)->FindWindow(id);
        EXPECT_TRUE(w) << page << " " << id;
        return dynamic_cast<T*>(w);
    }
    static void Type(CProjectWizardPropertySheet& s, int page, int id, const std::string& text) {
        if (auto* edit = Ctrl<wxTextCtrl>(s, page, id)) SetControlText(edit, text);
    }
    static void Check(CProjectWizardPropertySheet& s, int page, int id, bool on) {
        auto* box = Ctrl<wxCheckBox>(s, page, id);
        if (!box) return;
        // wxWidgets sends no event when a program sets the value, so the page's handler would not
        // notice. The event is built and sent by hand, with the new state in its int as a click
        // would give it.
        box->SetValue(on);
        wxCommandEvent e(wxEVT_CHECKBOX, id);
        e.SetEventObject(box);
        e.SetInt(on);
        box->GetEventHandler()->ProcessEvent(e);
    }
    static void Radio(CProjectWizardPropertySheet& s, int page, int id) {
        auto* r = Ctrl<wxRadioButton>(s, page, id);
        if (!r) return;
        // Setting one button clears the others of its group without events for them. The single
        // event sent below is what the page reacts to. It goes straight to the handler, so this
        // works on a disabled button too.
        r->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, id);
        e.SetEventObject(r);
        r->GetEventHandler()->ProcessEvent(e);
    }
    static void Choose(wxChoice* list, const std::string& text) {
        ASSERT_TRUE(list);
        // Checked before selecting, so a misspelt text fails with its name and does not clear the
        // selection. FindString ignores letter case by default.
        ASSERT_NE(list->FindString(ToWx(text)), wxNOT_FOUND) << text;
        list->SetSelection(list->FindString(ToWx(text)));
        wxCommandEvent e(wxEVT_CHOICE, list->GetId());
        e.SetEventObject(list);
        e.SetInt(list->GetSelection());
        list->GetEventHandler()->ProcessEvent(e);
    }
    // On Optional Features this same button reads Finish, so calling Next there ends the wizard.
    static void Next(CProjectWizardPropertySheet& s) { s.Press(wxID_FORWARD); }
    static void Back(CProjectWizardPropertySheet& s) { s.Press(wxID_BACKWARD); }
    static CProjectWizardDefineVersions* Versions(CProjectWizardPropertySheet& s) {
        return dynamic_cast<CProjectWizardDefineVersions*>(s.PageById(kWizPageDefineVersions));
    }
    // Add through the dialog as the user fills it; false when it refused.
    static bool AddRow(CProjectWizardPropertySheet& s, const std::string& name, const std::string& folder,
                       const std::string& key) {
        bool closed = false;
        // RunDialog takes the place of showing the dialog modally. InitDialogOnce comes first
        // because it fills the fields: done after the texts were set, it could put its own values
        // over them.
        Versions(s)->RunDialog = [&](CVersionPropertiesDlg& dlg) {
            dlg.InitDialogOnce();
            if (!name.empty()) SetControlText(dynamic_cast<wxTextCtrl*>(dlg.FindWindow(dlg.IDC_NAME)), name);
            SetControlText(dynamic_cast<wxTextCtrl*>(dlg.FindWindow(dlg.IDC_FOLDER)), folder);
            SetControlText(dynamic_cast<wxTextCtrl*>(dlg.FindWindow(dlg.IDC_KEY_FILE)), key);
            return closed = dlg.TryOk();
        };
        Versions(s)->RunCommand(CProjectWizardDefineVersions::ID_ADD);
        // The function refers to this call's locals, so it must not stay on the page after the
        // return.
        Versions(s)->RunDialog = nullptr;
        return closed;
    }
    // Column 0 holds the version's name, 1 its source folder and 2 its key file.
    static std::vector<std::string> Shown(CVersionListCtrl* list, int column = 0) {
        std::vector<std::string> out;
        for (long r = 0; r < list->GetItemCount(); ++r) out.push_back(FromWx(list->GetItemText(r, column)));
        return out;
    }
    std::vector<std::string> PromptTexts() const {
        std::vector<std::string> texts;
        for (const auto& p : rec.prompts) texts.push_back(p.text);
        return texts;
    }
    std::vector<std::string> TabLabels() const {
        std::vector<std::string> out;
        for (int i = 0; i < frame->GetTabbedView()->GetTabCount(); ++i)
            out.push_back(frame->GetTabbedView()->GetPageText(static_cast<size_t>(i)).utf8_string());
        return out;
    }
    // A folder of the test with files.
    std::string Folder(const std::string& name, const std::vector<std::string>& files) {
        for (const std::string& f : files) {
            const std::string rel = name + "/" + f;
            EXPECT_TRUE(CreateDirectoryPath(dir.winPath(rel.substr(0, rel.rfind('/')))));
            std::ofstream(dir.hostPath(rel)) << f;
        }
        // Needed when the list of files is empty, since the loop has then created nothing.
        EXPECT_TRUE(CreateDirectoryPath(dir.winPath(name)));
        return dir.winPath(name);
    }

    TempDir dir, themes;
};

TEST_F(ProjectWizardTest, InterfaceTypesChooseTheWayAndBackFollowsIt) {
    struct Case {
        int radio;
        std::vector<int> forward;  // from User Interface to Define Versions
    };
    const Case cases[] = {
        {CProjectWizardGUIType::IDC_WIZARD, {kWizPageWindowSettings, kWizPageTheme, kWizPageDefineVersions}},
        {CProjectWizardGUIType::IDC_DIALOG, {kWizPageDefineVersions}},
        {CProjectWizardGUIType::IDC_SILENT, {kWizPageDefineVersions}},
    };
    // The script leaves by Cancel, hence false. Each round starts and ends on User Interface,
    // which the ASSERT at its top confirms, so the rows can follow one another in one run of the
    // wizard.
    EXPECT_FALSE(Drive([&](CProjectWizardPropertySheet& s) {
        EXPECT_EQ(s.GetTitle(), "Project Wizard - General Information");
        EXPECT_FALSE(s.GetButton(wxID_BACKWARD)->IsEnabled());
        EXPECT_TRUE(s.FindWindow(wxID_HELP));
        Next(s);
        for (const Case& c : cases) {
            ASSERT_EQ(s.CurrentPageId(), kWizPageUserInterface);
            Radio(s, kWizPageUserInterface, c.radio);
            std::vector<int> seen;
            // At least one Next is pressed, and the limit of five stops a route that never reaches
            // Define Versions. The Wizard type gives three steps, the other two types one each.
            do {
                Next(s);
                seen.push_back(s.CurrentPageId());
            } while (s.CurrentPageId() != kWizPageDefineVersions && seen.size() < 5);
            EXPECT_EQ(seen, c.forward) << c.radio;
            // Back from Define Versions goes the way taken.
            std::vector<int> back;
            while (s.CurrentPageId() != kWizPageUserInterface && back.size() < 5) {
                Back(s);
                back.push_back(s.CurrentPageId());
            }
            // The length is enough to tell the ways apart: three steps back for Wizard, one for
            // Dialog and Silent. A Back that ignored the type would show the skipped pages and
            // give three.
            EXPECT_EQ(back.size(), c.forward.size()) << c.radio;
        }
        // Silent: the skipped pages were never filled.
        EXPECT_EQ(s.Model().InterfaceType, 2);
        EXPECT_EQ(s.Model().Sheet.InterfaceType, 2);
        s.Press(wxID_CANCEL);
    }));
}

TEST_F(ProjectWizardTest, SilentNeverShowsWindowSettingsOrTheme) {
    // Both topics exist while the wizard runs. Help is pressed after going back, so it must give
    // the topic of the page now open and not that of Define Versions.
    ScopedHelpTopics help({"PROJ_WIZ_USER_INTERFACE", "PROJ_WIZ_DEFINE_VERSIONS"});
    EXPECT_FALSE(Drive([&](CProjectWizardPropertySheet& s) {
        Next(s);
        Radio(s, kWizPageUserInterface, CProjectWizardGUIType::IDC_SILENT);
        Next(s);
        EXPECT_EQ(s.CurrentPageId(), kWizPageDefineVersions);
        EXPECT_EQ(s.GetTitle(), "Project Wizard - Define Versions");
        // These checks look at the model's own record, so they would also catch a page that was
        // passed through without being seen as the current one.
        EXPECT_FALSE(s.Model().WasShown(kWizPageWindowSettings));
        EXPECT_FALSE(s.Model().WasShown(kWizPageTheme));
        Back(s);
        EXPECT_EQ(s.CurrentPageId(), kWizPageUserInterface);
        // Help shows the page's topic.
        s.Press(wxID_HELP);
        ASSERT_EQ(rec.helpRequests.size(), 1u);
        EXPECT_EQ(rec.helpRequests[0].displayText, ScopedHelpTopics::DisplayTextOf("PROJ_WIZ_USER_INTERFACE"));
        s.Press(wxID_CANCEL);
    }));
}

TEST_F(ProjectWizardTest, EachLocateCombinationGoesItsWayThereAndBack) {
    struct Case {
        bool fileSearch, registry, current;
        std::vector<int> forward;  // after Locate, up to Optional Features
    };
    // The current folder box adds no page: with it alone the way is the same as with no box
    // ticked. Registry comes before File Search whenever both are chosen.
    const Case cases[] = {
        {true, true, true, {kWizPageRegistry, kWizPageFileSearch, kWizPageOptions}},
        {false, true, false, {kWizPageRegistry, kWizPageOptions}},
        {true, false, false, {kWizPageFileSearch, kWizPageOptions}},
        {false, false, false, {kWizPageOptions}},
        {false, false, true, {kWizPageOptions}},
    };
    // One answer is enough for the whole test. The question comes when Define Versions is left
    // with an empty list, and the rows below never go back past Locate.
    rec.answers = {pf::kIdYes};  // no versions: skip them
    EXPECT_FALSE(Drive([&](CProjectWizardPropertySheet& s) {
        // Five steps lead from General Information over User Interface, Window Settings, Theme and
        // Define Versions to Locate, with the default interface type left as it is.
        for (int i = 0; i < 5; ++i) Next(s);
        ASSERT_EQ(s.CurrentPageId(), kWizPageLocate);
        for (const Case& c : cases) {
            // All three boxes are set for each row, because the page keeps the state the previous
            // row gave it.
            Check(s, kWizPageLocate, CProjectWizardLocateAppFolder::IDC_FILE_SEARCH, c.fileSearch);
            Check(s, kWizPageLocate, CProjectWizardLocateAppFolder::IDC_REGISTRY, c.registry);
            Check(s, kWizPageLocate, CProjectWizardLocateAppFolder::IDC_CURRENT_FOLDER, c.current);
            std::vector<int> seen;
            while (s.CurrentPageId() != kWizPageOptions && seen.size() < 5) {
                Next(s);
                seen.push_back(s.CurrentPageId());
            }
            EXPECT_EQ(seen, c.forward);
            EXPECT_EQ(s.GetButton(wxID_FORWARD)->GetLabel(), "&Finish");
            std::vector<int> back;
            while (s.CurrentPageId() != kWizPageLocate && back.size() < 5) {
                Back(s);
                back.push_back(s.CurrentPageId());
            }
            // The way back is the way there reversed, without its last page, which is where Back
            // starts, and with Locate added at the end. Registry, File Search, Options becomes
            // File Search, Registry, Locate; Options alone becomes just Locate.
            std::vector<int> expected(c.forward.rbegin() + 1, c.forward.rend());
            expected.push_back(kWizPageLocate);
            EXPECT_EQ(back, expected);
        }
        s.Press(wxID_CANCEL);
    }));
}

TEST_F(ProjectWizardTest, FinishWithoutVersionsGivesTheHeadlessWalksDocument) {
    const CKLNThemeData* azure = Doc().Themes.FindTheme("Azure Test");
    ASSERT_TRUE(azure);
    // The same answers, page by page, for the windows and for the walk.
    struct Answers {
        // The slash and the star cannot stand in a folder name. They are there so that the
        // registry key, the folders and the name to close can show the replacement by underscores.
        std::string company = "Acme/Tools", product = "Zed*Pro", url = "https://acme.example";
        int guiType = 0, appStyle = 1, bgStyle = 1;
        std::string theme = "Azure Test";
        int fileSearch = 1, registry = 1, current = 0;
        int mainKey = 3;
        std::string value = "Path";
        std::string searchFile = "zed.exe";
        int requireClose = 1, backup = 0;
        std::string closeFile = "zedui.exe";
    } a;
    const std::vector<std::string> names = {"Project Wizard - General Information", "Project Wizard - User Interface",
                                            "Project Wizard - Window Settings",    "Project Wizard - Theme",
                                            "Project Wizard - Define Versions",   "Project Wizard - Locate Installed Version",
                                            "Project Wizard - Registry Location", "Project Wizard - File Search",
                                            "Project Wizard - Optional Features"};
    rec.answers = {pf::kIdYes};
    // The values are gathered inside the wizard and compared after it has closed, when its
    // controls are gone.
    std::vector<std::string> titles;
    std::string subKey, folders, closeName;
    EXPECT_TRUE(Drive([&](CProjectWizardPropertySheet& s) {
        using G = CProjectWizardSessionVariables;
        titles.push_back(FromWx(s.GetTitle()));
        Type(s, kWizPageGeneralInfo, G::IDC_COMPANY, a.company);
        Type(s, kWizPageGeneralInfo, G::IDC_PRODUCT, a.product);
        Type(s, kWizPageGeneralInfo, G::IDC_URL, a.url);
        Next(s);
        titles.push_back(FromWx(s.GetTitle()));
        Radio(s, kWizPageUserInterface, CProjectWizardGUIType::IDC_WIZARD);
        Next(s);
        titles.push_back(FromWx(s.GetTitle()));
        // The background style goes first, since it is what enables the choice between solid,
        // gradient and image.
        Radio(s, kWizPageWindowSettings, CProjectWizardWindowStyle::IDC_STYLE_BACKGROUND);
        Radio(s, kWizPageWindowSettings, CProjectWizardWindowStyle::IDC_GRADIENT);
        Next(s);
        titles.push_back(FromWx(s.GetTitle()));
        Choose(Ctrl<wxChoice>(s, kWizPageTheme, CProjectWizardThemePage::IDC_THEMES), a.theme);
        Next(s);
        titles.push_back(FromWx(s.GetTitle()));
        Next(s);  // no versions: the question, answered Yes
        titles.push_back(FromWx(s.GetTitle()));
        Check(s, kWizPageLocate, CProjectWizardLocateAppFolder::IDC_CURRENT_FOLDER, a.current);
        Next(s);
        titles.push_back(FromWx(s.GetTitle()));
        auto* key = Ctrl<wxChoice>(s, kWizPageRegistry, CProjectWizardRegistrySettings::IDC_MAIN_KEY);
        EXPECT_EQ(key->GetSelection(), 2);
        // SetSelection sends no event, so the new key counts on the page reading the control when
        // it is left. The check before it shows that the default, 2, is a different entry.
        key->SetSelection(a.mainKey);
        subKey = FromWx(Ctrl<wxTextCtrl>(s, kWizPageRegistry, CProjectWizardRegistrySettings::IDC_SUB_KEY)->GetValue());
        Type(s, kWizPageRegistry, CProjectWizardRegistrySettings::IDC_VALUE, a.value);
        Next(s);
        titles.push_back(FromWx(s.GetTitle()));
        folders = GetControlText(Ctrl<wxTextCtrl>(s, kWizPageFileSearch, CProjectWizardFileSearch::IDC_FOLDERS));
        Type(s, kWizPageFileSearch, CProjectWizardFileSearch::IDC_FILE, a.searchFile);
        Next(s);
        titles.push_back(FromWx(s.GetTitle()));
        using O = CProjectWizardOptionsPage;
        // The file to close is disabled until closing is required. The tick sent by Check is what
        // enables it, so the order of these lines matters.
        EXPECT_FALSE(Ctrl<wxTextCtrl>(s, kWizPageOptions, O::IDC_CLOSE_FILE)->IsEnabled());
        closeName = FromWx(Ctrl<wxTextCtrl>(s, kWizPageOptions, O::IDC_CLOSE_NAME)->GetValue());
        Check(s, kWizPageOptions, O::IDC_REQUIRE_CLOSE, a.requireClose);
        EXPECT_TRUE(Ctrl<wxTextCtrl>(s, kWizPageOptions, O::IDC_CLOSE_FILE)->IsEnabled());
        EXPECT_TRUE(s.FindWindow(O::IDC_CLOSE_NAME_LABEL)->IsEnabled());
        Type(s, kWizPageOptions, O::IDC_CLOSE_FILE, a.closeFile);
        Check(s, kWizPageOptions, O::IDC_BACKUP, a.backup);
        Next(s);  // Finish
    }));
    // Nine titles in this order prove that the full route was taken, with both search pages and
    // without a repeated page.
    EXPECT_EQ(titles, names);
    // The first showings filled from the names, made safe.
    EXPECT_EQ(subKey, "Software\\Acme_Tools\\Zed_Pro");
    EXPECT_EQ(folders, "%ProgramFilesFolder%\\Zed_Pro\r\n%ProgramFilesFolder%\\Acme_Tools\r\n%ProgramFilesFolder%\r\n");
    EXPECT_EQ(closeName, "Zed_Pro");
    EXPECT_EQ(Doc().ProjectData.ProjectTheme, "Azure Test");
    EXPECT_EQ(Doc().ProjectData.MainWindowSettings.ShowBackGroundWindow, 1);
    EXPECT_EQ(Doc().ProjectData.MainWindowSettings.WindowAppearance, 1);
    // Stored as typed, with its slash; the underscore form is used for the derived names and not
    // for the remembered answer.
    EXPECT_EQ(GetSettingsStore().GetProfileString("Preferences", "LastProjWiz_Company", ""), a.company);
    EXPECT_TRUE(Doc().IsModified());
    // Taken now, because the second half of the test replaces the document's contents.
    const std::vector<uint8_t> windows = SnapshotOf(Doc());

    // The headless walk over a fresh project with the same store: each
    // page shown, given its answers, then Next.
    ForgetAnswers();
    Doc().OnNewDocument();
    CProjectWizardModel w;
    w.LoadDefaults(GetSettingsStore(), Doc().ProjectData.ProjectTheme);
    // The first Yes was used up by the windows. The walk leaves Define Versions empty as well and
    // is asked the same question.
    rec.answers.push_back(pf::kIdYes);
    int page = kWizPageGeneralInfo;
    // The full route has nine pages, so nine moves must reach Finish. A longer way ends the loop
    // early and fails the check after it.
    for (int steps = 0; page != kWizFinish && steps < 9; ++steps) {
        // Must come before the answers. The first showing fills in what depends on earlier pages,
        // such as the registry key from company and product, and the walk does not set these
        // itself; the answers then replace a part of the defaults.
        w.OnPageShown(page);
        switch (page) {
        case kWizPageGeneralInfo: w.General = {a.company, a.product, a.url}; break;
        case kWizPageUserInterface: w.InterfaceType = a.guiType; break;
        case kWizPageWindowSettings:
            w.Window.AppStyle = a.appStyle;
            w.Window.BGStyle = a.bgStyle;
            break;
        case kWizPageTheme: w.ThemeName = a.theme; break;
        case kWizPageLocate: w.Locate = {a.fileSearch, a.registry, a.current}; break;
        case kWizPageRegistry:
            w.Registry.MainKey = a.mainKey;
            w.Registry.ValueName = a.value;
            break;
        case kWizPageFileSearch: w.FileSearch.SearchFile = a.searchFile; break;
        case kWizPageOptions:
            w.Options.RequireClose = a.requireClose;
            w.Options.CloseFile = a.closeFile;
            w.Options.Backup = a.backup;
            break;
        default: break;
        }
        page = w.Navigate(page, WizardMove::Next);
        // A refused move gives kWizStay, which is no page to go on with, so the walk stops there.
        ASSERT_NE(page, kWizStay);
    }
    ASSERT_EQ(page, kWizFinish);
    FinishProjectWizard(Doc(), w, GetSettingsStore());
    // Equal bytes mean that the windows added nothing of their own to the document and lost none
    // of the answers.
    EXPECT_EQ(SnapshotOf(Doc()), windows);
}

TEST_F(ProjectWizardTest, CancelAfterBrowsingThemesLeavesAFreshProject) {
    // The name is noted beforehand, because choosing a theme in the list changes the project while
    // the wizard is still open.
    const std::string standard = Doc().ProjectData.ProjectTheme;
    ASSERT_FALSE(standard.empty());
    EXPECT_FALSE(Drive([&](CProjectWizardPropertySheet& s) {
        for (int i = 0; i < 3; ++i) Next(s);
        ASSERT_EQ(s.CurrentPageId(), kWizPageTheme);
        auto* page = dynamic_cast<CProjectWizardThemePage*>(s.PageById(kWizPageTheme));
        auto* list = page->GetList();
        // Sorted, the project's theme chosen, the sample in the thumbnail.
        std::vector<std::string> items;
        for (unsigned i = 0; i < list->GetCount(); ++i) items.push_back(FromWx(list->GetString(i)));
        EXPECT_EQ(items, (std::vector<std::string>{"Azure Test", CThemeManager::kDefaultThemeName}));
        EXPECT_EQ(FromWx(list->GetStringSelection()), standard);
        ASSERT_TRUE(page->GetSample());
        EXPECT_EQ(page->GetSample()->BannerStyle, 1);
        // The thumbnail is drawn after the page has appeared, so the test waits for it instead of
        // looking once.
        EXPECT_TRUE(WaitFor([&] { return page->GetPreview()->Current() != nullptr; }));
        // Counted before the choice. Current() alone would not do as a test of the new drawing,
        // since the old picture already makes it non-null.
        const int renders = page->GetPreview()->RenderCount();
        Choose(list, "Azure Test");
        // The project takes the theme at once; the thumbnail renders anew.
        EXPECT_EQ(Doc().ProjectData.ProjectTheme, "Azure Test");
        EXPECT_TRUE(WaitFor([&] { return page->GetPreview()->RenderCount() > renders; }));
        Shot(&s, "project-wizard-theme");
        s.Press(wxID_CANCEL);
    }));
    // Cancel undoes the theme taken at once from the list, yet the project still counts as
    // modified. None of the listed answers may have been stored.
    EXPECT_EQ(Doc().ProjectData.ProjectTheme, standard);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(StoredCount(), 0);
}

TEST_F(ProjectWizardTest, WindowSettingsEnableWhatTheStyleAndLookUse) {
    using W = CProjectWizardWindowStyle;
    struct Case {
        int style, look;
        bool appearance, solid, gradient, image;
    };
    // With the wizard style nothing of the background can be edited, whatever look is chosen. The
    // last row keeps the image look from the row before and shows that its fields are switched off
    // all the same.
    const Case cases[] = {
        {W::IDC_STYLE_WIZARD, W::IDC_SOLID, false, false, false, false},
        {W::IDC_STYLE_BACKGROUND, W::IDC_SOLID, true, true, false, false},
        {W::IDC_STYLE_BACKGROUND, W::IDC_GRADIENT, true, false, true, false},
        {W::IDC_STYLE_BACKGROUND, W::IDC_IMAGE, true, false, false, true},
        {W::IDC_STYLE_WIZARD, W::IDC_IMAGE, false, false, false, false},
    };
    // Queued before the wizard starts; the Browse button takes it near the end of the script.
    rec.pickerAnswers = {pf::PickerAnswer(false, "C:\\Pictures\\back.png")};
    EXPECT_FALSE(Drive([&](CProjectWizardPropertySheet& s) {
        Next(s);
        Next(s);
        ASSERT_EQ(s.CurrentPageId(), kWizPageWindowSettings);
        // The run's colours, from the defaults.
        EXPECT_EQ(Ctrl<CSampleColorButton>(s, kWizPageWindowSettings, W::IDC_GRADIENT_TOP)->GetColor(),
                  wxColour(89, 113, 182));
        for (const Case& c : cases) {
            Radio(s, kWizPageWindowSettings, c.style);
            Radio(s, kWizPageWindowSettings, c.look);
            auto on = [&](int id) { return s.PageById(kWizPageWindowSettings)->FindWindow(id)->IsEnabled(); };
            EXPECT_EQ(on(W::IDC_GRADIENT), c.appearance) << c.style << " " << c.look;
            EXPECT_EQ(on(W::IDC_SOLID_COLOUR), c.solid);
            EXPECT_EQ(on(W::IDC_GRADIENT_TOP), c.gradient);
            EXPECT_EQ(on(W::IDC_GRADIENT_BOTTOM), c.gradient);
            EXPECT_EQ(on(W::IDC_IMAGE_FILE), c.image);
            EXPECT_EQ(on(W::IDC_BROWSE), c.image);
        }
        // The last row left the wizard style with the image look. Going back to the background
        // style brings the image field and Browse to life again, which the next steps need.
        Radio(s, kWizPageWindowSettings, W::IDC_STYLE_BACKGROUND);
        Shot(&s, "project-wizard-window");
        // The event is sent to the button and travels up to the page, as wxWidgets command events
        // do.
        wxCommandEvent browse(wxEVT_BUTTON, W::IDC_BROWSE);
        s.PageById(kWizPageWindowSettings)->FindWindow(W::IDC_BROWSE)->GetEventHandler()->ProcessEvent(browse);
        EXPECT_EQ(GetControlText(Ctrl<wxTextCtrl>(s, kWizPageWindowSettings, W::IDC_IMAGE_FILE)),
                  "C:\\Pictures\\back.png");
        ASSERT_EQ(rec.pickers.size(), 1u);
        EXPECT_EQ(rec.pickers[0].title, "Select Image File");
        s.Press(wxID_CANCEL);
    }));
}

TEST_F(ProjectWizardTest, VersionRowsAreAddedPastedAndCheckedOnNext) {
    const std::string v1 = Folder("v1", {"App.exe", "lib.dll"});
    const std::string v2 = Folder("v2", {"sub/App.exe"});
    // One folder, spelt in two letter cases (the drive map finds it either way).
    const std::string upper = Folder("Same", {"a.txt"}), lower = dir.winPath("same");
    // Lives outside the script, so it outlasts the page that is given a pointer to it.
    CWxClipboard clip;
    std::string copied;
    EXPECT_FALSE(Drive([&](CProjectWizardPropertySheet& s) {
        for (int i = 0; i < 4; ++i) Next(s);
        ASSERT_EQ(s.CurrentPageId(), kWizPageDefineVersions);
        CProjectWizardDefineVersions* page = Versions(s);
        CVersionListCtrl* list = page->GetList();
        using D = CProjectWizardDefineVersions;
        // Columns by name, 102 pixels wide.
        ASSERT_EQ(list->GetColumnCount(), 3);
        wxListItem heading;
        // Without the text mask GetColumn would not fill in the heading.
        heading.SetMask(wxLIST_MASK_TEXT);
        ASSERT_TRUE(list->GetColumn(1, heading));
        EXPECT_EQ(heading.GetText(), "Source Folder");
        EXPECT_EQ(list->GetColumnWidth(2), 102);
        auto on = [&](int id) { return page->FindWindow(id)->IsEnabled(); };
        EXPECT_TRUE(on(D::IDC_ADD));
        EXPECT_FALSE(on(D::IDC_REMOVE));
        EXPECT_FALSE(on(D::IDC_EDIT));

        // The dialog proposes 1.0, then the next name; the key file relative
        // to the folder passes.
        ASSERT_TRUE(AddRow(s, "", v1, "App.exe"));
        ASSERT_TRUE(AddRow(s, "", v2, "sub\\App.exe"));
        EXPECT_EQ(Shown(list), (std::vector<std::string>{"1.0", "1.1"}));
        EXPECT_EQ(Shown(list, 1), (std::vector<std::string>{v1, v2}));
        // The streamed text is evaluated only when the expectation fails. There is then at least
        // one prompt, so taking the first is valid.
        EXPECT_TRUE(rec.prompts.empty()) << PromptTexts()[0];

        // Copy both, paste next to them: new names, selected.
        page->RunCommand(D::ID_SELECT_ALL);
        EXPECT_TRUE(on(D::IDC_REMOVE));
        // Two rows are selected at this point: Remove works on several, Edit needs a single one.
        EXPECT_FALSE(on(D::IDC_EDIT));
        page->SetClipboard(&clip);
        ASSERT_TRUE(page->RunCommand(D::ID_COPY));
        copied = ReadClipboardElsewhere();
        EXPECT_EQ(GetClipboardText(clip), copied);
        // rfind with position 0 can match only at the start, so this tests that the text begins
        // with the marker.
        EXPECT_EQ(copied.rfind("<QV20_PROJ_WIZ_VERSIONS>", 0), 0u) << copied;
        page->RunCommand(D::ID_DESELECT_ALL);
        ASSERT_TRUE(page->RunCommand(D::ID_PASTE));
        // The copied names 1.0 and 1.1 are taken, and names must be unique, so the pasted rows get
        // the next free ones, 1.2 and 1.3. One Undo then removes both, as the paste is a single
        // step.
        EXPECT_EQ(Shown(list), (std::vector<std::string>{"1.0", "1.1", "1.2", "1.3"}));
        EXPECT_EQ(list->GetSelectedItemCount(), 2);
        ASSERT_TRUE(page->RunCommand(D::ID_UNDO));
        EXPECT_EQ(Shown(list), (std::vector<std::string>{"1.0", "1.1"}));

        // The menu: no moving, no separator left over from it.
        std::unique_ptr<wxMenu> menu = page->BuildContextMenu();
        std::vector<std::string> items;
        for (wxMenuItem* item : menu->GetMenuItems()) items.push_back(item->IsSeparator() ? "-" : FromWx(item->GetItemLabel()));
        EXPECT_EQ(items, (std::vector<std::string>{"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "-", "Cu&t\tCtrl+X",
                                                   "&Copy\tCtrl+C", "&Paste\tCtrl+V", "&Select All\tCtrl+A",
                                                   "&Deselect All\tCtrl+U", "-", "&Add...\tIns", "R&emove\tDel", "-",
                                                   "Pr&operties\tCtrl+P"}));
        // A real right click inside the modal wizard shows it too, and
        // Select All typed there by its mnemonic selects both rows.
        page->RunCommand(D::ID_DESELECT_ALL);
        wxRect first;
        list->GetItemRect(0, first);
        EXPECT_EQ(RightClickMenu(list, wxPoint(first.x + 20, first.y + first.height / 2), 's'),
                  (std::vector<std::string>{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All", "Deselect All",
                                            "-", "Add...", "Remove", "-", "Properties"}));
        EXPECT_TRUE(WaitFor([&] { return list->GetSelectedItemCount() == 2; }));

        // Two folders differing in letter case stop Next, naming both rows.
        ASSERT_TRUE(AddRow(s, "2.0", upper, "a.txt"));
        // The second folder name was never created; it reaches the same folder in another
        // spelling, so the dialog accepts the row. The clash is left for Next to find.
        ASSERT_TRUE(AddRow(s, "3.0", lower, "a.txt")) << PromptTexts().back();
        Shot(&s, "project-wizard-versions");
        rec.prompts.clear();
        Next(s);
        EXPECT_EQ(s.CurrentPageId(), kWizPageDefineVersions);
        ASSERT_EQ(rec.prompts.size(), 1u);
        EXPECT_EQ(rec.prompts[0].caption, "Notice");
        // The later row is named first, and the folder is given in that row's spelling.
        EXPECT_EQ(rec.prompts[0].text, "The following versions use the same source folder:\r\n\r\n3.0\r\n2.0\r\n\r\n"
                                       "(Source folder is: \"" + lower + "\")\r\n\r\n"
                                       "This will not create a proper patch for your software.");
        // Without the clash Next goes on, and the key files propose a name.
        page->RunCommand(D::ID_DESELECT_ALL);
        list->SetItemState(3, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        ASSERT_TRUE(page->RunCommand(D::ID_REMOVE));
        EXPECT_EQ(Shown(list), (std::vector<std::string>{"1.0", "1.1"}));
        Next(s);
        EXPECT_EQ(s.CurrentPageId(), kWizPageLocate);
        Next(s);
        Next(s);
        // The key files "App.exe" and "sub\App.exe" share the file name, which the search page
        // proposes without its subfolder. Two steps from Locate lead here, as Registry comes
        // between.
        EXPECT_EQ(GetControlText(Ctrl<wxTextCtrl>(s, kWizPageFileSearch, CProjectWizardFileSearch::IDC_FILE)), "App.exe");
        s.Press(wxID_CANCEL);
    }));
    // Another program reads the copied rows.
    EXPECT_NE(copied.find("<VersionName>1.1</VersionName>"), std::string::npos);
}

// At the default size each column shows its heading whole, in the
// header's font, and the folders column widens to show a long folder of a
// version added; a width the user left (stored) stays as it is, and only
// such a width is kept.
TEST_F(ProjectWizardTest, TheVersionListsDefaultWidthsShowTheirTexts) {
    const std::string folder = Folder("a folder whose name is long enough to be cut", {"App.exe"});
    constexpr int kRoom = 8;  // the margins a cell draws around its text, at the least
    // The run without a stored width comes first. Deleting the key makes sure of that state
    // whatever earlier tests left in the store.
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "a stored width" : "no stored width");
        if (stored) GetSettingsStore().WriteProfileInt("ProjWizVersionList", "Source Folder", 90);
        else GetSettingsStore().DeleteProfileKey("ProjWizVersionList", "Source Folder");
        std::vector<int> widths, needed;
        Drive([&](CProjectWizardPropertySheet& s) {
            for (int i = 0; i < 4; ++i) Next(s);
            ASSERT_EQ(s.CurrentPageId(), kWizPageDefineVersions);
            CVersionListCtrl* list = Versions(s)->GetList();
            ASSERT_EQ(list->GetColumnCount(), 3);
            const wxWindow* header = list->GetHeaderWindow();
            for (int c = 0; c < 3; ++c) {
                wxListItem heading;
                heading.SetMask(wxLIST_MASK_TEXT);
                ASSERT_TRUE(list->GetColumn(c, heading));
                // With a stored width of 90 the folder column is left out, because it may be
                // narrower than its heading; the other two columns are checked in both runs.
                if (!stored || c != 1) {
                    EXPECT_GE(list->GetColumnWidth(c), header->GetTextExtent(heading.GetText()).x + kRoom)
                        << heading.GetText();
                }
            }
            ASSERT_TRUE(AddRow(s, "", folder, "App.exe"));
            Shot(&s, "project-wizard-long-folder");
            // Pushed to a list so that its size tells whether the script got this far. A failed
            // ASSERT above would leave it empty, and the check after the wizard stops before
            // reading element 0.
            widths.push_back(list->GetColumnWidth(1));
            needed.push_back(list->GetTextExtent(ToWx(folder)).x + kRoom);
            s.Press(wxID_CANCEL);
        });
        ASSERT_EQ(widths.size(), 1u);
        if (stored) EXPECT_EQ(widths[0], 90);
        else EXPECT_GE(widths[0], needed[0]);
        // A width the program chose is not kept as the user's: the next
        // wizard fits its own rows again.
        EXPECT_EQ(GetSettingsStore().GetProfileInt("ProjWizVersionList", "Source Folder", 0), stored ? 90 : 0);
    }
}

TEST_F(ProjectWizardTest, RowsFromAnotherProgramsClipboardPaste) {
    const std::string v1 = Folder("v1", {"App.exe"});
    const std::string xml = "<QV20_PROJ_WIZ_VERSIONS><VersionListObject><VersionName>4.0</VersionName>"
                            "<BaseDirectory>" + v1 + "</BaseDirectory><KeyFile>App.exe</KeyFile>"
                            "<Recursive>1</Recursive></VersionListObject></QV20_PROJ_WIZ_VERSIONS>";
    const std::string file = dir.hostPath("rows.xml");
    std::ofstream(file) << xml;
    ASSERT_TRUE(PutFileOnClipboardElsewhere(file));
    EXPECT_FALSE(Drive([&](CProjectWizardPropertySheet& s) {
        for (int i = 0; i < 4; ++i) Next(s);
        CProjectWizardDefineVersions* page = Versions(s);
        // The clipboard belongs to another process, so its contents may not be visible at once;
        // Paste is used as soon as the page enables it. The name 4.0 is free in the empty list and
        // stays as it came.
        EXPECT_TRUE(WaitFor([&] { return page->IsEnabled(CProjectWizardDefineVersions::ID_PASTE); }));
        ASSERT_TRUE(page->RunCommand(CProjectWizardDefineVersions::ID_PASTE));
        EXPECT_EQ(Shown(page->GetList()), (std::vector<std::string>{"4.0"}));
        EXPECT_EQ(Shown(page->GetList(), 2), (std::vector<std::string>{"App.exe"}));
        // Ours again: the other program lets go.
        CWxClipboard mine;
        CopyTextToClipboard(mine, "done", true);
        s.Press(wxID_CANCEL);
    }));
}

TEST_F(ProjectWizardTest, VersionPropertiesRefuseEachFaultInTurn) {
    const std::string v1 = Folder("v1", {"App.exe"});
    // The dialog is tested without the wizard: a model with one row is all it needs, and that row
    // supplies the name that is already taken.
    CProjectWizardModel model;
    model.Versions.Initialize();
    CVersionListObject taken;
    taken.VersionName = "1.0";
    taken.BaseDirectory = v1;
    model.Versions.AddRow(taken);
    struct Case {
        const char* name;
        std::string folder, key;
        const char* message;
        int focus;
    };
    using V = CVersionPropertiesDlg;
    // Each row passes the checks the rows before it failed, which fixes their order: name empty,
    // name taken, folder empty, folder missing, key file empty, key file missing. One message is
    // shown at a time, and focus names the field it concerns.
    const Case cases[] = {
        {"", v1, "App.exe", "Version name cannot be empty.", V::IDC_NAME},
        {"1.0", v1, "App.exe", "Version name is not unique.", V::IDC_NAME},
        {"2.0", "", "App.exe", "Source folder cannot be empty.", V::IDC_FOLDER},
        {"2.0", v1 + "\\missing", "App.exe", "Source folder does not exist.", V::IDC_FOLDER},
        {"2.0", v1, "", "Key file cannot be empty.", V::IDC_KEY_FILE},
        {"2.0", v1, "Other.exe", "Key file does not exist.", V::IDC_KEY_FILE},
    };
    auto* dlg = new CVersionPropertiesDlg(frame, model.BeginAddVersion());
    dlg->InitDialogOnce();
    // 1.0 is in the model, so the next name is proposed.
    EXPECT_EQ(GetControlText(dynamic_cast<wxTextCtrl*>(dlg->FindWindow(V::IDC_NAME))), "1.1");
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(dlg->FindWindow(V::IDC_RECURSIVE))->GetValue());
    // Shown for real and without a modal loop, since the focus checks below need a window on the
    // screen while the test goes on driving it.
    dlg->Show();
    EXPECT_TRUE(WaitFor([&] { return dlg->IsShownOnScreen(); }));
    Shot(dlg, "version-properties");
    for (const Case& c : cases) {
        rec.prompts.clear();
        auto edit = [&](int id) { return dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id)); };
        SetControlText(edit(V::IDC_NAME), c.name);
        SetControlText(edit(V::IDC_FOLDER), c.folder);
        SetControlText(edit(V::IDC_KEY_FILE), c.key);
        EXPECT_FALSE(dlg->TryOk()) << c.message;
        ASSERT_EQ(rec.prompts.size(), 1u) << c.message;
        EXPECT_EQ(rec.prompts[0].text, c.message);
        EXPECT_EQ(rec.prompts[0].caption, "Error");
        EXPECT_TRUE(dlg->IsShown());
        long from = 0, to = 0;
        edit(c.focus)->GetSelection(&from, &to);
        // The whole text of the field at fault must be selected, so that typing replaces it. For
        // an empty field this comes to 0 == 0, and the focus check below carries the proof.
        EXPECT_EQ(to - from, static_cast<long>(edit(c.focus)->GetValue().length())) << c.message;
        EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == edit(c.focus); })) << c.message;
    }
    // Browse: the folder from the picker becomes the folder and the last
    // folder browsed; the key file from the file picker.
    rec.pickerAnswers = {pf::PickerAnswer(false, v1), pf::PickerAnswer(false, v1 + "\\App.exe")};
    dlg->BrowseFolder();
    dlg->BrowseKeyFile();
    EXPECT_EQ(dlg->Fields.SourceFolder, v1);
    EXPECT_EQ(dlg->Fields.LastFolderBrowsed, v1);
    EXPECT_EQ(GetControlText(dynamic_cast<wxTextCtrl*>(dlg->FindWindow(V::IDC_KEY_FILE))), v1 + "\\App.exe");
    ASSERT_EQ(rec.pickers.size(), 2u);
    EXPECT_EQ(rec.pickers[0].title, "Select Folder");
    EXPECT_EQ(rec.pickers[1].filter, "All Files (*.*)|*.*||");
    rec.prompts.clear();
    // The name is still 2.0 from the last case and is unique; folder and key file now come from
    // the pickers. Here the key file is a full path, while the wizard tests pass it relative to
    // the folder.
    EXPECT_TRUE(dlg->TryOk());
    EXPECT_TRUE(rec.prompts.empty());
    dlg->Destroy();
    PumpUi();
}

TEST_F(ProjectWizardTest, FileNewFinishedWithVersionsGivesTheirTabs) {
    const std::string v1 = Folder("old", {"App.exe", "data/one.txt"});
    const std::string v2 = Folder("new", {"App.exe", "data/two.txt"});
    // Tabs and versions agree before the wizard runs, so the two tabs found afterwards are the
    // result of the new project.
    EXPECT_EQ(TabLabels().size(), Doc().Versions.size());
    Drive(
        [&](CProjectWizardPropertySheet& s) {
            for (int i = 0; i < 4; ++i) Next(s);
            ASSERT_TRUE(AddRow(s, "1.0", v1, "App.exe"));
            ASSERT_TRUE(AddRow(s, "2.0", v2, "App.exe"));
            // Four steps are needed from Define Versions over Locate, Registry and File Search;
            // the limit of six keeps a wrong route from looping. The list is not empty, so no
            // question comes up and no answer is queued.
            for (int i = 0; i < 6 && s.CurrentPageId() != kWizPageOptions; ++i) Next(s);
            ASSERT_EQ(s.CurrentPageId(), kWizPageOptions);
            Shot(&s, "project-wizard-options");
            Next(s);
        },
        [&] {
            frame->RunCommand(cmd::FileNew);
            // RunCommand does not report how the wizard ended, so this value says nothing and
            // Drive's result is not checked.
            return true;
        });
    EXPECT_EQ(TabLabels(), (std::vector<std::string>{"1.0", "2.0"}));
    ASSERT_EQ(Doc().Versions.size(), 2u);
    // The document keeps its folders with a closing backslash, though the row was entered without
    // one.
    EXPECT_EQ(Doc().Versions[1]->BaseDir, v2 + "\\");
    // The key file first and marked; recursive rows bring the subfolders.
    ASSERT_FALSE(Doc().Versions[1]->Files.empty());
    EXPECT_EQ(Doc().Versions[1]->Files.front()->FileName, "App.exe");
    EXPECT_EQ(Doc().Versions[1]->Files.front()->Key, 1);
    bool two = false;
    // The file lies in the data subfolder and exists only in the new version, so finding it proves
    // that subfolders were searched.
    for (const auto& f : Doc().Versions[1]->Files) two = two || f->FileName == "two.txt";
    EXPECT_TRUE(two);
    // The finished wizard is the starting point of the project: nothing it did can be undone.
    EXPECT_FALSE(Doc().CanUndo());
}

TEST_F(ProjectWizardTest, ADamagedSidePictureLeavesTheStripEmpty) {
    // A program folder of the test: a damaged picture, no sample screen.
    const std::string program = dir.winPath("program");
    ASSERT_TRUE(CreateDirectoryPath(program + "\\Data"));
    std::ofstream(dir.hostPath("program/Data/wiz.jpi")) << "not a picture";
    // Kept so that the folder can be put back from inside the second run.
    const std::string saved = Doc().Paths.ProgramFolder;
    std::vector<bool> pictures;
    bool previewEmpty = false;
    EXPECT_FALSE(Drive([&](CProjectWizardPropertySheet& s) {
        // The real picture on the pages made with the program's folder.
        pictures.push_back(s.PageById(kWizPageGeneralInfo)->GetPicture()->HasPicture());
        s.Press(wxID_CANCEL);
    }));
    // Changed between the runs, because each run makes its pages anew and the picture is looked up
    // then.
    Doc().Paths.ProgramFolder = program;
    EXPECT_FALSE(Drive([&](CProjectWizardPropertySheet& s) {
        pictures.push_back(s.PageById(kWizPageGeneralInfo)->GetPicture()->HasPicture());
        Shot(&s, "project-wizard-general-no-picture");
        for (int i = 0; i < 3; ++i) Next(s);
        auto* page = dynamic_cast<CProjectWizardThemePage*>(s.PageById(kWizPageTheme));
        // No sample: the list fills, the thumbnail stays empty.
        EXPECT_EQ(page->GetList()->GetCount(), 2u);
        EXPECT_FALSE(page->GetSample());
        previewEmpty = page->GetPreview()->Current() == nullptr;
        // Going on from the theme page still works without a sample, so the missing files do not
        // block the wizard.
        Next(s);
        EXPECT_EQ(s.CurrentPageId(), kWizPageDefineVersions);
        // The new project of Cancel reads the program's own defaults.
        Doc().Paths.ProgramFolder = saved;
        s.Press(wxID_CANCEL);
    }));
    // The first run shows that the strip can load a picture at all; without it an empty strip in
    // the second run would prove nothing.
    EXPECT_EQ(pictures, (std::vector<bool>{true, false}));
    EXPECT_TRUE(previewEmpty);
}

} // namespace
