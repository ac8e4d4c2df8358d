/*
 * Paints the classic look of buttons, check boxes, radio buttons, group boxes, progress bars, edit
 * fields, lists and combo boxes onto a canvas, from plain look structures and without any window.
 * Positions, chunk layouts and gradient bands come from geometry helpers, and the code here turns
 * them into filled rectangles, frames and text. Painting goes from back to front, so the order of
 * the calls decides what stays visible. Rectangles exclude their right and bottom edges. A
 * progress bar can also be composed from two cached pictures, which must be built before they are
 * used.
 */
#include "screens/ui/RuntimeLookPainter.h"

#include "controls/SystemColors.h"
#include "core/QXFont.h"
#include "platform/Services.h"
#include "screens/ProgressBarGeometry.h"
#include "screens/ScreenCanvas.h"
#include "screens/SystemMetrics.h"
#include "screens/TextExtentHelper.h"
#include "screens/ui/WxScreenCanvas.h"

#include <wx/dcmemory.h>

#include <algorithm>

namespace {

constexpr uint32_t kDtVCenter = 0x4;
// As with the Win32 text flags, vertical centring takes effect only together with the single-line
// flag.
constexpr uint32_t kSingleCentred = kDtSingleLine | kDtVCenter;

// Selects the font, colour and transparent mode for the life of the object.
class TextScope {
public:
    // Each setter returns the previous value, so the initialisers both apply the new state and
    // save the old one. The destructor puts the values back in reverse order. The font passed in
    // must outlive the scope.
    TextScope(CWxScreenCanvas& dc, const CQXFontObject* font, uint32_t color)
        : m_dc(dc), m_font(dc.SelectFont(font)), m_color(dc.SetTextColor(color)), m_mode(dc.SetTransparent(true)) {}
    ~TextScope() {
        m_dc.SetTransparent(m_mode);
        m_dc.SetTextColor(m_color);
        m_dc.SelectFont(m_font);
    }
    // A copy would restore the saved state a second time, possibly over newer settings.
    TextScope(const TextScope&) = delete;
    TextScope& operator=(const TextScope&) = delete;

private:
    CWxScreenCanvas& m_dc;
    const CQXFontObject* m_font;
    uint32_t m_color;
    bool m_mode;
};

// A null or empty font is measured as the default GUI font. Without font services the width is 0.
int32_t LineWidth(const CQXFontObject* font, const std::string& text, uint32_t flags) {
    IFontServices* fonts = qv::platform::GetServices().Fonts();
    if (!fonts) return 0;
    const QXLogFont lf = font && font->HasFont() ? font->GetLogFont() : fonts->GetDefaultGuiFont();
    return MeasureScreenTextLine(*fonts, lf, text, flags);
}

// The result is at least 1. PaintClassicList relies on that, since it steps down by this height
// and would not advance on zero.
int32_t LineHeight(const CQXFontObject* font) {
    IFontServices* fonts = qv::platform::GetServices().Fonts();
    if (!fonts) return 13;
    const QXLogFont lf = font && font->HasFont() ? font->GetLogFont() : fonts->GetDefaultGuiFont();
    return std::max(1, fonts->GetLineHeight(lf));
}

// Pixel maps of the radio glyph, 12 x 12: j outer top-left, k outer
// bottom-right, l inner top-left, m inner bottom-right, n interior, i dot.
constexpr const char* kRadioMap[12] = {
    "....jjjj....", "..jjllllkk..", ".jllnnnnmmk.", ".jlnnnnnnmk.", "jlnnnnnnnnmk", "jlnnnnnnnnmk",
    "jlnnnnnnnnmk", "jlnnnnnnnnmk", ".jlnnnnnnmk.", ".kmmnnnnmmk.", "..kkmmmmkk..", "....kkkk....",
};
constexpr const char* kRadioDot[4] = {".ii.", "iiii", "iiii", ".ii."};
// The check mark, 7 x 7.
constexpr const char* kCheckMark[7] = {
    "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
};

// The canvas rectangle is half open, so adding 1 to each coordinate covers exactly one pixel.
void Pixel(CWxScreenCanvas& dc, int32_t x, int32_t y, uint32_t color) { dc.FillRect({x, y, x + 1, y + 1}, color); }

} // namespace

