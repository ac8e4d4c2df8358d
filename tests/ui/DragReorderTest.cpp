// The drag-reorder list: a real drag moves a row and tells the parent; a
// row held over the first visible row scrolls the list up.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/DragReorderListCtrl.h"
#include "controls/ui/RowDragImage.h"
#include "controls/ui/UiEvents.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

using namespace qvtest;

namespace {

// Puts a 30-row list inside a panel, because the reorder message goes to the list's parent and the
// panel is where it is caught. Tests drag with simulated input, then compare told_ with the rows'
// texts.
class DragReorderTest : public UiTest {
protected:
    DragReorderTest() {
        frame_ = new wxFrame(nullptr, wxID_ANY, "drag", wxPoint(40, 40), wxSize(300, 240));
        panel_ = new wxPanel(frame_);
        list_ = new CDragReorderListCtrl(panel_, wxID_ANY);
        list_->InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 120);
        list_->InsertColumn(1, "Note", wxLIST_FORMAT_LEFT, 80);
        Fill();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list_, 1, wxEXPAND);
        panel_->SetSizer(sizer);
        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(panel_, 1, wxEXPAND);
        frame_->SetSizer(outer);
        frame_->Layout();
        // The handler captures the fixture, so the panel must be gone before the fixture is.
        // TearDown destroys the frame and pumps events for that reason.
        BindWindowMessage(panel_, kMsgDragReorder, [this](CWindowMessageEvent& e) {
            told_.push_back({static_cast<int>(e.GetWParam()), static_cast<int>(e.GetLParam())});
        });
        frame_->Show();
        frame_->Raise();
    }
    void TearDown() override {
        frame_->Destroy();
        PumpUi();
        UiTest::TearDown();
    }
    // Row i gets three marks, so a moved row can be told in full: row 1 is "row1", "n1" and data
    // 101. Clearing first lets a test call this again to undo a move.
    void Fill() {
        list_->DeleteAllItems();
        for (int i = 0; i < 30; ++i) {
            list_->InsertItem(i, wxString::Format("row%d", i));
            list_->SetItem(i, 1, wxString::Format("n%d", i));
            list_->SetItemData(i, 100 + i);
        }
    }
    // Takes a point 30 pixels in from the row's left edge at half its height, which lies in the
    // 120-pixel first column. The row has to be scrolled into view for the pointer to hit it.
    wxPoint RowScreenPoint(int row) {
        wxRect r;
        list_->GetItemRect(row, r);
        return list_->ClientToScreen(wxPoint(r.x + 30, r.y + r.height / 2));
    }
    // Presses on a row and moves in small steps to a point.
    void DragTo(wxUIActionSimulator& sim, int row, const wxPoint& to) {
        const wxPoint from = RowScreenPoint(row);
        sim.MouseMove(from);
        PumpUi();
        sim.MouseDown();
        PumpUi();
        for (int i = 1; i <= 8; ++i) {
            // Multiplying before dividing makes the last step land exactly on the target: over 50
            // pixels the first step is at 6 and the eighth at 50.
            sim.MouseMove(from + (to - from) * i / 8);
            PumpUi();
        }
        // The result is dropped here; callers assert IsDragging themselves, since an assertion in
        // this helper would not end the test.
        WaitFor([&] { return list_->IsDragging(); });
    }

    wxFrame* frame_;
    wxPanel* panel_;
    CDragReorderListCtrl* list_;
    std::vector<std::pair<int, int>> told_;
};

TEST_F(DragReorderTest, ADragMovesTheRowAndTheParentGetsTheIndexes) {
    ASSERT_TRUE(WaitFor([&] { return list_->IsShownOnScreen(); }));
    PumpUi();
    wxUIActionSimulator sim;
    DragTo(sim, 1, RowScreenPoint(3));
    ASSERT_TRUE(list_->IsDragging());
    sim.MouseUp();
    ASSERT_TRUE(WaitFor([&] { return !told_.empty(); }));
    // Both indexes count rows as they were before the move: dropped on row 3, taken from row 1.
    // Taking row 1 out shifts row 3 up to 2, so the moved row ends at 2, in front of it.
    EXPECT_EQ(told_[0], std::make_pair(3, 1));  // final index 2
    EXPECT_EQ(list_->GetItemText(2, 0), "row1");
    EXPECT_EQ(list_->GetItemText(2, 1), "n1");
    EXPECT_EQ(list_->GetItemData(2), 101u);
    EXPECT_EQ(list_->GetItemText(1, 0), "row2");
    EXPECT_EQ(list_->GetItemCount(), 30);
}

