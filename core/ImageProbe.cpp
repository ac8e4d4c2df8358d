/*
 * Recognises picture formats from their bytes and pulls size, depth and resolution out of the
 * header without decoding pixels. DetectMagic names the format, the two LooksLike checks cover TGA
 * and WBMP, and ReadHeader hands the bytes to the reader for the Format it is given. The readers
 * work on a plain pointer and length, compare offsets with that length before they read, and write
 * what they find into the caller's HeaderInfo. Nothing is kept between calls. A reader that
 * returns false may already have filled some fields, so HeaderInfo is usable only after a true
 * result.
 */
#include "core/ImageProbe.h"

#include <cstring>

namespace qv::imageprobe {

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, since a byte of 0x80 or more moved up 24 places would not
// fit a signed int. Bytes 10 02 00 00 give 0x0210, or 528.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t n) {
    return size >= n && std::memcmp(data, magic, n) == 0;
}

bool IsJpegSof(uint8_t m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Walks the marker segments until a frame header gives the size. Resolution is picked up on the
// way when a JFIF segment comes earlier, so finding one does not end the walk.
bool ReadJpeg(const uint8_t* d, size_t size, HeaderInfo& info) {
    if (size < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    size_t pos = 2;
    bool sawJfif = false;
    while (pos < size) {
        if (d[pos] != 0xFF) return false;
        while (pos < size && d[pos] == 0xFF) ++pos;
        if (pos >= size) return false;
        const uint8_t m = d[pos++];
        // These markers stand alone: no length follows, and reading one would take the next marker
        // for it.
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;
        if (m == 0xD9 || m == 0xDA) return false; // end or scan before any frame
        if (size - pos < 2) return false;
        // The stored length counts its own two bytes, so 16 means 14 bytes of payload. Below 2 the
        // subtraction for segLen would wrap.
        const size_t len = Be16(d + pos);
        if (len < 2 || len > size - pos) return false;
        const uint8_t* seg = d + pos + 2;
        const size_t segLen = len - 2;
        // The tag fills bytes 0 to 4 and the version 5 and 6, so the unit is at 7 and the
        // densities end at 11, hence the minimum of 12. Only the first such segment counts.
        if (m == 0xE0 && !sawJfif && segLen >= 12 && std::memcmp(seg, "JFIF\0", 5) == 0) {
            sawJfif = true;
            info.hasResolution = true;
            info.resUnit = seg[7];
            info.resX = Be16(seg + 8);
            info.resY = Be16(seg + 10);
        } else if (IsJpegSof(m)) {
            // The payload holds sample precision, height, width and component count in 1, 2, 2 and
            // 1 bytes. Three components give depth 24 whatever the precision.
            if (segLen < 6) return false;
            info.height = Be16(seg + 1);
            info.width = Be16(seg + 3);
            const uint32_t components = seg[5];
            if (info.width == 0 || info.height == 0 || components == 0) return false;
            info.depth = 8 * components;
            return true;
        }
        pos += len;
    }
    return false;
}

bool ReadBmp(const uint8_t* d, size_t size, HeaderInfo& info) {
    if (size < 26 || d[0] != 'B' || d[1] != 'M') return false;
    const uint32_t headerSize = Le32(d + 14);
    // 64 bits wide, so that negating the lowest 32-bit height, -2147483648, does not overflow.
    int64_t width, height;
    uint32_t bits;
    if (headerSize == 12) {
        width = Le16(d + 18);
        height = Le16(d + 20);
        bits = Le16(d + 24);
    } else if (headerSize >= 16 && size >= 30) {
        width = static_cast<int32_t>(Le32(d + 18));
        height = static_cast<int32_t>(Le32(d + 22));
        bits = Le16(d + 28);
        // The resolution fields fill bytes 38 to 45, hence 46. A shorter file still gets its size
        // and depth.
        if (headerSize >= 40 && size >= 46) {
            const int32_t xppm = static_cast<int32_t>(Le32(d + 38));
            const int32_t yppm = static_cast<int32_t>(Le32(d + 42));
            info.hasResolution = true;
            info.resUnit = 1;
            info.resX = xppm > 0 ? xppm : 0;
            info.resY = yppm > 0 ? yppm : 0;
        }
    } else {
        return false;
    }
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0) return false;
    switch (bits) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    info.width = static_cast<uint32_t>(width);
    info.height = static_cast<uint32_t>(height);
    info.depth = bits;
    return true;
}

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool ReadPng(const uint8_t* d, size_t size, HeaderInfo& info) {
    // 33 bytes are the signature (8) plus a whole IHDR chunk: length 4, type 4, data 13, checksum
    // 4.
    if (size < 33 || std::memcmp(d, kPngSignature, 8) != 0) return false;
    if (Be32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
    info.width = Be32(d + 16);
    info.height = Be32(d + 20);
    const uint8_t bitDepth = d[24];
    const uint8_t colorType = d[25];
    if (info.width == 0 || info.height == 0 || info.width > 0x7FFFFFFFu ||
        info.height > 0x7FFFFFFFu)
        return false;
    if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8 && bitDepth != 16)
        return false;
    if (colorType != 0 && colorType != 2 && colorType != 3 && colorType != 4 && colorType != 6)
        return false;
    info.depth = bitDepth;
    info.pngColorType = colorType;
    // The physical-size chunk comes before the first image data.
    size_t pos = 33;
    // A chunk has 12 bytes around its data. One longer than the rest ends the loop, so pos never
    // passes size and the subtraction cannot wrap. A broken chunk list costs only the resolution,
    // as the size is known by now.
    while (size - pos >= 12) {
        const uint32_t len = Be32(d + pos);
        const uint8_t* type = d + pos + 4;
        if (len > size - pos - 12) break;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "pHYs", 4) == 0 && len == 9) {
            const uint8_t* p = d + pos + 8;
            info.hasResolution = true;
            info.resX = Be32(p);
            info.resY = Be32(p + 4);
            info.resUnit = p[8];
            break;
        }
        pos += 12 + static_cast<size_t>(len);
    }
    return true;
}

