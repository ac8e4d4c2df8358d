// The image buttons: their drawing into memory bitmaps by probed pixels,
// and clicks, double clicks, disabling, menus and hover under a display.
#include "tests/ui/UiTestSupport.h"

#include "controls/SystemColors.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/UiEvents.h"
#include "platform/Services.h"

#include <cstring>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <memory>
#include <ostream>

using namespace qvtest;

// Colours print as their red, green and blue.
inline void PrintTo(const wxColour& c, std::ostream* os) { *os << c.GetAsString(wxC2S_HTML_SYNTAX).utf8_string(); }

namespace {

// The colours that the drawing tests expect for the button's face, shadow, dark shadow and
// highlight.
const wxColour kFace(0xD4, 0xD0, 0xC8), kShadow(0x80, 0x80, 0x80), kDark(0x40, 0x40, 0x40), kWhite(255, 255, 255);
const wxColour kRed(255, 0, 0), kBlack(0, 0, 0);

// A button whose fields the test may set.
class ProbeButton : public CThemedImageButton {
public:
    using CThemedImageButton::CThemedImageButton;
    // Gives tests the live fields, so states such as hot can be set without moving the pointer.
    CImageButtonFields& F() { return m_f; }
    // What TrackMenu reports as the chosen command; wxID_NONE stands for a menu closed without a
    // choice. Set it before the click.
    int menuAnswer = wxID_NONE;
    int menusShown = 0;
    bool pressedWhileMenu = false;

protected:
    // Replaces the real popup, which would wait for a user. It also notes whether the button looks
    // pressed at the moment the menu would be open.
    int TrackMenu(wxMenu&, const wxPoint&) override {
        ++menusShown;
        pressedWhileMenu = IsDrawnPressed();
        return menuAnswer;
    }
};

// The frame is not shown: Draw has the button paint itself into a bitmap, keeps the result in
// image_, and At then reads single pixels from it. Each Draw replaces the previous picture, so a
// probe always refers to the latest one.
class ImageButtonDrawTest : public UiTest {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "Buttons");
        // The size matches the 60x24 bitmap, so pixel (59,23) is the button's bottom right corner.
        // The empty label keeps text out of the probed pixels.
        button_ = new CImageButton(frame_, 100, "", kBsPushButton, wxPoint(0, 0), wxSize(60, 24));
    }
    void TearDown() override {
        // Buttons the tests create on the frame are its children and go with it.
        frame_->Destroy();
        UiTest::TearDown();
    }
    // Draws the button into a fresh 60x24 bitmap.
    void Draw(CImageButton* b, bool selected = false, bool focused = false, bool disabled = false) {
        bitmap_ = wxBitmap(60, 24, 24);
        wxMemoryDC dc(bitmap_);
        // Blue is not among the colours the tests expect, so a pixel the button left unpainted
        // shows up as a mismatch.
        dc.SetBackground(wxBrush(wxColour(0, 0, 255)));
        dc.Clear();
        b->DrawItem(dc, wxRect(0, 0, 60, 24), selected, focused, disabled);
        // The bitmap has to be released from the context before it is converted.
        dc.SelectObject(wxNullBitmap);
        image_ = bitmap_.ConvertToImage();
    }
    // Needs a Draw first; x runs from 0 to 59 and y from 0 to 23.
    wxColour At(int x, int y) const { return wxColour(image_.GetRed(x, y), image_.GetGreen(x, y), image_.GetBlue(x, y)); }
    // Makes a one-colour bitmap and releases it from its context, so the caller can select or
    // convert it at once.
    static wxBitmap Solid(int w, int h, const wxColour& c) {
        wxBitmap b(w, h, 24);
        wxMemoryDC dc(b);
        dc.SetBackground(wxBrush(c));
        dc.Clear();
        dc.SelectObject(wxNullBitmap);
        return b;
    }

    wxFrame* frame_ = nullptr;
    CImageButton* button_ = nullptr;
    wxBitmap bitmap_;
    wxImage image_;
};

