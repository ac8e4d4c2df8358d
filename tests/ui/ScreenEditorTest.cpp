// The custom screen's settings page and its editor window, in a sheet over
// a small custom screen of two languages, driven by real mouse and keys.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"
#include "tests/ui/TwoLanguageDocFixture.h"

#include "controls/CommandItemIds.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/WxClipboard.h"
#include "designer/CustomScreenEditorModel.h"
#include "designer/ui/ControlDialogs.h"
#include "designer/ui/ScreenEditorWnd.h"
#include "designer/ui/ScreenPropsCustom.h"
#include "document/DesignDoc.h"
#include "screens/KLNCtrlBase.h"
#include "screens/KLNScreenCustom.h"
#include "screens/SystemMetrics.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/time.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <unistd.h>

using namespace qvtest;

namespace {

// Puts the settings page and its editor over a custom screen held by the fixture, then works them
// with simulated mouse and keys, with hand-made events and with direct commands. A test calls Open
// first, as the page and editor pointers are null until then. Actions go in through the editor or
// the page's list; the checks read the control rectangles, the editor's model, and the list and
// readouts of the page. The page follows the editor with a delay, so many of its checks wait for
// the expected text. Coordinates in the tests are those of the screen area, and At turns them into
// desktop points for the simulator.
class ScreenEditorTest : public TwoLanguageDocTest {
protected:
    // English is the current language; a custom screen of 300 x 200 in it.
    void SetUp() override {
        // Stops here if the base setup failed, because the next line already uses the document.
        ASSERT_NO_FATAL_FAILURE(TwoLanguageDocTest::SetUp());
        doc->CurrentLanguage = *doc->ProjectLanguages[0];
        screen = std::make_unique<CKLNScreenCustom>();
        AddLanguageFiles(*screen);
        screen->MsgStore.SelectLanguage(kEnglish, {}, false);
        screen->StyleData.ScreenW = 300;
        screen->StyleData.ScreenH = 200;
    }
    void TearDown() override {
        // The sheet goes before the screen: its page was given plain pointers to the screen and
        // the document. Destroying a top-level window is deferred, so the events are pumped before
        // the screen is freed.
        if (sheet) sheet->Destroy();
        PumpUi();
        screen.reset();
        TwoLanguageDocTest::TearDown();
    }
    void Open(wxSize size = wxSize(760, 560)) {
        sheet = new CQXResizePropSheet("Screen Properties", nullptr);
        page = new CScreenPropsCustom(sheet->GetBookCtrl(), screen.get(), doc.get());
        sheet->AddSheetPage(page, "Settings");
        sheet->LayoutSheet();
        // The size is set after the layout, so the size a test asks for is the one that stays.
        sheet->SetSize(wxRect(wxPoint(20, 20), size));
        sheet->Show();
        ASSERT_TRUE(WaitFor([&] { return sheet->IsShownOnScreen(); }));
        PumpUi();
        // The editor belongs to the page, so this pointer is good only as long as the sheet
        // exists.
        editor = page->GetEditor();
        ASSERT_TRUE(editor);
        // The sheet may have activated the page already; again does no harm.
        page->OnSetActive();
        PumpUi();
    }
    // The screen point of a screen-area point.
    wxPoint At(int32_t x, int32_t y) const { return editor->ClientToScreen(editor->WindowPointOf(x, y)); }
    // Presses never come close enough to make a double click (which opens
    // a control's dialog).
    void AwayFromDoubleClick() {
        const long now = wxGetLocalTimeMillis().ToLong();
        // A press 200 ms after the last one waits another 400. The first press doesn't wait, as
        // lastPress starts at 0.
        if (now - lastPress < 600) wxMilliSleep(static_cast<unsigned long>(600 - (now - lastPress)));
        // The clock is read again, so that the wait just made is counted in.
        lastPress = wxGetLocalTimeMillis().ToLong();
    }
    void Click(wxPoint p) {
        // The pointer arrives and its motion is handled before the press, so the editor sees both
        // in that order.
        sim.MouseMove(p);
        PumpUi();
        AwayFromDoubleClick();
        sim.MouseClick();
        PumpUi();
    }
    // Press at from, move to to in steps, release (unless keepDown).
    void Drag(wxPoint from, wxPoint to, bool keepDown = false) {
        sim.MouseMove(from);
        PumpUi();
        AwayFromDoubleClick();
        sim.MouseDown();
        PumpUi();
        // The editor gets motions along the way, not a single jump. The product is formed before
        // the division, so step 4 lands exactly on the target: for a distance of 5 the steps are
        // 1, 2, 3 and 5.
        for (int step = 1; step <= 4; ++step) {
            sim.MouseMove(from + (to - from) * step / 4);
            PumpUi();
        }
        // With keepDown the button stays pressed, and the caller has to release it.
        if (!keepDown) {
            sim.MouseUp();
            PumpUi();
        }
    }
    CKLNCtrlBase* Add(QVRect r, int32_t type = kCtrlButton) {
        // Inserts directly, without going through insert mode. The control belongs to the screen,
        // so the pointer must not be used once the control is removed.
        CKLNCtrlBase* c = editor->InsertControl(r, type);
        PumpUi();
        return c;
    }
    std::string ListText() const { return page->GetControlList()->GetStringSelection().utf8_string(); }
    std::string Readout(int id) const { return page->GetReadout(id)->GetLabel().utf8_string(); }
    // Joins the four labels into one string, such as "X: 20 Y: 20 W: 80 H: 30", so that a test
    // compares them in one go.
    std::string ReadoutAll() const {
        return Readout(CScreenPropsCustom::IDC_X) + " " + Readout(CScreenPropsCustom::IDC_Y) + " " +
               Readout(CScreenPropsCustom::IDC_W) + " " + Readout(CScreenPropsCustom::IDC_H);
    }
    void Choose(int index) {
        wxChoice* list = page->GetControlList();
        // Setting the selection from code sends no event in wxWidgets, so the choice event a user
        // would cause is built and sent by hand.
        list->SetSelection(index);
        wxCommandEvent e(wxEVT_CHOICE, list->GetId());
        e.SetEventObject(list);
        e.SetInt(index);
        list->GetEventHandler()->ProcessEvent(e);
        PumpUi();
    }
    void Key(int key, int modifiers = wxMOD_NONE) {
        // The key goes to the window with the keyboard focus, so the editor must have the focus
        // before this is called.
        sim.Char(key, modifiers);
        PumpUi();
    }
    // The controls placed by the user (not the navigation buttons).
    std::vector<CKLNCtrlBase*> Placed() const {
        // The list keeps the order of the screen's controls. It is built anew on each call, since
        // inserting, pasting and removing change that order or the pointers in it.
        std::vector<CKLNCtrlBase*> v;
        for (const auto& c : screen->Controls)
            if (c->ID > 110) v.push_back(c.get());
        return v;
    }
    size_t ControlCount() const { return Placed().size(); }

