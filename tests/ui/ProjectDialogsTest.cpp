// The small project dialogs: version names, values, About, new screens,
// gallery entries, build configurations, session variables, the version
// order, and the dialog services that open them.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"

#include "controls/WindowPlacementText.h"
#include "controls/ui/UiHelpers.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "project/SessionVar.h"
#include "settings/ui/OrganizeVersionsDlg.h"
#include "settings/ui/ProjectDialogs.h"
#include "shell/ui/DesignDialogServices.h"
#include "support/TestSupport.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>

using namespace qvtest;
namespace pf = qv::platform;

namespace {

using List = std::vector<std::string>;

// The cast gives null when no control below top has the id or when it is another kind of control.
// The tests use the result without a check, so the id passed must name a text control that the
// dialog has already built.
wxTextCtrl* EditOf(wxWindow* top, int id) { return dynamic_cast<wxTextCtrl*>(top->FindWindow(id)); }
wxCheckBox* BoxOf(wxWindow* top, int id) { return dynamic_cast<wxCheckBox*>(top->FindWindow(id)); }

// Reads the rows in the order the list shows them, so that a test can compare them with a sorted
// or a reversed list.
List Items(wxListBox* list) {
    List out;
    for (unsigned i = 0; i < list->GetCount(); ++i) out.push_back(FromWx(list->GetString(i)));
    return out;
}

// Runs a script inside the modal loop the call opens; a script that fails
// to end it is rescued by cancelling the modal dialog.

// A button press as the button sends it.

void CtrlKey(wxWindow* top, int key) {
    // The key event is built by hand and handed to the window's own handlers, so no keyboard focus
    // is needed. The control flag has to be set on the event itself, because that is where a
    // handler looks for the modifier.
    wxKeyEvent e(wxEVT_CHAR_HOOK);
    e.m_keyCode = key;
    e.m_controlDown = true;
    e.SetEventObject(top);
    top->ProcessWindowEvent(e);
}

// Gives the tests a project with two versions and one custom session variable, which the duplicate
// checks run against. Most dialogs here are not handed this document, yet they are expected to
// refuse its names, so changing the names in the constructor changes what the tables below must
// expect.
class ProjectDialogsTest : public UiTest {
protected:
    ProjectDialogsTest() {
        doc.AddVersion("Version 1");
        doc.AddVersion("Beta");
        doc.SessionVars.Add(std::make_unique<CSessionVar>("%Used%", "1", CSessionVar::kTypeCustom));
    }
    List Prompts() const { return folders.PromptTexts(); }

    // Declared before doc, so it is set up before the document is built and is still there while
    // the document is destroyed.
    doctest::DocumentFolders folders{true};
    CDesignDoc doc;
};

} // namespace

// ---------------------------------------------------------------- version name