// Besides the header this walks the run-length stream, so the cost grows with the picture.
// DetectMagic depends on that strictness, because the leading byte alone says little.
bool ReadPcx(const uint8_t* d, size_t size, HeaderInfo& info) {
    if (size < 128 || d[0] != 0x0A) return false;
    const uint8_t version = d[1];
    if (version != 0 && version != 2 && version != 3 && version != 4 && version != 5) return false;
    if (d[2] != 1) return false;
    const uint8_t bits = d[3];
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return false;
    const uint16_t xmin = Le16(d + 4), ymin = Le16(d + 6), xmax = Le16(d + 8), ymax = Le16(d + 10);
    const uint8_t planes = d[65];
    if (xmax < xmin || ymax < ymin || planes < 1 || planes > 4) return false;
    // The bounds are inclusive: 0 to 639 is 640 pixels.
    info.width = static_cast<uint32_t>(xmax - xmin) + 1;
    info.height = static_cast<uint32_t>(ymax - ymin) + 1;
    info.depth = static_cast<uint32_t>(bits) * planes;
    const uint32_t bytesPerLine = Le16(d + 66);
    // One plane's row must hold every pixel: 10 pixels at 1 bit need (10 + 7) / 8 = 2 bytes.
    if (bytesPerLine < (uint64_t(info.width) * bits + 7) / 8) return false;
    // The run-length data must hold every scan line: decoders pad a short
    // file silently, so a truncated one is caught here.
    const uint64_t need = uint64_t(bytesPerLine) * planes * info.height;
    uint64_t got = 0;
    size_t pos = 128;
    while (got < need) {
        if (pos >= size) return false;
        const uint8_t b = d[pos++];
        // Both top bits set mark a run: the low six bits are the count and the next byte is the
        // value, so C5 10 stands for five bytes. A run may overshoot need, which ends the loop
        // just the same.
        if ((b & 0xC0) == 0xC0) {
            if (pos >= size) return false;
            ++pos;
            got += b & 0x3F;
        } else {
            ++got;
        }
    }
    return true;
}

