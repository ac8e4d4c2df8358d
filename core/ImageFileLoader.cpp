/*
 * Loads a BMP or JPEG file into an image object and then draws, resizes or reduces it to 8 bits.
 * Loading goes from the extension through a size limit and a header check to decoding, and only a
 * full success sets the loaded mark that the other operations require. Width, height and depth are
 * kept beside the image, so each operation that changes the image must update them as well.
 */
#include "core/ImageFileLoader.h"

#include "core/DrawServices.h"
#include "core/ImageProbe.h"
#include "platform/HostFile.h"
#include "platform/Services.h"

namespace {

// Image codes are returned negated, so code 5 comes back as -5.
int32_t Failed(uint32_t imageCode) { return -static_cast<int32_t>(imageCode); }

// The fixed palette: 8 levels of red and green, 4 of blue.
void FixedPalette(ImageRgbQuad (&palette)[256]) {
    // The index is read as three bits of red, three of green and two of blue. Entry 182 is binary
    // 101 101 10, levels 5, 5 and 2, which gives 182, 182 and 170.
    for (uint32_t i = 0; i < 256; ++i) {
        palette[i].red = static_cast<uint8_t>(((i >> 5) & 7) * 255 / 7);
        palette[i].green = static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7);
        palette[i].blue = static_cast<uint8_t>((i & 3) * 255 / 3);
        palette[i].reserved = 0;
    }
}

} // namespace

CImageFileLoader::~CImageFileLoader() { Clear(); }

void CImageFileLoader::Clear() {
    if (m_loaded) m_image.Clear();
    m_loaded = 0;
    m_type = kTypeNone;
    m_width = m_height = m_bitsPerPixel = 0;
}

int32_t CImageFileLoader::TypeFromExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return kTypeNone;
    // A dot in a folder name does no harm: the rest of the path then follows it and matches no
    // known extension.
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (ext == "BMP") return kTypeBmp;
    if (ext == "JPG" || ext == "JPEG") return kTypeJpeg;
    return kTypeNone;
}

int32_t CImageFileLoader::Load(const std::string& path) {
    // Clearing first means that a failed load leaves nothing loaded, not the previous picture.
    Clear();
    if (path.empty() || !qv::platform::PathExists(path)) return kNoFile;
    const int32_t type = TypeFromExtension(path);
    if (type == kTypeNone) return kBadExtension;

    uint64_t size = 0;
    std::string bytes;
    if (!qv::platform::GetFileSize64(path, size)) return kNoFile;
    // Tested before reading, so an oversized file is never brought into memory.
    if (size > CImageObject::kMaxFileBytes) return Failed(CImageObject::kErrNoMemory);
    if (!qv::platform::ReadWholeFile(path, bytes)) return Failed(CImageObject::kErrFileOpen);

    // The information query: the file must be of the format its name says.
    namespace probe = qv::imageprobe;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    probe::HeaderInfo info;
    const bool isBmp = type == kTypeBmp;
    if (!probe::ReadHeader(isBmp ? probe::Format::Bmp : probe::Format::Jpeg, data, bytes.size(), info))
        return Failed(isBmp ? CImageObject::kErrBadBmp : CImageObject::kErrBadJpeg);
    // A BMP reports its own depth; a JPEG counts as 8 bits up to depth 8 and as 24 above.
    const uint32_t bits = isBmp ? info.depth : (info.depth <= 8 ? 8 : 24);

    const uint32_t imageType = CImageObject::GuessFileType(data, bytes.size(), path);
    const uint32_t code = m_image.LoadMemory(data, bytes.size(), false, imageType, 0);
    if (code != CImageObject::kOk) {
        // Needed here because m_loaded is still 0, so a later Clear would skip the image.
        m_image.Clear();
        return Failed(code);
    }
    m_loaded = 1;
    m_type = type;
    m_width = m_image.GetWidth();
    m_height = m_image.GetHeight();
    m_bitsPerPixel = bits;
    return kLoaded;
}

int32_t CImageFileLoader::Draw(void* window, void* dc, int32_t x, int32_t y, int32_t a,
                               int32_t b) const {
    if (!m_loaded) return kNothingLoaded;
    IImageDrawServices* drawing = qv::platform::GetServices().ImageDrawing();
    // A missing drawing service is reported in the same way as a missing window.
    if (!window || !drawing || !drawing->IsWindow(window)) return kNoWindow;
    if (!dc) return kNoDeviceContext;
    return drawing->DrawLoadedImage(*this, window, dc, x, y, a, b);
}

int32_t CImageFileLoader::Resize(uint32_t width, uint32_t height) {
    if (!m_loaded) return kNothingLoaded;
    // An unchanged size returns at once, without resampling the pixels.
    if (width == m_width && height == m_height) return 0;
    const uint32_t code = m_image.Resize(ImageSize{width, height}, 0);
    if (code != CImageObject::kOk) return Failed(code);
    m_width = width;
    m_height = height;
    return 0;
}

int32_t CImageFileLoader::ConvertTo8Bit() {
    if (!m_loaded) return kNothingLoaded;
    ImageRgbQuad palette[256];
    FixedPalette(palette);
    const CImageObject* source = &m_image;
    // Declared outside the branch because source may point to it until the reduction is done.
    CImageObject rgb;
    if (m_image.GetDepth() != 24) {
        const uint32_t code = m_image.ConvertTo24Into(rgb);
        if (code != CImageObject::kOk) return Failed(code);
        source = &rgb;
    }
    CImageObject reduced;
    uint32_t code = source->ConvertTo8BitInto(reduced, palette, 256);
    // The reduced image replaces the current one only after the reduction has succeeded.
    if (code == CImageObject::kOk) code = m_image.TakeFrom(reduced);
    if (code != CImageObject::kOk) return Failed(code);
    m_bitsPerPixel = 8;
    return 0;
}
