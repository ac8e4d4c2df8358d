// Windows opened from inside a modal window take the real input meant for
// them and close: a screen preview opened from a modal sheet and the script
// editor's find dialog inside a modal window; a key meant for such a window
// never ends the window below it. And Ctrl+A in the program's edit fields.

#include "tests/ui/DialogDriving.h"
#include "tests/ui/LivePreviewFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowManager.h"
#include "tests/ui/XCloseRequest.h"

#include "controls/ui/ContextMenuEdit.h"
#include "scripting/CodeEditorHotKeys.h"
#include "scripting/ui/StcCodeEditorControl.h"
#include "screens/KLNCtrlBase.h"
#include "screens/ui/RuntimeLookWindows.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/fdrepdlg.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>

using namespace qvtest;

namespace {

// Keys go to the window under the pointer (no window manager here).
void PointAt(wxWindow* w) {
    wxUIActionSimulator sim;
    const wxRect r = w->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    PumpUi();
}

// A real click in the middle of a window.
void RealClick(wxWindow* w) {
    ASSERT_TRUE(w);
    ASSERT_TRUE(WaitFor([w] { return w->IsShownOnScreen(); }));
    const wxSize size = w->GetClientSize();
    ClickAt(w, size.x / 2, size.y / 2);
    PumpUi();
}

void PressKey(wxWindow* under, int code, int modifiers = wxMOD_NONE) {
    PointAt(under);
    wxUIActionSimulator sim;
    sim.Char(code, modifiers);
    PumpUi();
}

// A modal window standing for a sheet: one button that ends it with OK.
class CStandInSheet : public wxDialog {
public:
    explicit CStandInSheet(const char* title)
        : wxDialog(nullptr, wxID_ANY, title, wxPoint(60, 60), wxSize(560, 420)) {
        m_ok = new wxButton(this, wxID_OK, "OK", wxPoint(460, 350));
    }
    wxButton* m_ok;
};

void MovePointerAway() {
    wxUIActionSimulator sim;
    sim.MouseMove(wxGetDisplaySize().GetWidth() - 1, wxGetDisplaySize().GetHeight() - 1);
}

// ---------------------------------------------------------------- preview

class PreviewFromASheetTest : public LivePreviewFixture {
protected:
    void TearDown() override {
        MovePointerAway();
        LivePreviewFixture::TearDown();
    }
};

// The preview of a screen, opened from a modal sheet, takes the keys and
// clicks meant for it: Escape fires the screen's cancel event and ends
// neither the sheet nor the preview, a click on Next reaches the preview's
// button (which ends this one-screen preview), and the close box closes a
// second preview; the sheet then takes a click and ends.
TEST_F(PreviewFromASheetTest, APreviewOpenedFromASheetTakesKeysAndClicksAndCloses) {
    auto screen = NewScreen(kScreenStaticText);
    auto* sheet = new CStandInSheet("Screens");
    bool sheetStayedAfterEscape = false, previewStayedAfterEscape = false;
    bool closedByNext = false, closedByItsBox = false;
    // Ends whatever real input left open, so a failure cannot hang.
    ModalGuard rescue([&] {
        if (CScreenPreviewCanvas* open = FindShown<CScreenPreviewCanvas>()) open->Close();
        wxTheApp->CallAfter([sheet] {
            if (sheet->IsModal()) sheet->EndModal(wxID_CANCEL);
            // A sheet hidden under a loop it could not end runs on: the
            // loop that runs now is its own.
            else if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && !sheet->IsShown())
                loop->ScheduleExit(wxID_CANCEL);
        });
    }, 20000);
    auto shownPreview = [&]() -> CScreenPreviewCanvas* {
        CScreenPreviewCanvas* canvas = nullptr;
        WaitFor([&] { return (canvas = FindShown<CScreenPreviewCanvas>()) && canvas->IsShownOnScreen(); });
        if (canvas) WaitFor([&] { return host_.GetFocusWindow() != nullptr; });
        return canvas;
    };
    FunctionTimer keyAndClick([&] {
        CScreenPreviewCanvas* canvas = shownPreview();
        ASSERT_TRUE(canvas);
        PressKey(canvas, WXK_ESCAPE);
        WaitFor([&] { return Heard("On Cancel"); });
        PumpUi();
        sheetStayedAfterEscape = sheet->IsShown() && sheet->IsModal();
        previewStayedAfterEscape = FindShown<CScreenPreviewCanvas>() == canvas;
        ASSERT_TRUE(previewStayedAfterEscape);
        // Next is the default button.
        CRuntimeLookWindow* next = nullptr;
        for (wxWindow* child : canvas->GetChildren())
            if (auto* button = dynamic_cast<CRuntimeLookWindow*>(child); button && button->IsDefault()) next = button;
        ASSERT_TRUE(next);
        RealClick(next);
        closedByNext = WaitFor([&] { return Heard("On Next") && !FindShown<CScreenPreviewCanvas>(); });
    });
    FunctionTimer closeBox([&] {
        CScreenPreviewCanvas* canvas = shownPreview();
        ASSERT_TRUE(canvas);
        EXPECT_TRUE(SendCloseRequest(XWindowOf(canvas)));
        closedByItsBox = WaitFor([] { return FindShown<CScreenPreviewCanvas>() == nullptr; });
    });
    int returned = 0;
    // Once the sheet's loop runs, the sheet opens the previews.
    FunctionTimer open([&] {
        keyAndClick.StartOnce(100);
        host_.RunPreviewSession({screen.get()}, sheet, "");
        ++returned;
        closeBox.StartOnce(100);
        host_.RunPreviewSession({screen.get()}, sheet, "");
        ++returned;
        // The sheet is usable again.
        RealClick(sheet->m_ok);
    });
    open.StartOnce(200);
    EXPECT_EQ(sheet->ShowModal(), wxID_OK);
    EXPECT_FALSE(rescue.Fired());
    EXPECT_TRUE(sheetStayedAfterEscape);
    EXPECT_TRUE(previewStayedAfterEscape);
    EXPECT_TRUE(Heard("Shot > On Cancel"));
    EXPECT_TRUE(Heard("Shot > On Next"));
    EXPECT_TRUE(closedByNext);
    EXPECT_TRUE(closedByItsBox);
    EXPECT_EQ(returned, 2);
    EXPECT_FALSE(host_.IsSessionRunning());
    sheet->Destroy();
    PumpUi();
}

