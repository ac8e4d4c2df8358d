/*
 * Converts pictures to wx images, draws them through a wxDC, and makes and measures wx fonts. Both
 * drawing entry points check the device context first and then share DrawInto, which converts,
 * stretches if asked, and draws. The measuring calls build a MeasureDc each time, whose font comes
 * from CWxFontObject::Create, so measured text follows the same pixel-to-point conversion as fonts
 * made for display. Between calls nothing is kept here except the font inside a CWxFontObject.
 */
#include "controls/ui/WxDrawing.h"

#include "core/ImageFileLoader.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/window.h>

#include <cstdlib>
#include <cstring>
#include <vector>

wxImage ImageObjectToWxImage(const CImageObject& image) {
    const uint32_t w = image.GetWidth(), h = image.GetHeight(), depth = image.GetDepth();
    const uint8_t* bits = image.GetBits();
    if (!bits || w == 0 || h == 0) return wxImage();
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return wxImage();
    // The pixel buffer is created uncleared, so the loop below has to write each pixel, whichever
    // depth the picture has.
    wxImage out(static_cast<int>(w), static_cast<int>(h), false);
    if (depth == 32) out.SetAlpha();
    unsigned char* rgb = out.GetData();
    // Null unless SetAlpha was called above; the copy loop uses that as its test for a fourth
    // byte.
    unsigned char* alpha = out.GetAlpha();
    const uint32_t row = image.GetRowBytes();
    const ImageRgbQuad* palette = image.GetPalette();
    const uint32_t count = image.GetPaletteCount();
    for (uint32_t y = 0; y < h; ++y) {
        // Rows are stepped by the picture's own row size, which may be larger than the pixels
        // need.
        const uint8_t* src = bits + static_cast<size_t>(y) * row;
        for (uint32_t x = 0; x < w; ++x) {
            unsigned char* px = rgb + (static_cast<size_t>(y) * w + x) * 3;
            if (depth == 24 || depth == 32) {
                const uint8_t* p = src + x * (depth / 8);
                px[0] = p[0];
                px[1] = p[1];
                px[2] = p[2];
                if (alpha) alpha[static_cast<size_t>(y) * w + x] = p[3];
            } else {
                // The leftmost pixel of a 1-bit row is the byte's highest bit: x = 10 reads byte 1
                // shifted right by 5.
                const uint32_t index = depth == 8 ? src[x] : (src[x / 8] >> (7 - x % 8)) & 1;
                // The count is tested for each pixel, so an index past the end of a short palette
                // also falls back to grey or black and white.
                if (index < count) {
                    px[0] = palette[index].red;
                    px[1] = palette[index].green;
                    px[2] = palette[index].blue;
                } else {
                    // No palette: grey levels for 8 bits, black and white for 1.
                    const unsigned char v = depth == 8 ? static_cast<unsigned char>(index) : (index ? 255 : 0);
                    px[0] = px[1] = px[2] = v;
                }
            }
        }
    }
    return out;
}

namespace {

bool DrawInto(wxDC* dc, const CImageObject& image, int x, int y, int width, int height) {
    wxImage img = ImageObjectToWxImage(image);
    if (!img.IsOk()) return false;
    // A stretch needs both sizes positive; DrawImage passes 0, 0 to draw at the natural size.
    if (width > 0 && height > 0 && (width != img.GetWidth() || height != img.GetHeight()))
        img.Rescale(width, height, wxIMAGE_QUALITY_NEAREST);
    wxBitmap bitmap(img);
    dc->DrawBitmap(bitmap, x, y, img.HasAlpha());
    return true;
}

} // namespace

uint32_t CWxImageDrawServices::DrawImage(const CImageObject& image, void* dc, ImagePoint point, void*) {
    auto* target = static_cast<wxDC*>(dc);
    if (!target || !target->IsOk()) return CImageObject::kErrDeviceContext;
    if (!image.GetBits()) return CImageObject::kErrBadParam;
    return DrawInto(target, image, point.x, point.y, 0, 0) ? CImageObject::kOk : CImageObject::kErrBadParam;
}

