// The image buttons under real keys and with the toolkit's own popups: Enter
// on the default button, the drop-down menu and the colour dialog.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/GtkAccess.h"

#include "controls/ui/HoverButtons.h"
#include "controls/ui/ImageButton.h"
#include "platform/Services.h"

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <ostream>
#include <vector>

// Sends simulated mouse and key input to image buttons in real windows and checks what comes out:
// click events, an opened URL, a posted menu command or a picked colour. The Enter tests share one
// dialog of controls that treat the key differently and move the focus among them. The popup tests
// click a button whose menu or dialog then holds control, so a repeating timer started before the
// click sends the answer, and a guard closes the popup if no answer gets through. Expected events
// are waited for; unwanted ones get a round of event pumping to show up in before the comparison.
inline void PrintTo(const wxColour& c, std::ostream* os) { *os << c.GetAsString(wxC2S_HTML_SYNTAX).utf8_string(); }

using namespace qvtest;

namespace {

// The pointer leaves for a corner, so that no later window opens under it
// (without a window manager the keyboard follows the pointer).
void PointerToCorner() {
    wxUIActionSimulator sim;
    // Screen coordinates start at 0, so on a display 1920 wide the last column is 1919.
    sim.MouseMove(wxGetDisplaySize().GetWidth() - 1, wxGetDisplaySize().GetHeight() - 1);
    PumpUi();
}

// The move is handled before the press, so the button already has the pointer over it. Nothing is
// pumped after the click: the callers wait for its effect themselves, since it may open a menu or
// a dialog. An 80 by 26 button is hit 40 right of and 13 below its corner.
void ClickOn(wxWindow* w) {
    wxUIActionSimulator sim;
    const wxRect r = w->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    PumpUi();
    sim.MouseClick();
}

// ---- Enter and the default button ------------------------------------------------

class EnterKeyTest : public UiTest {
protected:
    void SetUp() override {
        dlg_ = new wxDialog(nullptr, wxID_ANY, "Enter", wxPoint(60, 60), wxSize(380, 280));
        line_ = new wxTextCtrl(dlg_, 301, "", wxPoint(10, 10), wxSize(150, -1));
        multi_ = new wxTextCtrl(dlg_, 302, "", wxPoint(10, 50), wxSize(150, 60), wxTE_MULTILINE);
        // With wxTE_PROCESS_ENTER the control sends its own wxEVT_TEXT_ENTER instead of leaving
        // the key to the default button.
        entering_ = new wxTextCtrl(dlg_, 303, "", wxPoint(10, 120), wxSize(150, -1), wxTE_PROCESS_ENTER);
        other_ = new wxButton(dlg_, 304, "Other", wxPoint(200, 10));
        plain_ = new CImageButton(dlg_, 305, "Plain", kBsPushButton, wxPoint(200, 50), wxSize(80, 26));
        // The style alone has to make this the dialog's default item: SetDefaultItem is not called
        // here, and the first test asserts the result.
        default_ = new CImageButton(dlg_, 306, "Default", kBsDefPushButton, wxPoint(200, 90), wxSize(80, 26));
        // The URL gives the click an effect of its own, which shows that the button's handling ran
        // and not just that an event arrived.
        default_->SetURL("https://example.org/default");
        allKeys_ = new wxWindow(dlg_, 308, wxPoint(10, 160), wxSize(60, 40), wxWANTS_CHARS | wxBORDER_SIMPLE);
        // The event is not skipped, so the key counts as handled here and goes no further.
        allKeys_->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            if (e.GetKeyCode() == WXK_RETURN) ++ownEnters_;
        });
        // Button events are command events and travel up to the parent, so one handler on the
        // dialog hears its buttons and tells them apart by id.
        dlg_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { clicked_.push_back(e.GetId()); });
        entering_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ++ownEnters_; });
    }
    void TearDown() override {
        PointerToCorner();
        // Destroy is used rather than delete because a top-level window may still have events
        // waiting; it goes once those are dealt with.
        dlg_->Destroy();
        UiTest::TearDown();
    }
    // Shows the dialog with the pointer (and so the keyboard) over an empty
    // part of it.
    void ShowDialog() {
        dlg_->Show();
        ASSERT_TRUE(WaitFor([&] { return dlg_->IsShownOnScreen(); }));
        PumpUi();
        const wxRect r = dlg_->GetScreenRect();
        wxUIActionSimulator sim;
        // Near the lower left corner: with the dialog at (60, 60) and 380 by 280 in size, this is
        // (80, 310), below the lowest control.
        sim.MouseMove(r.x + 20, r.y + r.height - 30);
        PumpUi();
    }
    void EnterIn(wxWindow* focus) {
        focus->SetFocus();
        // The key goes to whatever holds the focus when it is sent, so the focus must have arrived
        // first.
        ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == focus; }));
        wxUIActionSimulator sim;
        sim.Char(WXK_RETURN);
        PumpUi();
    }

    wxDialog* dlg_ = nullptr;
    wxTextCtrl *line_ = nullptr, *multi_ = nullptr, *entering_ = nullptr;
    wxButton* other_ = nullptr;
    wxWindow* allKeys_ = nullptr;
    CImageButton *plain_ = nullptr, *default_ = nullptr;
    // Ids in order of arrival; a click reported twice leaves two entries and fails the comparison
    // with a one-entry list.
    std::vector<int> clicked_;
    // Shared by the two controls that take Enter themselves, allKeys_ on key down and entering_ on
    // its text event. The cases focus one at a time, so one counter is enough.
    int ownEnters_ = 0;
};

