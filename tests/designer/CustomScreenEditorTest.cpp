/*
 * Checks the custom screen editor's model without a window: tests call it as mouse, key and menu
 * handlers would, then compare rectangles, IDs, list orders and notices with exact values. Each
 * fixture test edits one screen through one model, and both the live controls and the records kept
 * beside them are inspected, because an edit has to leave the two in agreement. Two coordinate
 * systems run through the cases: control rectangles are relative to the screen area, while mouse
 * points, trackers and redraw areas are window coordinates that also depend on the scroll
 * position. Notices pile up until taken, so tests empty the queue before the step whose notices
 * they count.
 */
#include "controls/ListHelpers.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "designer/ControlDialogModels.h"
#include "designer/CustomScreenEditorModel.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/KLNScreenCustom.h"

#include <gtest/gtest.h>

namespace {

using M = CCustomScreenEditorModel;

// Turns the whole screen into bytes, so that two states can be compared without listing their
// fields. The archive is closed before the data is read, and a failed close is reported as a test
// failure while the bytes are still returned.
std::string ArchiveOf(CKLNScreenCustom& s) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    s.Serialize(ar);
    EXPECT_TRUE(ar.Close());
    return f.GetData();
}

// The screen takes ownership of the new language entry. Entries are appended, so the order of
// calls is the order of the languages.
void AddLanguage(CKLNScreenCustom& s, int32_t primary, bool isDefault) {
    auto f = std::make_unique<CKLNLanguageFile>();
    f->Language.Primary = primary;
    f->Language.Default = isDefault ? 1 : 0;
    s.Languages.push_back(std::move(f));
}

// A 400 x 300 custom screen: the client rectangle is (3, 22) to (403, 322).
class EditorTest : public ::testing::Test {
protected:
    // The model member is built before SetUp runs, so it gets its size from its constructor
    // arguments and not from these fields. Both places must hold 400 x 300, or the model's frame
    // and the screen's own data would disagree from the start.
    void SetUp() override {
        screen.StyleData.ScreenW = 400;
        screen.StyleData.ScreenH = 300;
    }
    // Goes straight to the model with a screen-area rectangle. FinishRubberBand is the path that
    // starts from window coordinates and needs insert mode.
    CKLNCtrlBase* Insert(QVRect r, int32_t type = kCtrlButton) { return model.InsertControl(r, type); }
    // Order matters here: the last record is the control on top.
    std::vector<int32_t> RecordIds() const {
        std::vector<int32_t> v;
        for (const auto& r : screen.CustomCtrlList) v.push_back(r->ID);
        return v;
    }
    // IDs below 120 are left out because the screen also holds fixed navigation buttons, such as
    // 100, which have no place in the expected orders. Inserted buttons start at 121.
    std::vector<int32_t> ListIds() const {
        std::vector<int32_t> v;
        for (const auto& c : screen.Controls)
            if (c->ID >= 120) v.push_back(c->ID);
        return v;
    }
    // A window point inside a screen-area point.
    QVPoint At(int32_t x, int32_t y) const { return {x + 3 - model.GetScrollPosition().x, y + 22 - model.GetScrollPosition().y}; }

    // Must stay declared before the model, which is constructed on it and edits it. Members are
    // destroyed in reverse order, so the screen also outlives the model.
    CKLNScreenCustom screen;
    M model{screen, 400, 300};
    CMemoryClipboard clip;
};

} // namespace

// The frame adds 3 px at the left, right and bottom and 22 px at the top: 497 x 362 gives 497 + 6
// = 503 by 362 + 25 = 387, with the client area starting at (3, 22). A 0 x 0 screen still has its
// 6 x 25 frame around an empty client rectangle.
TEST(CustomScreenEditorFrame, RectanglesComeFromTheDialogMetrics) {
    struct Case {
        int32_t w, h;
        QVRect frame, client;
    } cases[] = {{497, 362, {0, 0, 503, 387}, {3, 22, 500, 384}}, {400, 300, {0, 0, 406, 325}, {3, 22, 403, 322}},
                 {0, 0, {0, 0, 6, 25}, {3, 22, 3, 22}}};
    for (const Case& c : cases) {
        CKLNScreenCustom s;
        M m(s, c.w, c.h);
        EXPECT_EQ(m.GetFrameRect(), c.frame) << c.w;
        EXPECT_EQ(m.GetClientRect(), c.client) << c.w;
    }
}

// Name lookup and creation are separate steps that can disagree: SelectionTree is a known name
// with type 8, yet no control can be created for it. Names are matched with case, so "pushbutton"
// gives 0 like any unknown name, and type 0 creates nothing.
TEST(CustomScreenEditorToolbox, NamesAndFactory) {
    struct Case {
        const char* name;
        int32_t type;
        bool creates;
    } cases[] = {{"PushButton", 1, true}, {"Text", 2, true},         {"ScrollableText", 3, true},
                 {"ComboBox", 4, true},   {"RadioButton", 5, true},  {"Edit", 6, true},
                 {"ProgressBar", 7, true}, {"SelectionTree", 8, false}, {"CheckBox", 10, true},
                 {"ListBox", 11, true},   {"GroupBox", 12, true},    {"pushbutton", 0, false},
                 {"Line", 0, false},      {"RadioButtonGroup", 0, false}, {"", 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ControlTypeFromToolboxName(c.name), c.type) << c.name;
        auto control = CreateControlOfType(c.type);
        EXPECT_EQ(control != nullptr, c.creates) << c.name;
        if (control) {
            EXPECT_EQ(control->Type, c.type);
        }
    }
    // 9 and 13 lie in and just past the range of types above, but no toolbox name leads to them,
    // so they are tried directly.
    EXPECT_EQ(CreateControlOfType(9), nullptr);
    EXPECT_EQ(CreateControlOfType(13), nullptr);
}

