/*
 * Checks the geometry of the screen editor's selection frame with plain coordinates and no window.
 * A tracker is built from a rectangle and a bound, where an empty bound sets no limits. HitTest
 * turns a point into a handle, the inside or nothing, and Track takes such a hit with a start
 * rectangle and an offset and returns the moved or resized rectangle. Track works from the start
 * rectangle it is given, so one tracker serves many independent drags.
 */
#include "designer/ScreenEditorTracker.h"

#include <gtest/gtest.h>

using T = CScreenEditorTracker;

TEST(ScreenEditorTracker, SideHandlesOnlyAboveThreeHandlesPlusFour) {
    // Handle 4: a side gets its middle handle only when longer than 16 px.
    struct Case {
        // Width decides the top and bottom handles, height the left and right ones: 17 by 16 has
        // the first pair only.
        int32_t w, h;
        bool topBottom, leftRight;
    } cases[] = {{16, 16, false, false}, {17, 16, true, false}, {16, 17, false, true}, {40, 40, true, true}};
    for (const Case& c : cases) {
        T t({10, 10, 10 + c.w, 10 + c.h}, {});
        EXPECT_TRUE(t.HasHandle(T::kHitTopLeft) && t.HasHandle(T::kHitBottomRight)) << c.w << "x" << c.h;
        EXPECT_EQ(t.HasHandle(T::kHitTop), c.topBottom) << c.w << "x" << c.h;
        EXPECT_EQ(t.HasHandle(T::kHitBottom), c.topBottom) << c.w << "x" << c.h;
        EXPECT_EQ(t.HasHandle(T::kHitLeft), c.leftRight) << c.w << "x" << c.h;
        EXPECT_EQ(t.HasHandle(T::kHitRight), c.leftRight) << c.w << "x" << c.h;
    }
}

TEST(ScreenEditorTracker, HitTestFindsHandlesOutsideAndTheInside) {
    // The handles lie outside the rectangle and are 4 px wide. On the left, x = 16 still hits and
    // 15 misses. The right and bottom edges are exclusive, so 60,50 already belongs to the corner
    // handle, and 64,54 is just past it.
    T t({20, 20, 60, 50}, {});
    struct Case {
        QVPoint p;
        T::Hit hit;
        T::Cursor cursor;
    } cases[] = {
        {{17, 17}, T::kHitTopLeft, T::kCursorSizeNWSE},    {{61, 17}, T::kHitTopRight, T::kCursorSizeNESW},
        {{61, 51}, T::kHitBottomRight, T::kCursorSizeNWSE}, {{17, 51}, T::kHitBottomLeft, T::kCursorSizeNESW},
        {{39, 17}, T::kHitTop, T::kCursorSizeNS},          {{62, 34}, T::kHitRight, T::kCursorSizeWE},
        {{39, 52}, T::kHitBottom, T::kCursorSizeNS},       {{16, 34}, T::kHitLeft, T::kCursorSizeWE},
        {{30, 30}, T::kHitMiddle, T::kCursorMove},         {{20, 20}, T::kHitMiddle, T::kCursorMove},
        {{60, 50}, T::kHitBottomRight, T::kCursorSizeNWSE}, {{64, 54}, T::kHitNothing, T::kCursorNone},
        {{100, 100}, T::kHitNothing, T::kCursorNone},
        {{15, 34}, T::kHitNothing, T::kCursorNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;
        EXPECT_EQ(T::CursorFor(t.HitTest(c.p)), c.cursor) << c.p.x << "," << c.p.y;
    }
}

TEST(ScreenEditorTracker, MovesKeepTheSizeInsideTheBound) {
    const QVRect bound{3, 22, 403, 322};
    T t({}, bound);
    // The size is 50 by 20, so the furthest position inside the bound is 403 - 50 = 353 across and
    // 322 - 20 = 302 down.
    const QVRect start{100, 100, 150, 120};
    struct Case {
        int32_t dx, dy;
        QVRect want;
    } cases[] = {
        {10, 5, {110, 105, 160, 125}},     {1000, 0, {353, 100, 403, 120}},  {-1000, 0, {3, 100, 53, 120}},
        {0, -1000, {100, 22, 150, 42}},    {0, 1000, {100, 302, 150, 322}},  {-1000, 1000, {3, 302, 53, 322}},
    };
    for (const Case& c : cases) EXPECT_EQ(t.Track(T::kHitMiddle, start, c.dx, c.dy), c.want) << c.dx << "," << c.dy;

    // Without a bound nothing holds the rectangle.
    T free({}, {});
    EXPECT_EQ(free.Track(T::kHitMiddle, start, -1000, 0), (QVRect{-900, 100, -850, 120}));
}

TEST(ScreenEditorTracker, ResizesStopAtTheBoundAndTheMinimumSize) {
    const QVRect bound{3, 22, 403, 322};
    T t({}, bound);
    const QVRect start{100, 100, 150, 120};
    // The crossing edge stops at the bound; the others stay.
    EXPECT_EQ(t.Track(T::kHitBottomRight, start, 1000, 1000), (QVRect{100, 100, 403, 322}));
    EXPECT_EQ(t.Track(T::kHitTopLeft, start, -1000, -1000), (QVRect{3, 22, 150, 120}));
    // A side handle follows one axis: the right edge goes from 150 to 170, and the 99 downwards is
    // ignored.
    EXPECT_EQ(t.Track(T::kHitRight, start, 20, 99), (QVRect{100, 100, 170, 120}));
    // Shrinking stops at twice the handle size.
    EXPECT_EQ(t.MinimumSize(), (QVSize{8, 8}));
    // The dragged edge stops and the opposite one stays: 100 + 8 = 108 for the right edge, 120 - 8
    // = 112 for the top.
    EXPECT_EQ(t.Track(T::kHitRight, start, -1000, 0), (QVRect{100, 100, 108, 120}));
    EXPECT_EQ(t.Track(T::kHitTop, start, 0, 1000), (QVRect{100, 112, 150, 120}));
    // A rubber band may shrink to nothing.
    T band({}, {});
    band.SetRubberBand(true);
    EXPECT_EQ(band.MinimumSize(), (QVSize{0, 0}));
    EXPECT_EQ(band.Track(T::kHitBottomRight, {50, 50, 50, 50}, 0, 0), (QVRect{50, 50, 50, 50}));
    // The two corners may come in any order; x values 50 and 20 become left 20 and right 50.
    EXPECT_EQ(T::Band({50, 40}, {20, 60}), (QVRect{20, 40, 50, 60}));
}
