// The script editor's dialogs: the Action Properties sheet, the new-action
// wizard, the registry key browser and the file reference dialog.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"
#include "tests/ui/ProgramOutside.h"
#include "tests/ui/WindowManager.h"

#include "controls/WindowPlacementText.h"
#include "controls/ui/ContextMenuEdit.h"
#include "controls/ui/GridItems.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiApplication.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WxServices.h"
#include "controls/ui/QVPage.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "document/DocumentHost.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "project/PrimerFile.h"
#include "project/SetupFileData.h"
#include "scripting/ActionTemplateList.h"
#include "scripting/KLNAction.h"
#include "scripting/ui/ActionArgumentGrid.h"
#include "scripting/ui/ActionPages.h"
#include "scripting/ui/ImportRegistryDlg.h"
#include "scripting/ui/InsertFileReferenceDlg.h"
#include "scripting/ui/ScriptEditorDialogs.h"
#include "shell/ui/DesignDialogServices.h"
#include "support/TestSupport.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

using namespace qvtest;
namespace pf = qv::platform;

namespace {

// The cast gives null both when no child has the id and when the child is not a wxButton, so the
// tests also use this to check that a button is absent, as with wxID_APPLY on the Action
// Properties sheet.
wxButton* ButtonOf(wxWindow* top, int id) { return dynamic_cast<wxButton*>(top->FindWindow(id)); }

// A button event as the button sends it.
void Press(wxWindow* top, int id) {
    wxButton* button = ButtonOf(top, id);
    // A fatal assertion leaves just this helper, not the test that called it. The failure is
    // recorded and the caller goes on with its next line, so checks that follow a missed press can
    // fail as well.
    ASSERT_TRUE(button) << id;
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(button);
    // The event starts at the button and, being a command event, climbs to its parents until
    // something handles it, so handlers bound in the dialog or sheet are reached too. The mouse
    // pointer plays no part; RealClick covers that path.
    button->ProcessWindowEvent(e);
    PumpUi();
}

// A real click in the middle of a window.
void RealClick(wxWindow* w) {
    // The click goes to a place on the screen, so the window has to be there first. As in Press, a
    // failure here returns to the caller and not out of the test.
    ASSERT_TRUE(WaitFor([w] { return w->IsShownOnScreen(); }));
    const wxSize size = w->GetClientSize();
    ClickAt(w, size.x / 2, size.y / 2);
    PumpUi();
}

// The texts come back in the order in which the prompts were raised, so one comparison with a list
// proves both the wording and that nothing else was asked. Captions and icons have to be checked
// on rec.prompts itself.
std::vector<std::string> PromptTexts(const pf::RecordingServices& rec) {
    std::vector<std::string> out;
    for (const auto& p : rec.prompts) out.push_back(p.text);
    return out;
}

// The meaning of constraints depends on dataType: for a string, "1,20" makes an empty value too
// short, and for a combo, "info,warn" gives the two choices. The easy text is the value the
// wizard's grid starts with, such as "Hi" for the wizard's Title.
void AddArg(CActionTemplate& t, const std::string& name, const std::string& dataType,
            const std::string& constraints = "none", const std::string& easy = {}) {
    auto a = std::make_unique<CActionArgument>();
    a->Name = name;
    a->DataType = dataType;
    a->Constraints = constraints;
    a->EasyModeDefault = easy;
    t.Arguments.push_back(std::move(a));
}

// The returned reference is for adding arguments afterwards. It stays good because the list takes
// over the pointer while the template stays where it is on the heap, but it must not be used once
// the list is gone. A source of 2 makes the wizard show the category as a plugin's.
CActionTemplate& AddTemplate(CActionTemplateList& list, const std::string& name, const std::string& returns,
                             int source = 0) {
    auto t = std::make_unique<CActionTemplate>();
    t->Name = name;
    t->ReturnValueType = returns;
    t->Description = name + " does its work.";
    t->Source = source;
    // Taken before the move below, because t is null afterwards.
    CActionTemplate& ref = *t;
    list.Add(std::move(t));
    return ref;
}

// Runs a script inside the modal loop that the call opens; a script that
// fails to end it is rescued by cancelling the top window.

class ScriptDialogsTest : public UiTest {
protected:
    // The real clicks leave the pointer where they landed. Parking it on the last pixel, 1279 on a
    // display 1280 wide since positions count from 0, keeps it from resting on a window that the
    // next test opens near the top left.
    void TearDown() override {
        wxUIActionSimulator sim;
        sim.MouseMove(wxGetDisplaySize().GetWidth() - 1, wxGetDisplaySize().GetHeight() - 1);
        UiTest::TearDown();
    }
    // Reads back the placement text a dialog stored under its name. The tests check just that it
    // is not empty after closing, since the numbers depend on the display.
    static std::string Placement(const char* name) {
        return GetSettingsStore().GetProfileString(kWindowPlacementsSection, name);
    }
};

// ---------------------------------------------------------------- Action Properties

TEST_F(ScriptDialogsTest, ActionPropertiesFromACallToOkAndToARefusedLeave) {
    pf::RecordingServices rec;
    // Declared after rec and so destroyed before it: the recorder outlives the scope that refers
    // to it.
    pf::ScopedServices scope(&rec);
    CActionTemplateList list;
    CActionTemplate& t = AddTemplate(list, "Dialog.Message", "number");
    AddArg(t, "Title", "string", "1,20");
    AddArg(t, "Colour", "color");
    AddArg(t, "Icon", "combo", "info,warn");
    // "Button" is not a plain data type here but a key into the context below. The grid offers the
    // names of the context entries filed under that key.
    AddArg(t, "Target", "Button");
    // The order matters for the checks: the empty Target starts with the first entry, "Next",
    // while its choice list comes out sorted as "Back", "Next". With sorted input the two rules
    // could not be told apart.
    const ActionContext screen = {{"Button", "Next"}, {"Button", "Back"}};
    CKLNAction call;
    call.Name = "Dialog.Message";
    call.Arguments = {"Hello", "#FF0000", "info", ""};
    call.ReturnVariables = {"answer"};

    // The first lambda runs inside the modal loop that the second one opens, and the value of the
    // second becomes the result. An ASSERT in the script ends just the script, so the checks after
    // the loop still run.
    const bool ok = WhileModal([&] {
        auto* sheet = FindShown<CQXResizePropSheet>();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(FromWx(sheet->GetTitle()), "Action Properties: Dialog.Message");
        EXPECT_FALSE(ButtonOf(sheet, wxID_APPLY));
        EXPECT_TRUE(ButtonOf(sheet, wxID_HELP));
        auto* page = dynamic_cast<CKLNActionSettingsPage*>(sheet->GetActiveSheetPage());
        ASSERT_TRUE(page && page->GetGrid());
        ActionArgumentGrid* grid = page->GetGrid();
        // An argument of type "color" gets no row. Its value must still survive the round trip,
        // which the comparison of call.Arguments after the loop proves with "#FF0000" in second
        // place.
        EXPECT_FALSE(grid->FindRow("Colour"));
        ASSERT_TRUE(grid->FindRow("Target"));
        EXPECT_EQ(grid->FindRow("Target")->GetText(), "Next");
        EXPECT_EQ(grid->FindRow("Target")->GetChoiceList(), (std::vector<std::string>{"Back", "Next"}));
        EXPECT_EQ(grid->FindRow("Icon")->GetChoiceList(), (std::vector<std::string>{"info", "warn"}));
        // Index 1 of "info", "warn" picks "warn".
        ASSERT_TRUE(grid->FindRow("Icon")->ChooseFromList(1));
        grid->FindRow("Title")->SetValue(wxVariant("Bye"));
        // A name that starts with a digit is refused as a variable, so this one bad row has to
        // block the whole OK although the other edits are valid.
        grid->FindRow("ResultVariable")->SetValue(wxVariant("1st"));
        Press(sheet, wxID_OK);
        // The leave is refused: the sheet stays with the message.
        EXPECT_TRUE(sheet->IsShown());
        // Fatal, because the next lines index prompts[0]. One entry also shows that a single bad
        // value raises a single message.
        ASSERT_EQ(rec.prompts.size(), 1u);
        EXPECT_EQ(rec.prompts[0].text, "The first character in a variable cannot be numeric.");
        EXPECT_EQ(rec.prompts[0].caption, "Data Validation Error");
        EXPECT_EQ(rec.prompts[0].icon, pf::PromptIcon::Error);
        // The grid pointer taken before the refused OK is still good: the refusal leaves the page
        // and its rows as they were, and the earlier edits to Title and Icon count in the second
        // attempt.
        grid->FindRow("ResultVariable")->SetValue(wxVariant("total"));
        Press(sheet, wxID_OK);
    }, [&] { return EditActionProperties(nullptr, call, t, {}, &screen); });
    EXPECT_TRUE(ok);
    // Hello became Bye, the colour passed through, info became warn, and the empty Target took the
    // proposed "Next" although nobody typed it.
    EXPECT_EQ(call.Arguments, (std::vector<std::string>{"Bye", "#FF0000", "warn", "Next"}));
    EXPECT_EQ(call.ReturnVariables, std::vector<std::string>{"total"});
    EXPECT_FALSE(Placement("ActionProps").empty());

    // Refused, then cancelled: the call is as it was.
    const bool cancelled = WhileModal([&] {
        auto* sheet = FindShown<CQXResizePropSheet>();
        ASSERT_TRUE(sheet);
        auto* page = dynamic_cast<CKLNActionSettingsPage*>(sheet->GetActiveSheetPage());
        ASSERT_TRUE(page && page->GetGrid());
        // Length 0 lies below the lower limit of "1,20", so OK is refused with the message about 1
        // character.
        page->GetGrid()->FindRow("Title")->SetValue(wxVariant(""));
        Press(sheet, wxID_OK);
        EXPECT_TRUE(sheet->IsShown());
        EXPECT_EQ(rec.prompts.back().text, "String must be at least 1 characters in length");
        Press(sheet, wxID_CANCEL);
    }, [&] { return EditActionProperties(nullptr, call, t, {}, &screen); });
    EXPECT_FALSE(cancelled);
    // Neither the refused OK nor the cancel wrote the emptied Title into the call; it holds what
    // the first run left there.
    EXPECT_EQ(call.Arguments, (std::vector<std::string>{"Bye", "#FF0000", "warn", "Next"}));
}

TEST_F(ScriptDialogsTest, SettingsPageLinkHelpAndAGridThatCannotBeMade) {
    doctest::DocumentFolders folders(true);
    CDesignDoc doc;
    CActionTemplateList list;
    // With "nil" the template returns nothing, and the call below has no return variables.
    CActionTemplate& t = AddTemplate(list, "Dialog.Message", "nil");
    AddArg(t, "Title", "string");
    doc.HelpMap.SetActionSources(&list, nullptr);
    doc.HelpMap.HelpFilePath = "C:\\Help\\quorvane.chm";
    CKLNAction call;
    call.Name = "Dialog.Message";
    std::vector<std::string> asked;

    // Built by hand and not through EditActionProperties, so that the sheet can be shown without a
    // modal loop and then clicked, resized and destroyed step by step.
    auto* sheet = new CQXResizePropSheet("Action Properties: Dialog.Message", nullptr);
    auto* page = new CKLNActionSettingsPage(sheet->GetBookCtrl(), &call, &t, nullptr,
                                            [&](const std::string& name) { asked.push_back(name); });
    sheet->AddSheetPage(page, "Settings");
    sheet->LayoutSheet(false);
    sheet->Show();
    ASSERT_TRUE(WaitFor([&] { return page->GetLink()->IsShownOnScreen(); }));
    RealClick(page->GetLink());
    // The link goes to the callback given to the page, with the action's name. It does not ask the
    // services for help itself: the single request counted below comes from the Help button.
    EXPECT_EQ(asked, std::vector<std::string>{"Dialog.Message"});
    RealClick(ButtonOf(sheet, wxID_HELP));
    ASSERT_EQ(folders.services.helpRequests.size(), 1u);
    // The grid keeps its margins as the sheet grows.
    const wxSize before = page->GetGrid()->GetSize();
    sheet->SetSize(sheet->GetSize() + wxSize(60, 40));
    PumpUi();
    // The sheet grew by 60 by 40 pixels. The new layout may arrive some events later, so the check
    // waits for the grid to widen and asks for no exact size.
    EXPECT_TRUE(WaitFor([&] { return page->GetGrid()->GetSize().x > before.x; }));
    // Destroy puts off deleting a top-level window, and the pump gives that a chance to happen
    // before the second half of the test builds another sheet.
    sheet->Destroy();
    PumpUi();

    // Without a template there is no grid, and leaving succeeds.
    auto* bare = new CQXResizePropSheet("Action Properties", nullptr);
    // The null template is the case under test. The message is raised by the constructor, so the
    // prompt is already recorded on the next line, before the page is shown or even added to the
    // sheet.
    auto* empty = new CKLNActionSettingsPage(bare->GetBookCtrl(), &call, nullptr, nullptr, {});
    EXPECT_EQ(PromptTexts(folders.services).back(), "Action grid could not be created.");
    EXPECT_EQ(folders.services.prompts.back().caption, "Creation Error");
    EXPECT_FALSE(empty->GetGrid());
    wxWindow* field = nullptr;
    // With no grid there is nothing to check, so the page must not hold the user back. The pointer
    // is for the control at fault, and there is none here.
    EXPECT_TRUE(empty->OnValidatePage(&field));
    bare->Destroy();
}

TEST_F(ScriptDialogsTest, TheSidePictureIsReadByItsContent) {
    TempDir dir;
    // The file begins with "BM", the signature of a bitmap, but what follows is no picture. A look
    // at the first two bytes alone would accept it; HasPicture has to report false.
    WriteHostFile(dir.hostPath("damaged.jpi"), "BM not a picture");
    auto* frame = new wxDialog(nullptr, wxID_ANY, "Picture", wxPoint(60, 60), wxSize(200, 320));
    const std::pair<std::string, bool> cases[] = {
        {pf::HostToWinPath(std::string(QV_BIN_DIR) + "/Data/wiz.jpi"), true},
        {dir.winPath("damaged.jpi"), false},
        {dir.winPath("missing.jpi"), false},
        {"", false},
    };
    // The four cases are a real picture, a damaged one, a missing file and an empty path; the last
    // three must end in a window without a picture and not in a failure. Each window is a child of
    // the frame and goes with it.
    for (const auto& [path, shown] : cases)
        EXPECT_EQ((new CWizardSidePicture(frame, path))->HasPicture(), shown) << path;
    frame->Destroy();
}

// ---------------------------------------------------------------- wizard

class WizardTest : public ScriptDialogsTest {
protected:
    // Three templates for the three paths through the wizard: Dialog.Message has an argument and
    // so needs the settings page, Dialog.Beep has none and can be finished at once, and Zip.Add,
    // from source 2, brings a second category.
    WizardTest() {
        CActionTemplate& message = AddTemplate(list, "Dialog.Message", "number");
        AddArg(message, "Title", "string", "1,40", "Hi");
        AddTemplate(list, "Dialog.Beep", "");
        CActionTemplate& zip = AddTemplate(list, "Zip.Add", "nil", 2);
        AddArg(zip, "File", "string");
        doc.HelpMap.SetActionSources(&list, nullptr);
        doc.HelpMap.HelpFilePath = "C:\\Help\\quorvane.chm";
        picture = std::string(QV_BIN_DIR) + "/Data/wiz.jpi";
    }
    // Runs the wizard on the fixture's call with the script driving it from inside the loop. True
    // means that it was finished; the chosen action is then read from call.
    bool Run(const std::function<void()>& script) {
        return WhileModal(script, [&] {
            return RunActionWizard(nullptr, call, list, HostToWin(picture), help, nullptr);
        });
    }
    static std::string HostToWin(const std::string& host) { return pf::HostToWinPath(host); }

