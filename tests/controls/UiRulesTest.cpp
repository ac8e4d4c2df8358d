// The windows' rules that need no display: pump keep-lists, placements,
// the Working dialog's layout, control texts and dialog filters.
#include "controls/ControlText.h"
#include "controls/PumpKeepList.h"
#include "controls/WindowPlacementText.h"
#include "controls/WorkingDialogLayout.h"

#include <gtest/gtest.h>

#include <set>

using qv::platform::PumpMode;
using K = UiEventKind;

namespace {

// Both helpers below walk this list, so a kind missing here would drop out of the actual and the
// expected sets alike and go untested.
const K kAllKinds[] = {K::Paint,   K::MouseMove, K::LeftDown, K::LeftUp,   K::OtherMouse, K::KeyDown,
                       K::KeyUp,   K::Char,      K::Command,  K::SetCursor, K::Activate,  K::ActivateApp,
                       K::Close,   K::Timer,     K::Idle,     K::Refresh, K::Other};

std::set<K> Kept(PumpMode mode) {
    std::set<K> kept;
    for (K k : kAllKinds)
        if (PumpKeeps(mode, k)) kept.insert(k);
    return kept;
}

std::set<K> AllBut(std::set<K> dropped) {
    std::set<K> kept;
    for (K k : kAllKinds)
        if (!dropped.count(k)) kept.insert(k);
    return kept;
}

// Refresh (update-UI, a menu opening) passes every pump: states are never
// left stale.
TEST(PumpKeepList, EachModeKeepsItsKindsAndDropsTheRest) {
    // Comparing whole sets catches a kind that is kept by mistake as well as one that is lost.
    struct {
        PumpMode mode;
        std::set<K> kept;
    } cases[] = {
        {PumpMode::AllPending, AllBut({})},
        {PumpMode::OneMessage,
         {K::LeftDown, K::LeftUp, K::Paint, K::MouseMove, K::KeyDown, K::KeyUp, K::Command, K::SetCursor,
          K::Activate, K::Refresh}},
        {PumpMode::OutputIdle,
         {K::Activate, K::Paint, K::ActivateApp, K::MouseMove, K::LeftDown, K::LeftUp, K::Refresh}},
        {PumpMode::LauncherIdle, AllBut({K::MouseMove, K::LeftDown, K::LeftUp})},
        {PumpMode::PaintOnly, {K::Paint, K::MouseMove, K::Refresh}},
    };
    for (const auto& c : cases) EXPECT_EQ(Kept(c.mode), c.kept) << static_cast<int>(c.mode);
}

TEST(PumpKeepList, WorkingDialogPassesOnlyPaintActivationAndRefreshToOthers) {
    // The first argument tells whether the message is for the dialog itself; if so, each kind
    // passes.
    for (K k : kAllKinds) {
        EXPECT_TRUE(WorkingPumpKeeps(true, k));
        const bool forOthers = k == K::Paint || k == K::Activate || k == K::ActivateApp || k == K::Refresh;
        EXPECT_EQ(WorkingPumpKeeps(false, k), forOthers) << static_cast<int>(k);
    }
}

TEST(WindowPlacementText, NameFromCaptionAndStoredForm) {
    EXPECT_EQ(PlacementNameFromCaption("Project Settings"), "Project_Settings");
    // Each blank becomes one underscore, with no trimming or merging.
    EXPECT_EQ(PlacementNameFromCaption(" Two  Blanks "), "_Two__Blanks_");
    EXPECT_EQ(PlacementNameFromCaption("Screens"), "Screens");

    const WindowPlacement p{-8, 20, 640, 480, 1};
    EXPECT_EQ(FormatWindowPlacement(p), "-8,20,640,480,1");
    const auto back = ParseWindowPlacement("-8,20,640,480,1");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->left, -8);
    EXPECT_EQ(back->height, 480);
    EXPECT_EQ(back->state, 1);
    // Refused are a wrong number of fields, an empty or non-numeric field, a zero width, a
    // negative height, a trailing blank and a number too large for an int.
    for (const char* bad : {"", "1,2,3,4", "1,2,3,4,5,6", "1,2,0,4,0", "1,2,3,-4,0", "a,2,3,4,5", "1,2,3,4,5 ",
                            "1,,3,4,5", "99999999999,2,3,4,5"})
        EXPECT_FALSE(ParseWindowPlacement(bad)) << bad;
}