// The text and body colours start out equal here. They are separate fields because a screen can
// colour check box labels and group captions (body) differently from other text.
RuntimeLookColors SystemRuntimeLookColors() {
    RuntimeLookColors c;
    c.background = GetSystemColor(kSysColorWindow);
    c.text = GetSystemColor(kSysColorWindowText);
    c.body = GetSystemColor(kSysColorWindowText);
    c.face = GetSystemColor(kSysColorButtonFace);
    c.highlight = GetSystemColor(kSysColorButtonHighlight);
    c.light = GetSystemColor(kSys3dLight);
    c.shadow = GetSystemColor(kSysColorButtonShadow);
    c.darkShadow = GetSystemColor(kSys3dDarkShadow);
    c.buttonText = GetSystemColor(kSysColorButtonText);
    c.disabledText = GetSystemColor(kSysColorGrayText);
    return c;
}

// The inactive state changes just the interior and the mark. The four edge colours are the same in
// both states, dark at the top left and light at the bottom right, which makes the box look
// sunken.
CheckGlyphColors FrameControlGlyphColors(bool inactive) {
    CheckGlyphColors c;
    c.interior = GetSystemColor(inactive ? kSysColorButtonFace : kSysColorWindow);
    c.mark = GetSystemColor(inactive ? kSysColorGrayText : kSysColorWindowText);
    c.outerTopLeft = GetSystemColor(kSysColorButtonShadow);
    c.innerTopLeft = GetSystemColor(kSys3dDarkShadow);
    c.outerBottomRight = GetSystemColor(kSysColorButtonHighlight);
    c.innerBottomRight = GetSystemColor(kSys3dLight);
    return c;
}

// Uses the left edge and the vertical centre of the box, and the glyph's width for both of its
// dimensions. The top and left lines stop one pixel short, so the corners at the top right and
// bottom left belong to the bottom-right colours.
void PaintCheckGlyph(CWxScreenCanvas& dc, const QVRect& box, bool checked, const CheckGlyphColors& c) {
    const int32_t x = box.left, y = box.top + (box.Height() - kClassicGlyphs.height) / 2;
    const int32_t n = kClassicGlyphs.width;
    // The interior leaves a border of two pixels on every side for the outer and inner edge lines.
    dc.FillRect({x + 2, y + 2, x + n - 2, y + n - 2}, c.interior);
    dc.FillRect({x, y, x + n - 1, y + 1}, c.outerTopLeft);
    dc.FillRect({x, y, x + 1, y + n - 1}, c.outerTopLeft);
    dc.FillRect({x + 1, y + 1, x + n - 2, y + 2}, c.innerTopLeft);
    dc.FillRect({x + 1, y + 1, x + 2, y + n - 2}, c.innerTopLeft);
    dc.FillRect({x + n - 1, y, x + n, y + n}, c.outerBottomRight);
    dc.FillRect({x, y + n - 1, x + n, y + n}, c.outerBottomRight);
    dc.FillRect({x + n - 2, y + 1, x + n - 1, y + n - 1}, c.innerBottomRight);
    dc.FillRect({x + 1, y + n - 2, x + n - 1, y + n - 1}, c.innerBottomRight);
    if (!checked) return;
    // The mark covers columns and rows 3 to 9 of the glyph. Characters other than '#' leave the
    // interior as it is.
    for (int32_t r = 0; r < 7; ++r)
        for (int32_t col = 0; col < 7; ++col)
            if (kCheckMark[r][col] == '#') Pixel(dc, x + 3 + col, y + 3 + r, c.mark);
}

