// The small widgets, the hover and colour buttons, the tip dialogs and the
// banner sheet: drawing by probed pixels, clicks under a display, answers.
#include "tests/ui/UiTestSupport.h"

#include "controls/SystemColors.h"
#include "controls/ui/HoverButtons.h"
#include "controls/ui/QVPage.h"
#include "controls/ui/SmallWidgets.h"
#include "controls/ui/SmallWindows.h"
#include "controls/ui/TipDialogs.h"
#include "controls/ui/UiEvents.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <ostream>

// Tests owner-drawn buttons, small statics, an image preview, a banner sheet and two tip dialogs.
// Drawing checks call a widget's paint method on a blue bitmap through Paint and probe single
// pixels with At, so a pixel that is still blue shows where the widget left the surface alone.
// Input checks show the panel, move the pointer with the simulator and wait until a counter or a
// state changes. Modal dialogs are driven by a callback queued before ShowModal, and a guard ends
// the dialog if that input does not.
inline void PrintTo(const wxColour& c, std::ostream* os) { *os << c.GetAsString(wxC2S_HTML_SYNTAX).utf8_string(); }

using namespace qvtest;
using namespace qv::platform;

namespace {

// kBlue is the backdrop that Paint lays down, so the test pictures use other colours; the swatch,
// for example, is (0, 0, 200) and not (0, 0, 255).
const wxColour kFace(0xD4, 0xD0, 0xC8), kBlack(0, 0, 0), kWhite(255, 255, 255), kBlue(0, 0, 255);

wxBitmap Solid(int w, int h, const wxColour& c) {
    wxBitmap b(w, h, 24);
    wxMemoryDC dc(b);
    dc.SetBackground(wxBrush(c));
    dc.Clear();
    // The bitmap must leave the memory DC before it is handed out, because wxWidgets does not
    // allow a bitmap that is still selected into a DC to be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return b;
}

// Paints into a fresh bitmap filled blue and returns its pixels.
wxImage Paint(int w, int h, const std::function<void(wxDC&)>& paint) {
    wxBitmap b = Solid(w, h, kBlue);
    wxMemoryDC dc(b);
    paint(dc);
    // Deselecting ends the drawing, so that the conversion below reads the finished pixels. The
    // callback must not keep the DC, which dies with this function.
    dc.SelectObject(wxNullBitmap);
    return b.ConvertToImage();
}

wxColour At(const wxImage& i, int x, int y) { return wxColour(i.GetRed(x, y), i.GetGreen(x, y), i.GetBlue(x, y)); }

// The base fixture supplies panel_, frame_, ShowAll and the click counters clicks_ and lastId_;
// only the teardown is added here.
class WidgetTest : public ButtonPanelTest {
protected:
    void TearDown() override {
        // The pointer leaves for a corner, so that no later window opens under
        // it (the simulator needs a window on screen).
        if (frame_->IsShownOnScreen()) {
            wxUIActionSimulator sim;
            sim.MouseMove(wxGetDisplaySize().GetWidth() - 1, wxGetDisplaySize().GetHeight() - 1);
        }
        // The base teardown comes last because the check above still reads frame_.
        ButtonPanelTest::TearDown();
    }
};

// Ends a tip dialog that the input failed to close, so the test fails
// instead of hanging.
ModalGuard GuardOf(wxDialog& d) {
    // The guard keeps a reference to the dialog, so it must be declared after the dialog and be
    // destroyed first. IsModal is asked because EndModal is only valid inside a modal loop.
    // wxID_ABORT differs from the codes the tests expect, so the ShowModal comparison fails too.
    return ModalGuard([&d] {
        if (d.IsModal()) d.EndModal(wxID_ABORT);
    });
}

TEST_F(WidgetTest, ValidationErrorsMakeOneWarningPrompt) {
    RecordingServices rec;
    ScopedServices scope(&rec);
    CValidationErrorList none(panel_);
    // An empty list must stay silent: no prompt is recorded.
    none.ShowErrors();
    EXPECT_TRUE(rec.prompts.empty());

    CValidationErrorList list(panel_);
    list.AddError("Name", "Required.");
    list.AddError("Size", "Too big.");
    list.AddError("Path", "Not found.");
    // Three errors share one prompt. Each entry adds "Field: ...", "Error: ..." and a blank line,
    // so the text ends with two line breaks even after the last entry.
    list.ShowErrors();
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].caption, "Data Validation Error");
    EXPECT_EQ(rec.prompts[0].icon, PromptIcon::Warning);
    EXPECT_EQ(rec.prompts[0].buttons, PromptButtons::Ok);
    EXPECT_FALSE(rec.prompts[0].ownedByMainWindow);
    EXPECT_EQ(rec.prompts[0].text,
              "The following data validation errors occurred:\n\nField: Name\nError: Required.\n\n"
              "Field: Size\nError: Too big.\n\nField: Path\nError: Not found.\n\n");
    // Without a parent window the prompt is owned by the main window, unlike the list above, which
    // was given the panel.
    CValidationErrorList orphan;
    orphan.AddError("A", "b");
    orphan.ShowErrors();
    ASSERT_EQ(rec.prompts.size(), 2u);
    EXPECT_TRUE(rec.prompts[1].ownedByMainWindow);
}

