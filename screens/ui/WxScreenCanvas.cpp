/*
 * Paints the screen model's rectangles, lines, pictures and text onto a wx device context. Edges,
 * focus dots and mnemonic underlines all go through FillRect, which treats right and bottom as
 * outside the rectangle. The selected font, text colour and transparency are kept here as well as
 * set on the device context, because DrawText measures with the kept font and sets the colours and
 * background mode again before it draws. The setters return the previous value so that a caller
 * can put it back.
 */
#include "screens/ui/WxScreenCanvas.h"

#include <wx/dcmemory.h>

#include "controls/ui/WxDrawing.h"
#include "core/ImageFileLoader.h"
#include "platform/Services.h"
#include "screens/TextExtentHelper.h"

#include <wx/bitmap.h>

#include <algorithm>

namespace {
constexpr uint32_t kDtVCenter = 0x4;
} // namespace

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
wxColour WxColourOf(uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t ColorOfWx(const wxColour& c) {
    return static_cast<uint32_t>(c.Red()) | (static_cast<uint32_t>(c.Green()) << 8) |
           (static_cast<uint32_t>(c.Blue()) << 16);
}

CWxScreenCanvas::CWxScreenCanvas(wxDC& dc) : m_dc(dc) {}

void CWxScreenCanvas::FillRect(const QVRect& r, uint32_t color) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    m_dc.SetPen(*wxTRANSPARENT_PEN);
    m_dc.SetBrush(wxBrush(WxColourOf(color)));
    m_dc.DrawRectangle(r.left, r.top, r.Width(), r.Height());
}

// The start pixel is always part of a horizontal or vertical span, whichever way it runs: from x 2
// to 6 fills pixels 2 to 5, while from 6 to 2 fills 3 to 6. Equal points draw nothing.
void CWxScreenCanvas::DrawLine(QVPoint from, QVPoint to, uint32_t color) {
    // The end point is left out.
    if (from.y == to.y) {
        if (from.x < to.x) FillRect({from.x, from.y, to.x, from.y + 1}, color);
        else if (from.x > to.x) FillRect({to.x + 1, from.y, from.x + 1, from.y + 1}, color);
    } else if (from.x == to.x) {
        if (from.y < to.y) FillRect({from.x, from.y, from.x + 1, to.y}, color);
        else FillRect({from.x, to.y + 1, from.x + 1, from.y + 1}, color);
    } else {
        m_dc.SetPen(wxPen(WxColourOf(color), 1));
        m_dc.DrawLine(from.x, from.y, to.x, to.y);
    }
}

bool CWxScreenCanvas::CopyArea(const QVRect& from, QVPoint to) {
    auto* memory = dynamic_cast<wxMemoryDC*>(&m_dc);
    if (!memory || from.Width() <= 0 || from.Height() <= 0) return false;
    const wxBitmap& picture = memory->GetSelectedBitmap();
    // The whole source must lie inside the selected bitmap; a rectangle reaching over an edge is
    // refused, not cut down.
    if (!picture.IsOk() || from.left < 0 || from.top < 0 || from.right > picture.GetWidth() ||
        from.bottom > picture.GetHeight())
        return false;
    return m_dc.Blit(to.x, to.y, from.Width(), from.Height(), &m_dc, from.left, from.top);
}

void CWxScreenCanvas::FrameRect(const QVRect& r, uint32_t color) { Draw3dRect(r, color, color); }

// The top and left spans stop one pixel short, so the top right and bottom left corners take the
// second colour. For 0,0,10,10 the top edge covers x 0 to 8 and the right edge fills x 9 over the
// full height.
void CWxScreenCanvas::Draw3dRect(const QVRect& r, uint32_t tl, uint32_t br) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    FillRect({r.left, r.top, r.right - 1, r.top + 1}, tl);
    FillRect({r.left, r.top, r.left + 1, r.bottom - 1}, tl);
    FillRect({r.right - 1, r.top, r.right, r.bottom}, br);
    FillRect({r.left, r.bottom - 1, r.right, r.bottom}, br);
}

// Every second pixel is filled in the current text colour. Nothing is inverted, so drawing it a
// second time doesn't remove it.
void CWxScreenCanvas::DrawFocusRect(const QVRect& r) {
    for (int32_t x = r.left; x < r.right; x += 2) {
        FillRect({x, r.top, x + 1, r.top + 1}, m_textColor);
        FillRect({x, r.bottom - 1, x + 1, r.bottom}, m_textColor);
    }
    for (int32_t y = r.top; y < r.bottom; y += 2) {
        FillRect({r.left, y, r.left + 1, y + 1}, m_textColor);
        FillRect({r.right - 1, y, r.right, y + 1}, m_textColor);
    }
}

