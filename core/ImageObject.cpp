/*
 * Holds a picture in memory as tightly packed rows of 1, 8, 24 or 32 bits, and decodes, converts,
 * resizes, crops and encodes it with GraphicsMagick. Loading settles the type, checks the header,
 * decodes to a local buffer and then puts the result into the members. Saving goes the other way:
 * convert to the depth the type needs, encode into a string, patch the resolution, then write the
 * file in one go. Conversions fill a second object, which TakeFrom can swap in, so a failed step
 * leaves the source picture usable. Failures are returned as codes; Guarded turns library
 * exceptions into them.
 */
#include "core/ImageObject.h"

#include "core/DrawServices.h"
#include "core/ImageProbe.h"
#include "platform/HostFile.h"
#include "platform/Services.h"

#include <Magick++.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>
#include <zlib.h>

namespace {

using qv::imageprobe::Format;
using qv::imageprobe::HeaderInfo;
using MagickLib::Quantum; // for the channel-scaling macros

// GraphicsMagick is set up once per process, without its signal handlers,
// and with the same size limits as our own header check.
void EnsureMagick() {
    // CoderHas, Decode and ResizeFrom come through here, since any of them may be the first to
    // need the library. Threads that arrive together wait until the one doing the setup has
    // finished.
    static std::once_flag once;
    std::call_once(once, [] {
        MagickLib::ExceptionInfo ex;
        MagickLib::GetExceptionInfo(&ex);
        MagickLib::InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &ex);
        MagickLib::DestroyExceptionInfo(&ex);
        MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource,
                                          static_cast<MagickLib::magick_int64_t>(CImageObject::kMaxPixels));
        MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, CImageObject::kMaxSide);
        MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, CImageObject::kMaxSide);
    });
}

// ---------------------------------------------------------------------------
// Types, formats and error codes

Format FormatOf(uint32_t type) {
    // Several types share one file format and differ in the pixel depth they stand for; that half
    // of the type is answered by DepthOfType. Numbers without a case become Format::Unknown, for
    // which CoderOf gives a null name and CoderHas then answers false.
    switch (type) {
    case CImageObject::kTypeJpeg: case CImageObject::kTypeJpegGrey: return Format::Jpeg;
    case CImageObject::kTypeBmp: case CImageObject::kTypeBmp8: case CImageObject::kTypeBmp1:
        return Format::Bmp;
    case CImageObject::kTypePcx: case CImageObject::kTypePcx8: return Format::Pcx;
    case CImageObject::kTypePng: case CImageObject::kTypePng8: case CImageObject::kTypePng32:
    case CImageObject::kTypePng1:
        return Format::Png;
    case CImageObject::kTypeTiff: case CImageObject::kTypeTiff8: case CImageObject::kTypeTiff32:
    case CImageObject::kTypeTiff1:
        return Format::Tiff;
    case CImageObject::kTypeTga: case CImageObject::kTypeTga8: return Format::Tga;
    case CImageObject::kTypeWmf: return Format::Wmf;
    case CImageObject::kTypeEmf: return Format::Emf;
    case CImageObject::kTypePsd: case CImageObject::kTypePsd8: return Format::Psd;
    case CImageObject::kTypeWbmp: return Format::Wbmp;
    case CImageObject::kTypePcd: return Format::Pcd;
    case CImageObject::kTypeGif: return Format::Gif;
    default: return Format::Unknown;
    }
}

// These names are compared letter for letter in CoderHas and passed to the decoder in Decode.
// Encode replaces some of them with more specific writer names.
const char* CoderOf(Format f) {
    switch (f) {
    case Format::Jpeg: return "JPEG";
    case Format::Bmp: return "BMP";
    case Format::Pcx: return "PCX";
    case Format::Png: return "PNG";
    case Format::Tiff: return "TIFF";
    case Format::Tga: return "TGA";
    case Format::Wmf: return "WMF";
    case Format::Emf: return "EMF";
    case Format::Psd: return "PSD";
    case Format::Wbmp: return "WBMP";
    case Format::Pcd: return "PCD";
    case Format::Gif: return "GIF";
    case Format::Unknown: break;
    }
    return nullptr;
}

bool CoderHas(const char* name, bool encoder) {
    if (!name) return false;
    EnsureMagick();
    MagickLib::ExceptionInfo ex;
    MagickLib::GetExceptionInfo(&ex);
    const MagickLib::MagickInfo* info = MagickLib::GetMagickInfo(name, &ex);
    MagickLib::DestroyExceptionInfo(&ex);
    // GetMagickInfo may answer the nearest coder; only an exact one counts.
    if (!info || !info->name || std::strcmp(info->name, name) != 0) return false;
    // The encoder and decoder are looked up separately because a GraphicsMagick build can have one
    // without the other; a format may be readable but not writable.
    return encoder ? info->encoder != nullptr : info->decoder != nullptr;
}

// The error a reader of the type reports for a file it cannot decode.
uint32_t BadFileCode(uint32_t type) {
    switch (FormatOf(type)) {
    case Format::Jpeg: return CImageObject::kErrBadJpeg;
    case Format::Bmp: return CImageObject::kErrBadBmp;
    case Format::Png: return CImageObject::kErrBadPng;
    case Format::Tiff: return CImageObject::kErrBadTiff;
    case Format::Pcx: return CImageObject::kErrBadPcx;
    case Format::Tga: return CImageObject::kErrBadTga;
    case Format::Wmf: case Format::Emf: return CImageObject::kErrBadMetafile;
    default: return CImageObject::kErrFileRead;
    }
}

// The code reported when encoding fails or gives no bytes. PNG and TIFF have codes of their own;
// the other formats share the general write error.
uint32_t WriteErrorCode(uint32_t type) {
    switch (FormatOf(type)) {
    case Format::Png: return CImageObject::kErrPngInternal;
    case Format::Tiff: return CImageObject::kErrTiffInternal;
    default: return CImageObject::kErrFileWrite;
    }
}

// Decides the depth of the buffer that ReadFromSource allocates. What isn't listed, such as plain
// JPEG, PSD or Photo CD, is held as 24-bit. WBMP gets 8 bits although its pixels have two values,
// so it is kept as indices 0 and 1, one byte each.
uint32_t DepthOfType(uint32_t type) {
    switch (type) {
    case CImageObject::kTypePng32: case CImageObject::kTypeTiff32: return 32;
    case CImageObject::kTypeJpegGrey: case CImageObject::kTypeBmp8: case CImageObject::kTypePcx8:
    case CImageObject::kTypePng8: case CImageObject::kTypeTiff8: case CImageObject::kTypeTga8:
    case CImageObject::kTypePsd8: case CImageObject::kTypeWbmp: case CImageObject::kTypeGif:
        return 8;
    case CImageObject::kTypeTiff1: case CImageObject::kTypePng1: case CImageObject::kTypeBmp1:
        return 1;
    default: return 24;
    }
}

// Tells ReadFromSource whether the page number applies; for the other formats page 0 is decoded
// and stored.
bool IsTiffType(uint32_t type) { return FormatOf(type) == Format::Tiff; }

// The 64-bit parameters keep the product from wrapping. Sides are tested first, so the
// multiplication is reached only with both within kMaxSide.
bool TooLarge(uint64_t width, uint64_t height) {
    return width > CImageObject::kMaxSide || height > CImageObject::kMaxSide ||
           width * height > CImageObject::kMaxPixels;
}

// ---------------------------------------------------------------------------
// Pixel helpers

uint8_t ToByte(MagickLib::Quantum q) {
    // Scales by the library's maximum with rounding to nearest. With 16-bit channels 32768 gives
    // (32768 * 255 + 32767) / 65535 = 128. The 64-bit product is needed where the library is built
    // with 32-bit channels.
    return static_cast<uint8_t>((static_cast<uint64_t>(q) * 255 + MaxRGB / 2) / MaxRGB);
}

// Weights the colour by its alpha and white by the rest; adding 127 rounds the division. Black at
// alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127, alpha 0 gives 255, and alpha 255 returns the
// colour unchanged.
uint8_t BlendOnWhite(uint8_t c, uint8_t a) {
    return static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
}