TEST_F(ProjectDialogsTest, VersionNameChecksInOrderAndTrims) {
    // One attempt to press OK. stays means that the dialog refused and is still open; code is
    // compared just for the rows that leave. name is what the dialog's Name must hold afterwards,
    // on a refusal too.
    struct Case {
        const char* typed;
        int rename;
        const char* oldName;
        bool stays;
        int code;  // after leaving
        const char* name;
        const char* prompt;
    };
    // The rows pin the order of the checks. " Beta " is trimmed to "Beta" and refused as used, but
    // the same name in a rename from "Beta" closes as a cancel without a prompt, so the unchanged
    // name has to be noticed before the used one. "version 1" is accepted beside "Version 1", so
    // the comparison minds letter case.
    const Case cases[] = {
        {"   ", 0, "", true, 0, "", "Version names cannot be blank. Enter a version name of one or more characters"},
        {" Beta ", 0, "", true, 0, "Beta", "That version name has already been used. Choose a unique name."},
        {" Beta\t", 1, "Beta", false, wxID_CANCEL, "Beta", nullptr},
        {"version 1", 1, "Beta", false, wxID_OK, "version 1", nullptr},
        {"  Gamma ", 0, "", false, wxID_OK, "Gamma", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The recorder keeps prompts from one row to the next, so without this a row that expects
        // none would see those of the row before.
        folders.services.prompts.clear();
        auto* dlg = new CVersionNameDlg(nullptr);
        dlg->Rename = c.rename;
        dlg->OldName = c.oldName;
        dlg->Show();
        PumpUi();
        EXPECT_EQ(FromWx(dlg->GetTitle()), c.rename ? "Rename Version" : "New Version");
        dlg->GetEdit()->ChangeValue(c.typed);
        const bool accepted = dlg->TryOk();
        // A closed dialog is not enough to count as accepted: the unchanged rename leaves with
        // wxID_CANCEL, and there TryOk has to return false although the window is gone.
        EXPECT_EQ(accepted, !c.stays && c.code == wxID_OK);
        EXPECT_EQ(dlg->IsShown(), c.stays);
        if (!c.stays) {
            EXPECT_EQ(dlg->GetReturnCode(), c.code);
        }
        EXPECT_EQ(dlg->Name, c.name);
        if (c.prompt) {
            // An ASSERT, because the next two lines read prompts[0], which must not be touched
            // when nothing was recorded.
            ASSERT_EQ(Prompts(), List{c.prompt});
            EXPECT_EQ(folders.services.prompts[0].caption, "Notice");
            EXPECT_EQ(folders.services.prompts[0].icon, pf::PromptIcon::Warning);
        } else {
            EXPECT_TRUE(Prompts().empty());
        }
        dlg->Destroy();
    }
    // The edit takes no more than 40 characters from typing.
    auto* dlg = new CVersionNameDlg(nullptr);
    dlg->Show();
    PumpUi();
    // Simulated keys go to whichever window has the keyboard, so the dialog is raised and its edit
    // focused before the typing starts.
    dlg->Raise();
    FocusForKeys(dlg->GetEdit());
    wxUIActionSimulator sim;
    sim.Text(std::string(45, 'x').c_str());
    // The wait ends at the fortieth character although 45 were typed. Pumping once more gives the
    // other five their chance to arrive, so that the exact count afterwards really tests the
    // limit.
    WaitFor([&] { return dlg->GetEdit()->GetValue().length() >= 40; });
    PumpUi();
    EXPECT_EQ(dlg->GetEdit()->GetValue().length(), 40u);
    dlg->Destroy();
}

TEST_F(ProjectDialogsTest, VersionNameThroughTheServicesAddsOrRenames) {
    CDesignDialogServices services;
    std::string name = "Version 2";
    // The first function is the script for the open dialog, the second is the call that opens it
    // and whose result WhileModal hands back. An ASSERT in the script leaves the script and not
    // the test, so the checks after the call still run.
    EXPECT_TRUE(WhileModal([&] {
        auto* dlg = FindShown<CVersionNameDlg>();
        ASSERT_TRUE(dlg);
        EXPECT_EQ(FromWx(dlg->GetTitle()), "New Version");
        EXPECT_EQ(FromWx(dlg->GetEdit()->GetValue()), "Version 2");
        // The blanks show that the service returns the trimmed name: " Final " comes back as
        // "Final".
        dlg->GetEdit()->ChangeValue(" Final ");
        Press(dlg, wxID_OK);
    }, [&] { return services.EditVersionName(nullptr, name); }));
    EXPECT_EQ(name, "Final");

    // A name the project has is a rename: kept as it is, the dialog cancels.
    name = "Beta";
    // The caller passes no mode, just the name. "Beta" is in the document, so the dialog opens as
    // a rename, and OK on the untouched name gives false, as in the table of the test above.
    EXPECT_FALSE(WhileModal([&] {
        auto* dlg = FindShown<CVersionNameDlg>();
        ASSERT_TRUE(dlg);
        EXPECT_EQ(FromWx(dlg->GetTitle()), "Rename Version");
        Press(dlg, wxID_OK);
    }, [&] { return services.EditVersionName(nullptr, name); }));
    EXPECT_EQ(name, "Beta");
}

// ---------------------------------------------------------------- insert value, About

TEST_F(ProjectDialogsTest, InsertValueSortsSelectsTheFirstAndRefusesAnEmptyChoice) {
    // Deliberately unsorted. The long entry has to come first because a blank sorts before a
    // letter: "%A much" stands before "%AppFolder%".
    const List values = {"%Zeta%", "%AppFolder%", "%A much longer variable name than the others%"};
    auto* dlg = new CInsertValueDlg(nullptr);
    // Values is a pointer to the caller's list, so that list has to stay alive for as long as the
    // dialog reads it.
    dlg->Values = &values;
    dlg->Title = "Insert Variable";
    dlg->Show();
    PumpUi();
    EXPECT_EQ(FromWx(dlg->GetTitle()), "Insert Variable");
    EXPECT_EQ(Items(dlg->GetList()), (List{"%A much longer variable name than the others%", "%AppFolder%", "%Zeta%"}));
    EXPECT_EQ(dlg->GetList()->GetSelection(), 0);
    // The width is measured with the list's own font instead of being written down, since it
    // changes with the font in use. The extent must cover the longest entry and may exceed it by
    // less than 40 pixels.
    const int longest = dlg->GetList()->GetTextExtent(ToWx(values[2])).x;
    EXPECT_GE(dlg->GetHorizontalExtent(), longest);
    EXPECT_LT(dlg->GetHorizontalExtent(), longest + 40);
    // A double click is OK.
    dlg->GetList()->SetSelection(2);
    // Setting the selection from code sends no event, so the double click is made by hand. It is
    // sent to the list and travels up to the dialog as a command event; row 2 of the sorted list
    // is "%Zeta%".
    wxCommandEvent dclick(wxEVT_LISTBOX_DCLICK, CInsertValueDlg::IDC_LIST);
    dclick.SetEventObject(dlg->GetList());
    dlg->GetList()->ProcessWindowEvent(dclick);
    EXPECT_EQ(dlg->Value, "%Zeta%");
    EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
    dlg->Destroy();

    // No values: OK only refuses.
    const List none;
    auto* empty = new CInsertValueDlg(nullptr);
    empty->Values = &none;
    empty->Show();
    PumpUi();
    EXPECT_EQ(FromWx(empty->GetTitle()), "Insert Value");
    // Asked twice to show that a refusal leaves the dialog open and working: the second OK is
    // refused in the same way and prompts again.
    EXPECT_FALSE(empty->TryOk());
    EXPECT_FALSE(empty->TryOk());
    EXPECT_EQ(Prompts(), (List{"Please select a value.", "Please select a value."}));
    EXPECT_TRUE(empty->IsShown());
    empty->Destroy();

    CDesignDialogServices services;
    // value is written when the dialog is accepted and left alone otherwise. After OK on sorted
    // row 1 it holds "%AppFolder%", and the cancelled call below has to leave exactly that in
    // place.
    std::string value = "unchanged";
    EXPECT_TRUE(WhileModal([&] {
        auto* shown = FindShown<CInsertValueDlg>();
        ASSERT_TRUE(shown);
        EXPECT_EQ(FromWx(shown->GetTitle()), "Pick");
        shown->GetList()->SetSelection(1);
        Press(shown, wxID_OK);
    }, [&] { return services.InsertValue(nullptr, "Pick", values, value); }));
    EXPECT_EQ(value, "%AppFolder%");
    EXPECT_FALSE(WhileModal([&] { Press(FindShown<CInsertValueDlg>(), wxID_CANCEL); },
                            [&] { return services.InsertValue(nullptr, "", values, value); }));
    EXPECT_EQ(value, "%AppFolder%");
}

TEST_F(ProjectDialogsTest, AboutShowsTheVersionLine) {
    // The empty version is the edge case: the line keeps its "Version: " label with nothing after
    // it.
    for (const char* version : {"3.0.1.17", ""}) {
        auto* dlg = new CAboutDlg(nullptr);
        dlg->Version = version;
        // Fills the dialog without showing it, which is enough to read its title and version line.
        dlg->InitDialogOnce();
        EXPECT_EQ(dlg->GetVersionLine(), std::string("Version: ") + version);
        EXPECT_EQ(FromWx(dlg->GetTitle()), "About Quorvane");
        dlg->Destroy();
    }
    // The program's set shows the document's version of the program.
    CDesignDialogServices services;
    // Set after the services object is made and before the dialog opens, so the version has to be
    // looked up when About is asked for.
    doc.Paths.ProgramVersion = "9.9.0.1";
    WhileModal([&] {
        auto* dlg = FindShown<CAboutDlg>();
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->GetVersionLine(), "Version: 9.9.0.1");
        Press(dlg, 1018);
    }, [&] {
        services.ShowAbout(nullptr);
        // Gives WhileModal a value to hand back; this test does not look at it.
        return 0;
    });
}