// A band of at most 1 px each way counts as a click and gets the default size. Anything larger is
// a drag, raised to at least 10 x 10. A rectangle that sticks out is moved and not cut: {-20, -5,
// 30, 25} is 50 x 30 and becomes {0, 0, 50, 30}.
TEST_F(EditorTest, InsertSizesIdsAndNotices) {
    // Read from a throwaway control, so the expectations follow the class's default size and need
    // no change when it does.
    const QVSize def = CreateControlOfType(kCtrlButton)->GetDefaultSize();
    struct Case {
        QVRect band;
        QVRect want;
    } cases[] = {
        {{50, 40, 50, 40}, {50, 40, 50 + def.cx, 40 + def.cy}},  // a click: the default size
        {{50, 40, 51, 41}, {50, 40, 50 + def.cx, 40 + def.cy}},  // 1 x 1 is still a click
        {{50, 40, 55, 43}, {50, 40, 60, 50}},                    // 5 x 3: the minimum
        {{50, 40, 52, 40}, {50, 40, 60, 50}},                    // wider than 1 px
        {{50, 40, 150, 100}, {50, 40, 150, 100}},
        {{390, 295, 390, 295}, {400 - def.cx, 300 - def.cy, 400, 300}},  // kept inside
        {{-20, -5, 30, 25}, {0, 0, 50, 30}},
    };
    // All the cases insert into one screen without removing anything, so the IDs run on from 121
    // to 127.
    int32_t expectId = 121;
    for (const Case& c : cases) {
        CKLNCtrlBase* b = Insert(c.band);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetRect(), c.want) << c.band.left << "," << c.band.top;
        EXPECT_EQ(screen.FindControlInfo(b->ID)->GetRect(), c.want);
        EXPECT_EQ(b->ID, expectId++);
        EXPECT_TRUE(b->IsSelected());
        EXPECT_TRUE(b->IsDesignMode());
        EXPECT_EQ(model.GetSelectedControl(), b);  // the only selection
    }
    // One notice per insert is expected. It carries no control although the new one is selected,
    // and listChanged tells the receiver that the list of names has to be refilled.
    const auto notices = model.TakeNotices();
    ASSERT_EQ(notices.size(), std::size(cases));
    EXPECT_EQ(notices[0].kind, M::Notice::kSelectionChanged);
    EXPECT_EQ(notices[0].control, nullptr);
    EXPECT_EQ(notices[0].listChanged, 1);

    // A kind without a control class inserts nothing and ends insert mode.
    model.SetInsertType("SelectionTree");
    // Insert mode starts even for a type that cannot be created. The refusal comes when the band
    // is finished, and the mode must end there too, or the next drag would try to insert again.
    EXPECT_TRUE(model.IsInsertMode());
    EXPECT_EQ(model.FinishRubberBand({10, 30, 10, 30}), nullptr);
    EXPECT_FALSE(model.IsInsertMode());
    EXPECT_TRUE(model.TakeNotices().empty());
    model.SetInsertType("Text");
    model.SetInsertType("Pointer");
    EXPECT_FALSE(model.IsInsertMode());

    // A band in window coordinates of a scrolled editor lands in the
    // screen area where it was drawn.
    model.SetScrollPosition({5, 7});
    // Window to screen area is minus (3, 22) plus the scroll position: left 10 - 3 + 5 = 12, top
    // 20 - 22 + 7 = 5, and the 100 x 20 size is unchanged.
    model.SetInsertType("CheckBox");
    CKLNCtrlBase* cb = model.FinishRubberBand({10, 20, 110, 40});
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->GetRect(), (QVRect{12, 5, 112, 25}));
}