// The leftmost pixel is the highest bit of a byte. Pixel 10 is in byte 1 at bit 7 - 2 = 5, which
// is mask 0x20 in SetBit.
bool GetBit(const uint8_t* row, uint32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// Changes one bit and leaves its neighbours alone. Callers that pack a fresh buffer therefore zero
// it first, or the padding bits at the end of a row would keep whatever the memory held.
void SetBit(uint8_t* row, uint32_t x, bool on) {
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    if (on) row[x >> 3] |= mask;
    else row[x >> 3] &= static_cast<uint8_t>(~mask);
}

// Squared distance from black above 3 t^2: the pixel counts as white.
bool NotBlack(uint8_t r, uint8_t g, uint8_t b, uint32_t t) {
    // For a grey pixel the test comes down to value > t: with t = 100 the limit is 30000, grey 100
    // reaches exactly that and stays black, grey 101 gives 30603 and is white. From t = 255 on no
    // colour can exceed the limit of 195075, so everything is black.
    const uint64_t d = uint64_t(r) * r + uint64_t(g) * g + uint64_t(b) * b;
    return d > 3 * uint64_t(t) * t;
}

// Maps colours to the nearest entry of a palette, remembering answers.
class NearestPalette {
public:
    // A count of 0 means the palette is taken as having 256 entries, and larger counts are cut to
    // 256 because answers are single bytes. The pointer must then really lead to that many
    // entries.
    NearestPalette(const ImageRgbQuad* palette, uint32_t count)
        : m_palette(palette), m_count(count ? std::min<uint32_t>(count, 256) : 256) {}
    // Inputs are clamped to a byte per channel so that they fit the 24-bit cache key. The search
    // compares squared distances, and on a tie the lowest index wins because only a strictly
    // smaller distance replaces the best. With black and white as entries, grey 127 goes to black
    // (48387 against 49152) and grey 128 to white.
    uint8_t operator()(int r, int g, int b) {
        r = std::clamp(r, 0, 255);
        g = std::clamp(g, 0, 255);
        b = std::clamp(b, 0, 255);
        const uint32_t key = (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
        auto it = m_cache.find(key);
        if (it != m_cache.end()) return it->second;
        uint32_t best = 0;
        int64_t bestD = INT64_MAX;
        for (uint32_t i = 0; i < m_count; ++i) {
            const int dr = r - m_palette[i].red, dg = g - m_palette[i].green,
                      db = b - m_palette[i].blue;
            const int64_t d = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        m_cache.emplace(key, static_cast<uint8_t>(best));
        return static_cast<uint8_t>(best);
    }

private:
    // Borrowed, not copied: the palette must outlive this object and must not change while it is
    // used, or cached answers would no longer fit it.
    const ImageRgbQuad* m_palette;
    uint32_t m_count;
    // Grows by one entry for each distinct colour asked for. Pictures repeat colours a lot, so
    // most lookups skip the loop over the palette.
    std::unordered_map<uint32_t, uint8_t> m_cache;
};

// ---------------------------------------------------------------------------
// GraphicsMagick bridge

// Decodes data with the named coder; a truncated file (a corrupt-image
// warning) counts as a failure.
uint32_t Decode(const uint8_t* data, size_t size, const char* coder, uint32_t page, uint32_t badCode,
                Magick::Image& out) {
    // The caller names the coder, and it is set both as the magick and as the filename prefix, so
    // that the library uses that decoder rather than choosing one from the bytes. Subimage and
    // subrange ask for a single frame.
    EnsureMagick();
    MagickLib::ImageInfo* info = MagickLib::CloneImageInfo(nullptr);
    if (!info) return CImageObject::kErrNoMemory;
    std::snprintf(info->magick, sizeof info->magick, "%s", coder);
    std::snprintf(info->filename, sizeof info->filename, "%s:", coder);
    info->subimage = page;
    info->subrange = 1;
    MagickLib::ExceptionInfo ex;
    MagickLib::GetExceptionInfo(&ex);
    MagickLib::Image* image = MagickLib::BlobToImage(info, data, size, &ex);
    uint32_t code = CImageObject::kOk;
    // Errors and corrupt-image warnings are failures, while other warnings let the picture
    // through. An exhausted resource limit is reported as kErrNoMemory instead of the format's own
    // bad-file code, since the file itself may be fine. The severity has to be read before the
    // exception record is destroyed below.
    if (!image || ex.severity >= MagickLib::ErrorException ||
        ex.severity == MagickLib::CorruptImageWarning) {
        code = (ex.severity == MagickLib::ResourceLimitError ||
                ex.severity == MagickLib::ResourceLimitWarning)
                   ? CImageObject::kErrNoMemory
                   : badCode;
    }
    MagickLib::DestroyExceptionInfo(&ex);
    MagickLib::DestroyImageInfo(info);
    if (code != CImageObject::kOk) {
        // A failing decoder can still hand back a partly filled image, which has to be released
        // here because nobody else will own it.
        if (image) MagickLib::DestroyImageList(image);
        return code;
    }
    // The C++ wrapper is meant to hold one image, so further frames are unlinked and freed. Both
    // links are cut first; otherwise destroying the rest of the list would also take the frame
    // that is kept.
    if (image->next) {
        MagickLib::Image* rest = image->next;
        image->next = nullptr;
        rest->previous = nullptr;
        MagickLib::DestroyImageList(rest);
    }
    // From here the wrapper owns the C image and frees it with its own lifetime, so it must not be
    // destroyed by hand as well.
    out = Magick::Image(image);
    using namespace MagickLib;
    // Later steps read channels as red, green and blue. A picture decoded in another colour space,
    // such as a CMYK JPEG, is converted here so that those readings are right.
    if (!IsRGBCompatibleColorspace(out.constImage()->colorspace))
        MagickLib::TransformColorspace(out.image(), MagickLib::RGBColorspace);
    return CImageObject::kOk;
}

// 24-bit pixels; transparent parts become white.
void Extract24(Magick::Image& img, uint8_t* out) {
    // The output buffer must hold width * height * 3 bytes, rows without padding. Without an alpha
    // channel the library fills it in one call; with one, pixels pass through a single RGBA row,
    // which avoids a second full-size buffer of four bytes per pixel.
    const uint32_t w = img.columns(), h = img.rows();
    if (!img.matte()) {
        img.write(0, 0, w, h, "RGB", Magick::CharPixel, out);
        return;
    }
    std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
    for (uint32_t y = 0; y < h; ++y) {
        img.write(0, y, w, 1, "RGBA", Magick::CharPixel, row.data());
        uint8_t* o = out + static_cast<size_t>(y) * w * 3;
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = &row[static_cast<size_t>(x) * 4];
            o[3 * x] = BlendOnWhite(p[0], p[3]);
            o[3 * x + 1] = BlendOnWhite(p[1], p[3]);
            o[3 * x + 2] = BlendOnWhite(p[2], p[3]);
        }
    }
}

// One palette index per pixel with at most maxColours entries: the file's
// own palette when it has one, else its distinct colours, else a quantised
// palette.
bool ExtractIndexed(Magick::Image& img, uint32_t maxColours, uint8_t* indices,
                    ImageRgbQuad* palette, uint32_t& count) {
    // The index buffer needs width * height bytes and the palette maxColours entries. Indices are
    // stored one per byte even for two colours; packing into bits is left to the caller. Entries
    // past the returned count are not filled in.
    const uint32_t w = img.columns(), h = img.rows();
    const MagickLib::Image* im = img.constImage();
    // First choice: the file's own palette, kept in its own order so that indices mean the same as
    // in the file. Opacity is not looked at here, so transparent entries keep their colour instead
    // of turning white.
    if (im->storage_class == MagickLib::PseudoClass && im->colors >= 1 && im->colors <= maxColours &&
        im->colormap) {
        count = static_cast<uint32_t>(im->colors);
        for (uint32_t i = 0; i < count; ++i) {
            palette[i].red = ToByte(im->colormap[i].red);
            palette[i].green = ToByte(im->colormap[i].green);
            palette[i].blue = ToByte(im->colormap[i].blue);
            palette[i].reserved = 0;
        }
        for (uint32_t y = 0; y < h; ++y) {
            img.getConstPixels(0, y, w, 1);
            const MagickLib::IndexPacket* idx = img.getConstIndexes();
            uint8_t* o = indices + static_cast<size_t>(y) * w;
            for (uint32_t x = 0; x < w; ++x) {
                // Fetching the row with getConstPixels makes its indexes available, so it has to
                // come before getConstIndexes. An index outside the palette, or a missing index
                // row, is read as entry 0.
                const uint32_t v = idx ? idx[x] : 0;
                o[x] = static_cast<uint8_t>(v < count ? v : 0);
            }
        }
        return true;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    Extract24(img, rgb.data());
    // Second choice: number the colours in the order they first appear. With maxColours = 2, a
    // picture of red and blue pixels gets red 0 and blue 1 if red comes first; a third colour ends
    // the attempt. What was written up to then is replaced by the quantised result.
    std::unordered_map<uint32_t, uint8_t> seen;
    bool fits = true;
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n && fits; ++i) {
        const uint8_t* p = &rgb[3 * i];
        const uint32_t key = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        auto it = seen.find(key);
        if (it == seen.end()) {
            if (seen.size() >= maxColours) {
                fits = false;
                break;
            }
            const uint8_t index = static_cast<uint8_t>(seen.size());
            palette[index].red = p[0];
            palette[index].green = p[1];
            palette[index].blue = p[2];
            palette[index].reserved = 0;
            it = seen.emplace(key, index).first;
        }
        indices[i] = it->second;
    }
    if (fits) {
        count = static_cast<uint32_t>(seen.size());
        return true;
    }
    // Last choice: let the library reduce the colours, without dithering, from the already
    // flattened RGB pixels.
    Magick::Image q(w, h, "RGB", Magick::CharPixel, rgb.data());
    q.quantizeColors(maxColours);
    q.quantizeDither(false);
    q.quantizeColorSpace(Magick::RGBColorspace);
    q.quantize();
    if (q.constImage()->storage_class != MagickLib::PseudoClass || q.constImage()->colors > maxColours)
        return false;
    // This second call ends in the palette branch above, because the check before it has made sure
    // that the picture is indexed with at most maxColours entries.
    return ExtractIndexed(q, maxColours, indices, palette, count);
}

// A GraphicsMagick picture of an 8- or 1-bit picture with its palette,
// padded to padTo entries so that writers keep the depth.
Magick::Image PaletteImage(const CImageObject& p, uint32_t padTo, int32_t transparent) {
    // May throw, including the bad_alloc below, so it has to be called inside Guarded, as
    // Write8Bit and Write1Bit do. A palette count of 0 is read as the full size for the depth, 2
    // or 256. The transparent argument is a palette index, or negative for none.
    const uint32_t w = p.GetWidth(), h = p.GetHeight();
    const uint32_t used = p.GetPaletteCount() ? p.GetPaletteCount() : (p.GetDepth() == 1 ? 2 : 256);
    const uint32_t colours = std::max(used, padTo);
    Magick::Image img(Magick::Geometry(w, h), Magick::Color(0, 0, 0));
    // Gives this wrapper an image of its own before the raw pointer is taken; the colormap and
    // matte flag are then changed directly behind the wrapper's back.
    img.modifyImage();
    MagickLib::Image* im = img.image();
    if (!MagickLib::AllocateImageColormap(im, colours)) throw std::bad_alloc();
    const ImageRgbQuad* pal = p.GetPalette();
    for (uint32_t i = 0; i < colours; ++i) {
        const ImageRgbQuad c = i < 256 ? pal[i] : ImageRgbQuad();
        im->colormap[i].red = ScaleCharToQuantum(c.red);
        im->colormap[i].green = ScaleCharToQuantum(c.green);
        im->colormap[i].blue = ScaleCharToQuantum(c.blue);
        im->colormap[i].opacity = OpaqueOpacity;
    }
    const bool hasTransparent = transparent >= 0 && static_cast<uint32_t>(transparent) < colours;
    if (hasTransparent) {
        // Transparency is attached to the palette entry, so each pixel with that index becomes
        // transparent in the loop below. Setting matte tells the library to take the opacity into
        // account.
        im->colormap[transparent].opacity = TransparentOpacity;
        im->matte = 1;
    }
    for (uint32_t y = 0; y < h; ++y) {
        // The order of calls matters: setPixels opens the row, getIndexes gives the indexes
        // belonging to it, and syncPixels stores both. An indexed image keeps the index and the
        // colour side by side, so the two have to be written together.
        MagickLib::PixelPacket* q = img.setPixels(0, y, w, 1);
        MagickLib::IndexPacket* idx = img.getIndexes();
        const uint8_t* row = p.GetBits() + static_cast<size_t>(y) * p.GetRowBytes();
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t v = p.GetDepth() == 1 ? GetBit(row, x) : row[x];
            // An index past the palette would read outside the colormap, so it is drawn with entry
            // 0.
            if (v >= colours) v = 0;
            idx[x] = static_cast<MagickLib::IndexPacket>(v);
            q[x] = im->colormap[v];
        }
        img.syncPixels();
    }
    return img;
}

// Takes 24- or 32-bit pictures only; a 1- or 8-bit buffer is too small for the three bytes per
// pixel that would be read. Callers convert first. It depends on rows having no padding, as
// RowBytes lays them out.
Magick::Image DirectImage(const CImageObject& p) {
    return Magick::Image(p.GetWidth(), p.GetHeight(), p.GetDepth() == 32 ? "RGBA" : "RGB",
                         Magick::CharPixel, p.GetBits());
}

// A resolution record in the target format's own terms (see ResolutionForFormat).
struct FormatResolution {
    // Kept as doubles because TIFF can store fractions. The meaning of unit depends on the format:
    // 1 is an inch for JPEG but a metre for PNG, and an inch is 2 for TIFF.
    double x = 0;
    double y = 0;
    uint32_t unit = 0;
};

uint32_t ClampRes(double v) {
    // Written as a negated comparison so that NaN ends up here as well as zero and negative
    // values; all become 0. Values beyond the 32-bit range are held at its maximum.
    if (!(v > 0)) return 0;
    return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(std::lround(v));
}

// Takes the compression numbers that the TIFF format itself uses and groups those with the same
// library setting: 8 and 32946 both give Zip, 2 and 3 both give Fax. Numbers without a case are
// written uncompressed.
MagickLib::CompressionType TiffCompression(uint32_t tag) {
    switch (tag) {
    case 2: case 3: return MagickLib::FaxCompression;
    case 4: return MagickLib::Group4Compression;
    case 5: return MagickLib::LZWCompression;
    case 6: case 7: return MagickLib::JPEGCompression;
    case 8: case 32946: return MagickLib::ZipCompression;
    case 32773: return MagickLib::RLECompression;
    default: return MagickLib::NoCompression;
    }
}

void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void PutBe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// BMP and PNG keep their resolution in pixels per metre; the values are
// written into the file exactly rather than through a rounded density.
void PatchBmpResolution(std::string& file, const FormatResolution& r) {
    // The two fields are at offsets 38 and 42, four bytes each, so the file needs at least 46
    // bytes. The header size at offset 14 must be 40 or more, because the shorter old header
    // doesn't have these fields and pixel or palette data would be overwritten.
    if (file.size() < 46) return;
    uint8_t* d = reinterpret_cast<uint8_t*>(file.data());
    const uint32_t headerSize = d[14] | (d[15] << 8) | (d[16] << 16) | (uint32_t(d[17]) << 24);
    if (headerSize < 40) return;
    // The fields are signed 32-bit numbers in the file, hence the limit of 0x7FFFFFFF.
    PutLe32(d + 38, ClampRes(r.x) > 0x7FFFFFFF ? 0x7FFFFFFF : ClampRes(r.x));
    PutLe32(d + 42, ClampRes(r.y) > 0x7FFFFFFF ? 0x7FFFFFFF : ClampRes(r.y));
}

void SetPngResolution(std::string& file, const FormatResolution& r) {
    const bool want = r.x > 0 && r.y > 0;
    // Remove any physical-size chunk, then insert ours after the header.
    size_t pos = 8;
    // A PNG is an 8-byte signature followed by chunks of length, type, data and checksum, so a
    // chunk takes 12 bytes plus its length. The loop condition keeps the subtraction below from
    // wrapping, and a length that runs past the end stops the edit. The data pointer is taken anew
    // in each turn because erase moves the bytes.
    while (pos + 12 <= file.size()) {
        const uint8_t* d = reinterpret_cast<const uint8_t*>(file.data()) + pos;
        const uint32_t len = (uint32_t(d[0]) << 24) | (d[1] << 16) | (d[2] << 8) | d[3];
        if (len > file.size() - pos - 12) return;
        if (std::memcmp(d + 4, "pHYs", 4) == 0) {
            file.erase(pos, 12 + static_cast<size_t>(len));
            continue;
        }
        // The physical-size chunk has to come before the image data, so there is no need to look
        // further.
        if (std::memcmp(d + 4, "IDAT", 4) == 0) break;
        pos += 12 + static_cast<size_t>(len);
    }
    // Without a usable resolution the file is left with no such chunk at all. Offset 33 is the end
    // of the header chunk: 8 signature bytes plus 12 + 13.
    if (!want || file.size() < 33) return;
    uint8_t chunk[21];
    // The chunk is 21 bytes: length 9, the type, two 4-byte values, one unit byte and the
    // checksum. The checksum covers type and data but not the length, which makes 4 + 9 = 13 bytes
    // from offset 4.
    PutBe32(chunk, 9);
    std::memcpy(chunk + 4, "pHYs", 4);
    PutBe32(chunk + 8, std::min<uint32_t>(ClampRes(r.x), 0x7FFFFFFF));
    PutBe32(chunk + 12, std::min<uint32_t>(ClampRes(r.y), 0x7FFFFFFF));
    chunk[16] = static_cast<uint8_t>(r.unit);
    PutBe32(chunk + 17, static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), chunk + 4, 13)));
    file.insert(33, reinterpret_cast<const char*>(chunk), sizeof chunk);
}