// ---------------------------------------------------------------- screens and gallery

TEST_F(ProjectDialogsTest, NewScreenTypesSortedAndTheNameCompareExact) {
    auto* dlg = new CNewScreenDlg(nullptr);
    dlg->Name = "Screen ID";
    dlg->ExistingNames = {"Screen ID", "Welcome"};
    dlg->Show();
    PumpUi();
    wxChoice* types = dlg->GetTypeCombo();
    // An ASSERT, because row 13 is read right after it and exists just when there are 14 rows.
    ASSERT_EQ(types->GetCount(), 14u);
    EXPECT_EQ(FromWx(types->GetString(0)), "Buttons");
    EXPECT_EQ(FromWx(types->GetString(13)), "Static Text");
    // The strict comparison proves two things at once: the types are sorted and no name appears
    // twice.
    for (unsigned i = 1; i < types->GetCount(); ++i) EXPECT_LT(types->GetString(i - 1), types->GetString(i));
    EXPECT_FALSE(dlg->TryOk());
    EXPECT_EQ(Prompts(), List{"That screen name already exists.  Choose a unique name"});
    // Differs from the existing "Screen ID" in letter case alone and is accepted, so screen names
    // are compared exactly.
    EditOf(dlg, CNewScreenDlg::IDC_NAME)->ChangeValue("screen id");
    // The type is picked by its text, because a row's place in the sorted list says nothing about
    // its code: "Progress Bars" has to give 130.
    types->SetSelection(types->FindString("Progress Bars"));
    EXPECT_TRUE(dlg->TryOk());
    EXPECT_EQ(dlg->Name, "screen id");
    EXPECT_EQ(dlg->TypeCode, 130);
    dlg->Destroy();

    // Cancel also keeps the chosen type.
    auto* cancelled = new CNewScreenDlg(nullptr);
    cancelled->Show();
    PumpUi();
    // Changed after the dialog is shown, so the code checked below can come from nothing but this
    // choice, even though the dialog is cancelled.
    cancelled->GetTypeCombo()->SetSelection(cancelled->GetTypeCombo()->FindString("List Box"));
    Press(cancelled, wxID_CANCEL);
    EXPECT_EQ(cancelled->TypeCode, 160);
    cancelled->Destroy();
}