    std::unique_ptr<CKLNScreenCustom> screen;
    // These three are owned by wxWidgets through the sheet; only the screen is deleted by the
    // fixture.
    CQXResizePropSheet* sheet = nullptr;
    CScreenPropsCustom* page = nullptr;
    CScreenEditorWnd* editor = nullptr;
    wxUIActionSimulator sim;
    long lastPress = 0;
};

} // namespace

TEST_F(ScreenEditorTest, AClickAndARubberBandInInsertModeInsertControls) {
    Open();
    // A temporary control is made just to ask its default size, so the expected rectangles follow
    // the class and not a copied number.
    const QVSize button = CreateControlOfType(kCtrlButton)->GetDefaultSize();
    const QVSize edit = CreateControlOfType(kCtrlEditField)->GetDefaultSize();
    // Equal from and to points mean a click, different ones a drag. The drag from (260, 160) to
    // (200, 110) must give left 200, top 110, right 260, bottom 160: the corners are put in order.
    struct Case {
        int32_t command;
        QVPoint from, to;
        int32_t type;
        QVRect want;
    } cases[] = {
        {43106, {20, 20}, {20, 20}, kCtrlButton, {20, 20, 20 + button.cx, 20 + button.cy}},  // a click: default size
        {43097, {30, 120}, {30, 120}, kCtrlEditField, {30, 120, 30 + edit.cx, 120 + edit.cy}},
        {43111, {150, 40}, {155, 43}, kCtrlStaticText, {150, 40, 160, 50}},  // 5 x 3: the minimum size
        {43093, {100, 100}, {220, 130}, kCtrlCheckBox, {100, 100, 220, 130}},
        {43101, {260, 160}, {200, 110}, kCtrlListBox, {200, 110, 260, 160}},  // drawn backwards
    };
    for (const Case& c : cases) {
        const size_t before = ControlCount();
        // The command only switches to insert mode; the control comes with the mouse action that
        // follows. One action ends the mode, so the command is run again for each case.
        ASSERT_TRUE(page->RunInsertCommand(c.command));
        EXPECT_TRUE(editor->Model().IsInsertMode());
        if (c.from == c.to) Click(At(c.from.x, c.from.y));
        else Drag(At(c.from.x, c.from.y), At(c.to.x, c.to.y));
        EXPECT_FALSE(editor->Model().IsInsertMode()) << c.command;
        // A fatal check, because the next line takes the last control for the new one.
        ASSERT_EQ(ControlCount(), before + 1) << c.command;
        CKLNCtrlBase* added = Placed().back();
        EXPECT_EQ(added->Type, c.type) << c.command;
        EXPECT_EQ(added->GetRect(), c.want) << c.command;
        EXPECT_TRUE(added->IsSelected());
        // The page lists it and shows it as the selection.
        EXPECT_TRUE(WaitFor([&] { return ListText() == added->GetScriptConstantName(); })) << c.command;
        EXPECT_TRUE(page->GetButton(CScreenPropsCustom::IDC_REMOVE)->IsEnabled());
    }
    // A kind without a control class: the click only ends insert mode.
    const size_t before = ControlCount();
    // The command is accepted even though no control can come of it, while 43114 below is refused
    // outright.
    ASSERT_TRUE(page->RunInsertCommand(43092));
    Click(At(250, 20));
    EXPECT_FALSE(editor->Model().IsInsertMode());
    EXPECT_EQ(ControlCount(), before);
    EXPECT_FALSE(page->RunInsertCommand(43114));
    Shot(sheet, "custom-screen-page");
}

