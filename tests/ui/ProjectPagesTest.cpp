// The project pages of scripting: session variables, advanced options and
// the global include scripts with their dialogs, hosted in a sheet, with
// recorded prompts, pickers and dialog services.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"

#include "tests/ui/GtkAccess.h"

#include "controls/CommandItemIds.h"
#include "controls/ui/DialogServices.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiApplication.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "document/DocumentTestSupport.h"
#include "platform/Process.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "project/ui/BuildConfigWindows.h"
#include "scripting/ui/AdvancedOptionsPage.h"
#include "scripting/ui/GlobalIncludesScriptFilesPage.h"
#include "scripting/ui/SessionVariablesPage.h"

#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace qv::platform;
using namespace qvtest;

namespace {

// Whether a child of this process runs the program (a script: its command
// line names it). A child that has ended has no command line left.
bool ChildRuns(const std::string& program) {
    // Kept as text because the parent id is read from the stat line as text too.
    const std::string self = std::to_string(getpid());
    // With an error code, a /proc that cannot be opened gives an empty loop and so the answer
    // false, instead of an exception when the iterator is made.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        // Of the entries in /proc, those named by digits alone are processes; the rest are
        // skipped.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const std::string stat = ReadHostFile("/proc/" + pid + "/stat");
        // The last closing bracket ends the name, whatever the name contains. For "12 (a) b) S 7"
        // the rest is " S 7", which gives the state "S" and the parent "7".
        const size_t close = stat.rfind(')');
        // A text without a bracket has no fields to read. An empty one, for example, is passed
        // over.
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state, parent;
        rest >> state >> parent;
        if (parent != self) continue;
        // For a script the command line begins with its interpreter and names the script after
        // that, so the path is looked for anywhere in the text and not just at its start.
        if (ReadHostFile("/proc/" + pid + "/cmdline").find(program) != std::string::npos) return true;
    }
    return false;
}

// Answers the pages' dialog requests without opening a window. It notes what the page proposed,
// then either acts as a cancelled dialog, when ok is false, or writes the prepared answers into
// the caller's variables. A test sets the answers before it presses the button and reads the notes
// afterwards.
struct RecordingDialogs : CStandInDialogServices {
    struct Edit {
        SessionVariableMode mode;
        std::string name, value;
    };
    std::vector<Edit> edits;
    std::vector<std::string> references;
    bool ok = true;
    std::string name, value, reference;

    bool EditSessionVariable(wxWindow*, SessionVariableMode mode, std::string& n, std::string& v) override {
        // Noted before anything is written: n and v refer to the caller's variables, and the
        // proposals would be lost once the answers are stored in them.
        edits.push_back({mode, n, v});
        // A cancelled dialog leaves the caller's values as they were. The request is still in the
        // notes, so a test can count it.
        if (!ok) return false;
        n = name;
        v = value;
        return true;
    }
    bool InsertFileReference(wxWindow*, std::string& r) override {
        references.push_back(r);
        if (!ok) return false;
        r = reference;
        return true;
    }
};

// Hosts one page in a real property sheet and puts the recording dialogs in place of the
// application's. Derived fixtures call this SetUp first, build their page on the sheet's book
// control and pass it to Host.
class ProjectPagesTest : public UiTest {
protected:
    void SetUp() override {
        // The program folder shows the build's pictures.
        symlink((std::string(QV_BIN_DIR) + "/ui").c_str(), folders.tmp.hostPath("program/ui").c_str());
        symlink((std::string(QV_BIN_DIR) + "/Data").c_str(), folders.tmp.hostPath("program/Data").c_str());
        auto owned = std::make_unique<RecordingDialogs>();
        // Ownership passes to the application in the next statement. This plain pointer is kept so
        // that tests can set answers, and it may be used until TearDown replaces the services.
        dialogs = owned.get();
        CUiApplication::Get()->SetDialogServices(std::move(owned));
    }
    void TearDown() override {
        // The sheet goes first and its pending events are handled while the recording services are
        // still installed, so a page that closes can still reach them. The pointer is null when a
        // test has already destroyed the sheet itself.
        if (sheet) sheet->Destroy();
        PumpUi();
        CUiApplication::Get()->SetDialogServices(nullptr);
        UiTest::TearDown();
    }
    template <class Page>
    Page* Host(Page* page, const char* title) {
        // Adds, lays out and shows the sheet before it returns, since the tests look at focus,
        // column widths and in-place editors. The page comes back unchanged, so a caller can
        // create, host and store it in one expression.
        sheet->AddSheetPage(page, title);
        sheet->LayoutSheet();
        sheet->Show();
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(WaitFor([&] { return sheet->IsShownOnScreen(); }));
        PumpUi();
        return page;
    }
    std::vector<std::string> PromptTexts() const { return folders.PromptTexts(); }
    // Sends the button's event straight to its handlers instead of moving the mouse. The handling
    // is over when this returns, so the tests can check the outcome on the next line.
    static void Click(wxWindow* button) {
        wxCommandEvent e(wxEVT_BUTTON, button->GetId());
        e.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(e);
    }

