#pragma once
// The drawing and font groups of the services over wx: pictures drawn into
// a wxDC (1 to 32 bits, at a point or stretched, alpha blended), and fonts
// made as wxFont at 96 dots per inch.

#include "core/DrawServices.h"
#include "core/QXFont.h"

#include <wx/font.h>
#include <wx/image.h>

// The picture as a wx image: 1- and 8-bit through the palette, 32-bit with
// its alpha. An invalid image for an empty picture or another depth.
wxImage ImageObjectToWxImage(const CImageObject& image);

class CWxImageDrawServices : public IImageDrawServices {
public:
    // dc is a wxDC*.
    uint32_t DrawImage(const CImageObject& image, void* dc, ImagePoint point, void* palette) override;
    // window is a wxWindow* still among the live windows.
    bool IsWindow(void* window) override;
    // a and b, when both positive, are the width and height to stretch to.
    int32_t DrawLoadedImage(const CImageFileLoader& loader, void* window, void* dc, int32_t x, int32_t y,
                            int32_t a, int32_t b) override;
};

class CWxFontObject : public CQXFontObject {
public:
    bool HasFont() const override { return m_font.IsOk(); }
    void DeleteFont() override { m_font = wxFont(); }
    bool Create(const QXLogFont& font) override;
    bool IsClearTypeSmoothing() const override { return false; }
    const wxFont& GetFont() const { return m_font; }

private:
    wxFont m_font;
};

class CWxFontServices : public IFontServices {
public:
    std::unique_ptr<CQXFontObject> CreateFontObject() override;
    // The fixed dialog font, whatever the desktop's theme says.
    QXLogFont GetDefaultGuiFont() override;
    // Measured in the real font on a memory surface; 0 when the font
    // cannot be made.
    int32_t GetTextWidth(const QXLogFont& font, const std::string& line) override;
    int32_t GetLineHeight(const QXLogFont& font) override;
    int32_t GetAverageCharWidth(const QXLogFont& font) override;
};