// Reads numbers in the byte order the file declares. Outputs are written only on success, so a
// caller's preset value survives a failed read. The data is borrowed and must outlive the reader.
class TiffReader {
public:
    TiffReader(const uint8_t* d, size_t size, bool little) : m_d(d), m_size(size), m_little(little) {}
    bool U16(size_t off, uint32_t& v) const {
        // Testing off first keeps the subtraction from wrapping; a sum such as off + 2 could wrap
        // itself.
        if (off > m_size || m_size - off < 2) return false;
        v = m_little ? Le16(m_d + off) : Be16(m_d + off);
        return true;
    }
    bool U32(size_t off, uint32_t& v) const {
        if (off > m_size || m_size - off < 4) return false;
        v = m_little ? Le32(m_d + off) : Be32(m_d + off);
        return true;
    }
    // First value of an entry of type BYTE, SHORT or LONG.
    bool Integer(size_t entry, uint32_t& v) const {
        // The whole 12-byte entry must be in range, which ReadTiff ensures: the BYTE case reads
        // entry + 8 directly. The four bytes there hold the value if it fits, else an offset.
        // Three SHORTs of 8, 8, 8 need six bytes, so the first is fetched through the offset.
        uint32_t type, count;
        if (!U16(entry + 2, type) || !U32(entry + 4, count) || count == 0) return false;
        if (type == 1) {
            v = m_d[entry + 8];
            return true;
        }
        if (type == 3) {
            if (count <= 2) return U16(entry + 8, v);
            uint32_t off;
            return U32(entry + 8, off) && U16(off, v);
        }
        if (type == 4) {
            if (count == 1) return U32(entry + 8, v);
            uint32_t off;
            return U32(entry + 8, off) && U32(off, v);
        }
        return false;
    }
    bool Rational(size_t entry, double& v) const {
        uint32_t type, off, num, den;
        if (!U16(entry + 2, type) || type != 5) return false;
        if (!U32(entry + 8, off) || !U32(off, num) || !U32(static_cast<size_t>(off) + 4, den) ||
            den == 0)
            return false;
        v = static_cast<double>(num) / den;
        return true;
    }

private:
    const uint8_t* m_d;
    size_t m_size;
    bool m_little;
};

bool ReadTiff(const uint8_t* d, size_t size, HeaderInfo& info) {
    if (size < 8) return false;
    bool little;
    if (d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0) little = true;
    else if (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42) little = false;
    else return false;
    TiffReader t(d, size, little);
    uint32_t ifd, count;
    if (!t.U32(4, ifd) || !t.U16(ifd, count) || count == 0) return false;
    // Entries are 12 bytes each, behind the 2-byte count. Once this holds, every entry lies inside
    // the data, so the tag read in the loop needs no check. The subtraction cannot wrap, since U16
    // has just succeeded at ifd.
    if ((size - ifd - 2) / 12 < count) return false;
    // These stand when a tag is absent or, for the unit, unreadable: one bit, one sample, and unit
    // 2 for inch.
    uint32_t width = 0, height = 0, bits = 1, samples = 1, unit = 2;
    double rx = 0, ry = 0;
    bool haveX = false, haveY = false;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = static_cast<size_t>(ifd) + 2 + static_cast<size_t>(i) * 12;
        uint32_t tag = 0;
        t.U16(e, tag);
        switch (tag) {
        case 256: if (!t.Integer(e, width)) return false; break;
        case 257: if (!t.Integer(e, height)) return false; break;
        case 258: if (!t.Integer(e, bits)) return false; break;
        case 277: if (!t.Integer(e, samples)) return false; break;
        case 282: haveX = t.Rational(e, rx); break;
        case 283: haveY = t.Rational(e, ry); break;
        case 296: t.Integer(e, unit); break;
        default: break;
        }
    }
    // The caps keep the depth at 64 x 16 = 1024 or less.
    if (width == 0 || height == 0 || bits == 0 || bits > 64 || samples == 0 || samples > 16)
        return false;
    info.width = width;
    info.height = height;
    info.depth = bits * samples;
    if (haveX && haveY) {
        info.hasResolution = true;
        info.resX = rx;
        info.resY = ry;
        info.resUnit = unit;
    }
    return true;
}