TEST_F(EnterKeyTest, EnterClicksTheDefaultImageButtonUnlessTheFocusTakesItItself) {
    qv::platform::RecordingServices rec;
    // While this scope lives, opening the URL is noted in rec.shellOpens, where the cases count
    // it.
    qv::platform::ScopedServices scope(&rec);
    ASSERT_EQ(dlg_->GetDefaultItem(), default_);
    ShowDialog();
    struct {
        const char* what;
        wxWindow* focus;
        std::vector<int> clicked;
        size_t urlOpens;  // the default button's own click handling
        int ownEnters;  // Enter seen by the focused control itself
    } cases[] = {
        {"single-line text", line_, {306}, 1, 0},
        {"multi-line text", multi_, {}, 0, 0},
        {"text that sends its own Enter", entering_, {}, 0, 1},
        {"another button", other_, {304}, 0, 0},
        {"a control that asks for all keys", allKeys_, {}, 0, 1},
        {"a focused image button", plain_, {305}, 0, 0},
        {"the default button itself", default_, {306}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The three records are shared by the rows, so what one row left behind must not count for
        // the next.
        clicked_.clear();
        rec.shellOpens.clear();
        ownEnters_ = 0;
        EnterIn(c.focus);
        // Only an expected event can be waited for. Where none is due, the PumpUi below gives a
        // wrong one time to arrive.
        if (!c.clicked.empty()) {
            EXPECT_TRUE(WaitFor([&] { return !clicked_.empty(); }));
        }
        if (c.ownEnters) {
            EXPECT_TRUE(WaitFor([&] { return ownEnters_ > 0; }));
        }
        PumpUi();
        EXPECT_EQ(clicked_, c.clicked);
        EXPECT_EQ(rec.shellOpens.size(), c.urlOpens);
        EXPECT_EQ(ownEnters_, c.ownEnters);
    }
    // The multi-line text kept its Enter.
    EXPECT_EQ(multi_->GetValue(), "\n");
    // A click by Enter takes the focus, as a mouse click does.
    EXPECT_EQ(wxWindow::FindFocus(), default_);
}

TEST_F(EnterKeyTest, EnterDoesNothingWhileTheDefaultImageButtonIsDisabled) {
    ShowDialog();
    default_->Enable(false);
    EnterIn(line_);
    PumpUi();
    EXPECT_TRUE(clicked_.empty());
    // Enabled again it is still the window's default item.
    default_->Enable(true);
    EnterIn(line_);
    // Waiting stops at the first click; the pumping after it lets a second one in, which the
    // whole-list comparison would then show.
    EXPECT_TRUE(WaitFor([&] { return clicked_.size() == 1; }));
    PumpUi();
    EXPECT_EQ(clicked_, std::vector<int>{306});
}

TEST_F(EnterKeyTest, EnterInACheckBoxModeDefaultTogglesIt) {
    // A check box made default afterwards: its own click handling toggles it.
    auto* check = new CImageButton(dlg_, 307, "Check", kBsAutoCheckBox, wxPoint(200, 130), wxSize(80, 26));
    // Takes the place of default_, which SetUp made the default item; Enter in the text line must
    // now reach the check box.
    dlg_->SetDefaultItem(check);
    ShowDialog();
    EnterIn(line_);
    ASSERT_TRUE(WaitFor([&] { return clicked_.size() == 1; }));
    EXPECT_EQ(clicked_[0], 307);
    EXPECT_TRUE(check->GetCheck());
}

// ---- the real drop-down menu ---------------------------------------------------------

class ToolkitPopupTest : public ButtonPanelTest {
protected:
    void TearDown() override {
        PointerToCorner();
        ButtonPanelTest::TearDown();
    }
};

TEST_F(ToolkitPopupTest, MenuButtonOpensTheRealMenuAndPostsTheChosenItem) {
    // Fetched by name and asserted up front, because the guard below relies on it to close a menu
    // that hangs.
    auto popdown = GtkCall<void (*)(void*)>("gtk_menu_popdown");
    ASSERT_NE(popdown, nullptr);
    auto* b = new CImageButton(panel_, 210, "Menu", kBsPushButton, wxPoint(10, 10), wxSize(80, 26));
    auto* menu = new wxMenu;
    menu->Append(5001, "First");
    menu->Append(5002, "Second");
    menu->Append(5003, "Third");
    ASSERT_EQ(b->SetMenu(menu, frame_), kBtnOk);
    std::vector<int> commands;
    frame_->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { commands.push_back(e.GetId()); });
    ShowAll();
    // The menu opens with nothing highlighted, so the first Down lands on "First": one Down and
    // Enter give 5001, two give 5002.
    struct {
        std::vector<int> keys;
        std::vector<int> commands;
    } cases[] = {
        {{WXK_DOWN, WXK_DOWN, WXK_RETURN}, {5002}},
        {{WXK_DOWN, WXK_RETURN}, {5001}},
        {{WXK_DOWN, WXK_ESCAPE}, {}},  // closed without a choice: nothing posted
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        commands.clear();
        // The click counter runs on over the rows, so each row compares with its own starting
        // value.
        const int clicksBefore = clicks_;
        bool sent = false, pressedWhileOpen = false;
        int ticks = 0;
        // Once the menu is on screen and has had time to take the keyboard,
        // the keys go to it.
        FunctionTimer driver([&] {
            // Ticks count only once the menu is mapped, as the tests before ++ticks cut it off.
            // The first two counted ticks return and the third sends the keys, about 100 ms after
            // the menu was first seen at 50 ms a tick.
            if (sent || !menu->m_popupShown || !GtkMapped(menu->m_menu) || ++ticks < 3) return;
            // Set before the typing, so a tick that comes in meanwhile does not type the keys
            // again.
            sent = true;
            // Has to be read here, while the menu is open; after the click both states are
            // expected to be false again.
            pressedWhileOpen = b->IsMenuShowing() && b->IsDrawnPressed();
            wxUIActionSimulator sim;
            for (int key : c.keys) sim.Char(key);
        });
        driver.Start(50);
        ModalGuard guard([&] {
            if (menu->m_popupShown) popdown(menu->m_menu);
        });
        ClickOn(b);
        // One click is reported for the whole opening and closing of the menu, also when Escape
        // ends it without a choice.
        ASSERT_TRUE(WaitFor([&] { return clicks_ == clicksBefore + 1; }));
        driver.Stop();
        EXPECT_FALSE(guard.Fired()) << "the menu did not answer the keys";
        EXPECT_TRUE(sent);
        EXPECT_TRUE(pressedWhileOpen);
        EXPECT_FALSE(b->IsMenuShowing());
        EXPECT_FALSE(b->IsDrawnPressed());
        if (!c.commands.empty()) {
            EXPECT_TRUE(WaitFor([&] { return !commands.empty(); }));
        }
        PumpUi();
        EXPECT_EQ(commands, c.commands);
    }
}