// The JFIF header takes the density exactly, including "no unit".
void PatchJfifDensity(std::string& file, const FormatResolution& r) {
    // Leaves the file alone unless the JFIF segment comes directly after the start marker, since
    // the offsets below hold just for that layout. The string is built with an explicit length so
    // that its closing zero byte is compared too.
    if (file.size() < 20 || uint8_t(file[2]) != 0xFF || uint8_t(file[3]) != 0xE0 ||
        file.compare(6, 5, std::string("JFIF\0", 5)) != 0)
        return;
    // Density values are 16-bit, high byte first: 300 is stored as 0x01 0x2C. Zero isn't a valid
    // density, so when either value is missing both become 1 with no unit, which means square
    // pixels of unknown size.
    uint32_t x = std::min<uint32_t>(ClampRes(r.x), 65535), y = std::min<uint32_t>(ClampRes(r.y), 65535);
    uint32_t unit = r.unit;
    if (x == 0 || y == 0) {
        x = y = 1;
        unit = 0;
    }
    file[13] = static_cast<char>(unit);
    file[14] = static_cast<char>(x >> 8);
    file[15] = static_cast<char>(x);
    file[16] = static_cast<char>(y >> 8);
    file[17] = static_cast<char>(y);
}

// Copied from the object's write settings for one Encode call. Each format reads its own fields
// and ignores the others.
struct WriteOptions {
    uint32_t jpegQuality;
    bool jpegProgressive;
    uint32_t tiffCompression;
    bool bmpRle;
};

// Encodes one GraphicsMagick picture in the type's format.
uint32_t Encode(Magick::Image& img, uint32_t type, const FormatResolution& res,
                const WriteOptions& opt, std::string& out) {
    const Format f = FormatOf(type);
    const char* magick = CoderOf(f);
    // BMP3 selects the Windows 3 header, which has the resolution fields that PatchBmpResolution
    // fills in. The PNG names fix the pixel layout so that the writer doesn't choose one from the
    // picture's content; a 1-bit PNG keeps the plain name.
    if (f == Format::Bmp) magick = "BMP3";
    if (f == Format::Png) {
        if (type == CImageObject::kTypePng32) magick = "PNG32";
        else if (type == CImageObject::kTypePng) magick = "PNG24";
        else if (type == CImageObject::kTypePng8) magick = "PNG8";
    }
    img.quiet(true);
    img.magick(magick);
    img.modifyImage();
    MagickLib::Image* im = img.image();
    // Cleared first so that no density from elsewhere gets into the file. JPEG and TIFF then
    // receive theirs through the library, while BMP and PNG have it patched into the finished
    // bytes.
    im->x_resolution = 0;
    im->y_resolution = 0;
    im->units = MagickLib::UndefinedResolution;
    if (f == Format::Jpeg && res.x > 0 && res.y > 0) {
        im->x_resolution = std::min(res.x, 65535.0);
        im->y_resolution = std::min(res.y, 65535.0);
        // The same number means different things in the two branches: 2 is centimetres for JPEG
        // and inches for TIFF, as ResolutionForFormat hands them over.
        im->units = res.unit == 1   ? MagickLib::PixelsPerInchResolution
                    : res.unit == 2 ? MagickLib::PixelsPerCentimeterResolution
                                    : MagickLib::UndefinedResolution;
    } else if (f == Format::Tiff && res.x > 0 && res.y > 0) {
        im->x_resolution = res.x;
        im->y_resolution = res.y;
        im->units = res.unit == 2   ? MagickLib::PixelsPerInchResolution
                    : res.unit == 3 ? MagickLib::PixelsPerCentimeterResolution
                                    : MagickLib::UndefinedResolution;
    }
    if (f == Format::Jpeg) {
        img.quality(opt.jpegQuality);
        img.interlaceType(opt.jpegProgressive ? Magick::LineInterlace : Magick::NoInterlace);
    } else if (f == Format::Tiff) {
        img.compressType(TiffCompression(opt.tiffCompression));
    } else if (f == Format::Bmp) {
        img.compressType(opt.bmpRle ? Magick::RLECompression : Magick::NoCompression);
    }
    Magick::Blob blob;
    // Warnings derive from the library's general exception class. Uncaught, one would reach
    // Guarded and turn a finished file into a failure. Errors do pass on to Guarded.
    try {
        img.write(&blob);
    } catch (const Magick::Warning&) {
        // The blob is complete; warnings do not stop the writer.
    }
    if (blob.length() == 0) return WriteErrorCode(type);
    out.assign(static_cast<const char*>(blob.data()), blob.length());
    // The patches work on byte offsets in the encoded file, so they can run only after the write.
    if (f == Format::Jpeg) PatchJfifDensity(out, res);
    if (f == Format::Bmp) PatchBmpResolution(out, res);
    if (f == Format::Png) SetPngResolution(out, res);
    return CImageObject::kOk;
}