TEST(WindowPlacementText, FitsIntoTheWorkAreaAndCentres) {
    // A size beyond the area is cut to it and the result is centred: (1280 - 600) / 2 = 340 and
    // (1000 - 400) / 2 = 300, while a width of 2000 shrinks to 1280 and starts at 0.
    const UiRect area{0, 0, 1280, 1000};
    struct {
        int w, h;
        UiRect expected;
    } cases[] = {
        {600, 400, {340, 300, 600, 400}},
        {2000, 400, {0, 300, 1280, 400}},
        {600, 1200, {340, 0, 600, 1000}},
        {3000, 3000, {0, 0, 1280, 1000}},
    };
    for (const auto& c : cases) EXPECT_EQ(FitAndCentre(c.w, c.h, area), c.expected) << c.w << "x" << c.h;
    // Centred from the screen's origin, whatever the area's own origin.
    EXPECT_EQ(FitAndCentre(200, 100, UiRect{50, 40, 1000, 800}), (UiRect{400, 350, 200, 100}));
}

TEST(WindowPlacementText, MovesAWindowInsideTheAreaByAsLittleAsItTakes) {
    // The area ends at x = 1050 and y = 840, so a 400 wide window at 900 moves to 650 and a 300
    // high one at 700 moves to 540. A window too large for the area keeps its size and starts at
    // the area's origin.
    const UiRect area{50, 40, 1000, 800};
    struct {
        UiRect window, expected;
    } cases[] = {
        {{100, 100, 400, 300}, {100, 100, 400, 300}},    // inside: kept
        {{900, 100, 400, 300}, {650, 100, 400, 300}},    // past the right edge
        {{100, 700, 400, 300}, {100, 540, 400, 300}},    // past the bottom
        {{0, 0, 400, 300}, {50, 40, 400, 300}},          // before the origin
        {{600, 600, 1200, 900}, {50, 40, 1200, 900}},    // larger than the area
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveInside(c.window, area), c.expected) << c.window.x << "," << c.window.y;
}

TEST(WorkingDialogLayout, ButtonCentredTenAboveTheBottomTextAbove) {
    // A 500x150 window with a client area of 494x120.
    const WorkingDialogLayout l = LayoutWorkingDialog(UiRect{0, 0, 494, 120}, 75, 23);
    // x is (494 - 75) / 2 = 209 and y is 120 - 10 - 23 = 87.
    EXPECT_EQ(l.button, (UiRect{209, 87, 75, 23}));
    // Margins of 10 leave 494 - 20 = 474 across; down to 10 above the button, 87 - 20 = 67 remain.
    EXPECT_EQ(l.text, (UiRect{10, 10, 474, 67}));
    // Odd widths: integer division.
    EXPECT_EQ(LayoutWorkingDialog(UiRect{0, 0, 101, 60}, 50, 20).button.x, 25);
    // Too small for the text: nothing negative.
    const WorkingDialogLayout tiny = LayoutWorkingDialog(UiRect{0, 0, 10, 20}, 50, 20);
    // The width would be 10 - 20 = -10 and the height lower still, so both stop at 0.
    EXPECT_EQ(tiny.text.width, 0);
    EXPECT_EQ(tiny.text.height, 0);
}

TEST(ControlText, LineBreaksAtTheControlsEdge) {
    // The control sees bare LF breaks, and each of them comes back as CR LF. A lone CR or LF in
    // the data therefore does not survive the round trip, which is why the third column differs
    // from the first in those rows.
    struct {
        const char* data;
        const char* control;
        const char* back;
    } cases[] = {
        {"a\r\nb", "a\nb", "a\r\nb"},
        {"a\r\n\r\nb\r\n", "a\n\nb\n", "a\r\n\r\nb\r\n"},
        {"lone\rcr", "lone\ncr", "lone\r\ncr"},
        {"lf\nonly", "lf\nonly", "lf\r\nonly"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToControlLineBreaks(c.data), c.control) << c.data;
        EXPECT_EQ(FromControlLineBreaks(ToControlLineBreaks(c.data)), c.back) << c.data;
    }
    EXPECT_EQ(FromControlLineBreaks("x\r\ny"), "x\r\ny");  // not doubled
}

TEST(ControlText, WindowsFiltersBecomeWildcards) {
    // A pattern *.* becomes *, also inside a list, while the same characters in a description
    // stay. Closing bars are dropped, a description without a pattern gets *, and an empty filter
    // gives *.
    struct {
        const char* filter;
        const char* wildcard;
    } cases[] = {
        {"All Files (*.*)|*.*||", "All Files (*.*)|*"},
        {"Text files (*.txt)|*.txt|All files (*.*)|*.*||", "Text files (*.txt)|*.txt|All files (*.*)|*"},
        {"Pictures|*.bmp;*.jpg;*.*|", "Pictures|*.bmp;*.jpg;*"},
        {"", "*"},
        {"*.qv2", "*.qv2"},
        {"Pictures|*.bmp|Others", "Pictures|*.bmp|Others|*"},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterToWildcard(c.filter), c.wildcard) << c.filter;
}

} // namespace
