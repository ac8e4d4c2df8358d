// Page bases, window messages, control texts, EnableDlgItem and the dialog
// services' stand-ins.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/DialogServices.h"
#include "controls/ui/QVPage.h"
#include "controls/ui/QVWizardPage.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiApplication.h"
#include "controls/ui/UiEvents.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WindowPlacementStore.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

using namespace qv::platform;
using namespace qvtest;

namespace {

// The recording services stand in for the platform's own while a test runs, so the help requests
// and prompts that the pages and dialogs raise end up in rec_, where the test can count and
// compare them.
class PagesTest : public UiTest {
protected:
    RecordingServices rec_;
    // Must stay declared after rec_: members are built in order and destroyed in reverse, so the
    // recorder outlives the scope that points at it.
    ScopedServices scope_{&rec_};
};

// A page with one field that must not be empty.
class NamePage : public CQVPage {
public:
    NamePage(wxWindow* parent) : CQVPage(parent, wxID_ANY, "PAGE_TOPIC") {
        field = new wxTextCtrl(this, 1001);
        other = new wxTextCtrl(this, 1002);
    }
    void OnFillPage() override { ++fills; }
    // Refusing takes two steps: the return value keeps the page, and the window put in bad is the
    // one that gets the focus.
    bool OnValidatePage(wxWindow** bad) override {
        if (!field->GetValue().empty()) return true;
        *bad = field;
        return false;
    }
    void OnPageOK() override { ++oks; }
    wxTextCtrl* field;
    wxTextCtrl* other;
    // The tests read these counters to see when the sheet called the page, and how often.
    int fills = 0, oks = 0;
};

TEST_F(PagesTest, PagesFillOnShowValidateOnLeavingAndShowTheirHelp) {
    ScopedHelpTopics topics({"PAGE_TOPIC"});
    auto* sheet = new CQXResizePropSheet("Pages", nullptr);
    auto* first = new NamePage(sheet->GetBookCtrl());
    auto* second = new NamePage(sheet->GetBookCtrl());
    sheet->AddSheetPage(first, "First");
    sheet->AddSheetPage(second, "Second");
    sheet->LayoutSheet();
    sheet->Show();
    PumpUi();
    // Pages are filled when they are shown, not when they are added, so the second one is still
    // untouched here.
    EXPECT_EQ(first->fills, 1);
    EXPECT_EQ(second->fills, 0);

    // Leaving with the field empty keeps the page and the focus on the field.
    first->other->SetFocus();
    EXPECT_FALSE(sheet->SetActivePage(1));
    EXPECT_EQ(sheet->GetBookCtrl()->GetSelection(), 0);
    // The focus was put on the other field beforehand, so finding it here proves that the refused
    // switch moved it.
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == first->field; }));
    first->field->ChangeValue("named");
    // The count is compared before and after, since only a further fill on showing is required,
    // not an exact number of them.
    const int fillsBefore = second->fills;
    EXPECT_TRUE(sheet->SetActivePage(1));
    EXPECT_EQ(sheet->GetBookCtrl()->GetSelection(), 1);
    EXPECT_GT(second->fills, fillsBefore);

    // OK with an invalid page goes back to it; valid pages all hear OK.
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    // The second page is active and its field is still empty. The first page is valid but hears no
    // OK either, so a single invalid page holds back OnPageOK for both.
    sheet->GetEventHandler()->ProcessEvent(ok);
    EXPECT_EQ(sheet->GetBookCtrl()->GetSelection(), 1);
    EXPECT_EQ(first->oks, 0);
    second->field->ChangeValue("x");
    sheet->GetEventHandler()->ProcessEvent(ok);
    EXPECT_EQ(first->oks, 1);
    EXPECT_EQ(second->oks, 1);

    // Help button and F1.
    wxCommandEvent help(wxEVT_BUTTON, wxID_HELP);
    sheet->GetEventHandler()->ProcessEvent(help);
    wxKeyEvent f1(wxEVT_CHAR_HOOK);
    f1.m_keyCode = WXK_F1;
    // The event is made by hand, so it has to name the control the key was pressed in.
    f1.SetEventObject(second->field);
    second->GetEventHandler()->ProcessEvent(f1);
    // One request comes from the button and one from F1. Both pages were built with the same
    // topic, so the two texts are equal.
    ASSERT_EQ(rec_.helpRequests.size(), 2u);
    EXPECT_EQ(rec_.helpRequests[0].displayText, ScopedHelpTopics::DisplayTextOf("PAGE_TOPIC"));
    EXPECT_EQ(rec_.helpRequests[1].displayText, ScopedHelpTopics::DisplayTextOf("PAGE_TOPIC"));
    sheet->Destroy();
}