// ---- the real colour dialog -------------------------------------------------------------

TEST_F(ToolkitPopupTest, SampleColourButtonAsksTheRealColourDialog) {
    // The toolkit's dialog here is a colour selection dialog.
    auto selectionOf = GtkCall<void* (*)(void*)>("gtk_color_selection_dialog_get_color_selection");
    auto setRgba = GtkCall<void (*)(void*, const GtkRgba*)>("gtk_color_selection_set_current_rgba");
    auto buttonFor = GtkCall<void* (*)(void*, int)>("gtk_dialog_get_widget_for_response");
    auto respond = GtkCall<void (*)(void*, int)>("gtk_dialog_response");
    ASSERT_TRUE(selectionOf && setRgba && buttonFor && respond);

    auto* b = new CSampleColorButton(panel_, 310, "Colour", wxPoint(10, 10), wxSize(90, 23));
    b->SetColor(wxColour(0, 0, 200));
    ShowAll();
    // Kept over all rows: its count goes on rising, while shown is set only as long as a dialog is
    // open.
    ShownDialogHook hook;
    enum class Close { Escape, SelectAfterChoosing };
    // The rows build on each other. The third starts with the colour picked in the second, so
    // cancelling must keep that one and not return to the first blue.
    struct {
        Close how;
        wxColour after;
    } cases[] = {
        {Close::Escape, wxColour(0, 0, 200)},               // cancelled: the colour stays
        {Close::SelectAfterChoosing, wxColour(12, 34, 238)},  // chosen in the dialog, then "Select"
        {Close::Escape, wxColour(12, 34, 238)},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        const int clicksBefore = clicks_, dialogsBefore = hook.count;
        bool sent = false;
        int ticks = 0;
        FunctionTimer driver([&] {
            if (sent || !hook.shown) return;
            void* widget = hook.shown->GetHandle();
            // The hook can know the dialog before its widget is on screen, so the ticks are
            // counted from the mapping on.
            if (!GtkMapped(widget) || ++ticks < 3) return;
            sent = true;
            wxUIActionSimulator sim;
            if (c.how == Close::Escape) {
                // Without a window manager the keyboard follows the pointer, so the pointer must
                // be over the dialog for Escape to reach it.
                const wxPoint at = GtkWidgetCentre(widget);
                sim.MouseMove(at.x, at.y);
                sim.Char(WXK_ESCAPE);
                return;
            }
            // The colour is picked in the dialog's own selection, then the
            // user clicks its "Select" button.
            const GtkRgba rgba{12 / 255.0, 34 / 255.0, 238 / 255.0, 1.0};
            // The toolkit takes channels from 0 to 1: 238 goes in as about 0.933 and must come
            // back from the button as 238.
            setRgba(selectionOf(widget), &rgba);
            // The button is found by its response id, so neither its label nor its place in the
            // dialog matters.
            const wxPoint at = GtkWidgetCentre(buttonFor(widget, kGtkResponseOk));
            sim.MouseMove(at.x, at.y);
            sim.MouseClick();
        });
        driver.Start(50);
        ModalGuard guard([&] {
            // Answering with Cancel ends the modal loop, so a dialog that ignores the input fails
            // the test instead of hanging it.
            if (hook.shown) respond(hook.shown->GetHandle(), kGtkResponseCancel);
        });
        ClickOn(b);
        ASSERT_TRUE(WaitFor([&] { return clicks_ == clicksBefore + 1; }));
        driver.Stop();
        EXPECT_FALSE(guard.Fired()) << "the colour dialog did not answer";
        EXPECT_TRUE(sent);
        EXPECT_EQ(hook.count, dialogsBefore + 1);
        EXPECT_EQ(hook.shown, nullptr);
        EXPECT_EQ(b->GetColor(), c.after);
    }
}

} // namespace