    // Declared first, so it is in place before doc is built and is taken down after doc.
    doctest::DocumentFolders folders{true};
    CDesignDoc doc;
    CActionTemplateList list;
    CKLNAction call;
    std::string picture;
    std::vector<std::string> asked;
    // Records the names that the wizard's links ask help for, so a test can tell a link's request
    // from one that reaches the services.
    ActionHelpCallback help = [this](const std::string& name) { asked.push_back(name); };
};

TEST_F(WizardTest, NextBackAndFinishByRealClicks) {
    const bool finished = Run([&] {
        auto* sheet = FindShown<CQXResizePropSheet>();
        ASSERT_TRUE(sheet && sheet->IsWizardMode());
        auto* select = dynamic_cast<CActWizSelectActionPage*>(sheet->GetActiveSheetPage());
        ASSERT_TRUE(select);
        // The first run opens on the first category in sorted order.
        wxChoice* categories = select->GetCategories();
        // "All Actions" and the two groups in front of the dots, Dialog and Zip.
        ASSERT_EQ(categories->GetCount(), 3u);
        EXPECT_EQ(categories->GetString(0), "All Actions");
        EXPECT_EQ(categories->GetString(1), "Dialog");
        EXPECT_EQ(categories->GetString(2), "Zip (plugin)");
        EXPECT_EQ(categories->GetSelection(), 0);
        wxListBox* actions = select->GetActions();
        ASSERT_EQ(actions->GetCount(), 3u);
        // The names are listed in sorted order, Beep before Message before Zip.Add, and the first
        // is selected without a click.
        EXPECT_EQ(actions->GetStringSelection(), "Dialog.Beep");
        // Dialog.Beep has no arguments, so there is no settings page to go to: the wizard offers
        // Finish at once and Next stays disabled.
        EXPECT_EQ(sheet->GetWizardButtons(), CQXResizePropSheet::kWizardFinish);
        EXPECT_FALSE(ButtonOf(sheet, wxID_FORWARD)->IsEnabled());

        // SetSelection changes the list box without sending an event, so the page would not
        // notice. The event made by hand below carries the same index and lets the page update its
        // link, description and buttons.
        actions->SetSelection(1);
        wxCommandEvent pick(wxEVT_LISTBOX, actions->GetId());
        pick.SetInt(1);
        pick.SetEventObject(actions);
        actions->ProcessWindowEvent(pick);
        EXPECT_EQ(select->GetLink()->GetLabel(), "Dialog.Message");
        EXPECT_EQ(select->GetDescription()->GetLabel(), "Dialog.Message does its work.");
        ASSERT_TRUE(ButtonOf(sheet, wxID_FORWARD)->IsEnabled());
        RealClick(select->GetLink());
        EXPECT_EQ(asked, std::vector<std::string>{"Dialog.Message"});

        RealClick(ButtonOf(sheet, wxID_FORWARD));
        auto* settings = dynamic_cast<CActWizSettingsPage*>(sheet->GetActiveSheetPage());
        ASSERT_TRUE(settings && settings->GetGrid());
        // Settings is the last step, so Next is gone and Back and Finish remain.
        EXPECT_EQ(sheet->GetWizardButtons(), CQXResizePropSheet::kWizardBack | CQXResizePropSheet::kWizardFinish);
        // The text comes from the template's easy mode default; the call had no arguments yet.
        EXPECT_EQ(settings->GetGrid()->FindRow("Title")->GetText(), "Hi");
        RealClick(ButtonOf(sheet, wxID_HELP));
        EXPECT_EQ(folders.services.helpRequests.size(), 1u);

        // Back keeps what was typed, even when it does not pass; the same
        // action again shows it.
        settings->GetGrid()->FindRow("Title")->SetValue(wxVariant(""));
        RealClick(ButtonOf(sheet, wxID_BACKWARD));
        ASSERT_EQ(sheet->GetActiveSheetPage(), select);
        // The emptied Title would not pass its limit of 1 character. Going back is allowed all the
        // same, but nothing is put into the call.
        EXPECT_EQ(call.Arguments, std::vector<std::string>{});
        EXPECT_EQ(actions->GetStringSelection(), "Dialog.Message");
        RealClick(ButtonOf(sheet, wxID_FORWARD));
        // The page is the same object as before, and the empty Title on it shows that the grid was
        // not filled again with "Hi".
        ASSERT_EQ(sheet->GetActiveSheetPage(), settings);
        ASSERT_TRUE(settings->GetGrid()->FindRow("Title"));
        EXPECT_EQ(settings->GetGrid()->FindRow("Title")->GetText(), "");
        // Finish checks the values first.
        const size_t prompts = folders.services.prompts.size();
        RealClick(ButtonOf(sheet, CQXResizePropSheet::kCmdWizardFinish));
        // Compared with the count taken just before the click, so that this Finish must raise
        // exactly one message whatever was recorded earlier.
        ASSERT_EQ(folders.services.prompts.size(), prompts + 1);
        EXPECT_EQ(folders.services.prompts.back().caption, "Data Validation Error");
        EXPECT_TRUE(sheet->IsShown());
        settings->GetGrid()->FindRow("Title")->SetValue(wxVariant("Typed"));
        RealClick(ButtonOf(sheet, CQXResizePropSheet::kCmdWizardFinish));
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(call.Name, "Dialog.Message");
    EXPECT_EQ(call.Arguments, std::vector<std::string>{"Typed"});
    // The template returns a number, and a new call gets "result" as its variable without any
    // typing.
    EXPECT_EQ(call.ReturnVariables, std::vector<std::string>{"result"});
    // Coming back opened the call's own category, which the leave remembered.
    EXPECT_EQ(doc.LastActionCategory, "Dialog");
}

TEST_F(WizardTest, ADoubleClickFinishesAnActionWithoutArguments) {
    // A remembered category is matched without regard to case and by its beginning: "dia" has to
    // open "Dialog".
    doc.LastActionCategory = "dia";
    const bool finished = Run([&] {
        auto* sheet = FindShown<CQXResizePropSheet>();
        ASSERT_TRUE(sheet);
        auto* select = dynamic_cast<CActWizSelectActionPage*>(sheet->GetActiveSheetPage());
        ASSERT_TRUE(select);
        EXPECT_EQ(select->GetCategories()->GetStringSelection(), "Dialog");
        wxListBox* actions = select->GetActions();
        // The Dialog category holds Beep and Message and leaves out the plugin's action.
        ASSERT_EQ(actions->GetCount(), 2u);
        ASSERT_TRUE(WaitFor([&] { return actions->IsShownOnScreen(); }));
        const wxRect first = actions->GetClientRect();
        // Ten pixels down, or half the height of a very low list, lands on the first row,
        // Dialog.Beep. The last argument makes it a double click, which finishes because Beep has
        // no arguments.
        ClickAt(actions, 30, std::min(10, first.height / 2), true);
        PumpUi();
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(call.Name, "Dialog.Beep");
    EXPECT_TRUE(call.Arguments.empty());
    // The full category name replaces the shortened "dia".
    EXPECT_EQ(doc.LastActionCategory, "Dialog");
}

TEST_F(WizardTest, NextWithoutASelectionIsRefused) {
    const bool finished = Run([&] {
        auto* sheet = FindShown<CQXResizePropSheet>();
        ASSERT_TRUE(sheet);
        auto* select = dynamic_cast<CActWizSelectActionPage*>(sheet->GetActiveSheetPage());
        ASSERT_TRUE(select);
        // Clearing the selection sends no event, so the page must look at the list itself when
        // asked to go on.
        select->GetActions()->SetSelection(wxNOT_FOUND);
        // Called directly, because the Next button was left disabled by Dialog.Beep, the action
        // selected at opening, and a click on it would do nothing.
        EXPECT_FALSE(sheet->WizardNext());
        ASSERT_FALSE(folders.services.prompts.empty());
        EXPECT_EQ(folders.services.prompts.back().text, "Select an action to continue.");
        EXPECT_EQ(folders.services.prompts.back().caption, "Select Action");
        EXPECT_EQ(sheet->GetActiveSheetPage(), select);
        Press(sheet, wxID_CANCEL);
    });
    EXPECT_FALSE(finished);
}

// ---------------------------------------------------------------- registry

class RegistryDialogTest : public ScriptDialogsTest {
protected:
    // The parent keys are made on the way, so HKEY_LOCAL_MACHINE ends up with two children,
    // SOFTWARE and SYSTEM, and SOFTWARE with Alpha and Beta. The other roots stay empty.
    RegistryDialogTest() : scoped(&reg) {
        for (const char* path : {"SOFTWARE\\Alpha\\Deep", "SOFTWARE\\Beta", "SYSTEM"}) Create(path);
    }
    void Create(const std::string& path) {
        pf::RegKey key = 0;
        reg.CreateKey(pf::HKEY_LOCAL_MACHINE, path, pf::KEY_ALL_ACCESS, key);
        // Closed at once, so that the count of open handles checked later covers what the dialog
        // left open and not the fixture's own keys.
        reg.CloseKey(key);
    }
    // The false asks for direct children and not the whole subtree. It counts items already put
    // into the tree, so a branch that has not been filled yet may show fewer than the registry
    // holds.
    static int ChildCount(wxTreeCtrl* tree, const wxTreeItemId& item) {
        return static_cast<int>(tree->GetChildrenCount(item, false));
    }
    pf::MemoryRegistry reg;
    pf::ScopedRegistry scoped;
    pf::RecordingServices rec;
    pf::ScopedServices services{&rec};
};

TEST_F(RegistryDialogTest, RootsExpandButtonsAndOneEnumeration) {
    auto* dlg = new CImportRegistryDlg(nullptr);
    dlg->Show();
    PumpUi();
    wxTreeCtrl* tree = dlg->GetTree();
    ASSERT_EQ(ChildCount(tree, tree->GetRootItem()), 5);
    const wxTreeItemId hklm = dlg->FindItem("HKEY_LOCAL_MACHINE");
    ASSERT_TRUE(hklm.IsOk());
    // The root carries its expand button before it is opened, so a user can see that there is
    // something below. HKEY_USERS has no keys here and gets no button.
    EXPECT_TRUE(tree->ItemHasChildren(hklm));
    EXPECT_FALSE(tree->ItemHasChildren(dlg->FindItem("HKEY_USERS")));
    tree->Expand(hklm);
    PumpUi();
    ASSERT_EQ(ChildCount(tree, hklm), 2);
    const wxTreeItemId software = dlg->FindItem("HKEY_LOCAL_MACHINE\\SOFTWARE");
    ASSERT_TRUE(software.IsOk());
    EXPECT_TRUE(tree->ItemHasChildren(software));
    EXPECT_FALSE(tree->ItemHasChildren(dlg->FindItem("HKEY_LOCAL_MACHINE\\SYSTEM")));
    tree->Expand(software);
    EXPECT_EQ(ChildCount(tree, software), 2);
    // Alpha has a button because of Deep below it, although Alpha itself has not been opened.
    EXPECT_TRUE(tree->ItemHasChildren(dlg->FindItem("HKEY_LOCAL_MACHINE\\SOFTWARE\\Alpha")));
    // Collapsed and expanded again: not read a second time.
    Create("SOFTWARE\\Gamma");
    tree->Collapse(software);
    tree->Expand(software);
    // Alpha and Beta, still 2: a second reading would have found Gamma and given 3.
    EXPECT_EQ(ChildCount(tree, software), 2);
    // One switch on and one off is all that was recorded up to here, although two branches were
    // opened and one of them twice.
    EXPECT_EQ(rec.waitCursor, (std::vector<bool>{true, false}));

    // OK with a key: its root and path, and the choices read back.
    tree->SelectItem(dlg->FindItem("HKEY_LOCAL_MACHINE\\SOFTWARE\\Beta"));
    dynamic_cast<wxRadioButton*>(dlg->FindWindow(CImportRegistryDlg::IDC_VALUES))->SetValue(true);
    ASSERT_TRUE(dlg->TryOk());
    // The root is given as an index and the path without the root's name. HKEY_LOCAL_MACHINE is 3
    // here and HKEY_CURRENT_USER is 2 in the next test.
    EXPECT_EQ(dlg->RootIndex, 3);
    EXPECT_EQ(dlg->KeyPath, "SOFTWARE\\Beta");
    EXPECT_EQ(dlg->ImportWhat, 1);
    // Checked while the dialog still exists, so the handles must have been closed after each
    // reading and not just by the destructor.
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
    EXPECT_TRUE(rec.prompts.empty());
    dlg->Destroy();
}

TEST_F(RegistryDialogTest, ChooseAKeyOkOnARootAndPleaseSelectAKey) {
    RegistryImportChoice choice;
    // The choice goes in as well as out: 2 must preselect the "both" button and come back
    // unchanged.
    choice.ImportWhat = 2;
    const bool ok = WhileModal([&] {
        auto* dlg = FindShown<CImportRegistryDlg>();
        ASSERT_TRUE(dlg);
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dlg->FindWindow(CImportRegistryDlg::IDC_BOTH))->GetValue());
        // Takes away whatever selection the tree had at opening, so that OK really meets the case
        // without a key.
        dlg->GetTree()->UnselectAll();
        RealClick(ButtonOf(dlg, wxID_OK));
        ASSERT_EQ(PromptTexts(rec), std::vector<std::string>{"Please select a key."});
        EXPECT_EQ(rec.prompts[0].caption, "Notice");
        EXPECT_EQ(rec.prompts[0].icon, pf::PromptIcon::Warning);
        EXPECT_TRUE(dlg->IsShown());
        dlg->GetTree()->SelectItem(dlg->FindItem("HKEY_CURRENT_USER"));
        RealClick(ButtonOf(dlg, wxID_OK));
    }, [&] { return ChooseRegistryKey(nullptr, choice); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(choice.RootIndex, 2);
    // A root counts as a key: OK accepts it and gives an empty path, unlike having nothing
    // selected.
    EXPECT_EQ(choice.KeyPath, "");
    EXPECT_EQ(choice.ImportWhat, 2);
}

// Under a window manager, with the notice shown as the program shows it:
// OK without a key brings "Please select a key." over the registry dialog,
// owned by it; Return closes the notice, and the registry dialog, not the
// Actions sheet that opened it, is the window in front.
TEST_F(RegistryDialogTest, ThePleaseSelectAKeyNoticeBelongsToTheRegistryDialog) {
    WindowManagerOnDisplay manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    // The fixture's recorder would answer the notice without opening a window. These services show
    // the real one, and the inner scope puts them in front of the recorder until the test ends.
    CWxServices shown;
    pf::ScopedServices real(&shown);
    auto* sheet = new CQXResizePropSheet("Actions", nullptr);
    sheet->AddSheetPage(new CQVPage(sheet->GetBookCtrl(), wxID_ANY), "Actions");
    sheet->LayoutSheet(false);
    // Filled in from inside the nested loops and checked after both have ended, so that a failed
    // check cannot leave a modal window open.
    unsigned long noticeOwner = 0, dialogWindow = 0;
    bool noticeSeen = false, dialogInFront = false, dialogAbove = false;
    RegistryImportChoice choice;
    WhileModal([&] {
        // An index of 0 or more means that the window manager has the sheet in its stack. Without
        // that the comparison of heights later would say nothing.
        ASSERT_TRUE(WaitForOutside([&] { return StackingIndex(sheet) >= 0; }));
        WhileModal([&] {
            auto* dlg = FindShown<CImportRegistryDlg>();
            ASSERT_TRUE(dlg);
            // The click must not come before the dialog is the active window, or the later check
            // that it is active again would not show a return to it.
            ASSERT_TRUE(WaitForOutside([&] { return StackingIndex(dlg) >= 0 && ActiveWindow() == XWindowOf(dlg); }));
            dialogWindow = XWindowOf(dlg);
            dlg->GetTree()->UnselectAll();
            // The notice runs its own loop: it is found and answered from there.
            FunctionTimer answer([&] {
                const std::string notice = Capture({"xdotool", "search", "--onlyvisible", "--name", "^Notice$"});
                // Empty output means that the notice is not up yet. The timer runs once per start,
                // so it has to be set again for another look in 50 ms.
                if (notice.empty()) {
                    answer.StartOnce(50);
                    return;
                }
                noticeSeen = true;
                const unsigned long id = std::strtoul(notice.c_str(), nullptr, 10);
                // The owner has to be read before the Return key below closes the notice.
                noticeOwner = TransientFor(id);
                Capture({"xdotool", "windowactivate", "--sync", std::to_string(id), "key", "Return"});
            });
            // Started before the click, because the click does not come back until the notice is
            // closed, and just this timer can close it.
            answer.StartOnce(50);
            RealClick(ButtonOf(dlg, wxID_OK));
            // If no notice came, the timer is still waiting for one and would fire into the rest
            // of the test.
            answer.Stop();
            EXPECT_TRUE(dlg->IsShown());
            // The result of the wait is left aside on purpose: the next line records the state
            // either way, and the check after the loops reports it.
            WaitForOutside([&] { return ActiveWindow() == dialogWindow; });
            dialogInFront = ActiveWindow() == dialogWindow;
            // Read while both windows are still up; a higher index is nearer the front.
            dialogAbove = StackingIndex(dlg) > StackingIndex(sheet);
            Press(dlg, wxID_CANCEL);
        }, [&] { return ChooseRegistryKey(sheet, choice); });
        // The inner loop has ended by now, so this press closes the sheet and with it the outer
        // loop.
        Press(sheet, wxID_CANCEL);
    }, [&] { return sheet->ShowModal(); });
    sheet->Destroy();
    PumpUi();
    EXPECT_TRUE(noticeSeen) << "no notice came up";
    EXPECT_EQ(noticeOwner, dialogWindow) << "the notice is not the registry dialog's";
    EXPECT_TRUE(dialogInFront) << "the registry dialog is not the active window after the notice";
    EXPECT_TRUE(dialogAbove) << "the Actions sheet came above the registry dialog";
}

// ---------------------------------------------------------------- file reference

class FakeViewHost : public IDocumentHost {
public:
    void RefreshViews(bool rebuild, bool reload) override { refreshes.emplace_back(rebuild, reload); }
    void DeleteAllVersionTabs() override {}
    CDesignView* GetActiveDesignView() override { return active ? reinterpret_cast<CDesignView*>(&token) : nullptr; }
    std::string GetViewVersionName(const CDesignView*) const override { return version; }
    bool active = true;
    std::string version = "Version 1";
    char token = 0;
    std::vector<std::pair<bool, bool>> refreshes;
};

// A document with files in one version and two primer files, seen through a fake host. The host's
// version name must equal the name added to the document, or the dialog would have no current
// version to list.
class FileReferenceTest : public ScriptDialogsTest {
protected:
    FileReferenceTest() {
        doc.SetHost(&host);
        CPatchVersion* v = doc.AddVersion("Version 1");
        // Four entries but three references: "%AppFolder%\" and "%AppFolder%" with setup.exe both
        // give "%AppFolder%\setup.exe", which has to be listed once.
        for (const auto& [dest, name] : std::vector<std::pair<std::string, std::string>>{
                 {"%AppFolder%\\", "setup.exe"}, {"%AppFolder%\\lib", "core.dll"}, {"%AppFolder%", "setup.exe"},
                 {"%AppFolder%\\doc", "readme.txt"}}) {
            auto entry = std::make_unique<CSetupFileData>();
            entry->Dest = dest;
            entry->FileName = name;
            v->Files.push_back(std::move(entry));
        }
        // One source with a folder and one without. The first is listed as
        // "%TempLaunchFolder%\Helper.DLL", the second keeps its bare name.
        for (const char* path : {"C:\\Tools\\Helper.DLL", "notes.txt"}) {
            auto primer = std::make_unique<CPrimerFile>();
            primer->SourcePath = path;
            doc.ProjectData.PrimerFiles.push_back(std::move(primer));
        }
    }
    // The host is declared after doc and so is destroyed first. Taking it off here, before the
    // members go, keeps doc from holding a pointer to a dead host.
    ~FileReferenceTest() override { doc.SetHost(nullptr); }
    // SetValue sends no event, so the dialog would not refill its list. The event made here does
    // what a user's click on the button would do.
    void Pick(wxRadioButton* radio) {
        radio->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, radio->GetId());
        e.SetEventObject(radio);
        radio->ProcessWindowEvent(e);
    }
    using List = std::vector<std::string>;

    doctest::DocumentFolders folders{true};
    CDesignDoc doc;
    FakeViewHost host;
};

TEST_F(FileReferenceTest, SourcesFilterRefreshAndOk) {
    auto* dlg = new CInsertFileReferenceDlg(nullptr);
    dlg->Show();
    PumpUi();
    EXPECT_EQ(dlg->GetListedReferences(),
              (List{"%AppFolder%\\doc\\readme.txt", "%AppFolder%\\lib\\core.dll", "%AppFolder%\\setup.exe"}));
    Pick(dynamic_cast<wxRadioButton*>(dlg->FindWindow(CInsertFileReferenceDlg::IDC_PRIMER_FILES)));
    EXPECT_EQ(dlg->GetListedReferences(), (List{"%TempLaunchFolder%\\Helper.DLL", "notes.txt"}));
    auto* filter = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CInsertFileReferenceDlg::IDC_FILTER));
    // ChangeValue sends no text event, so the new filter takes effect with the Refresh button. The
    // bar separates two patterns, and "*.dll" also matches Helper.DLL, so case does not count.
    filter->ChangeValue("*.exe|*.dll");
    RealClick(ButtonOf(dlg, CInsertFileReferenceDlg::IDC_REFRESH));
    EXPECT_EQ(dlg->GetListedReferences(), List{"%TempLaunchFolder%\\Helper.DLL"});
    filter->ChangeValue("");
    Press(dlg, CInsertFileReferenceDlg::IDC_REFRESH);
    // An empty filter matches nothing; it does not mean every file.
    EXPECT_TRUE(dlg->GetListedReferences().empty());

    // OK without a selection stays; with one it gives the text.
    filter->ChangeValue("*.*");
    Pick(dynamic_cast<wxRadioButton*>(dlg->FindWindow(CInsertFileReferenceDlg::IDC_CURRENT_VERSION)));
    EXPECT_FALSE(dlg->TryOk());
    EXPECT_EQ(PromptTexts(folders.services), List{"Select a file then click OK"});
    EXPECT_EQ(folders.services.prompts[0].caption, "Notice");
    // Index 1 of the sorted list is core.dll, between readme.txt and setup.exe.
    dlg->GetList()->SetSelection(1);
    EXPECT_TRUE(dlg->TryOk());
    EXPECT_EQ(dlg->Result, "%AppFolder%\\lib\\core.dll");
    dlg->Destroy();
    PumpUi();
    EXPECT_FALSE(Placement("InsertFileRef").empty());

    // Without an active view there is nothing of the current version.
    host.active = false;
    auto* none = new CInsertFileReferenceDlg(nullptr);
    // Fills the list without showing the dialog, which is enough to see that it stays empty.
    none->InitDialogOnce();
    EXPECT_TRUE(none->GetListedReferences().empty());
    none->Destroy();
}

TEST_F(FileReferenceTest, AddFileToThePrimerFilesAndToTheVersion) {
    auto* dlg = new CInsertFileReferenceDlg(nullptr);
    // Set before Show, so that the dialog opens on the primer files.
    dlg->Source = 1;
    dlg->Show();
    PumpUi();
    pf::PickerAnswer same;
    same.cancelled = false;
    // The same file as the fixture's C:\Tools\Helper.DLL in other letters: paths are compared
    // without regard to case.
    same.path = "c:\\tools\\helper.dll";
    pf::PickerAnswer fresh;
    fresh.cancelled = false;
    fresh.path = "D:\\Kit\\extra.bin";
    // The picker takes the answers in order: the first AddFile meets the known file, the second
    // the new one.
    folders.services.pickerAnswers = {same, fresh};
    dlg->AddFile();
    EXPECT_EQ(PromptTexts(folders.services), List{"Failed to add file to project. The file already exists."});
    EXPECT_EQ(folders.services.prompts[0].caption, "Status");
    EXPECT_EQ(doc.ProjectData.PrimerFiles.size(), 2u);
    dlg->AddFile();
    ASSERT_EQ(doc.ProjectData.PrimerFiles.size(), 3u);
    EXPECT_EQ(doc.ProjectData.PrimerFiles[2]->SourcePath, "D:\\Kit\\extra.bin");
    EXPECT_TRUE(doc.IsModified());
    // The list is filled again after the addition, and the new entry is the selected one.
    EXPECT_EQ(FromWx(dlg->GetList()->GetStringSelection()), "%TempLaunchFolder%\\extra.bin");
    ASSERT_EQ(folders.services.pickers.size(), 2u);
    EXPECT_EQ(folders.services.pickers[0].filter, "All Files (*.*)|*.*||");
    EXPECT_EQ(folders.services.pickers[0].initialName, "*.*");

    // A real file into the current version, selected after the refill.
    TempDir dir;
    WriteHostFile(dir.hostPath("new.dat"), "x");
    pf::PickerAnswer file;
    file.cancelled = false;
    file.path = dir.winPath("new.dat");
    // Put in twice because AddFile runs twice below: once to add the file and once to have it
    // refused.
    folders.services.pickerAnswers.push_back(file);
    folders.services.pickerAnswers.push_back(file);
    Pick(dynamic_cast<wxRadioButton*>(dlg->FindWindow(CInsertFileReferenceDlg::IDC_CURRENT_VERSION)));
    dlg->AddFile();
    const auto& files = doc.FindVersion("Version 1")->Files;
    ASSERT_EQ(files.size(), 5u);
    const std::string added = FromWx(dlg->GetList()->GetStringSelection());
    // Dest may or may not end in a backslash, so trailing ones are cut before one is added. For
    // "%AppFolder%\" the last other character is at index 10, so 11 characters stay and the result
    // is "%AppFolder%\new.dat".
    EXPECT_EQ(added, files.back()->Dest.substr(0, files.back()->Dest.find_last_not_of('\\') + 1) + "\\new.dat");
    EXPECT_FALSE(host.refreshes.empty());
    // Listed already: refused.
    dlg->AddFile();
    EXPECT_EQ(doc.FindVersion("Version 1")->Files.size(), 5u);
    EXPECT_EQ(PromptTexts(folders.services).back(), "Failed to add file to project. The file already exists.");
    dlg->Destroy();
}

TEST_F(FileReferenceTest, AContextMenuEditInsertsTheChosenReference) {
    // The edit's command reaches the file reference dialog through these services. They belong to
    // the application object, which outlives the test, so they are taken out again at the end.
    CUiApplication::Get()->SetDialogServices(std::make_unique<CDesignDialogServices>());
    auto* frame = new wxDialog(nullptr, wxID_ANY, "Edit", wxPoint(80, 80), wxSize(360, 120));
    auto* text = new wxTextCtrl(frame, wxID_ANY, "a = ", wxPoint(10, 10), wxSize(300, -1));
    CContextMenuEdit edit;
    edit.Attach(text);
    frame->Show();
    PumpUi();
    // The reference goes in at the caret, so with the caret at the end it follows "a = ".
    text->SetInsertionPointEnd();
    WhileModal([&] {
        auto* dlg = FindShown<CInsertFileReferenceDlg>();
        ASSERT_TRUE(dlg);
        ASSERT_EQ(dlg->GetList()->GetCount(), 3u);
        // Index 2 is the last of the three sorted references, setup.exe.
        dlg->GetList()->SetSelection(2);
        RealClick(ButtonOf(dlg, wxID_OK));
    }, [&] { return edit.RunCommand(kEditInsertFileReference); });
    EXPECT_EQ(FromWx(text->GetValue()), "a = %AppFolder%\\setup.exe");
    CUiApplication::Get()->SetDialogServices(nullptr);
    frame->Destroy();
}

} // namespace
