// The painters' numbers: theme states, glyph and label rectangles, the
// auto-size to a label, the check list's box and heights, and the progress
// bar's fraction, gradients and chunks.

#include "screens/ProgressBarGeometry.h"
#include "screens/RuntimeLookGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(RuntimeLookStates, PushButtonThemeStateFollowsItsPrecedence) {
    struct Case {
        PushButtonState s;
        int32_t state;
    };
    const Case cases[] = {
        {{}, 1},
        {{.hot = true}, 2},
        {{.pressed = true}, 3},
        {{.hot = true, .disabled = true}, 4},
        {{.focused = true}, 5},               // focused and not hot: defaulted look
        {{.focused = true, .hot = true}, 2},  // hot wins over focus
        {{.isDefault = true}, 5},
        {{.isDefault = true, .toolbarStyle = true, .border = false}, 1},
        {{.isDefault = true, .toolbarStyle = true, .border = true}, 5},
        {{.disabled = true, .pressed = true}, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(PushButtonThemeState(c.s), c.state);
}

TEST(RuntimeLookStates, ClassicButtonEdges) {
    EXPECT_EQ(PushButtonEdge({}), ButtonEdge::Raised3D);
    EXPECT_EQ(PushButtonEdge({.flat = true}), ButtonEdge::None);
    EXPECT_EQ(PushButtonEdge({.hot = true, .flat = true}), ButtonEdge::RaisedThin);
    EXPECT_EQ(PushButtonEdge({.hot = true, .border = false, .flat = true}), ButtonEdge::None);
    EXPECT_EQ(PushButtonEdge({.pressed = true}), ButtonEdge::PressedFrame);
    EXPECT_EQ(PushButtonEdge({.pressed = true, .flat = true}), ButtonEdge::SunkenThin);
    EXPECT_EQ(PushButtonEdge({.pressed = true, .border = false, .flat = true}), ButtonEdge::None);
}

TEST(RuntimeLookStates, CheckAndListBoxStates) {
    // checked, pressed, disabled, hot
    EXPECT_EQ(CheckThemeState(false, false, false, false), 1);
    EXPECT_EQ(CheckThemeState(false, false, false, true), 2);
    EXPECT_EQ(CheckThemeState(false, true, false, false), 3);
    EXPECT_EQ(CheckThemeState(false, false, true, true), 4);
    EXPECT_EQ(CheckThemeState(true, false, false, false), 5);
    EXPECT_EQ(CheckThemeState(true, false, false, true), 6);
    EXPECT_EQ(CheckThemeState(true, true, true, false), 7);  // pressed wins
    EXPECT_EQ(CheckThemeState(true, false, true, false), 8);
    // check state, disabled, hot
    EXPECT_EQ(CheckListBoxState(0, false, false), 1);
    EXPECT_EQ(CheckListBoxState(0, true, true), 4);
    EXPECT_EQ(CheckListBoxState(1, false, true), 6);
    EXPECT_EQ(CheckListBoxState(1, true, false), 8);
    EXPECT_EQ(CheckListBoxState(2, false, false), 9);
    EXPECT_EQ(CheckListBoxState(2, false, true), 10);
    EXPECT_EQ(CheckListBoxState(2, true, false), 12);
}

TEST(RuntimeLookRects, GlyphAndLabelBothWays) {
    const QVRect client{0, 0, 120, 25};  // (25 - 13 - 4) / 2 = 4
    CheckRects ltr = CheckBoxRects(client, kClassicGlyphs, false);
    EXPECT_EQ(ltr.glyph, (QVRect{0, 4, 13, 21}));
    EXPECT_EQ(ltr.label, (QVRect{17, 0, 120, 25}));
    CheckRects rtl = CheckBoxRects(client, kClassicGlyphs, true);
    EXPECT_EQ(rtl.glyph, (QVRect{107, 4, 120, 21}));
    EXPECT_EQ(rtl.label, (QVRect{0, 0, 103, 25}));
}

TEST(RuntimeLookRects, AutoSizeGrowsAndShrinksToTheLabel) {
    CheckAutoSizeInput in;
    in.window = {10, 20, 110, 40};  // 100 wide
    in.label = {17, 0, 100, 20};
    in.areaWidth = 400;
    in.labelWidth = 40;  // measured right 57: the window shrinks to 58
    CheckAutoSizeResult r = AutoSizeCheck(in);
    EXPECT_EQ(r.window, (QVRect{10, 20, 68, 40}));
    EXPECT_EQ(r.label.right, 57);

    in.labelWidth = 200;  // grows to 218
    EXPECT_EQ(AutoSizeCheck(in).window, (QVRect{10, 20, 228, 40}));

    in.labelWidth = 82;  // measured right 99 = width - 1: still one pixel more
    EXPECT_EQ(AutoSizeCheck(in).window.Width(), 100);
    in.labelWidth = 83;  // exactly at the right edge: unchanged
    EXPECT_EQ(AutoSizeCheck(in).window, in.window);
}

TEST(RuntimeLookRects, AutoSizeStopsAtTheAreaAndTheWidthLimit) {
    CheckAutoSizeInput in;
    in.window = {10, 20, 110, 40};
    in.label = {17, 0, 100, 20};
    in.labelWidth = 1000;
    in.areaWidth = 300;
    CheckAutoSizeResult r = AutoSizeCheck(in);
    EXPECT_EQ(r.window, (QVRect{10, 20, 310, 40}));  // exactly the area's width
    EXPECT_EQ(r.label.right, 298);                    // ending 2 before the edge

    in.hasWidthLimit = true;
    in.widthLimit = 150;
    r = AutoSizeCheck(in);
    EXPECT_EQ(r.window, (QVRect{10, 20, 160, 40}));
    EXPECT_EQ(r.label.right, 148);

    // A limit wider than the area leaves the area's cut.
    in.widthLimit = 350;
    EXPECT_EQ(AutoSizeCheck(in).window.Width(), 300);
}

TEST(RuntimeLookRects, AutoSizeRightToLeftMovesTheLeftEdge) {
    CheckAutoSizeInput in;
    in.rightToLeft = true;
    in.window = {10, 20, 110, 40};
    in.label = {0, 0, 83, 20};  // the glyph and gap on the right
    in.areaWidth = 400;
    in.labelWidth = 30;  // label from 53: the window starts at 51
    CheckAutoSizeResult r = AutoSizeCheck(in);
    EXPECT_EQ(r.window, (QVRect{61, 20, 110, 40}));
    EXPECT_EQ(r.label, (QVRect{2, 0, 32, 20}));

    in.labelWidth = 500;  // never before the rectangle's left: unchanged
    EXPECT_EQ(AutoSizeCheck(in).window, in.window);

    in.hasWidthLimit = true;
    in.widthLimit = 60;  // cut at the left, the glyph's edge stays
    r = AutoSizeCheck(in);
    EXPECT_EQ(r.window, (QVRect{50, 20, 110, 40}));
    EXPECT_EQ(r.label.left, 2);
    EXPECT_EQ(r.label.right, 43);
}

TEST(RuntimeLookCheckList, BoxStripTextAndHeights) {
    // An item 20 high: (20 - 13 + 1) / 2 = 4, half rounded up.
    const QVRect item{0, 40, 200, 60};
    const QVRect box = CheckListCheckRect(item, kClassicGlyphs);
    EXPECT_EQ(box, (QVRect{0, 44, 13, 57}));
    EXPECT_EQ(CheckListStrip(item, box), (QVRect{0, 40, 17, 60}));
    EXPECT_EQ(CheckListTextLeft(item, box), 16);
    // A low item is measured as 13 high.
    EXPECT_EQ(CheckListCheckRect({0, 0, 50, 8}, kClassicGlyphs).top, 0);
    EXPECT_EQ(CheckListCheckRect({0, 0, 50, 8}, GlyphMetrics{16, 16, 4}).right, 16);

    int32_t largest = 0;
    EXPECT_EQ(CheckListItemHeight(14, 16, largest), 16);
    EXPECT_EQ(CheckListItemHeight(22, 16, largest), 22);
    EXPECT_EQ(CheckListItemHeight(18, 16, largest), 22);  // never shrinks
    EXPECT_EQ(largest, 22);
}

TEST(ProgressBarGeometry, Fraction) {
    EXPECT_DOUBLE_EQ(ProgressFraction(50, 0, 100), 0.5);
    EXPECT_DOUBLE_EQ(ProgressFraction(-10, 0, 100), 0.0);  // below the range: empty
    EXPECT_DOUBLE_EQ(ProgressFraction(150, 0, 100), 1.0);
    EXPECT_DOUBLE_EQ(ProgressFraction(5, 5, 5), 0.0);       // empty range, no division
}

TEST(ProgressBarGeometry, GradientCoversTheLengthInOrder) {
    const auto bands = GradientBands(100, 0x000000, 0xFF8040);
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().from, 0);
    EXPECT_EQ(bands.back().to, 100);
    for (size_t i = 1; i < bands.size(); ++i) EXPECT_EQ(bands[i].from, bands[i - 1].to);
    // Long bars have all 256 bands, from the start colour to the end one
    // (band 255 reaches it); a zero length none.
    const auto full = GradientBands(512, 0x000000, 0xFF8040);
    EXPECT_EQ(full.size(), 256u);
    EXPECT_EQ(full.front().color, 0x000000u);
    EXPECT_EQ(full[128].color, 0x804020u);
    EXPECT_EQ(full.back().color, 0xFF8040u);
    EXPECT_TRUE(GradientBands(0, 0, 0xFFFFFF).empty());
    // Falling channels work too.
    EXPECT_EQ(GradientBands(256, 0xFFFFFF, 0).back().color, 0u);
}