TEST_F(WidgetTest, BoldAndUnderlinedStaticsKeepFaceAndSize) {
    wxFont base(wxFontInfo(11).FaceName("DejaVu Sans"));
    // The font is set before the statics exist, because a child takes over its parent's font when
    // it is created.
    panel_->SetFont(base);
    auto* plain = new wxStaticText(panel_, wxID_ANY, "plain");
    auto* bold = new CBoldStatic(panel_, wxID_ANY, "bold");
    auto* under = new CUnderlinedStatic(panel_, wxID_ANY, "link");
    // The expected face and size are read from the plain static and not from base, so the test
    // does not depend on the requested face being installed.
    const wxFont p = plain->GetFont(), b = bold->GetFont(), u = under->GetFont();
    EXPECT_EQ(b.GetFaceName(), p.GetFaceName());
    EXPECT_EQ(b.GetPointSize(), p.GetPointSize());
    EXPECT_EQ(b.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_FALSE(b.GetUnderlined());
    EXPECT_EQ(u.GetFaceName(), p.GetFaceName());
    EXPECT_EQ(u.GetPointSize(), p.GetPointSize());
    EXPECT_EQ(u.GetWeight(), p.GetWeight());
    EXPECT_TRUE(u.GetUnderlined());
    EXPECT_FALSE(p.GetUnderlined());
}

TEST_F(WidgetTest, PreviewShowsOnlyItsFrameUntilTheImageCanBeRead) {
    TempDir dir;
    auto* preview = new CImagePreviewWnd(panel_, wxID_ANY, wxPoint(0, 0), wxSize(20, 20));
    const std::string host = dir.host() + "/pic.bmp";
    // The widget takes a Windows path, while the test writes the file through the host path; both
    // name the same file.
    preview->m_strImagePath = HostToWinPath(host);
    // The file does not exist yet. Only the black frame is drawn, the middle stays blue, and
    // m_bLoaded stays 0, so the failed attempt does not stop a later paint from loading the
    // picture.
    const wxImage empty = Paint(20, 20, [&](wxDC& dc) { preview->PaintTo(dc); });
    EXPECT_EQ(preview->m_bLoaded, 0);
    EXPECT_EQ(At(empty, 0, 0), kBlack);
    EXPECT_EQ(At(empty, 19, 19), kBlack);
    EXPECT_EQ(At(empty, 10, 10), kBlue);
    // The file appears: the next paint reads it, sized to the client area.
    ASSERT_TRUE(Solid(5, 5, wxColour(0, 200, 0)).SaveFile(wxString::FromUTF8(host), wxBITMAP_TYPE_BMP));
    const wxImage shown = Paint(20, 20, [&](wxDC& dc) { preview->PaintTo(dc); });
    EXPECT_EQ(preview->m_bLoaded, 1);
    ASSERT_NE(preview->GetImage(), nullptr);
    // The 5 by 5 picture has been scaled to the 20 pixel width of the window. The frame is still
    // drawn over it, which is why the corner stays black until m_bFrame is cleared.
    EXPECT_EQ(preview->GetImage()->GetWidth(), 20u);
    EXPECT_EQ(At(shown, 10, 10), wxColour(0, 200, 0));
    EXPECT_EQ(At(shown, 0, 0), kBlack);
    preview->m_bFrame = 0;
    const wxImage noFrame = Paint(20, 20, [&](wxDC& dc) { preview->PaintTo(dc); });
    EXPECT_EQ(At(noFrame, 0, 0), wxColour(0, 200, 0));
}

TEST_F(WidgetTest, DropArrowDrawsInBothDirectionsAndPressed) {
    auto* b = new CDropArrowButton(panel_, 300, "", kBsPushButton, wxPoint(0, 0), wxSize(80, 24));
    ASSERT_EQ(b->SetBitmaps(Solid(4, 4, wxColour(200, 0, 0)), MakeRgb(255, 0, 255)), kBtnOk);
    // Each row probes the ends and the tip of the arrow, then points just outside. The down arrow
    // runs from x 65 to 73 at y 10 and narrows to (69, 14). The other one has its upright edge at
    // x 70 from y 8 to 16 and its tip at (74, 12). Pressed moves every black point one pixel right
    // and down. Row 1 expects (65, 10) to be clear, so an arrow drawn at both places would fail.
    struct {
        int down;
        bool pressed;
        wxPoint black[3];
        wxPoint clear[2];
    } cases[] = {
        {1, false, {{65, 10}, {73, 10}, {69, 14}}, {{64, 10}, {68, 14}}},
        {1, true, {{66, 11}, {74, 11}, {70, 15}}, {{65, 10}, {69, 15}}},
        {0, false, {{70, 8}, {74, 12}, {70, 16}}, {{71, 8}, {75, 12}}},
        {0, true, {{71, 9}, {75, 13}, {71, 17}}, {{70, 8}, {76, 13}}},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        b->m_bDownArrow = c.down;
        // DrawItem is called directly with the pressed flag, so the button needs neither a shown
        // window nor a pointer.
        const wxImage i = Paint(80, 24, [&](wxDC& dc) { b->DrawItem(dc, wxRect(0, 0, 80, 24), c.pressed, false, false); });
        for (const wxPoint& p : c.black) EXPECT_EQ(At(i, p.x, p.y), kBlack) << p.x << "," << p.y;
        for (const wxPoint& p : c.clear) EXPECT_NE(At(i, p.x, p.y), kBlack) << p.x << "," << p.y;
    }
}

TEST_F(WidgetTest, ClickInTheArrowZoneSendsTheMessageNotTheClick) {
    auto* b = new CDropArrowButton(panel_, 301, "Drop", kBsAutoCheckBox, wxPoint(10, 10), wxSize(100, 26));
    std::vector<wxPoint> points;
    std::vector<uintptr_t> senders;
    // The message carries the sender's address in WPARAM and the address of a point in LPARAM. The
    // point is copied inside the handler, so that the test does not depend on how long the sender
    // keeps it.
    BindWindowMessage(panel_, CDropArrowButton::kMsgDropArrow, [&](CWindowMessageEvent& e) {
        senders.push_back(e.GetWParam());
        points.push_back(*reinterpret_cast<const wxPoint*>(e.GetLParam()));
    });
    ShowAll();
    wxUIActionSimulator sim;
    const wxRect r = b->GetScreenRect();
    sim.MouseMove(r.x + 92, r.y + 13);  // in the last 15 pixels
    PumpUi();
    sim.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return points.size() == 1; }));
    EXPECT_EQ(senders[0], reinterpret_cast<uintptr_t>(b));
    // The point is relative to the button, not to the panel or the screen: the pointer was put at
    // 92, 13 from the button's corner. With a width of 100, the arrow zone covers x 85 to 99.
    EXPECT_EQ(points[0], wxPoint(92, 13));
    // Events are pumped once more before the zero is checked, so that a click command still in the
    // queue would be counted.
    PumpUi();
    EXPECT_EQ(clicks_, 0);
    EXPECT_FALSE(b->GetCheck());
    // At x 40 the pointer is outside the arrow zone, so the same button now toggles its check and
    // sends the normal click, and no second arrow message.
    sim.MouseMove(r.x + 40, r.y + 13);
    PumpUi();
    sim.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return clicks_ == 1; }));
    EXPECT_TRUE(b->GetCheck());
    EXPECT_EQ(points.size(), 1u);
}

