/*
 * Draws a push button by hand and turns mouse, Space and Enter input into one click routine. The
 * setters change m_f or the stored pictures and ask for a repaint; painting then reads that state
 * back through DrawItem, which layers background, border, picture, caption and focus mark. Each
 * accepted input path ends in RunClick, which performs the button's own action before sending
 * wxEVT_BUTTON. Held, menu-open and hover states live in separate flags, so each input handler
 * must clear what it set. The themed subclass swaps in theme drawing and wider hover tracking but
 * keeps the rest.
 */
#include "controls/ui/ImageButton.h"

#include "controls/SystemColors.h"
#include "controls/UxThemeLibrary.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/UiEvents.h"
#include "platform/Services.h"

#include <wx/anybutton.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {

wxColour ToColour(uint32_t c) { return wxColour(RedOf(c), GreenOf(c), BlueOf(c)); }
wxColour SysColour(int index) { return ToColour(GetSystemColor(index)); }

// Empty sizes are dropped here, so callers can pass computed lengths such as width - 1 without
// checking them. The transparent pen keeps the rectangle to exactly w by h pixels of brush colour.
void Fill(wxDC& dc, int x, int y, int w, int h, const wxColour& colour) {
    if (w <= 0 || h <= 0) return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x, y, w, h);
}

// One-pixel frame inside the rectangle.
void Frame(wxDC& dc, const wxRect& r, const wxColour& colour) {
    Fill(dc, r.x, r.y, r.width, 1, colour);
    Fill(dc, r.x, r.GetBottom(), r.width, 1, colour);
    Fill(dc, r.x, r.y, 1, r.height, colour);
    Fill(dc, r.GetRight(), r.y, 1, r.height, colour);
}

// Top and left in the first colour, bottom and right in the second.
void Draw3dRect(wxDC& dc, const wxRect& r, const wxColour& topLeft, const wxColour& bottomRight) {
    // The top and left lines stop one pixel short, so the top-right and bottom-left corners belong
    // to the second colour. For a 10 by 5 rectangle at 0,0 the top covers x 0 to 8 and the left y
    // 0 to 3, while the right and bottom lines run full length.
    Fill(dc, r.x, r.y, r.width - 1, 1, topLeft);
    Fill(dc, r.x, r.y, 1, r.height - 1, topLeft);
    Fill(dc, r.GetRight(), r.y, 1, r.height, bottomRight);
    Fill(dc, r.x, r.GetBottom(), r.width, 1, bottomRight);
}

// Alt or Ctrl with Enter is left to other handlers; Shift+Enter still counts as Enter.
bool IsEnterKey(const wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    return (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !e.AltDown() && !e.ControlDown();
}

// BtnRect holds edges, with right and bottom one past the last pixel: a wxRect at 10,20 of size 30
// by 5 becomes 10,20,40,25. wxRect::GetRight() would give 39, so the two must not be mixed.
BtnRect ToBtn(const wxRect& r) { return BtnRect{r.x, r.y, r.x + r.width, r.y + r.height}; }
wxRect ToWxRect(const BtnRect& r) { return wxRect(r.left, r.top, r.Width(), r.Height()); }

// A picture's pixels composed on white, with its mask or alpha.
wxImage OnWhite(const wxBitmap& bitmap) {
    wxBitmap composed(bitmap.GetWidth(), bitmap.GetHeight(), 24);
    wxMemoryDC dc(composed);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.DrawBitmap(bitmap, 0, 0, true);
    // The bitmap has to leave the memory context before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    return composed.ConvertToImage();
}

// The embossed look of a disabled picture: its non-white pixels in the
// highlight colour one pixel right and down, then in the shadow colour.
void DrawEmbossed(wxDC& dc, const wxBitmap& bitmap, int x, int y) {
    const wxImage image = OnWhite(bitmap);
    const int w = image.GetWidth(), h = image.GetHeight();
    // One byte per pixel, row by row: 1 for ink, 0 for pure white. Since transparent areas were
    // composed on white, they count as no ink, but so do white pixels inside the picture itself.
    std::vector<uint8_t> ink(size_t(w) * size_t(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            ink[size_t(j) * w + i] =
                !(image.GetRed(i, j) == 255 && image.GetGreen(i, j) == 255 && image.GetBlue(i, j) == 255);
    // The result is read as one column and one row larger than the input, to hold the shifted
    // highlight: a 16 by 16 picture gives 17 by 17, so its rows are w + 1 bytes apart.
    const std::vector<uint8_t> out = EmbossInk(ink, w, h);
    const uint32_t hi = GetSystemColor(kSysColorButtonHighlight), sh = GetSystemColor(kSysColorButtonShadow);
    wxImage look(w + 1, h + 1);
    look.SetMaskColour(255, 0, 255);
    for (int j = 0; j <= h; ++j)
        for (int i = 0; i <= w; ++i) {
            const uint8_t v = out[size_t(j) * (w + 1) + i];
            // Pixels that are neither shadow nor highlight get the mask colour set above, which
            // leaves the button's background visible there.
            const uint32_t c = v == kEmbossShadow ? sh : v == kEmbossHighlight ? hi : MakeRgb(255, 0, 255);
            look.SetRGB(i, j, RedOf(c), GreenOf(c), BlueOf(c));
        }
    dc.DrawBitmap(wxBitmap(look), x, y, true);
}

// A grey copy: every pixel that is not pure black turns grey.
wxIcon GrayCopy(const wxIcon& icon) {
    wxBitmap bitmap;
    bitmap.CopyFromIcon(icon);
    wxImage image = bitmap.ConvertToImage();
    for (int j = 0; j < image.GetHeight(); ++j)
        for (int i = 0; i < image.GetWidth(); ++i) {
            const uint32_t g = GrayPixel(MakeRgb(image.GetRed(i, j), image.GetGreen(i, j), image.GetBlue(i, j)));
            image.SetRGB(i, j, RedOf(g), GreenOf(g), BlueOf(g));
        }
    wxIcon gray;
    gray.CopyFromBitmap(wxBitmap(image));
    return gray;
}

} // namespace

CImageButton::CImageButton(wxWindow* parent, int id, const std::string& caption, uint32_t templateStyle,
                           const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS) {
    SetLabel(ToWx(caption));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The template style must be taken in before m_bIsDefault is read just below.
    m_f.Subclass(templateStyle);
    if (auto* tlw = wxDynamicCast(wxGetTopLevelParent(parent), wxTopLevelWindow)) {
        if (m_f.m_bIsDefault) tlw->SetDefaultItem(this);
        // wx's own Enter handling clicks only a wxButton. The binding goes
        // with this button when it is destroyed.
        tlw->Bind(wxEVT_CHAR_HOOK, &CImageButton::OnTopLevelCharHook, this);
    }
    // Comes after the label and m_f are set, because DoGetBestSize uses both to fill in a default
    // size.
    SetInitialSize(size);

    Bind(wxEVT_PAINT, &CImageButton::OnPaint, this);
    // Swallowing the erase event goes with wxBG_STYLE_PAINT: OnPaint covers the whole client area,
    // so a separate erase would only flicker.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_LEFT_DOWN, &CImageButton::OnLeftDown, this);
    // A double click is taken as a second press.
    Bind(wxEVT_LEFT_DCLICK, &CImageButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CImageButton::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CImageButton::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) { OnMouseLeaveHover(e); });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CImageButton::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &CImageButton::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CImageButton::OnKeyUp, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        Refresh();
        e.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        // Losing the focus also drops the hot look; the next mouse move over the button brings it
        // back.
        CancelHover();
        Refresh();
        e.Skip();
    });
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& e) {
        // The captured background may hold the parent's old colour, so it is dropped and the next
        // transparent paint captures it anew. This also discards a capture made through SetBk.
        m_bkCapture = wxBitmap();
        m_f.SetDefaultColors();
        Refresh();
        e.Skip();
    });
}

