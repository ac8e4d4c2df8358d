// The live runtime-look windows: the editor's controls hand the mouse to
// the editor, and a progress bar paints only what its position moved.

#include "tests/ui/UiTestSupport.h"

#include "controls/SystemColors.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlGroupBox.h"
#include "screens/KLNCtrlProgressBar.h"
#include "screens/ui/RuntimeLookPainter.h"
#include "screens/ui/RuntimeLookWindows.h"
#include "screens/ui/WxScreenCanvas.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

using namespace qvtest;

namespace {

// Shows a small frame whose panel records the mouse events it receives, and builds the
// runtime-look windows as children of that panel. One test sends events straight to the child
// windows and reads the record to see which were passed on to the panel, and where. The second
// moves a progress bar and compares its paint counter and paint state before and after. The third
// needs no window of its own: it paints the same bar into two bitmaps, once in two stages and once
// whole, and compares their pixels.
class RuntimeLookWindowsTest : public UiTest {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "Editor", wxPoint(40, 40), wxSize(360, 260));
        panel_ = new wxPanel(frame_);
        // The handlers write to heard_ through the fixture, so the forwarding test can read both
        // the type and the panel position of what arrived.
        for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_MOTION})
            panel_->Bind(type, [this](wxMouseEvent& e) { heard_.push_back({e.GetEventType(), e.GetPosition()}); });
        frame_->Show();
        ASSERT_TRUE(WaitFor([&] { return frame_->IsShownOnScreen(); }));
    }
    void TearDown() override {
        // Destroying the frame destroys its children too, so the windows the tests create with new
        // are never deleted by hand.
        frame_->Destroy();
        UiTest::TearDown();
    }
    // A mouse event at the point of the window, as the toolkit would send it.
    static void Send(wxWindow* w, wxEventType type, const wxPoint& at) {
        wxMouseEvent e(type);
        e.SetPosition(at);
        e.SetEventObject(w);
        e.SetId(w->GetId());
        // The event goes directly to the window's handler, so neither the real pointer nor a mouse
        // capture has a say in who receives it. The position is in the window's own client
        // coordinates.
        w->GetEventHandler()->ProcessEvent(e);
    }
    struct Heard {
        wxEventType type;
        wxPoint at;
    };
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    std::vector<Heard> heard_;
};

TEST_F(RuntimeLookWindowsTest, InTheEditorTheMouseGoesToTheParentWindow) {
    CKLNCtrlButton button;
    CKLNCtrlEditField edit;
    CKLNCtrlGroupBox group;
    CKLNCtrlButton live;
    // Only these two are in design mode. The group box is left out on purpose of the table below,
    // which expects it to forward all the same.
    button.DesignMode = edit.DesignMode = 1;
    using Kind = CRuntimeLookWindow::Kind;
    auto* b = new CRuntimeLookWindow(panel_, Kind::PushButton, &button, nullptr, 100, {20, 30, 100, 54});
    auto* g = new CRuntimeLookWindow(panel_, Kind::GroupBox, &group, nullptr, 101, {10, 120, 200, 200});
    auto* l = new CRuntimeLookWindow(panel_, Kind::PushButton, &live, nullptr, 102, {220, 30, 300, 54});
    auto* t = new wxTextCtrl(panel_, 103, "", wxPoint(120, 60), wxSize(100, 24));
    // A native text control is no CRuntimeLookWindow, so its forwarding has to be wired
    // separately; the owner's design mode was set before this call.
    WireNativePreviewControl(t, &edit);
    PumpUi();

    const struct {
        wxWindow* window;
        wxEventType type;
        bool forwarded;
    } cases[] = {
        {b, wxEVT_LEFT_DOWN, true},  {b, wxEVT_LEFT_UP, true},   {b, wxEVT_RIGHT_DOWN, true},
        {b, wxEVT_MOTION, true},     {t, wxEVT_LEFT_DOWN, true}, {t, wxEVT_RIGHT_DOWN, true},
        {g, wxEVT_LEFT_DOWN, true},  // a group box with an owner, design mode or not
        {l, wxEVT_LEFT_DOWN, false}, // a control of the preview keeps its mouse
    };
    for (const auto& c : cases) {
        // Emptied for each case, so an event of the case before can't satisfy this one.
        heard_.clear();
        Send(c.window, c.type, wxPoint(5, 6));
        PumpUi();
        // Filtering by type keeps a stray event, such as a motion of the real pointer, out of the
        // count.
        std::vector<wxPoint> at;  // what the parent heard of this kind
        for (const Heard& h : heard_)
            if (h.type == c.type) at.push_back(h.at);
        if (!c.forwarded) {
            EXPECT_TRUE(at.empty()) << c.window->GetId();
            continue;
        }
        // Exactly one: an event passed on twice fails as well as a lost one. The text control at
        // (120, 60) gets (5, 6), so the panel must hear (125, 66).
        ASSERT_EQ(at.size(), 1u) << c.window->GetId();
        // The same place, in the parent's coordinates.
        EXPECT_EQ(at[0], c.window->GetPosition() + wxPoint(5, 6)) << c.window->GetId();
    }
    // The editor's controls take no focus.
    EXPECT_FALSE(b->AcceptsFocus());
    EXPECT_TRUE(l->AcceptsFocus());
    // The live button got a press without a release and may still hold the mouse; wxWidgets
    // doesn't allow a window to be destroyed with the capture.
    if (l->HasCapture()) l->ReleaseMouse();
}