    doctest::DocumentFolders folders{false};
    // Bound to a member of folders, so folders has to stay declared above it.
    RecordingServices& rec = folders.services;
    RecordingDialogs* dialogs = nullptr;
    // Created with the fixture's members, so it exists before any SetUp runs and pages can be
    // built on it there. TearDown removes it with Destroy, as wx expects for top-level windows.
    CQXResizePropSheet* sheet = new CQXResizePropSheet("Project Settings", nullptr);
};

// ---- Session variables --------------------------------------------------------

class SessionVariablesPageTest : public ProjectPagesTest {
protected:
    void SetUp() override {
        ProjectPagesTest::SetUp();
        // One variable of each type. The blanks around "Widget" are there to show that the grid
        // displays the trimmed value.
        vars.Add(std::make_unique<CSessionVar>("%ProductName%", " Widget ", CSessionVar::kTypeProduct));
        vars.Add(std::make_unique<CSessionVar>("%AppFolder%", "C:\\x", CSessionVar::kTypeBuiltin));
        vars.Add(std::make_unique<CSessionVar>("%Mine%", "one", CSessionVar::kTypeCustom));
        page = Host(new CGenDesignSessionVariablesPg(sheet->GetBookCtrl(), &vars), "Session Variables");
    }
    bool RemoveOn() const { return page->GetButton(CGenDesignSessionVariablesPg::IDC_REMOVE)->IsEnabled(); }
    bool RenameOn() const { return page->GetButton(CGenDesignSessionVariablesPg::IDC_RENAME)->IsEnabled(); }
    // Walks every kind of row, categories included. A category has no value, so it reads as its
    // label with nothing after the equals sign, such as "Custom=".
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (auto it = page->GetGrid()->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            out.push_back((*it)->GetLabel().utf8_string() + "=" + (*it)->GetValueAsString().utf8_string());
        return out;
    }

    // The page works on this object through a pointer. That holds because TearDown destroys the
    // sheet, and the page with it, before the fixture's members go.
    CSessionVarManager vars;
    CGenDesignSessionVariablesPg* page = nullptr;
};

TEST_F(SessionVariablesPageTest, TheGridShowsProductAndCustomVariablesAndEditsValuesInPlace) {
    // Two of the three variables appear: the built-in %AppFolder% gets no row, and no category
    // either.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Product Information=", "%ProductName%=Widget", "Custom=",
                                                  "%Mine%=one"}));
    EXPECT_EQ(page->GetGrid()->GetId(), 9999);
    EXPECT_FALSE(page->FindWindow(CGenDesignSessionVariablesPg::IDC_PLACEHOLDER)->IsShown());
    EXPECT_FALSE(RemoveOn());
    EXPECT_FALSE(RenameOn());
    Shot(sheet, "session_variables");

    // The value's editor writes the variable.
    ASSERT_TRUE(page->SelectCaption("%Mine%"));
    wxPGProperty* row = page->GetGrid()->GetSelection();
    // Selecting with the focus argument set brings up the row's in-place editor, which the next
    // line fetches as a text control.
    ASSERT_TRUE(page->GetGrid()->SelectProperty(row, true));
    auto* editor = dynamic_cast<wxTextCtrl*>(page->GetGrid()->GetEditorControl());
    ASSERT_NE(editor, nullptr);
    editor->SetValue("  typed");
    // Committing stores the text exactly as typed, so both leading blanks are still in the
    // variable. Trimming is left to LeavePage.
    page->GetGrid()->CommitChangesFromEditor();
    EXPECT_EQ(vars.Find("%Mine%")->Value, "  typed");
    // Leaving the page trims it.
    EXPECT_TRUE(page->LeavePage());
    EXPECT_EQ(vars.Find("%Mine%")->Value, "typed");
    // Also a value still in its editor.
    ASSERT_TRUE(page->GetGrid()->SelectProperty(row, true));
    editor = dynamic_cast<wxTextCtrl*>(page->GetGrid()->GetEditorControl());
    ASSERT_NE(editor, nullptr);
    editor->SetValue(" again\t");
    // No commit comes first this time. LeavePage itself has to take the text out of the open
    // editor and then trim it, which turns " again\t" into "again".
    EXPECT_TRUE(page->LeavePage());
    EXPECT_EQ(vars.Find("%Mine%")->Value, "again");

    // F1 shows the page's topic.
    ScopedHelpTopics topics({"SESSION_VARIABLES"});
    wxKeyEvent f1(wxEVT_CHAR_HOOK);
    f1.m_keyCode = WXK_F1;
    page->GetEventHandler()->ProcessEvent(f1);
    ASSERT_EQ(rec.helpRequests.size(), 1u);
    EXPECT_EQ(rec.helpRequests[0].displayText, ScopedHelpTopics::DisplayTextOf("SESSION_VARIABLES"));
}

