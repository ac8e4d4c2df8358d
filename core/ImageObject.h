#pragma once
// One picture in memory: read, detected, converted, resampled, cropped and
// written through GraphicsMagick. Every operation answers a result code;
// nothing throws.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// One palette entry in the Windows order: blue, green, red, reserved.
struct ImageRgbQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
};

// A resolution: x, y and the unit (CImageObject::kRes...).
struct ImageResolution {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t unit = 1;
};

struct ImagePoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct ImageSize {
    uint32_t cx = 0;
    uint32_t cy = 0;
};

struct ImageRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class CImageObject {
public:
    // Image type codes: the format and depth as which a picture is read.
    enum : uint32_t {
        kTypeJpeg = 0,     // 24-bit
        kTypeJpegGrey = 1, // 8-bit grey palette
        kTypeBmp = 2,
        kTypeBmp8 = 3,
        kTypePcx = 4,
        kTypePcx8 = 5,
        kTypePng = 6,
        kTypePng8 = 7,
        kTypePng32 = 8, // with alpha
        kTypeTiff = 9,
        kTypeTiff8 = 10,
        kTypeTiff32 = 11,
        kTypeTga = 12,
        kTypeTga8 = 13,
        kTypeWmf = 14,
        kTypeEmf = 15,
        kTypePsd = 16,
        kTypePsd8 = 17,
        kTypeWbmp = 18,
        kTypeTiff1 = 19, // palette entry 0 white, 1 black
        kTypePng1 = 20,
        kTypeBmp1 = 21,
        kTypePcd = 22,
        kTypeUnknown = 23, // detect on reading, by extension on writing
        kTypeGif = 24,
    };

    // Result codes (0 success).
    enum : uint32_t {
        kOk = 0,
        kErrNoMemory = 1,
        kErrFileOpen = 2,
        kErrFileRead = 3,
        kErrFileWrite = 4,
        kErrBadParam = 5, // also: empty picture, unknown or unsupported type
        kErrBadBmp = 6,
        kErrBadJpeg = 9,
        kErrDeviceContext = 10,
        kErrBadPng = 15,
        kErrPngInternal = 16,
        kErrUnexpected = 17,
        kErrTiffInternal = 19,
        kErrBadTiff = 20,
        kErrBadPcx = 22,
        kErrBadMetafile = 27,
        kErrBadTga = 32,
    };

    // Resolution units. Per metre keeps the exact values of BMP and PNG.
    enum : uint32_t { kResNone = 1, kResPerInch = 2, kResPerCm = 3, kResPerMetre = 4 };

    // Largest picture accepted anywhere (reads, Create, resampling).
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 26;
    static constexpr uint32_t kMaxSide = 65535;
    // Largest file read.
    static constexpr uint64_t kMaxFileBytes = uint64_t(256) << 20;

    CImageObject();
    virtual ~CImageObject();
    CImageObject(const CImageObject&) = delete;
    CImageObject& operator=(const CImageObject&) = delete;

    // Frees the pixels; name, page, type, resolutions and options stay.
    virtual void Clear();

    // Uninitialised pixels of the given depth (1, 8, 24 or 32).
    uint32_t Create(uint32_t width, uint32_t height, uint32_t depth);
    uint32_t Create(ImageSize size, uint32_t depth) { return Create(size.cx, size.cy, depth); }
    uint32_t CopyFrom(const CImageObject& other);
    uint32_t TakeFrom(CImageObject& other);

    // Type 23 detects the format by content; without keepAlpha a PNG with
    // alpha is read as 24-bit on white. page selects the TIFF page.
    uint32_t LoadFile(const std::string& path, bool keepAlpha = false, uint32_t type = kTypeUnknown,
                      uint32_t page = 0);
    uint32_t LoadMemory(const void* data, size_t size, bool keepAlpha = false,
                        uint32_t type = kTypeUnknown, uint32_t page = 0);
    // Type 23 takes the format from the path's extension. The file is
    // replaced atomically and only once the type is known to be writable.
    uint32_t SaveFile(const std::string& path, uint32_t type = kTypeUnknown) const;

    uint32_t ConvertToRGB();
    uint32_t Draw(void* dc, ImagePoint point, void* palette = nullptr) const;
    // Methods: 0 bilinear, 1 bicubic, 2 and 3 box-filter when shrinking,
    // 4 nearest neighbour, 5 Lanczos, 6 Catmull-Rom, 7 Mitchell.
    uint32_t Resize(ImageSize size, uint32_t method = 0);
    uint32_t Crop(ImageRect rect);