TEST(ProgressBarGeometry, ShadedStripesAcrossTheThickness) {
    EXPECT_EQ(ShadedStripesFor(20).rise, 8);
    EXPECT_EQ(ShadedStripesFor(20).solid, 4);
    EXPECT_EQ(ShadedStripesFor(21).solid, 5);
    const ShadedStripes s = ShadedStripesFor(21);
    EXPECT_EQ(s.rise + s.solid + s.fall, 21);
}

TEST(ProgressBarGeometry, VerticalChunksFromTheBottom) {
    const QVRect client{0, 0, 15, 100};  // chunk 10 (two thirds of 15), step 12
    ChunkLayout half = VerticalChunks(client, 0.5, false);
    EXPECT_EQ(half.chunk, 10);
    EXPECT_EQ(half.count, 4);  // 50 / 12
    EXPECT_EQ(half.chunks[0], (QVRect{0, 89, 15, 99}));
    EXPECT_EQ(half.chunks[1], (QVRect{0, 77, 15, 87}));
    EXPECT_FALSE(half.hasRest);

    ChunkLayout full = VerticalChunks({0, 0, 15, 105}, 1.0, true);
    EXPECT_EQ(full.chunk, 8);
    EXPECT_EQ(full.count, 10);
    EXPECT_EQ(full.chunks.back(), (QVRect{0, 6, 15, 14}));
    ASSERT_TRUE(full.hasRest);  // the strip above the last whole chunk
    EXPECT_EQ(full.rest, (QVRect{0, 1, 15, 4}));
    EXPECT_FALSE(VerticalChunks({0, 0, 15, 105}, 0.99, true).hasRest);
}