CImageButton::~CImageButton() {
    // A window must not be destroyed while it still holds the mouse capture.
    if (HasCapture()) ReleaseMouse();
    FreeResources();
}

// Clears icons and bitmaps together. Both picture setters call it first, so a button holds one
// kind at most.
void CImageButton::FreeResources(bool) {
    for (Picture& p : m_icons) p = Picture();
    for (Picture& p : m_bitmaps) p = Picture();
}

void CImageButton::Repaint(bool repaint) {
    if (repaint) Refresh();
}

// The old pictures go before the new ones are checked, so a failed call leaves the button without
// a picture rather than with the previous one. Only the first icon is required; an invalid second
// one just leaves its slot empty.
int CImageButton::SetIcon(const wxIcon& icon1, const wxIcon& icon2, bool grayCopyOfFirst) {
    FreeResources();
    if (!icon1.IsOk()) {
        Refresh();
        return kBtnOk;
    }
    m_icons[0].bitmap.CopyFromIcon(icon1);
    m_icons[0].width = icon1.GetWidth();
    m_icons[0].height = icon1.GetHeight();
    if (m_icons[0].width <= 0 || m_icons[0].height <= 0) {
        FreeResources();
        return kBtnInvalidResource;
    }
    wxIcon second = grayCopyOfFirst ? GrayCopy(icon1) : icon2;
    if (second.IsOk()) {
        m_icons[1].bitmap.CopyFromIcon(second);
        m_icons[1].width = second.GetWidth();
        m_icons[1].height = second.GetHeight();
        if (m_icons[1].width <= 0 || m_icons[1].height <= 0) {
            FreeResources();
            return kBtnInvalidResource;
        }
    }
    Refresh();
    return kBtnOk;
}

int CImageButton::SetIcon(int id1, int id2) {
    if (id1 == 0) return SetIcon(wxNullIcon);
    const wxIcon icon1 = LoadUiIcon(id1);
    if (!icon1.IsOk()) {
        FreeResources();
        Refresh();
        return kBtnInvalidResource;
    }
    // The grey copy is asked for by a special id, which must be tested before id2 is used as a
    // resource number.
    if (id2 == kGrayIcon) return SetIcon(icon1, wxNullIcon, true);
    // A second icon that fails to load is not an error here: the button keeps the first one alone.
    // The bitmap overload treats that case as a failure.
    const wxIcon icon2 = id2 != 0 ? LoadUiIcon(id2) : wxNullIcon;
    return SetIcon(icon1, icon2);
}

