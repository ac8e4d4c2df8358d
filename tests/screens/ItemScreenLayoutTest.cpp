// The layouts of the screen types, with the fixed font metrics (default GUI
// font: 5 pixels a character, 13 a line) on a 497 x 362 screen whose
// control area is 15,79-482,296.

#include "LayoutTestSupport.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlListBox.h"
#include "screens/KLNCtrlProgressBar.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/CustomCtrlInfo.h"
#include "screens/KLNScreenButtons.h"
#include "screens/KLNScreenCheckBoxes.h"
#include "screens/KLNScreenComboBoxes.h"
#include "screens/KLNScreenCustom.h"
#include "screens/KLNScreenEditFields.h"
#include "screens/KLNScreenLicenseAgreement.h"
#include "screens/KLNScreenListBox.h"
#include "screens/KLNScreenProgressBars.h"
#include "screens/KLNScreenRadioButtons.h"
#include "screens/KLNScreenScrollingTextProgress.h"
#include "screens/KLNScreenStaticText.h"
#include "screens/ScreenItemList.h"

#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

using namespace screentest;

namespace {

template <class Screen>
std::unique_ptr<Screen> Make() {
    auto s = std::make_unique<Screen>();
    GiveLanguage(*s);
    return s;
}

// The cast gives null if the control is of another class, and the tests use the result unchecked,
// so the ID must belong to the class asked for.
template <class Ctrl>
Ctrl* Get(CKLNScreenBase& s, int32_t id) {
    return dynamic_cast<Ctrl*>(s.FindControlById(id));
}

// Every control's rectangle and flags, in list order.
std::vector<std::tuple<int32_t, QVRect, int32_t, int32_t>> Snapshot(const CKLNScreenBase& s) {
    // Copies the values, so a later layout cannot change a snapshot already taken. Entries are
    // read unchecked, so the list must hold no null pointer.
    std::vector<std::tuple<int32_t, QVRect, int32_t, int32_t>> out;
    for (const auto& c : s.Controls) out.emplace_back(c->ID, c->Rect, c->Visible, c->TabOrder);
    return out;
}

// The types with a class.
const uint32_t kTypes[] = {100, 105, 120, 125, 130, 135, 140, 150, 155, 160, 165, 170};

} // namespace

// ---------------------------------------------------------------- all types

TEST(ScreenTypeLayouts, LayingOutTwiceGivesTheSameRectangles) {
    for (uint32_t type : kTypes) {
        HeadlessLayout env;
        auto s = CreateScreenByType(type);
        ASSERT_TRUE(s) << type;
        GiveLanguage(*s);
        // Without items there would be no rows to compare, so the item screens get some first; a
        // cast that does not match gives null and is skipped.
        if (auto* c = dynamic_cast<CKLNScreenCheckBoxes*>(s.get()))
            for (int i = 0; i < 10; ++i) c->AddItem(i);
        if (auto* r = dynamic_cast<CKLNScreenRadioButtons*>(s.get()))
            for (int i = 0; i < 5; ++i) r->AddItem(i);
        if (auto* e = dynamic_cast<CKLNScreenEditFields*>(s.get()))
            for (int i = 0; i < 3; ++i) e->AddItem(i);
        if (auto* c = dynamic_cast<CKLNScreenComboBoxes*>(s.get()))
            for (int i = 0; i < 4; ++i) c->AddItem(i);
        if (auto* b = dynamic_cast<CKLNScreenButtons*>(s.get()))
            for (int i = 0; i < 3; ++i) b->AddItem(i);
        env.Layout(*s);
        const auto first = Snapshot(*s);
        const QVRect area = s->ControlArea;
        // Runs on the rectangles, flags and control area the first pass left, so a layout that
        // adds to its own results would show up here.
        env.Layout(*s);
        EXPECT_EQ(Snapshot(*s), first) << type;
        EXPECT_EQ(s->ControlArea, area) << type;
    }
}

