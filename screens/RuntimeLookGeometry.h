#pragma once
// The arithmetic of the runtime-look buttons, check boxes, radio buttons
// and check lists: which theme state a control paints in, where its glyph
// and label go, how a check box or radio button sizes itself to its label,
// and the check-list item metrics. The painters of the GUI layer draw with
// these numbers; nothing here draws.

#include "screens/Geometry.h"

#include <cstdint>

// The check-box and radio glyphs of the classic glyph painter.
struct GlyphMetrics {
    int32_t width = 13;
    int32_t height = 13;
    int32_t gap = 4;  // between the glyph and the label
};
inline constexpr GlyphMetrics kClassicGlyphs{};

// What a push button paints as.
struct PushButtonState {
    bool focused = false;
    bool hot = false;
    bool disabled = false;
    bool pressed = false;
    bool isDefault = false;
    bool toolbarStyle = false;
    bool border = true;
    bool flat = false;
};

// Theme state of a push button (part 1): 1 normal, 2 hot, 3 pressed,
// 4 disabled, 5 defaulted.
int32_t PushButtonThemeState(const PushButtonState& s);

// The classic edges of a push button without visual styles.
enum class ButtonEdge {
    None,
    Raised3D,     // outer highlight/dark shadow, inner light/shadow
    RaisedThin,   // highlight top-left, shadow bottom-right
    PressedFrame, // one-pixel shadow frame
    SunkenThin,   // shadow top-left, highlight bottom-right
};
ButtonEdge PushButtonEdge(const PushButtonState& s);

// Theme state of a check box (part 3) or radio button (part 2): pressed 7
// checked or 3; checked 8 disabled, 6 hot, 5 normal; unchecked 4, 2, 1.
int32_t CheckThemeState(bool checked, bool pressed, bool disabled, bool hot);

// The glyph box and label rectangle of a check box or radio button in its
// own client rectangle; right to left the glyph sits at the right.
struct CheckRects {
    QVRect glyph;
    QVRect label;
};
CheckRects CheckBoxRects(const QVRect& client, const GlyphMetrics& glyphs, bool rightToLeft);

// Auto-size of a check box or radio button to its label.
struct CheckAutoSizeInput {
    QVRect window;          // the window in its parent
    QVRect label;           // the label rectangle, in client coordinates
    int32_t labelWidth = 0; // the measured single-line width of the label
    int32_t areaWidth = 0;  // the screen's control area width
    bool hasWidthLimit = false;
    int32_t widthLimit = 0;
    bool rightToLeft = false;
};
struct CheckAutoSizeResult {
    QVRect window;  // the new window rectangle in the parent
    QVRect label;   // the label rectangle to draw in, client coordinates of the new window
};
CheckAutoSizeResult AutoSizeCheck(const CheckAutoSizeInput& in);

// ---- check lists
// The check box of a list item: centred in the item (at least 13 high),
// at the item's left edge.
QVRect CheckListCheckRect(const QVRect& item, const GlyphMetrics& glyphs);
// Box state of an item: check state 0 unchecked, 1 checked, 2 indeterminate.
int32_t CheckListBoxState(int32_t checkState, bool disabled, bool hot);
// The painted strip of an item: from the item's left edge to 3 pixels past
// the box (the box is the check rectangle moved one pixel right).
QVRect CheckListStrip(const QVRect& item, const QVRect& checkRect);
// Where an item's text starts: past the box by its width + 3.
int32_t CheckListTextLeft(const QVRect& item, const QVRect& checkRect);
// The height an item is measured at: never below the minimum or the
// largest height given before; largest is updated.
int32_t CheckListItemHeight(int32_t requested, int32_t minimum, int32_t& largest);