int CImageButton::SetBitmaps(const wxBitmap& bitmap1, uint32_t transparent1, const wxBitmap& bitmap2,
                             uint32_t transparent2) {
    FreeResources();
    if (!bitmap1.IsOk()) {
        Refresh();
        return kBtnOk;
    }
    const wxBitmap* given[2] = {&bitmap1, &bitmap2};
    const uint32_t colours[2] = {transparent1, transparent2};
    // Both slots go through the same steps. When the second fails, the first is already stored, so
    // each error exit frees everything and no half pair remains.
    for (int i = 0; i < 2; ++i) {
        if (!given[i]->IsOk()) continue;
        Picture& p = m_bitmaps[i];
        p.width = given[i]->GetWidth();
        p.height = given[i]->GetHeight();
        if (p.width <= 0 || p.height <= 0) {
            FreeResources();
            return kBtnInvalidResource;
        }
        // Our own copy, masked where the transparent colour is.
        wxImage image = given[i]->ConvertToImage();
        if (!image.IsOk()) {
            FreeResources();
            return kBtnFailedMask;
        }
        if (image.HasAlpha()) image.ConvertAlphaToMask();
        wxBitmap copy(image);
        auto* mask = new wxMask;
        if (!mask->Create(copy, ToColour(colours[i]))) {
            // Until SetMask takes it over, the mask belongs to this function and has to be deleted
            // by hand on failure.
            delete mask;
            FreeResources();
            return kBtnFailedMask;
        }
        copy.SetMask(mask);
        p.bitmap = copy;
    }
    Refresh();
    return kBtnOk;
}

int CImageButton::SetBitmaps(int id1, uint32_t transparent1, int id2, uint32_t transparent2) {
    if (id1 == 0) return SetBitmaps(wxNullBitmap, transparent1);
    const wxBitmap bitmap1 = LoadUiBitmap(id1);
    if (!bitmap1.IsOk()) {
        FreeResources();
        Refresh();
        return kBtnInvalidResource;
    }
    const wxBitmap bitmap2 = id2 != 0 ? LoadUiBitmap(id2) : wxNullBitmap;
    // Checked here because the overload below takes an invalid second bitmap to mean that none was
    // given, and would report success.
    if (id2 != 0 && !bitmap2.IsOk()) {
        FreeResources();
        Refresh();
        return kBtnInvalidResource;
    }
    return SetBitmaps(bitmap1, transparent1, bitmap2, transparent2);
}

int CImageButton::SetFlat(bool flat, bool repaint) {
    m_f.m_bIsFlat = flat;
    Repaint(repaint);
    return kBtnOk;
}

// A rejected value changes nothing on screen, so the repaint depends on the result.
// SetPressedStyle, SetColor and OffsetColor follow the same pattern.
int CImageButton::SetAlign(int align, bool repaint) {
    const int result = m_f.SetAlign(align);
    if (result == kBtnOk) Repaint(repaint);
    return result;
}

int CImageButton::SetPressedStyle(int style, bool repaint) {
    const int result = m_f.SetPressedStyle(style);
    if (result == kBtnOk) Repaint(repaint);
    return result;
}

int CImageButton::SetCheck(bool check, bool repaint) {
    const int result = m_f.SetCheck(check);
    // The repaint depends on the button being a check box, not on the result of the call.
    if (m_f.m_bIsCheckBox) Repaint(repaint);
    return result;
}

int CImageButton::SetDefaultColors(bool repaint) {
    m_f.SetDefaultColors();
    Repaint(repaint);
    return kBtnOk;
}

int CImageButton::SetColor(int index, uint32_t colour, bool repaint) {
    const int result = m_f.SetColor(index, colour);
    if (result == kBtnOk) Repaint(repaint);
    return result;
}

int CImageButton::OffsetColor(int index, int shade, bool repaint) {
    const int result = m_f.OffsetColor(index, shade);
    if (result == kBtnOk) Repaint(repaint);
    return result;
}

// Needs no repaint: IsTrackedOver reads the flag at the next mouse move.
int CImageButton::SetAlwaysTrack(bool always) {
    m_f.m_bAlwaysTrack = always;
    return kBtnOk;
}

int CImageButton::SetBtnCursor(int cursorId, bool repaint) {
    // The old cursor is removed before the new one loads, so both id 0 and a failed load leave the
    // button with the inherited cursor.
    m_hCursor = wxCursor();
    SetCursor(wxNullCursor);
    if (cursorId == 0) return kBtnOk;
    m_hCursor = LoadUiCursor(cursorId);
    if (!m_hCursor.IsOk()) {
        m_hCursor = wxCursor();
        return kBtnInvalidResource;
    }
    SetCursor(m_hCursor);
    Repaint(repaint);
    return kBtnOk;
}

int CImageButton::DrawBorder(bool draw, bool repaint) {
    m_f.m_bDrawBorder = draw;
    Repaint(repaint);
    return kBtnOk;
}

int CImageButton::SetDrawFlatFocus(bool draw, bool repaint) {
    m_f.m_bDrawFlatFocus = draw;
    Repaint(repaint);
    return kBtnOk;
}