TEST_F(ProjectDialogsTest, AddToGalleryChecksAndTheProgressScreenMode) {
    TempDir gallery;
    // This folder inside the gallery is what makes "Taken" an existing template in the second part
    // of the test. The table's "Fine" has no folder, so it is accepted without a question.
    doctest::MakeHostDirs(gallery.hostPath("Taken"));
    struct Case {
        const char* name;
        bool before, during, after;
        const char* prompt;  // null: accepted
    };
    // Each refused row breaks one rule and keeps the others, so the prompt can be tied to its
    // cause. The two bad names come with one gallery switched on, and the row with no gallery has
    // a valid name.
    const Case cases[] = {
        {"", true, false, false, "Enter a screen name."},
        {"a|b", true, false, false, "Screen name cannot contain characters: \\/:*?\"<>|"},
        {"Fine", false, false, false, "Screen must be visible in at least one gallery."},
        {"Fine", false, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folders.services.prompts.clear();
        auto* dlg = new CAddToGalleryDlg(nullptr);
        dlg->GalleryFolder = gallery.winPath("");
        dlg->Name = c.name;
        dlg->BeforePatching = c.before;
        dlg->WhilePatching = c.during;
        dlg->AfterPatching = c.after;
        dlg->Show();
        PumpUi();
        EXPECT_EQ(dlg->TryOk(), c.prompt == nullptr);
        EXPECT_EQ(Prompts(), c.prompt ? List{c.prompt} : List{});
        dlg->Destroy();
    }

    // An existing template: No keeps the dialog with its name, Yes leaves.
    folders.services.prompts.clear();
    // The answers are used in the order given: the first TryOk gets No and the second gets Yes.
    // Since the question is put again on the second attempt, two prompts are recorded.
    folders.services.answers = {pf::kIdNo, pf::kIdYes};
    auto* dlg = new CAddToGalleryDlg(nullptr);
    dlg->GalleryFolder = gallery.winPath("");
    dlg->Name = "Taken";
    dlg->Description = "Taken screen.";
    dlg->AfterPatching = true;
    dlg->Show();
    PumpUi();
    EXPECT_FALSE(dlg->TryOk());
    EXPECT_EQ(FromWx(EditOf(dlg, CAddToGalleryDlg::IDC_NAME)->GetValue()), "Taken");
    EXPECT_TRUE(dlg->TryOk());
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_EQ(Prompts()[0],
              "A screen by that name already exists in the Gallery.  Do you want to overwrite the existing screen?");
    EXPECT_EQ(folders.services.prompts[0].caption, "Confirm");
    EXPECT_EQ(dlg->Description, "Taken screen.");
    dlg->Destroy();

    // Progress screen: Before and After cleared and off; While is needed.
    folders.services.prompts.clear();
    auto* progress = new CAddToGalleryDlg(nullptr);
    progress->Name = "Progress";
    progress->ProgressScreen = true;
    // Both are set on purpose, so that the boxes checked below are off because the progress mode
    // cleared them and not because they started that way.
    progress->BeforePatching = progress->AfterPatching = true;
    progress->Show();
    PumpUi();
    for (int id : {CAddToGalleryDlg::IDC_BEFORE, CAddToGalleryDlg::IDC_AFTER}) {
        EXPECT_FALSE(BoxOf(progress, id)->GetValue());
        EXPECT_FALSE(BoxOf(progress, id)->IsEnabled());
    }
    EXPECT_FALSE(progress->TryOk());
    EXPECT_EQ(Prompts(), List{"Screen must be visible in at least one gallery."});
    // Setting a check box from code sends no event, so the dialog has to read the box itself when
    // OK is tried.
    BoxOf(progress, CAddToGalleryDlg::IDC_WHILE)->SetValue(true);
    EXPECT_TRUE(progress->TryOk());
    EXPECT_TRUE(progress->WhilePatching);
    EXPECT_FALSE(progress->BeforePatching || progress->AfterPatching);
    progress->Destroy();
}

// ---------------------------------------------------------------- build configurations

TEST_F(ProjectDialogsTest, NewBuildConfigurationRefusalsAndTheCopySource) {
    // The caller's order is Release, Debug, while the combo shows them sorted as Debug, Release.
    // The two orders differ so that the test can tell a combo row from an index into this list.
    const List names = {"Release", "Debug"};
    auto* dlg = new CNewBuildConfigDlg(nullptr, names);
    dlg->Show();
    PumpUi();
    EXPECT_EQ(FromWx(dlg->GetCombo()->GetString(0)), "Debug");
    EXPECT_EQ(dlg->GetCombo()->GetSelection(), 0);
    wxTextCtrl* edit = EditOf(dlg, CNewBuildConfigDlg::IDC_NAME);
    // The name field starts out empty here, which is what the first refusal is about.
    EXPECT_FALSE(dlg->TryOk());
    // Refused because of "Release": configuration names are compared without regard to letter
    // case, unlike the version and screen names above.
    edit->ChangeValue("RELEASE");
    EXPECT_FALSE(dlg->TryOk());
    EXPECT_EQ(Prompts(), (List{"Build configuration name cannot be empty.",
                               "That build configuration name is already used. Pick a unique name."}));
    // The focus may arrive some events after the refusal, so it is waited for instead of being
    // read once.
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == edit; }));
    edit->ChangeValue("Nightly");
    dlg->GetCombo()->SetSelection(1);
    EXPECT_TRUE(dlg->TryOk());
    EXPECT_EQ(dlg->Name, "Nightly");
    EXPECT_EQ(dlg->CopyFrom, 0);  // Release, the second shown
    dlg->Destroy();

    CDesignDialogServices services;
    std::string name = "Proposed";
    // Starts at a value that is no index, so the 1 expected below must have been written by the
    // call. The combo opens on its first row, Debug, which is entry 1 of names.
    int copyFrom = -1;
    EXPECT_TRUE(WhileModal([&] {
        auto* shown = FindShown<CNewBuildConfigDlg>();
        ASSERT_TRUE(shown);
        EXPECT_EQ(FromWx(EditOf(shown, CNewBuildConfigDlg::IDC_NAME)->GetValue()), "Proposed");
        Press(shown, wxID_OK);
    }, [&] { return services.NewBuildConfiguration(nullptr, names, name, copyFrom); }));
    EXPECT_EQ(name, "Proposed");
    EXPECT_EQ(copyFrom, 1);  // Debug, shown first

    // No configuration to copy: OK does nothing.
    folders.services.prompts.clear();
    // The name is still a valid "Proposed", so the missing copy source alone stops OK. It does so
    // without a prompt, and Cancel is then the way out.
    EXPECT_FALSE(WhileModal([&] {
        auto* shown = FindShown<CNewBuildConfigDlg>();
        ASSERT_TRUE(shown);
        EXPECT_FALSE(shown->TryOk());
        EXPECT_TRUE(shown->IsShown());
        Press(shown, wxID_CANCEL);
    }, [&] { return services.NewBuildConfiguration(nullptr, {}, name, copyFrom); }));
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(ProjectDialogsTest, SelectBuildConfigurationByNameIgnoringCase) {
    const List names = {"Release", "Debug", "Beta"};
    struct Case {
        const char* initial;
        const char* shown;
    };
    // The combo is sorted as Beta, Debug, Release. "debug" and "RELEASE" are found without regard
    // to letter case, and "Gone" matches nothing, which leaves the first row, Beta, selected.
    for (const Case& c : {Case{"debug", "Debug"}, Case{"Gone", "Beta"}, Case{"RELEASE", "Release"}}) {
        auto* dlg = new CSelectBuildConfigDlg(c.initial, names, nullptr);
        dlg->InitDialogOnce();
        EXPECT_EQ(FromWx(dlg->GetCombo()->GetStringSelection()), c.shown) << c.initial;
        dlg->Destroy();
    }
    CDesignDialogServices services;
    // Index into names on the way in and on the way out, not a combo row. 1 opens the dialog on
    // Debug; choosing combo row 2, Release, has to come back as 0.
    int index = 1;
    EXPECT_TRUE(WhileModal([&] {
        auto* shown = FindShown<CSelectBuildConfigDlg>();
        ASSERT_TRUE(shown);
        EXPECT_EQ(FromWx(shown->GetCombo()->GetStringSelection()), "Debug");
        shown->GetCombo()->SetSelection(2);  // Release
        Press(shown, wxID_OK);
    }, [&] { return services.ChooseBuildConfiguration(nullptr, names, index); }));
    EXPECT_EQ(index, 0);
}