TEST_F(DragReorderTest, HeldOverTheFirstVisibleRowScrollsToTheTopAndOutsideNothingMoves) {
    ASSERT_TRUE(WaitFor([&] { return list_->IsShownOnScreen(); }));
    // Starting from the end of the list leaves room above the top row; with the list already at
    // the top, the wait for row 0 below would prove nothing.
    list_->EnsureVisible(29);
    ASSERT_TRUE(WaitFor([&] { return list_->GetTopItem() > 3; }));
    PumpUi();
    const int top = static_cast<int>(list_->GetTopItem());
    wxUIActionSimulator sim;
    DragTo(sim, top + 3, RowScreenPoint(top));
    ASSERT_TRUE(list_->IsDragging());
    EXPECT_TRUE(WaitFor([&] { return list_->GetTopItem() == 0; }));
    // Released outside any window of the program.
    sim.MouseMove(frame_->GetScreenRect().GetRight() + 200, frame_->GetScreenRect().GetBottom() + 200);
    PumpUi();
    sim.MouseUp();
    // The button comes up outside the frame, yet the drag still has to end, and without a message
    // to the parent.
    ASSERT_TRUE(WaitFor([&] { return !list_->IsDragging(); }));
    PumpUi();
    EXPECT_TRUE(told_.empty());
    for (int i = 0; i < 30; ++i) EXPECT_EQ(list_->GetItemText(i, 0), "row" + std::to_string(i));
}

// The picture of the row follows the pointer and goes with every end of
// the drag, the row moving only on a drop.
TEST_F(DragReorderTest, TheRowsPictureFollowsThePointerAndGoesWithTheDrag) {
    ASSERT_TRUE(WaitFor([&] { return list_->IsShownOnScreen(); }));
    PumpUi();
    enum class End { Drop, Escape, CaptureLost, WindowGone };
    struct Case {
        const char* name;
        End end;
        bool moves;
    } cases[] = {
        {"drop", End::Drop, true},
        {"escape", End::Escape, false},
        {"capture lost", End::CaptureLost, false},
        {"window gone", End::WindowGone, false},
    };
    // The cases share one list, so each pass ends by refilling it and showing the frame again. The
    // case that destroys the list has to come last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        told_.clear();
        ASSERT_TRUE(WaitFor([&] { return list_->IsShownOnScreen(); }));
        wxUIActionSimulator sim;
        DragTo(sim, 1, RowScreenPoint(4));
        ASSERT_TRUE(list_->IsDragging());
        const CRowDragImage* image = list_->GetDragImage();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->IsShown());
        // Icon-less: the first column's text, wider than it is high.
        EXPECT_GT(image->GetBitmap().GetWidth(), image->GetBitmap().GetHeight());
        // A motion now and then goes missing under Xvfb: move until one lands.
        int step = 0;
        EXPECT_TRUE(WaitFor([&] {
            // The offset alternates between 5 and 6 pixels, so each retry really changes the
            // pointer's position and causes a new motion event.
            const wxPoint to = RowScreenPoint(4) + wxPoint(5 + step++ % 2, 0);
            sim.MouseMove(to);
            PumpUi();
            // The picture's top-left corner sits 8 pixels left of and above the pointer. Both the
            // real window's position and the one the image reports must agree with that.
            return image->GetWindow()->GetScreenPosition() == to - wxPoint(8, 8) &&
                   image->GetScreenPosition() == to - wxPoint(8, 8);
        }));
        switch (c.end) {
        case End::Drop: sim.MouseUp(); break;
        case End::Escape: sim.Char(WXK_ESCAPE); break;
        // Hiding the frame is how this case takes the mouse capture away, which is why the loop
        // shows and raises it again at its end.
        case End::CaptureLost: frame_->Hide(); break;
        case End::WindowGone: list_->Destroy(); break;
        }
        // From here list_ points to a destroyed window, so this branch leaves the loop before
        // anything reads it. TearDown touches just the frame.
        if (c.end == End::WindowGone) {
            PumpUi();
            sim.MouseUp();
            PumpUi();
            EXPECT_TRUE(told_.empty());
            break;  // the last case
        }
        ASSERT_TRUE(WaitFor([&] { return !list_->IsDragging(); }));
        EXPECT_EQ(list_->GetDragImage(), nullptr);
        // After Escape or a hidden frame the simulated button is still down. Releasing it must not
        // drop the row, and the next case needs it up.
        if (c.end != End::Drop) {
            sim.MouseUp();
            PumpUi();
        }
        EXPECT_EQ(told_.size(), c.moves ? 1u : 0u);
        // Dropping row 1 on row 4 gives row0, row2, row3, row1, row4, so index 1 then holds
        // "row2".
        EXPECT_EQ(list_->GetItemText(1, 0), c.moves ? "row2" : "row1");
        Fill();
        frame_->Show();
        frame_->Raise();
        PumpUi();
    }
}

} // namespace
