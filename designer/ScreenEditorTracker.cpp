/*
 * Works out where a tracked rectangle's handles lie, which part a point hits and what rectangle a
 * drag gives. HitTest asks HandleRect for each square, and HandleRect asks HasHandle whether it is
 * shown. The part found at the press then goes to Track, which applies the minimum size and hands
 * the result to AdjustRect for the bound. These methods change no state: the caller stores the
 * returned rectangle itself.
 */
#include "designer/ScreenEditorTracker.h"

#include <algorithm>
#include <cstdlib>

QVSize CScreenEditorTracker::MinimumSize() const {
    if (m_rubberBand) return {0, 0};
    return {2 * m_handleSize, 2 * m_handleSize};
}

bool CScreenEditorTracker::HasHandle(Hit handle) const {
    // With a handle size of 4 the threshold is 16, so a side needs at least 17 pixels to show its
    // middle handle. The absolute values below allow for a rectangle with swapped edges.
    const int32_t threshold = 3 * m_handleSize + 4;
    switch (handle) {
    case kHitTopLeft:
    case kHitTopRight:
    case kHitBottomRight:
    case kHitBottomLeft: return true;
    case kHitTop:
    case kHitBottom: return std::abs(Rect.Width()) > threshold;
    case kHitLeft:
    case kHitRight: return std::abs(Rect.Height()) > threshold;
    default: return false;
    }
}

QVRect CScreenEditorTracker::HandleRect(Hit handle) const {
    if (!HasHandle(handle)) return {};
    const int32_t s = m_handleSize;
    // Puts swapped edges in order first, so that the handles land outside the rectangle whichever
    // way it was drawn.
    const QVRect r{std::min(Rect.left, Rect.right), std::min(Rect.top, Rect.bottom), std::max(Rect.left, Rect.right),
                   std::max(Rect.top, Rect.bottom)};
    // For edges 10 and 50 and size 4, the left square starts at 6, the right at 50 and the middle
    // at 10 + 36 / 2 = 28.
    const int32_t xl = r.left - s, xr = r.right, xm = r.left + (r.Width() - s) / 2;
    const int32_t yt = r.top - s, yb = r.bottom, ym = r.top + (r.Height() - s) / 2;
    auto sq = [s](int32_t x, int32_t y) { return QVRect{x, y, x + s, y + s}; };
    switch (handle) {
    case kHitTopLeft: return sq(xl, yt);
    case kHitTopRight: return sq(xr, yt);
    case kHitBottomRight: return sq(xr, yb);
    case kHitBottomLeft: return sq(xl, yb);
    case kHitTop: return sq(xm, yt);
    case kHitRight: return sq(xr, ym);
    case kHitBottom: return sq(xm, yb);
    case kHitLeft: return sq(xl, ym);
    default: return {};
    }
}

namespace {
} // namespace

CScreenEditorTracker::Hit CScreenEditorTracker::HitTest(QVPoint point) const {
    // Relies on the enum values: corners are 0 to 3 and sides 4 to 7, so a corner wins where
    // squares overlap.
    for (int32_t h = kHitTopLeft; h <= kHitLeft; ++h) {
        const QVRect r = HandleRect(static_cast<Hit>(h));
        // The width test passes over the empty rectangle of a handle that is not shown.
        if (r.Width() > 0 && r.Contains(point)) return static_cast<Hit>(h);
    }
    const QVRect r{std::min(Rect.left, Rect.right), std::min(Rect.top, Rect.bottom), std::max(Rect.left, Rect.right),
                   std::max(Rect.top, Rect.bottom)};
    return r.Contains(point) ? kHitMiddle : kHitNothing;
}

CScreenEditorTracker::Cursor CScreenEditorTracker::CursorFor(Hit hit) {
    switch (hit) {
    case kHitTopLeft:
    case kHitBottomRight: return kCursorSizeNWSE;
    case kHitTopRight:
    case kHitBottomLeft: return kCursorSizeNESW;
    case kHitTop:
    case kHitBottom: return kCursorSizeNS;
    case kHitLeft:
    case kHitRight: return kCursorSizeWE;
    case kHitMiddle: return kCursorMove;
    default: return kCursorNone;
    }
}

QVRect CScreenEditorTracker::Band(QVPoint from, QVPoint to) {
    return {std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y)};
}

// Works from the rectangle at the press, so dx and dy are the whole distance since then, not the
// last step.
QVRect CScreenEditorTracker::Track(Hit part, const QVRect& start, int32_t dx, int32_t dy) const {
    if (part == kHitNothing) return start;
    if (part == kHitMiddle) return AdjustRect(start.Offset(dx, dy), true);
    // A corner sets two of these flags and a side one, so the same four lines below serve all
    // eight handles.
    const bool left = part == kHitTopLeft || part == kHitBottomLeft || part == kHitLeft;
    const bool right = part == kHitTopRight || part == kHitBottomRight || part == kHitRight;
    const bool top = part == kHitTopLeft || part == kHitTopRight || part == kHitTop;
    const bool bottom = part == kHitBottomLeft || part == kHitBottomRight || part == kHitBottom;
    const QVSize min = MinimumSize();
    QVRect r = start;
    // The opposite edge stays put. With edges 10 and 50, a minimum of 8 and dx 100, the left edge
    // stops at min(110, 42) = 42.
    if (left) r.left = std::min(start.left + dx, start.right - min.cx);
    if (right) r.right = std::max(start.right + dx, start.left + min.cx);
    if (top) r.top = std::min(start.top + dy, start.bottom - min.cy);
    if (bottom) r.bottom = std::max(start.bottom + dy, start.top + min.cy);
    return AdjustRect(r, false);
}

QVRect CScreenEditorTracker::AdjustRect(QVRect r, bool moving) const {
    if (Bound.Width() <= 0 || Bound.Height() <= 0) return r;
    if (moving) {
        const int32_t w = r.Width(), h = r.Height();
        // Right is handled before left, so a rectangle wider than the bound ends up at its left
        // edge. In a bound of 0 to 100, 90 to 120 becomes 70 to 100, and 20 to 170 becomes 0 to
        // 150.
        if (r.right > Bound.right) r = r.Offset(Bound.right - r.right, 0);
        if (r.left < Bound.left) r = r.Offset(Bound.left - r.left, 0);
        if (r.bottom > Bound.bottom) r = r.Offset(0, Bound.bottom - r.bottom);
        if (r.top < Bound.top) r = r.Offset(0, Bound.top - r.top);
        r.right = r.left + w;
        r.bottom = r.top + h;
        return r;
    }
    r.left = std::max(r.left, Bound.left);
    r.top = std::max(r.top, Bound.top);
    r.right = std::min(r.right, Bound.right);
    r.bottom = std::min(r.bottom, Bound.bottom);
    return r;
}
