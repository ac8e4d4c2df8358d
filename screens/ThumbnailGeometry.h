#pragma once
// The arithmetic of a screen thumbnail: the zoom that fits a rendered
// screen into the control, the scaled size and where it is centred.

#include "screens/Geometry.h"

#include <cstdint>

// The border around the picture inside the control.
inline constexpr int32_t kThumbnailMargin = 5;

// The percentage that fits the image into the target, when the image is
// wider or taller than it; 0 (shown at its own size) otherwise.
int32_t ThumbnailZoomPercent(const QVRect& image, const QVRect& target);

// What a thumbnail control shows of an image: the inner rectangle, the
// scaled size and the top-left corner of the picture.
struct ThumbnailPlacement {
    QVRect inner;
    int32_t zoom = 0;
    QVSize scaled;
    QVPoint origin;
};
ThumbnailPlacement PlaceThumbnail(QVSize image, const QVRect& client);