// Depends on errno from the write that has just failed, so no other call may come between. A
// missing, forbidden or read-only destination counts as an open error, the rest as a write error.
uint32_t HostWriteError() {
    switch (errno) {
    case ENOENT: case ENOTDIR: case EACCES: case EPERM: case EROFS: case EISDIR:
        return CImageObject::kErrFileOpen;
    default:
        return CImageObject::kErrFileWrite;
    }
}

// Runs a step that talks to GraphicsMagick, turning its exceptions into codes.
template <class F>
uint32_t Guarded(uint32_t failCode, F&& step) {
    // The order of the handlers matters: the resource error is itself a Magick::Exception and
    // would otherwise be caught as an ordinary failure. The last handler keeps unrelated
    // exceptions from reaching callers, who expect a code.
    try {
        return step();
    } catch (const Magick::ErrorResourceLimit&) {
        return CImageObject::kErrNoMemory;
    } catch (const std::bad_alloc&) {
        return CImageObject::kErrNoMemory;
    } catch (const Magick::Exception&) {
        return failCode;
    } catch (...) {
        return CImageObject::kErrUnexpected;
    }
}

std::unique_ptr<uint8_t[]> Allocate(uint32_t width, uint32_t height, uint32_t depth) {
    // The size is computed in size_t so that height multiplies a wide value. The memory is not
    // cleared, and a failed allocation shows as a null pointer instead of an exception; callers
    // have to check for it.
    const size_t size = static_cast<size_t>(CImageObject::RowBytes(width, depth)) * height;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size ? size : 1]);
}

} // namespace

// ---------------------------------------------------------------------------
// Object state

CImageObject::CImageObject() = default;

CImageObject::~CImageObject() { Clear(); }

// Rows are packed without padding, unlike the 4-byte alignment of a Windows bitmap: ten 1-bit
// pixels take 2 bytes, ten 24-bit pixels 30. The 0 for other depths also serves Create as its test
// for a supported depth.
uint32_t CImageObject::RowBytes(uint32_t width, uint32_t depth) {
    switch (depth) {
    case 1: return (width + 7) / 8;
    case 8: return width;
    case 24: return 3 * width;
    case 32: return 4 * width;
    default: return 0;
    }
}

// Drops the pixels, dimensions and palette count. The palette entries, type, source name,
// resolutions and write settings stay as they were.
void CImageObject::Clear() {
    m_bits.reset();
    m_width = m_height = m_depth = m_paletteCount = 0;
}

// The old picture goes first, so after a failure the object is empty. After success the pixels are
// uninitialised and the palette count is 0; the caller fills in both. Dimensions are set only once
// the buffer exists, which keeps the two consistent.
uint32_t CImageObject::Create(uint32_t width, uint32_t height, uint32_t depth) {
    Clear();
    if (width == 0 || height == 0 || RowBytes(width, depth) == 0) return kErrBadParam;
    if (TooLarge(width, height)) return kErrNoMemory;
    m_bits = Allocate(width, height, depth);
    if (!m_bits) return kErrNoMemory;
    m_width = width;
    m_height = height;
    m_depth = depth;
    return kOk;
}

// A null pointer changes the count alone. Entries from count onward keep their former values, and
// counts above 256 are cut to the size of the table.
void CImageObject::SetPalette(const ImageRgbQuad* entries, uint32_t count) {
    count = std::min<uint32_t>(count, 256);
    if (entries) std::copy(entries, entries + count, m_palette);
    m_paletteCount = count;
}

// Carries over where the picture came from, but neither the output resolution nor the write
// settings. SaveFile copies those by hand where an 8-bit copy does the writing.
void CImageObject::CopyDescriptionTo(CImageObject& target) const {
    target.m_fileRes = m_fileRes;
    target.m_sourceName = m_sourceName;
    target.m_page = m_page;
    target.m_type = m_type;
}

// Copies pixels, palette and description. An empty source is an error and still empties this
// object; copying onto itself is a no-op that succeeds.
uint32_t CImageObject::CopyFrom(const CImageObject& other) {
    if (&other == this) return kOk;
    Clear();
    if (other.IsEmpty()) return kErrBadParam;
    const uint32_t code = Create(other.m_width, other.m_height, other.m_depth);
    if (code != kOk) return code;
    std::memcpy(m_bits.get(), other.m_bits.get(), other.GetBufferSize());
    SetPalette(other.m_palette, other.m_paletteCount);
    other.CopyDescriptionTo(*this);
    return kOk;
}

// Moves the buffer instead of copying it and leaves the other object empty. The source name, page,
// output resolution and write settings of this object are kept, so replacing its pixels with a
// converted version doesn't lose them. The dimensions have to be read before other.Clear() resets
// them.
uint32_t CImageObject::TakeFrom(CImageObject& other) {
    if (&other == this) return kOk;
    Clear();
    if (other.IsEmpty()) return kErrBadParam;
    m_bits = std::move(other.m_bits);
    m_width = other.m_width;
    m_height = other.m_height;
    m_depth = other.m_depth;
    SetPalette(other.m_palette, other.m_paletteCount);
    m_type = other.m_type;
    m_fileRes = other.m_fileRes;
    other.Clear();
    return kOk;
}

// ---------------------------------------------------------------------------
// Types

uint32_t CImageObject::TypeFromExtension(const std::string& name) {
    // Takes the text from the last dot on and lowers A to Z, so "Photo.JPG" becomes ".jpg" and
    // gives kTypeJpeg. A dot in a folder name before a file without an extension leaves a string
    // that matches nothing. The answer is the basic type of a format, without its 8-bit, 1-bit or
    // 32-bit variants.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return kTypeUnknown;
    std::string ext = name.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static const struct {
        const char* ext;
        uint32_t type;
    } kMap[] = {{".bmp", kTypeBmp},  {".gif", kTypeGif},   {".wbmp", kTypeWbmp}, {".wbm", kTypeWbmp},
                {".tga", kTypeTga},  {".jpeg", kTypeJpeg}, {".jpg", kTypeJpeg},  {".tif", kTypeTiff},
                {".tiff", kTypeTiff}, {".pcx", kTypePcx},  {".png", kTypePng},   {".wmf", kTypeWmf},
                {".emf", kTypeEmf}};
    for (const auto& m : kMap)
        if (ext == m.ext) return m.type;
    return kTypeUnknown;
}

// Works in two steps: the signature gives the basic type, then the header narrows it to the
// variant that fits the depth. An unreadable header isn't an error here; the basic type is
// returned and the reader reports the problem later.
uint32_t CImageObject::GuessFileType(const void* data, size_t size, const std::string& name) {
    const uint8_t* d = static_cast<const uint8_t*>(data);
    uint32_t type;
    switch (qv::imageprobe::DetectMagic(d, size)) {
    case Format::Bmp: type = kTypeBmp; break;
    case Format::Gif: type = kTypeGif; break;
    case Format::Jpeg: type = kTypeJpeg; break;
    case Format::Png: type = kTypePng; break;
    case Format::Pcx: type = kTypePcx; break;
    case Format::Tiff: type = kTypeTiff; break;
    case Format::Wmf: type = kTypeWmf; break;
    case Format::Emf: type = kTypeEmf; break;
    case Format::Psd: type = kTypePsd; break;
    case Format::Pcd: type = kTypePcd; break;
    default: {
        // No signature: TGA and WBMP by their header rules, the extension
        // deciding between them; anything else is what the name says.
        const uint32_t ext = name.empty() ? kTypeUnknown : TypeFromExtension(name);
        if (ext == kTypeWbmp && qv::imageprobe::LooksLikeWbmp(d, size)) type = kTypeWbmp;
        else if (qv::imageprobe::LooksLikeTga(d, size)) type = kTypeTga;
        else if (qv::imageprobe::LooksLikeWbmp(d, size)) type = kTypeWbmp;
        else type = ext;
        break;
    }
    }
    HeaderInfo h;
    const bool ok = qv::imageprobe::ReadHeader(FormatOf(type), d, size, h);
    if (!ok) return type;
    switch (type) {
    case kTypeJpeg:
        if (h.depth <= 8) type = kTypeJpegGrey;
        break;
    case kTypeBmp:
        if (h.depth <= 8) type = h.depth == 1 ? kTypeBmp1 : kTypeBmp8;
        break;
    case kTypePcx:
        if (h.depth <= 8) type = kTypePcx8;
        break;
    case kTypePng:
        // The three tests run in this order on purpose, later ones overriding earlier ones. A
        // palette PNG with depth 1 first becomes kTypePng8 and then kTypePng1. An 8-bit grey PNG
        // has no palette, so it stays kTypePng and is loaded as 24-bit.
        if (h.pngColorType == 6) type = kTypePng32;
        if (h.depth <= 8 && h.pngColorType == 3) type = kTypePng8;
        if (h.depth == 1) type = kTypePng1;
        break;
    case kTypeTiff:
        if (h.depth == 32) type = kTypeTiff32;
        else if (h.depth <= 8) type = h.depth == 1 ? kTypeTiff1 : kTypeTiff8;
        break;
    case kTypeTga:
        if (h.depth <= 8) type = kTypeTga8;
        break;
    case kTypePsd:
        if (h.psdMode == 0 || h.psdMode == 1 || h.psdMode == 2 || h.psdMode == 8) type = kTypePsd8;
        break;
    default: break;
    }
    return type;
}