TEST_F(WidgetTest, MultiEditButtonDrivesItsReadOnlyEdit) {
    auto* edit = new wxTextCtrl(panel_, wxID_ANY, "typed");
    // The constructor takes charge of the edit: it makes it read-only and replaces "typed" with
    // "Start".
    auto* b = new CMultiEditButton(panel_, 302, edit, wxPoint(150, 10), wxSize(24, 22));
    EXPECT_FALSE(edit->IsEditable());
    EXPECT_EQ(edit->GetValue(), "Start");
    EXPECT_EQ(b->GetLabel(), "");
    EXPECT_FALSE(b->IsFlat());
    EXPECT_TRUE(b->HasTooltipTool());
    EXPECT_EQ(b->GetToolTipText(), "Edit this value in all selected files");
    b->SetValue("42");
    EXPECT_EQ(edit->GetValue(), "42");
    edit->ChangeValue("other");
    // RestoreValue(1) leaves the edit's present text alone, while RestoreValue(0) puts back the
    // value of the last SetValue, here "42".
    b->RestoreValue(1);
    EXPECT_EQ(edit->GetValue(), "other");
    b->RestoreValue(0);
    EXPECT_EQ(edit->GetValue(), "42");
    // Bitmap 655 centred: its dots are black.
    const wxImage i = Paint(24, 22, [&](wxDC& dc) { b->DrawItem(dc, wxRect(0, 0, 24, 22), false, false, false); });
    // The offsets 4 and 3 are the picture's top left corner on the button: centring 16 by 16
    // pixels gives (24 - 16) / 2 = 4 and (22 - 16) / 2 = 3.
    EXPECT_EQ(At(i, 4 + 3, 3 + 10), kBlack);
    EXPECT_EQ(At(i, 4, 3), kFace);  // transparent corner of the picture
}