void CImageButton::SetTooltipText(const char* text, bool activate) {
    if (!text) return;
    m_bHasTool = true;
    // The text is kept apart from the toolkit's tooltip, so ActivateTooltip can take the tooltip
    // away and later put the same text back.
    m_toolText = text;
    ActivateTooltip(activate);
}

void CImageButton::ActivateTooltip(bool activate) {
    if (!m_bHasTool) return;
    if (activate) SetToolTip(ToWx(m_toolText));
    else UnsetToolTip();
}

int CImageButton::DrawTransparent(bool repaint) {
    m_f.m_bDrawTransparent = true;
    // Drops any earlier capture, so DrawItem builds a fresh one at the next paint. A caller who
    // wants to supply the background through SetBk must do so after this call.
    m_bkCapture = wxBitmap();
    Repaint(repaint);
    return kBtnOk;
}

int CImageButton::SetBk(wxDC* dc) {
    if (!m_f.m_bDrawTransparent || !dc) return kBtnBadParam;
    const wxRect r = GetRect();  // in the parent's client coordinates
    // A bitmap cannot have a zero side, so an empty button still gets one pixel. DrawItem then
    // finds a valid capture and does not make its own.
    m_bkCapture = wxBitmap(std::max(1, r.width), std::max(1, r.height), 24);
    wxMemoryDC mem(m_bkCapture);
    mem.Blit(0, 0, r.width, r.height, dc, r.x, r.y);
    mem.SelectObject(wxNullBitmap);
    return kBtnOk;
}

void CImageButton::SetParentBackground(const wxBitmap* picture) {
    // Only the pointer is kept, so the picture must outlive its use by this button. No repaint is
    // asked for; the new background shows at the next paint.
    m_parentBackground = picture;
    m_bkCapture = wxBitmap();
}

int CImageButton::SetURL(const char* url) {
    m_f.SetURL(url);
    return kBtnOk;
}

int CImageButton::SetMenu(wxMenu* menu, wxWindow* owner, bool repaint) {
    // Takes ownership and deletes the previous menu. Passing the menu already held would delete it
    // and leave a dangling pointer, so each call needs a different menu or null.
    m_menu.reset(menu);
    m_menuOwner = menu ? owner : nullptr;
    Repaint(repaint);
    return kBtnOk;
}

int CImageButton::SetMenuCallback(wxWindow* window, uint32_t message, intptr_t value) {
    // Only stored here; OnClicked uses the three values, and a null window means that no message
    // is sent.
    m_callbackWindow = window;
    m_callbackMessage = message;
    m_callbackValue = value;
    return kBtnOk;
}

int CImageButton::SizeToContent() {
    // The margins are cleared even when there is no picture; only the resize depends on one. The
    // size comes from the first picture, and the caption is not counted.
    m_f.m_nXMargin = 0;
    m_f.m_nYMargin = 0;
    const Picture* p = m_icons[0].bitmap.IsOk() ? &m_icons[0] : m_bitmaps[0].bitmap.IsOk() ? &m_bitmaps[0] : nullptr;
    if (!p) return kBtnOk;
    SetSize(p->width, p->height);
    return kBtnOk;
}

void CImageButton::SendSetCheck(uintptr_t state) {
    m_f.OnSetCheck(state);
    Refresh();
}

void CImageButton::SendSetStyle(uint32_t style, bool repaint) {
    m_f.OnSetStyle(style);
    Repaint(repaint);
}

bool CImageButton::Enable(bool enable) {
    // Read before the base call, because disabling a window can move the focus away from it.
    const bool hadFocus = wxWindow::FindFocus() == this;
    const bool changed = wxControl::Enable(enable);
    if (!enable) {
        if (hadFocus && GetParent()) FocusNextControl();
        // The default look is not given back when the button is enabled again.
        m_f.m_bIsDefault = false;
        CancelHover();
        if (m_bSelected) {
            // Ends a press in progress, so that a later mouse or Space release finds nothing
            // selected and does not click.
            m_bSelected = false;
            if (HasCapture()) ReleaseMouse();
        }
    }
    Refresh();
    return changed;
}

void CImageButton::FocusNextControl() {
    // The step starts from this button by name, never from wherever the
    // toolkit has put the focus once the button went disabled: the next
    // sibling in tab order that takes the focus, wrapping to the first.
    const wxWindowList& siblings = GetParent()->GetChildren();
    // The walk wraps once and stops on returning to this button. With siblings A, B, C and this
    // button as C it tries A, then B; an only child ends the loop at once and the focus stays
    // where it is.
    wxWindowList::compatibility_iterator self = siblings.Find(this);
    if (!self) return;
    for (auto node = self->GetNext() ? self->GetNext() : siblings.GetFirst(); node && node != self;
         node = node->GetNext() ? node->GetNext() : siblings.GetFirst()) {
        wxWindow* sibling = node->GetData();
        if (!sibling->IsTopLevel() && sibling->IsShown() && sibling->IsEnabled() &&
            sibling->CanAcceptFocusFromKeyboard()) {
            sibling->SetFocus();
            return;
        }
    }
}

bool CImageButton::IsDrawnPressed() const { return m_f.IsDrawnPressed(m_bSelected, m_bMenuPushed); }

// ---- input -------------------------------------------------------------------