class StepPage : public CQVWizardPage {
public:
    StepPage(CQVWizard* w, std::string name, std::string next) : CQVWizardPage(w, std::move(name)) {
        // An empty name means that no page follows, as for "finish" below.
        SetNextPageName(std::move(next));
    }
};

TEST_F(PagesTest, WizardPagesNameTheNextPage) {
    auto* wizard = new CQVWizard(nullptr, wxID_ANY, "Wizard");
    auto* start = new StepPage(wizard, "start", "finish");
    auto* skipped = new StepPage(wizard, "skipped", "finish");
    auto* finish = new StepPage(wizard, "finish", "");
    // The next page is found by its name when asked for, not by order of creation: "finish" did
    // not exist yet when start named it, and "skipped" was created in between.
    EXPECT_EQ(start->GetNext(), finish);
    EXPECT_EQ(skipped->GetNext(), finish);
    EXPECT_EQ(finish->GetNext(), nullptr);
    EXPECT_EQ(wizard->FindPage("skipped"), skipped);
    EXPECT_EQ(wizard->FindPage("none"), nullptr);
    // Backward follows the way taken.
    for (CQVWizardPage* shown : {static_cast<CQVWizardPage*>(start), static_cast<CQVWizardPage*>(finish)}) {
        // The wizard is never run, so the events that tell a page it is shown are made here, in
        // the order start, finish.
        wxWizardEvent e(wxEVT_WIZARD_PAGE_SHOWN, wizard->GetId(), true, shown);
        shown->GetEventHandler()->ProcessEvent(e);
    }
    // Both start and skipped name finish as their next page; only start was shown before it, so
    // that is where Back leads.
    EXPECT_EQ(finish->GetPrev(), start);
    EXPECT_EQ(start->GetPrev(), nullptr);
    wizard->Destroy();
}

TEST_F(PagesTest, WindowMessagesAreSentAtOnceOrPosted) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Messages");
    std::vector<std::pair<uintptr_t, intptr_t>> got;
    BindWindowMessage(frame, 1216, [&](CWindowMessageEvent& e) {
        got.emplace_back(e.GetWParam(), e.GetLParam());
        e.SetResult(77);
    });
    // The handler has run by the time the call returns, and the result it set is the return value.
    EXPECT_EQ(SendWindowMessage(frame, 1216, 0xFF00FF, 3), 77);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(SendWindowMessage(frame, 1911, 1, 2), 0);  // another number: nobody
    EXPECT_TRUE(PostWindowMessage(frame, 1216, 5, -6));
    EXPECT_EQ(got.size(), 1u);  // not yet
    PumpUi();
    ASSERT_EQ(got.size(), 2u);
    // The negative second parameter arrives with its sign.
    EXPECT_EQ(got[1], (std::pair<uintptr_t, intptr_t>{5, -6}));
    // A null window is accepted: sending answers 0 and posting answers false.
    EXPECT_EQ(SendWindowMessage(nullptr, 1216), 0);
    EXPECT_FALSE(PostWindowMessage(nullptr, 1216));
    frame->Destroy();
}

TEST_F(PagesTest, TextControlsHoldLineFeedsAndEnableDlgItem) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Texts");
    auto* text = new wxTextCtrl(frame, 1004, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    auto* button = new wxButton(frame, 1018, "B");
    SetControlText(text, "one\r\ntwo\r\n");
    EXPECT_EQ(text->GetValue(), "one\ntwo\n");
    // Three letters and a line feed, twice, make 8; with the carriage returns kept it would be 10.
    EXPECT_EQ(text->GetLastPosition(), 8);  // a line end is one position
    EXPECT_EQ(GetControlText(text), "one\r\ntwo\r\n");
    // The two bytes are one UTF-8 letter, which must come back unchanged.
    SetControlText(text, "caf\xC3\xA9");
    EXPECT_EQ(GetControlText(text), "caf\xC3\xA9");
    // The answer is the previous disabled state.
    EXPECT_EQ(EnableDlgItem(frame, 1018, false), 0);
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(EnableDlgItem(frame, 1018, false), 1);
    // The answer is still 1 because the button was disabled until this call enabled it.
    EXPECT_EQ(EnableDlgItem(frame, 1018, true), 1);
    EXPECT_TRUE(button->IsEnabled());
    // An unknown id and a null parent both answer 0, the same as for a control that was enabled,
    // so 0 does not prove that a control was found.
    EXPECT_EQ(EnableDlgItem(frame, 4242, false), 0);
    EXPECT_EQ(EnableDlgItem(nullptr, 1018, false), 0);
    EXPECT_TRUE(button->IsEnabled());
    frame->Destroy();
}

