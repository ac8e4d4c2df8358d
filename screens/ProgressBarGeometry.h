#pragma once
// The arithmetic of the runtime-look progress bar: the filled fraction,
// 256-band gradients, the shaded fill across the bar and the chunk layout
// of both directions. The GUI painter fills the rectangles these give.

#include "screens/Geometry.h"

#include <cstdint>
#include <vector>

// (position − lower) / (upper − lower), 0 when negative or the range is
// empty, never above 1.
double ProgressFraction(int32_t position, int32_t lower, int32_t upper);

// One band of a gradient: the span [from, to) along the axis and its colour.
struct GradientBand {
    int32_t from = 0;
    int32_t to = 0;
    uint32_t color = 0;
};
// The 256 bands of a linear gradient over length pixels from colour start
// to colour end (0x00BBGGRR); empty bands are left out.
std::vector<GradientBand> GradientBands(int32_t length, uint32_t start, uint32_t end);

// The three stripes of the shaded fill across a bar t pixels thick:
// background to bar colour, solid bar colour, bar colour back to the
// background. Lengths may be 0 (or negative for thin bars: nothing drawn).
struct ShadedStripes {
    int32_t rise = 0;
    int32_t solid = 0;
    int32_t fall = 0;
};
ShadedStripes ShadedStripesFor(int32_t thickness);

// Chunks of a bar. Vertical bars fill from the bottom; horizontal ones
// from x = 3.
struct ChunkLayout {
    int32_t chunk = 0;  // length of one chunk along the bar
    int32_t count = 0;  // whole chunks in the filled length
    std::vector<QVRect> chunks;
    QVRect rest;        // the strip beyond the last chunk, for a complete bar
    bool hasRest = false;
};
// A vertical chunked bar in the client rectangle: chunk height 8 with the
// XP look, else two thirds of the width; 2 pixels between chunks.
ChunkLayout VerticalChunks(const QVRect& client, double fraction, bool xpStyle);
// A horizontal chunked bar: chunk width 8 with the XP look, else two
// thirds of the height; inset top by the dialog frame and bottom by 2 when
// inset is asked (XP look or themed bar).
ChunkLayout HorizontalChunks(const QVRect& client, double fraction, bool xpStyle, bool inset);
// The filled part of a smooth bar: vertical from the bottom; horizontal
// from the dialog-frame width in, inset 3 at the top and 2 at the bottom
// when inset, else the whole client height.
QVRect SmoothFill(const QVRect& client, double fraction, bool vertical, bool inset);

// What one paint of a bar window must draw, given what the paints before
// left on it. The window starts (and restarts after its background is
// erased) with everything to paint.
struct ProgressPaintState {
    bool repaintAll = true;
    int32_t lastPosition = -123;
    int32_t lastChunk = -1;  // the last vertical chunk drawn
};
struct ProgressPaintPlan {
    enum Kind { Nothing, Whole, NewChunks } kind = Whole;
    // NewChunks: the first chunk to draw (the ones before it are there).
    int32_t firstChunk = 0;
};
// Nothing while the position stays; a vertical chunked bar that grew draws
// only its new chunks (and the strip of a complete bar); everything else,
// a bar that shrank included, is painted whole. The state is updated to
// what the plan leaves on the window.
ProgressPaintPlan PlanProgressPaint(ProgressPaintState& state, const QVRect& client, int32_t position,
                                    int32_t lower, int32_t upper, bool vertical, bool smooth, bool xpStyle);