// A nudge that would cross an edge is shortened, not refused: from left 345 a step of 10 ends at
// 350, because the right side may reach 400 but not pass it. The size stays the same in every
// case.
TEST_F(EditorTest, NudgeClampsAtTheScreenEdgesAndReportsTheUnion) {
    CKLNCtrlBase* a = Insert({100, 100, 150, 120});
    model.TakeNotices();
    struct Case {
        QVRect start;
        int32_t direction, step;
        QVRect want;
    } cases[] = {
        {{100, 100, 150, 120}, M::kRight, 10, {110, 100, 160, 120}},
        {{100, 100, 150, 120}, M::kUp, 1, {100, 99, 150, 119}},
        {{345, 100, 395, 120}, M::kRight, 10, {350, 100, 400, 120}},  // stops at the edge
        {{350, 100, 400, 120}, M::kRight, 10, {350, 100, 400, 120}},  // already there
        {{0, 0, 50, 20}, M::kLeft, 1, {0, 0, 50, 20}},
        {{0, 5, 50, 25}, M::kUp, 10, {0, 0, 50, 20}},
        {{0, 275, 50, 295}, M::kDown, 10, {0, 280, 50, 300}},
    };
    for (const Case& c : cases) {
        // Each case sets its own starting place, so the rows do not depend on one another. The
        // control is still selected from its insertion, which is what makes the nudge act on it.
        a->SetRect(c.start, {});
        model.NudgeSelection(c.direction, c.step);
        EXPECT_EQ(a->GetRect(), c.want) << c.start.left << "," << c.start.top << " dir " << c.direction;
        EXPECT_EQ(screen.FindControlInfo(a->ID)->GetRect(), c.want);
    }
    model.TakeNotices();

    // Two selected controls move together; the redraw is the union of old
    // and new places in window coordinates, grown by 10.
    a->SetRect({100, 100, 150, 120}, {});
    CKLNCtrlBase* b = Insert({200, 150, 220, 170});
    // Inserting b made it the only selection. SetSelected on the control adds a to it, whereas
    // selecting through the model would replace b.
    a->SetSelected(true);
    model.TakeNotices();
    model.SetScrollPosition({5, 7});
    const QVRect redraw = model.NudgeSelection(M::kDown, 10);
    EXPECT_EQ(a->GetRect(), (QVRect{100, 110, 150, 130}));
    EXPECT_EQ(b->GetRect(), (QVRect{200, 160, 220, 180}));
    // Old and new places together span {100, 100, 220, 180} in the screen area. Adding (3, 22),
    // taking off the scroll (5, 7) and growing by 10 gives {88, 105, 228, 205}.
    EXPECT_EQ(redraw, (QVRect{100 + 3 - 5 - 10, 100 + 22 - 7 - 10, 220 + 3 - 5 + 10, 180 + 22 - 7 + 10}));
    const auto notices = model.TakeNotices();
    // Moving two controls gives a single notice, so a receiver must not take the control named in
    // it for the only one that moved.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, M::Notice::kControlMoved);
    EXPECT_EQ(notices[0].control, a);  // the first moved in list order

    model.DeselectAll();
    // With nothing selected the result is an empty rectangle and no notice, so a caller has
    // nothing to redraw.
    EXPECT_EQ(model.NudgeSelection(M::kDown, 10), QVRect{});
    EXPECT_TRUE(model.TakeNotices().empty());
}

// The ID decides the place: if the copied ID is free on the target screen, both ID and rectangle
// are kept; if it is taken, the control gets a new ID and moves by 6 px, so that it does not hide
// the original.
TEST_F(EditorTest, CopyAndPastePositionsAndIdClashes) {
    CKLNCtrlBase* a = Insert({40, 30, 140, 55});
    ASSERT_TRUE(model.CopySelected(clip));
    EXPECT_NE(GetClipboardText(clip).find("<KLN80_CB_CONTROL>"), std::string::npos);
    EXPECT_TRUE(ClipboardHasXmlRoot(clip, kControlClipboardRoot));

    // Into the same screen: a new ID, 6 px right and down.
    ASSERT_EQ(model.Paste(clip, false), 1);
    CKLNCtrlBase* p = model.GetSelectedControl();
    // Paste makes the new control the only selection, which is how the test gets hold of it.
    ASSERT_NE(p, a);
    EXPECT_EQ(p->ID, 122);
    EXPECT_EQ(p->GetRect(), (QVRect{46, 36, 146, 61}));
    EXPECT_FALSE(a->IsSelected());

    // Into another screen where the ID is free: ID and place kept.
    CKLNScreenCustom other;
    other.StyleData.ScreenW = 400;
    other.StyleData.ScreenH = 300;
    M otherModel(other, 400, 300);
    ASSERT_EQ(otherModel.Paste(clip, false), 1);
    EXPECT_EQ(otherModel.GetSelectedControl()->ID, 121);
    EXPECT_EQ(otherModel.GetSelectedControl()->GetRect(), (QVRect{40, 30, 140, 55}));

    // At the right-click point (scrolled): top-left there, size kept; the
    // clash shifts it a further 6 px.
    otherModel.SetScrollPosition({10, 4});
    // The point (200, 100) becomes 200 + 10 - 3 = 207 and 100 + 4 - 22 = 82 in the screen area. ID
    // 121 is in use by the first paste, so the 6 px shift follows and the top left ends at (213,
    // 88).
    otherModel.RightButtonDown({200, 100});
    ASSERT_EQ(otherModel.Paste(clip, true), 1);
    EXPECT_EQ(otherModel.GetSelectedControl()->ID, 122);
    EXPECT_EQ(otherModel.GetSelectedControl()->GetRect(),
              (QVRect{200 + 10 - 3 + 6, 100 + 4 - 22 + 6, 200 + 10 - 3 + 6 + 100, 100 + 4 - 22 + 6 + 25}));
    // A pasted control near the edge is kept inside.
    otherModel.SetScrollPosition({});
    // The point maps to (387, 298), where a 100 x 25 control would stick out at the right and
    // bottom. It is moved back to the last place that fits, with its size kept.
    otherModel.RightButtonDown({390, 320});
    ASSERT_EQ(otherModel.Paste(clip, true), 1);
    EXPECT_EQ(otherModel.GetSelectedControl()->GetRect(), (QVRect{300, 275, 400, 300}));

    // Cut copies then removes.
    const size_t before = screen.Controls.size();
    // The clipboard now receives the pasted control with ID 122 and no longer the one with ID 121.
    // Removing it frees 122, so the paste below finds no clash and puts it back exactly where it
    // was.
    p->SetSelected(true);
    ASSERT_TRUE(model.CutSelected(clip));
    EXPECT_EQ(screen.Controls.size(), before - 1);
    EXPECT_EQ(screen.FindControlInfo(122), nullptr);
    ASSERT_EQ(model.Paste(clip, false), 1);
    EXPECT_EQ(model.GetSelectedControl()->ID, 122);  // free again: kept
    EXPECT_EQ(model.GetSelectedControl()->GetRect(), (QVRect{46, 36, 146, 61}));
}