TEST_F(SessionVariablesPageTest, ButtonsAddRemoveAndRenameCustomVariables) {
    // Selecting a product row disables the buttons; a custom row and then
    // a category leaves them on, and Remove then names the category.
    page->SelectCaption("%ProductName%");
    // The product row can be neither removed nor renamed, although the value of such a row is
    // shown in the same grid.
    EXPECT_FALSE(RemoveOn());
    page->SelectCaption("%Mine%");
    EXPECT_TRUE(RemoveOn());
    EXPECT_TRUE(RenameOn());
    page->SelectCaption("Custom");
    EXPECT_TRUE(RemoveOn());
    Click(page->GetButton(CGenDesignSessionVariablesPg::IDC_REMOVE));
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"Categories cannot be removed."});
    EXPECT_EQ(vars.GetCount(), 3u);

    // Add proposes a name and a value; the entered ones are stored trimmed.
    dialogs->name = " %New% ";
    dialogs->value = " v ";
    Click(page->GetButton(CGenDesignSessionVariablesPg::IDC_ADD));
    // An ASSERT, because the next lines read the first request. They check the page's proposals,
    // which were noted before the prepared answers replaced them.
    ASSERT_EQ(dialogs->edits.size(), 1u);
    EXPECT_EQ(dialogs->edits[0].mode, IDialogServices::SessionVariableMode::SessionVariable);
    EXPECT_EQ(dialogs->edits[0].name, "%CustomVar%");
    EXPECT_EQ(dialogs->edits[0].value, "Value");
    ASSERT_EQ(vars.GetCount(), 4u);
    // The three variables from SetUp take places 0 to 2, so an added one is found at 3. " %New% "
    // is stored without its blanks.
    EXPECT_EQ(vars.GetList()[3]->Name, "%New%");
    EXPECT_EQ(page->SelectedCaption(), std::optional<std::string>("%New%"));
    EXPECT_TRUE(RemoveOn());
    // The same name again, and a cancelled dialog: nothing added.
    dialogs->name = "%New%";
    // The dialog accepts here, so the page itself has to notice the duplicate. The next click is
    // cancelled and adds no prompt, which is why the last recorded one is still about the
    // duplicate.
    Click(page->GetButton(CGenDesignSessionVariablesPg::IDC_ADD));
    dialogs->ok = false;
    Click(page->GetButton(CGenDesignSessionVariablesPg::IDC_ADD));
    EXPECT_EQ(vars.GetCount(), 4u);
    EXPECT_EQ(PromptTexts().back(), "That session variable already exists.");
    EXPECT_EQ(rec.prompts.back().caption, "Cannot Add Item");

    // Rename through its dialog; the new name is trimmed.
    page->SelectCaption("%New%");
    // The first argument opens the dialog, the second stands in for the user: it works on the open
    // dialog, and the id it returns is the button the dialog ends with.
    wxTEST_DIALOG(Click(page->GetButton(CGenDesignSessionVariablesPg::IDC_RENAME)),
                  ExpectModalRun<CRenameSessionVarDlg>([](CRenameSessionVarDlg* dlg) {
                      EXPECT_EQ(dlg->GetNameEdit()->GetValue(), "%New%");
                      EXPECT_EQ(dlg->GetTitle(), "Rename Session Variable");
                      dlg->GetNameEdit()->SetValue("  %Renamed%\t");
                      return wxID_OK;
                  }));
    EXPECT_EQ(vars.GetList()[3]->Name, "%Renamed%");
    {
        // The same dialog is now run in a real modal loop for a picture. ShowModal blocks, so the
        // timer is started before it, and its function ends the loop. Being declared after the
        // dialog, the timer is also destroyed before it.
        CRenameSessionVarDlg shown(page, "%Renamed%");
        FunctionTimer close([&] {
            Shot(&shown, "rename_session_variable");
            shown.EndModal(wxID_CANCEL);
        });
        close.StartOnce(500);
        EXPECT_EQ(shown.ShowModal(), wxID_CANCEL);
    }
    const std::vector<std::string> labels = Labels();
    // Renaming has to keep the value: the variable added as " v " now reads "%Renamed%=v".
    EXPECT_NE(std::find(labels.begin(), labels.end(), "%Renamed%=v"), labels.end());
    // Renaming to another's name is refused.
    page->SelectCaption("%Renamed%");
    wxTEST_DIALOG(Click(page->GetButton(CGenDesignSessionVariablesPg::IDC_RENAME)),
                  ExpectModalRun<CRenameSessionVarDlg>([](CRenameSessionVarDlg* dlg) {
                      dlg->GetNameEdit()->SetValue("%Mine%");
                      return wxID_OK;
                  }));
    // The dialog was closed with OK, so it is the page that turned the name down: "%Mine%" belongs
    // to another variable and this one keeps its own.
    EXPECT_EQ(vars.GetList()[3]->Name, "%Renamed%");

    // Remove takes the selected custom variable without asking.
    page->SelectCaption("%Renamed%");
    // Counted before the click, so that an equal number afterwards shows that no question was
    // asked.
    const size_t prompts = rec.prompts.size();
    Click(page->GetButton(CGenDesignSessionVariablesPg::IDC_REMOVE));
    EXPECT_EQ(vars.GetCount(), 3u);
    EXPECT_EQ(vars.Find("%Renamed%"), nullptr);
    EXPECT_EQ(rec.prompts.size(), prompts);
    EXPECT_FALSE(RemoveOn());
}