// A preview whose opener is hidden under it (the opener ended by other
// means) goes too, so the loops below it return.
TEST_F(PreviewFromASheetTest, APreviewGoesWhenTheWindowThatOpenedItIsHidden) {
    auto screen = NewScreen(kScreenStaticText);
    auto* opener = new wxFrame(nullptr, wxID_ANY, "Opener of the preview", wxPoint(40, 40), wxSize(300, 200));
    opener->Show();
    ModalGuard rescue([&] {
        if (CScreenPreviewCanvas* open = FindShown<CScreenPreviewCanvas>()) open->Close();
    }, 10000);
    FunctionTimer hide([&] {
        if (FindShown<CScreenPreviewCanvas>()) opener->Hide();
        else hide.StartOnce(50);
    });
    hide.StartOnce(100);
    host_.RunPreviewSession({screen.get()}, opener, "");
    EXPECT_FALSE(rescue.Fired());
    EXPECT_FALSE(FindShown<CScreenPreviewCanvas>());
    opener->Destroy();
    PumpUi();
}

// ---------------------------------------------------------------- find dialog

class FindInAModalWindowTest : public UiTest {
protected:
    void TearDown() override {
        MovePointerAway();
        UiTest::TearDown();
    }
};

// The script editor's find dialog, opened from an editor inside a modal
// window, takes typed text and a click on Find (the match is selected in the
// editor), then Escape closes it and leaves the modal window running.
TEST_F(FindInAModalWindowTest, TheFindDialogTakesTypingAndClicksAndEscapeClosesItOnly) {
    auto* sheet = new CStandInSheet("Actions");
    auto editor = std::make_unique<CStcCodeEditorControl>(sheet);
    editor->GetWindow()->SetSize(10, 10, 440, 300);
    editor->SetText("alpha beta gamma beta");
    std::string selected;
    bool closed = false, sheetStayed = false;
    const bool ended = WhileModal([&] {
        editor->SetSelection({0, 0, 0, 0});
        editor->RunCommand(kCmdFind);
        wxFindReplaceDialog* find = editor->GetFindDialog();
        ASSERT_TRUE(find);
        ASSERT_TRUE(WaitFor([&] { return find->IsShownOnScreen(); }));
        wxTextCtrl* text = nullptr;
        for (wxWindow* child : find->GetChildren())
            if (auto* t = dynamic_cast<wxTextCtrl*>(child); t && !text) text = t;
        ASSERT_TRUE(text);
        RealClick(text);
        PressKey(text, 'a', wxMOD_CONTROL);
        wxUIActionSimulator sim;
        sim.Text("gamma");
        PumpUi();
        WaitFor([&] { return text->GetValue() == "gamma"; });
        wxWindow* findButton = find->FindWindow(wxID_FIND);
        ASSERT_TRUE(findButton);
        RealClick(findButton);
        WaitFor([&] { return editor->GetWindow()->GetSelectedText() == "gamma"; });
        selected = editor->GetWindow()->GetSelectedText().utf8_string();
        PressKey(find, WXK_ESCAPE);
        closed = WaitFor([&] { return editor->GetFindDialog() == nullptr; });
        PumpUi();
        sheetStayed = sheet->IsShown() && sheet->IsModal();
        RealClick(sheet->m_ok);
    }, [&] { return sheet->ShowModal() == wxID_OK; });
    EXPECT_TRUE(ended);
    EXPECT_EQ(selected, "gamma");
    EXPECT_TRUE(closed);
    EXPECT_TRUE(sheetStayed);
    editor.reset();
    sheet->Destroy();
    PumpUi();
}

