/*
 * Turns a bar's position and client rectangle into the spans and rectangles to fill. The position
 * becomes a fraction from 0 to 1, and the layout functions scale the bar's length by it, dropping
 * partial pixels and partial chunks. Paint planning runs the vertical chunk layout to learn how
 * many chunks a position fills and remembers that in the caller's state for the next paint.
 */
#include "screens/ProgressBarGeometry.h"

#include "controls/GridItemValues.h"
#include "screens/SystemMetrics.h"

#include <algorithm>

double ProgressFraction(int32_t position, int32_t lower, int32_t upper) {
    if (upper == lower) return 0;
    // Widened before subtracting, so extreme limits cannot overflow. A reversed range works too:
    // position 25 from 100 to 0 gives -75 / -100 = 0.75.
    const double f = (static_cast<double>(position) - lower) / (static_cast<double>(upper) - lower);
    return f < 0 ? 0 : (f > 1 ? 1 : f);
}

namespace {
int32_t Channel(uint32_t color, int shift) { return static_cast<int32_t>((color >> shift) & 0xFF); }
} // namespace

std::vector<GradientBand> GradientBands(int32_t length, uint32_t start, uint32_t end) {
    std::vector<GradientBand> bands;
    if (length <= 0) return bands;
    for (int32_t i = 0; i < 256; ++i) {
        const int32_t from = MulDiv(i, length, 256);
        // The same expression as the next band's start, so bands meet without gaps or overlap.
        const int32_t to = MulDiv(i + 1, length, 256);
        if (to <= from) continue;
        uint32_t color = 0;
        for (int shift : {0, 8, 16}) {
            const int32_t s = Channel(start, shift);
            // Divided by 255, not 256, so that band 255 reaches the end colour exactly.
            const int32_t v = s + MulDiv(i, Channel(end, shift) - s, 255);
            color |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
        }
        bands.push_back({from, to, color});
    }
    return bands;
}

// For t of 0 or more the lengths add up to t: 15 gives 5, 5, 5 and 3 gives -1, 5, -1.
ShadedStripes ShadedStripesFor(int32_t t) { return {t / 2 - 2, t % 2 + 4, t / 2 - 2}; }

ChunkLayout VerticalChunks(const QVRect& client, double fraction, bool xpStyle) {
    ChunkLayout out;
    out.chunk = xpStyle ? 8 : client.Width() * 2 / 3;
    const int32_t filled = static_cast<int32_t>(client.Height() * fraction);
    const int32_t step = out.chunk + 2;
    // Only whole chunks count: with height 100, fraction 0.55 and chunk 8, 55 / 10 gives 5 chunks,
    // the lowest from 91 to 99 when top is 0.
    out.count = step > 0 ? filled / step : 0;
    for (int32_t i = 0; i < out.count; ++i) {
        const int32_t bottom = client.bottom - (i * step + client.top + 1);
        out.chunks.push_back({client.left, bottom - out.chunk, client.right, bottom});
    }
    // A complete bar also fills the space too short for a chunk: height 105 with chunk 8 has 10
    // chunks, the last starting at 6, and a rest from 1 to 4.
    if (fraction >= 1.0) {
        const int32_t lastTop = out.count > 0 ? out.chunks.back().top : client.bottom;
        if (lastTop - 2 > client.top + 1) {
            out.rest = {client.left, client.top + 1, client.right, lastTop - 2};
            out.hasRest = true;
        }
    }
    return out;
}

ChunkLayout HorizontalChunks(const QVRect& client, double fraction, bool xpStyle, bool inset) {
    ChunkLayout out;
    out.chunk = xpStyle ? 8 : client.Height() * 2 / 3;
    const int32_t top = inset ? client.top + kMetricDialogFrame : client.top;
    const int32_t bottom = inset ? client.bottom - 2 : client.bottom;
    const int32_t fillWidth = client.Width() - kMetricDialogFrame;
    const int32_t filled = static_cast<int32_t>(fillWidth * fraction);
    const int32_t step = out.chunk + 2;
    out.count = step > 0 ? filled / step : 0;
    for (int32_t i = 0; i < out.count; ++i) {
        const int32_t left = client.left + 3 + i * step;
        out.chunks.push_back({left, top, left + out.chunk, bottom});
    }
    if (fraction >= 1.0) {
        const int32_t after = out.count > 0 ? out.chunks.back().right + 2 : client.left + 3;
        if (after < client.right - 1) {
            out.rest = {after, top, client.right - 1, bottom};
            out.hasRest = true;
        }
    }
    return out;
}

QVRect SmoothFill(const QVRect& client, double fraction, bool vertical, bool inset) {
    if (vertical) {
        const int32_t h = static_cast<int32_t>(client.Height() * fraction);
        return {client.left, client.bottom - h, client.right, client.bottom};
    }
    QVRect r = client;
    if (inset) {
        r.left += kMetricDialogFrame;
        r.top += 3;
        r.bottom -= 2;
    }
    // The floor of 0 keeps a client narrower than its insets from giving a negative width.
    const int32_t fillWidth = std::max(0, (inset ? client.right - 3 : client.right) - r.left);
    r.right = r.left + static_cast<int32_t>(fillWidth * fraction);
    return r;
}

ProgressPaintPlan PlanProgressPaint(ProgressPaintState& state, const QVRect& client, int32_t position,
                                    int32_t lower, int32_t upper, bool vertical, bool smooth, bool xpStyle) {
    ProgressPaintPlan plan;
    if (position == state.lastPosition && !state.repaintAll) {
        plan.kind = ProgressPaintPlan::Nothing;
        return plan;
    }
    // Must be read before the state is overwritten below.
    const bool grew = position > state.lastPosition;
    const bool wasAll = state.repaintAll;
    state.lastPosition = position;
    state.repaintAll = false;
    if (!vertical || smooth) {
        state.lastChunk = -1;
        return plan;
    }
    const ChunkLayout chunks = VerticalChunks(client, ProgressFraction(position, lower, upper), xpStyle);
    if (!wasAll && grew) {
        plan.kind = ProgressPaintPlan::NewChunks;
        // With chunks 0 to 4 on the window and 7 now filled, drawing starts at 5. Growth within a
        // chunk gives a first chunk equal to the count, so no chunk is drawn again.
        plan.firstChunk = state.lastChunk + 1;
    }
    state.lastChunk = chunks.count - 1;
    return plan;
}
