/*
 * Computes states, edges and rectangles for buttons, check boxes and check lists from plain
 * inputs. The theme states are ordered tests where the first match wins, so reordering them
 * changes the look. In a check list, the check rectangle feeds both the strip and the text start.
 * The one value carried between calls is the largest item height, kept by the caller.
 */
#include "screens/RuntimeLookGeometry.h"

#include <algorithm>

int32_t PushButtonThemeState(const PushButtonState& s) {
    // Focus without hot comes before the disabled and pressed tests, so it gives 5 whatever those
    // say.
    if (s.focused && !s.hot) return 5;
    if (s.disabled) return 4;
    if (s.pressed) return 3;
    if (s.hot) return 2;
    if (s.isDefault && (!s.toolbarStyle || s.border)) return 5;
    return 1;
}

ButtonEdge PushButtonEdge(const PushButtonState& s) {
    if (!s.pressed) {
        if (!s.flat) return ButtonEdge::Raised3D;
        return s.hot && s.border ? ButtonEdge::RaisedThin : ButtonEdge::None;
    }
    if (!s.flat) return ButtonEdge::PressedFrame;
    return s.border ? ButtonEdge::SunkenThin : ButtonEdge::None;
}

int32_t CheckThemeState(bool checked, bool pressed, bool disabled, bool hot) {
    if (pressed) return checked ? 7 : 3;
    if (checked) return disabled ? 8 : hot ? 6 : 5;
    return disabled ? 4 : hot ? 2 : 1;
}

CheckRects CheckBoxRects(const QVRect& client, const GlyphMetrics& g, bool rightToLeft) {
    CheckRects r;
    // Half the space beyond glyph and gap: client height 25 gives (25 - 13 - 4) / 2 = 4, a box 17
    // high. At height 13 it is -2, and the box reaches outside the client.
    const int32_t inset = (client.Height() - g.height - g.gap) / 2;
    r.glyph = client;
    r.label = client;
    if (rightToLeft) {
        r.glyph.left = client.right - g.width;
        r.label.right = client.right - g.width - g.gap;
    } else {
        r.glyph.right = client.left + g.width;
        r.label.left = client.left + g.width + g.gap;
    }
    r.glyph.top += inset;
    r.glyph.bottom -= inset;
    return r;
}

CheckAutoSizeResult AutoSizeCheck(const CheckAutoSizeInput& in) {
    CheckAutoSizeResult out{in.window, in.label};
    QVRect& w = out.window;
    QVRect& label = out.label;
    const int32_t width = in.window.Width();
    // The width limits; right to left the glyph's edge (the right one)
    // stays put and the window is cut at the left.
    auto limit = [&](int32_t maxWidth) {
        // A window within 2 pixels of the limit is set to the limit as well: 79 under a limit of
        // 80 becomes 80.
        if (w.Width() <= maxWidth - 2) return;
        if (in.rightToLeft) {
            w.left = w.right - maxWidth;
            label.left = 2;
            label.right = maxWidth - (width - in.label.right);
        } else {
            w.right = w.left + maxWidth;
            label.right = maxWidth - 2;
        }
    };
    if (!in.rightToLeft) {
        const int32_t measuredRight = in.label.left + in.labelWidth;
        if (measuredRight == width) return out;
        // A label from 17, measured 60 wide, ends at 77, and the window becomes 78 wide.
        w.right = w.left + measuredRight + 1;
        label.right = measuredRight;
        limit(in.areaWidth);
        if (in.hasWidthLimit) limit(in.widthLimit);
        return out;
    }
    // Right to left: the label is aligned to the label rectangle's right
    // edge, never starting before its left edge.
    const int32_t labelLeft = std::max(in.label.left, in.label.right - in.labelWidth);
    // Label 0 to 183, measured 60, in a window 200 wide: the text starts at 123, so 121 pixels go
    // from the left and the label becomes 2 to 62. The floor of 0 keeps the window from growing
    // leftwards.
    const int32_t newLeft = std::max(0, labelLeft - 2);
    w.left = in.window.left + newLeft;
    label.left = labelLeft - newLeft;
    label.right = in.label.right - newLeft;
    limit(in.areaWidth);
    if (in.hasWidthLimit) limit(in.widthLimit);
    return out;
}

QVRect CheckListCheckRect(const QVRect& item, const GlyphMetrics& g) {
    const int32_t h = std::max(item.Height(), 13) - g.height;
    const int32_t top = item.top + (h + 1) / 2;
    return {item.left, top, item.left + std::max(g.width, 13), top + g.height};
}

int32_t CheckListBoxState(int32_t checkState, bool disabled, bool hot) {
    // Four box states per check state: indeterminate and hot is 8 + 2 = 10.
    const int32_t base = checkState == 1 ? 4 : checkState == 2 ? 8 : 0;
    return base + (disabled ? 4 : hot ? 2 : 1);
}

QVRect CheckListStrip(const QVRect& item, const QVRect& checkRect) {
    return {item.left, item.top, checkRect.right + 1 + 3, item.bottom};
}

int32_t CheckListTextLeft(const QVRect& item, const QVRect& checkRect) {
    return item.left + checkRect.Width() + 3;
}

int32_t CheckListItemHeight(int32_t requested, int32_t minimum, int32_t& largest) {
    // Heights only rise: after 20, a request for 14 still answers 20.
    const int32_t h = std::max({requested, minimum, largest});
    largest = h;
    return h;
}