TEST_F(WidgetTest, HoverButtonSendsItsCommandOnlyWhenReleasedOverIt) {
    auto* b = new CHoverBitmapButton(panel_, 303, wxPoint(10, 10), wxSize(10, 10));
    ASSERT_EQ(b->m_imgNormal.Create(40, 20, 24), CImageObject::kOk);
    std::fill_n(b->m_imgNormal.GetBits(), b->m_imgNormal.GetBufferSize(), uint8_t(200));
    ShowAll();
    ASSERT_TRUE(WaitFor([&] { return b->GetSize() == wxSize(40, 20); }));  // sized to the normal picture
    wxUIActionSimulator sim;
    // The rectangle is read only after the button has grown from 10 by 10 to 40 by 20; read
    // earlier, it would give the wrong bounds.
    const wxRect r = b->GetScreenRect();
    sim.MouseMove(r.x + 20, r.y + 10);
    ASSERT_TRUE(WaitFor([&] { return b->GetState() == CHoverBitmapButton::kStateHot; }));
    EXPECT_TRUE(b->IsHoverTimerRunning());
    sim.MouseDown();
    ASSERT_TRUE(WaitFor([&] { return b->GetState() == CHoverBitmapButton::kStatePressed; }));
    sim.MouseUp();
    ASSERT_TRUE(WaitFor([&] { return clicks_ == 1; }));
    EXPECT_EQ(lastId_, 303);

    // Pressed over it, released elsewhere: no command.
    sim.MouseMove(r.x + 20, r.y + 12);
    PumpUi();
    sim.MouseDown();
    ASSERT_TRUE(WaitFor([&] { return b->GetState() == CHoverBitmapButton::kStatePressed; }));
    // The new position lies far outside the 40 by 20 button while the mouse button is still down,
    // so the release happens elsewhere. The button must return to normal and stop its hover timer.
    sim.MouseMove(r.x + 200, r.y + 150);
    PumpUi();
    sim.MouseUp();
    EXPECT_TRUE(WaitFor([&] { return b->GetState() == CHoverBitmapButton::kStateNormal && !b->IsHoverTimerRunning(); }));
    PumpUi();
    EXPECT_EQ(clicks_, 1);
    // The background is the parent's colour under the picture's transparent parts.
    EXPECT_TRUE(b->HasCapturedBackground());
}