// ---- Advanced options ---------------------------------------------------------

class AdvancedOptionsPageTest : public ProjectPagesTest {
protected:
    // The options are filled in before the page is hosted, so the controls start out showing them.
    // Two values are unfit on purpose: the icon path ends in a backslash and the log name has no
    // folder. The tests need both for the refusals on leaving.
    void SetUp() override {
        ProjectPagesTest::SetUp();
        page = new CGenDesignOptions(sheet->GetBookCtrl());
        page->Options.CreateLogFile = 1;
        page->Options.LogFileName = "patch.txt";
        page->Options.WriteMode = 1;
        page->Options.ActionDetailLevel = 2;
        page->Options.IconPath = "C:\\Icons\\";
        Host(page, "Advanced");
    }
    wxWindow* Item(int id) const { return page->FindWindow(id); }
    // Setting a check box from code sends no event, so the event is made by hand. Without it the
    // page would not hear of the change, and the controls that depend on the box would keep their
    // state.
    void Toggle(int id) {
        auto* check = static_cast<wxCheckBox*>(Item(id));
        check->SetValue(!check->GetValue());
        wxCommandEvent e(wxEVT_CHECKBOX, id);
        e.SetEventObject(check);
        e.SetInt(check->GetValue());
        check->GetEventHandler()->ProcessEvent(e);
    }
    // Does for a radio button what Toggle does for a check box: sets it, then sends the event that
    // wx leaves out when the change comes from code.
    void Choose(int id) {
        auto* radio = static_cast<wxRadioButton*>(Item(id));
        radio->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, id);
        e.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(e);
    }
    CGenDesignOptions* page = nullptr;
};

TEST_F(AdvancedOptionsPageTest, ControlsFollowTheirChecksAndLeavingChecksThePaths) {
    using P = CGenDesignOptions;
    Shot(sheet, "advanced");
    // These depend on boxes that start unchecked and so are off. The log controls are on because
    // SetUp switched the log file on.
    EXPECT_FALSE(Item(P::IDC_ICON_PATH)->IsEnabled());
    EXPECT_FALSE(Item(P::IDC_BROWSE)->IsEnabled());
    EXPECT_FALSE(Item(P::IDC_BACKUP_FOLDER)->IsEnabled());
    EXPECT_FALSE(Item(P::IDC_START_SILENT)->IsEnabled());
    for (int id : {P::IDC_LOG_NAME, P::IDC_LOG_LABEL, P::IDC_APPEND, P::IDC_DETAIL}) EXPECT_TRUE(Item(id)->IsEnabled()) << id;
    EXPECT_TRUE(static_cast<wxRadioButton*>(Item(P::IDC_OVERWRITE))->GetValue());
    EXPECT_TRUE(static_cast<wxRadioButton*>(Item(P::IDC_REQUIRE_ADMIN))->GetValue());

    Toggle(P::IDC_CUSTOM_ICON);
    Toggle(P::IDC_ENABLE_SILENT);
    Toggle(P::IDC_BACKUP);
    EXPECT_TRUE(Item(P::IDC_ICON_PATH)->IsEnabled());
    EXPECT_TRUE(Item(P::IDC_BROWSE)->IsEnabled());
    EXPECT_TRUE(Item(P::IDC_START_SILENT)->IsEnabled());
    EXPECT_TRUE(Item(P::IDC_BACKUP_FOLDER)->IsEnabled());
    // Switched off and, a few lines below, on again, so that the log name counts once more when
    // the page is left.
    Toggle(P::IDC_CREATE_LOG);
    EXPECT_FALSE(Item(P::IDC_LOG_NAME)->IsEnabled());
    EXPECT_FALSE(Item(P::IDC_DETAIL)->IsEnabled());
    Toggle(P::IDC_CREATE_LOG);

    // The icon path first, then the log name; the focus goes to the field.
    EXPECT_FALSE(page->LeavePage());
    // Both fields are wrong at this point but one prompt appears: the checks stop at the first
    // refusal, and the log name is reported just after the icon path has been put right.
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"Icon path cannot end in a slash (\"\\\")."});
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == Item(P::IDC_ICON_PATH); }));
    static_cast<wxTextCtrl*>(Item(P::IDC_ICON_PATH))->ChangeValue("%TempLaunchFolder%\\app.ico");
    EXPECT_FALSE(page->LeavePage());
    EXPECT_EQ(PromptTexts().back(), "Your log file name must specify a full path, such as: "
                                    "'%WindowsFolder%\\%ProductName% Patch Log.txt.'");
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == Item(P::IDC_LOG_NAME); }));
    static_cast<wxTextCtrl*>(Item(P::IDC_LOG_NAME))->ChangeValue("%WindowsFolder%\\log.txt");
    EXPECT_TRUE(page->LeavePage());
    // After a successful leave the options hold what the controls show. The icon switch, which
    // SetUp did not set, is on because of the toggle above.
    EXPECT_EQ(page->Options.IconPath, "%TempLaunchFolder%\\app.ico");
    EXPECT_EQ(page->Options.UseCustomIcon, 1);
    EXPECT_EQ(page->Options.WriteMode, 1);
    EXPECT_EQ(page->Options.ActionDetailLevel, 2);

    // Browse asks the file reference dialog and writes its answer back.
    dialogs->reference = "%TempLaunchFolder%\\patch.ico";
    Click(Item(P::IDC_BROWSE));
    // The dialog was offered the text in the field at that moment, and the field then takes the
    // prepared answer.
    EXPECT_EQ(dialogs->references, std::vector<std::string>{"%TempLaunchFolder%\\app.ico"});
    EXPECT_EQ(static_cast<wxTextCtrl*>(Item(P::IDC_ICON_PATH))->GetValue(), "%TempLaunchFolder%\\patch.ico");
    EXPECT_EQ(CAdvancedOptionsModel::IconReference().addFileFilter, "Icon Files (*.ico)|*.ico||");
}