TEST(ScreenTypeLayouts, BadSizesAndMissingControlsNeverBreakALayout) {
    // Besides empty and reversed rectangles, one is wider than an int32_t can hold: INT32_MAX -
    // INT32_MIN is 4294967295. There are no expectations on the results; the test passes if the
    // layouts end.
    const QVRect rects[] = {{0, 0, 0, 0}, {0, 0, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                            {100, 100, 0, 0}, {0, 0, 497, 120}};
    for (uint32_t type : kTypes) {
        for (const QVRect& r : rects) {
            HeadlessLayout env;
            auto s = CreateScreenByType(type);
            GiveLanguage(*s);
            s->StyleData.AreaOffsets[0] = CStyleControlAreaOffsets(0, INT32_MAX, INT32_MIN, 5, 5);
            if (auto* c = dynamic_cast<CKLNScreenCheckBoxes*>(s.get())) {
                for (int i = 0; i < 32; ++i) c->AddItem(i);
                c->Cols = 0;
            }
            if (auto* b = dynamic_cast<CKLNScreenButtons*>(s.get())) {
                b->NumButtons = 40;  // as the designer may write it
                b->ItemOrder.fill(3);
                b->Height = INT32_MAX;
                b->Width = INT32_MIN;
            }
            if (auto* e = dynamic_cast<CKLNScreenEditFields*>(s.get())) {
                for (int i = 0; i < 32; ++i) e->AddItem(i);
                Get<CKLNCtrlEditField>(*s, 821)->SizeColumns = INT32_MAX;
                Get<CKLNCtrlEditField>(*s, 822)->SizeColumns = INT32_MIN;
            }
            SetText(*s, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "");
            env.LayoutInto(*s, r);
            // With half the controls gone.
            for (size_t i = 0; i < s->Controls.size(); i += 2) s->Controls[i].reset(new CKLNCtrlBase);
            // The replaced entries are plain CKLNCtrlBase objects, not null, so the layout meets
            // controls it cannot cast as well as IDs it cannot find. Running it twice also covers
            // going from a bad size to the normal one.
            env.LayoutInto(*s, r);
            env.Layout(*s);
        }
    }
}

// ---------------------------------------------------------------- buttons screen

TEST(ButtonsScreenLayout, ItemsThatFitNeedShrinkingOrDoNotFit) {
    // Two items with short texts: the worked example.
    {
        HeadlessLayout env;
        auto s = Make<CKLNScreenButtons>();
        SetText(*s, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "Top");
        ASSERT_TRUE(s->AddItem(0) && s->AddItem(1));
        env.Layout(*s);
        EXPECT_EQ(RectOf(*s, 203), (QVRect{15, 79, 482, 92}));
        EXPECT_EQ(RectOf(*s, 121), (QVRect{15, 107, 75, 137}));  // 10 + 5 below the top text, 60 x 30
        EXPECT_EQ(RectOf(*s, 211), (QVRect{80, 116, 482, 146})); // centred beside it, one row high
        EXPECT_EQ(RectOf(*s, 122), (QVRect{15, 151, 75, 181}));  // 5 below the lower of the first row
        EXPECT_EQ(RectOf(*s, 204), (QVRect{15, 296, 482, 296}));
        // Tab order goes item by item, button before label, two places an item: 121 is 1 and the
        // second item's label is 4.
        EXPECT_EQ(s->FindControlById(121)->TabOrder, 1);
        EXPECT_EQ(s->FindControlById(212)->TabOrder, 4);
        EXPECT_EQ(Get<CKLNCtrlButton>(*s, 121)->Caption, "Button 01");
    }
    // A tall top text and long labels: the top text gives way.
    {
        // Ten lines of 13 would need 130, but the top text is cut to 105 and ends at 184. The
        // first button follows 10 below, and the second label then ends at 296, exactly on the
        // area's lower edge, so nothing has to be hidden.
        HeadlessLayout env;
        auto s = Make<CKLNScreenButtons>();
        SetText(*s, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", Lines(10));
        SetText(*s, "IDS_CTRL_STATICTEXT_LABEL_01", Lines(5));
        SetText(*s, "IDS_CTRL_STATICTEXT_LABEL_02", Lines(5));
        s->AddItem(0);
        s->AddItem(1);
        env.Layout(*s);
        EXPECT_EQ(RectOf(*s, 203), (QVRect{15, 79, 482, 184}));
        EXPECT_EQ(RectOf(*s, 121), (QVRect{15, 194, 75, 224}));
        EXPECT_EQ(RectOf(*s, 211), (QVRect{80, 195, 482, 260}));
        EXPECT_EQ(RectOf(*s, 122), (QVRect{15, 265, 75, 295}));
        EXPECT_EQ(RectOf(*s, 212), (QVRect{80, 266, 482, 296}));
        EXPECT_EQ(VisibleOf(*s, 204), 1);
    }
    // Six items with long texts: no shrinking; the rows below are hidden,
    // and the bottom text with them.
    {
        HeadlessLayout env;
        auto s = Make<CKLNScreenButtons>();
        SetText(*s, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "");
        for (int n = 1; n <= 6; ++n) SetText(*s, FormatItemId("IDS_CTRL_STATICTEXT_LABEL_%.2d", n), Lines(5));
        for (int i = 0; i < 6; ++i) {
            s->AddItem(i);
            // Shown by hand first, so that a 0 after the layout can only come from the layout.
            s->FindControlById(121 + i)->Visible = 1;
            s->FindControlById(211 + i)->Visible = 1;
        }
        env.Layout(*s);
        // The rows are 71 apart: the label starts 1 below its button, is 5 x 13 = 65 high and is
        // followed by a gap of 5. The buttons start at 94, 165 and 236; a fourth would start at
        // 307, below the area's end at 296.
        EXPECT_EQ(RectOf(*s, 121), (QVRect{15, 94, 75, 124}));
        EXPECT_EQ(RectOf(*s, 211), (QVRect{80, 95, 482, 160}));
        EXPECT_EQ(RectOf(*s, 123), (QVRect{15, 236, 75, 266}));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(VisibleOf(*s, 121 + i), 1) << i;
        for (int i = 3; i < 6; ++i) {
            EXPECT_EQ(VisibleOf(*s, 121 + i), 0) << i;
            EXPECT_EQ(VisibleOf(*s, 211 + i), 0) << i;
        }
        EXPECT_EQ(VisibleOf(*s, 204), 0);
        // A larger screen does not show them again.
        s->StyleData.ScreenH = 2000;
        env.host.RemoveSurface(env.surface);
        env.surface = env.host.AddSurface(497, 2000);
        env.Layout(*s);
        // The first layout wrote 0 into Visible and a later one does not raise it, so a caller
        // that wants the row back must set the flag itself.
        EXPECT_EQ(VisibleOf(*s, 124), 0);
    }
}

TEST(ButtonsScreenLayout, NoItemsAndMissingTexts) {
    HeadlessLayout env;
    auto s = Make<CKLNScreenButtons>();
    SetText(*s, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "Top");
    SetText(*s, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", "Bottom");
    env.Layout(*s);
    EXPECT_EQ(RectOf(*s, 204), (QVRect{15, 283, 482, 296}));
    SetText(*s, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", Lines(20));  // would start above the top text
    env.Layout(*s);
    // Twenty lines need 260, more than the 217 of the area. The start is held at 97, 5 below the
    // top text, and the end stays at 296.
    EXPECT_EQ(RectOf(*s, 204), (QVRect{15, 97, 482, 296}));
    // Item numbers outside 0 to 5 are passed over.
    s->AddItem(7);
    s->AddItem(-1);
    env.Layout(*s);
    EXPECT_EQ(VisibleOf(*s, 204), 0);  // the last item has no controls to place
    // A missing instruction text stops after the footer buttons.
    s->ClearItems();
    s->NumButtons = 0;
    SetText(*s, "IDS_CTRL_BUTTON_NEXT", "Onwards");
    std::erase_if(s->Controls, [](const auto& c) { return c->ID == 204; });
    const QVRect top = RectOf(*s, 203);
    env.Layout(*s);
    EXPECT_EQ(RectOf(*s, 203), top);
    EXPECT_EQ(Get<CKLNCtrlButton>(*s, 100)->Caption, "Onwards");
}

TEST(ButtonsScreenLayout, MeasuringHelpers) {
    HeadlessLayout env;
    auto s = Make<CKLNScreenButtons>();
    env.Layout(*s);
    EXPECT_EQ(s->GetItemsHeight(env.surface), 0);
    s->AddItem(0);
    s->AddItem(4);
    // Two rows of 30, each with a gap of 5. The gap after the last row is counted too.
    EXPECT_EQ(s->GetItemsHeight(env.surface), 70);
    EXPECT_EQ(s->GetItemsHeight(nullptr), 0);
    // The texts of the first two item numbers, shown or not, beside a button.
    Get<CKLNCtrlStaticText>(*s, 212)->DisplayText = Words(200);  // 402 wide: three lines
    // 212 belongs to item 1, which was never added, and still counts: its three lines of 13 give
    // 39.
    EXPECT_EQ(s->GetMaxLabelHeight(env.surface), 39);
    const struct {
        QVRect rect;
        int32_t height;
        bool fits;
        int32_t bottom;
    } cases[] = {
        {{0, 0, 10, 100}, 100, true, 100},   // 100 + 100 < 217
        {{0, 0, 10, 150}, 100, true, 116},   // moves up until 100 + 116 < 217
        {{0, 0, 10, 100}, 300, false, 0},    // down to no height
        {{0, 5, 10, 5}, 10, false, 5},       // no height to start with
    };
    for (const auto& c : cases) {
        QVRect r = c.rect;
        // The sum must stay below 217, not reach it: 117 + 100 is still too much, so a bottom of
        // 150 stops at 116. On failure the rectangle is left with no height at its own top. r is a
        // copy because the call changes it.
        EXPECT_EQ(s->ShrinkTopToFit(r, c.height), c.fits) << c.height;
        EXPECT_EQ(r.bottom, c.bottom) << c.height;
    }
}

// ---------------------------------------------------------------- progress screens

TEST(ProgressBarsLayout, StackingGapsAndHiddenRows) {
    // The full gaps are 30, 5, 5, 10, 5 and 5. The first label starts at 92 + 30 = 122 and the
    // second group's at 175 + 10 = 185. Together with 99 pixels of controls this makes 159 of the
    // 217 available.
    const struct {
        const char* what;
        QVRect screen;
        std::vector<int32_t> hidden;
        std::vector<QVRect> rects;  // 203, 211, 212, 900, 213, 214, 901
    } cases[] = {
        {"enough room", {0, 0, 497, 362}, {},
         {{15, 79, 482, 92}, {15, 122, 482, 135}, {15, 140, 482, 153}, {15, 158, 482, 175},
          {15, 185, 482, 198}, {15, 203, 482, 216}, {15, 221, 482, 238}}},
        {"hidden first label keeps its gap", {0, 0, 497, 362}, {211},
         {{15, 79, 482, 92}, {15, 92, 482, 92}, {15, 127, 482, 140}, {15, 145, 482, 162},
          {15, 172, 482, 185}, {15, 190, 482, 203}, {15, 208, 482, 225}}},
        {"hidden second label takes nothing", {0, 0, 497, 362}, {212},
         {{15, 79, 482, 92}, {15, 122, 482, 135}, {15, 135, 482, 135}, {15, 140, 482, 157},
          {15, 167, 482, 180}, {15, 185, 482, 198}, {15, 203, 482, 220}}},
        {"8 pixels too tall: four rounds", {0, 0, 497, 296}, {},
         {{15, 79, 482, 92}, {15, 118, 482, 131}, {15, 136, 482, 149}, {15, 154, 482, 171},
          {15, 177, 482, 190}, {15, 195, 482, 208}, {15, 213, 482, 230}}},
        {"no fit even at 5: built from the bottom", {0, 0, 497, 200}, {},
         {{15, 79, 482, 79}, {15, 79, 482, 79}, {15, 79, 482, 79}, {15, 79, 482, 79},
          {15, 81, 482, 94}, {15, 99, 482, 112}, {15, 117, 482, 134}}},
    };
    const int32_t ids[] = {203, 211, 212, 900, 213, 214, 901};
    for (const auto& c : cases) {
        HeadlessLayout env;
        auto s = Make<CKLNScreenProgressBars>();
        // A hidden first label loses its height but not its gaps: the second starts at 92 + 30 + 5
        // = 127. A hidden second label loses its gap as well, so the bar follows the first label
        // at 135 + 5 = 140.
        for (int32_t id : c.hidden) s->FindControlById(id)->Visible = 0;
        // The area ends 66 above the screen's lower edge. A height of 296 gives 230 and leaves 151
        // for 159, so 4 rounds take 1 from the first and the fourth gap. A height of 200 gives
        // 134; the rows are then stacked upwards from there, and those that would pass the top
        // collapse at 79.
        env.LayoutInto(*s, c.screen);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(RectOf(*s, ids[i]), c.rects[static_cast<size_t>(i)]) << c.what << " " << ids[i];
    }
}

TEST(ProgressBarsLayout, EmptyTextsAndControlsBelowTheArea) {
    HeadlessLayout env;
    auto s = Make<CKLNScreenProgressBars>();
    SetText(*s, "IDS_CTRL_STATICTEXT_LABEL_01", "");   // still one line ("||")
    SetText(*s, "IDS_CTRL_PROGRESS_BAR_01", "Caption");  // a caption leaves the bar one line + 4
    env.Layout(*s);
    EXPECT_EQ(RectOf(*s, 211).Height(), 13);
    EXPECT_EQ(RectOf(*s, 900).Height(), 17);
    EXPECT_EQ(Get<CKLNCtrlProgressBar>(*s, 900)->Caption, "Caption");
    // A control starting below the area is hidden, its rectangle cut there.
    SetText(*s, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", Lines(30));
    std::erase_if(s->Controls, [](const auto& c) { return c && c->ID == 212; });
    env.Layout(*s);  // 212 missing: the layout stops, the others keep their rectangles
    // Thirty lines would need 390; the old height of 13 shows that no rectangle was written before
    // the layout stopped.
    EXPECT_EQ(RectOf(*s, 203), (QVRect{15, 79, 482, 92}));
    EXPECT_EQ(VisibleOf(*s, 901), 1);
}

TEST(ProgressBarsLayout, GapsShrinkTogetherThenTheFirstAlone) {
    const struct {
        std::array<int32_t, 6> gaps;
        int32_t heights, available;
        bool fits;
        std::array<int32_t, 6> after;
    } cases[] = {
        {{30, 5, 5, 10, 5, 5}, 99, 151, true, {26, 5, 5, 6, 5, 5}},
        {{30, 5, 5, 10, 5, 5}, 99, 140, true, {16, 5, 5, 5, 5, 5}},   // g4 stops at 5, g1 goes on
        {{30, 5, 5, 10, 5, 5}, 99, 100, false, {5, 5, 5, 5, 5, 5}},
        {{30, 5, 5, 10, 5, 5}, 99, 500, true, {30, 5, 5, 10, 5, 5}},
    };
    for (const auto& c : cases) {
        // The gaps are changed in place, so the const case is copied. At 140 the excess is 99 + 60
        // - 140 = 19: five rounds take 1 from both the first and the fourth gap until the fourth
        // is 5, and the first alone gives the other 9, from 25 to 16. A total equal to the room
        // counts as fitting, as at 151.
        auto gaps = c.gaps;
        EXPECT_EQ(CKLNScreenProgressBars::ShrinkGapsToFit(gaps, c.heights, c.available), c.fits) << c.available;
        EXPECT_EQ(gaps, c.after) << c.available;
    }
}

TEST(ScrollingTextProgressLayout, TheScrollingTextKeepsHalfTheArea) {
    // The area is 217 high and the scrolling text keeps 217 / 2 = 108 with 5 free on both sides,
    // which leaves 99 for the two texts. 80 and 40 become 59 and 40; 60 and 60 shrink together
    // past 50 to 49, since 100 is still too much, and the body gets 109.
    const struct {
        int topLines, bottomLines;
        int32_t topHeight, bottomHeight, bodyHeight;
    } cases[] = {
        {4, 2, 59, 40, 108},  // 80 and 40: the taller gives way
        {3, 3, 49, 49, 109},  // 60 and 60: both
        {1, 1, 20, 20, 167},  // enough room
    };
    for (const auto& c : cases) {
        HeadlessLayout env;
        auto s = Make<CKLNScreenScrollingTextProgress>();
        s->StyleData.CstFnts = 1;
        s->StyleData.Fonts[kStyleFontStaticText].Height = -18;  // 20 a line
        SetText(*s, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", Lines(c.topLines));
        SetText(*s, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", Lines(c.bottomLines));
        env.Layout(*s);
        const QVRect t = RectOf(*s, 203), q = RectOf(*s, 204), body = RectOf(*s, 400);
        EXPECT_EQ(t.top, 79);
        EXPECT_EQ(t.Height(), c.topHeight) << c.topLines;
        EXPECT_EQ(q.bottom, 296);
        EXPECT_EQ(q.Height(), c.bottomHeight) << c.bottomLines;
        EXPECT_EQ(body, (QVRect{15, t.bottom + 5, 482, q.top - 5}));
        EXPECT_EQ(body.Height(), c.bodyHeight) << c.topLines;
    }
}

TEST(ScrollingTextProgressLayout, ShrinkToFitAndTheDisplayedText) {
    QVRect t{0, 0, 10, 80}, q{0, 177, 10, 217};
    CKLNScreenScrollingTextProgress::ShrinkToFit(t, q, 99);
    EXPECT_EQ(t.bottom, 59);
    EXPECT_EQ(q.top, 177);
    QVRect e1{0, 0, 10, 0}, e2{0, 10, 10, 10};
    CKLNScreenScrollingTextProgress::ShrinkToFit(e1, e2, -50);  // nothing to take: it ends
    EXPECT_EQ(e1.Height(), 0);

    HeadlessLayout env;
    auto s = Make<CKLNScreenScrollingTextProgress>();
    SetText(*s, "IDS_CTRL_SCROLLTEXT_BODY", "From the message");
    Get<CKLNCtrlScrollingText>(*s, 400)->DisplayText = "Already there";
    env.Layout(*s);
    // The message fills the text only if it is empty, so a text set earlier survives the layout
    // until it is cleared.
    EXPECT_EQ(Get<CKLNCtrlScrollingText>(*s, 400)->DisplayText, "Already there");
    Get<CKLNCtrlScrollingText>(*s, 400)->DisplayText.clear();
    env.Layout(*s);
    EXPECT_EQ(Get<CKLNCtrlScrollingText>(*s, 400)->DisplayText, "From the message");
}

// ---------------------------------------------------------------- check boxes and radio buttons

TEST(CheckBoxesLayout, ColumnsRowsFirstAndColumnsFirst) {
    // Columns 113 wide with 5-pixel gaps: 15, 133, 251, 369; the last ends at R.
    const int32_t lefts[] = {15, 133, 251, 369}, rights[] = {128, 246, 364, 482};
    {
        HeadlessLayout env;
        auto s = Make<CKLNScreenCheckBoxes>();
        for (int i = 0; i < 10; ++i) s->AddItem(i);
        env.Layout(*s);
        for (int i = 0; i < 10; ++i) {
            // Four columns, filled row by row: item 6 is in row 1, column 2, at 251,127. Rows are
            // 20 apart, 15 for the box and 5 for the gap, so ten items make three rows and a
            // height of 60.
            const int row = i / 4, col = i % 4;
            EXPECT_EQ(RectOf(*s, 1300 + i), (QVRect{lefts[col], 107 + 20 * row, rights[col], 122 + 20 * row})) << i;
            EXPECT_EQ(s->FindControlById(1300 + i)->TabOrder, i + 1);
        }
        EXPECT_EQ(RectOf(*s, 203), (QVRect{15, 79, 482, 92}));
        EXPECT_EQ(RectOf(*s, 204), (QVRect{15, 283, 482, 296}));
        EXPECT_EQ(s->GetItemsHeight(env.surface), 60);
    }
    {
        HeadlessLayout env;
        auto s = Make<CKLNScreenCheckBoxes>();
        // With Distribute at 0 a column is filled before the next one begins.
        s->Distribute = 0;
        SetText(*s, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", Lines(8));  // leaves room for four rows
        for (int i = 0; i < 10; ++i) s->AddItem(i);
        env.Layout(*s);
        for (int i = 0; i < 10; ++i) {
            // Eight lines start the bottom text at 296 - 104 = 192, and 107 to 192 holds four rows
            // of 20. The 4 here is that row count, not the column count: item 6 goes to column 1,
            // row 2, at 133,147.
            const int col = i / 4, row = i % 4;
            EXPECT_EQ(RectOf(*s, 1300 + i), (QVRect{lefts[col], 107 + 20 * row, rights[col], 122 + 20 * row})) << i;
        }
        EXPECT_EQ(RectOf(*s, 204), (QVRect{15, 192, 482, 296}));
    }
}

TEST(CheckBoxesLayout, OrderCaptionsColumnsAndHiding) {
    HeadlessLayout env;
    auto s = Make<CKLNScreenCheckBoxes>();
    for (int i : {5, 2, 9}) s->AddItem(i);
    s->Cols = 6;
    env.Layout(*s);
    EXPECT_EQ(s->Cols, 4);  // kept in the screen
    // Places and tab order follow the order the items were added in, 5, 2, 9, not their numbers.
    EXPECT_EQ(RectOf(*s, 1305).left, 15);
    EXPECT_EQ(RectOf(*s, 1302).left, 133);
    EXPECT_EQ(s->FindControlById(1305)->TabOrder, 1);
    EXPECT_EQ(Get<CKLNCtrlCheckBox>(*s, 1305)->GetScriptConstantName().empty(), false);
    // Cols 0 is taken as one column; the field stays.
    s->Cols = 0;
    env.Layout(*s);
    EXPECT_EQ(s->Cols, 0);
    EXPECT_EQ(RectOf(*s, 1302), (QVRect{15, 127, 482, 142}));
    EXPECT_EQ(RectOf(*s, 1309), (QVRect{15, 147, 482, 162}));

    // 32 items in one column: those below the area and those the placement
    // stops before are hidden, and the bottom text too.
    auto full = Make<CKLNScreenCheckBoxes>();
    for (int i = 0; i < 32; ++i) {
        full->AddItem(i);
        full->FindControlById(1300 + i)->Visible = 1;
    }
    full->Cols = 1;
    env.Layout(*full);
    int shown = 0;
    for (int i = 0; i < 32; ++i) {
        const CKLNCtrlBase* c = full->FindControlById(1300 + i);
        if (c->Visible) {
            ++shown;
            EXPECT_LE(c->Rect.bottom, 296) << i;
        }
    }
    // The number that fits is not fixed here: some boxes must stay, the last one, 1331, must go,
    // and those shown must end inside the area.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 32);
    EXPECT_EQ(VisibleOf(*full, 1331), 0);
    EXPECT_EQ(VisibleOf(*full, 204), 0);
}

TEST(CheckBoxesLayout, NoItemsShareTheAreaBetweenTheTexts) {
    HeadlessLayout env;
    auto s = Make<CKLNScreenCheckBoxes>();
    env.Layout(*s);
    EXPECT_EQ(RectOf(*s, 204), (QVRect{15, 283, 482, 296}));
    SetText(*s, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", Lines(20));
    env.Layout(*s);
    EXPECT_EQ(RectOf(*s, 204), (QVRect{15, 97, 482, 296}));  // 5 below the top text
    EXPECT_EQ(s->GetItemsHeight(env.surface), 0);
}

TEST(RadioButtonsLayout, DefaultSelectionAndRows) {
    HeadlessLayout env;
    auto s = Make<CKLNScreenRadioButtons>();
    for (int i : {0, 2, 5}) s->AddItem(i);
    env.Layout(*s);
    for (int i : {0, 2, 5}) EXPECT_EQ(Get<CKLNCtrlRadioButton>(*s, 604 + i)->GetChecked(), 0) << i;
    // Holds the ID of a control, not an item number: 606 is item 2, as the buttons start at 604.
    // The layout passes it on to the buttons' checked state.
    s->DefaultSelection = 606;
    env.Layout(*s);
    EXPECT_EQ(Get<CKLNCtrlRadioButton>(*s, 604)->GetChecked(), 0);
    EXPECT_EQ(Get<CKLNCtrlRadioButton>(*s, 606)->GetChecked(), 1);
    EXPECT_EQ(Get<CKLNCtrlRadioButton>(*s, 609)->GetChecked(), 0);

    auto five = Make<CKLNScreenRadioButtons>();
    for (int i = 0; i < 5; ++i) five->AddItem(i);
    five->Cols = 2;
    env.Layout(*five);
    // Columns 231 wide: 15 and 251; rows (0, 1), (2, 3), (4).
    EXPECT_EQ(RectOf(*five, 604), (QVRect{15, 107, 246, 122}));
    EXPECT_EQ(RectOf(*five, 605), (QVRect{251, 107, 482, 122}));
    EXPECT_EQ(RectOf(*five, 606), (QVRect{15, 127, 246, 142}));
    // The fifth button is alone in the third row, 107 + 2 x 20 = 147, and keeps the width of its
    // column.
    EXPECT_EQ(RectOf(*five, 608), (QVRect{15, 147, 246, 162}));
    EXPECT_EQ(five->FindControlById(608)->TabOrder, 5);
}

// ---------------------------------------------------------------- edit fields

TEST(EditFieldsLayout, GridRowsAndButtons) {
    // A field spans up to four columns of 113 with gaps of 5, so 1, 2, 3 and 4 give widths of 113,
    // 231, 349 and 467. A field that would pass the right edge is cut there: 2 columns from 369
    // would reach 600 and end at 482 instead.
    struct Item {
        int32_t sizeColumns, startNewRow, buttonVisible;
    };
    const struct {
        const char* what;
        std::vector<Item> items;
        std::vector<QVRect> labels, edits, buttons;
    } cases[] = {
        {"a fresh item takes the row",
         {{4, 1, 0}},
         {{15, 97, 482, 110}},
         {{15, 115, 482, 138}},
         {{445, 114, 482, 139}}},
        {"its button shown: the field ends 5 before it",
         {{4, 1, 1}},
         {{15, 97, 482, 110}},
         {{15, 115, 440, 138}},
         {{445, 114, 482, 139}}},
        {"two halves in one row",
         {{2, 1, 0}, {2, 0, 0}},
         {{15, 97, 246, 110}, {251, 97, 482, 110}},
         {{15, 115, 246, 138}, {251, 115, 482, 138}},
         {{209, 114, 246, 139}, {445, 114, 482, 139}}},
        {"three and two columns: the second ends at R, the next starts a row",
         {{3, 1, 0}, {2, 0, 0}, {1, 0, 0}},
         {{15, 97, 364, 110}, {369, 97, 482, 110}, {15, 143, 128, 156}},
         {{15, 115, 364, 138}, {369, 115, 482, 138}, {15, 161, 128, 184}},
         {{327, 114, 364, 139}, {445, 114, 482, 139}, {91, 160, 128, 185}}},
    };
    for (const auto& c : cases) {
        HeadlessLayout env;
        auto s = Make<CKLNScreenEditFields>();
        for (size_t i = 0; i < c.items.size(); ++i) {
            const int32_t n = static_cast<int32_t>(i);
            s->AddItem(n);
            auto* edit = Get<CKLNCtrlEditField>(*s, 821 + n);
            edit->SizeColumns = c.items[i].sizeColumns;
            edit->StartNewRow = c.items[i].startNewRow;
            // A shown button shortens the field to 5 before its left edge, 445 - 5 = 440. A hidden
            // one still gets its rectangle at the item's right end, without taking room from the
            // field.
            s->FindControlById(121 + n)->Visible = c.items[i].buttonVisible;
        }
        env.Layout(*s);
        for (size_t i = 0; i < c.items.size(); ++i) {
            const int32_t n = static_cast<int32_t>(i);
            EXPECT_EQ(RectOf(*s, 211 + n), c.labels[i]) << c.what << " label " << i;
            EXPECT_EQ(RectOf(*s, 821 + n), c.edits[i]) << c.what << " edit " << i;
            EXPECT_EQ(RectOf(*s, 121 + n), c.buttons[i]) << c.what << " button " << i;
        }
        // Label, field and button take one place each, so the button is 3 even in the cases where
        // it is hidden.
        EXPECT_EQ(s->FindControlById(211)->TabOrder, 1);
        EXPECT_EQ(s->FindControlById(121)->TabOrder, 3);
    }
}

TEST(EditFieldsLayout, LongButtonTextsAndNoRoom) {
    HeadlessLayout env;
    auto s = Make<CKLNScreenEditFields>();
    s->AddItem(0);
    SetText(*s, "IDS_CTRL_BUTTON_01", Words(120));
    env.Layout(*s);
    EXPECT_EQ(RectOf(*s, 121).Width(), 467 / 2 - 5);  // half the field less 5
    EXPECT_EQ(RectOf(*s, 121).right, 482);
    EXPECT_EQ(s->GetItemsHeight(env.surface), 13 + 23 + 10);

    // No room for any item: all hidden, the top text takes what it needs
    // and the first label is shown below it across the whole width.
    auto tight = Make<CKLNScreenEditFields>();
    for (int i : {3, 1}) {
        tight->AddItem(i);
        tight->FindControlById(821 + i)->Visible = 1;
    }
    env.LayoutInto(*tight, {0, 0, 497, 150});  // an area 5 high
    EXPECT_EQ(VisibleOf(*tight, 824), 0);
    EXPECT_EQ(VisibleOf(*tight, 822), 0);
    EXPECT_EQ(VisibleOf(*tight, 204), 0);
    EXPECT_EQ(RectOf(*tight, 203), (QVRect{15, 79, 482, 84}));  // its 13, cut to the area
    // The label starts 5 below the top text's end at 84 and its bottom is cut to 84 as well, so
    // the rectangle has its bottom above its top and covers nothing, although the label counts as
    // visible.
    EXPECT_EQ(RectOf(*tight, 214), (QVRect{15, 89, 482, 84}));
    EXPECT_EQ(VisibleOf(*tight, 214), 1);
    EXPECT_EQ(VisibleOf(*tight, 212), 0);
}

// ---------------------------------------------------------------- combo boxes and list box

TEST(ComboBoxesLayout, ItemsInListOrderAcrossTheWidth) {
    HeadlessLayout env;
    auto s = Make<CKLNScreenComboBoxes>();
    SetText(*s, "IDS_CTRL_COMBOBOX_04_ITEMS", "Red\r\nBlue\r\nGreen");
    s->AddItem(3);
    s->AddItem(1);
    env.Layout(*s);
    // Two items of label 13, box 23 and two gaps of 5, 46 each. Item 3 was added first and so
    // comes first, at 94; item 1 follows 46 lower, at 140.
    EXPECT_EQ(s->GetItemsHeight(env.surface), 92);
    EXPECT_EQ(RectOf(*s, 214), (QVRect{15, 94, 482, 107}));
    EXPECT_EQ(RectOf(*s, 505), (QVRect{15, 112, 482, 135}));
    EXPECT_EQ(RectOf(*s, 212), (QVRect{15, 140, 482, 153}));
    EXPECT_EQ(RectOf(*s, 503), (QVRect{15, 158, 482, 181}));
    EXPECT_EQ(RectOf(*s, 204), (QVRect{15, 296, 482, 296}));
    EXPECT_EQ(Get<CKLNCtrlComboBox>(*s, 505)->Items, (std::vector<std::string>{"Red", "Blue", "Green"}));
    EXPECT_EQ(s->FindControlById(214)->TabOrder, 1);
    EXPECT_EQ(s->FindControlById(503)->TabOrder, 4);
    // Too little room: hidden with the bottom text, the first label shown.
    env.LayoutInto(*s, {0, 0, 497, 200});
    // A screen 200 high ends the area at 134, which leaves 55 for the 92 the items need.
    EXPECT_EQ(VisibleOf(*s, 503), 0);
    EXPECT_EQ(VisibleOf(*s, 204), 0);
}

TEST(ListBoxLayout, TheListKeepsHalfTheArea) {
    // As on the scrolling text screen, 99 is left for the two texts. 260 and 13 become 86 and 13.
    // With 260 and 65 the taller falls to 65 first, then both go down together to 49.
    const struct {
        int topLines, bottomLines;
        int32_t top, bottom;
    } cases[] = {{1, 1, 13, 13}, {20, 1, 86, 13}, {20, 5, 49, 49}};
    for (const auto& c : cases) {
        HeadlessLayout env;
        auto s = Make<CKLNScreenListBox>();
        SetText(*s, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", Lines(c.topLines));
        SetText(*s, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", Lines(c.bottomLines));
        SetText(*s, "IDS_CTRL_LISTBOX", "One\r\nTwo");
        env.Layout(*s);
        EXPECT_EQ(RectOf(*s, 203), (QVRect{15, 79, 482, 79 + c.top})) << c.topLines;
        EXPECT_EQ(RectOf(*s, 204), (QVRect{15, 296 - c.bottom, 482, 296})) << c.bottomLines;
        EXPECT_EQ(RectOf(*s, 1400), (QVRect{15, 79 + c.top + 5, 482, 296 - c.bottom - 5}));
        // Half of 217 in whole numbers; the list has 108 in the second case and 109 in the third.
        EXPECT_GE(RectOf(*s, 1400).Height(), 108);
        EXPECT_EQ(Get<CKLNCtrlListBox>(*s, 1400)->Items.size(), 2u);
    }
}

// ---------------------------------------------------------------- text screens

TEST(TextScreenLayouts, LicenceStaticAndScrollingText) {
    HeadlessLayout env;
    auto lic = Make<CKLNScreenLicenseAgreement>();
    env.LayoutInto(*lic, {0, 0, 497, 366});  // B = 300, one line 13
    // Built from the bottom up: the buttons are 15 high with 5 between them, and the body takes
    // what is left, ending 5 above the upper button at 265.
    EXPECT_EQ(RectOf(*lic, 603), (QVRect{15, 290, 482, 305}));
    EXPECT_EQ(RectOf(*lic, 602), (QVRect{15, 270, 482, 285}));
    EXPECT_EQ(RectOf(*lic, 400), (QVRect{15, 79, 482, 265}));
    EXPECT_EQ(Get<CKLNCtrlRadioButton>(*lic, 602)->GetChecked(), 1);
    // The layout turns Checked into the buttons' state: 602 is checked while the field has its
    // first value, 603 once it is 1, so a change needs another layout to show.
    lic->Checked = 1;
    env.Layout(*lic);
    EXPECT_EQ(Get<CKLNCtrlRadioButton>(*lic, 603)->GetChecked(), 1);

    auto st = Make<CKLNScreenStaticText>();
    env.Layout(*st);
    EXPECT_EQ(RectOf(*st, 300), (QVRect{15, 79, 482, 100}));  // the heading: one line of 14 points
    EXPECT_EQ(RectOf(*st, 200), (QVRect{15, 105, 482, 296}));
    SetText(*st, "IDS_CTRL_HEADINGTEXT_BODY", Lines(20));
    env.Layout(*st);
    EXPECT_EQ(RectOf(*st, 300), (QVRect{15, 79, 482, 296}));  // cut at B
    // The body starts 5 below the heading even if the heading fills the area, so its top, 301,
    // lies below its bottom and it covers nothing.
    EXPECT_EQ(RectOf(*st, 200), (QVRect{15, 301, 482, 296}));
    st->FindControlById(300)->Visible = 0;
    env.Layout(*st);
    // A hidden heading gets an empty rectangle and leaves no gap, so the body starts at the area's
    // top.
    EXPECT_EQ(RectOf(*st, 300), QVRect{});
    EXPECT_EQ(RectOf(*st, 200), (QVRect{15, 79, 482, 296}));

    auto sc = CreateScreenByType(kScreenScrollingText);
    GiveLanguage(*sc);
    env.Layout(*sc);
    EXPECT_EQ(RectOf(*sc, 400), (QVRect{15, 79, 482, 296}));
}

// ---------------------------------------------------------------- custom screens

TEST(CustomScreenLayout, RecordsGiveTabOrderTextsAndRectangles) {
    HeadlessLayout env;
    auto s = Make<CKLNScreenCustom>();
    GiveLanguage(*s, false, 7);
    // Two languages are present and 9 is selected, so the loop at the end also sees one that is
    // not selected.
    s->MsgStore.SelectLanguage(9, {}, false);
    auto text = std::make_unique<CKLNCtrlStaticText>();
    text->Rect = {10, 20, 110, 40};
    CKLNCtrlBase* t = s->AddControl(std::move(text));
    auto radio = std::make_unique<CKLNCtrlRadioButton>();
    radio->Rect = {10, 50, 110, 70};
    CKLNCtrlBase* r = s->AddControl(std::move(radio));
    s->CustomCtrlList.push_back(std::make_unique<CCustomCtrlInfo>(999, 0, 0, 5, 5));  // no such control
    // The static text's message is gone from every language.
    std::string id, def;
    // Read before the message is removed, since the layout's result is compared with this ID and
    // default text.
    ASSERT_TRUE(t->GetMessageIdAndDefault(id, def));
    s->RemoveMessageFromAllLanguages(id);
    s->MoveControlToFront(r->ID);

    env.Layout(*s);
    // The tab order follows the records, so the radio button, added second but moved to the front,
    // gets 1. TabCounter holds the next free number: 3 after two controls.
    EXPECT_EQ(r->TabOrder, 1);
    EXPECT_EQ(t->TabOrder, 2);
    EXPECT_EQ(s->TabCounter, 3);  // the record without a control does not count
    EXPECT_EQ(t->Rect, (QVRect{10, 20, 110, 40}));
    EXPECT_EQ(r->Rect, (QVRect{10, 50, 110, 70}));
    EXPECT_EQ(static_cast<CKLNCtrlStaticText*>(t)->DisplayText, def);
    for (auto& f : s->Languages) {
        auto hit = std::find_if(f->Messages.begin(), f->Messages.end(), [&](const auto& m) { return m->ID == id; });
        ASSERT_NE(hit, f->Messages.end()) << f->Language.Primary;
        EXPECT_EQ((*hit)->Text, def);
    }
    EXPECT_EQ(static_cast<CKLNCtrlRadioButton*>(r)->StartID, 604);
    EXPECT_EQ(static_cast<CKLNCtrlRadioButton*>(r)->EndID, 635);
}
