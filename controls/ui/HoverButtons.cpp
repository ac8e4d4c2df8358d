/*
 * Draws two kinds of button: one made purely of state pictures, and one that adds a colour swatch
 * and arrow to the image button. The picture button moves between its states on mouse events,
 * while a timer started by the first motion polls for the pointer leaving. Each state change
 * repaints the control, layering the parent's background and the state's picture. The colour
 * button lets its base class draw first, paints over that, and opens the colour dialog when
 * clicked.
 */
#include "controls/ui/HoverButtons.h"

#include "controls/ui/UiHelpers.h"
#include "controls/ui/WxDrawing.h"

#include <wx/colordlg.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include <algorithm>
#include <cstring>

// ---- hover bitmap button -----------------------------------------------------------

CHoverBitmapButton::CHoverBitmapButton(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE), m_timer(this, kHoverTimer) {
    // wxBufferedPaintDC relies on this style. Together with the empty erase handler it keeps the
    // area from being cleared before each paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_hand = LoadUiCursor(kHandCursor);
    if (m_hand.IsOk()) SetCursor(m_hand);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxBufferedPaintDC dc(this);  // drawn off screen, copied at the end
        PaintTo(dc);
    });
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_MOTION, &CHoverBitmapButton::OnMotion, this);
    Bind(wxEVT_TIMER, &CHoverBitmapButton::OnTimer, this, kHoverTimer);
    Bind(wxEVT_LEFT_DOWN, &CHoverBitmapButton::OnLeftDown, this);
    // The second press of a fast pair arrives as a double click instead of a button down; without
    // this binding it would not show as pressed.
    Bind(wxEVT_LEFT_DCLICK, &CHoverBitmapButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CHoverBitmapButton::OnLeftUp, this);
}

CHoverBitmapButton::~CHoverBitmapButton() { m_timer.Stop(); }

void CHoverBitmapButton::SetState(int state) {
    m_nState = state;
    // wxNullCursor brings back the default cursor, so a disabled button does not show the hand.
    SetCursor(state == kStateDisabled || !m_hand.IsOk() ? wxNullCursor : m_hand);
    Refresh();
}

bool CHoverBitmapButton::PointerOver() const {
    return GetScreenRect().Contains(wxGetMousePosition());
}

void CHoverBitmapButton::OnMotion(wxMouseEvent& e) {
    e.Skip();
    // Only the normal state reacts, so further motion over a hot button does not restart the
    // timer, and a disabled button never turns hot.
    if (m_nState != kStateNormal) return;
    SetState(kStateHot);
    m_timer.Start(kHoverPeriodMs);
}

void CHoverBitmapButton::OnTimer(wxTimerEvent&) {
    // The pointer is compared in screen coordinates, so leaving is noticed even when no mouse
    // event reaches this window.
    if (!PointerOver()) {
        m_timer.Stop();
        SetState(kStateNormal);
        return;
    }
    // Covers a pointer that comes onto the button with the left button already held, where no
    // press event arrives here.
    if (wxGetMouseState().LeftIsDown() && m_nState != kStatePressed) SetState(kStatePressed);
}

void CHoverBitmapButton::OnLeftDown(wxMouseEvent&) {
    // No default handling: the button takes no focus.
    if (m_nState == kStatePressed || m_nState == kStateDisabled) return;
    SetState(kStatePressed);
}

void CHoverBitmapButton::OnLeftUp(wxMouseEvent&) {
    if (m_nState == kStateDisabled) return;
    // The state is reset before the event goes out, so a handler that sets another state, such as
    // disabled, has the last word. A release outside the button sends no event.
    SetState(kStateNormal);
    if (!PointerOver()) return;
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

// Runs once, at the first paint, and the result is kept. The owner must therefore set
// m_pOwnerBackground before that, in the parent's client coordinates. A button at 10,20 sized 30
// by 15 takes the rectangle 10,20 to 40,35.
void CHoverBitmapButton::CaptureBackground() {
    const wxRect r = GetRect();
    if (m_pOwnerBackground && !m_pOwnerBackground->IsEmpty()) {
        if (m_imgBackground.CopyFrom(*m_pOwnerBackground) == CImageObject::kOk &&
            m_imgBackground.Crop(ImageRect{r.x, r.y, r.x + r.width, r.y + r.height}) == CImageObject::kOk)
            return;
        m_imgBackground.Clear();
    }
    // The parent's pixels cannot be read here: its background colour.
    const wxColour bk = GetParent() ? GetParent()->GetBackgroundColour() : *wxWHITE;
    if (m_imgBackground.Create(uint32_t(std::max(1, r.width)), uint32_t(std::max(1, r.height)), 24) !=
        CImageObject::kOk)
        return;
    uint8_t* bits = m_imgBackground.GetBits();
    for (uint32_t y = 0; y < m_imgBackground.GetHeight(); ++y) {
        // Rows are stepped by GetRowBytes, as a row may be longer than three bytes per pixel. The
        // bytes within a pixel go blue, green, red.
        uint8_t* row = bits + size_t(y) * m_imgBackground.GetRowBytes();
        for (uint32_t x = 0; x < m_imgBackground.GetWidth(); ++x) {
            row[3 * x] = bk.Blue();
            row[3 * x + 1] = bk.Green();
            row[3 * x + 2] = bk.Red();
        }
    }
}

void CHoverBitmapButton::PaintTo(wxDC& dc) {
    if (!m_imgNormal.IsEmpty()) {
        const wxSize want(int(m_imgNormal.GetWidth()), int(m_imgNormal.GetHeight()));
        // The size follows the normal picture and must be settled before CaptureBackground, which
        // cuts out a piece of exactly the control's rectangle.
        if (GetSize() != want) SetSize(want);
    }
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : *wxWHITE));
    dc.Clear();
    if (m_imgBackground.IsEmpty()) CaptureBackground();
    if (!m_imgBackground.IsEmpty()) dc.DrawBitmap(wxBitmap(ImageObjectToWxImage(m_imgBackground)), 0, 0, false);
    const CImageObject* pictures[4] = {&m_imgNormal, &m_imgHot, &m_imgPressed, &m_imgDisabled};
    // The array order matches the state values 0 to 3, and other values are clamped to the nearest
    // end. If that state's picture is empty, only the background shows.
    const CImageObject& p = *pictures[std::clamp(m_nState, 0, 3)];
    if (!p.IsEmpty()) {
        const wxImage image = ImageObjectToWxImage(p);
        if (image.IsOk()) dc.DrawBitmap(wxBitmap(image), 0, 0, true);
    }
}

