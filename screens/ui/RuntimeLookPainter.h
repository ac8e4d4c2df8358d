#pragma once
// The painting routines of the runtime-look controls, shared by the live
// windows and by the drawn stand-ins of the editor and the thumbnails.
// Without visual styles every control takes its classic look: the glyph
// painter draws check boxes and radios 13 x 13, push buttons get the
// classic edges, and controls backed by native windows in the live preview
// (edit fields, lists, combo boxes, scrolling texts) have classic routines
// of their own for drawn surfaces.

#include "screens/Geometry.h"
#include "screens/RuntimeLookGeometry.h"

#include <wx/bitmap.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CQXFontObject;
class CWxScreenCanvas;
class wxDC;

// The colours of one control: the style's custom colours when it has
// them, else the system's of the same roles.
struct RuntimeLookColors {
    uint32_t background = 0xFFFFFF;  // CBG
    uint32_t text = 0;               // CTEXT
    uint32_t body = 0;               // BDYTXT
    uint32_t face = 0xC0C0C0;        // C3DFACE
    uint32_t highlight = 0xFFFFFF;   // C3DHLT
    uint32_t light = 0xC0C0C0;       // C3DLIT
    uint32_t shadow = 0x808080;      // C3DSH
    uint32_t darkShadow = 0;         // C3DSHDK
    uint32_t buttonText = 0;         // CBTNTXT
    uint32_t disabledText = 0x808080;// CDISTXT
    uint32_t progress = 0x2BD228;    // CPRGRS
    uint32_t edge = 0x359971;        // the progress bar's edge
};
// The system's colours in those roles.
RuntimeLookColors SystemRuntimeLookColors();

// The glyph painter: a check box's box (and mark) in a 13 x 13 square.
// interior/frame: the glyph colours (the frame control passes the
// system's, the custom look the style's).
struct CheckGlyphColors {
    uint32_t interior = 0xFFFFFF;
    uint32_t mark = 0;
    uint32_t outerTopLeft = 0x808080;
    uint32_t innerTopLeft = 0;
    uint32_t outerBottomRight = 0xFFFFFF;
    uint32_t innerBottomRight = 0xC0C0C0;
};
void PaintCheckGlyph(CWxScreenCanvas& dc, const QVRect& box, bool checked, const CheckGlyphColors& colors);
void PaintRadioGlyph(CWxScreenCanvas& dc, const QVRect& box, bool checked, const CheckGlyphColors& colors);
// The glyph colours of the system frame control, inactive or not.
CheckGlyphColors FrameControlGlyphColors(bool inactive);

struct PushButtonLook {
    PushButtonState state;
    // The visual style drew the background (through the background
    // cache): no classic face or edges.
    bool themedBackground = false;
    std::string caption;
    const CQXFontObject* font = nullptr;
    RuntimeLookColors colors;
};
void PaintPushButton(CWxScreenCanvas& dc, const QVRect& client, const PushButtonLook& look);

// A check box or radio button. customColors: the style has custom colours
// (the glyphs and label take them; otherwise the frame control and the
// system's text colour).
struct CheckLook {
    bool radio = false;
    bool checked = false;
    bool disabled = false;
    bool focused = false;
    bool rightToLeft = false;
    bool customColors = false;
    // The visual style drew the box: no glyph.
    bool themedBox = false;
    std::string label;
    const CQXFontObject* font = nullptr;
    RuntimeLookColors colors;
};
// Paints into the client rectangle and answers the label rectangle used.
QVRect PaintCheck(CWxScreenCanvas& dc, const QVRect& client, const CheckLook& look);

void PaintGroupBox(CWxScreenCanvas& dc, const QVRect& rect, const std::string& caption, const CQXFontObject* font,
                   const RuntimeLookColors& colors, uint32_t behind);

struct ProgressLook {
    int32_t position = 0;
    int32_t lower = 0;
    int32_t upper = 100;
    bool vertical = false;
    bool smooth = false;
    bool xpStyle = false;
    std::string caption;
    const CQXFontObject* font = nullptr;
    RuntimeLookColors colors;
};
void PaintProgressBar(CWxScreenCanvas& dc, const QVRect& client, const ProgressLook& look);
// The two halves of the bar: the body (frame, background and fill) and
// the caption over it.
void PaintProgressBody(CWxScreenCanvas& dc, const QVRect& client, const ProgressLook& look);
void PaintProgressCaption(CWxScreenCanvas& dc, const QVRect& client, const ProgressLook& look);
// Only the chunks of a vertical chunked bar from firstChunk on (and the
// strip of a complete bar), over a body painted before at a lower
// position; other bars are painted whole.
void PaintProgressNewChunks(CWxScreenCanvas& dc, const QVRect& client, const ProgressLook& look, int32_t firstChunk);

// The themed XP look of a horizontal bar, composed from two pictures made
// once: the theme's bar part over the client area and its chunk part over
// the client area less 5 pixels at the right and the bottom.
class CProgressThemeCache {
public:
    // Draws a theme part (1 bar, 3 chunk) into a picture; false when the
    // theme cannot draw it.
    using PartPainter = std::function<bool(wxDC& dc, int part, const QVRect& rect)>;
    static constexpr int kPartBar = 1;
    static constexpr int kPartChunk = 3;

    // Makes both pictures for the client area; when a part cannot be drawn
    // nothing is kept and the answer is false.
    bool Build(const QVRect& client, const PartPainter& paint);
    bool IsReady() const { return m_bar.IsOk() && m_chunk.IsOk(); }
    // Made for another client area (the window was resized): not usable.
    bool Fits(const QVRect& client) const { return IsReady() && client == m_client; }
    void Clear();
    // The bar picture over the client area, then the chunk picture from
    // (3, 3), (width - 5) x fraction wide and height - 5 high.
    void Compose(wxDC& dc, const QVRect& client, double fraction) const;

private:
    wxBitmap m_bar;
    wxBitmap m_chunk;
    QVRect m_client;
};

// The classic looks of the native-backed kinds.
struct FieldLook {
    std::string text;
    bool readOnly = false;
    bool disabled = false;
    bool multiLine = false;
    bool rightToLeft = false;
    const CQXFontObject* font = nullptr;
    uint32_t background = 0xFFFFFF;
    uint32_t textColor = 0;
};
void PaintClassicEdit(CWxScreenCanvas& dc, const QVRect& rect, const FieldLook& look);

struct ListLook {
    struct Item {
        std::string text;
        bool selected = false;
        bool checked = false;
    };
    std::vector<Item> items;
    bool checkList = false;
    bool disabled = false;
    const CQXFontObject* font = nullptr;
    uint32_t background = 0xFFFFFF;
    uint32_t textColor = 0;
};
void PaintClassicList(CWxScreenCanvas& dc, const QVRect& rect, const ListLook& look);

// A closed combo box: the selection field (fieldHeight high) with its
// drop button.
void PaintClassicCombo(CWxScreenCanvas& dc, const QVRect& rect, int32_t fieldHeight, const FieldLook& look);

// The 2-pixel sunken edge of the classic fields.
void PaintSunkenEdge(CWxScreenCanvas& dc, const QVRect& rect);
