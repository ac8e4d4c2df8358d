// The Working dialog.
#include "tests/ui/UiTestSupport.h"

#include "controls/WorkingDialogLayout.h"
#include "controls/ui/ProgressWindow.h"
#include "controls/ui/WorkingDialog.h"
#include "controls/ui/WxServices.h"
#include "platform/Services.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>

using namespace qv::platform;
using namespace qvtest;

namespace {

// Each test runs with rec_ standing in as the platform services, so a question the dialog asks
// lands in a record and gets a prepared answer instead of opening a modal prompt. scope_ takes the
// address of rec_, so rec_ must stay declared first: members are built in that order and destroyed
// in reverse.
class WorkingDialogTest : public UiTest {
protected:
    RecordingServices rec_;
    ScopedServices scope_{&rec_};
};

// Six rounds, three ways of cancelling by two answers, must all end in the same question, and the
// flag must follow the answer alone.
TEST_F(WorkingDialogTest, CancelEscapeAndCloseBoxAskAndRaiseTheFlags) {
    enum class Way { Button, Escape, CloseBox };
    for (Way way : {Way::Button, Way::Escape, Way::CloseBox}) {
        for (int answer : {kIdNo, kIdYes}) {
            // The trace number names the round: Escape adds 10 to the value of the answer, the
            // close box 20, the button nothing.
            SCOPED_TRACE(static_cast<int>(way) * 10 + answer);
            // A new record per round lets the count of prompts below start at zero. It is declared
            // before its scope and the window, so it outlives both.
            RecordingServices fresh;
            fresh.answers = {answer};
            ScopedServices scope(&fresh);
            // The window writes to this variable later, through the address it is given, so the
            // variable is declared ahead of the window.
            int32_t flag = 0;
            CWxWorkingWindow window(nullptr, WorkingRequest{"Adding files to project...", true});
            window.SetCancelFlag(&flag);
            CWorkingDialog* dlg = window.GetDialog();
            if (way == Way::Button) {
                // ProcessEvent runs the handlers before it returns, so the results can be checked
                // without pumping.
                wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                click.SetEventObject(dlg->GetCancelButton());
                dlg->GetCancelButton()->GetEventHandler()->ProcessEvent(click);
            } else if (way == Way::Escape) {
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = WXK_ESCAPE;
                key.SetEventObject(dlg);
                dlg->GetEventHandler()->ProcessEvent(key);
            } else {
                dlg->Close();
            }
            // An assertion, not an expectation: without a prompt the test has to stop before
            // prompts[0] is read.
            ASSERT_EQ(fresh.prompts.size(), 1u);
            EXPECT_EQ(fresh.prompts[0].text, "Are you sure that you want to stop this operation?");
            EXPECT_EQ(fresh.prompts[0].caption, "Confirm");
            EXPECT_EQ(fresh.prompts[0].buttons, PromptButtons::YesNo);
            EXPECT_EQ(fresh.prompts[0].icon, PromptIcon::Question);
            const int expected = answer == kIdYes ? 1 : 0;
            EXPECT_EQ(flag, expected);
            EXPECT_EQ(window.IsCancelled(), expected == 1);
            // Holds after Yes as well: the flag is how the operation learns of the cancel, and the
            // dialog stays up meanwhile.
            EXPECT_TRUE(dlg->IsShown()) << "the dialog closed itself";
        }
    }
}

TEST_F(WorkingDialogTest, CancelHiddenWhenNotAllowedAndTextShown) {
    CWxWorkingWindow window(nullptr, WorkingRequest{"Working...", false});
    EXPECT_FALSE(window.GetDialog()->GetCancelButton()->IsShown());
    EXPECT_EQ(window.GetDialog()->GetTitle(), "Working...");
    // The label gets plain line feeds, while m_strMessage keeps the text as it was passed,
    // carriage return included.
    window.SetText("Importing Registry values...\r\nHKEY");
    EXPECT_EQ(window.GetDialog()->GetTextControl()->GetLabel(), "Importing Registry values...\nHKEY");
    EXPECT_EQ(window.GetDialog()->m_strMessage, "Importing Registry values...\r\nHKEY");
    CWxWorkingWindow allowed(nullptr, WorkingRequest{"x", true});
    EXPECT_TRUE(allowed.GetDialog()->GetCancelButton()->IsShown());
}

// Events are queued for the main window and the dialog, then pumped once by the working window.
// The main window must lose its click and command but still get its activation, and the dialog
// must get its own command.
TEST_F(WorkingDialogTest, ClicksElsewhereAreDiscardedPaintGoesOn) {
    auto* main = new wxFrame(nullptr, wxID_ANY, "Main");
    main->Show();
    int clicks = 0, commands = 0, activations = 0;
    main->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { ++clicks; });
    main->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++commands; });
    main->Bind(wxEVT_ACTIVATE, [&](wxActivateEvent& e) {
        ++activations;
        e.Skip();
    });
    {
        CWxWorkingWindow window(main, WorkingRequest{"Refreshing", true});
        int ownCommands = 0;
        window.GetDialog()->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++ownCommands; });
        // The casts give both pointers one type, which the initializer list needs.
        for (wxWindow* target : {static_cast<wxWindow*>(main), static_cast<wxWindow*>(window.GetDialog())}) {
            // QueueEvent takes ownership of the event, hence new without delete.
            auto* down = new wxMouseEvent(wxEVT_LEFT_DOWN);
            down->SetEventObject(target);
            target->GetEventHandler()->QueueEvent(down);
            auto* menu = new wxCommandEvent(wxEVT_MENU);
            menu->SetEventObject(target);
            target->GetEventHandler()->QueueEvent(menu);
        }
        auto* activate = new wxActivateEvent(wxEVT_ACTIVATE, true);
        activate->SetEventObject(main);
        main->GetEventHandler()->QueueEvent(activate);
        window.PumpMessages();
        EXPECT_EQ(ownCommands, 1);
        EXPECT_EQ(activations, 1);
    }
    // The working window is gone by now, so an event merely held back would reach the main window
    // here and be counted.
    GetServices().Pump(PumpMode::AllPending);
    EXPECT_EQ(clicks, 0) << "a click was queued for later";
    EXPECT_EQ(commands, 0);
    main->Destroy();
}