TEST_F(ScreenEditorTest, ARealDragMovesAControlAndTheReadoutFollowsAfterTheRelease) {
    Open();
    CKLNCtrlBase* c = Add({20, 20, 100, 50});
    PumpUi();
    // The readout shows width and height, not the right and bottom edges: 100 - 20 = 80 and 50 -
    // 20 = 30.
    EXPECT_EQ(ReadoutAll(), "X: 20 Y: 20 W: 80 H: 30");
    Drag(At(60, 35), At(90, 50), true);
    // Still down: the control and the readout stay.
    EXPECT_EQ(c->GetRect(), (QVRect{20, 20, 100, 50}));
    EXPECT_EQ(ReadoutAll(), "X: 20 Y: 20 W: 80 H: 30");
    sim.MouseUp();
    PumpUi();
    // The pointer went 30 right and 15 down, and all four edges move by that, so the size stays 80
    // x 30.
    EXPECT_EQ(c->GetRect(), (QVRect{50, 35, 130, 65}));
    EXPECT_TRUE(WaitFor([&] { return ReadoutAll() == "X: 50 Y: 35 W: 80 H: 30"; })) << ReadoutAll();
    EXPECT_TRUE(page->GetReadout(CScreenPropsCustom::IDC_X)->IsEnabled());

    // The bottom-right handle resizes; the screen's edge stops the drag.
    const CScreenEditorTracker t = editor->Model().ControlTracker(*c);
    const QVRect h = t.HandleRect(CScreenEditorTracker::kHitBottomRight);
    // The handle's rectangle is already in window coordinates, so it goes through ClientToScreen
    // alone and not through At.
    const wxPoint grip = editor->ClientToScreen(wxPoint((h.left + h.right) / 2, (h.top + h.bottom) / 2));
    Drag(grip, grip + wxPoint(400, 20));
    // The right edge would go to 130 + 400 = 530 but stops at the screen's width of 300. The
    // bottom edge is free to follow to 65 + 20 = 85.
    EXPECT_EQ(c->GetRect(), (QVRect{50, 35, 300, 85}));
    EXPECT_TRUE(WaitFor([&] { return ReadoutAll() == "X: 50 Y: 35 W: 250 H: 50"; })) << ReadoutAll();
}