uint32_t CImageObject::GuessFileTypeOfFile(const std::string& path) {
    uint64_t size = 0;
    std::string bytes;
    // The size is checked before the file is read, so an oversized file doesn't get loaded into
    // memory. A file that can't be read gives the same answer as one that isn't recognised.
    if (!qv::platform::GetFileSize64(path, size) || size > kMaxFileBytes ||
        !qv::platform::ReadWholeFile(path, bytes))
        return kTypeUnknown;
    return GuessFileType(bytes.data(), bytes.size(), path);
}

bool CImageObject::CanRead(uint32_t type) {
    // Uses kTypeGif as the highest type number; a type added after it would be refused here, in
    // CanWrite and by both load methods.
    if (type == kTypeUnknown || type > kTypeGif) return false;
    return CoderHas(CoderOf(FormatOf(type)), false);
}

bool CImageObject::CanWrite(uint32_t type) {
    // JPEG grey and Photo CD have no writer in this object.
    if (type == kTypeUnknown || type > kTypeGif || type == kTypeJpegGrey || type == kTypePcd)
        return false;
    return CoderHas(CoderOf(FormatOf(type)), true);
}

// ---------------------------------------------------------------------------
// Reading

uint32_t CImageObject::LoadFile(const std::string& path, bool keepAlpha, uint32_t type,
                                uint32_t page) {
    // The old picture is dropped before anything is checked, so a failed load leaves the object
    // empty. An explicit type skips the guessing, and kTypeUnknown asks for it.
    Clear();
    if (path.empty()) return kErrFileOpen;
    if (type > kTypeGif) return kErrBadParam;
    if (type != kTypeUnknown && !CanRead(type)) return kErrBadParam;
    uint64_t size = 0;
    if (!qv::platform::GetFileSize64(path, size)) return kErrFileOpen;
    if (size > kMaxFileBytes) return kErrNoMemory;
    std::string bytes;
    if (!qv::platform::ReadWholeFile(path, bytes)) return kErrFileOpen;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (type == kTypeUnknown) {
        type = GuessFileType(data, bytes.size(), path);
        if (type == kTypeUnknown) return kErrBadParam;
    }
    // Without keepAlpha a 32-bit PNG is read as the 24-bit type, whose path blends transparent
    // parts onto white. This applies to an explicitly requested type too. The change has to come
    // before the depth is derived from the type.
    if (!keepAlpha && type == kTypePng32) type = kTypePng;
    if (!CanRead(type)) return kErrBadParam;
    if (type == kTypeWmf || type == kTypeEmf) {
        const uint32_t code = ReadMetafile(data, bytes.size(), type);
        if (code == kOk) m_sourceName = path;
        return code;
    }
    const uint32_t code = ReadFromSource(data, bytes.size(), type, page);
    m_sourceName = path;
    return code;
}

// The counterpart of LoadFile for bytes already in memory. There is no name to go by, so guessing
// depends on the content. The present picture isn't cleared first: its pixels are replaced once
// the new ones are complete.
uint32_t CImageObject::LoadMemory(const void* data, size_t size, bool keepAlpha, uint32_t type,
                                  uint32_t page) {
    if (!data || size == 0 || type > kTypeGif) return kErrBadParam;
    const uint8_t* d = static_cast<const uint8_t*>(data);
    if (type == kTypeUnknown) {
        type = GuessFileType(d, size, std::string());
        if (type == kTypeUnknown) return kErrBadParam;
    }
    if (!keepAlpha && type == kTypePng32) type = kTypePng;
    if (!CanRead(type)) return kErrBadParam;
    const uint32_t code = (type == kTypeWmf || type == kTypeEmf) ? ReadMetafile(d, size, type)
                                                                 : ReadFromSource(d, size, type, page);
    m_sourceName = "memory";
    return code;
}

uint32_t CImageObject::ReadMetafile(const uint8_t* data, size_t size, uint32_t type) {
    HeaderInfo h;
    // Read just to confirm that the data is a metafile of this type before the decoder sees it;
    // the size comes from the decoded picture.
    if (!qv::imageprobe::ReadHeader(FormatOf(type), data, size, h)) return kErrBadMetafile;
    return Guarded(kErrBadMetafile, [&]() -> uint32_t {
        Magick::Image img;
        const uint32_t code = Decode(data, size, CoderOf(FormatOf(type)), 0, kErrBadMetafile, img);
        if (code != kOk) return code;
        const uint32_t w = img.columns(), hgt = img.rows();
        if (w == 0 || hgt == 0) return kErrBadMetafile;
        if (TooLarge(w, hgt)) return kErrNoMemory;
        auto bits = Allocate(w, hgt, 24);
        if (!bits) return kErrNoMemory;
        // The drawing is held as 24-bit pixels with transparent areas white. The members are
        // assigned after the last step that can fail, so an error leaves them untouched.
        Extract24(img, bits.get());
        m_bits = std::move(bits);
        m_width = w;
        m_height = hgt;
        m_depth = 24;
        m_paletteCount = 0;
        m_type = type;
        m_page = 0;
        return kOk;
    });
}

uint32_t CImageObject::ReadFromSource(const uint8_t* data, size_t size, uint32_t type,
                                      uint32_t page) {
    if (type == kTypeUnknown || type == kTypeWmf || type == kTypeEmf || type > kTypeGif) return kOk;
    const uint32_t bad = BadFileCode(type);
    // The header is checked before anything is decoded: a file that is not
    // of the format, or that declares too many pixels, stops here.
    HeaderInfo h;
    if (!qv::imageprobe::ReadHeader(FormatOf(type), data, size, h)) return bad;
    if (TooLarge(h.width, h.height)) return kErrNoMemory;
    const uint32_t code = Guarded(bad, [&]() -> uint32_t {
        Magick::Image img;
        // Only TIFF passes its page on; for other formats the first frame is decoded whatever the
        // caller asked for.
        uint32_t c = Decode(data, size, CoderOf(FormatOf(type)), IsTiffType(type) ? page : 0, bad, img);
        if (c != kOk) return c;
        // The dimensions are taken from the decoded picture and checked again, because the buffer
        // size follows from them and not from what the header declared.
        const uint32_t w = img.columns(), hgt = img.rows();
        if (w == 0 || hgt == 0) return bad;
        if (TooLarge(w, hgt)) return kErrNoMemory;
        const uint32_t depth = DepthOfType(type);
        auto bits = Allocate(w, hgt, depth);
        if (!bits) return kErrNoMemory;
        ImageRgbQuad palette[256];
        uint32_t count = 0;
        const size_t pixels = static_cast<size_t>(w) * hgt;
        if (type == kTypeJpegGrey) {
            // Grey JPEGs store the intensity itself as the index. The matching palette is a ramp
            // where entry i is the grey value i, so index and brightness are the same number.
            img.write(0, 0, w, hgt, "I", Magick::CharPixel, bits.get());
            for (uint32_t i = 0; i < 256; ++i)
                palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i),
                              static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
            count = 256;
        } else if (type == kTypeTiff1) {
            // Entry 0 white, entry 1 black; reserved bytes stay as they are.
            std::vector<uint8_t> grey(pixels);
            // Reduced to grey and cut at 128: a pixel of 200 leaves the bit clear and points to
            // entry 0, white; a pixel of 40 sets it and points to entry 1, black. This is the
            // reverse of ConvertTo1BitInto, where entry 0 is black, so code that reads the bits
            // has to go through the palette.
            img.write(0, 0, w, hgt, "I", Magick::CharPixel, grey.data());
            const uint32_t rowBytes = RowBytes(w, 1);
            std::memset(bits.get(), 0, static_cast<size_t>(rowBytes) * hgt);
            for (uint32_t y = 0; y < hgt; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    SetBit(bits.get() + static_cast<size_t>(y) * rowBytes, x,
                           grey[static_cast<size_t>(y) * w + x] < 128);
            for (uint32_t i = 0; i < 256; ++i) palette[i] = m_palette[i];
            palette[0].red = palette[0].green = palette[0].blue = 255;
            palette[1].red = palette[1].green = palette[1].blue = 0;
            count = 2;
        } else if (depth == 8 || depth == 1) {
            std::vector<uint8_t> indices;
            uint8_t* target = bits.get();
            // ExtractIndexed writes one byte per pixel, so 1-bit pictures need a buffer of their
            // own and are packed afterwards. For 8-bit pictures the final buffer is filled
            // directly.
            if (depth == 1) {
                indices.resize(pixels);
                target = indices.data();
            }
            if (!ExtractIndexed(img, depth == 1 ? 2 : 256, target, palette, count)) return bad;
            if (depth == 1) {
                const uint32_t rowBytes = RowBytes(w, 1);
                // Cleared because the allocation isn't, and a width that is no multiple of 8
                // leaves padding bits that SetBit does not reach.
                std::memset(bits.get(), 0, static_cast<size_t>(rowBytes) * hgt);
                for (uint32_t y = 0; y < hgt; ++y)
                    for (uint32_t x = 0; x < w; ++x)
                        SetBit(bits.get() + static_cast<size_t>(y) * rowBytes, x,
                               indices[static_cast<size_t>(y) * w + x] != 0);
            }
            if (type == kTypeGif || type == kTypeTiff8) {
                // These two types report a full palette of 256 entries, the unused ones blank,
                // however few colours the file has. WBMP reports two, even if the picture contains
                // a single colour.
                for (uint32_t i = count; i < 256; ++i) palette[i] = ImageRgbQuad();
                count = 256;
            }
            if (type == kTypeWbmp) count = 2;
            if (type == kTypeGif) {
                // Remembers the first fully transparent palette entry, or -1 if there is none, so
                // that SaveFile can mark the same index when it writes a GIF. ExtractIndexed keeps
                // the order of the file's palette, which makes the index valid for the stored
                // pixels.
                m_gifTransparent = -1;
                const MagickLib::Image* im = img.constImage();
                if (im->storage_class == MagickLib::PseudoClass && im->colormap)
                    for (unsigned long i = 0; i < im->colors && i < 256; ++i)
                        if (im->colormap[i].opacity == TransparentOpacity) {
                            m_gifTransparent = static_cast<int32_t>(i);
                            break;
                        }
            }
        } else if (depth == 32) {
            img.write(0, 0, w, hgt, "RGBA", Magick::CharPixel, bits.get());
        } else {
            Extract24(img, bits.get());
        }
        // Everything that can fail has been done, so the new picture replaces the old one as a
        // whole.
        m_bits = std::move(bits);
        m_width = w;
        m_height = hgt;
        m_depth = depth;
        SetPalette(palette, count);
        return kOk;
    });
    if (code != kOk) return code;
    m_type = type;
    m_page = IsTiffType(type) ? page : 0;
    // Starts the output resolution off with the file's own, so that loading and saving keeps it
    // unless it is set to something else in between.
    ReadResolution(data, size, type);
    m_outputRes = m_fileRes;
    // Fax-style TIFFs with very unequal resolutions are stretched to square pixels.
    if ((type == kTypeTiff || type == kTypeTiff8) && m_fileRes.x != m_fileRes.y && m_fileRes.x != 0) {
        // With 204 across and 98 down, r is 0.48, so 1000 rows become trunc(1000 / 0.48) = 2081
        // and the width stays. At 204 by 196 r is 0.96, within the 0.25 tolerance, and nothing
        // happens. If the result would be too high or the resize fails, the picture stays
        // unstretched and loading still succeeds.
        const double r = static_cast<double>(m_fileRes.y) / m_fileRes.x;
        if (r != 0 && std::fabs(1.0 - r) > 0.25) {
            const double height = std::trunc(m_height / r);
            CImageObject stretched;
            if (height >= 1 && height <= kMaxSide &&
                stretched.ResizeFrom(*this, m_width, static_cast<uint32_t>(height), 0) == kOk)
                TakeFrom(stretched);
        }
    }
    return kOk;
}

