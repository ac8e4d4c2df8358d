#pragma once
// The screen canvas over a wx device context: the screen model's painting
// and the runtime-look painters draw through it. Lines and rectangles land
// on whole pixels (filled spans, never stroked paths), and text goes
// through the screens' one word-wrap routine with the services' fonts.

#include "screens/ScreenCanvas.h"

#include <wx/colour.h>
#include <wx/dc.h>

class IFontServices;

// 0x00BBGGRR as a wx colour, and back.
wxColour WxColourOf(uint32_t color);
uint32_t ColorOfWx(const wxColour& colour);

class CWxScreenCanvas : public IScreenCanvas {
public:
    explicit CWxScreenCanvas(wxDC& dc);

    void FillRect(const QVRect& rect, uint32_t color) override;
    // Horizontal and vertical lines are filled spans; others are drawn
    // with the device context's pen.
    void DrawLine(QVPoint from, QVPoint to, uint32_t color) override;
    void DrawPicture(const CImageFileLoader& picture, QVPoint at) override;
    // Word break, single line (vertically centred with 0x4), centre and
    // right alignment, prefix marks (the mnemonic underlined) and tabs.
    void DrawText(const std::string& text, const QVRect& rect, uint32_t flags) override;
    const CQXFontObject* SelectFont(const CQXFontObject* font) override;
    uint32_t SetTextColor(uint32_t color) override;
    bool SetTransparent(bool transparent) override;

    // Unfilled rectangle, one pixel wide, right and bottom edges outside.
    void FrameRect(const QVRect& rect, uint32_t color);
    // A 3-D rectangle: topLeft on the top and left edges, bottomRight on
    // the others.
    void Draw3dRect(const QVRect& rect, uint32_t topLeft, uint32_t bottomRight);
    // A dotted focus rectangle.
    void DrawFocusRect(const QVRect& rect);
    // The width of one line in the selected font (no prefix processing).
    int32_t MeasureLine(const std::string& line);
    // Copies the pixels of a rectangle to another place of the same
    // picture. Only a memory picture can be read back: false (nothing
    // copied) for a window's device context.
    bool CopyArea(const QVRect& from, QVPoint to);
    wxDC& Dc() { return m_dc; }
    uint32_t TextColor() const { return m_textColor; }

private:
    wxDC& m_dc;
    const CQXFontObject* m_font = nullptr;
    uint32_t m_textColor = 0;
    bool m_transparent = false;
    uint32_t m_backColor = 0xFFFFFF;
};