TEST_F(ScreenEditorTest, ArrowKeysNudgeAndShiftStopsAtTheScreensEdge) {
    Open();
    CKLNCtrlBase* c = Add({250, 20, 280, 40});
    // The keys below go to the focused window, so the editor takes the focus first.
    FocusForKeys(editor);
    ASSERT_TRUE(c->IsSelected());
    // Each step starts where the one before ended. Shift moves by 10 and a plain arrow by 1; two
    // shifted steps bring the right edge from 280 to 300, the screen's width, and a further one
    // changes nothing. The top edge stops at 0 in the same way.
    struct Step {
        int key, modifiers;
        QVRect want;
    } steps[] = {
        {WXK_RIGHT, wxMOD_SHIFT, {260, 20, 290, 40}},
        {WXK_RIGHT, wxMOD_SHIFT, {270, 20, 300, 40}},
        {WXK_RIGHT, wxMOD_SHIFT, {270, 20, 300, 40}},  // at the edge: stays
        {WXK_RIGHT, wxMOD_NONE, {270, 20, 300, 40}},
        {WXK_LEFT, wxMOD_NONE, {269, 20, 299, 40}},
        {WXK_UP, wxMOD_SHIFT, {269, 10, 299, 30}},
        {WXK_UP, wxMOD_SHIFT, {269, 0, 299, 20}},
        {WXK_UP, wxMOD_SHIFT, {269, 0, 299, 20}},
        {WXK_DOWN, wxMOD_NONE, {269, 1, 299, 21}},
    };
    for (const Step& s : steps) {
        Key(s.key, s.modifiers);
        EXPECT_EQ(c->GetRect(), s.want) << s.key << " " << s.modifiers;
    }
    EXPECT_TRUE(WaitFor([&] { return ReadoutAll() == "X: 269 Y: 1 W: 30 H: 20"; })) << ReadoutAll();
    // Delete removes the selected control; the page loses it.
    Key(WXK_DELETE);
    // The control is gone from here on, so c is not used again.
    EXPECT_EQ(ControlCount(), 0u);
    // The one entry left is the prompt that stands for no selection.
    EXPECT_TRUE(WaitFor([&] { return page->GetControlList()->GetCount() == 1; }));
    EXPECT_FALSE(page->GetButton(CScreenPropsCustom::IDC_REMOVE)->IsEnabled());
}

TEST_F(ScreenEditorTest, CtrlCThenCtrlVTwicePastesTwoCopiesWithNewIds) {
    Open();
    CKLNCtrlBase* original = Add({40, 30, 120, 60});
    // Kept as a number, to be compared with the IDs of the copies later.
    const int32_t id = original->ID;
    FocusForKeys(editor);
    Key('C', wxMOD_CONTROL);
    Key('V', wxMOD_CONTROL);
    // Checked after each paste, so a failure shows which of the two went wrong, and the indexes
    // used below are sure to exist.
    ASSERT_EQ(ControlCount(), 2u);
    Key('V', wxMOD_CONTROL);
    ASSERT_EQ(ControlCount(), 3u);
    std::vector<int32_t> ids;
    const std::vector<CKLNCtrlBase*> placed = Placed();
    for (CKLNCtrlBase* c : placed) ids.push_back(c->ID);
    EXPECT_EQ(ids[0], id);
    EXPECT_NE(ids[1], id);
    EXPECT_NE(ids[2], id);
    // The second paste must also avoid the ID the first one took, not just the original's.
    EXPECT_NE(ids[1], ids[2]);
    // Each copy clashes with the original's ID: 6 px right and down of it.
    for (size_t n = 1; n < 3; ++n) EXPECT_EQ(placed[n]->GetRect(), (QVRect{46, 36, 126, 66})) << n;
    // Only the last pasted is selected, and it is the list's entry.
    EXPECT_FALSE(placed[1]->IsSelected());
    // Both copies lie on the same spot, so only the selection tells which of them a following
    // command acts on.
    EXPECT_TRUE(placed[2]->IsSelected());
    EXPECT_TRUE(WaitFor([&] { return ListText() == placed[2]->GetScriptConstantName(); })) << ListText();
    // The prompt and three controls.
    EXPECT_EQ(page->GetControlList()->GetCount(), 4u);

    // Ctrl+X takes the selected copy away and keeps it on the clipboard.
    Key('X', wxMOD_CONTROL);
    // Cutting removes just the selected copy; the original and the first copy stay.
    EXPECT_EQ(ControlCount(), 2u);
    EXPECT_TRUE(CCustomScreenEditorModel::CanPaste(GetWxClipboard()));
}