    // Conversions into a target; this picture is left unchanged.
    uint32_t ConvertTo24Into(CImageObject& target) const;
    uint32_t ConvertTo8BitInto(CImageObject& target, const ImageRgbQuad* palette = nullptr,
                               uint32_t colours = 0) const;
    uint32_t ConvertTo1BitInto(CImageObject& target, uint32_t threshold) const;
    uint32_t ConvertToTwoLevelInto(CImageObject& target, uint32_t threshold) const;
    uint32_t ResizeFrom(const CImageObject& source, uint32_t width, uint32_t height, uint32_t method);

    static uint32_t TypeFromExtension(const std::string& name);
    // Detection by content; the name's extension decides only for content
    // that carries no recognisable signature.
    static uint32_t GuessFileType(const void* data, size_t size, const std::string& name);
    static uint32_t GuessFileTypeOfFile(const std::string& path);
    // Whether this machine's imaging library reads or writes the type's format.
    static bool CanRead(uint32_t type);
    static bool CanWrite(uint32_t type);
    static uint32_t RowBytes(uint32_t width, uint32_t depth);

    bool IsEmpty() const { return !m_bits; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetDepth() const { return m_depth; }
    uint32_t GetRowBytes() const { return RowBytes(m_width, m_depth); }
    size_t GetBufferSize() const { return static_cast<size_t>(GetRowBytes()) * m_height; }
    uint8_t* GetBits() { return m_bits.get(); }
    const uint8_t* GetBits() const { return m_bits.get(); }
    uint32_t GetPaletteCount() const { return m_paletteCount; }
    const ImageRgbQuad* GetPalette() const { return m_palette; }
    // Sets the first count entries (at most 256) and the count.
    void SetPalette(const ImageRgbQuad* entries, uint32_t count);
    uint32_t GetType() const { return m_type; }
    const std::string& GetSourceName() const { return m_sourceName; }
    uint32_t GetPage() const { return m_page; }
    ImageResolution GetFileResolution() const { return m_fileRes; }
    ImageResolution GetOutputResolution() const { return m_outputRes; }
    void SetOutputResolution(ImageResolution res) { m_outputRes = res; }

    uint32_t GetThreshold() const { return m_threshold; }
    void SetThreshold(uint32_t t) { m_threshold = t; }
    uint32_t GetJpegQuality() const { return m_jpegQuality; }
    void SetJpegQuality(uint32_t q) { m_jpegQuality = q; }
    bool GetJpegProgressive() const { return m_jpegProgressive; }
    void SetJpegProgressive(bool on) { m_jpegProgressive = on; }
    // TIFF compression tag value (1 none, 5 LZW, 8 deflate, 32773 PackBits, ...).
    uint32_t GetTiffCompression() const { return m_tiffCompression; }
    void SetTiffCompression(uint32_t c) { m_tiffCompression = c; }
    bool GetBmpRle() const { return m_bmpRle; }
    void SetBmpRle(bool on) { m_bmpRle = on; }
    int32_t GetGifTransparent() const { return m_gifTransparent; }
    void SetGifTransparent(int32_t index) { m_gifTransparent = index; }

private:
    uint32_t ReadFromSource(const uint8_t* data, size_t size, uint32_t type, uint32_t page);
    uint32_t ReadMetafile(const uint8_t* data, size_t size, uint32_t type);
    void ReadResolution(const uint8_t* data, size_t size, uint32_t type);
    uint32_t Write8Bit(std::string& destination, uint32_t type) const;
    uint32_t Write1Bit(std::string& destination, uint32_t type) const;
    void CopyDescriptionTo(CImageObject& target) const;

    ImageResolution m_fileRes{300, 300, kResNone};
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_depth = 0;
    uint32_t m_paletteCount = 0;
    ImageRgbQuad m_palette[256];
    uint32_t m_type = kTypeUnknown;
    std::string m_sourceName;
    uint32_t m_page = 0;
    std::unique_ptr<uint8_t[]> m_bits;
    uint32_t m_threshold = 128;
    uint32_t m_jpegQuality = 75;
    bool m_jpegProgressive = false;
    ImageResolution m_outputRes{300, 300, kResNone};
    uint32_t m_tiffCompression = 1;
    bool m_bmpRle = false;
    int32_t m_gifTransparent = -1;
};