// Replaces the colour dialog with a prepared answer, so that a click can be tested without a
// second modal window.
class ChosenColour : public CSampleColorButton {
public:
    using CSampleColorButton::CSampleColorButton;
    // A default wxColour is not Ok, and ChooseColour treats that as a cancelled choice: it returns
    // false and leaves the caller's colour as it was.
    wxColour answer;
    int asked = 0;

protected:
    bool ChooseColour(wxColour& colour) override {
        ++asked;
        if (!answer.IsOk()) return false;
        colour = answer;
        return true;
    }
};

TEST_F(WidgetTest, SampleColourButtonDrawsItsArrowAndKeepsTheChosenColour) {
    auto* b = new ChosenColour(panel_, 304, "", wxPoint(10, 10), wxSize(60, 23));
    b->SetColor(wxColour(0, 0, 200));
    // The two arrow shapes are probed as for the drop arrow, here on a 60 pixel wide button: style
    // 1 starts at (45, 9) with its tip at (49, 13), style 0 starts at (50, 7) with its tip at (54,
    // 11). Pressed adds one to both coordinates.
    struct {
        int style;
        bool pressed;
        wxPoint black[2];
        wxPoint clear;
    } cases[] = {
        {1, false, {{45, 9}, {49, 13}}, {54, 9}},
        {1, true, {{46, 10}, {50, 14}}, {45, 9}},
        {0, false, {{50, 7}, {54, 11}}, {55, 11}},
        {0, true, {{51, 8}, {55, 12}}, {50, 7}},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        b->m_nArrowStyle = c.style;
        const wxImage i = Paint(60, 23, [&](wxDC& dc) { b->DrawItem(dc, wxRect(0, 0, 60, 23), c.pressed, false, false); });
        for (const wxPoint& p : c.black) EXPECT_EQ(At(i, p.x, p.y), kBlack) << p.x << "," << p.y;
        EXPECT_NE(At(i, c.clear.x, c.clear.y), kBlack);
        // The swatch at left 5, top (23 - 16) / 2 + 2.
        const int d = c.pressed ? 1 : 0;
        // The swatch starts at 5, 5, since (23 - 16) / 2 is 3 in whole numbers and 2 is added. The
        // probe at 10, 10 is thus well inside it, and it moves with the pressed offset.
        EXPECT_EQ(At(i, 10 + d, 10 + d), wxColour(0, 0, 200));
    }
    ShowAll();
    wxUIActionSimulator sim;
    const wxRect r = b->GetScreenRect();
    sim.MouseMove(r.x + 20, r.y + 11);
    PumpUi();
    b->answer = wxColour(12, 34, 56);
    sim.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return clicks_ == 1; }));
    EXPECT_EQ(b->asked, 1);
    EXPECT_EQ(b->GetColor(), wxColour(12, 34, 56));
    b->answer = wxColour();  // cancelled: the colour stays
    sim.MouseClick();
    // A cancelled choice still sends the click command, so a handler cannot take the command as
    // proof of a new colour.
    ASSERT_TRUE(WaitFor([&] { return clicks_ == 2; }));
    EXPECT_EQ(b->GetColor(), wxColour(12, 34, 56));
}

