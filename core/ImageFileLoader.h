#pragma once
// A BMP or JPEG picture loaded for the screen previews. Drawing into a
// window goes through the services' image drawing (core/DrawServices.h).

#include "core/ImageObject.h"

#include <cstdint>
#include <string>

class CImageFileLoader {
public:
    // Picture types.
    enum : int32_t { kTypeNone = 0, kTypeBmp = 1, kTypeJpeg = 2 };
    // Load results; failures of the imaging layer are answered as the
    // negated CImageObject result code.
    enum : int32_t { kLoaded = 0, kNoFile = 1, kBadExtension = 2 };
    // Draw results before the drawing services are asked; without them
    // Draw answers kNoWindow.
    enum : int32_t { kNothingLoaded = 1, kNoWindow = 2, kNoDeviceContext = 3 };

    CImageFileLoader() = default;
    virtual ~CImageFileLoader();
    CImageFileLoader(const CImageFileLoader&) = delete;
    CImageFileLoader& operator=(const CImageFileLoader&) = delete;

    void Clear();
    int32_t Load(const std::string& path);
    int32_t Draw(void* window, void* dc, int32_t x, int32_t y, int32_t a = 0, int32_t b = 0) const;
    int32_t Resize(uint32_t width, uint32_t height);
    int32_t ConvertTo8Bit();

    // "BMP" 1, "JPG" or "JPEG" 2, anything else 0.
    static int32_t TypeFromExtension(const std::string& path);

    bool IsLoaded() const { return m_loaded != 0; }
    int32_t GetType() const { return m_type; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    const CImageObject& GetImage() const { return m_image; }

private:
    CImageObject m_image;
    int32_t m_loaded = 0;
    int32_t m_type = kTypeNone;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_bitsPerPixel = 0;
};