// A clipboard text with no readable control gives 0 and leaves the screen alone. Inside a good
// root each control is judged by itself, so a bad entry does not stop those after it.
TEST_F(EditorTest, PasteSkipsWhatItCannotRead) {
    const size_t before = screen.Controls.size();
    const char* refused[] = {
        "not xml at all",
        "<KLN7_CB_BUTTONS><Control><Type>1</Type></Control></KLN7_CB_BUTTONS>",
        "",
    };
    for (const char* text : refused) {
        CopyTextToClipboard(clip, text, true);
        EXPECT_EQ(model.Paste(clip, false), 0) << text;
    }
    // Unknown, missing and unclassed types are skipped, the good one pasted;
    // an absurd rectangle comes out inside the screen.
    CopyTextToClipboard(clip,
                        "<KLN80_CB_CONTROL>"
                        "<Control><Type>99</Type><ID>5</ID></Control>"
                        "<Control><ID>5</ID></Control>"
                        "<Control><Type>8</Type></Control>"
                        "<Control><Type>2</Type><ID>0</ID><Rect Left=\"-2000000000\" Top=\"7\" Width=\"-50\" "
                        "Height=\"4000000000\"/></Control>"
                        "</KLN80_CB_CONTROL>",
                        true);
    // Only the fourth entry counts. Its ID 0 is replaced, and since it is the first control of its
    // type it gets item number 1.
    ASSERT_EQ(model.Paste(clip, false), 1);
    EXPECT_EQ(screen.Controls.size(), before + 1);
    EXPECT_EQ(model.GetSelectedControl()->GetItemNumber(), 1);
    // Only limits are checked and not exact values: the negative width and a height beyond 32 bits
    // have no natural result, but the control must still fit the screen and be at least 10 x 10.
    const QVRect r = model.GetSelectedControl()->GetRect();
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, 400);
    EXPECT_LE(r.bottom, 300);
    EXPECT_GE(r.Width(), 10);
    EXPECT_GE(r.Height(), 10);

    // An ID below its type's range is renewed in place (no clash shift).
    CopyTextToClipboard(clip,
                        "<KLN80_CB_CONTROL><Control><Type>1</Type><ID>5</ID>"
                        "<Rect Left=\"20\" Top=\"30\" Width=\"50\" Height=\"20\"/></Control></KLN80_CB_CONTROL>",
                        true);
    ASSERT_EQ(model.Paste(clip, false), 1);
    // The text pasted before has not used up a button number: numbering goes by type, so the first
    // button still gets 121.
    EXPECT_EQ(model.GetSelectedControl()->ID, 121);
    EXPECT_EQ(model.GetSelectedControl()->GetRect(), (QVRect{20, 30, 70, 50}));
}

// The two lists run in opposite directions: the front control is at the head of the control list
// but at the end of the records. Hit tests must agree with the records, since those decide what is
// painted last.
TEST_F(EditorTest, StackingMovesBothListsAndTheHitFollowsWhatIsOnTop) {
    CKLNCtrlBase* a = Insert({10, 10, 110, 60});
    CKLNCtrlBase* b = Insert({50, 30, 150, 80});
    CKLNCtrlBase* c = Insert({90, 50, 190, 100});
    // (60, 40) lies in a and b only, as c starts at x 90. (95, 55) lies in all three.
    const QVPoint abOverlap = At(60, 40), allOverlap = At(95, 55);
    // The later control is painted on top and takes the click.
    EXPECT_EQ(model.HitTest(abOverlap).control, b);
    EXPECT_EQ(model.HitTest(allOverlap).control, c);

    // The cases build on each other and must keep their order. A move can have an effect in one
    // list only: c backward finds 123 already last in the control list, which stays {122, 121,
    // 123}, while in the records it steps down from {122, 121, 123} to {122, 123, 121}.
    struct Case {
        CKLNCtrlBase* control;
        M::Stacking command;
        std::vector<int32_t> list, records;
        CKLNCtrlBase* topAtAll;
        CKLNCtrlBase* topAtAB;
    } cases[] = {
        {a, M::kBringToFront, {121, 122, 123}, {122, 123, 121}, a, a},
        {a, M::kSendToBack, {122, 123, 121}, {121, 122, 123}, c, b},
        {a, M::kForward, {122, 121, 123}, {122, 121, 123}, c, a},
        {c, M::kBackward, {122, 121, 123}, {122, 123, 121}, a, a},
        {b, M::kForward, {122, 121, 123}, {123, 122, 121}, a, a},  // at the list head already
        {a, M::kBackward, {122, 123, 121}, {123, 121, 122}, b, b},
    };
    for (const Case& k : cases) {
        model.SelectForTracking(k.control);
        EXPECT_TRUE(model.ChangeStacking(k.command));
        // A stacking change invalidates the layout. The hit tests below run before it is renewed,
        // so they must already follow the new order and not the old tab order.
        EXPECT_FALSE(model.IsLaidOut());
        EXPECT_EQ(ListIds(), k.list) << "command " << k.command << " on " << k.control->ID;
        EXPECT_EQ(RecordIds(), k.records) << "command " << k.command << " on " << k.control->ID;
        EXPECT_EQ(model.HitTest(allOverlap).control, k.topAtAll) << "command " << k.command;
        EXPECT_EQ(model.HitTest(abOverlap).control, k.topAtAB) << "command " << k.command;
        // A layout makes the records the tab order, which is the order the
        // windows are stacked in.
        model.LayOut(nullptr);
        EXPECT_EQ(model.PaintingOrder().back()->ID, k.records.back());
        // Tab order counts from 1 through the records: after the first case they are {122, 123,
        // 121}, so control 121 has tab order 3. The navigation buttons take no numbers ahead of
        // them.
        EXPECT_EQ(k.control->TabOrder,
                  1 + std::find(k.records.begin(), k.records.end(), k.control->ID) - k.records.begin());
    }
    model.DeselectAll();
    // Without a selection there is nothing to move, which is reported as false.
    EXPECT_FALSE(model.ChangeStacking(M::kBringToFront));
}