TEST_F(WorkingDialogTest, ResizeCentresCancelAboveTheBottom) {
    CWxWorkingWindow window(nullptr, WorkingRequest{"Importing", true});
    CWorkingDialog* dlg = window.GetDialog();
    // Taken before the resize, to show afterwards that the button moved but kept its size.
    const wxSize button = dlg->GetCancelButton()->GetSize();
    window.ResizeTo(500, 150);
    // Lets the toolkit carry out the new size before the geometry is read.
    PumpUi();
    // GTK may keep a few pixels of its own minimum width.
    EXPECT_NEAR(dlg->GetSize().x, 500, 8);
    EXPECT_EQ(dlg->GetSize().y, 150);
    const wxSize client = dlg->GetClientSize();
    const wxRect b = dlg->GetCancelButton()->GetRect();
    EXPECT_EQ(b.GetSize(), button);
    EXPECT_EQ(b.x, (client.x - button.x) / 2);
    EXPECT_EQ(b.y + b.height, client.y - 10);
    const wxRect t = dlg->GetTextControl()->GetRect();
    // The text keeps 10 pixels to each side and to the button. With a client height of 150 and a
    // button 30 high, b.y is 110 and the text is 90 high, from 10 to 100.
    EXPECT_EQ(t, wxRect(10, 10, client.x - 20, b.y - 20));
}

} // namespace

namespace {

TEST_F(WorkingDialogTest, ProgressWindowMovesItsBarAndCancelRaisesTheFlag) {
    CWxServices services;
    auto window = services.OpenProgressWindow("Copying Files");
    // The services hand out the general window type; the cast reaches the accessors for the bar
    // and the button.
    auto* progress = static_cast<CWxProgressWindow*>(window.get());
    EXPECT_EQ(progress->GetWindow()->GetTitle(), "Copying Files");
    EXPECT_TRUE(progress->GetWindow()->IsShown());
    window->SetRange(10, 60);
    window->SetStep(5);
    window->SetPos(20);
    // The bar counts from the lower end of the range: position 20 in 10 to 60 is 10, one step of 5
    // makes 15, and the upper end is 50.
    EXPECT_EQ(progress->GetBarValue(), 10);
    window->StepIt();
    EXPECT_EQ(progress->GetBarValue(), 15);
    window->SetPos(1000);  // kept inside the range
    EXPECT_EQ(progress->GetBarValue(), 50);
    int32_t flag = 0;
    window->SetCancelFlag(&flag);
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(progress->GetCancelButton());
    progress->GetCancelButton()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(progress->GetWindow()->IsShown());
}

} // namespace

#include <wx/uiaction.h>

namespace {

TEST_F(WorkingDialogTest, ARealClickOnCancelAsks) {
    RecordingServices rec;
    rec.answers = {kIdYes};
    ScopedServices scope(&rec);
    int32_t flag = 0;
    CWxWorkingWindow window(nullptr, WorkingRequest{"Generating report...", true});
    window.SetCancelFlag(&flag);
    wxButton* cancel = window.GetDialog()->GetCancelButton();
    // The simulator clicks a point of the screen, so the button has to be there before its
    // rectangle is used.
    ASSERT_TRUE(WaitFor([&] { return cancel->IsShownOnScreen(); }));
    PumpUi();
    wxUIActionSimulator sim;
    const wxRect r = cancel->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    // The pointer's move is handled before the click is sent.
    PumpUi();
    sim.MouseClick();
    // The operation pumps between its steps; the click comes through.
    EXPECT_TRUE(WaitFor([&] {
        window.PumpMessages();
        return flag == 1;
    }));
    // Pumping repeatedly must not turn one click into two questions.
    EXPECT_EQ(rec.prompts.size(), 1u);
}

} // namespace