TEST_F(ImageButtonDrawTest, ThreeDBorderInEachState) {
    // Buttons start out flat, so the raised border must be switched on. The green set next is the
    // fill that the pressed case looks for.
    ASSERT_EQ(button_->SetFlat(false), kBtnOk);
    ASSERT_EQ(button_->SetColor(kBtnColorBkIn, MakeRgb(0, 200, 0)), kBtnOk);
    // The columns are the colours at three corners, just inside the bottom right border, and in
    // the middle.
    struct {
        bool selected, focused;
        wxColour topLeft, topRight, bottomRight, inner, middle;
    } cases[] = {
        // raised: highlight, dark shadow at the far edges, shadow inside them
        {false, false, kWhite, kDark, kDark, kShadow, kFace},
        // pressed: a shadow frame, hot fill
        {true, false, kShadow, kShadow, kShadow, wxColour(0, 200, 0), wxColour(0, 200, 0)},
        // focused: the black frame outside the raised border
        {false, true, kBlack, kBlack, kBlack, kShadow, kFace},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        Draw(button_, c.selected, c.focused);
        EXPECT_EQ(At(0, 0), c.topLeft);
        EXPECT_EQ(At(59, 0), c.topRight);
        EXPECT_EQ(At(59, 23), c.bottomRight);
        // The shadow line one pixel inside the dark one (one more inside the frame).
        EXPECT_EQ(At(c.focused ? 57 : 58, c.focused ? 21 : 22), c.inner);
        // The focus frame takes the outermost ring and pushes the border in by one: dark shadow at
        // (58,22), shadow at (57,21).
        if (c.focused) {
            EXPECT_EQ(At(58, 22), kDark);
        }
        EXPECT_EQ(At(30, 12), c.middle);
    }
}

TEST_F(ImageButtonDrawTest, MnemonicMarksAreNotDrawn) {
    // Serves as the reference picture. Where it sits in the frame does not matter, as Draw always
    // paints at the bitmap's origin.
    auto* plain = new CImageButton(frame_, 101, "Add", kBsPushButton, wxPoint(0, 30), wxSize(60, 24));
    Draw(plain);
    const wxImage expected = image_;
    for (const char* label : {"&Add", "A&dd"}) {
        SCOPED_TRACE(label);
        button_->SetLabel(label);
        Draw(button_);
        // Compares all 60 * 24 pixels at three bytes each, so even an underline below the marked
        // letter would count as a difference.
        EXPECT_EQ(std::memcmp(image_.GetData(), expected.GetData(), 60 * 24 * 3), 0);
    }
    // A doubled ampersand stands for a real one, so the text and therefore the picture differ.
    button_->SetLabel("A&&dd");
    Draw(button_);
    EXPECT_NE(std::memcmp(image_.GetData(), expected.GetData(), 60 * 24 * 3), 0);
}

TEST_F(ImageButtonDrawTest, DefaultButtonHasABlackFrameOnlyWhenNotFlat) {
    auto* def = new CImageButton(frame_, 101, "", kBsDefPushButton, wxPoint(0, 30), wxSize(60, 24));
    EXPECT_TRUE(def->GetDefault());
    Draw(def);  // flat by default: no frame, no border
    EXPECT_EQ(At(0, 0), kFace);
    def->SetFlat(false);
    Draw(def);
    EXPECT_EQ(At(0, 0), kBlack);
    // The black frame takes the outer pixel, so the raised border's highlight starts at (1,1) and
    // its dark shadow ends at (58,22).
    EXPECT_EQ(At(1, 1), kWhite);
    EXPECT_EQ(At(58, 22), kDark);
}

TEST_F(ImageButtonDrawTest, FlatBorderOnlyWhenHotOrPressed) {
    auto* b = new ProbeButton(frame_, 102, "", kBsPushButton, wxPoint(0, 0), wxSize(60, 24));
    b->F().m_bDrawBorder = true;
    // A hot button looks raised, with white at the top left and shadow at the bottom right.
    // Pressing swaps the two, hot or not, and with the border turned off neither state draws one.
    struct {
        bool hot, selected, border;
        wxColour topLeft, bottomRight;
    } cases[] = {
        {false, false, true, kFace, kFace},
        {true, false, true, kWhite, kShadow},
        {true, true, true, kShadow, kWhite},
        {false, true, true, kShadow, kWhite},
        {true, false, false, kFace, kFace},
        {true, true, false, kFace, kFace},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        b->F().m_bMouseOnButton = c.hot;
        b->F().m_bDrawBorder = c.border;
        Draw(b, c.selected);
        EXPECT_EQ(At(0, 0), c.topLeft);
        EXPECT_EQ(At(59, 23), c.bottomRight);
        EXPECT_EQ(At(30, 12), kFace);
    }
}

