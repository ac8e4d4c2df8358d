#pragma once
// The selection and rubber-band tracker of the screen editor, as geometry:
// the tracked rectangle, its handles outside the rectangle, what a point
// hits, the cursor for it, and the rectangle a move or resize gives. The
// window does the mouse capture and the drawing; every rule of where the
// rectangle may go lives here.

#include "screens/Geometry.h"

#include <array>
#include <cstdint>

class CKLNCtrlBase;

class CScreenEditorTracker {
public:
    // What a point hits: a handle, the inside (move) or nothing.
    enum Hit : int32_t {
        kHitNothing = -1,
        kHitTopLeft = 0,
        kHitTopRight = 1,
        kHitBottomRight = 2,
        kHitBottomLeft = 3,
        kHitTop = 4,
        kHitRight = 5,
        kHitBottom = 6,
        kHitLeft = 7,
        kHitMiddle = 8,
    };
    enum Cursor : int32_t { kCursorNone = 0, kCursorSizeNWSE, kCursorSizeNESW, kCursorSizeNS, kCursorSizeWE, kCursorMove };

    CScreenEditorTracker() = default;
    CScreenEditorTracker(const QVRect& rect, const QVRect& bound, CKLNCtrlBase* control = nullptr)
        : Rect(rect), Bound(bound), Control(control) {}

    // The handle edge in pixels (the system's in-place border width).
    int32_t HandleSize() const { return m_handleSize; }
    void SetHandleSize(int32_t size) { m_handleSize = size > 0 ? size : 1; }
    // A rubber band may shrink to 0 x 0; any other tracked rectangle keeps
    // at least twice the handle size in each direction.
    void SetRubberBand(bool on) { m_rubberBand = on; }
    bool IsRubberBand() const { return m_rubberBand; }
    QVSize MinimumSize() const;

    // Which handles are shown: the corners always, the middle of a side only
    // when that side is longer than three handle sizes plus 4 px.
    bool HasHandle(Hit handle) const;
    // The square of a handle (outside the rectangle); empty when not shown.
    QVRect HandleRect(Hit handle) const;
    // A handle first (corners before sides), then the inside; nothing
    // outside both.
    Hit HitTest(QVPoint point) const;
    // True on a shown handle or inside the rectangle.
    bool HitsTracker(QVPoint point) const { return HitTest(point) != kHitNothing; }
    static Cursor CursorFor(Hit hit);

    // The rectangle after dragging the part hit at the press by (dx, dy)
    // from the rectangle at the press: the inside moves the whole rectangle,
    // a handle moves its edges. The minimum size holds (the moving edge
    // stops), then the bound: a move that crosses an edge is shifted back
    // with its size kept, a resize stops the crossing edge at the bound.
    QVRect Track(Hit part, const QVRect& start, int32_t dx, int32_t dy) const;
    // A rubber band from the press point to the current point, normalised.
    static QVRect Band(QVPoint from, QVPoint to);
    // Keeps a rectangle inside the bound (no-op without one): moving keeps
    // the size, resizing sets only the crossing edges.
    QVRect AdjustRect(QVRect rect, bool moving) const;

    QVRect Rect;
    QVRect Bound;                      // empty: no bound
    CKLNCtrlBase* Control = nullptr;   // the tracked control, or none

private:
    int32_t m_handleSize = 4;
    bool m_rubberBand = false;
};
