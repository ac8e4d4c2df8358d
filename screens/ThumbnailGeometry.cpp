/*
 * Fits an image into a thumbnail control: the smaller of the two axis ratios becomes a whole
 * percentage, which then gives the scaled size and the centred corner.
 */
#include "screens/ThumbnailGeometry.h"

#include <algorithm>

int32_t ThumbnailZoomPercent(const QVRect& image, const QVRect& target) {
    const int32_t iw = image.Width(), ih = image.Height();
    const int32_t tw = target.Width(), th = target.Height();
    if (iw <= 0 || ih <= 0) return 0;
    if (iw <= tw && ih <= th) return 0;
    const double zx = 100.0 * tw / iw;
    const double zy = 100.0 * th / ih;
    // The cast cuts the fraction off: 400 x 300 into 190 x 190 gives 47.5 and 63.3, so 47.
    return std::max(0, static_cast<int32_t>(std::min(zx, zy)));
}

ThumbnailPlacement PlaceThumbnail(QVSize image, const QVRect& client) {
    ThumbnailPlacement p;
    p.inner = {client.left + kThumbnailMargin, client.top + kThumbnailMargin, client.right - kThumbnailMargin,
               client.bottom - kThumbnailMargin};
    p.zoom = ThumbnailZoomPercent({0, 0, image.cx, image.cy}, p.inner);
    if (p.zoom == 0) {
        p.scaled = image;
    } else {
        // At 47 percent, 400 x 300 becomes 188 x 141.
        p.scaled.cx = SaturateToInt32(static_cast<int64_t>(p.zoom) * (image.cx + 1) / 100);
        p.scaled.cy = SaturateToInt32(static_cast<int64_t>(p.zoom) * (image.cy + 1) / 100);
    }
    p.origin.x = (p.inner.right - p.scaled.cx - p.inner.left) / 2 + kThumbnailMargin;
    p.origin.y = (p.inner.bottom - p.inner.top - p.scaled.cy) / 2 + kThumbnailMargin;
    return p;
}