TEST_F(ImageButtonDrawTest, BitmapCentredMovesWhenPressedAndShowsTheBackgroundWhereTransparent) {
    // 4x4 red with a magenta top-left pixel, centred in 60x24 at (28,10).
    wxBitmap picture = Solid(4, 4, kRed);
    {
        // The inner block ends the context's life before the picture is used. The single magenta
        // pixel matches the transparent colour passed to SetBitmaps.
        wxMemoryDC dc(picture);
        dc.SetPen(wxPen(wxColour(255, 0, 255)));
        dc.DrawPoint(0, 0);
        dc.SelectObject(wxNullBitmap);
    }
    ASSERT_EQ(button_->SetBitmaps(picture, MakeRgb(255, 0, 255)), kBtnOk);
    ASSERT_EQ(button_->SetColor(kBtnColorBkIn, MakeRgb(0, 200, 0)), kBtnOk);
    // Centring gives (60 - 4) / 2 = 28 and (24 - 4) / 2 = 10, so the picture covers x 28 to 31 and
    // y 10 to 13. (32,14) is the first pixel past its corner.
    Draw(button_);
    EXPECT_EQ(At(28, 10), kFace);  // transparent pixel
    EXPECT_EQ(At(29, 10), kRed);
    EXPECT_EQ(At(31, 13), kRed);
    EXPECT_EQ(At(32, 14), kFace);
    // By default pressing moves the picture by (1,1), to x 29 to 32 and y 11 to 14. (29,10) is
    // then outside it and shows the pressed fill, while (32,14) is now inside.
    Draw(button_, true);
    EXPECT_EQ(At(29, 10), wxColour(0, 200, 0));
    EXPECT_EQ(At(30, 11), kRed);
    EXPECT_EQ(At(32, 14), kRed);
    // Pressed style 1 moves by (0, 2).
    ASSERT_EQ(button_->SetPressedStyle(1), kBtnOk);
    Draw(button_, true);
    // With the move of (0,2) the rows are 12 to 15 and the columns are unchanged, so (29,11) lies
    // just above the picture.
    EXPECT_EQ(At(29, 12), kRed);
    EXPECT_EQ(At(29, 11), wxColour(0, 200, 0));
    // In check-box mode the picture does not move.
    auto* check = new CImageButton(frame_, 103, "", kBsAutoCheckBox, wxPoint(0, 30), wxSize(60, 24));
    ASSERT_EQ(check->SetBitmaps(picture, MakeRgb(255, 0, 255)), kBtnOk);
    Draw(check, true);
    // Had the picture moved by (1,1), this pixel would show the background and (32,14) would be
    // red.
    EXPECT_EQ(At(29, 10), kRed);
    EXPECT_EQ(At(32, 14), wxColour(0xD4, 0xD0, 0xC8));
}

TEST_F(ImageButtonDrawTest, DisabledBitmapIsEmbossed) {
    // Solid black without transparent pixels, so the whole 4x4 square is embossed and its edges
    // fall on known pixels.
    ASSERT_EQ(button_->SetBitmaps(Solid(4, 4, kBlack), MakeRgb(255, 0, 255)), kBtnOk);
    Draw(button_, false, false, true);
    // The shadow-coloured copy stays at the picture's usual place, x 28 to 31 and y 10 to 13. It
    // covers the white copy where they overlap, which leaves white along the right and bottom
    // edges.
    EXPECT_EQ(At(28, 10), kShadow);
    EXPECT_EQ(At(31, 13), kShadow);
    EXPECT_EQ(At(32, 14), kWhite);  // the highlight one pixel right and down
    EXPECT_EQ(At(32, 10), kFace);   // nothing above the highlight's first row
    EXPECT_EQ(At(27, 10), kFace);
}

TEST_F(ImageButtonDrawTest, GreyCopyIsTheSecondIconAndHotShowsTheFirst) {
    wxIcon red;
    red.CopyFromBitmap(Solid(4, 4, kRed));
    auto* b = new ProbeButton(frame_, 104, "", kBsPushButton, wxPoint(0, 0), wxSize(60, 24));
    // No second icon is passed; the last argument asks for a grey copy of the first to take its
    // place.
    ASSERT_EQ(b->SetIcon(red, wxNullIcon, true), kBtnOk);
    Draw(b);
    // Pure red turns into its brightness: 0.299 * 255 is about 76, the same in all three channels.
    EXPECT_EQ(At(29, 11), wxColour(76, 76, 76));
    // Hot is set through the field, so the coloured first icon is drawn without a real pointer.
    b->F().m_bMouseOnButton = true;
    Draw(b);
    EXPECT_EQ(At(29, 11), kRed);
    // Disabled icons are embossed as well.
    b->F().m_bMouseOnButton = false;
    Draw(b, false, false, true);
    EXPECT_EQ(At(28, 10), kShadow);
    EXPECT_EQ(At(32, 14), kWhite);
}