void CImageButton::OnLeftDown(wxMouseEvent&) {
    if (!IsEnabled()) return;
    SetFocus();
    // With the capture held, moves and the release arrive even outside the button, which OnMotion
    // and OnLeftUp rely on.
    if (!HasCapture()) CaptureMouse();
    m_bSelected = true;
    Refresh();
}

void CImageButton::OnLeftUp(wxMouseEvent& e) {
    // Saved first, since the flag is cleared before the click runs. A release counts only if the
    // press was still active and the pointer is inside, so dragging off and letting go cancels the
    // click.
    const bool wasSelected = m_bSelected;
    if (HasCapture()) ReleaseMouse();
    m_bSelected = false;
    Refresh();
    if (wasSelected && GetClientRect().Contains(e.GetPosition())) RunClick();
}

void CImageButton::OnMotion(wxMouseEvent& e) {
    if (HasCapture()) {
        // While the mouse is held, the pressed look follows the pointer: it lifts on leaving and
        // returns on coming back in, and the press itself stays alive through the capture.
        const bool inside = GetClientRect().Contains(e.GetPosition());
        if (inside != m_bSelected) {
            m_bSelected = inside;
            Refresh();
        }
    }
    OnMouseMoveHover(e);
}

void CImageButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The toolkit has already taken the capture away, so it must not be released here; only the
    // press is dropped, without a click.
    m_bSelected = false;
    Refresh();
}

void CImageButton::OnKeyDown(wxKeyEvent& e) {
    // Enter on the focused button clicks it, as it would any push button.
    if (IsEnterKey(e) && IsEnabled()) {
        RunClick();
        return;
    }
    if (e.GetKeyCode() == WXK_SPACE && IsEnabled()) {
        // Space acts on release, in OnKeyUp. Key repeat sends more key-down events while it is
        // held, and this test keeps them from repainting each time.
        if (!m_bSelected) {
            m_bSelected = true;
            Refresh();
        }
        return;
    }
    e.Skip();
}

bool CImageButton::TakesEnterItself(const wxWindow* focus) {
    if (!focus) return false;
    // Image buttons are created with wxWANTS_CHARS, so a focused one answers true here and handles
    // Enter in OnKeyDown. Without that, the default button would be clicked in its place.
    if (focus->HasFlag(wxWANTS_CHARS) || dynamic_cast<const wxAnyButton*>(focus)) return true;
    // HasFlag with two combined styles is true when either one is set.
    if (dynamic_cast<const wxTextCtrl*>(focus)) return focus->HasFlag(wxTE_MULTILINE | wxTE_PROCESS_ENTER);
    if (dynamic_cast<const wxComboBox*>(focus)) return focus->HasFlag(wxTE_PROCESS_ENTER);
    return false;
}

void CImageButton::OnTopLevelCharHook(wxKeyEvent& e) {
    // Skipped up front so that each early return lets the key travel on; only the path that clicks
    // takes this back, which keeps the focused control from seeing the same Enter.
    e.Skip();
    if (!IsEnterKey(e)) return;
    auto* tlw = wxDynamicCast(wxGetTopLevelParent(this), wxTopLevelWindow);
    // The hook stays bound for the button's whole life, so being the default item is checked at
    // each key. If several image buttons share the window, just the current default one acts.
    if (!tlw || tlw->GetDefaultItem() != this || !IsEnabled() || !IsShownOnScreen()) return;
    if (TakesEnterItself(wxWindow::FindFocus())) return;
    e.Skip(false);
    RunClick();
}

void CImageButton::OnKeyUp(wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_SPACE && m_bSelected) {
        m_bSelected = false;
        Refresh();
        RunClick();
        return;
    }
    e.Skip();
}

void CImageButton::OnMouseMoveHover(wxMouseEvent& e) {
    e.Skip();
    // A drag that began elsewhere does not light the button up, while one that began on a hot
    // button goes on being tracked.
    if (e.LeftIsDown() && !m_f.m_bMouseOnButton) return;
    if (!m_f.m_bIsFlat) return;
    if (IsTrackedOver(e)) {
        if (!m_f.m_bMouseOnButton) {
            m_f.m_bMouseOnButton = true;
            Refresh();
        }
    } else {
        CancelHover();
    }
}

bool CImageButton::IsTrackedOver(const wxMouseEvent& e) const {
    // Unless tracking is forced, hover needs one of this application's windows to be active. The
    // lookup by screen point also rules out places where another window covers the button.
    const bool tracking = m_f.m_bAlwaysTrack || wxGetActiveWindow() != nullptr;
    return tracking && GetClientRect().Contains(e.GetPosition()) &&
           wxFindWindowAtPoint(ClientToScreen(e.GetPosition())) == this;
}

void CImageButton::OnMouseLeaveHover(wxMouseEvent& e) {
    e.Skip();
    CancelHover();
}

void CImageButton::CancelHover() {
    // Does nothing on a button that is not flat. The themed class, which also tracks hover on 3-D
    // buttons, therefore clears the flag itself.
    if (m_f.m_bIsFlat && m_f.m_bMouseOnButton) {
        m_f.m_bMouseOnButton = false;
        Refresh();
    }
}