// There is no signature, so the checks on type, map and depth are all that tells a TGA from other
// data. Loosening one makes LooksLikeTga accept more foreign files.
bool ReadTga(const uint8_t* d, size_t size, HeaderInfo& info) {
    if (size < 18) return false;
    const uint8_t idLength = d[0], mapType = d[1], imageType = d[2];
    if (mapType > 1) return false;
    if (imageType != 1 && imageType != 2 && imageType != 3 && imageType != 9 && imageType != 10 &&
        imageType != 11)
        return false;
    const bool mapped = imageType == 1 || imageType == 9;
    if (mapped && mapType != 1) return false;
    size_t mapBytes = 0;
    if (mapType == 1) {
        const uint16_t mapLength = Le16(d + 5);
        const uint8_t entryBits = d[7];
        if (entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32) return false;
        if (mapLength == 0) return false;
        // Entries take whole bytes: 15 bits round up to 2, so 256 of them need 512.
        mapBytes = static_cast<size_t>(mapLength) * ((entryBits + 7) / 8);
    }
    const uint8_t depth = d[16];
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
    if ((imageType == 3 || imageType == 11) && depth != 8 && depth != 16) return false;
    if (mapped && depth != 8 && depth != 16) return false;
    if ((d[17] & 0xC0) != 0) return false;
    info.width = Le16(d + 12);
    info.height = Le16(d + 14);
    if (info.width == 0 || info.height == 0) return false;
    // The id field and colour map must be there in full behind the 18-byte header; the pixel data
    // is not measured.
    if (size - 18 < idLength + mapBytes) return false;
    info.depth = depth;
    return true;
}

// WBMP multi-byte integer: 7 bits per byte, high bit set on all but the last.
bool WbmpInt(const uint8_t* d, size_t size, size_t& pos, uint32_t& v) {
    // Four bytes carry at most 28 bits, so v cannot overflow. 81 00 gives (1 << 7) | 0 = 128.
    v = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= size) return false;
        const uint8_t b = d[pos++];
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

// Extra bytes after the bitmap are accepted here; headerEnd is what lets LooksLikeWbmp insist on
// an exact fit.
bool ReadWbmp(const uint8_t* d, size_t size, HeaderInfo& info, size_t& headerEnd) {
    if (size < 4 || d[0] != 0 || d[1] != 0) return false;
    size_t pos = 2;
    uint32_t w, h;
    if (!WbmpInt(d, size, pos, w) || !WbmpInt(d, size, pos, h)) return false;
    if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF) return false;
    // Compares whole rows by division, so no product can overflow. At 10 x 3 pixels a row takes 2
    // bytes; with 5 bytes left, 5 / 3 = 1 is too few.
    if ((size - pos) / h < (w + 7) / 8) return false;
    info.width = w;
    info.height = h;
    info.depth = 1;
    headerEnd = pos;
    return true;
}

bool ReadGif(const uint8_t* d, size_t size, HeaderInfo& info) {
    if (size < 13 || (!StartsWith(d, size, "GIF87a", 6) && !StartsWith(d, size, "GIF89a", 6)))
        return false;
    info.width = Le16(d + 6);
    info.height = Le16(d + 8);
    info.depth = 8;
    return info.width != 0 && info.height != 0;
}

bool IsWmf(const uint8_t* d, size_t size) {
    if (size >= 4 && d[0] == 0xD7 && d[1] == 0xCD && d[2] == 0xC6 && d[3] == 0x9A) return true;
    if (size < 18) return false;
    const uint16_t type = Le16(d), headerWords = Le16(d + 2), version = Le16(d + 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x100 || version == 0x300);
}