void CImageObject::ReadResolution(const uint8_t* data, size_t size, uint32_t type) {
    // The fallback of 300 without a unit stays in place when the header has no resolution or the
    // type has no case below. The unit numbers are those of each format: an inch is 1 in JPEG but
    // 2 in TIFF.
    m_fileRes = {300, 300, kResNone};
    HeaderInfo h;
    if (!qv::imageprobe::ReadHeader(FormatOf(type), data, size, h) || !h.hasResolution) return;
    switch (type) {
    case kTypeJpeg: case kTypeJpegGrey:
        m_fileRes = {ClampRes(h.resX), ClampRes(h.resY),
                     h.resUnit == 1 ? kResPerInch : h.resUnit == 2 ? kResPerCm : kResNone};
        break;
    case kTypeBmp: case kTypeBmp8: case kTypeBmp1:
        m_fileRes = {ClampRes(h.resX), ClampRes(h.resY), kResPerMetre};
        break;
    case kTypePng: case kTypePng8: case kTypePng32: case kTypePng1:
        m_fileRes = {ClampRes(h.resX), ClampRes(h.resY), h.resUnit == 1 ? kResPerMetre : kResNone};
        break;
    case kTypeTiff: case kTypeTiff8: case kTypeTiff32: case kTypeTiff1:
        m_fileRes = {ClampRes(h.resX), ClampRes(h.resY),
                     h.resUnit == 2 ? kResPerInch : h.resUnit == 3 ? kResPerCm : kResNone};
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// The output resolution in the target format's terms: JPEG density unit
// (0 none, 1 inch, 2 cm), BMP and PNG pixels per metre (PNG unit 1 = metre),
// TIFF resolution unit (1 none, 2 inch, 3 cm).
FormatResolution ResolutionForFormat(uint32_t type, const ImageResolution& r) {
    // Rounds where the target stores whole numbers: 300 per inch becomes 300 / 0.0254 = 11811 per
    // metre for BMP and PNG, and 11811 per metre goes back to 300 per inch for JPEG. TIFF holds
    // fractions, so 11811 per metre stays exact as 118.11 per centimetre.
    const double x = r.x, y = r.y;
    const double inchPerMetre = 0.0254;
    FormatResolution out;
    switch (FormatOf(type)) {
    case Format::Jpeg:
        switch (r.unit) {
        case CImageObject::kResPerInch: out = {x, y, 1}; break;
        case CImageObject::kResPerCm: out = {x, y, 2}; break;
        case CImageObject::kResPerMetre:
            out = {std::round(x * inchPerMetre), std::round(y * inchPerMetre), 1};
            break;
        default: out = {x, y, 0}; break;
        }
        break;
    case Format::Bmp:
        switch (r.unit) {
        case CImageObject::kResPerInch:
            out = {std::round(x / inchPerMetre), std::round(y / inchPerMetre), 1};
            break;
        case CImageObject::kResPerCm: out = {100 * x, 100 * y, 1}; break;
        case CImageObject::kResPerMetre: out = {x, y, 1}; break;
        default: out = {x, y, 0}; break;
        }
        break;
    case Format::Png:
        switch (r.unit) {
        case CImageObject::kResPerInch:
            out = {std::round(x / inchPerMetre), std::round(y / inchPerMetre), 1};
            break;
        case CImageObject::kResPerCm: out = {100 * x, 100 * y, 1}; break;
        case CImageObject::kResPerMetre: out = {x, y, 1}; break;
        // PNG gets zeros when there is no unit, which makes SetPngResolution leave the chunk out.
        // JPEG, BMP and TIFF keep the plain numbers.
        default: out = {0, 0, 0}; break;
        }
        break;
    case Format::Tiff:
        switch (r.unit) {
        case CImageObject::kResPerInch: out = {x, y, 2}; break;
        case CImageObject::kResPerCm: out = {x, y, 3}; break;
        case CImageObject::kResPerMetre: out = {x / 100, y / 100, 3}; break;
        default: out = {x, y, 1}; break;
        }
        break;
    default: out = {0, 0, 1}; break;
    }
    return out;
}

} // namespace

// The file is encoded completely in memory and written with a single call at the end, so a failed
// conversion or encoding doesn't touch an existing file at the destination. The object itself
// stays unchanged; conversions go into local copies.
uint32_t CImageObject::SaveFile(const std::string& path, uint32_t type) const {
    if (IsEmpty()) return kErrBadParam;
    if (path.empty()) return kErrFileOpen;
    // The type is settled before the destination is touched.
    if (type == kTypeUnknown) type = TypeFromExtension(path);
    if (type == kTypeUnknown || !CanWrite(type)) return kErrBadParam;
    std::string blob;
    const uint32_t code = Guarded(WriteErrorCode(type), [&]() -> uint32_t {
        const WriteOptions opt{m_jpegQuality, m_jpegProgressive, m_tiffCompression, m_bmpRle};
        const FormatResolution res = ResolutionForFormat(type, m_outputRes);
        switch (type) {
        case kTypeJpeg: case kTypeBmp: case kTypePcx: case kTypePng: case kTypeTiff: case kTypeTga:
        case kTypeWmf: case kTypeEmf: case kTypePsd: {
            CImageObject copy;
            const CImageObject* src = this;
            // The types in this group are written from 24-bit pixels. A 32-bit picture loses its
            // alpha on the way, blended onto white; 1- and 8-bit pictures are expanded through
            // their palette.
            if (m_depth != 24) {
                const uint32_t c = ConvertTo24Into(copy);
                if (c != kOk) return c;
                src = &copy;
            }
            Magick::Image img = DirectImage(*src);
            return Encode(img, type, res, opt, blob);
        }
        case kTypePng32: case kTypeTiff32: {
            // Written as 32-bit data; other depths are made opaque 32-bit first.
            CImageObject copy;
            const CImageObject* src = this;
            // Smaller depths go through 24-bit pixels first and then get alpha 255 throughout. A
            // 32-bit picture is passed on directly with its alpha intact.
            if (m_depth != 32) {
                CImageObject rgb;
                const CImageObject* from = this;
                if (m_depth != 24) {
                    const uint32_t c = ConvertTo24Into(rgb);
                    if (c != kOk) return c;
                    from = &rgb;
                }
                const uint32_t c = copy.Create(m_width, m_height, 32);
                if (c != kOk) return c;
                const uint8_t* s = from->GetBits();
                uint8_t* d = copy.GetBits();
                for (size_t i = 0, n = static_cast<size_t>(m_width) * m_height; i < n; ++i) {
                    d[4 * i] = s[3 * i];
                    d[4 * i + 1] = s[3 * i + 1];
                    d[4 * i + 2] = s[3 * i + 2];
                    d[4 * i + 3] = 255;
                }
                src = &copy;
            }
            Magick::Image img = DirectImage(*src);
            return Encode(img, type, res, opt, blob);
        }
        case kTypeBmp8: case kTypePcx8: case kTypePng8: case kTypeTiff8: case kTypeTga8:
        case kTypePsd8: case kTypeGif: {
            CImageObject copy;
            uint32_t c = ConvertTo8BitInto(copy, nullptr, 0);
            if (c != kOk) return c;
            // The conversion doesn't carry these settings over, yet Write8Bit reads them from the
            // object it is called on. A setting added to the class and used for writing has to be
            // copied here as well.
            copy.m_outputRes = m_outputRes;
            copy.m_jpegQuality = m_jpegQuality;
            copy.m_jpegProgressive = m_jpegProgressive;
            copy.m_tiffCompression = m_tiffCompression;
            copy.m_bmpRle = m_bmpRle;
            copy.m_gifTransparent = m_gifTransparent;
            return copy.Write8Bit(blob, type);
        }
        case kTypeWbmp: {
            CImageObject copy;
            // Uses the two-level conversion because Write8Bit needs one byte per pixel; the
            // palette has just black and white.
            const uint32_t c = ConvertToTwoLevelInto(copy, m_threshold);
            if (c != kOk) return c;
            return copy.Write8Bit(blob, type);
        }
        case kTypeTiff1: case kTypePng1: case kTypeBmp1:
            return Write1Bit(blob, type);
        default:
            return kErrBadParam;
        }
    });
    if (code != kOk) return code;
    // Write8Bit and Write1Bit can answer kOk without producing any bytes, for example when the
    // conversion to 1 bit didn't work. This check turns that into a write error so that no empty
    // file is created.
    if (blob.empty()) return WriteErrorCode(type);
    if (!qv::platform::WriteFileAtomic(path, blob)) return HostWriteError();
    return kOk;
}

uint32_t CImageObject::Write8Bit(std::string& destination, uint32_t type) const {
    // Doesn't convert anything: the picture has to be 8-bit already, as SaveFile arranges. Types
    // outside the list leave the destination as it is and answer kOk.
    if (m_depth != 8) return kErrUnexpected;
    switch (type) {
    case kTypeJpegGrey: case kTypeBmp8: case kTypePcx8: case kTypePng8: case kTypeTiff8:
    case kTypeTga8: case kTypePsd8: case kTypeWbmp: case kTypeGif: break;
    default: return kOk;
    }
    return Guarded(WriteErrorCode(type), [&]() -> uint32_t {
        const WriteOptions opt{m_jpegQuality, m_jpegProgressive, m_tiffCompression, m_bmpRle};
        // A full palette keeps writers that size the depth by the colour
        // count from dropping to 1 or 4 bits.
        const uint32_t padTo = type == kTypeWbmp ? 2 : 256;
        // The transparent index is passed for GIF only, so the other formats are written opaque
        // even when the picture was loaded from a transparent GIF.
        Magick::Image img = PaletteImage(*this, padTo, type == kTypeGif ? m_gifTransparent : -1);
        return Encode(img, type, ResolutionForFormat(type, m_outputRes), opt, destination);
    });
}

uint32_t CImageObject::Write1Bit(std::string& destination, uint32_t type) const {
    if (IsEmpty()) return kOk;
    CImageObject copy;
    // A picture that is already 1-bit is copied with its own palette and ignores the threshold.
    // Resolution and write options are read from this object, not from the copy, so they need no
    // copying here.
    if (ConvertTo1BitInto(copy, m_threshold) != kOk) return kOk;
    return Guarded(WriteErrorCode(type), [&]() -> uint32_t {
        const WriteOptions opt{m_jpegQuality, m_jpegProgressive, m_tiffCompression, m_bmpRle};
        Magick::Image img = PaletteImage(copy, 2, -1);
        return Encode(img, type, ResolutionForFormat(type, m_outputRes), opt, destination);
    });
}

// ---------------------------------------------------------------------------
// Conversions

uint32_t CImageObject::ConvertTo24Into(CImageObject& target) const {
    if (IsEmpty()) return kErrBadParam;
    if (&target == this) return kErrBadParam;
    if (m_depth == 24) return target.CopyFrom(*this);
    if (m_depth == 1) {
        // Goes through 8 bits, where the bits become palette indices, so the colour lookup exists
        // once. The inner call works on an 8-bit picture and therefore doesn't come back to this
        // branch.
        CImageObject eight;
        uint32_t code = ConvertTo8BitInto(eight, nullptr, 0);
        if (code == kOk) code = eight.ConvertTo24Into(target);
        if (code == kOk) CopyDescriptionTo(target);
        return code;
    }
    const uint32_t code = target.Create(m_width, m_height, 24);
    if (code != kOk) return code;
    const size_t n = static_cast<size_t>(m_width) * m_height;
    const uint8_t* s = m_bits.get();
    uint8_t* d = target.m_bits.get();
    if (m_depth == 8) {
        for (size_t i = 0; i < n; ++i) {
            // The lookup goes straight into the table without comparing the index with the palette
            // count; a byte cannot go past the 256th entry.
            const ImageRgbQuad& c = m_palette[s[i]];
            d[3 * i] = c.red;
            d[3 * i + 1] = c.green;
            d[3 * i + 2] = c.blue;
        }
    } else {
        // 32-bit: blended onto white, so transparent parts turn white.
        for (size_t i = 0; i < n; ++i) {
            const uint8_t a = s[4 * i + 3];
            d[3 * i] = BlendOnWhite(s[4 * i], a);
            d[3 * i + 1] = BlendOnWhite(s[4 * i + 1], a);
            d[3 * i + 2] = BlendOnWhite(s[4 * i + 2], a);
        }
    }
    CopyDescriptionTo(target);
    return kOk;
}

uint32_t CImageObject::ConvertToRGB() {
    if (IsEmpty()) return kErrBadParam;
    if (m_depth == 24) return kOk;
    CImageObject rgb;
    const uint32_t code = ConvertTo24Into(rgb);
    if (code != kOk) return code;
    // The 24-bit version replaces the pixels after it is complete, so a failed conversion leaves
    // the original in place.
    return TakeFrom(rgb);
}

uint32_t CImageObject::ConvertTo8BitInto(CImageObject& target, const ImageRgbQuad* palette,
                                         uint32_t colours) const {
    if (IsEmpty() || &target == this) return kErrBadParam;
    // An 8-bit picture is copied as it is, and a palette given by the caller is not applied to it.
    // The 32-bit case is flattened onto white first and then follows the 24-bit path.
    if (m_depth == 8) return target.CopyFrom(*this);
    if (m_depth == 32) {
        CImageObject rgb;
        uint32_t code = ConvertTo24Into(rgb);
        if (code == kOk) code = rgb.ConvertTo8BitInto(target, palette, colours);
        if (code == kOk) CopyDescriptionTo(target);
        return code;
    }
    uint32_t code = target.Create(m_width, m_height, 8);
    if (code != kOk) return code;
    const uint32_t w = m_width, h = m_height;
    uint8_t* d = target.m_bits.get();
    if (m_depth == 1) {
        const uint32_t rowBytes = GetRowBytes();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                d[static_cast<size_t>(y) * w + x] = GetBit(m_bits.get() + static_cast<size_t>(y) * rowBytes, x);
        ImageRgbQuad pal[256];
        // Index 0 and 1 mean the same as the two bit values, so the existing entries can be taken
        // over; the count is reported as 256 to match a full 8-bit palette.
        std::copy(m_palette, m_palette + m_paletteCount, pal);
        target.SetPalette(pal, 256);
    } else if (palette && colours > 0) {
        // Floyd-Steinberg error diffusion onto the given palette.
        colours = std::min<uint32_t>(colours, 256);
        NearestPalette nearest(palette, colours);
        // Two rows of error sums, three channels each, with one spare column at either side so
        // that the first and last pixel can spread errors without a test. Pixel x is at column x +
        // 1, hence x, x + 1 and x + 2 for its left, own and right neighbour.
        std::vector<int> err(static_cast<size_t>(w + 2) * 3 * 2, 0);
        int* cur = err.data();
        int* next = err.data() + static_cast<size_t>(w + 2) * 3;
        for (uint32_t y = 0; y < h; ++y) {
            std::fill(next, next + static_cast<size_t>(w + 2) * 3, 0);
            const uint8_t* s = m_bits.get() + static_cast<size_t>(y) * w * 3;
            for (uint32_t x = 0; x < w; ++x) {
                int v[3];
                for (int c = 0; c < 3; ++c)
                    v[c] = std::clamp(s[3 * x + c] + cur[3 * (x + 1) + c] / 16, 0, 255);
                const uint8_t index = nearest(v[0], v[1], v[2]);
                d[static_cast<size_t>(y) * w + x] = index;
                const int got[3] = {palette[index].red, palette[index].green, palette[index].blue};
                for (int c = 0; c < 3; ++c) {
                    // A value of 100 mapped to black leaves an error of 100: the right neighbour
                    // gets 700 / 16 = 43, and in the row below the pixels to the left, under and
                    // to the right get 18, 31 and 6, if nothing else adds to them. The weights 7,
                    // 3, 5 and 1 sum to 16.
                    const int e = v[c] - got[c];
                    cur[3 * (x + 2) + c] += e * 7;
                    next[3 * x + c] += e * 3;
                    next[3 * (x + 1) + c] += e * 5;
                    next[3 * (x + 2) + c] += e;
                }
            }
            // The row below becomes the current one; the old buffer is cleared at the top of the
            // loop before it collects new errors.
            std::swap(cur, next);
        }
        target.SetPalette(palette, colours);
    } else {
        code = Guarded(kErrUnexpected, [&]() -> uint32_t {
            Magick::Image img = DirectImage(*this);
            ImageRgbQuad pal[256];
            uint32_t count = 0;
            // Without a given palette the picture keeps its exact colours if there are at most
            // 256, and is quantised otherwise. The indices go directly into the target's buffer.
            if (!ExtractIndexed(img, 256, d, pal, count)) return kErrUnexpected;
            for (uint32_t i = count; i < 256; ++i) pal[i] = ImageRgbQuad();
            target.SetPalette(pal, 256);
            return kOk;
        });
        if (code != kOk) {
            // The target was already created, so on failure it is emptied rather than left with
            // half-written pixels.
            target.Clear();
            return code;
        }
    }
    CopyDescriptionTo(target);
    return kOk;
}

uint32_t CImageObject::ConvertTo1BitInto(CImageObject& target, uint32_t threshold) const {
    if (IsEmpty() || &target == this) return kErrBadParam;
    // Returned unchanged, palette included, so here a set bit may stand for either colour. Results
    // made below have 0 for black and 1 for white.
    if (m_depth == 1) return target.CopyFrom(*this);
    if (m_depth == 32) {
        CImageObject rgb;
        uint32_t code = ConvertTo24Into(rgb);
        if (code == kOk) code = rgb.ConvertTo1BitInto(target, threshold);
        if (code == kOk) CopyDescriptionTo(target);
        return code;
    }
    const uint32_t code = target.Create(m_width, m_height, 1);
    if (code != kOk) return code;
    const uint32_t rowBytes = target.GetRowBytes();
    // Create leaves the memory as it found it, and the padding bits of the last byte in a row are
    // not set by the loop.
    std::memset(target.m_bits.get(), 0, static_cast<size_t>(rowBytes) * m_height);
    for (uint32_t y = 0; y < m_height; ++y) {
        uint8_t* out = target.m_bits.get() + static_cast<size_t>(y) * rowBytes;
        for (uint32_t x = 0; x < m_width; ++x) {
            bool white;
            if (m_depth == 8) {
                const ImageRgbQuad& c = m_palette[m_bits[static_cast<size_t>(y) * m_width + x]];
                white = NotBlack(c.red, c.green, c.blue, threshold);
            } else {
                const uint8_t* p = m_bits.get() + (static_cast<size_t>(y) * m_width + x) * 3;
                white = NotBlack(p[0], p[1], p[2], threshold);
            }
            SetBit(out, x, white);
        }
    }
    const ImageRgbQuad bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 255}};
    target.SetPalette(bw, 2);
    CopyDescriptionTo(target);
    return kOk;
}

