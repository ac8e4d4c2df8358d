#include "designer/EditorScrollHelper.h"

#include <gtest/gtest.h>

namespace {

using S = CEditorScrollHelper;

// A window of a given client size whose bars show as they are set.
class FakeTarget : public S::IScrollTarget {
public:
    bool Exists() const override { return true; }
    void GetClientSize(int32_t& w, int32_t& h) const override {
        w = width - (HasBar(S::kVert) ? 16 : 0);
        h = height - (HasBar(S::kHorz) ? 16 : 0);
    }
    bool HasBar(S::Axis a) const override { return bars[a].max > 0; }
    int32_t BarExtent(S::Axis) const override { return 16; }
    void SetBar(S::Axis a, const S::Bar& bar) override { bars[a] = bar; }
    int32_t GetBarPos(S::Axis a) const override { return bars[a].pos; }
    int32_t GetTrackPos(S::Axis a) const override { return track[a]; }
    void ScrollContents(int32_t dx, int32_t dy) override {
        scrolledX += dx;
        scrolledY += dy;
    }

    int32_t width = 400, height = 300;
    S::Bar bars[2];
    int32_t track[2] = {0, 0};
    int32_t scrolledX = 0, scrolledY = 0;
};

} // namespace

TEST(EditorScrollHelper, BarsFollowTheDocumentAndTheWindow) {
    FakeTarget w;
    S s;
    s.Attach(&w);
    s.SetDocumentSize(1000, 800);
    EXPECT_EQ(s.GetPage(S::kHorz), 400);
    EXPECT_EQ(s.GetPage(S::kVert), 300);
    EXPECT_EQ(w.bars[S::kHorz].max, 999);
    EXPECT_EQ(w.bars[S::kHorz].page, 400);
    // A second refresh with bars shown keeps the page: the bars' room counts.
    s.Refresh();
    EXPECT_EQ(s.GetPage(S::kHorz), 400);
    EXPECT_EQ(s.GetPage(S::kVert), 300);

    // A document that fits has no bars and no position.
    s.SetDocumentSize(300, 200);
    EXPECT_EQ(s.GetPage(S::kHorz), 0);
    EXPECT_EQ(w.bars[S::kHorz].max, 0);
    EXPECT_EQ(w.bars[S::kVert].max, 0);
}

TEST(EditorScrollHelper, ScrollingStopsAtBothEnds) {
    FakeTarget w;
    S s;
    s.Attach(&w);
    s.SetDocumentSize(1000, 800);
    EXPECT_EQ(s.OnScroll(S::kHorz, S::kLineUp), 0);  // at the start already
    EXPECT_EQ(w.scrolledX, 0);
    EXPECT_EQ(s.OnScroll(S::kHorz, S::kLineDown), 60);
    EXPECT_EQ(w.scrolledX, -60);
    EXPECT_EQ(s.OnScroll(S::kHorz, S::kPageDown), 400);
    EXPECT_EQ(s.OnScroll(S::kHorz, S::kPageDown), 140);  // far edge: document - page
    EXPECT_EQ(s.GetPos(S::kHorz), 600);
    EXPECT_EQ(w.bars[S::kHorz].pos, 600);
    EXPECT_EQ(s.OnScroll(S::kHorz, S::kLineDown), 0);
    EXPECT_EQ(w.scrolledX, -600);
    EXPECT_EQ(s.OnScroll(S::kHorz, S::kPageUp), -400);
    EXPECT_EQ(s.OnScroll(S::kHorz, S::kPageUp), -200);
    EXPECT_EQ(s.GetPos(S::kHorz), 0);
    EXPECT_EQ(w.scrolledX, 0);

    // The thumb goes where it is dragged, within the same limits.
    w.track[S::kVert] = 250;
    EXPECT_EQ(s.OnScroll(S::kVert, S::kThumbTrack), 250);
    w.track[S::kVert] = 9999;
    EXPECT_EQ(s.OnScroll(S::kVert, S::kThumbPosition), 250);
    EXPECT_EQ(s.GetPos(S::kVert), 500);
    EXPECT_EQ(w.scrolledY, -500);
    // Other codes are ignored.
    EXPECT_EQ(s.OnScroll(S::kVert, S::kEndScroll), 0);
    EXPECT_EQ(s.OnScroll(S::kVert, S::kTop), 0);
}

TEST(EditorScrollHelper, PositionScalesWithThePageAfterAResize) {
    FakeTarget w;
    S s;
    s.Attach(&w);
    s.SetDocumentSize(1000, 800);
    s.OnScroll(S::kHorz, S::kPageDown);  // 400
    s.OnScroll(S::kVert, S::kLineDown);  // 60
    // A wider window: the position scales by 500 / 400 and the contents
    // move by what the bar moved.
    w.width = 500;
    s.Refresh();
    EXPECT_EQ(s.GetPage(S::kHorz), 500);
    EXPECT_EQ(s.GetPos(S::kHorz), 500);
    EXPECT_EQ(w.scrolledX, -500);
    // A window almost the document's width: the position is held at the
    // far edge, where scrolling also ends.
    w.width = 900;
    s.Refresh();
    EXPECT_EQ(s.GetPage(S::kHorz), 900);
    EXPECT_EQ(s.GetPos(S::kHorz), 100);
    EXPECT_EQ(s.OnScroll(S::kHorz, S::kLineDown), 0);
    // Wide enough for the document: the bar goes and the contents return.
    w.width = 1200;
    s.Refresh();
    EXPECT_EQ(s.GetPos(S::kHorz), 0);
    EXPECT_EQ(w.scrolledX, 0);
    EXPECT_EQ(s.GetPos(S::kVert), 60);  // the other axis untouched
    // Detached, nothing is refreshed.
    s.Detach();
    s.SetDocumentSize(5000, 5000);
    EXPECT_EQ(s.GetPage(S::kHorz), 0);
}