TEST_F(ImageButtonDrawTest, TransparentModeUsesTheParentPictureOrColour) {
    frame_->SetBackgroundColour(wxColour(10, 20, 30));
    button_->DrawTransparent();
    Draw(button_);
    EXPECT_EQ(At(0, 0), wxColour(10, 20, 30));
    EXPECT_EQ(At(30, 12), wxColour(10, 20, 30));
    // Drawing in transparent mode without a parent picture has left the button with a stored copy
    // of the background.
    EXPECT_TRUE(button_->HasBackgroundCapture());
    const wxBitmap parent = Solid(200, 200, wxColour(90, 80, 70));
    button_->SetParentBackground(&parent);
    // Handing over a parent picture drops the stored copy, so the next drawing takes its pixels
    // from the picture.
    EXPECT_FALSE(button_->HasBackgroundCapture());
    Draw(button_);
    EXPECT_EQ(At(30, 12), wxColour(90, 80, 70));
    // The button lives until TearDown but `parent` ends with this test, so the pointer is taken
    // back while the bitmap still exists.
    button_->SetParentBackground(nullptr);
}

TEST_F(ImageButtonDrawTest, SetBkCopiesFromTheCallersContextOnlyInTransparentMode) {
    // SetBk copies from the button's own position in the given context. The rectangle painted
    // below lies at exactly that spot, so a copy from elsewhere would bring in white.
    button_->Move(10, 5);
    wxBitmap source = Solid(100, 100, kWhite);
    wxMemoryDC dc(source);
    // Without a pen the rectangle has no outline, and its corner pixels have the brush colour too.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(1, 2, 3)));
    dc.DrawRectangle(10, 5, 60, 24);
    // The context is valid here; the call is refused because the button is not yet in transparent
    // mode.
    EXPECT_EQ(button_->SetBk(&dc), kBtnBadParam);
    button_->DrawTransparent();
    EXPECT_EQ(button_->SetBk(nullptr), kBtnBadParam);
    EXPECT_EQ(button_->SetBk(&dc), kBtnOk);
    // The context can let go of its bitmap before the button is drawn, since SetBk has already
    // made its copy.
    dc.SelectObject(wxNullBitmap);
    Draw(button_);
    EXPECT_EQ(At(0, 0), wxColour(1, 2, 3));
    EXPECT_EQ(At(59, 23), wxColour(1, 2, 3));
}

TEST_F(ImageButtonDrawTest, PictureSettersFailCleanly) {
    EXPECT_EQ(button_->SetBitmaps(655, MakeRgb(255, 0, 255)), kBtnOk);
    // A failed load also removes the picture set just before, which the plain face in the middle
    // confirms.
    EXPECT_EQ(button_->SetBitmaps(99999, MakeRgb(255, 0, 255)), kBtnInvalidResource);
    Draw(button_);
    EXPECT_EQ(At(30, 12), kFace);  // no picture left
    // The first picture exists and the second does not; one missing picture is enough for the call
    // to fail.
    EXPECT_EQ(button_->SetBitmaps(655, 0xFF00FF, 99998, 0), kBtnInvalidResource);
    EXPECT_EQ(button_->SetIcon(99999, CImageButton::kGrayIcon), kBtnInvalidResource);
    EXPECT_EQ(button_->SetIcon(655, CImageButton::kGrayIcon), kBtnOk);
    // 0 means no icon and counts as success, unlike a number that cannot be loaded. The cursor
    // calls below follow the same rule.
    EXPECT_EQ(button_->SetIcon(0), kBtnOk);
    EXPECT_EQ(button_->SetBtnCursor(99999), kBtnInvalidResource);
    // After the failed load the button has no cursor at all.
    EXPECT_FALSE(button_->GetBtnCursor().IsOk());
    EXPECT_EQ(button_->SetBtnCursor(150), kBtnOk);
    EXPECT_TRUE(button_->GetBtnCursor().IsOk());
    EXPECT_EQ(button_->SetBtnCursor(0), kBtnOk);
    EXPECT_FALSE(button_->GetBtnCursor().IsOk());
    EXPECT_EQ(button_->SetAlign(4), kBtnInvalidAlign);
    // The refused value is not stored; the alignment stays at 0.
    EXPECT_EQ(button_->Fields().m_byAlign, 0);
    // SizeToContent takes the first picture's size, margins 0.
    ASSERT_EQ(button_->SetBitmaps(655, MakeRgb(255, 0, 255)), kBtnOk);
    // The 60x24 button shrinks to the 16x16 picture because no margin is added.
    EXPECT_EQ(button_->SizeToContent(), kBtnOk);
    EXPECT_EQ(button_->GetSize(), wxSize(16, 16));
    EXPECT_EQ(button_->Fields().m_nXMargin, 0);
}