// ---------------------------------------------------------------- session variables

TEST_F(ProjectDialogsTest, SessionVariableAndConstantModes) {
    struct Case {
        IDialogServices::SessionVariableMode mode;
        const char* caption;
        const char* nameLabel;
        const char* refused;  // a name refused, with its message
        const char* message;
        const char* accepted;  // then a name accepted
    };
    using Mode = IDialogServices::SessionVariableMode;
    // The modes check different things. A session variable may not repeat "%Used%", which the
    // document holds, but an empty name passes. A constant may not be empty, but "%Used%" passes
    // although a session variable has that name.
    const Case cases[] = {
        {Mode::SessionVariable, "New Session Variable", "Variable &name:", "%Used%",
         "That session variable already exists. Choose a different variable name.", ""},
        {Mode::NewConstant, "New Constant", "Constant &name:", "", "The constant name cannot be empty.", "%Used%"},
        {Mode::RenameConstant, "Rename Constant", "Constant &name:", "", "The constant name cannot be empty.",
         "#NEW#"},
    };
    CDesignDialogServices services;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        folders.services.prompts.clear();
        std::string name = "start", value = "v";
        EXPECT_TRUE(WhileModal([&] {
            auto* dlg = FindShown<CSessionVarDlg>();
            ASSERT_TRUE(dlg);
            EXPECT_EQ(FromWx(dlg->GetTitle()), c.caption);
            EXPECT_EQ(FromWx(dynamic_cast<wxStaticText*>(dlg->FindWindow(CSessionVarDlg::IDC_NAME_LABEL))->GetLabel()),
                      c.nameLabel);
            wxTextCtrl* edit = EditOf(dlg, CSessionVarDlg::IDC_NAME);
            EXPECT_EQ(FromWx(edit->GetValue()), "start");
            EXPECT_EQ(FromWx(EditOf(dlg, CSessionVarDlg::IDC_VALUE)->GetValue()), "v");
            edit->ChangeValue(c.refused);
            // The refusal must leave the dialog open, since the same dialog then takes the
            // accepted name.
            EXPECT_FALSE(dlg->TryOk());
            EXPECT_TRUE(dlg->IsShown());
            edit->ChangeValue(c.accepted);
            EditOf(dlg, CSessionVarDlg::IDC_VALUE)->ChangeValue("42");
            Press(dlg, wxID_OK);
        }, [&] { return services.EditSessionVariable(nullptr, c.mode, name, value); }));
        // Exactly one message: the refused name prompted once and the accepted one went through
        // silently.
        EXPECT_EQ(Prompts(), List{c.message});
        EXPECT_EQ(name, c.accepted);
        EXPECT_EQ(value, "42");
    }
}