TEST_F(AdvancedOptionsPageTest, ThePrivilegeQuestionOpensTheHelpOnYesAndKeepsTheChoice) {
    using P = CGenDesignOptions;
    ScopedHelpTopics topics({"WINDOWS_VISTA", "ADVANCED"});
    // One answer for each of the two questions: Yes for the first choice, which opens the help
    // topic, and No for the second, which must not.
    rec.answers = {kIdYes, kIdNo};
    Choose(P::IDC_AS_INVOKER);
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].caption, "Notice");
    EXPECT_EQ(rec.prompts[0].buttons, PromptButtons::YesNo);
    ASSERT_EQ(rec.helpRequests.size(), 1u);
    EXPECT_EQ(rec.helpRequests[0].displayText, ScopedHelpTopics::DisplayTextOf("WINDOWS_VISTA"));
    Choose(P::IDC_HIGHEST);
    // A second question but still one help request. The answer decides about the help alone; the
    // choice stands after No as well, as the level read back below shows.
    EXPECT_EQ(rec.prompts.size(), 2u);
    EXPECT_EQ(rec.helpRequests.size(), 1u);
    // Copies the controls into Options without the path checks that leaving runs, so the chosen
    // level can be read here.
    page->ReadControls();
    EXPECT_EQ(page->Options.PrivilegeLevel, 1);
    // The default asks nothing.
    Choose(P::IDC_REQUIRE_ADMIN);
    EXPECT_EQ(rec.prompts.size(), 2u);
    page->ReadControls();
    EXPECT_EQ(page->Options.PrivilegeLevel, 2);
    // The page's own help.
    wxCommandEvent help(wxEVT_BUTTON, wxID_HELP);
    // The event is sent to the page itself, so the test needs no help button to press.
    page->GetEventHandler()->ProcessEvent(help);
    ASSERT_EQ(rec.helpRequests.size(), 2u);
    EXPECT_EQ(rec.helpRequests[1].displayText, ScopedHelpTopics::DisplayTextOf("ADVANCED"));
}

// ---- Global include scripts ---------------------------------------------------