TEST_F(ImageButtonDrawTest, OurArtHasThePartsSizesAndHotSpots) {
    const wxBitmap dots = LoadUiBitmap(655);
    ASSERT_TRUE(dots.IsOk());
    EXPECT_EQ(dots.GetSize(), wxSize(16, 16));
    // Red 255 with green 0 at the corner fits the colour the other tests pass as transparent.
    EXPECT_EQ(dots.ConvertToImage().GetRed(0, 0), 255);  // the transparent colour FF00FF
    EXPECT_EQ(dots.ConvertToImage().GetGreen(0, 0), 0);
    for (int id : {150, 296}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(LoadUiCursor(id).IsOk());
    }
    wxImage hand;
    // The file is read as an image here because wxImage keeps a cursor's hot spot in its options,
    // where the test can read it.
    ASSERT_TRUE(hand.LoadFile(std::string(QV_BIN_DIR) + "/ui/150.cur", wxBITMAP_TYPE_CUR));
    EXPECT_EQ(hand.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X), 7);
    EXPECT_EQ(hand.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y), 1);
}

// ---- under a display ---------------------------------------------------------

class ImageButtonClickTest : public ButtonPanelTest {
protected:
    // A negative dx aims at the middle of the window; otherwise dx counts pixels from its left
    // edge. The click is a real one, so the window must be on screen first.
    void ClickOn(wxWindow* w, int dx = -1, bool twice = false) {
        wxUIActionSimulator sim;
        const wxRect r = w->GetScreenRect();
        sim.MouseMove(dx < 0 ? r.x + r.width / 2 : r.x + dx, r.y + r.height / 2);
        // The button should have handled the pointer's arrival before the press comes.
        PumpUi();
        if (twice) sim.MouseDblClick();
        else sim.MouseClick();
    }
};

TEST_F(ImageButtonClickTest, CheckBoxModeTogglesAndDrawsPressedWhileChecked) {
    auto* b = new CImageButton(panel_, 200, "Check", kBsAutoCheckBox, wxPoint(10, 10), wxSize(80, 26));
    ShowAll();
    ClickOn(b);
    // Simulated input arrives through the event queue, so the state is checked after the click has
    // been counted.
    ASSERT_TRUE(WaitFor([&] { return clicks_ == 1; }));
    EXPECT_EQ(lastId_, 200);
    EXPECT_TRUE(b->GetCheck());
    // A checked button keeps its pressed look after the mouse button is released, until the next
    // click clears both.
    EXPECT_TRUE(b->IsDrawnPressed());
    ClickOn(b);
    ASSERT_TRUE(WaitFor([&] { return clicks_ == 2; }));
    EXPECT_FALSE(b->GetCheck());
    EXPECT_FALSE(b->IsDrawnPressed());
    // BM_SETCHECK with 2 checks it.
    b->SendSetCheck(2);
    EXPECT_TRUE(b->GetCheck());
}

TEST_F(ImageButtonClickTest, ADoubleClickGivesTwoClicks) {
    auto* b = new CImageButton(panel_, 201, "Twice", kBsPushButton, wxPoint(10, 10), wxSize(80, 26));
    ShowAll();
    ClickOn(b, -1, true);
    EXPECT_TRUE(WaitFor([&] { return clicks_ == 2; }));
    // Handles what is still queued, so that a surplus third click would be counted before the
    // final check.
    PumpUi();
    EXPECT_EQ(clicks_, 2);
}

TEST_F(ImageButtonClickTest, DisablingTheFocusedButtonMovesTheFocusAndDropsTheDefaultLook) {
    // The focus goes to the control after the button, not back to the
    // parent's first one.
    new wxButton(panel_, 209, "First", wxPoint(10, 10));
    // The order of creation gives the tab order: First, this button, then Next. That makes Next
    // the control the focus should reach.
    auto* b = new CImageButton(panel_, 202, "Default", kBsDefPushButton, wxPoint(10, 50), wxSize(80, 26));
    auto* next = new wxButton(panel_, 203, "Next", wxPoint(10, 90));
    ShowAll();
    b->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == b; }));
    EXPECT_TRUE(b->GetDefault());
    EXPECT_EQ(b->GetDialogCode(), kDlgcDefPushButton);
    b->Enable(false);
    // The focus may move some time after Enable returns, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == next; }))
        << "focus on " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetLabel().utf8_string() : "nothing");
    // Being the default button and the dialog code that reports it have to change together.
    EXPECT_FALSE(b->GetDefault());
    EXPECT_EQ(b->GetDialogCode(), kDlgcUndefPushButton);
}