void CImageButton::RunClick() {
    SetFocus();
    // Runs before the event is built, so the event carries the new check state: clicking an
    // unchecked box sends 1. The event follows a menu or URL action too.
    OnClicked();
    // The parent sees the click as well.
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    event.SetInt(m_f.GetCheck() ? 1 : 0);
    ProcessWindowEvent(event);
}

void CImageButton::OnClicked() {
    // One action per click, in a fixed order: a check box toggles and ignores its menu and URL,
    // and a menu takes precedence over a URL.
    if (m_f.m_bIsCheckBox) {
        m_f.m_bChecked = !m_f.m_bChecked;
        Refresh();
        return;
    }
    if (m_menu) {
        m_bMenuPushed = true;
        Refresh();
        // Forces the pressed look onto the screen now, because the popup below blocks until the
        // user has chosen.
        Update();
        if (m_callbackWindow)
            SendWindowMessage(m_callbackWindow, m_callbackMessage, reinterpret_cast<uintptr_t>(m_menu.get()),
                              m_callbackValue);
        const wxSize size = GetClientSize();
        const int command = TrackMenu(*m_menu, wxPoint(0, size.y));
        m_bMenuPushed = false;
        Refresh();
        if (command != wxID_NONE && m_menuOwner) {
            wxCommandEvent event(wxEVT_MENU, command);
            event.SetEventObject(m_menuOwner);
            // Queued rather than processed at once, so RunClick can send wxEVT_BUTTON first. The
            // queue takes ownership of the clone.
            wxQueueEvent(m_menuOwner->GetEventHandler(), event.Clone());
        }
        return;
    }
    const std::string url = m_f.GetURL();
    if (!url.empty()) qv::platform::GetServices().ShellOpen(url, "open");
}

int CImageButton::TrackMenu(wxMenu& menu, const wxPoint& clientPoint) {
    return GetPopupMenuSelectionFromUser(menu, clientPoint);
}

// ---- drawing -------------------------------------------------------------------

wxSize CImageButton::DoGetBestSize() const {
    wxClientDC dc(const_cast<CImageButton*>(this));
    dc.SetFont(GetFont());
    wxCoord w = 0, h = 0;
    const wxString label = wxControl::RemoveMnemonics(GetLabel());
    if (!label.empty()) dc.GetMultiLineTextExtent(label, &w, &h);
    int pw = 0, ph = 0;
    for (const Picture* p : {&m_icons[0], &m_bitmaps[0]})
        if (p->bitmap.IsOk()) {
            pw = p->width;
            ph = p->height;
            break;
        }
    // Picture and caption are counted side by side, with a floor of 75 by 23. With zero margins, a
    // 40 by 15 caption and a 16 by 16 icon need 68 by 24, which gives 75 by 24.
    return wxSize(std::max(75, w + pw + 2 * m_f.m_nXMargin + 12), std::max(23, std::max(h, ph) + 8));
}

void CImageButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DrawButton(dc);
}

void CImageButton::DrawButton(wxDC& dc) {
    DrawItem(dc, wxRect(GetClientSize()), m_bSelected, wxWindow::FindFocus() == this, !IsEnabled());
}

void CImageButton::CaptureBackground(const wxRect& item) {
    m_bkCapture = wxBitmap(std::max(1, item.width), std::max(1, item.height), 24);
    wxMemoryDC mem(m_bkCapture);
    const wxRect inParent = GetRect();
    if (m_parentBackground && m_parentBackground->IsOk()) {
        // The fill comes first, for the parts of the button that the parent's picture does not
        // reach.
        mem.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : *wxWHITE));
        mem.Clear();
        // The picture is shifted by the button's position: for a button at 40,10 it is drawn at
        // -40,-10, so its pixel 40,10 lands in the capture's top-left corner.
        mem.DrawBitmap(*m_parentBackground, -inParent.x, -inParent.y, false);
    } else {
        mem.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : *wxWHITE));
        mem.Clear();
    }
    mem.SelectObject(wxNullBitmap);
}

void CImageButton::DrawItem(wxDC& dc, const wxRect& item, bool selected, bool focused, bool disabled) {
    // The three state fields are set before any drawing, because the background, border, text and
    // theme steps read them instead of taking parameters.
    m_bIsPressed = m_f.IsDrawnPressed(selected, m_bMenuPushed);
    m_bIsFocused = focused;
    m_bIsDisabled = disabled;

    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The frame of a focused or default 3-D button stays outside the border.
    wxRect bordered = item;
    if (m_f.m_bDrawTransparent) {
        if (!m_bkCapture.IsOk()) CaptureBackground(item);
        dc.DrawBitmap(m_bkCapture, item.x, item.y, false);
    } else {
        // May shrink the rectangle, and the border below then uses the smaller one. Transparent
        // mode skips this call, so its border keeps the full size and no black frame is drawn.
        OnDrawBackground(dc, bordered);
    }
    OnDrawBorder(dc, bordered);

    // The "&" marks of a mnemonic are not drawn ("&&" is one "&").
    const std::string caption = FromWx(wxControl::RemoveMnemonics(GetLabel()));
    // Starts as the whole item. The picture step writes back the space it leaves, so the picture
    // must be drawn before the text.
    wxRect captionRect = item;
    const bool hasCaption = !caption.empty();
    if (m_icons[0].bitmap.IsOk()) {
        DrawTheIcon(dc, hasCaption, item, captionRect, m_bIsPressed, m_bIsDisabled);
    } else if (m_bitmaps[0].bitmap.IsOk()) {
        dc.SetTextBackground(*wxWHITE);
        DrawTheBitmap(dc, hasCaption, item, captionRect, m_bIsPressed, m_bIsDisabled);
    }
    if (hasCaption) DrawTheText(dc, caption, captionRect, m_bIsPressed, m_bIsDisabled);

    if ((!m_f.m_bIsFlat || m_f.m_bDrawFlatFocus) && m_bIsFocused) {
        wxRect focus = item;
        // Leaves a three-pixel gap on each side: 69 by 17 at 3,3 in a 75 by 23 button. It is drawn
        // last so that nothing covers it.
        focus.Deflate(3);
        wxRendererNative::Get().DrawFocusRect(this, dc, focus);
    }
}