// Handles exist only on selected things, so the same point changes its answer with the selection.
// Every point is tried at two scroll positions, because the result must depend on the document
// point alone.
TEST_F(EditorTest, HitCodesCursorsAndScrolling) {
    CKLNCtrlBase* a = Insert({100, 100, 150, 140});
    // A fixed navigation button where a click lands is never hit.
    CKLNCtrlBase* next = screen.FindControlById(100);
    ASSERT_NE(next, nullptr);
    // The button was not inserted through the model, so its screen and area offset are set here by
    // hand before it gets a rectangle.
    next->Screen = &screen;
    next->AreaOffset = model.GetAreaOffset();
    next->SetRect({200, 200, 300, 230}, {});
    model.DeselectAll();

    for (QVPoint scroll : {QVPoint{0, 0}, QVPoint{37, 12}}) {
        model.SetScrollPosition(scroll);
        const QVPoint s{scroll.x, scroll.y};
        // Takes the scroll off again, so each check below can be written in document coordinates.
        // The control's corner, (100, 100) in the screen area, is (103, 122) there.
        auto hit = [&](int32_t x, int32_t y) { return model.HitTest({x - s.x, y - s.y}); };  // document point
        EXPECT_EQ(hit(500, 500).code, M::kHitNone);
        EXPECT_EQ(hit(10, 10).code, M::kHitFrame);                // caption
        EXPECT_EQ(hit(1, 200).code, M::kHitFrame);                // border
        EXPECT_EQ(hit(50, 50).code, M::kHitScreenArea);
        EXPECT_EQ(hit(103 + 10, 122 + 10).code, M::kHitControl);
        EXPECT_EQ(hit(103 + 10, 122 + 10).control, a);
        EXPECT_EQ(hit(203 + 5, 222 + 5).code, M::kHitScreenArea);  // the fixed button
        EXPECT_EQ(hit(101, 120).code, M::kHitScreenArea);          // a handle of an unselected control

        a->SetSelected(true);
        // (101, 120) is 2 px outside the control's corner. It counts as a hit because the handle
        // reaches beyond the rectangle.
        EXPECT_EQ(hit(101, 120).code, M::kHitSelected);  // its top-left handle
        EXPECT_EQ(hit(101, 120).control, a);
        EXPECT_EQ(model.CursorAt({101 - s.x, 120 - s.y}), M::kCursorSizeNWSE);
        EXPECT_EQ(model.CursorAt({110 - s.x, 130 - s.y}), M::kCursorHand);
        // Deselected again so that the next round of the loop starts with no control handles, as
        // its first checks assume.
        a->SetSelected(false);

        // The frame's handles once it is selected, ahead of everything.
        model.SetFrameSelected(true);
        // The frame ends at (406, 325), so this point lies outside it and would be no hit at all
        // without the frame's handle.
        EXPECT_EQ(hit(407, 327).code, M::kHitFrameHandle);  // bottom right, outside
        EXPECT_EQ(model.CursorAt({407 - s.x, 327 - s.y}), M::kCursorSizeNWSE);
        EXPECT_EQ(hit(50, 50).code, M::kHitScreenArea);
        model.SetFrameSelected(false);
        EXPECT_EQ(hit(407, 327).code, M::kHitNone);
    }
    model.SetInsertType("Edit");
    // The scroll is still (37, 12), so this is document point (147, 142), which lies inside the
    // control. Insert mode therefore wins over the hand cursor a control would give.
    EXPECT_EQ(model.CursorAt({110, 130}), M::kCursorCross);
    model.SetInsertType("Pointer");

    // Clicks: a control selects it; the empty area selects the frame.
    model.SetScrollPosition({});
    model.ClickSelect(At(10, 10));
    EXPECT_TRUE(model.IsFrameSelected());
    EXPECT_EQ(model.GetSelectedControl(), nullptr);
    model.ClickSelect(At(110, 110));
    EXPECT_FALSE(model.IsFrameSelected());
    EXPECT_EQ(model.GetSelectedControl(), a);
}

// Tracking works in window coordinates, so the start rectangle and the bound are both shifted:
// left 100 + 3 - 20 = 83, and the bound begins at 3 - 20 = -17.
TEST_F(EditorTest, TrackingAControlMovesItOnlyWhenChanged) {
    CKLNCtrlBase* a = Insert({100, 100, 150, 140});
    model.TakeNotices();
    model.SetScrollPosition({20, 10});
    CScreenEditorTracker t = model.ControlTracker(*a);
    EXPECT_EQ(t.Rect, (QVRect{83, 112, 133, 152}));
    EXPECT_EQ(t.Bound, (QVRect{-17, 12, 383, 312}));
    // Dragged far right: kept in the bound, then applied.
    const QVRect moved = t.Track(CScreenEditorTracker::kHitMiddle, t.Rect, 1000, 0);
    model.FinishControlTrack(a, moved);
    EXPECT_EQ(a->GetRect(), (QVRect{350, 100, 400, 140}));
    EXPECT_EQ(screen.FindControlInfo(a->ID)->GetRect(), a->GetRect());
    // Hands back the control's present rectangle, as a click without a drag would. Converting to
    // the window and back must not shift it.
    model.FinishControlTrack(a, model.ControlTracker(*a).Rect);
    EXPECT_EQ(a->GetRect(), (QVRect{350, 100, 400, 140}));
    const auto notices = model.TakeNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].kind, M::Notice::kControlMoved);
}