TEST_F(ImageButtonClickTest, MenuButtonPostsTheChosenCommandToItsOwner) {
    auto* b = new ProbeButton(panel_, 204, "Menu", kBsPushButton, wxPoint(10, 10), wxSize(80, 26));
    auto* menu = new wxMenu;
    menu->Append(5001, "First");
    menu->Append(5002, "Second");
    // The second argument is the owner: the chosen command goes to the frame, not to the button's
    // parent panel.
    ASSERT_EQ(b->SetMenu(menu, frame_), kBtnOk);
    std::vector<int> commands;
    frame_->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { commands.push_back(e.GetId()); });
    int callbacks = 0;
    uintptr_t callbackMenu = 0;
    intptr_t callbackValue = 0;
    // The panel receives this message when the menu is about to be used, with the menu's address
    // in one parameter and the caller's own value, 77, in the other.
    BindWindowMessage(panel_, 1500, [&](CWindowMessageEvent& e) {
        ++callbacks;
        callbackMenu = e.GetWParam();
        callbackValue = e.GetLParam();
    });
    ASSERT_EQ(b->SetMenuCallback(panel_, 1500, 77), kBtnOk);
    ShowAll();
    // TrackMenu returns this in place of a user's choice, so it must be set before the click.
    b->menuAnswer = 5002;
    ClickOn(b);
    // A button with a menu still reports an ordinary click as well.
    ASSERT_TRUE(WaitFor([&] { return clicks_ == 1; }));
    EXPECT_EQ(b->menusShown, 1);
    EXPECT_TRUE(b->pressedWhileMenu);
    // The pressed look recorded inside TrackMenu was temporary; once the menu is gone the button
    // no longer counts it as showing.
    EXPECT_FALSE(b->IsMenuShowing());
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(callbackMenu, reinterpret_cast<uintptr_t>(menu));
    EXPECT_EQ(callbackValue, 77);
    // Posted, not sent: it arrives once the queue runs.
    EXPECT_TRUE(WaitFor([&] { return commands.size() == 1; }));
    EXPECT_EQ(commands, std::vector<int>{5002});
    // Nothing chosen: nothing posted.
    b->menuAnswer = wxID_NONE;
    ClickOn(b);
    ASSERT_TRUE(WaitFor([&] { return clicks_ == 2; }));
    // Gives a wrongly posted command the chance to arrive before the count is checked.
    PumpUi();
    EXPECT_EQ(commands.size(), 1u);
}

TEST_F(ImageButtonClickTest, UrlOpensThroughTheShellAndHoverFollowsThePointer) {
    qv::platform::RecordingServices rec;
    // Puts the recorder in place of the platform services, so the click leaves an entry in `rec`
    // and no browser is started. It must be declared after `rec`, which it points to.
    qv::platform::ScopedServices scope(&rec);
    auto* b = new CImageButton(panel_, 205, "Site", kBsPushButton, wxPoint(10, 10), wxSize(80, 26));
    // A place for the pointer to go that is well clear of the tested button.
    auto* away = new wxButton(panel_, 206, "Away", wxPoint(150, 100));
    b->SetURL("https://example.org/");
    b->SetTooltipText("Visit");
    EXPECT_TRUE(b->HasTooltipTool());
    ShowAll();
    ClickOn(b);
    ASSERT_TRUE(WaitFor([&] { return clicks_ == 1; }));
    ASSERT_EQ(rec.shellOpens.size(), 1u);
    EXPECT_EQ(rec.shellOpens[0], (std::pair<std::string, std::string>("open", "https://example.org/")));
    // The pointer still rests on the button after the click, so the hover state should be on
    // without a further move.
    EXPECT_TRUE(WaitFor([&] { return b->IsMouseOver(); }));
    wxUIActionSimulator sim;
    const wxRect r = away->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    // Leaving is noticed through events as well, so the test waits for the state to clear.
    EXPECT_TRUE(WaitFor([&] { return !b->IsMouseOver(); }));
}

} // namespace