TEST_F(WidgetTest, BannerIsWhiteToItsHeightAndAbsentAtZero) {
    auto* sheet = new CQXTopBannerPropSheet("Banner", nullptr);
    sheet->SetClientSize(300, 200);
    EXPECT_EQ(sheet->GetBannerHeight(), 60);
    const wxSize client = sheet->GetClientSize();
    // The bitmap is 100 rows high, more than the banner's 60, so that row 59 can be seen as the
    // last white one and row 60 as untouched.
    const wxImage i = Paint(client.x, 100, [&](wxDC& dc) { sheet->PaintBanner(dc); });
    EXPECT_EQ(At(i, 0, 0), kWhite);
    EXPECT_EQ(At(i, client.x - 1, 59), kWhite);
    EXPECT_EQ(At(i, 10, 60), kBlue);
    sheet->SetBannerHeight(0);
    const wxImage none = Paint(client.x, 100, [&](wxDC& dc) { sheet->PaintBanner(dc); });
    EXPECT_EQ(At(none, 0, 0), kBlue);
    sheet->SetBannerHeight(20);
    const wxImage low = Paint(client.x, 100, [&](wxDC& dc) { sheet->PaintBanner(dc); });
    EXPECT_EQ(At(low, 5, 19), kWhite);
    EXPECT_EQ(At(low, 5, 20), kBlue);
    // The sheet was never shown and has no parent to delete it, so the test destroys it.
    sheet->Destroy();
}

TEST_F(WidgetTest, BannerSheetOpensAndClosesWithItsPages) {
    auto* sheet = new CQXTopBannerPropSheet("Banner Sheet", nullptr);
    sheet->AddSheetPage(new CQVPage(sheet->GetBookCtrl(), wxID_ANY), "Page");
    sheet->LayoutSheet();
    sheet->Show();
    ASSERT_TRUE(WaitFor([&] { return sheet->IsShownOnScreen(); }));
    // The pages start below the banner.
    EXPECT_GE(sheet->GetBookCtrl()->GetPosition().y, 60);
    sheet->Destroy();
}

// ---- tip dialogs -----------------------------------------------------------------

enum class Act { Yes, No, Cancel, Escape, Close };

// Sends the button command straight to the control, without the pointer; the event then travels up
// to the dialog. If the control is missing, the assertion leaves only this function, and the guard
// in the calling test ends the dialog.
void Press(wxDialog& d, int id) {
    wxWindow* b = d.FindWindow(id);
    ASSERT_NE(b, nullptr);
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(b);
    b->GetEventHandler()->ProcessEvent(e);
}

void Do(wxDialog& d, Act act) {
    switch (act) {
    case Act::Yes: Press(d, 1324); break;
    case Act::No: Press(d, 1325); break;
    case Act::Cancel: Press(d, 1896); break;
    case Act::Escape: {
        // A real key, with the pointer (and so the keyboard, without a
        // window manager) over the shown dialog.
        ASSERT_TRUE(WaitFor([&] { return d.IsShownOnScreen(); }));
        const wxRect r = d.GetScreenRect();
        wxUIActionSimulator sim;
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        PumpUi();
        sim.Char(WXK_ESCAPE);
        break;
    }
    // Close sends the same close event as the window's own close box.
    case Act::Close: d.Close(); break;
    }
}