class IncludeScriptsPageTest : public ProjectPagesTest {
protected:
    // Builds a list of four rows: the default script at 0 and a, b and c at 1 to 3. The tests
    // address rows by these numbers. Just the row of a gets named configurations, so it can be
    // told from the rest.
    void SetUp() override {
        ProjectPagesTest::SetUp();
        doc = std::make_unique<CDesignDoc>();
        rec.prompts.clear();  // the document's own, of a program folder without languages
        doc->GlobalIncludes.AddDefaultScript();
        for (const char* name : {"C:\\Scripts\\a.lua", "C:\\Scripts\\b.lua", "C:\\Scripts\\c.lua"}) {
            auto r = std::make_unique<CGlobalIncludeLuaFile>();
            r->Filename = name;
            doc->GlobalIncludes.Files.push_back(std::move(r));
        }
        doc->GlobalIncludes.Files[1]->BuildConfigs = {"Debug", "Release"};
        page = Host(new CGlobalIncludesScriptFilesPage(sheet->GetBookCtrl(), doc.get()), "Includes");
        list = page->GetList();
    }
    // The page holds a pointer to the document, so the base class has to destroy the sheet before
    // the document goes. The sheet pointer is cleared as well, since its window no longer exists.
    void TearDown() override {
        ProjectPagesTest::TearDown();
        sheet = nullptr;
        doc.reset();
    }
    // Puts the list into a known state: selection and focus are taken from every row before the
    // wanted ones are set. With the default focus of -1 no row gets the focus. The buttons are
    // updated by an explicit call at the end, so that they match the new selection.
    void Select(std::initializer_list<int> rows, int focus = -1) {
        for (long r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        for (int r : rows) list->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        if (focus >= 0) list->SetItemState(focus, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        page->UpdateButtons();
    }
    std::vector<long> WindowSelection() const {
        std::vector<long> out;
        // GetNextItem looks behind the row it is given, so -1 starts at the top, and a result
        // below zero ends the loop. The rows come out in rising order.
        for (long r = -1; (r = list->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;) out.push_back(r);
        return out;
    }
    // Takes the names from the list window and not from the document, so a test notices when the
    // two drift apart.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (long r = 0; r < list->GetItemCount(); ++r) out.push_back(list->GetItemText(r, 0).utf8_string());
        return out;
    }
    bool On(int id) const { return page->GetButton(id)->IsEnabled(); }

    std::unique_ptr<CDesignDoc> doc;
    CGlobalIncludesScriptFilesPage* page = nullptr;
    CIncludeScriptListCtrl* list = nullptr;
    static constexpr const char* kDefault = "#QVDIR#\\Includes\\Scripts\\_Global_Functions.lua";
};

TEST_F(IncludeScriptsPageTest, OpensOnTheListWithUndoOffAndKeepsItsWidths) {
    using P = CGlobalIncludesScriptFilesPage;
    EXPECT_EQ(Shown(), (std::vector<std::string>{kDefault, "C:\\Scripts\\a.lua", "C:\\Scripts\\b.lua", "C:\\Scripts\\c.lua"}));
    EXPECT_EQ(list->GetItemText(0, 1), "All");
    EXPECT_EQ(list->GetItemText(1, 1), "Debug,Release");
    EXPECT_EQ(list->GetColumnWidth(0), 406);
    // The second column's 108 pixels grow to show its whole heading.
    EXPECT_GE(list->GetColumnWidth(1), 108);
    // The heading's width depends on the font, so it is measured here and compared with 16 pixels
    // added.
    EXPECT_GE(list->GetColumnWidth(1), list->GetHeaderWindow()->GetTextExtent("Build Configurations").x + 16);
    for (int id : {P::IDC_REMOVE, P::IDC_EDIT, P::IDC_UP, P::IDC_DOWN, P::IDC_EDIT_SCRIPTS}) EXPECT_FALSE(On(id)) << id;
    // The first row alone: there is nothing above it, so Up stays off while Down is on.
    Select({0}, 0);
    EXPECT_TRUE(On(P::IDC_EDIT));
    EXPECT_FALSE(On(P::IDC_UP));
    EXPECT_TRUE(On(P::IDC_DOWN));
    Shot(sheet, "include_scripts");

    // Undo needs a change first; the menu says so too.
    auto menu = page->BuildContextMenu();
    EXPECT_FALSE(menu->IsEnabled(ItemIdOfCommand(P::ID_UNDO)));
    EXPECT_EQ(menu->GetLabel(ItemIdOfCommand(P::ID_MOVE_DOWN)), "Move Dow&n\tAlt+Down");
    // A command that the menu shows as disabled has to be refused when it is run directly, and
    // RunCommand reports that with false.
    EXPECT_FALSE(page->RunCommand(P::ID_UNDO));
    // The default script moves from row 0 to row 1. Undo has to bring it back to 0, and after that
    // Redo is on offer.
    EXPECT_TRUE(page->RunCommand(P::ID_MOVE_DOWN));
    EXPECT_EQ(Shown()[1], kDefault);
    EXPECT_TRUE(page->BuildContextMenu()->IsEnabled(ItemIdOfCommand(P::ID_UNDO)));
    EXPECT_TRUE(page->RunCommand(P::ID_UNDO));
    EXPECT_EQ(Shown()[0], kDefault);
    EXPECT_TRUE(page->BuildContextMenu()->IsEnabled(ItemIdOfCommand(P::ID_REDO)));

    // The widths go to the settings at the end.
    list->SetColumnWidth(0, 300);
    // Read back instead of being set, because the second column grows with its heading and has no
    // fixed number to expect.
    const int second = list->GetColumnWidth(1);
    // The widths are stored as the list goes away, so the sheet is destroyed here and the events
    // are pumped before the settings are read. Clearing the pointer keeps TearDown from destroying
    // it a second time.
    sheet->Destroy();
    sheet = nullptr;
    PumpUi();
    EXPECT_EQ(GetSettingsStore().GetProfileInt("LuaIncludesList", "Filename", 0), 300);
    EXPECT_EQ(GetSettingsStore().GetProfileInt("LuaIncludesList", "Build Configurations", 0), second);
}

TEST_F(IncludeScriptsPageTest, LeavingIsRefusedWithBothDuplicateRowsSelected) {
    // Becomes the same path as row 1 in other letter case, which has to count as a duplicate. It
    // is written into the document directly, so the list is rebuilt to show it.
    doc->GlobalIncludes.Files[3]->Filename = "c:\\SCRIPTS\\A.LUA";
    list->RebuildItems();
    // Row 2 is not one of the duplicates, so the selection of 1 and 3 found afterwards must come
    // from the refusal.
    Select({2});
    EXPECT_FALSE(page->LeavePage());
    EXPECT_EQ(WindowSelection(), (std::vector<long>{1, 3}));
    EXPECT_EQ(rec.prompts.back().caption, "Duplicates Are Not Allowed");
    // The list control draws its rows in a window of its own, and the focus may rest on either of
    // the two.
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == list || wxWindow::FindFocus() == list->GetRowsWindow(); }));
    // The list is not rebuilt this time: the check on leaving looks at the document's entries, so
    // correcting them is enough.
    doc->GlobalIncludes.Files[3]->Filename = "C:\\Scripts\\d.lua";
    EXPECT_TRUE(page->LeavePage());
}

