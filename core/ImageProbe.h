#pragma once
// Picture header inspection by content: the magic bytes of each format and
// the few header fields the image object needs (size, depth, resolution)
// before any pixel is decoded. Every reader checks lengths against the bytes
// it has, so a truncated or hostile header fails cleanly.

#include <cstddef>
#include <cstdint>

namespace qv::imageprobe {

enum class Format {
    Unknown,
    Jpeg,
    Bmp,
    Pcx,
    Png,
    Tiff,
    Tga,
    Wmf,
    Emf,
    Psd,
    Wbmp,
    Pcd,
    Gif,
};

struct HeaderInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    // JPEG: 8 x components; BMP: bits per pixel; PNG: bits per channel;
    // TIFF: bits per sample x samples per pixel; PCX: bits x planes;
    // TGA: pixel depth; GIF and WBMP: 8 and 1.
    uint32_t depth = 0;
    int pngColorType = -1;
    // PSD colour mode (0 bitmap, 1 grey, 2 indexed, 3 RGB, 4 CMYK, ...).
    uint32_t psdMode = 0;
    // Resolution as the format stores it: JPEG density unit (0 none, 1 inch,
    // 2 cm), PNG pHYs unit (0 unknown, 1 metre), BMP always per metre, TIFF
    // resolution unit (1 none, 2 inch, 3 cm). hasResolution is false when
    // the file carries none.
    bool hasResolution = false;
    double resX = 0;
    double resY = 0;
    uint32_t resUnit = 0;
};

// The format whose magic bytes begin the data; Unknown when none matches.
// TGA and WBMP have no magic and are never answered here.
Format DetectMagic(const uint8_t* data, size_t size);

// Heuristic checks for the formats without magic bytes.
bool LooksLikeTga(const uint8_t* data, size_t size);
bool LooksLikeWbmp(const uint8_t* data, size_t size);

// Reads the header of the given format; false when the data is not a
// well-formed header of that format (wrong magic, truncated, zero size).
bool ReadHeader(Format format, const uint8_t* data, size_t size, HeaderInfo& info);

} // namespace qv::imageprobe