TEST_F(WidgetTest, TipDialogAnswersThroughEachWay) {
    // Yes gives 6, No 7 and Cancel 2. Escape and closing the window give 7 as No does, but end
    // with wxID_CANCEL. Only the rows that end with wxID_OK take over the check box.
    struct {
        Act act;
        int result, dontAsk, code;
    } cases[] = {
        {Act::Yes, 6, 1, wxID_OK},        {Act::No, 7, 1, wxID_OK},          {Act::Cancel, 2, 0, wxID_CANCEL},
        {Act::Escape, 7, 0, wxID_CANCEL}, {Act::Close, 7, 0, wxID_CANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.act));
        CTipDialog dlg(frame_);
        dlg.m_strMessage = "Make this folder a folder reference?\r\nSecond line";
        std::string shown;
        // The callback is queued before ShowModal and runs inside its loop. It ticks the box in
        // every row, so a dontAsk of 0 means that the tick was dropped.
        dlg.CallAfter([&] {
            shown = dlg.GetTextControl()->GetLabel().utf8_string();
            static_cast<wxCheckBox*>(dlg.FindWindow(1316))->SetValue(true);
            Do(dlg, c.act);
        });
        ModalGuard guard = GuardOf(dlg);
        EXPECT_EQ(dlg.ShowModal(), c.code);
        EXPECT_FALSE(guard.Fired());
        EXPECT_EQ(dlg.m_nResult, c.result);
        EXPECT_EQ(dlg.m_bDontAskAgain, c.dontAsk);
        EXPECT_EQ(shown, "Make this folder a folder reference?\nSecond line");
    }
}

TEST_F(WidgetTest, YesNoTipDialogAnswersThroughEachWay) {
    // Here Yes is 1 and No is 0. Escape and Close also give 0, so only the return code tells them
    // from No, and they too drop the tick.
    struct {
        Act act;
        int result, dontAsk, code;
    } cases[] = {{Act::Yes, 1, 1, wxID_OK},
                 {Act::No, 0, 1, wxID_OK},
                 {Act::Escape, 0, 0, wxID_CANCEL},
                 {Act::Close, 0, 0, wxID_CANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.act));
        CYesNoTipDialog dlg(frame_);
        dlg.m_strCaption = "Replace";
        std::string shown, title;
        dlg.CallAfter([&] {
            shown = dlg.GetTextControl()->GetLabel().utf8_string();
            title = dlg.GetTitle().utf8_string();
            static_cast<wxCheckBox*>(dlg.FindWindow(1316))->SetValue(true);
            Do(dlg, c.act);
        });
        ModalGuard guard = GuardOf(dlg);
        EXPECT_EQ(dlg.ShowModal(), c.code);
        EXPECT_FALSE(guard.Fired());
        EXPECT_EQ(dlg.m_nResult, c.result);
        EXPECT_EQ(dlg.m_bDontAskAgain, c.dontAsk);
        EXPECT_EQ(shown, "");  // an empty message still replaces the placeholder
        EXPECT_EQ(title, "Replace");
    }
}

TEST_F(WidgetTest, TipDialogAnswersARealClickAndKeepsACheckedFieldOnCancel) {
    CTipDialog dlg(frame_);
    dlg.m_strMessage = "Question";
    // The field is set before ShowModal, and the box shows it. The callback then clears the box
    // and cancels, so the field must still be 1 at the end.
    dlg.m_bDontAskAgain = 1;
    dlg.CallAfter([&] {
        auto* check = static_cast<wxCheckBox*>(dlg.FindWindow(1316));
        EXPECT_TRUE(check->GetValue());
        check->SetValue(false);
        wxWindow* cancel = dlg.FindWindow(1896);
        // The button must be on screen before its rectangle is read, or the click would go to the
        // wrong place.
        ASSERT_TRUE(WaitFor([&] { return cancel->IsShownOnScreen(); }));
        wxUIActionSimulator sim;
        const wxRect r = cancel->GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        PumpUi();
        sim.MouseClick();
    });
    ModalGuard guard = GuardOf(dlg);
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    EXPECT_FALSE(guard.Fired());
    EXPECT_EQ(dlg.m_nResult, 2);
    EXPECT_EQ(dlg.m_bDontAskAgain, 1);
}

} // namespace