// The dragged rectangle is the outer frame, so the border comes off first: 506 - 6 = 500 and 425 -
// 25 = 400. Without the override the size stays and the frame loses its selection, which is why it
// is selected again before the second try.
TEST_F(EditorTest, FrameResizeNeedsTheThemeOverride) {
    model.SetFrameSelected(true);
    const QVRect dragged{0, 0, 506, 425};  // 100 px wider and higher
    screen.OverrideProjTheme = 0;
    EXPECT_FALSE(model.FinishFrameTrack(dragged));
    EXPECT_EQ(screen.StyleData.ScreenW, 400);
    EXPECT_EQ(screen.StyleData.ScreenH, 300);
    EXPECT_FALSE(model.IsFrameSelected());

    screen.OverrideProjTheme = 1;
    model.SetFrameSelected(true);
    EXPECT_TRUE(model.FinishFrameTrack(dragged));
    EXPECT_EQ(screen.StyleData.ScreenW, 500);
    EXPECT_EQ(screen.StyleData.ScreenH, 400);
    EXPECT_EQ(model.GetFrameRect(), dragged);
    EXPECT_TRUE(model.IsFrameSelected());
    // A new size leaves the frame marked stale, while GetFrameRect already gives the new
    // rectangle.
    EXPECT_TRUE(model.IsFrameStale());
}

// A control that fits the smaller screen is only moved: 80 x 80 ends at {120, 70, 200, 150}. One
// that is larger is shrunk as well.
TEST_F(EditorTest, ScreenSizeKeepsControlsInsideButNotTheNavigationButtons) {
    CKLNCtrlBase* a = Insert({300, 200, 380, 280});
    CKLNCtrlBase* big = Insert({0, 0, 390, 290});
    CKLNCtrlBase* next = screen.FindControlById(100);
    // Placed outside the coming 200 x 150 screen on purpose, so that any attempt to pull it inside
    // would show.
    next->SetRect({350, 270, 400, 295}, {});
    model.SetScreenSize(200, 150);
    EXPECT_EQ(a->GetRect(), (QVRect{120, 70, 200, 150}));
    EXPECT_EQ(big->GetRect(), (QVRect{0, 0, 200, 150}));  // shrunk to the screen
    EXPECT_EQ(screen.FindControlInfo(a->ID)->GetRect(), a->GetRect());
    EXPECT_EQ(next->GetRect(), (QVRect{350, 270, 400, 295}));
    EXPECT_EQ(screen.StyleData.ScreenW, 200);
    EXPECT_EQ(model.GetClientRect(), (QVRect{3, 22, 203, 172}));
}

// Controls are found by their script constant name, matched with case. A failed search also clears
// the selection, so a caller cannot go on working with the control selected before.
TEST_F(EditorTest, ListSelectByNameAndDelete) {
    Insert({10, 10, 60, 30});
    Insert({10, 40, 60, 60}, kCtrlCheckBox);
    CKLNCtrlBase* t = Insert({10, 70, 60, 90}, kCtrlStaticText);
    const std::vector<std::string> names = model.ListControls();
    ASSERT_EQ(names.size(), 3u);  // the four navigation buttons are not listed
    EXPECT_EQ(names[0], "CTRL_BUTTON_01");
    EXPECT_EQ(names[2], t->GetScriptConstantName());

    EXPECT_TRUE(model.SelectControlByName(names[1]));
    EXPECT_EQ(model.GetSelectedControl()->Type, kCtrlCheckBox);
    EXPECT_FALSE(model.SelectControlByName("ctrl_button_01"));
    EXPECT_EQ(model.GetSelectedControl(), nullptr);
    // The fixed navigation buttons cannot be selected this way, in line with their absence from
    // the list.
    EXPECT_FALSE(model.SelectControlByName("CTRL_NEXT"));

    model.TakeNotices();
    EXPECT_FALSE(model.DeleteSelected());
    EXPECT_TRUE(model.TakeNotices().empty());
    model.SelectControlByName(names[0]);
    // Adds the text to the selected button. Both go in one delete with one notice, and only the
    // check box is left in the list and the records.
    t->SetSelected(true);
    EXPECT_TRUE(model.DeleteSelected());
    EXPECT_EQ(model.ListControls(), std::vector<std::string>{names[1]});
    EXPECT_EQ(screen.CustomCtrlList.size(), 1u);
    const auto notices = model.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].listChanged, 1);
}