TEST_F(ScreenEditorTest, TextsOfOtherProgramsOnTheClipboardPasteNothing) {
    Open();
    // One control is there from the start, so the count of 1 below shows both that nothing was
    // added and that nothing was lost.
    Add({40, 30, 120, 60});
    FocusForKeys(editor);
    // From no markup at all, through an unclosed tag and a foreign root, to the right root with
    // unusable contents: a type of 99, a control without a type, and no control.
    const char* texts[] = {
        "plain words",
        "<unclosed",
        "<Other><Control><Type>1</Type></Control></Other>",
        "<KLN80_CB_CONTROL><Control><Type>99</Type></Control><Control></Control></KLN80_CB_CONTROL>",
        "<KLN80_CB_CONTROL/>",
    };
    for (const char* text : texts) {
        IClipboard& clip = GetWxClipboard();
        // If the text didn't reach the clipboard, the paste would prove nothing, so this check is
        // fatal.
        ASSERT_TRUE(CopyTextToClipboard(clip, text, true));
        Key('V', wxMOD_CONTROL);
        EXPECT_EQ(ControlCount(), 1u) << text;
        // Paste is offered only for a control's clipboard root.
        if (std::string(text).find("<KLN80_CB_CONTROL") != 0) {
            // The menu is made anew for each text, so its Paste item reflects what the clipboard
            // holds now. For texts with the right root the item isn't checked, only that pasting
            // adds nothing.
            auto menu = editor->MakeContextMenu();
            EXPECT_FALSE(menu->IsEnabled(ItemIdOfCommand(CScreenEditorWnd::kCmdPaste))) << text;
        }
    }
}

TEST_F(ScreenEditorTest, BringToFrontThenAClickOnTheOverlapSelectsTheControlBroughtForward) {
    Open();
    // The two share the area from (70, 40) to (120, 70), and the three clicks of this test all
    // fall inside it.
    CKLNCtrlBase* below = Add({20, 20, 120, 70});
    CKLNCtrlBase* above = Add({70, 40, 170, 90});
    // Points of the overlap far enough apart that clicks never make a
    // double click.
    Click(At(95, 55));
    // The control inserted later lies on top, so it gets the click.
    EXPECT_TRUE(above->IsSelected());
    EXPECT_FALSE(below->IsSelected());

    // A click in the overlap can't reach the lower control, so it is selected by name; the order
    // commands act on the selection.
    ASSERT_TRUE(editor->SelectControlByName(below->GetScriptConstantName()));
    ASSERT_TRUE(editor->RunCommand(CScreenEditorWnd::kCmdBringToFront));
    PumpUi();
    // The selection alone would not show the new order, so a click in the overlap asks the editor
    // which control is now on top.
    Click(At(110, 45));
    EXPECT_TRUE(below->IsSelected());
    EXPECT_FALSE(above->IsSelected());
    EXPECT_TRUE(WaitFor([&] { return ListText() == below->GetScriptConstantName(); }));

    // Send to Back puts it under again.
    ASSERT_TRUE(editor->RunCommand(CScreenEditorWnd::kCmdSendToBack));
    PumpUi();
    Click(At(80, 65));
    EXPECT_TRUE(above->IsSelected());
}