void CImageButton::OnDrawBackground(wxDC& dc, wxRect& rect) {
    wxRect& r = rect;
    if (!m_f.m_bIsFlat && (m_bIsFocused || m_f.m_bIsDefault)) {
        Frame(dc, r, *wxBLACK);
        // Changes the caller's rectangle, so fill and border both sit inside the black frame: 75
        // by 23 becomes 73 by 21 at 1,1.
        r.Deflate(1);
    }
    const int index = m_f.BackgroundColorIndex(m_bIsPressed, m_bIsFocused);
    Fill(dc, r.x, r.y, r.width, r.height, ToColour(m_f.m_crColors[index]));
}

void CImageButton::OnDrawBorder(wxDC& dc, const wxRect& rect) {
    const int l = rect.x, t = rect.y, r = rect.x + rect.width, b = rect.y + rect.height;
    if (m_bIsPressed) {
        if (!m_f.m_bIsFlat) Frame(dc, rect, SysColour(kSysColorButtonShadow));
        else if (m_f.m_bDrawBorder) Draw3dRect(dc, rect, SysColour(kSysColorButtonShadow), SysColour(kSysColorButtonHighlight));
        return;
    }
    if (!m_f.m_bIsFlat) {
        const wxColour hi = SysColour(kSysColorButtonHighlight), light = SysColour(kSys3dLight),
                       dark = SysColour(kSys3dDarkShadow), shadow = SysColour(kSysColorButtonShadow);
        // Two nested rings, and the order decides the corners: the dark lines come after the light
        // ones and take over the bottom-left and top-right pixels. In a 75 by 23 rectangle at 0,0
        // the shadow row is y 21 from x 1 to 72, and the shadow column is x 73 from y 1 to 21.
        Fill(dc, l, t, 1, b - t, hi);
        Fill(dc, l, t, r - l, 1, hi);
        Fill(dc, l + 1, t + 1, 1, b - t - 1, light);
        Fill(dc, l + 1, t + 1, r - l - 1, 1, light);
        Fill(dc, l, b - 1, r - l, 1, dark);
        Fill(dc, r - 1, t, 1, b - t, dark);
        Fill(dc, l + 1, b - 2, r - l - 3, 1, shadow);
        Fill(dc, r - 2, t + 1, 1, b - t - 2, shadow);
    } else if (m_f.m_bMouseOnButton && m_f.m_bDrawBorder) {
        Draw3dRect(dc, rect, SysColour(kSysColorButtonHighlight), SysColour(kSysColorButtonShadow));
    }
}

BtnRect CImageButton::PictureRect(bool hasCaption, const wxRect& item, wxRect& caption, int w, int h,
                                  bool pressed) const {
    // Works on a copy in edge form that PrepareImageRect adjusts, then writes it back to the
    // caller's caption rectangle.
    BtnRect text = ToBtn(caption);
    const BtnRect picture =
        m_f.PrepareImageRect(hasCaption, ToBtn(item), text, w, h, pressed, ToBtn(wxRect(GetClientSize())));
    caption = ToWxRect(text);
    return picture;
}

void CImageButton::DrawTheIcon(wxDC& dc, bool hasCaption, const wxRect& item, wxRect& caption, bool pressed,
                               bool disabled) {
    const Picture& p = m_icons[m_f.PictureEntry(m_icons[1].bitmap.IsOk(), pressed)];
    // Placement uses the first icon's size even when the second is drawn, so picture and caption
    // do not jump when the images switch. DrawTheBitmap does the same.
    const BtnRect at = PictureRect(hasCaption, item, caption, m_icons[0].width, m_icons[0].height, pressed);
    if (disabled) DrawEmbossed(dc, p.bitmap, at.left, at.top);
    else dc.DrawBitmap(p.bitmap, at.left, at.top, true);
}

void CImageButton::DrawTheBitmap(wxDC& dc, bool hasCaption, const wxRect& item, wxRect& caption, bool pressed,
                                 bool disabled) {
    const Picture& p = m_bitmaps[m_f.PictureEntry(m_bitmaps[1].bitmap.IsOk(), pressed)];
    const BtnRect at = PictureRect(hasCaption, item, caption, m_bitmaps[0].width, m_bitmaps[0].height, pressed);
    if (disabled) DrawEmbossed(dc, p.bitmap, at.left, at.top);
    else dc.DrawBitmap(p.bitmap, at.left, at.top, true);
}