// ---------------------------------------------------------------- organize versions

TEST_F(ProjectDialogsTest, OrganizeVersionsInBothOrders) {
    doc.AddVersion("Gamma");  // Version 1, Beta, Gamma
    // Reads the document anew on each call, so comparing two calls shows whether the project's own
    // order has changed.
    auto names = [this] {
        List out;
        for (const auto& v : doc.Versions) out.push_back(v->VersionName);
        return out;
    };
    // Order 0 shows the project's order and 1 shows it reversed. The first pass turns Version 1,
    // Beta, Gamma into Beta, Version 1, Gamma. The second starts from that, shows Gamma, Version
    // 1, Beta, moves Beta up one row and stores Version 1, Beta, Gamma, so the passes together
    // restore the start.
    for (int order : {0, 1}) {
        SCOPED_TRACE(order);
        doc.Preferences.VersionOrder = order;
        auto* dlg = new COrganizeVersionsDlg(nullptr, doc);
        dlg->SelectionName = "Beta";
        dlg->Show();
        PumpUi();
        const List before = names();
        List shown = before;
        if (order) std::reverse(shown.begin(), shown.end());
        EXPECT_EQ(Items(dlg->GetList()), shown);
        EXPECT_EQ(FromWx(dlg->GetList()->GetStringSelection()), "Beta");
        const int at = static_cast<int>(std::find(shown.begin(), shown.end(), "Beta") - shown.begin());
        // Beta needs a row above it to move to; at 0 the index at - 1 used further down would fall
        // outside the list.
        ASSERT_GT(at, 0);
        CtrlKey(dlg, WXK_UP);
        EXPECT_EQ(dlg->GetList()->GetSelection(), at - 1);
        // Beta lands on row 0 in the first pass, where Move Up has to go off, and on row 1 in the
        // second, where it stays on.
        EXPECT_EQ(dlg->FindWindow(COrganizeVersionsDlg::IDC_MOVE_UP)->IsEnabled(), at - 1 > 0);
        EXPECT_TRUE(dlg->FindWindow(COrganizeVersionsDlg::IDC_MOVE_DOWN)->IsEnabled());
        EXPECT_EQ(names(), before);  // nothing before OK
        EXPECT_TRUE(dlg->TryOk());
        EXPECT_TRUE(dlg->Changed);
        List after = Items(dlg->GetList());
        EXPECT_EQ(after[static_cast<size_t>(at - 1)], "Beta");
        // The list holds the shown order, so for order 1 it is turned round again before it is
        // compared with the document.
        if (order) std::reverse(after.begin(), after.end());
        EXPECT_EQ(names(), after);
        dlg->Destroy();
        PumpUi();
    }
    // By now the dialog has been closed twice, and its placement is expected in the settings under
    // its own key.
    EXPECT_FALSE(GetSettingsStore().GetProfileString(kWindowPlacementsSection, "OrganizeVersionsDlg").empty());

    // Through the command: Ctrl+Down on the last entry counts as a change;
    // a move then Cancel leaves the project untouched.
    doctest::RecordingHost host;
    doc.SetHost(&host);
    doc.Preferences.VersionOrder = 0;
    const List before = names();
    EXPECT_TRUE(WhileModal([&] {
        auto* dlg = FindShown<COrganizeVersionsDlg>();
        ASSERT_TRUE(dlg);
        // The last version is chosen so that Ctrl+Down has no row to move to. The order stays as
        // it was, yet the dialog reports a change and the document is marked as modified.
        EXPECT_EQ(FromWx(dlg->GetList()->GetStringSelection()), before.back());
        CtrlKey(dlg, WXK_DOWN);
        Press(dlg, wxID_OK);
    }, [&] { return RunOrganizeVersionsDialog(nullptr, doc, before.back()); }));
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_FALSE(host.refreshes.empty());
    EXPECT_TRUE(host.refreshes.back().first);
    // Cleared so that the check after the cancelled run shows the effect of that run alone.
    doc.SetModifiedFlag(false);
    EXPECT_FALSE(WhileModal([&] {
        auto* dlg = FindShown<COrganizeVersionsDlg>();
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->GetList()->GetSelection(), 0);  // no such version: the first
        // From row 0 this is a real move inside the dialog, so the unchanged names afterwards show
        // that Cancel discards it.
        CtrlKey(dlg, WXK_DOWN);
        Press(dlg, wxID_CANCEL);
    }, [&] { return RunOrganizeVersionsDialog(nullptr, doc, "gone"); }));
    EXPECT_EQ(names(), before);
    EXPECT_FALSE(doc.IsModified());
    // The host is a local of this test while the document belongs to the fixture and outlives it,
    // so the document must let go of it first.
    doc.SetHost(nullptr);

    // No versions: nothing to move, OK changes nothing.
    CDesignDoc empty;
    auto* none = new COrganizeVersionsDlg(nullptr, empty);
    none->InitDialogOnce();
    EXPECT_FALSE(none->FindWindow(COrganizeVersionsDlg::IDC_MOVE_UP)->IsEnabled());
    EXPECT_FALSE(none->FindWindow(COrganizeVersionsDlg::IDC_MOVE_DOWN)->IsEnabled());
    // The keys reach the dialog even though both buttons are off. With no rows they must not count
    // as a change, unlike Ctrl+Down on the last row of a filled list above.
    CtrlKey(none, WXK_UP);
    CtrlKey(none, WXK_DOWN);
    EXPECT_TRUE(none->TryOk());
    EXPECT_FALSE(none->Changed);
    none->Destroy();
}