TEST_F(ScreenEditorTest, TheContextMenuFollowsTheSelection) {
    Open();
    // Builds a new menu for each question, since the items are enabled for the state at that
    // moment. A missing item is reported and counts as disabled, so the lambda never follows a
    // null pointer.
    auto enabled = [&](int32_t command) {
        auto menu = editor->MakeContextMenu();
        wxMenuItem* item = menu->FindItem(ItemIdOfCommand(command));
        EXPECT_TRUE(item) << command;
        return item && item->IsEnabled();
    };
    const int32_t withSelection[] = {CScreenEditorWnd::kCmdForward, CScreenEditorWnd::kCmdBringToFront,
                                     CScreenEditorWnd::kCmdBackward, CScreenEditorWnd::kCmdSendToBack,
                                     CScreenEditorWnd::kCmdEdit,    CScreenEditorWnd::kCmdCut,
                                     CScreenEditorWnd::kCmdCopy,    CScreenEditorWnd::kCmdRemove};
    const int32_t inserts[] = {43106, 43093, 43094, 43097, 43098, 43101, 43105, 43108, 43109, 43111};
    // With nothing selected, the commands that need a control are off and the inserts are on.
    // After the insert below, which selects its new control, the two groups swap.
    for (int32_t c : withSelection) EXPECT_FALSE(enabled(c)) << c;
    for (int32_t c : inserts) EXPECT_TRUE(enabled(c)) << c;

    // A right press on empty screen area, then the Add menu's Text item:
    // a text of the default size at that point.
    const wxPoint p = At(60, 80);
    sim.MouseMove(p);
    PumpUi();
    wxMouseEvent right(wxEVT_RIGHT_DOWN);
    // Mouse events carry client coordinates, so the desktop point is turned back for the editor.
    right.SetPosition(editor->ScreenToClient(p));
    editor->GetEventHandler()->ProcessEvent(right);
    // The insert command places its control where the right press was, so the press has to come
    // first.
    ASSERT_TRUE(editor->RunCommand(43111));
    ASSERT_EQ(ControlCount(), 1u);
    const QVSize def = CreateControlOfType(kCtrlStaticText)->GetDefaultSize();
    EXPECT_EQ(Placed()[0]->GetRect(), (QVRect{60, 80, 60 + def.cx, 80 + def.cy}));
    for (int32_t c : withSelection) EXPECT_TRUE(enabled(c)) << c;
    for (int32_t c : inserts) EXPECT_FALSE(enabled(c)) << c;
    // The insert command of a kind without a class inserts nothing.
    editor->DeselectAll();
    // The return value says that the command was handled, not that a control came of it; the count
    // shows that none did.
    EXPECT_TRUE(editor->RunCommand(43110));
    EXPECT_EQ(ControlCount(), 1u);

    // The texts and order of the menus.
    auto insert = CScreenPropsCustom::MakeInsertMenu();
    std::vector<std::string> labels;
    // The label is read with its ampersands, so the comparison covers the access keys as well as
    // the words and the order.
    for (wxMenuItem* item : insert->GetMenuItems()) labels.push_back(item->GetItemLabel().utf8_string());
    EXPECT_EQ(labels, (std::vector<std::string>{"&Button", "&Check Box", "C&ombo Box", "&Edit", "&Group Box",
                                                "Li&st Box", "Pro&gress Bar", "R&adio Button", "&Scrollable Text",
                                                "Te&xt"}));
}

TEST_F(ScreenEditorTest, AFrameHandleDragResizesOnlyAScreenThatOverridesTheTheme) {
    for (bool overrides : {false, true}) {
        SCOPED_TRACE(overrides);
        // Set before Open, so the page and editor are built over a screen that already has this
        // setting. The size is reset too, so both passes start from 300 x 200.
        screen->OverrideProjTheme = overrides ? 1 : 0;
        screen->StyleData.ScreenW = 300;
        screen->StyleData.ScreenH = 200;
        Open();
        // A click on the empty screen area selects the frame.
        Click(At(150, 100));
        ASSERT_TRUE(editor->Model().IsFrameSelected());
        const QVRect h = editor->Model().FrameTracker().HandleRect(CScreenEditorTracker::kHitBottomRight);
        const wxPoint grip = editor->ClientToScreen(wxPoint((h.left + h.right) / 2, (h.top + h.bottom) / 2));
        // With the override the size follows the pointer: 300 + 40 = 340 and 200 + 30 = 230.
        // Without it the press on the handle doesn't resize, and the frame even loses its
        // selection.
        Drag(grip, grip + wxPoint(40, 30));
        if (overrides) {
            EXPECT_EQ(screen->StyleData.ScreenW, 340);
            EXPECT_EQ(screen->StyleData.ScreenH, 230);
            // The model must report the new width too, not just the stored style data.
            EXPECT_EQ(editor->Model().GetScreenWidth(), 340);
        } else {
            EXPECT_EQ(screen->StyleData.ScreenW, 300);
            EXPECT_EQ(screen->StyleData.ScreenH, 200);
            EXPECT_FALSE(editor->Model().IsFrameSelected());
        }
        sheet->Destroy();
        // Cleared because TearDown destroys the sheet if the pointer is set, and this one is
        // already going.
        sheet = nullptr;
        PumpUi();
    }
}