// The callback stands in for running the dialog: it gets the dialog's model, and its return value
// is the button, true for OK and false for Cancel.
TEST_F(EditorTest, PropertyDialogOkAppliesAndCancelRestoresTheScreen) {
    AddLanguage(screen, 9, true);
    AddLanguage(screen, 7, false);
    screen.MsgStore.SelectLanguage(9, {}, false);
    CKLNCtrlBase* e = Insert({10, 10, 110, 30}, kCtrlEditField);
    auto* edit = dynamic_cast<CKLNCtrlEditField*>(e);
    ASSERT_NE(edit, nullptr);
    edit->Style = 1;
    // The callbacks never touch this setting. Its value must come through OK unchanged, which
    // shows that applying the dialog does not reset what it was not asked to change.
    edit->MaskReturnMode = 3;
    // Cancel replaces the control objects, so the ID is the only safe way back to this control
    // afterwards.
    const int32_t id = e->ID;
    model.LayOut(nullptr);
    const std::string before = ArchiveOf(screen);
    model.TakeNotices();

    // Cancel after texts went into two languages and settings changed: the
    // screen is as it was, byte for byte.
    bool ran = false;
    EXPECT_FALSE(model.EditControlProperties(e, [&](CControlDialogModel& d) {
        ran = true;
        EXPECT_EQ(d.GetTitle(), TypeDisplayName(kCtrlEditField) + " Properties");
        d.LoadTexts();
        d.Texts[0].text = "first";
        // The order follows a real language box: one call while language 9 is still selected, then
        // the switch, then the other. SaveTexts is not called in between, so "first" belongs to
        // language 9 and "second" to 7, and Cancel has to take back both.
        d.OnLanguageDropDown();
        screen.MsgStore.SelectLanguage(7, {}, false);
        d.OnLanguageChanged();
        d.Texts[0].text = "second";
        d.SaveTexts();
        return false;
    }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(ArchiveOf(screen), before);
    auto notices = model.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, M::Notice::kDialogClosed);

    // OK: settings applied, texts kept per language.
    e = screen.FindControlById(id);  // new objects after the restore
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetRect(), (QVRect{10, 10, 110, 30}));
    // The cancelled dialog switched to language 7, so 9 is selected again before "nine" is entered
    // and read back.
    screen.MsgStore.SelectLanguage(9, {}, false);
    EXPECT_TRUE(model.EditControlProperties(e, [&](CControlDialogModel& d) {
        auto& ed = dynamic_cast<CEditFieldDialogModel&>(d);
        d.LoadTexts();
        d.Texts[0].text = "nine";
        ed.MultiLine = false;
        ed.Visible = 0;
        return d.SaveTexts();
    }));
    // After OK the same object is still in place, so e can be used again. The earlier edit pointer
    // dates from before the restore and has to be fetched anew.
    edit = dynamic_cast<CKLNCtrlEditField*>(e);
    EXPECT_EQ(edit->Style, 0);
    EXPECT_EQ(edit->Visible, 0);
    EXPECT_EQ(edit->MaskReturnMode, 3);
    EXPECT_EQ(screen.MsgStore.GetMessage(e->GetMessageId()), "nine");
    notices = model.TakeNotices();
    // OK adds a second notice that names the control, where Cancel gave only the closing one.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].kind, M::Notice::kSelectionChanged);
    EXPECT_EQ(notices[1].control, e);
}