// ---------------------------------------------------------------- Ctrl+A

class SelectAllKeyTest : public UiTest {
protected:
    void TearDown() override {
        MovePointerAway();
        UiTest::TearDown();
    }
};

// Ctrl+A in the program's single-line edit selects the whole text, so what
// is typed next replaces it; the same in a multi-line edit.
TEST_F(SelectAllKeyTest, CtrlASelectsTheWholeTextSoTypingReplacesIt) {
    struct Case {
        const char* trace;
        long style;
    };
    for (const Case& c : {Case{"single-line", 0L}, Case{"multi-line", static_cast<long>(wxTE_MULTILINE)}}) {
        SCOPED_TRACE(c.trace);
        auto* dlg = new wxDialog(nullptr, wxID_ANY, "Edits", wxPoint(100, 100), wxSize(420, 200));
        auto* text = new wxTextCtrl(dlg, wxID_ANY, "Old name of the file", wxPoint(10, 10), wxSize(300, 60), c.style);
        auto edit = std::make_unique<CContextMenuEdit>();
        edit->Attach(text);
        dlg->Show();
        ASSERT_TRUE(WaitFor([&] { return text->IsShownOnScreen(); }));
        RealClick(text);
        ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == text; }));
        PressKey(text, 'a', wxMOD_CONTROL);
        long from = -1, to = -1;
        WaitFor([&] {
            text->GetSelection(&from, &to);
            return to > from;
        });
        text->GetSelection(&from, &to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, text->GetLastPosition());
        wxUIActionSimulator sim;
        sim.Text("new");
        PumpUi();
        WaitFor([&] { return text->GetValue() == "new"; });
        EXPECT_EQ(text->GetValue(), "new");
        edit.reset();
        dlg->Destroy();
        PumpUi();
    }
}

} // namespace