TEST(ProgressBarGeometry, HorizontalChunksAndSmoothFill) {
    const QVRect client{0, 0, 203, 18};  // chunk 12, step 14; fill width 200
    ChunkLayout c = HorizontalChunks(client, 0.5, false, false);
    EXPECT_EQ(c.count, 7);
    EXPECT_EQ(c.chunks[0], (QVRect{3, 0, 15, 18}));
    EXPECT_EQ(c.chunks[1].left, 17);
    ChunkLayout xp = HorizontalChunks({0, 0, 208, 18}, 1.0, true, true);
    EXPECT_EQ(xp.chunks[0], (QVRect{3, 3, 11, 16}));
    EXPECT_EQ(xp.count, 20);
    ASSERT_TRUE(xp.hasRest);
    EXPECT_EQ(xp.rest, (QVRect{203, 3, 207, 16}));  // up to the right edge - 1
    EXPECT_FALSE(HorizontalChunks(client, 0.0, true, true).hasRest);
    EXPECT_EQ(HorizontalChunks(client, 0.0, true, true).count, 0);

    EXPECT_EQ(SmoothFill({0, 0, 20, 100}, 0.25, true, false), (QVRect{0, 75, 20, 100}));
    EXPECT_EQ(SmoothFill(client, 1.0, false, false), client);
    EXPECT_EQ(SmoothFill(client, 0.5, false, true), (QVRect{3, 3, 101, 16}));
}

} // namespace

TEST(ProgressBarGeometry, PaintsOnlyWhatMoved) {
    // A vertical chunked bar 12 wide and 100 high: chunks of 8 + 2.
    const QVRect client{0, 0, 12, 100};
    ProgressPaintState state;
    using K = ProgressPaintPlan;
    const struct {
        int32_t position;
        bool erase;  // the background was lost before this paint
        K::Kind kind;
        int32_t firstChunk;
        int32_t lastChunk;
    } steps[] = {
        {30, false, K::Whole, 0, 2},      // first paint: everything
        {30, false, K::Nothing, 0, 2},    // same position: nothing
        {30, false, K::Nothing, 0, 2},
        {55, false, K::NewChunks, 3, 4},  // grew: chunks 3 and 4 only
        {55, true, K::Whole, 0, 4},       // after an erase: whole again
        {20, false, K::Whole, 0, 1},      // shrank: whole, so old chunks go
        {100, false, K::NewChunks, 2, 9},
        {-40, false, K::Whole, 0, -1},    // below the range: an empty bar
    };
    for (const auto& s : steps) {
        if (s.erase) state.repaintAll = true;
        const ProgressPaintPlan plan = PlanProgressPaint(state, client, s.position, 0, 100, true, false, false);
        EXPECT_EQ(plan.kind, s.kind) << s.position;
        if (plan.kind == K::NewChunks) {
            EXPECT_EQ(plan.firstChunk, s.firstChunk) << s.position;
        }
        EXPECT_EQ(state.lastChunk, s.lastChunk) << s.position;
        EXPECT_EQ(state.lastPosition, s.position);
        EXPECT_FALSE(state.repaintAll);
    }

    // Other bars: whole on every move, nothing while they stay.
    for (auto [vertical, smooth] : {std::pair{false, false}, {false, true}, {true, true}}) {
        ProgressPaintState other;
        EXPECT_EQ(PlanProgressPaint(other, {0, 0, 200, 20}, 10, 0, 100, vertical, smooth, true).kind, K::Whole);
        EXPECT_EQ(PlanProgressPaint(other, {0, 0, 200, 20}, 10, 0, 100, vertical, smooth, true).kind, K::Nothing);
        EXPECT_EQ(PlanProgressPaint(other, {0, 0, 200, 20}, 50, 0, 100, vertical, smooth, true).kind, K::Whole);
    }
}