TEST_F(PagesTest, PlacementsRoundTripByName) {
    TempDir dir;
    // Placements are stored below the temporary folder, which keeps the user's own settings out of
    // the test and makes sure that nothing is saved under this name yet.
    ScopedEnv config("XDG_CONFIG_HOME", dir.hostPath("config").c_str());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Placed");
    EXPECT_FALSE(RestoreWindowPlacement(frame, "Placed"));
    frame->SetSize(21, 32, 333, 222);
    EXPECT_TRUE(SaveWindowPlacement(frame, "Placed"));
    EXPECT_FALSE(SaveWindowPlacement(frame, ""));
    // A different size is set first, so that the check below can pass only if the saved one is
    // brought back.
    frame->SetSize(0, 0, 100, 100);
    EXPECT_TRUE(RestoreWindowPlacement(frame, "Placed"));
    EXPECT_EQ(frame->GetSize(), wxSize(333, 222));
    frame->Destroy();
}

TEST_F(PagesTest, DialogServiceStandIns) {
    IDialogServices& dialogs = CUiApplication::Get()->GetDialogServices();
    std::string value = "old";
    class Type : public wxExpectModalBase<wxTextEntryDialog, Type> {
    protected:
        // Runs in place of the modal loop: it plays the user, and what it returns is the dialog's
        // result.
        int OnInvoked(wxTextEntryDialog* dlg) const override {
            EXPECT_EQ(dlg->GetTitle(), "Insert Variable");
            EXPECT_EQ(dlg->GetValue(), "old");
            dlg->SetValue("%AppFolder%\\new");
            return wxID_OK;
        }
    };
    bool ok = false;
    // No values to offer: the value is typed.
    wxTEST_DIALOG(ok = dialogs.InsertValue(nullptr, "Insert Variable", {}, value), Type());
    EXPECT_TRUE(ok);
    EXPECT_EQ(value, "%AppFolder%\\new");

    // Values: one is picked, the current one preselected; cancel keeps it.
    const std::vector<std::string> values = {"%AppFolder%", "%ProductName%", "#WINDIR#"};
    class Choose : public wxExpectModalBase<wxSingleChoiceDialog, Choose> {
    protected:
        int OnInvoked(wxSingleChoiceDialog* dlg) const override {
            EXPECT_EQ(dlg->GetTitle(), "Insert Variable");
            // The current value "%ProductName%" is at index 1 of the list; picking index 2 then
            // yields "#WINDIR#".
            EXPECT_EQ(dlg->GetSelection(), 1);
            dlg->SetSelection(2);
            return wxID_OK;
        }
    };
    value = "%ProductName%";
    wxTEST_DIALOG(ok = dialogs.InsertValue(nullptr, "Insert Variable", values, value), Choose());
    EXPECT_TRUE(ok);
    EXPECT_EQ(value, "#WINDIR#");
    wxTEST_DIALOG(ok = dialogs.InsertValue(nullptr, "Insert Variable", values, value),
                  wxExpectDismissableModal<wxSingleChoiceDialog>(wxID_CANCEL));
    EXPECT_FALSE(ok);
    EXPECT_EQ(value, "#WINDIR#");
    value = "%AppFolder%\\new";
    wxTEST_DIALOG(ok = dialogs.EditVersionName(nullptr, value), wxExpectDismissableModal<wxTextEntryDialog>(wxID_CANCEL));
    EXPECT_FALSE(ok);
    EXPECT_EQ(value, "%AppFolder%\\new");

    int index = 0;
    class Pick : public wxExpectModalBase<wxSingleChoiceDialog, Pick> {
    protected:
        int OnInvoked(wxSingleChoiceDialog* dlg) const override {
            dlg->SetSelection(1);
            return wxID_OK;
        }
    };
    // The index is passed in and out: it starts at 0 and takes the picked row.
    wxTEST_DIALOG(ok = dialogs.ChooseBuildConfiguration(nullptr, {"Default", "Release"}, index), Pick());
    EXPECT_TRUE(ok);
    EXPECT_EQ(index, 1);
    // With no configurations the call answers false without a dialog, which is why no expectation
    // is set up for one.
    EXPECT_FALSE(dialogs.ChooseBuildConfiguration(nullptr, {}, index));
    dialogs.ShowAbout(nullptr);
    ASSERT_EQ(rec_.prompts.size(), 1u);
    EXPECT_EQ(rec_.prompts[0].caption, "About Quorvane");
}

} // namespace