// ---- sample colour button ------------------------------------------------------------

CSampleColorButton::CSampleColorButton(wxWindow* parent, int id, const std::string& caption, const wxPoint& pos,
                                       const wxSize& size)
    : CImageButton(parent, id, caption, kBsPushButton, pos, size) {
    SetFlat(false, false);
}

void CSampleColorButton::SetColor(const wxColour& colour) {
    m_colour = colour;
    Refresh();
}

namespace {
constexpr int kSwatchWidth = 16, kSwatchHeight = 12, kSwatchLeft = 5;
}

// The swatch is centred on the height: with an item 24 high its top is (24 - 16) / 2 + 2 = 6,
// leaving 6 pixels above and below its 12. When pressed, it moves one pixel right and down with
// the text.
void CSampleColorButton::DrawItem(wxDC& dc, const wxRect& item, bool selected, bool focused, bool disabled) {
    CImageButton::DrawItem(dc, item, selected, focused, disabled);
    const bool pressed = IsDrawnPressed() || selected;
    const int dx = pressed ? 1 : 0;
    // The swatch at the picture offsets.
    const int top = item.y + (item.height - 16) / 2 + 2;
    dc.SetPen(disabled ? wxPen(wxColour(0x80, 0x80, 0x80)) : *wxBLACK_PEN);
    dc.SetBrush(disabled ? *wxTRANSPARENT_BRUSH : wxBrush(m_colour));
    dc.DrawRectangle(item.x + kSwatchLeft + dx, top + dx, kSwatchWidth, kSwatchHeight);
    // The arrow.
    const BtnRect r{item.x, item.y, item.x + item.width, item.y + item.height};
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    for (const ArrowRun& run : SampleArrowRuns(r, m_nArrowStyle != 0, pressed))
        dc.DrawRectangle(run.x, run.y, run.length, 1);
}

void CSampleColorButton::DrawTheText(wxDC& dc, const std::string& text, const wxRect& caption, bool pressed,
                                     bool disabled) {
    dc.SetFont(GetFont());
    // A fixed sample is measured instead of the caption, so the text sits at the same height
    // whatever letters it holds.
    const int textHeight = dc.GetTextExtent("ABC123").y;
    const int dx = pressed ? 1 : 0;
    // The text starts 16 + 10 + 5 = 31 pixels in, clear of the swatch.
    const int x = caption.x + kSwatchWidth + 10 + kSwatchLeft + dx;
    const int y = caption.y + (caption.height - textHeight) / 2 + 1 + dx;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (disabled) {
        dc.SetTextForeground(wxColour(255, 255, 255));
        // A white copy one pixel down and right, under the grey text, gives the engraved look of a
        // disabled caption.
        dc.DrawText(ToWx(text), x + 1, y + 1);
        dc.SetTextForeground(wxColour(0x80, 0x80, 0x80));
    } else {
        dc.SetTextForeground(*wxBLACK);
    }
    dc.DrawText(ToWx(text), x, y);
}

void CSampleColorButton::OnClicked() {
    wxColour colour = m_colour;
    // Works on a copy, so a cancelled dialog leaves the colour as it was. ChooseColour is virtual,
    // so a derived class can ask in another way.
    if (ChooseColour(colour)) SetColor(colour);
}

bool CSampleColorButton::ChooseColour(wxColour& colour) {
    wxColourData data;
    data.SetColour(colour);
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() != wxID_OK) return false;
    colour = dialog.GetColourData().GetColour();
    return true;
}