uint32_t CImageObject::ConvertToTwoLevelInto(CImageObject& target, uint32_t threshold) const {
    if (IsEmpty() || &target == this) return kErrBadParam;
    if (m_depth == 32) {
        CImageObject rgb;
        uint32_t code = ConvertTo24Into(rgb);
        if (code == kOk) code = rgb.ConvertToTwoLevelInto(target, threshold);
        if (code == kOk) CopyDescriptionTo(target);
        return code;
    }
    const uint32_t code = target.Create(m_width, m_height, 8);
    if (code != kOk) return code;
    const uint32_t rowBytes = GetRowBytes();
    for (uint32_t y = 0; y < m_height; ++y) {
        const uint8_t* row = m_bits.get() + static_cast<size_t>(y) * rowBytes;
        uint8_t* out = target.m_bits.get() + static_cast<size_t>(y) * m_width;
        for (uint32_t x = 0; x < m_width; ++x) {
            uint8_t r, g, b;
            if (m_depth == 24) {
                r = row[3 * x];
                g = row[3 * x + 1];
                b = row[3 * x + 2];
            } else {
                // Looks up the colour for 1-bit pictures too instead of copying the bit, so a
                // source whose entry 0 is white still comes out with 0 for black.
                const ImageRgbQuad& c = m_palette[m_depth == 1 ? GetBit(row, x) : row[x]];
                r = c.red;
                g = c.green;
                b = c.blue;
            }
            out[x] = NotBlack(r, g, b, threshold) ? 1 : 0;
        }
    }
    const ImageRgbQuad bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 255}};
    target.SetPalette(bw, 2);
    CopyDescriptionTo(target);
    return kOk;
}