TEST_F(RuntimeLookWindowsTest, AProgressBarPaintsOnlyWhatItsPositionMoved) {
    CKLNCtrlProgressBar owner;  // chunked, 0 to 100
    auto* bar = new CPreviewProgressBar(panel_, &owner, nullptr, 200, {20, 20, 32, 120});
    bar->Show();
    // Refresh marks the window as needing a paint and Update asks for that paint at once. The
    // callers repeat it in WaitFor, since one request may come before the window can paint.
    auto paintNow = [&] {
        bar->Refresh();
        bar->Update();
        PumpUi();
    };
    ASSERT_TRUE(WaitFor([&] {
        paintNow();
        return bar->GetBarPaintCount() > 0;
    }));
    // The counter's base value; the checks below look at its growth, not at a fixed number of
    // paints.
    const int first = bar->GetBarPaintCount();
    EXPECT_EQ(bar->GetProgressPaintState().lastChunk, -1);  // at 0: no chunk

    // Paint requests at the same position draw nothing more.
    for (int i = 0; i < 3; ++i) paintNow();
    EXPECT_EQ(bar->GetBarPaintCount(), first);

    const struct {
        int32_t position;
        int32_t lastChunk;  // 12 wide: chunks of 8 + 2 in 100 rows
    } steps[] = {{30, 2}, {55, 4}, {20, 1}, {100, 9}};
    // Each step waits for the counter to pass the value the step before left, so an older paint
    // can't be taken for the new one.
    int count = first;
    for (const auto& s : steps) {
        bar->SetPosition(s.position);
        ASSERT_TRUE(WaitFor([&] {
            paintNow();
            return bar->GetBarPaintCount() > count;
        })) << s.position;
        count = bar->GetBarPaintCount();
        EXPECT_EQ(bar->GetProgressPaintState().lastPosition, s.position);
        // The bar is 100 rows high, so a position is also a number of rows. At 30 three chunks of
        // 10 fit, and the last has index 2; at 55 the sixth doesn't fit, so the index is 4. The
        // step from 55 to 20 covers a shrinking bar.
        EXPECT_EQ(bar->GetProgressPaintState().lastChunk, s.lastChunk);
    }
    // A lost background paints all again.
    bar->RepaintAll();
    // The request stays pending until a paint has carried it out, which clears it again.
    EXPECT_TRUE(bar->GetProgressPaintState().repaintAll);
    ASSERT_TRUE(WaitFor([&] {
        paintNow();
        return bar->GetBarPaintCount() > count;
    }));
    EXPECT_FALSE(bar->GetProgressPaintState().repaintAll);
}

TEST_F(RuntimeLookWindowsTest, NewChunksOverAnEarlierBarMatchAWholePaint) {
    for (bool xp : {false, true}) {
        SCOPED_TRACE(xp ? "XP chunks" : "classic chunks");
        ProgressLook look;
        look.vertical = true;
        look.xpStyle = xp;
        look.colors.progress = 0x2BD228;
        look.colors.background = 0xFFFFFF;
        const QVRect client{0, 0, 15, 110};
        wxBitmap stepped(15, 110, 24), whole(15, 110, 24);
        {
            // The device context lives only in this block: a bitmap must be released from it
            // before it is converted to an image.
            wxMemoryDC dc(stepped);
            CWxScreenCanvas canvas(dc);
            look.position = 30;
            PaintProgressBody(canvas, client, look);
            // The count of chunks already on the bitmap, worked out for the same 30 percent, tells
            // the next call where to go on.
            const int32_t drawn = VerticalChunks(client, 0.30, xp).count;
            look.position = 100;  // complete: the strip above the last chunk too
            PaintProgressNewChunks(canvas, client, look, drawn);
        }
        {
            wxMemoryDC dc(whole);
            CWxScreenCanvas canvas(dc);
            // The position is still the 100 set in the block above, so both bitmaps show the same
            // final state.
            PaintProgressBody(canvas, client, look);
        }
        const wxImage a = stepped.ConvertToImage(), b = whole.ConvertToImage();
        // Counts the pixels that differ in at least one colour channel.
        int differ = 0;
        for (int y = 0; y < 110; ++y)
            for (int x = 0; x < 15; ++x)
                differ += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                          a.GetBlue(x, y) != b.GetBlue(x, y);
        EXPECT_EQ(differ, 0);
        // Two blank bitmaps would match as well, so a pixel in the lowest chunk must have the
        // progress colour.
        EXPECT_EQ(ColorOfWx(wxColour(b.GetRed(7, 105), b.GetGreen(7, 105), b.GetBlue(7, 105))), 0x2BD228u);
    }
}

} // namespace