TEST_F(ScreenEditorTest, ScrollingKeepsHitsTrackersAndTheReadoutInPlace) {
    screen->StyleData.ScreenW = 1100;
    screen->StyleData.ScreenH = 800;
    Open(wxSize(700, 520));
    CKLNCtrlBase* c = Add({400, 300, 480, 340});
    const CEditorScrollHelper& s = editor->Scroller();
    // The screen must be larger than the visible part in both directions, or the scroll events
    // below would have nowhere to go.
    ASSERT_GT(s.GetDocument(CEditorScrollHelper::kHorz), s.GetPage(CEditorScrollHelper::kHorz));
    ASSERT_GT(s.GetDocument(CEditorScrollHelper::kVert), s.GetPage(CEditorScrollHelper::kVert));
    // One line to the right and two down; the expected position (60, 120) means 60 pixels a line.
    for (auto [orient, type] : {std::pair{wxHORIZONTAL, wxEVT_SCROLLWIN_LINEDOWN}, {wxVERTICAL, wxEVT_SCROLLWIN_LINEDOWN},
                                {wxVERTICAL, wxEVT_SCROLLWIN_LINEDOWN}}) {
        wxScrollWinEvent e(type, 0, orient);
        e.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(e);
    }
    PumpUi();
    EXPECT_EQ(editor->GetScrollPosition(), (QVPoint{60, 120}));
    // The stand-in sits at its place (400, 300) minus the scroll position,
    // behind the screen's frame (3) and caption (19): (343, 202).
    bool found = false;
    // The drawn window is looked up by the control's ID, and found makes sure that the check
    // inside the loop really ran.
    for (CDrawnPreviewWindow* w : editor->DrawnHost().Windows())
        if (w->Id() == c->ID) {
            found = true;
            EXPECT_EQ(w->Rect(), (QVRect{343, 202, 423, 242}));
        }
    EXPECT_TRUE(found);
    // Inserting selected the control, so the selection is cleared first; otherwise the click would
    // prove nothing.
    editor->DeselectAll();
    Click(At(440, 320));
    ASSERT_TRUE(c->IsSelected());
    // The tracker is on the control as the window shows it.
    const CScreenEditorTracker t = editor->Model().ControlTracker(*c);
    EXPECT_EQ(t.Rect, (QVRect{343, 202, 423, 242}));
    EXPECT_EQ(editor->WindowPointOf(400, 300), wxPoint(343, 202));
    Drag(At(440, 320), At(460, 330));
    // The pointer's way of 20 right and 10 down is added to the control's own coordinates; the
    // scroll position must not get into the result.
    EXPECT_EQ(c->GetRect(), (QVRect{420, 310, 500, 350}));
    EXPECT_TRUE(WaitFor([&] { return ReadoutAll() == "X: 420 Y: 310 W: 80 H: 40"; })) << ReadoutAll();
}

