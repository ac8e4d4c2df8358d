// The screen preview window with its live controls: size and title, real
// clicks and keys reaching the screen's events at the recording hook,
// Escape and close, Next ending the preview.

#include "tests/ui/LivePreviewFixture.h"
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiApplication.h"
#include "controls/ui/WxServices.h"
#include "core/ProjectContext.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNScreenBase.h"
#include "screens/KLNScreenCheckBoxes.h"
#include "screens/ui/LivePreviewHost.h"
#include "screens/ui/RuntimeLookWindows.h"
#include "screens/ui/ScreenPreviewSession.h"

#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace qvtest;

namespace {

class LivePreviewTest : public LivePreviewFixture {
protected:
    // The simulator works in screen coordinates, hence the screen rectangle and its middle. Events
    // are pumped after the move, so the window knows of the pointer before the click comes.
    static void ClickOn(wxWindow* w) {
        wxUIActionSimulator sim;
        const wxRect r = w->GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        PumpUi();
        sim.MouseClick();
        PumpUi();
    }
};

TEST_F(LivePreviewTest, OpensWithTheScreensClientSizeAndTitle) {
    // The title is the screen's window title with the project's session
    // variables expanded.
    struct Project : IProjectContext {
        // Replaces the token until none is left; 13 is the length of "%ProductName%". The loop
        // ends because the new text doesn't contain the token. "%ProductName% Buttons" becomes
        // "Fixture Tool Buttons".
        std::string ExpandSessionVars(const std::string& text) override {
            std::string out = text;
            for (size_t at; (at = out.find("%ProductName%")) != std::string::npos;) out.replace(at, 13, "Fixture Tool");
            return out;
        }
    } project;
    ScopedProjectContext scoped(&project);
    auto screen = NewScreen(kScreenButtons);
    auto english = std::make_unique<CKLNLanguageFile>();
    english->Language.Name = "English";
    english->Language.Primary = 9;
    english->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_WINDOW_TITLE", "%ProductName% Buttons"));
    screen->Languages.push_back(std::move(english));
    // The store gets the address of the screen's own list, which must hold English before
    // SelectLanguage looks for primary code 9.
    screen->MsgStore.SetLanguageList(&screen->Languages);
    ASSERT_TRUE(screen->MsgStore.SelectLanguage(9, {}, false));
    std::vector<CKLNScreenBase*> screens{screen.get()};
    CScreenPreviewSession session;
    // With true as the last argument, Run returns while the window is still open, so the test can
    // inspect it and must close it itself. The tests that pass false stay inside Run until the
    // preview ends.
    ASSERT_EQ(session.Run(&screens, parent_, "", true), 0);
    CScreenPreviewCanvas* canvas = session.GetCanvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(WaitFor([&] { return canvas->IsShownOnScreen(); }));
    // 520 by 380 are the defaults of NewScreen. They apply to the client area, so the title bar
    // and borders come on top.
    EXPECT_EQ(canvas->GetClientSize(), wxSize(520, 380));
    EXPECT_EQ(canvas->GetTitle().utf8_string(), "Fixture Tool Buttons");
    wxWindow* next = WindowOf(*screen, 100);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsShown());
    EXPECT_TRUE(static_cast<CRuntimeLookWindow*>(next)->IsDefault());
    EXPECT_TRUE(host_.IsWindow(canvas));
    PumpUi();
    wxMilliSleep(200);
    PumpUi();
    Screenshot("qv-preview-buttons");
    // The window is gone once the pending events have run; canvas and next must not be used after
    // this. Session and control both drop their pointers to it.
    session.Close();
    PumpUi();
    EXPECT_EQ(session.GetCanvas(), nullptr);
    EXPECT_EQ(screen->FindControlById(100)->GetControlWindow(), nullptr);

    // No list or no parent: nothing opens.
    EXPECT_EQ(session.Run(nullptr, parent_, "", true), 1);
    EXPECT_EQ(session.Run(&screens, nullptr, "", true), 1);
    // An empty list ends at once.
    std::vector<CKLNScreenBase*> none;
    EXPECT_EQ(session.Run(&none, parent_, "", false), 0);
    EXPECT_EQ(session.GetCanvas(), nullptr);
}