void PaintRadioGlyph(CWxScreenCanvas& dc, const QVRect& box, bool checked, const CheckGlyphColors& c) {
    const int32_t x = box.left, y = box.top + (box.Height() - 12) / 2;
    for (int32_t r = 0; r < 12; ++r) {
        for (int32_t col = 0; col < 12; ++col) {
            uint32_t color;
            switch (kRadioMap[r][col]) {
            case 'j': color = c.outerTopLeft; break;
            case 'k': color = c.outerBottomRight; break;
            case 'l': color = c.innerTopLeft; break;
            case 'm': color = c.innerBottomRight; break;
            case 'n': color = c.interior; break;
            // Continues the column loop and so skips the Pixel call. The corners outside the
            // circle keep whatever was painted behind the glyph.
            default: continue;
            }
            Pixel(dc, x + col, y + r, color);
        }
    }
    // The dot is 4 pixels wide and starts at 4, which leaves 4 on either side of the 12 pixel
    // glyph.
    if (!checked) return;
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t col = 0; col < 4; ++col)
            if (kRadioDot[r][col] == 'i') Pixel(dc, x + 4 + col, y + 4 + r, c.mark);
}

// With a themed background the caller has already painted the face and edge, so this adds just the
// caption and the focus rectangle.
void PaintPushButton(CWxScreenCanvas& dc, const QVRect& r, const PushButtonLook& look) {
    const RuntimeLookColors& c = look.colors;
    if (!look.themedBackground) dc.FillRect(r, c.face);
    const PushButtonState& s = look.state;
    QVRect label = r;
    // The pressed frame and the thin sunken edge also move the label one pixel right and down,
    // which makes the button look pushed in. The raised edges leave it in place.
    switch (look.themedBackground ? ButtonEdge::None : PushButtonEdge(s)) {
    case ButtonEdge::Raised3D:
        dc.Draw3dRect(r, c.highlight, c.darkShadow);
        // The second rectangle lies one pixel inside the first, and together they form a bevel two
        // pixels deep.
        dc.Draw3dRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, c.light, c.shadow);
        break;
    case ButtonEdge::RaisedThin: dc.Draw3dRect(r, c.highlight, c.shadow); break;
    case ButtonEdge::PressedFrame:
        dc.FrameRect(r, c.shadow);
        label = r.Offset(1, 1);
        break;
    case ButtonEdge::SunkenThin:
        dc.Draw3dRect(r, c.shadow, c.highlight);
        label = r.Offset(1, 1);
        break;
    case ButtonEdge::None: break;
    }
    {
        // The block ends the scope before the focus rectangle is drawn, so the canvas has its
        // earlier text colour and font back by then.
        TextScope text(dc, look.font, s.disabled ? c.disabledText : c.buttonText);
        dc.DrawText(look.caption, label, kSingleCentred | kDtCenter);
    }
    if (s.focused && !s.disabled) {
        // The text colour is black while the focus rectangle is drawn and is then restored. A
        // disabled button gets no focus rectangle even if it is marked as focused.
        const uint32_t old = dc.SetTextColor(0);
        dc.DrawFocusRect({r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
        dc.SetTextColor(old);
    }
}

// Draws the glyph, the label and the focus rectangle, and returns the label's rectangle. The glyph
// is left out when themedBox says that it has been painted already.
QVRect PaintCheck(CWxScreenCanvas& dc, const QVRect& client, const CheckLook& look) {
    const CheckRects rects = CheckBoxRects(client, kClassicGlyphs, look.rightToLeft);
    const RuntimeLookColors& c = look.colors;
    // The glyphs in the style's colours, or the frame control's.
    CheckGlyphColors g = FrameControlGlyphColors(look.disabled);
    // A disabled control keeps the system colours even on a screen with its own. The lists below
    // are positional and depend on the field order of CheckGlyphColors. The radio button keeps
    // shaded edges, while the check box is drawn flat from the background and text colours.
    if (look.customColors && !look.disabled) {
        if (look.radio) {
            g = {c.background, c.text, c.shadow, c.darkShadow, c.highlight, c.light};
        } else {
            g = {c.background, c.text, c.text, c.text, c.background, c.background};
        }
    }
    if (!look.themedBox) {
        if (look.radio) PaintRadioGlyph(dc, rects.glyph, look.checked, g);
        else PaintCheckGlyph(dc, rects.glyph, look.checked, g);
    }

    uint32_t color = look.customColors ? c.body : GetSystemColor(kSysColorWindowText);
    // This comes last so that the disabled colour wins over a custom one.
    if (look.disabled) color = c.disabledText;
    const uint32_t flags = kSingleCentred | (look.rightToLeft ? (kDtRight | kDtRtlReading) : 0u);
    {
        TextScope text(dc, look.font, color);
        dc.DrawText(look.label, rects.label, flags);
    }
    if (look.focused) {
        // The frame follows the text, not the whole label area, but is cut to that area when the
        // text is too long. A text 40 wide in a label of 100 gives 41, and the drawn rectangle
        // adds one pixel on each side for 43.
        const int32_t width = std::min(rects.label.Width(), LineWidth(look.font, look.label, 0) + 1);
        const int32_t h = LineHeight(look.font);
        QVRect f = rects.label;
        // Right-to-left text is set against the right edge, so the frame keeps that edge and is
        // measured leftwards.
        if (look.rightToLeft) f.left = f.right - width;
        else f.right = f.left + width;
        // Centres one line in the client height: with a height of 20 and a line of 13 the frame
        // starts (20 - 13) / 2 = 3 pixels down.
        f.top = client.top + (client.Height() - h) / 2;
        f.bottom = f.top + h;
        const uint32_t old = dc.SetTextColor(0);
        dc.DrawFocusRect({f.left - 1, f.top, f.right + 1, f.bottom + 1});
        dc.SetTextColor(old);
    }
    return rects.label;
}

// The frame is painted first and the caption is then laid over its top line. The colour in behind
// must match what surrounds the box, because it is used to erase the line under the caption.
void PaintGroupBox(CWxScreenCanvas& dc, const QVRect& r, const std::string& caption, const CQXFontObject* font,
                   const RuntimeLookColors& c, uint32_t behind) {
    const int32_t h = LineHeight(font);
    // The top line runs through the middle of the caption: with a line height of 13 it lies 6
    // pixels below the top of the rectangle.
    const int32_t top = r.top + h / 2;
    const QVRect frame{r.left, top, r.right, r.bottom};
    // Etched: a shadow frame with a highlight one a pixel inside it.
    dc.Draw3dRect({frame.left, frame.top, frame.right - 1, frame.bottom - 1}, c.shadow, c.shadow);
    dc.Draw3dRect({frame.left + 1, frame.top + 1, frame.right, frame.bottom}, c.highlight, c.highlight);
    if (caption.empty()) return;
    const int32_t width = LineWidth(font, caption, 0);
    // A caption 50 wide gives a label from 8 to 8 + 50 + 4 = 62, which leaves two pixels of gap on
    // each side of the text. A long caption is cut 8 pixels before the right edge.
    const QVRect label{r.left + 8, r.top, std::min(r.right - 8, r.left + 8 + width + 4), r.top + h};
    dc.FillRect(label, behind);
    TextScope text(dc, font, c.body);
    dc.DrawText(caption, {label.left + 2, label.top, label.right, label.bottom}, kSingleCentred);
}

namespace {

// A gradient across or along a rectangle.
void Gradient(CWxScreenCanvas& dc, const QVRect& r, bool alongX, uint32_t from, uint32_t to) {
    // The bands are offsets from the start of the rectangle, so they are added to its left or top
    // edge below.
    const int32_t length = alongX ? r.Width() : r.Height();
    for (const GradientBand& b : GradientBands(length, from, to)) {
        if (alongX) dc.FillRect({r.left + b.from, r.top, r.left + b.to, r.bottom}, b.color);
        else dc.FillRect({r.left, r.top + b.from, r.right, r.top + b.to}, b.color);
    }
}

// The shaded fill of a piece of the bar: stripes across its thickness.
void Shaded(CWxScreenCanvas& dc, const QVRect& r, bool vertical, uint32_t back, uint32_t bar) {
    // Horizontal bars are shaded across the height, vertical ones across the width.
    const int32_t t = vertical ? r.Width() : r.Height();
    const ShadedStripes s = ShadedStripesFor(t);
    int32_t at = 0;
    // Returns the next strip and moves at past it, so the calls below must stay in this order. A
    // negative length does not move the position back.
    auto piece = [&](int32_t len) -> QVRect {
        QVRect p = vertical ? QVRect{r.left + at, r.top, r.left + at + len, r.bottom}
                            : QVRect{r.left, r.top + at, r.right, r.top + at + len};
        at += std::max(0, len);
        return p;
    };
    if (s.rise > 0) Gradient(dc, piece(s.rise), vertical, back, bar);
    dc.FillRect(piece(s.solid), bar);
    // The fall is cut to the thickness that is left. If t is 9 and at is already 7, a fall of 3
    // becomes 2. The gradient runs across the bar, which is along x for a vertical one.
    if (s.fall > 0) Gradient(dc, piece(std::min(s.fall, t - at)), vertical, bar, back);
    // Thickness that the stripes did not use up is filled with the background colour, so no old
    // pixels show through.
    if (at < t) dc.FillRect(piece(t - at), back);
}

void FillPiece(CWxScreenCanvas& dc, const QVRect& r, const ProgressLook& look) {
    if (look.xpStyle) Shaded(dc, r, look.vertical, look.colors.background, look.colors.progress);
    else dc.FillRect(r, look.colors.progress);
}

// The chunks of a bar: shaded chunks after the first are copies of its
// pixels where the picture can be read back.
void FillChunks(CWxScreenCanvas& dc, const std::vector<QVRect>& chunks, const ProgressLook& look,
                size_t first = 0) {
    // Chunks before first were painted before: the first one is the model.
    const QVRect* model = first > 0 && first <= chunks.size() ? &chunks[0] : nullptr;
    for (size_t i = first; i < chunks.size(); ++i) {
        const QVRect& r = chunks[i];
        // Copying needs a model of exactly the same size, so a shorter last chunk is shaded on its
        // own. When CopyArea reports failure the chunk is painted in the normal way.
        if (look.xpStyle && model && model->Width() == r.Width() && model->Height() == r.Height() &&
            dc.CopyArea(*model, {r.left, r.top}))
            continue;
        FillPiece(dc, r, look);
        // The first chunk painted with a real area becomes the model for those after it. Empty
        // chunks are passed over because there is nothing to copy from them.
        if (!model && r.Width() > 0 && r.Height() > 0) model = &chunks[i];
    }
}

// A smooth horizontal fill with the XP look: its first column is shaded
// across the height and copied along the bar.
void FillSmoothColumns(CWxScreenCanvas& dc, const QVRect& fill, const ProgressLook& look) {
    if (fill.Width() <= 0 || fill.Height() <= 0) return;
    Shaded(dc, {fill.left, fill.top, fill.left + 1, fill.bottom}, false, look.colors.background, look.colors.progress);
    // The painted part doubles with each copy. For a width of 10 it grows 1, 2, 4, 8, 10, so four
    // copies are enough. The step never exceeds what is already painted, so the source is complete
    // and does not overlap the target.
    int32_t done = 1;
    while (done < fill.Width()) {
        const int32_t step = std::min(done, fill.Width() - done);
        if (!dc.CopyArea({fill.left, fill.top, fill.left + step, fill.bottom}, {fill.left + done, fill.top})) {
            // If the surface cannot be copied, the whole remaining width is shaded in one go,
            // which gives the same picture because the shading does not vary along the bar.
            Shaded(dc, {fill.left + done, fill.top, fill.right, fill.bottom}, false, look.colors.background,
                   look.colors.progress);
            return;
        }
        done += step;
    }
}

} // namespace

// Clears the background, frames a horizontal bar, and then fills it as one smooth piece or as
// chunks. A vertical bar gets no frame here. In chunked mode the rest is an extra piece painted
// after the chunks.
void PaintProgressBody(CWxScreenCanvas& dc, const QVRect& client, const ProgressLook& look) {
    const double fraction = ProgressFraction(look.position, look.lower, look.upper);
    const RuntimeLookColors& c = look.colors;
    if (look.vertical) {
        dc.FillRect(client, c.background);
        if (look.smooth) {
            const QVRect fill = SmoothFill(client, fraction, true, false);
            if (fill.Height() > 0) FillPiece(dc, fill, look);
        } else {
            const ChunkLayout chunks = VerticalChunks(client, fraction, look.xpStyle);
            FillChunks(dc, chunks.chunks, look);
            if (chunks.hasRest) FillPiece(dc, chunks.rest, look);
        }
    } else {
        // The frame drawn by hand: XP look rounded, else a black rectangle.
        if (look.xpStyle) {
            // The order makes the frame. The edge-coloured frame is set one pixel right and down,
            // and the black one then covers its right and bottom lines, so the edge colour stays
            // visible along the inner top and left. Giving the four corner pixels the background
            // colour afterwards rounds the outline.
            dc.FillRect(client, c.background);
            dc.FrameRect({client.left + 1, client.top + 1, client.right, client.bottom}, c.edge);
            dc.FrameRect(client, 0);
            for (QVPoint p : {QVPoint{client.left, client.top}, QVPoint{client.right - 1, client.top},
                              QVPoint{client.left, client.bottom - 1}, QVPoint{client.right - 1, client.bottom - 1}})
                dc.FillRect({p.x, p.y, p.x + 1, p.y + 1}, c.background);
        } else {
            dc.FillRect(client, c.background);
            dc.FrameRect(client, 0);
        }
        const bool inset = look.xpStyle;
        if (look.smooth) {
            const QVRect fill = SmoothFill(client, fraction, false, true);
            if (fill.Width() > 0 && look.xpStyle) FillSmoothColumns(dc, fill, look);
            else if (fill.Width() > 0) FillPiece(dc, fill, look);
        } else {
            const ChunkLayout chunks = HorizontalChunks(client, fraction, look.xpStyle, inset);
            // Without the XP look, chunks are kept two pixels away from the top and bottom, which
            // preserves the black frame and one pixel of background. In a bar from 0 to 20 they
            // lie within 2 to 18. With the XP look the layout has been asked for the inset
            // already.
            auto inside = [&](QVRect r) {
                if (!inset) {
                    r.top = std::max(r.top, client.top + 2);
                    r.bottom = std::min(r.bottom, client.bottom - 2);
                }
                return r;
            };
            std::vector<QVRect> pieces;
            for (const QVRect& r : chunks.chunks) pieces.push_back(inside(r));
            FillChunks(dc, pieces, look);
            if (chunks.hasRest) FillPiece(dc, inside(chunks.rest), look);
        }
    }
}

// Adds chunks to a vertical bar without clearing it, so the earlier chunks must still be on the
// surface and the bar must have grown. Nothing is erased if the position went back. Other kinds of
// bar are painted in full.
void PaintProgressNewChunks(CWxScreenCanvas& dc, const QVRect& client, const ProgressLook& look, int32_t firstChunk) {
    if (!look.vertical || look.smooth) return PaintProgressBody(dc, client, look);
    const ChunkLayout chunks =
        VerticalChunks(client, ProgressFraction(look.position, look.lower, look.upper), look.xpStyle);
    // A negative index is raised to 0, which paints all the chunks. Otherwise chunk 0 serves as
    // the model for the new ones.
    FillChunks(dc, chunks.chunks, look, static_cast<size_t>(std::max(firstChunk, 0)));
    if (chunks.hasRest) FillPiece(dc, chunks.rest, look);
}

// Clears first and stores the client rectangle last, so a failed build leaves the cache empty.
// Both sides must be larger than 5 because the chunk picture is painted 5 pixels smaller each way
// and needs at least one pixel.
bool CProgressThemeCache::Build(const QVRect& client, const PartPainter& paint) {
    Clear();
    if (!paint || client.Width() <= 5 || client.Height() <= 5) return false;
    auto make = [&](wxBitmap& into, int part, const QVRect& rect) {
        into = wxBitmap(client.Width(), client.Height(), 24);
        wxMemoryDC dc(into);
        const bool drawn = paint(dc, part, rect);
        // The bitmap has to be released from the memory DC before it can be used elsewhere, and
        // this is also done when the painter reports failure.
        dc.SelectObject(wxNullBitmap);
        return drawn;
    };
    const QVRect all{0, 0, client.Width(), client.Height()};
    const QVRect chunk{0, 0, client.Width() - 5, client.Height() - 5};
    if (!make(m_bar, kPartBar, all) || !make(m_chunk, kPartChunk, chunk)) {
        Clear();
        return false;
    }
    m_client = client;
    return true;
}

void CProgressThemeCache::Clear() {
    m_bar = wxBitmap();
    m_chunk = wxBitmap();
    m_client = {};
}

// Draws the bar picture and reveals the left part of the chunk picture over it, cut and not
// scaled. The pictures have the size given to Build, so client should have that size too.
void CProgressThemeCache::Compose(wxDC& dc, const QVRect& client, double fraction) const {
    if (!IsReady()) return;
    dc.DrawBitmap(m_bar, client.left, client.top);
    // The fraction is held between 0 and 1 and the width is rounded down: a client 105 wide at 0.5
    // shows 50 pixels, and at 1.0 it shows 100.
    const int32_t width = static_cast<int32_t>((client.Width() - 5) * std::clamp(fraction, 0.0, 1.0));
    const int32_t height = client.Height() - 5;
    if (width <= 0 || height <= 0) return;
    wxMemoryDC chunk;
    // Selecting the bitmap as a source allows reading only, which is what lets this const method
    // use the cached picture.
    chunk.SelectObjectAsSource(m_chunk);
    dc.Blit(client.left + 3, client.top + 3, width, height, &chunk, 0, 0);
}

void PaintProgressCaption(CWxScreenCanvas& dc, const QVRect& client, const ProgressLook& look) {
    if (look.caption.empty()) return;
    const RuntimeLookColors& c = look.colors;
    TextScope text(dc, look.font, c.text);
    if (!look.vertical) {
        dc.DrawText(look.caption, client, kSingleCentred | kDtCenter);
        return;
    }
    // A vertical caption reads upwards, turned by 90 degrees.
    wxDC& wx = dc.Dc();
    wxCoord w = 0, h = 0;
    const wxString s = wxString::FromUTF8(look.caption);
    // The text is measured unrotated, so w becomes the height on screen and h the width. In a
    // client of 20 x 100, a text of 40 x 12 starts at x = (20 - 12) / 2 = 4 and y = (100 + 40) / 2
    // = 70, and runs up to 30.
    wx.GetTextExtent(s, &w, &h);
    wx.DrawRotatedText(s, client.left + (client.Width() - h) / 2, client.top + (client.Height() + w) / 2, 90);
}

// The caption has to come second, because the body fills the whole client area.
void PaintProgressBar(CWxScreenCanvas& dc, const QVRect& client, const ProgressLook& look) {
    PaintProgressBody(dc, client, look);
    PaintProgressCaption(dc, client, look);
}

void PaintSunkenEdge(CWxScreenCanvas& dc, const QVRect& r) {
    dc.Draw3dRect(r, GetSystemColor(kSysColorButtonShadow), GetSystemColor(kSysColorButtonHighlight));
    dc.Draw3dRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, GetSystemColor(kSys3dDarkShadow),
                  GetSystemColor(kSys3dLight));
}