void CWxScreenCanvas::DrawPicture(const CImageFileLoader& picture, QVPoint at) {
    if (!picture.IsLoaded()) return;
    const wxImage image = ImageObjectToWxImage(picture.GetImage());
    if (!image.IsOk()) return;
    m_dc.DrawBitmap(wxBitmap(image), at.x, at.y, image.HasAlpha());
}

// Only the pointer is kept, so the font object must stay alive for as long as it is selected.
const CQXFontObject* CWxScreenCanvas::SelectFont(const CQXFontObject* font) {
    const CQXFontObject* old = m_font;
    m_font = font;
    auto* wx = dynamic_cast<const CWxFontObject*>(font);
    if (wx && wx->HasFont()) m_dc.SetFont(wx->GetFont());
    return old;
}

uint32_t CWxScreenCanvas::SetTextColor(uint32_t color) {
    const uint32_t old = m_textColor;
    m_textColor = color;
    m_dc.SetTextForeground(WxColourOf(color));
    return old;
}

bool CWxScreenCanvas::SetTransparent(bool transparent) {
    const bool old = m_transparent;
    m_transparent = transparent;
    m_dc.SetBackgroundMode(transparent ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
    return old;
}

int32_t CWxScreenCanvas::MeasureLine(const std::string& line) {
    wxCoord w = 0, h = 0;
    m_dc.GetTextExtent(wxString::FromUTF8(line), &w, &h);
    return w;
}

void CWxScreenCanvas::DrawText(const std::string& text, const QVRect& rect, uint32_t flags) {
    IFontServices* fonts = qv::platform::GetServices().Fonts();
    if (!fonts || text.empty()) return;
    const QXLogFont font = m_font && m_font->HasFont() ? m_font->GetLogFont() : fonts->GetDefaultGuiFont();
    const WrappedText wrapped = WrapScreenText(*fonts, font, text, rect.Width(), flags);
    int32_t y = rect.top;
    // Spare height is halved above the line: a rectangle with top 10 and height 30 and a line
    // height of 12 give y = 10 + 18 / 2 = 19.
    if ((flags & kDtSingleLine) && (flags & kDtVCenter)) y = rect.top + (rect.Height() - wrapped.lineHeight) / 2;
    m_dc.SetTextForeground(WxColourOf(m_textColor));
    m_dc.SetTextBackground(WxColourOf(m_backColor));
    m_dc.SetBackgroundMode(m_transparent ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
    m_dc.SetClippingRegion(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    for (const WrappedTextLine& line : wrapped.lines) {
        int32_t mnemonic = -1;
        std::string shown = line.text;
        // Stripping the prefix also yields the index of the marked character, which stays -1 when
        // there is none, so no underline is drawn.
        if (!(flags & kDtNoPrefix)) shown = StripMnemonicPrefix(line.text, &mnemonic);
        // Tabs are spaces here; the width measured above placed the line.
        std::replace(shown.begin(), shown.end(), '\t', ' ');
        int32_t x = rect.left;
        if (flags & kDtCenter) x = rect.left + (rect.Width() - line.width) / 2;
        else if (flags & kDtRight) x = rect.right - line.width;
        const wxString s = wxString::FromUTF8(shown);
        m_dc.DrawText(s, x, y);
        if (mnemonic >= 0 && static_cast<size_t>(mnemonic) < s.length()) {
            wxCoord before = 0, width = 0, h = 0, descent = 0;
            m_dc.GetTextExtent(s.Left(static_cast<size_t>(mnemonic)), &before, &h);
            m_dc.GetTextExtent(s.Mid(static_cast<size_t>(mnemonic), 1), &width, &h, &descent);
            // Line height less descent is the baseline, and the underline goes one pixel below it:
            // y 10, height 16 and descent 3 give row 24. The width of the text before the mnemonic
            // gives its left end.
            const int32_t under = y + h - descent + 1;
            FillRect({x + before, under, x + before + width, under + 1}, m_textColor);
        }
        y += wrapped.lineHeight;
    }
    m_dc.DestroyClippingRegion();
}