// Run blocks here, so the input is queued beforehand and plays inside its loop. The findings are
// kept in flags and checked after Run returns.
TEST_F(LivePreviewTest, KeysAndClicksReachTheScreenAndNextEndsThePreview) {
    auto screen = NewScreen(kScreenButtons);
    std::vector<CKLNScreenBase*> screens{screen.get()};
    CScreenPreviewSession session;
    bool escapeKeptTheWindow = false, tabMoved = false;
    // Closes a preview that is still open after 8 seconds, so a lost key or click fails the test
    // instead of hanging it.
    ModalGuard guard([&] {
        if (CScreenPreviewCanvas* c = session.GetCanvas()) c->Close();
    }, 8000);
    wxTheApp->CallAfter([&] {
        CScreenPreviewCanvas* canvas = session.GetCanvas();
        if (!canvas || !WaitFor([&] { return canvas->IsShownOnScreen(); })) return;
        canvas->Raise();
        // Simulated keys go to whatever has the focus, so nothing is typed until a window of the
        // preview has it.
        WaitFor([&] { return host_.GetFocusWindow() != nullptr; });
        wxUIActionSimulator sim;
        sim.Char(WXK_ESCAPE);
        WaitFor([&] { return Heard("On Cancel"); });
        // Escape runs the screen's cancel event but doesn't close the preview: the canvas must
        // still be there.
        escapeKeptTheWindow = Heard("Shot > On Cancel") && session.GetCanvas() != nullptr;
        // Tab is judged by comparing the focused window before and after the key, with no need to
        // know which control comes next.
        void* before = host_.GetFocusWindow();
        sim.Char(WXK_TAB);
        WaitFor([&] { return host_.GetFocusWindow() != before; });
        tabMoved = host_.GetFocusWindow() != before && host_.GetFocusWindow() != nullptr;
        // A real click on Next: "On Next" runs, and the preview ends.
        if (wxWindow* next = WindowOf(*screen, 100)) ClickOn(next);
    });
    EXPECT_EQ(session.Run(&screens, parent_, "", false), 0);
    EXPECT_FALSE(guard.Fired());
    EXPECT_TRUE(escapeKeptTheWindow);
    EXPECT_TRUE(tabMoved);
    EXPECT_TRUE(Heard("Shot > On Next"));
    EXPECT_EQ(session.GetCanvas(), nullptr);
    EXPECT_EQ(screen->FindControlById(100)->GetControlWindow(), nullptr);
}

// Nothing here closes the window after the key. Run returning without the guard having fired shows
// that Enter alone ran "On Next" and ended the preview.
TEST_F(LivePreviewTest, EnterClicksTheDefaultButton) {
    auto screen = NewScreen(kScreenButtons);
    std::vector<CKLNScreenBase*> screens{screen.get()};
    CScreenPreviewSession session;
    ModalGuard guard([&] {
        if (CScreenPreviewCanvas* c = session.GetCanvas()) c->Close();
    }, 8000);
    wxTheApp->CallAfter([&] {
        CScreenPreviewCanvas* canvas = session.GetCanvas();
        if (!canvas || !WaitFor([&] { return canvas->IsShownOnScreen(); })) return;
        canvas->Raise();
        WaitFor([&] { return host_.GetFocusWindow() != nullptr; });
        wxUIActionSimulator sim;
        sim.Char(WXK_RETURN);
    });
    EXPECT_EQ(session.Run(&screens, parent_, "", false), 0);
    EXPECT_FALSE(guard.Fired());
    EXPECT_TRUE(Heard("Shot > On Next"));
}

TEST_F(LivePreviewTest, CheckBoxClickReportsItsStateAndKeepsIt) {
    auto screen = NewScreen(kScreenCheckBoxes);
    auto* boxes = static_cast<CKLNScreenCheckBoxes*>(screen.get());
    // Adds the item before the check box with ID 1300 is looked up and set up below.
    ASSERT_TRUE(boxes->AddItem(0));
    std::vector<CKLNScreenBase*> screens{screen.get()};
    auto* box = dynamic_cast<CKLNCtrlCheckBox*>(screen->FindControlById(1300));
    ASSERT_NE(box, nullptr);
    box->Label = "Install the extras";
    box->Visible = 1;
    box->Enabled = 1;
    // Kept because the click toggles the box: both the expected message and the final state are
    // worked out from this value.
    const int32_t was = box->Checked;
    CScreenPreviewSession session;
    ASSERT_EQ(session.Run(&screens, parent_, "", true), 0);
    CScreenPreviewCanvas* canvas = session.GetCanvas();
    ASSERT_TRUE(WaitFor([&] { return canvas && canvas->IsShownOnScreen(); }));
    wxWindow* w = WindowOf(*screen, box->ID);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([&] { return w->IsShownOnScreen(); }));
    PumpUi();
    Screenshot("qv-preview-checkboxes");
    ClickOn(w);
    ASSERT_TRUE(WaitFor([&] { return Heard("On Ctrl Message"); }));
    // The prefix is compared character by character, including the uneven spacing. For box 1300,
    // unchecked at first, it reads "local e_CtrlID=1300; local e_MsgID=110;local
    // e_Details={Checked = true;};".
    const std::string expected = std::string("local e_CtrlID=") + std::to_string(box->ID) +
                                 "; local e_MsgID=110;local e_Details={Checked = " + (was ? "false" : "true") + ";};";
    // The hook adds to the events and the prefixes together, so the last prefix belongs to the
    // last event heard.
    EXPECT_EQ(prefixes_.back(), expected);
    session.Close();
    PumpUi();
    EXPECT_EQ(box->Checked, was ? 0 : 1);  // what the user checked stays with the screen
}

} // namespace