void CImageButton::DrawTheText(wxDC& dc, const std::string& text, const wxRect& caption, bool pressed,
                               bool disabled) {
    dc.SetFont(GetFont());
    auto measure = [&dc](const std::string& s) { return dc.GetTextExtent(ToWx(s)).x; };
    const std::vector<std::string> lines = WrapCaptionLines(text, caption.width, measure);
    const int lineHeight = dc.GetCharHeight();
    int width = 0;
    for (const std::string& line : lines) width = std::max(width, measure(line));
    // The lines are placed as one block, as wide as the widest line and as high as all of them
    // together; within it each line is centred. A 40-pixel line in a 60-pixel block starts 10
    // pixels in.
    const BtnRect at = m_f.CaptionDrawRect(ToBtn(caption), width, lineHeight * int(lines.size()), pressed);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    auto drawLines = [&](int dx, int dy) {
        int y = at.top + dy;
        for (const std::string& line : lines) {
            const int w = measure(line);
            dc.DrawText(ToWx(line), at.left + (width - w) / 2 + dx, y);
            y += lineHeight;
        }
    };
    if (disabled) {
        dc.SetTextForeground(SysColour(kSysColorButtonHighlight));
        // The highlight copy goes first, one pixel right and down, so that the shadow copy covers
        // it where they overlap. The configured text colours are not used when disabled.
        drawLines(1, 1);
        dc.SetTextForeground(SysColour(kSysColorButtonShadow));
        drawLines(0, 0);
        return;
    }
    const auto [fg, bk] = m_f.TextColorIndexes(m_bIsPressed, m_bIsFocused);
    dc.SetTextForeground(ToColour(m_f.m_crColors[fg]));
    dc.SetTextBackground(ToColour(m_f.m_crColors[bk]));
    drawLines(0, 0);
}

// ---- themed ---------------------------------------------------------------------

CThemedImageButton::CThemedImageButton(wxWindow* parent, int id, const std::string& caption,
                                       uint32_t templateStyle, const wxPoint& pos, const wxSize& size)
    : CImageButton(parent, id, caption, templateStyle, pos, size) {
    // The theme normally supplies the edge, so the button's own border starts off; SetThemeHelper
    // turns it on when there is no theme to draw with.
    m_f.m_bDrawBorder = false;
}

void CThemedImageButton::SetThemeHelper(CUxThemeLibrary* theme) {
    m_pTheme = theme;
    // Only ever turns the border on. Passing a themed helper later leaves the setting as it
    // stands.
    if (!m_pTheme || !m_pTheme->IsAppThemed()) m_f.m_bDrawBorder = true;
}

int CThemedImageButton::SetToolbarStyle(bool toolbar, bool repaint) {
    m_bToolbarStyle = toolbar;
    if (repaint) Refresh();
    return kBtnOk;
}

int CThemedImageButton::ThemedState() const {
    // Reads the state that DrawItem stored, so outside a paint it reflects the last drawing, apart
    // from the default, border and hover flags, which are current.
    return ThemedButtonState(m_f.m_bIsDefault, m_bToolbarStyle, m_f.m_bDrawBorder, m_f.m_bMouseOnButton,
                             m_bIsPressed, m_bIsDisabled, m_bIsFocused);
}

bool CThemedImageButton::IsThemed() const { return m_pTheme && m_pTheme->IsAppThemed(); }

void CThemedImageButton::OnDrawBackground(wxDC& dc, wxRect& rect) {
    if (IsThemed()) {
        HTHEME theme = m_pTheme->OpenThemeData(this, m_bToolbarStyle ? "TOOLBAR" : "BUTTON");
        if (theme) {
            const UxRect r{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
            // The parent's background goes first, since themed parts can leave transparent areas
            // such as rounded corners. The theme handle is opened and closed within each paint.
            m_pTheme->DrawThemeParentBackground(this, &dc, r);
            m_pTheme->DrawThemeBackground(theme, nullptr, &dc, 1, ThemedState(), r, nullptr);
            m_pTheme->CloseThemeData(theme);
            return;
        }
    }
    // Reached without a theme, and also when the theme data cannot be opened.
    CImageButton::OnDrawBackground(dc, rect);
}

void CThemedImageButton::OnDrawBorder(wxDC& dc, const wxRect& rect) {
    if (IsThemed()) return;
    CImageButton::OnDrawBorder(dc, rect);
}

void CThemedImageButton::OnMouseMoveHover(wxMouseEvent& e) {
    e.Skip();
    if (e.LeftIsDown() && !m_f.m_bMouseOnButton) return;
    // Same tracking as the base class but without its flat test, so 3-D buttons get a hot look as
    // well.
    if (IsTrackedOver(e)) {
        if (!m_f.m_bMouseOnButton) {
            m_f.m_bMouseOnButton = true;
            Refresh();
        }
    } else if (m_f.m_bMouseOnButton) {
        m_f.m_bMouseOnButton = false;
        Refresh();
    }
}

void CThemedImageButton::OnMouseLeaveHover(wxMouseEvent& e) {
    e.Skip();
    m_f.m_bMouseOnButton = false;
    Refresh();
    CancelHover();
}
