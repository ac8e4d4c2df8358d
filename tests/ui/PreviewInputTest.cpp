// The preview's keyboard and mouse beyond the plain clicks: Ctrl+A and
// Enter in edit fields (a custom screen's multi-line field keeps Enter),
// masked fields, billboard clicks and HTML texts.

#include "tests/ui/LivePreviewFixture.h"
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiApplication.h"
#include "controls/ui/WxServices.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNScreenBase.h"
#include "screens/KLNScreenCustom.h"
#include "screens/ui/LivePreviewHost.h"
#include "screens/ui/RuntimeLookWindows.h"
#include "screens/ui/ScreenPreviewSession.h"

#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace qvtest;

namespace {

// Feeds simulated keys and mouse clicks to screens shown in the live preview and checks both the
// windows' contents and the script events they raise. The helpers build a screen with one selected
// language, put controls and texts on it, and click at a point of a window. Two tests act in a
// callback while RunPreview shows the screen, copy what they see into locals and judge it
// afterwards; the last one runs and closes its sessions itself. Simulated input arrives through
// the event queue, so steps pump events or wait for a condition before they read a result.
class PreviewInputTest : public LivePreviewFixture {
protected:
    static std::unique_ptr<CKLNScreenBase> Screen(uint32_t type) {
        auto s = NewScreen(type);
        // One language with the type's messages, selected.
        auto f = std::make_unique<CKLNLanguageFile>();
        f->Language.Name = "English";
        f->Language.Primary = 9;
        f->Language.Default = 1;
        // The defaults go in while f is still owned here; it is moved into the screen two lines
        // further on.
        s->AddDefaultMessages(&f->Messages);
        s->Languages.clear();
        s->Languages.push_back(std::move(f));
        // Has to follow the push_back: it selects by primary language, and the 9 matches the entry
        // just added.
        s->MsgStore.SelectLanguage(9, {}, false);
        return s;
    }
    // The message's text in every language of the screen.
    static void SetMessage(CKLNScreenBase& s, const std::string& id, const std::string& text) {
        // Empty entries in the language list are skipped.
        for (auto& f : s.Languages)
            if (f) SetOrAddMessage(&f->Messages, id, text);
    }
    static CKLNCtrlEditField* AddEdit(CKLNScreenCustom& s, const QVRect& r, int32_t style, const std::string& text) {
        auto edit = std::make_unique<CKLNCtrlEditField>();
        edit->Rect = r;
        edit->Style = style;
        // The screen takes ownership, so the returned pointer is valid only as long as the screen
        // lives.
        auto* added = static_cast<CKLNCtrlEditField*>(s.AddControl(std::move(edit)));
        std::string id, def;
        // The message id is asked of the control after it has been added. A control that reports
        // no id keeps its text unset.
        if (added->GetMessageIdAndDefault(id, def)) SetMessage(s, id, text);
        return added;
    }
    // Takes a point in the window's client area. The move is pumped before the click, so the
    // window has seen the pointer arrive when the button goes down.
    static void ClickAt(wxWindow* w, const wxPoint& local) {
        wxUIActionSimulator sim;
        const wxPoint at = w->ClientToScreen(local);
        sim.MouseMove(at);
        PumpUi();
        sim.MouseClick();
        PumpUi();
    }
};

TEST_F(PreviewInputTest, CtrlASelectsAndEnterStaysOnlyInACustomScreensMultiLineField) {
    auto screen = Screen(kScreenCustom);
    auto& custom = static_cast<CKLNScreenCustom&>(*screen);
    // Style 1 makes the field multi-line, and 0 below makes a single-line one.
    CKLNCtrlEditField* multi = AddEdit(custom, {10, 10, 200, 80}, 1, "several words here");
    CKLNCtrlEditField* single = AddEdit(custom, {10, 100, 200, 122}, 0, "one line");
    // The -1 values stay if the field's window is missing and the callback returns early, so the
    // checks at the end fail instead of passing by accident.
    long from = -1, to = -1;
    size_t lengthOfMulti = 0;
    bool enterStayed = false;
    RunPreview({screen.get()}, [&](CScreenPreviewSession&) {
        auto* text = dynamic_cast<wxTextCtrl*>(WindowOf(multi));
        if (!text) return;
        text->SetFocus();
        WaitFor([&] { return host_.GetFocusWindow() == text; });
        // The caret starts inside the text with nothing selected, so a selection from 0 to the end
        // can come only from Ctrl+A.
        text->SetInsertionPoint(3);
        wxUIActionSimulator sim;
        // Typed keys go to the window under the pointer.
        sim.MouseMove(text->GetScreenRect().GetPosition() + wxPoint(4, 4));
        PumpUi();
        sim.Char('a', wxMOD_CONTROL);
        WaitFor([&] {
            text->GetSelection(&from, &to);
            return to > from;
        });
        text->GetSelection(&from, &to);
        // Read now because the window belongs to the preview and the comparison happens after it
        // has ended.
        lengthOfMulti = static_cast<size_t>(text->GetLastPosition());
        // Enter in the multi-line field is the field's own: no Next.
        text->SetInsertionPointEnd();
        sim.Char(WXK_RETURN);
        PumpUi();
        WaitFor([&] { return text->GetValue().Contains("\n"); });
        // Has to be evaluated before the next Enter, which raises "On Next" on purpose.
        enterStayed = !Heard("On Next") && text->GetValue().Contains("\n");
        // In a single-line field Enter clicks the default button.
        if (wxWindow* other = WindowOf(single)) other->SetFocus();
        // Without this wait the Enter could still reach the multi-line field and add another line
        // there.
        WaitFor([&] { return host_.GetFocusWindow() == WindowOf(single); });
        sim.Char(WXK_RETURN);
        WaitFor([&] { return Heard("On Next"); });
    });
    EXPECT_EQ(from, 0);
    EXPECT_EQ(static_cast<size_t>(to), lengthOfMulti);
    EXPECT_GT(lengthOfMulti, 0u);
    EXPECT_TRUE(enterStayed);
    EXPECT_TRUE(Heard("Shot > On Next"));
}

TEST_F(PreviewInputTest, AMaskedFieldTakesOnlyWhatFitsItsPositions) {
    auto screen = Screen(kScreenCustom);
    auto& custom = static_cast<CKLNScreenCustom&>(*screen);
    CKLNCtrlEditField* edit = AddEdit(custom, {10, 10, 200, 32}, 0, "");
    edit->Mode = CKLNCtrlEditField::kModeMasked;
    // The mask gives three digit positions, a fixed "-" and two positions that take the "b" and
    // the "7" typed below. Mask and placeholder are set before the preview creates the window.
    SetMessage(custom, edit->GetMaskMessageId(), "###-AA");
    SetMessage(custom, edit->GetPlaceHolderMessageId(), "_");
    std::string shown, typed;
    RunPreview({screen.get()}, [&](CScreenPreviewSession&) {
        auto* text = dynamic_cast<CPreviewMaskedEdit*>(WindowOf(edit));
        if (!text) return;
        // Taken before any typing: the empty field shows a "_" for each open position and the
        // fixed "-", giving "___-__".
        shown = text->GetValue().utf8_string();
        text->SetFocus();
        WaitFor([&] { return host_.GetFocusWindow() == text; });
        text->SetInsertionPoint(0);
        wxUIActionSimulator sim;
        // Typed keys go to the window under the pointer.
        sim.MouseMove(text->GetScreenRect().GetPosition() + wxPoint(4, 4));
        PumpUi();
        // Traced: 1 and 2 fill the first two positions, x is refused at the third and 3 fills it,
        // the typed "-" adds nothing beside the fixed one, and b and 7 fill the rest, giving
        // "123-b7".
        sim.Text("12x3-b7");  // 'x' and the typed '-' do not fit
        WaitFor([&] { return text->GetValue() == "123-b7"; });
        typed = text->GetValue().utf8_string();
        PumpUi();
        Screenshot("qv-preview-masked");
    });
    EXPECT_EQ(shown, "___-__");
    EXPECT_EQ(typed, "123-b7");
    // The field also reports to the script, with its own id in the prefix that is set before the
    // event.
    EXPECT_TRUE(HeardPrefix("local e_CtrlID=" + std::to_string(edit->ID) + "; local e_MsgID=115;"));
}

TEST_F(PreviewInputTest, BillboardsAndHtmlTextsOfARenderedScreen) {
    auto screen = Screen(kScreenCustom);
    auto& custom = static_cast<CKLNScreenCustom&>(*screen);
    auto billboard = std::make_unique<CKLNCtrlBase>();
    billboard->Type = kCtrlBillboard;
    billboard->Rect = {20, 20, 120, 80};
    CKLNCtrlBase* board = custom.AddControl(std::move(billboard));

    CScreenPreviewSession session;
    std::vector<CKLNScreenBase*> screens{screen.get()};
    // Run returns here with the preview still open, so the test goes on to drive the canvas and
    // has to close the session itself. The screen list is passed by address and stays in scope
    // until after Close.
    ASSERT_EQ(session.Run(&screens, parent_, "", true), 0);
    CScreenPreviewCanvas* canvas = session.GetCanvas();
    ASSERT_TRUE(WaitFor([&] { return canvas && canvas->IsShownOnScreen(); }));
    canvas->Raise();
    PumpUi();
    const QVRect r = board->GetDisplayRect({0, 0});
    // The middle of the billboard in canvas coordinates; a rectangle from 20,20 to 120,80 gives
    // 70,50.
    ClickAt(canvas, wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(WaitFor([&] { return Heard("On Ctrl Message"); }));
    // rfind with position 0 looks at the start of the string only, so this demands that the latest
    // prefix begins with the billboard's id and message 110. Whatever follows is left open.
    EXPECT_EQ(prefixes_.back().rfind("local e_CtrlID=" + std::to_string(board->ID) + "; local e_MsgID=110;", 0), 0u)
        << prefixes_.back();
    // A click beside it reports nothing.
    const size_t heard = events_.size();
    // The point is 40 pixels beyond the lower right corner, outside the rectangle in both
    // directions.
    ClickAt(canvas, wxPoint(r.right + 40, r.bottom + 40));
    PumpUi();
    EXPECT_EQ(events_.size(), heard);
    session.Close();
    PumpUi();

    // An HTML text is shown once its browser reports the page complete.
    auto text = Screen(kScreenScrollingText);
    CKLNCtrlScrollingText* scrolling = nullptr;
    // This screen type brings its own scrolling text, so the test looks it up instead of adding
    // one.
    for (auto& c : text->Controls)
        if (auto* s = dynamic_cast<CKLNCtrlScrollingText*>(c.get())) scrolling = s;
    ASSERT_NE(scrolling, nullptr);
    // Set before Run, because the flag decides that the control gets an HTML window, which the
    // cast below relies on.
    scrolling->IsHTML = 1;
    SetMessage(*text, "IDS_CTRL_SCROLLTEXT_BODY", "<p>Hello from <b>the preview</b></p>");
    std::vector<CKLNScreenBase*> htmlScreens{text.get()};
    CScreenPreviewSession htmlSession;
    ASSERT_EQ(htmlSession.Run(&htmlScreens, parent_, "", true), 0);
    auto* html = dynamic_cast<wxHtmlWindow*>(WindowOf(scrolling));
    ASSERT_NE(html, nullptr);
    // ToText gives the page without its tags, so the words around the bold part read as one plain
    // phrase.
    EXPECT_TRUE(WaitFor([&] { return html->ToText().Contains("Hello from the preview"); }))
        << html->ToText().utf8_string();
    // Checked after the wait, since the mark is cleared once the page is complete.
    EXPECT_EQ(scrolling->HtmlPending, 0);
    htmlSession.Close();
    PumpUi();
}

} // namespace