void PaintClassicEdit(CWxScreenCanvas& dc, const QVRect& r, const FieldLook& look) {
    // Read-only and disabled fields share the grey background, but only a disabled one also gets
    // grey text.
    const uint32_t back = look.readOnly || look.disabled ? GetSystemColor(kSysColorButtonFace) : look.background;
    dc.FillRect(r, back);
    PaintSunkenEdge(dc, r);
    // Leaves room for the two-pixel edge and one more pixel of margin on every side.
    const QVRect inner{r.left + 2 + 1, r.top + 2 + 1, r.right - 2 - 1, r.bottom - 2 - 1};
    // Without prefix handling an ampersand in the field's text is shown as it is instead of
    // underlining the next character.
    uint32_t flags = kDtNoPrefix | (look.multiLine ? kDtWordBreak : kDtSingleLine);
    if (look.rightToLeft) flags |= kDtRight | kDtRtlReading;
    TextScope text(dc, look.font, look.disabled ? GetSystemColor(kSysColorGrayText) : look.textColor);
    dc.DrawText(look.text, inner, flags);
}

// Paints rows from the top until the area inside the edge is full. In a list 40 high with 13-pixel
// rows they start at 2, 15 and 28, and the third is cut at 38. Rows of a check list are at least
// 16 high.
void PaintClassicList(CWxScreenCanvas& dc, const QVRect& r, const ListLook& look) {
    dc.FillRect(r, look.disabled ? GetSystemColor(kSysColorButtonFace) : look.background);
    PaintSunkenEdge(dc, r);
    const int32_t h = std::max(LineHeight(look.font), look.checkList ? 16 : 0);
    int32_t y = r.top + 2;
    for (const ListLook::Item& item : look.items) {
        if (y >= r.bottom - 2) break;
        QVRect row{r.left + 2, y, r.right - 2, std::min(y + h, r.bottom - 2)};
        int32_t textLeft = row.left + 1;
        if (look.checkList) {
            // Uses the full row height and not the clipped one, so the check box of a cut last row
            // stays where it would be in a complete row.
            const QVRect check = CheckListCheckRect({row.left, row.top, row.right, row.top + h}, kClassicGlyphs);
            const QVRect box = check.Offset(1, 0);
            const QVRect strip = CheckListStrip(row, check);
            // The strip around the check box is filled before the glyph is drawn on it. The
            // highlight of the text is a separate fill further down.
            dc.FillRect(strip, item.selected && !look.disabled ? GetSystemColor(kSysColorHighlight) : look.background);
            PaintCheckGlyph(dc, box, item.checked, FrameControlGlyphColors(look.disabled));
            textLeft = CheckListTextLeft(row, check) + 1;
        }
        QVRect textRect{textLeft, row.top, row.right, row.bottom};
        uint32_t color = look.disabled ? 0x808080u : look.textColor;
        if (item.selected && !look.disabled) {
            dc.FillRect(textRect, GetSystemColor(kSysColorHighlight));
            color = GetSystemColor(kSysColorHighlightText);
        }
        TextScope text(dc, look.font, color);
        dc.DrawText(item.text, {textRect.left + 1, textRect.top, textRect.right, textRect.bottom},
                    kSingleCentred | kDtNoPrefix);
        y += h;
    }
}