// ---------------------------------------------------------------------------
// Resampling, cropping, drawing

uint32_t CImageObject::Resize(ImageSize size, uint32_t method) {
    if (IsEmpty()) return kErrBadParam;
    CImageObject resized;
    // The new size is built in a separate object, so the picture survives an error. Its name and
    // output settings stay because TakeFrom doesn't replace them.
    const uint32_t code = resized.ResizeFrom(*this, size.cx, size.cy, method);
    if (code != kOk) return code;
    return TakeFrom(resized);
}

uint32_t CImageObject::ResizeFrom(const CImageObject& source, uint32_t width, uint32_t height,
                                  uint32_t method) {
    if (source.IsEmpty()) return kErrBadParam;
    // Create below would destroy the source if it were this same object, so that case works
    // through a temporary.
    if (&source == this) {
        CImageObject resized;
        const uint32_t code = resized.ResizeFrom(source, width, height, method);
        return code == kOk ? TakeFrom(resized) : code;
    }
    if (width == 0 || height == 0) return kErrBadParam;
    if (width == source.m_width && height == source.m_height) return CopyFrom(source);
    uint32_t code = Create(width, height, source.m_depth);
    if (code != kOk) {
        Clear();
        return code;
    }
    const uint32_t sw = source.m_width, sh = source.m_height;
    // True as soon as one side gets larger, even if the other shrinks. Methods 2 and 3 use it to
    // choose between interpolating and averaging; unknown method numbers fall back to 0, bilinear.
    const bool grows = width > sw || height > sh;
    if (method > 7) method = 0;

    if (source.m_depth == 1 || (source.m_depth == 8 && method == 4)) {
        // Nearest neighbour on the stored values (bits or palette indices).
        const uint32_t srcRow = source.GetRowBytes(), dstRow = GetRowBytes();
        if (m_depth == 1) std::memset(m_bits.get(), 0, static_cast<size_t>(dstRow) * height);
        for (uint32_t y = 0; y < height; ++y) {
            // Picks the source row under the centre of the target row. From 4 rows to 2, row 0
            // gives 1 * 4 / 4 = 1 and row 1 gives 3 * 4 / 4 = 3. The result stays below sh because
            // (2y + 1) is less than twice the height, and 64-bit arithmetic keeps the product from
            // wrapping.
            const uint32_t sy = static_cast<uint32_t>((uint64_t(y) * 2 + 1) * sh / (uint64_t(height) * 2));
            const uint8_t* s = source.m_bits.get() + static_cast<size_t>(sy) * srcRow;
            uint8_t* d = m_bits.get() + static_cast<size_t>(y) * dstRow;
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t sx = static_cast<uint32_t>((uint64_t(x) * 2 + 1) * sw / (uint64_t(width) * 2));
                if (m_depth == 1) SetBit(d, x, GetBit(s, sx));
                else d[x] = s[sx];
            }
        }
    } else {
        EnsureMagick();
        code = Guarded(kErrUnexpected, [&]() -> uint32_t {
            // 8-bit pictures are resampled through their palette and mapped
            // back to its nearest entries.
            CImageObject rgb;
            const CImageObject* from = &source;
            if (source.m_depth == 8) {
                const uint32_t c = source.ConvertTo24Into(rgb);
                if (c != kOk) return c;
                from = &rgb;
            }
            Magick::Image img = DirectImage(*from);
            const Magick::FilterTypes bilinear = Magick::TriangleFilter;
            const Magick::FilterTypes bicubic = Magick::CatromFilter;
            Magick::Geometry g(width, height);
            // Tells the library to use exactly this width and height; otherwise it would keep the
            // proportions and return a smaller picture.
            g.aspect(true);
            const bool eight = source.m_depth == 8;
            switch (method) {
            // Pictures with a palette use bilinear for most methods, because their result is
            // mapped back to the old colours anyway. Scale averages the covered pixels, which
            // suits shrinking, while sample picks existing pixels.
            case 1: img.resize(g, eight ? bilinear : bicubic); break;
            case 2: if (grows) img.resize(g, bilinear); else img.scale(g); break;
            case 3:
                if (eight) img.resize(g, bilinear);
                else if (grows) img.resize(g, bicubic);
                else img.scale(g);
                break;
            case 4: img.sample(g); break;
            case 5: img.resize(g, eight ? bilinear : Magick::LanczosFilter); break;
            case 6: img.resize(g, eight ? bilinear : Magick::CatromFilter); break;
            case 7: img.resize(g, eight ? bilinear : Magick::MitchellFilter); break;
            default: img.resize(g, bilinear); break;
            }
            // The buffer was allocated for exactly width by height, so a picture of another size
            // must not be written into it.
            if (img.columns() != width || img.rows() != height) return kErrUnexpected;
            if (!eight) {
                img.write(0, 0, width, height, m_depth == 32 ? "RGBA" : "RGB", Magick::CharPixel,
                          m_bits.get());
                return kOk;
            }
            std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
            img.write(0, 0, width, height, "RGB", Magick::CharPixel, out.data());
            // The result keeps the source's palette, so the resampled colours are replaced by
            // their nearest entries. Blends that the palette lacks therefore snap to an existing
            // colour. The matching palette is set after the branch.
            NearestPalette nearest(source.m_palette, source.m_paletteCount);
            for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
                m_bits[i] = nearest(out[3 * i], out[3 * i + 1], out[3 * i + 2]);
            return kOk;
        });
        if (code != kOk) {
            Clear();
            return code;
        }
    }
    SetPalette(source.m_palette, source.m_paletteCount);
    m_type = source.m_type;
    m_fileRes = source.m_fileRes;
    return kOk;
}

uint32_t CImageObject::Crop(ImageRect rect) {
    if (IsEmpty()) return kErrBadParam;
    // Corners may come in either order. Right and bottom are exclusive: on a 100 by 80 picture,
    // (90, -5) to (120, 20) is cut to columns 90 to 99 and rows 0 to 19, so 10 by 20 pixels. A
    // rectangle wholly outside or without area is an error and leaves the picture as it was.
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
    // Only the part inside the picture is kept.
    const int64_t left = std::max<int64_t>(rect.left, 0), top = std::max<int64_t>(rect.top, 0);
    const int64_t right = std::min<int64_t>(rect.right, m_width);
    const int64_t bottom = std::min<int64_t>(rect.bottom, m_height);
    if (right <= left || bottom <= top) return kErrBadParam;
    const uint32_t w = static_cast<uint32_t>(right - left), h = static_cast<uint32_t>(bottom - top);
    CImageObject part;
    const uint32_t code = part.Create(w, h, m_depth);
    if (code != kOk) return code;
    part.SetPalette(m_palette, m_paletteCount);
    CopyDescriptionTo(part);
    const uint32_t srcRow = GetRowBytes(), dstRow = part.GetRowBytes();
    const uint32_t x0 = static_cast<uint32_t>(left);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* s = m_bits.get() + static_cast<size_t>(top + y) * srcRow;
        uint8_t* d = part.m_bits.get() + static_cast<size_t>(y) * dstRow;
        if (m_depth == 1) {
            std::memset(d, 0, dstRow);
            // Copied bit by bit, since the left edge may fall inside a byte. The other depths
            // start on a whole byte and can copy a row at once.
            for (uint32_t x = 0; x < w; ++x) SetBit(d, x, GetBit(s, x0 + x));
        } else {
            const uint32_t bpp = m_depth / 8;
            std::memcpy(d, s + static_cast<size_t>(x0) * bpp, static_cast<size_t>(w) * bpp);
        }
    }
    return TakeFrom(part);
}

uint32_t CImageObject::Draw(void* dc, ImagePoint point, void* palette) const {
    if (IsEmpty()) return kErrBadParam;
    // The drawing itself belongs to the platform's service, which is asked for on each call.
    // Without one the answer is the device context error; otherwise the service's own code is
    // returned, and dc and palette are passed on unexamined.
    IImageDrawServices* drawing = qv::platform::GetServices().ImageDrawing();
    if (!drawing) return kErrDeviceContext;
    return drawing->DrawImage(*this, dc, point, palette);
}