TEST_F(IncludeScriptsPageTest, ThreeRowsCopiedArePastedAtTheSecondRow) {
    using P = CGlobalIncludesScriptFilesPage;
    Select({1, 2, 3});
    ASSERT_TRUE(page->RunCommand(P::ID_COPY));
    const std::string copied = ReadClipboardElsewhere();
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // text begins with the marker.
    EXPECT_EQ(copied.rfind("<KLN7_CB_INCLUDE_FILES>", 0), 0u) << copied;
    EXPECT_NE(copied.find("C:\\Scripts\\c.lua"), std::string::npos);
    EXPECT_TRUE(page->BuildContextMenu()->IsEnabled(ItemIdOfCommand(P::ID_PASTE)));

    // The pasted rows go in before the selected one. With row 1 selected, the copies take rows 1
    // to 3 and the first a, b and c move down to 4 to 6.
    Select({1}, 1);
    ASSERT_TRUE(page->RunCommand(P::ID_PASTE));
    EXPECT_EQ(Shown(), (std::vector<std::string>{kDefault, "C:\\Scripts\\a.lua", "C:\\Scripts\\b.lua",
                                                 "C:\\Scripts\\c.lua", "C:\\Scripts\\a.lua", "C:\\Scripts\\b.lua",
                                                 "C:\\Scripts\\c.lua"}));
    EXPECT_EQ(WindowSelection(), (std::vector<long>{1, 2, 3}));
    // Pasting accepts repeated names, even though leaving the page would refuse them.
    EXPECT_EQ(doc->GlobalIncludes.Files.size(), 7u);
    // Row 1 is now the pasted copy, so its configurations have made the trip through the
    // clipboard.
    EXPECT_EQ(doc->GlobalIncludes.Files[1]->BuildConfigs, (ConfigNameSet{"Debug", "Release"}));

    // Cut asks about nothing here and removes them again.
    ASSERT_TRUE(page->RunCommand(P::ID_CUT));
    // The pasted rows are still selected, so the cut takes those three and leaves the first four.
    // The default script in row 0 is not among them, which is why no question comes up.
    EXPECT_EQ(doc->GlobalIncludes.Files.size(), 4u);
    EXPECT_TRUE(rec.prompts.empty());
}

TEST_F(IncludeScriptsPageTest, RemovingTheDefaultScriptAsksAndNoKeepsEveryRow) {
    using P = CGlobalIncludesScriptFilesPage;
    // Selects the default script together with an ordinary one, to show that the answer covers the
    // whole selection. After No, b stays too, although b alone is not what the question is about.
    Select({0, 2});
    rec.answers = {kIdNo};
    Click(page->GetButton(P::IDC_REMOVE));
    EXPECT_EQ(doc->GlobalIncludes.Files.size(), 4u);
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].caption, "Confirm");
    rec.answers.push_back(kIdYes);
    // Selected again so that the second attempt starts from the same two rows whatever the refusal
    // did to the selection.
    Select({0, 2});
    Click(page->GetButton(P::IDC_REMOVE));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"C:\\Scripts\\a.lua", "C:\\Scripts\\c.lua"}));
}

TEST_F(IncludeScriptsPageTest, EditScriptsStartsTheEditorOnceWithOneArgumentPerRow) {
    using P = CGlobalIncludesScriptFilesPage;
    const std::string program = folders.tmp.hostPath("program/QXScriptEditor.exe");
    const std::string out = folders.tmp.hostPath("editor-args.txt");
    // A shell script takes the editor's place. It writes one line for each argument and then adds
    // "run" to a second file, so the first file shows how the arguments were split and the second
    // how often the program was started.
    ASSERT_TRUE(WriteHostFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + out +
                                           "'\necho run >> '" + out + ".runs'\n"));
    // The file has to be executable, as it is started like a program.
    chmod(program.c_str(), 0755);
    // Blanks and quotation marks in one name: the path must still arrive as a single argument,
    // which means a single line in the output.
    doc->GlobalIncludes.Files[2]->Filename = "C:\\My \"odd\" scripts\\b c.lua";
    Select({0, 2});
    // The click is handled when Click returns, so every editor it starts
    // runs by then; once none runs any more, each has written its lines.
    Click(page->GetButton(P::IDC_EDIT_SCRIPTS));
    ASSERT_TRUE(WaitFor([&] { return !ChildRuns(program); })) << "the editor did not end";
    // One line for two selected rows, so both went to the same start of the editor.
    EXPECT_EQ(ReadHostFile(out + ".runs"), "run\n");
    // The program folder's own path reaches the editor as a host path.
    EXPECT_EQ(ReadHostFile(out), folders.programHost + "/Includes/Scripts/_Global_Functions.lua\n"
                                 "C:\\My \"odd\" scripts\\b c.lua\n");

    // No editor: nothing is started.
    unlink(program.c_str());
    Click(page->GetButton(P::IDC_EDIT_SCRIPTS));
    EXPECT_FALSE(ChildRuns(program));
    // The file still holds the one line from before, so the second click has not run the script.
    EXPECT_EQ(ReadHostFile(out + ".runs"), "run\n");
}