TEST_F(ScreenEditorTest, TheListSelectsInTheEditorAndBack) {
    Open();
    EXPECT_FALSE(page->GetButton(CScreenPropsCustom::IDC_REMOVE)->IsEnabled());
    EXPECT_EQ(ListText(), "<Select a control>");
    CKLNCtrlBase* a = Add({20, 20, 100, 50});
    CKLNCtrlBase* b = Add({20, 100, 100, 130}, kCtrlCheckBox);
    PumpUi();
    wxChoice* list = page->GetControlList();
    // The prompt at index 0 and one entry for each of the two controls.
    ASSERT_EQ(list->GetCount(), 3u);
    for (CKLNCtrlBase* c : {a, b}) {
        // The index is looked up by name, so the test doesn't depend on the order of the entries.
        // The comparison respects case.
        const int at = list->FindString(wxString::FromUTF8(c->GetScriptConstantName()), true);
        ASSERT_NE(at, wxNOT_FOUND);
        Choose(at);
        EXPECT_TRUE(c->IsSelected());
        EXPECT_EQ(editor->GetSelectedControl(), c);
        EXPECT_TRUE(WaitFor([&] { return ListText() == c->GetScriptConstantName(); }));
        EXPECT_TRUE(page->GetButton(CScreenPropsCustom::IDC_REMOVE)->IsEnabled());
        const QVRect r = c->GetRect();
        EXPECT_EQ(Readout(CScreenPropsCustom::IDC_Y), "Y: " + std::to_string(r.top));
    }
    // Choosing the prompt clears the selection in the editor.
    Choose(0);
    EXPECT_EQ(editor->GetSelectedControl(), nullptr);
    EXPECT_FALSE(page->GetButton(CScreenPropsCustom::IDC_REMOVE)->IsEnabled());
    // Each label keeps its prefix and loses only the number, which leaves the double spaces in the
    // joined text.
    EXPECT_EQ(ReadoutAll(), "X:  Y:  W:  H: ");
    EXPECT_FALSE(page->GetReadout(CScreenPropsCustom::IDC_X)->IsEnabled());

    // A click on a control selects its entry; Remove removes it.
    Click(At(50, 110));
    EXPECT_TRUE(WaitFor([&] { return ListText() == b->GetScriptConstantName(); }));
    Press(page, CScreenPropsCustom::IDC_REMOVE);
    PumpUi();
    EXPECT_EQ(ControlCount(), 1u);
    // The removed control's entry is gone and the list is back at the prompt; the other control
    // isn't selected in its place.
    EXPECT_TRUE(WaitFor([&] { return list->GetCount() == 2u && ListText() == "<Select a control>"; }));
    EXPECT_FALSE(page->GetButton(CScreenPropsCustom::IDC_REMOVE)->IsEnabled());
}

// A double click opens the control's dialog over the editor; texts edited in
// two languages and cancelled leave the screen's archive as it was, and the
// editor goes on with the restored controls.
TEST_F(ScreenEditorTest, ADoubleClickedControlsDialogCancelledLeavesTheScreenAsItWas) {
    Open();
    ASSERT_TRUE(Add(QVRect{40, 40, 160, 100}, kCtrlGroupBox));
    // A click on empty screen area, outside the group box, takes the selection away from it.
    Click(At(200, 150));
    // Laid out once, as every layout after the insert gives it its tab place.
    screen->LayoutCustomControls(QVPoint{0, 0});
    // The archive covers the whole screen, so the comparison after the cancel finds a change in
    // either language.
    const std::string before = ArchiveOf(*screen);
    sim.MouseMove(At(42, 60));
    PumpUi();
    // Without the wait, the click at (200, 150) and the first press here could count as one
    // series.
    AwayFromDoubleClick();
    std::string german;
    // The first function works the dialog while it is open; the second makes the double click that
    // opens it.
    WhileModal(
        [&] {
            auto* dlg = FindShown<CCustCtrlPropDlg>();
            ASSERT_TRUE(dlg);
            dlg->GetTextEdit(0)->SetValue("Changed");
            ChooseLanguage(dlg->GetLanguageCombo(), 1);
            PumpUi();
            // Read before it is overwritten: the German text must still be the default, untouched
            // by the change typed in English.
            german = dlg->GetTextEdit(0)->GetValue().utf8_string();
            dlg->GetTextEdit(0)->SetValue("Geaendert");
            Press(dlg, wxID_CANCEL);
        },
        [&] {
            sim.MouseDblClick();
            // The condition is never met, so this just keeps the events running for the full
            // waiting time while the dialog is opened and worked.
            return WaitFor([] { return false; });
        });
    EXPECT_EQ(german, "GroupBox");
    EXPECT_EQ(ArchiveOf(*screen), before);
    // The restored control is the one the editor now selects and moves.
    ASSERT_EQ(ControlCount(), 1u);
    Click(At(42, 60));
    // The control is fetched from the screen again, since a pointer from before the dialog may not
    // be the restored control.
    EXPECT_EQ(editor->GetSelectedControl(), Placed()[0]);
    Key(WXK_RIGHT);
    // The plain arrow moves the left edge from 40 to 41, which shows that the editor changes the
    // screen's present control.
    EXPECT_EQ(Placed()[0]->GetRect().left, 41);
}
