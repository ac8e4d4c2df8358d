#pragma once
// Window drawing of pictures, which the GUI layer provides. The model
// reaches it through the services (qv::platform::GetServices().ImageDrawing());
// without it nothing is drawn.

#include "core/ImageObject.h"

#include <cstdint>

class CImageFileLoader;

class IImageDrawServices {
public:
    virtual ~IImageDrawServices() = default;
    // Draws the picture into a device context at the point; a CImageObject
    // result code.
    virtual uint32_t DrawImage(const CImageObject& image, void* dc, ImagePoint point, void* palette) = 0;
    // The platform window still exists.
    virtual bool IsWindow(void* window) = 0;
    // Draws a loaded picture into a window's device context; a
    // CImageFileLoader result.
    virtual int32_t DrawLoadedImage(const CImageFileLoader& loader, void* window, void* dc, int32_t x, int32_t y,
                                    int32_t a, int32_t b) = 0;
};
