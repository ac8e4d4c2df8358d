#pragma once
// The surface a screen paints itself into: the screen's drawing and the
// controls that draw themselves (static texts, progress bars) reach it
// through this interface, so the model draws without the GUI library. The
// designer gives a canvas over its device context; tests record the calls.

#include "screens/Geometry.h"

#include <cstdint>
#include <string>

class CImageFileLoader;
class CQXFontObject;

// Draw-text flags, with the values of the Windows draw-text call.
enum : uint32_t {
    kDtLeft = 0x0,
    kDtCenter = 0x1,
    kDtRight = 0x2,
    kDtWordBreak = 0x10,
    kDtSingleLine = 0x20,
    kDtExpandTabs = 0x40,
    kDtCalcRect = 0x400,
    kDtNoPrefix = 0x800,
    kDtRtlReading = 0x20000,
};

class IScreenCanvas {
public:
    virtual ~IScreenCanvas() = default;
    // Fills the rectangle (right and bottom edges outside) with a colour
    // (0x00BBGGRR).
    virtual void FillRect(const QVRect& rect, uint32_t color) = 0;
    // A solid line one pixel wide, the end point left out.
    virtual void DrawLine(QVPoint from, QVPoint to, uint32_t color) = 0;
    // A loaded picture at its own size, its top-left corner at the point.
    virtual void DrawPicture(const CImageFileLoader& picture, QVPoint at) = 0;
    // Draws the text into the rectangle with draw-text flags, in the
    // selected font and text colour.
    virtual void DrawText(const std::string& text, const QVRect& rect, uint32_t flags) = 0;
    // Each selection answers what it replaces, so that the caller can put
    // it back.
    virtual const CQXFontObject* SelectFont(const CQXFontObject* font) = 0;
    virtual uint32_t SetTextColor(uint32_t color) = 0;
    // True: text is drawn without filling its background.
    virtual bool SetTransparent(bool transparent) = 0;
};