// A menu command can have a kind name and still no control type: "Bitmap" and "VolumeSelectCombo"
// lead to 0. 43091 and 43114 are not insert commands and give an empty name, which also ends at
// type 0.
TEST(CustomScreenEditorPage, InsertCommandsListAndReadout) {
    struct Case {
        int32_t command;
        const char* kind;
        int32_t type;
    } cases[] = {{43092, "Bitmap", 0},         {43093, "CheckBox", 10},   {43098, "GroupBox", 12},
                 {43106, "PushButton", 1},     {43108, "RadioButton", 5}, {43110, "SelectionTree", 8},
                 {43111, "Text", 2},           {43113, "VolumeSelectCombo", 0}, {43091, "", 0},
                 {43114, "", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(InsertCommandKindName(c.command), c.kind) << c.command;
        EXPECT_EQ(ControlTypeFromToolboxName(InsertCommandKindName(c.command)), c.type) << c.command;
    }

    // The names are sorted and the prompt is put in front of them, so index 0 means both the
    // prompt and a name that is not found. A caller can select the returned index without checking
    // it.
    const auto entries = ControlListEntries({"CTRL_EDIT_01", "CTRL_BUTTON_02", "CTRL_BUTTON_01"});
    EXPECT_EQ(entries, (std::vector<std::string>{"<Select a control>", "CTRL_BUTTON_01", "CTRL_BUTTON_02",
                                                  "CTRL_EDIT_01"}));
    EXPECT_EQ(ControlListIndexOf(entries, "CTRL_EDIT_01"), 3u);
    EXPECT_EQ(ControlListIndexOf(entries, "CTRL_NOT_THERE"), 0u);
    EXPECT_EQ(ControlListIndexOf(entries, "<Select a control>"), 0u);

    const QVRect r{12, 34, 112, 59};
    // Width and height are worked out from the edges: 112 - 12 = 100 and 59 - 34 = 25. A null
    // rectangle keeps the labels, leaves the numbers out and disables the readout.
    const ControlReadout on = MakeControlReadout(&r);
    EXPECT_EQ(on.x + "|" + on.y + "|" + on.w + "|" + on.h, "X: 12|Y: 34|W: 100|H: 25");
    EXPECT_TRUE(on.enabled);
    const ControlReadout off = MakeControlReadout(nullptr);
    EXPECT_EQ(off.x + "|" + off.y + "|" + off.w + "|" + off.h, "X: |Y: |W: |H: ");
    EXPECT_FALSE(off.enabled);
}

TEST_F(EditorTest, ContextMenuInsertDoubleClickAndEnableRules) {
    EXPECT_TRUE(model.CanInsert());
    EXPECT_FALSE(model.HasSelection());
    EXPECT_FALSE(M::CanPaste(clip));
    model.SetScrollPosition({8, 2});
    model.RightButtonDown({100, 80});
    EXPECT_TRUE(model.IsFrameSelected());  // empty screen area
    // The remembered point (100, 80) is (105, 60) in the screen area: 100 + 8 - 3 and 80 + 2 - 22.
    // The control gets its default size there and takes the selection from the frame, after which
    // CanInsert turns false.
    CKLNCtrlBase* t = model.InsertAtRightClickPoint(kCtrlStaticText);
    ASSERT_NE(t, nullptr);
    const QVSize def = t->GetDefaultSize();
    EXPECT_EQ(t->GetRect(), (QVRect{105, 60, 105 + def.cx, 60 + def.cy}));
    EXPECT_FALSE(model.IsFrameSelected());
    EXPECT_FALSE(model.CanInsert());
    EXPECT_TRUE(model.HasSelection());
    EXPECT_EQ(model.InsertAtRightClickPoint(kCtrlSelectPackages), nullptr);
    model.CopySelected(clip);
    EXPECT_TRUE(M::CanPaste(clip));

    // A double click on the control opens its dialog; elsewhere nothing.
    int runs = 0;
    // Counts the dialogs opened and answers OK; the comma expression returns true whatever the
    // count.
    auto runner = [&](CControlDialogModel&) { return ++runs, true; };
    EXPECT_TRUE(model.DoubleClick({100 + 5, 80 + 5}, runner));
    EXPECT_EQ(runs, 1);
    // This point is (25, 280) in the screen area, where there is no control. Besides opening
    // nothing, the double click drops the selection.
    EXPECT_FALSE(model.DoubleClick({20, 300}, runner));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(model.GetSelectedControl(), nullptr);

    int32_t w = 0, h = 0;
    ASSERT_TRUE(model.GetDocumentSize(w, h));
    // The document is the frame plus 20 px each way: 406 + 20 and 325 + 20.
    EXPECT_EQ(w, 426);
    EXPECT_EQ(h, 345);
}

TEST_F(EditorTest, KeysNudgeDeleteAndUseTheClipboard) {
    struct Take {
        M::Key key;
        bool ctrl, taken;
    } takes[] = {{M::kKeyUp, false, true},  {M::kKeyLeft, true, true}, {M::kKeyC, false, false},
                 {M::kKeyC, true, true},    {M::kKeyV, true, true},    {M::kKeyX, true, true},
                 {M::kKeyDelete, false, false}, {M::kKeyOther, true, false}};
    // TakesKey and HandleKey answer different questions: Delete is not taken here, yet HandleKey
    // acts on it below. Arrow keys are taken with or without Ctrl, while C needs it.
    for (const Take& t : takes) EXPECT_EQ(M::TakesKey(t.key, t.ctrl), t.taken) << t.key;

    CKLNCtrlBase* a = Insert({345, 100, 395, 120});
    EXPECT_TRUE(model.HandleKey(M::kKeyRight, true, false, true, clip));  // Shift+Right: 10, held at the edge
    EXPECT_EQ(a->GetRect(), (QVRect{350, 100, 400, 120}));
    // Without Shift the step is 1. The flags after the key are Shift, Ctrl and whether the editor
    // itself has the focus.
    EXPECT_TRUE(model.HandleKey(M::kKeyLeft, false, false, true, clip));
    EXPECT_EQ(a->GetRect(), (QVRect{349, 100, 399, 120}));

    EXPECT_TRUE(model.HandleKey(M::kKeyC, false, true, true, clip));
    EXPECT_TRUE(model.HandleKey(M::kKeyV, false, true, true, clip));
    EXPECT_EQ(model.GetSelectedControl()->GetRect(), (QVRect{350, 106, 400, 126}));  // shifted 6, then kept inside
    EXPECT_EQ(model.ListControls().size(), 2u);
    EXPECT_FALSE(model.HandleKey(M::kKeyDelete, false, false, false, clip));  // a control window has the focus
    EXPECT_EQ(model.ListControls().size(), 2u);
    EXPECT_TRUE(model.HandleKey(M::kKeyDelete, false, false, true, clip));
    EXPECT_EQ(model.ListControls().size(), 1u);
    // The deleted control was the pasted copy, which Paste had made the only selection, so the
    // original must be selected again before it can be cut.
    model.SelectControlByName(a->GetScriptConstantName());
    EXPECT_TRUE(model.HandleKey(M::kKeyX, false, true, true, clip));
    EXPECT_TRUE(model.ListControls().empty());
    EXPECT_TRUE(M::CanPaste(clip));
}

// The browser event brings only a control ID. The result is the control with that ID if it is a
// scrolling text set to HTML, and null for a plain one or for an ID that no control has.
TEST_F(EditorTest, BrowserDocumentCompleteFindsTheHtmlScrollingText) {
    auto* plain = dynamic_cast<CKLNCtrlScrollingText*>(Insert({10, 10, 100, 100}, kCtrlScrollingText));
    auto* html = dynamic_cast<CKLNCtrlScrollingText*>(Insert({110, 10, 200, 100}, kCtrlScrollingText));
    ASSERT_TRUE(plain && html);
    html->IsHTML = 1;
    EXPECT_EQ(model.OnBrowserDocumentComplete(plain->ID), nullptr);  // not HTML
    EXPECT_EQ(model.OnBrowserDocumentComplete(html->ID), html);
    EXPECT_EQ(model.OnBrowserDocumentComplete(99), nullptr);
    EXPECT_EQ(model.OnBrowserDocumentComplete(4001), nullptr);
}