void PaintClassicCombo(CWxScreenCanvas& dc, const QVRect& r, int32_t fieldHeight, const FieldLook& look) {
    // The field is at least one pixel high, unless the rectangle itself is lower. The space below
    // it is not painted.
    const QVRect field{r.left, r.top, r.right, r.top + std::min(std::max(fieldHeight, 1), r.Height())};
    FieldLook text = look;
    text.multiLine = false;
    PaintClassicEdit(dc, field, text);
    const int32_t w = kMetricScrollBar;
    // The button is painted over the right end of the finished edit field, two pixels inside so
    // that the sunken edge stays visible around it.
    const QVRect button{field.right - 2 - w, field.top + 2, field.right - 2, field.bottom - 2};
    dc.FillRect(button, GetSystemColor(kSysColorButtonFace));
    dc.Draw3dRect(button, GetSystemColor(kSys3dLight), GetSystemColor(kSys3dDarkShadow));
    dc.Draw3dRect({button.left + 1, button.top + 1, button.right - 1, button.bottom - 1},
                  GetSystemColor(kSysColorButtonHighlight), GetSystemColor(kSysColorButtonShadow));
    // The arrow, 7 pixels wide at the top.
    const int32_t cx = button.left + button.Width() / 2, cy = button.top + button.Height() / 2 - 2;
    // Each row loses a pixel on both sides, which gives widths of 7, 5, 3 and 1.
    for (int32_t i = 0; i < 4; ++i)
        dc.FillRect({cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1},
                    look.disabled ? GetSystemColor(kSysColorGrayText) : GetSystemColor(kSysColorButtonText));
}