// The pointer is only compared, never dereferenced, so a window that is already gone can be asked
// about. The walk keeps its own stack instead of recursing.
bool CWxImageDrawServices::IsWindow(void* window) {
    if (!window) return false;
    for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext()) {
        wxWindow* top = n->GetData();
        if (top == window) return true;
        // Any window below a live top-level window.
        std::vector<wxWindow*> stack{top};
        while (!stack.empty()) {
            wxWindow* w = stack.back();
            stack.pop_back();
            if (w == window) return true;
            for (wxWindow* child : w->GetChildren()) stack.push_back(child);
        }
    }
    return false;
}

int32_t CWxImageDrawServices::DrawLoadedImage(const CImageFileLoader& loader, void*, void* dc, int32_t x,
                                              int32_t y, int32_t a, int32_t b) {
    auto* target = static_cast<wxDC*>(dc);
    if (!target || !target->IsOk()) return CImageFileLoader::kNoDeviceContext;
    // Success is 0 here and a failed draw is the negated picture error code, unlike DrawImage,
    // which returns the code itself.
    return DrawInto(target, loader.GetImage(), x, y, a, b) ? 0 : -static_cast<int32_t>(CImageObject::kErrBadParam);
}

bool CWxFontObject::Create(const QXLogFont& f) {
    // The old font goes first, so after a failed Create the object holds no font and HasFont is
    // false.
    m_font = wxFont();
    // Heights are pixels at 96 dpi whatever the screen says: negative the
    // character height, positive the cell height (taken as the character
    // height here); the toolkit takes points.
    const int pixels = std::abs(f.Height) > 0 ? std::abs(f.Height) : 13;
    // A height of -16 or 16 gives 12 points, -11 gives 8.25; a height of 0 was replaced by 13
    // pixels above.
    wxFontInfo info(pixels * 72.0 / 96.0);
    info.FaceName(wxString::FromUTF8(f.FaceName));
    info.Italic(f.Italic != 0).Underlined(f.Underline != 0).Strikethrough(f.StrikeOut != 0);
    info.AntiAliased(f.Quality != kFontQualityNonAntialiased);
    wxFont font(info);
    if (!font.IsOk()) return false;
    // A weight of 0 or less leaves the toolkit's normal weight; others are held to the 1 to 1000
    // that wx accepts.
    if (f.Weight > 0) font.SetNumericWeight(std::min(1000, std::max(1, static_cast<int>(f.Weight))));
    m_font = font;
    return m_font.IsOk();
}

std::unique_ptr<CQXFontObject> CWxFontServices::CreateFontObject() { return std::make_unique<CWxFontObject>(); }

QXLogFont CWxFontServices::GetDefaultGuiFont() {
    QXLogFont f;
    f.Height = -11;
    f.Weight = 400;
    f.FaceName = "MS Shell Dlg";
    return f;
}

namespace {

// A memory surface with the font selected, for measuring.
class MeasureDc {
public:
    // One pixel is enough, since nothing is drawn. The bitmap is declared before the DC so that it
    // exists when the DC selects it and outlives the DC on destruction.
    explicit MeasureDc(const QXLogFont& lf) : m_bitmap(1, 1), m_dc(m_bitmap) {
        CWxFontObject font;
        m_ok = font.Create(lf);
        if (m_ok) m_dc.SetFont(font.GetFont());
    }
    bool Ok() const { return m_ok && m_dc.IsOk(); }
    wxMemoryDC& Dc() { return m_dc; }

private:
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
    bool m_ok = false;
};

} // namespace

int32_t CWxFontServices::GetTextWidth(const QXLogFont& font, const std::string& line) {
    // An empty line is 0 wide whatever the font, so no font or surface is made for it.
    if (line.empty()) return 0;
    MeasureDc dc(font);
    if (!dc.Ok()) return 0;
    wxCoord w = 0, h = 0;
    dc.Dc().GetTextExtent(wxString::FromUTF8(line), &w, &h);
    return w;
}

int32_t CWxFontServices::GetLineHeight(const QXLogFont& font) {
    MeasureDc dc(font);
    if (!dc.Ok()) return 0;
    return dc.Dc().GetCharHeight();
}

int32_t CWxFontServices::GetAverageCharWidth(const QXLogFont& font) {
    MeasureDc dc(font);
    if (!dc.Ok()) return 0;
    return dc.Dc().GetCharWidth();
}