bool IsEmf(const uint8_t* d, size_t size) {
    return size >= 44 && Le32(d) == 1 && std::memcmp(d + 40, " EMF", 4) == 0;
}

bool ReadPsd(const uint8_t* d, size_t size, HeaderInfo& info) {
    if (size < 26 || std::memcmp(d, "8BPS", 4) != 0 || Be16(d + 4) != 1) return false;
    info.height = Be32(d + 14);
    info.width = Be32(d + 18);
    info.depth = Be16(d + 22);
    info.psdMode = Be16(d + 24);
    return info.width != 0 && info.height != 0;
}

bool IsPcd(const uint8_t* d, size_t size) {
    return size >= 2048 + 7 && std::memcmp(d + 2048, "PCD_IPI", 7) == 0;
}

} // namespace

// Most formats are named from a signature or a few fields, which says nothing about the rest of
// the header; ReadHeader checks that. PCX is the exception, as its whole reader must succeed.
Format DetectMagic(const uint8_t* d, size_t size) {
    if (!d) return Format::Unknown;
    HeaderInfo scratch;
    if (StartsWith(d, size, "BM", 2)) return Format::Bmp;
    if (StartsWith(d, size, "GIF87a", 6) || StartsWith(d, size, "GIF89a", 6)) return Format::Gif;
    if (size >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return Format::Jpeg;
    if (size >= 8 && std::memcmp(d, kPngSignature, 8) == 0) return Format::Png;
    if (StartsWith(d, size, "II*\0", 4) || StartsWith(d, size, "MM\0*", 4)) return Format::Tiff;
    if (StartsWith(d, size, "8BPS", 4)) return Format::Psd;
    if (IsEmf(d, size)) return Format::Emf;
    if (IsWmf(d, size)) return Format::Wmf;
    if (ReadPcx(d, size, scratch)) return Format::Pcx;
    if (IsPcd(d, size)) return Format::Pcd;
    return Format::Unknown;
}

bool LooksLikeTga(const uint8_t* d, size_t size) {
    HeaderInfo scratch;
    return d && ReadTga(d, size, scratch);
}

bool LooksLikeWbmp(const uint8_t* d, size_t size) {
    // Without magic bytes, only a file of exactly the declared size counts.
    HeaderInfo info;
    size_t headerEnd = 0;
    return d && ReadWbmp(d, size, info, headerEnd) &&
           size - headerEnd == static_cast<size_t>((info.width + 7) / 8) * info.height;
}

// The reset keeps fields of an earlier picture from lingering. WMF and EMF succeed with width,
// height and depth still 0, so a true result does not promise a size.
bool ReadHeader(Format format, const uint8_t* d, size_t size, HeaderInfo& info) {
    info = HeaderInfo();
    if (!d) return false;
    size_t headerEnd = 0;
    switch (format) {
    case Format::Jpeg: return ReadJpeg(d, size, info);
    case Format::Bmp: return ReadBmp(d, size, info);
    case Format::Pcx: return ReadPcx(d, size, info);
    case Format::Png: return ReadPng(d, size, info);
    case Format::Tiff: return ReadTiff(d, size, info);
    case Format::Tga: return ReadTga(d, size, info);
    case Format::Wbmp: return ReadWbmp(d, size, info, headerEnd);
    case Format::Gif: return ReadGif(d, size, info);
    case Format::Psd: return ReadPsd(d, size, info);
    case Format::Wmf: return IsWmf(d, size);
    case Format::Emf: return IsEmf(d, size);
    case Format::Pcd:
        if (!IsPcd(d, size)) return false;
        // No size is read from the data: each PCD reports these same figures.
        info.width = 768;
        info.height = 512;
        info.depth = 24;
        return true;
    case Format::Unknown: break;
    }
    return false;
}

} // namespace qv::imageprobe