TEST_F(IncludeScriptsPageTest, AddAndPropertiesGoThroughTheDialog) {
    using P = CGlobalIncludesScriptFilesPage;
    // The same file in two notations: the dialog is given the Windows form, while the test creates
    // the file under its host path.
    const std::string file = folders.tmp.winPath("program/extra.lua");
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("program/extra.lua"), "-- extra\n"));
    // An invalid name keeps the dialog open; a good one adds a row.
    wxTEST_DIALOG(page->RunCommand(P::ID_ADD), ExpectModalRun<CGlobalScriptFilePropDlg>([&](CGlobalScriptFilePropDlg* dlg) {
                      EXPECT_EQ(dlg->GetTitle(), "Global Script File Properties");
                      // A new entry starts out belonging to "All" configurations.
                      EXPECT_EQ(dlg->Configs, ConfigNameSet{"All"});
                      dlg->GetFilenameEdit()->SetValue("x");
                      EXPECT_FALSE(dlg->CheckOK());
                      EXPECT_EQ(rec.prompts.back().caption, "Invalid Filename");
                      dlg->GetFilenameEdit()->SetValue(wxString::FromUTF8(file));
                      // Ends with OK just when the dialog's own check passes. A refusal becomes
                      // Cancel, so it would show up below as a missing row.
                      return dlg->CheckOK() ? wxID_OK : wxID_CANCEL;
                  }));
    ASSERT_EQ(doc->GlobalIncludes.Files.size(), 5u);
    EXPECT_EQ(doc->GlobalIncludes.Files[4]->Filename, file);
    // The new row is selected after the add, and the Properties command below works on that
    // selection.
    EXPECT_EQ(WindowSelection(), std::vector<long>{4});

    // Properties of that row given another row's name in other letter
    // case: Yes replaces, and the other row goes.
    rec.answers = {kIdYes};
    wxTEST_DIALOG(page->RunCommand(P::ID_PROPERTIES),
                  ExpectModalRun<CGlobalScriptFilePropDlg>([&](CGlobalScriptFilePropDlg* dlg) {
                      EXPECT_EQ(dlg->GetFilenameEdit()->GetValue().utf8_string(), file);
                      // This is the default script's name in other letter case, so it has to count
                      // as the name of row 0.
                      dlg->GetFilenameEdit()->SetValue("#QVDIR#\\INCLUDES\\scripts\\_global_functions.lua");
                      return dlg->CheckOK() ? wxID_OK : wxID_CANCEL;
                  }));
    EXPECT_EQ(rec.prompts.back().caption, "File Already Exists");
    // Five rows have become four: the old default row is gone, and the edited row keeps its last
    // place and the spelling typed into the dialog.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"C:\\Scripts\\a.lua", "C:\\Scripts\\b.lua", "C:\\Scripts\\c.lua",
                                                 "#QVDIR#\\INCLUDES\\scripts\\_global_functions.lua"}));
}

TEST_F(IncludeScriptsPageTest, BrowseStartsInTheLastScriptFolderAndRemembersTheNewOne) {
    CGlobalScriptFilePropDlg dlg(page, doc.get());
    PickerAnswer answer;
    answer.cancelled = false;
    answer.path = "C:\\Lua\\Lib\\tools.lua";
    // The same answer twice, because the dialog is asked to browse two times.
    rec.pickerAnswers = {answer, answer};
    dlg.OnBrowse();
    ASSERT_EQ(rec.pickers.size(), 1u);
    EXPECT_EQ(rec.pickers[0].filter, "All Files (*.*)|*.*||");
    // Nothing has been remembered yet, so the first picker starts in the program's own script
    // folder. The trailing backslash is taken off before the rest is added, so that the path does
    // not get two in a row.
    EXPECT_EQ(rec.pickers[0].initialFolder, StripTrailingBackslashes(doc->GetProgramFolder()) + "\\Includes\\Scripts");
    EXPECT_EQ(dlg.GetFilenameEdit()->GetValue(), "C:\\Lua\\Lib\\tools.lua");
    // The folder of the picked file is stored, without the file name and without a closing
    // backslash. The second picker then has to start there.
    EXPECT_EQ(GetSettingsStore().GetProfileString("Preferences", "LastScriptFolder"), "C:\\Lua\\Lib");
    dlg.OnBrowse();
    EXPECT_EQ(rec.pickers[1].initialFolder, "C:\\Lua\\Lib");
    // Shown for real: the name it was given, and Cancel.
    FunctionTimer close([&] {
        EXPECT_EQ(dlg.GetFilenameEdit()->GetValue(), "C:\\Lua\\Lib\\tools.lua");
        Shot(&dlg, "script_file_properties");
        dlg.EndModal(wxID_CANCEL);
    });
    // Started before ShowModal, which does not return until the timer's function has ended the
    // modal loop.
    close.StartOnce(500);
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
}

} // namespace
