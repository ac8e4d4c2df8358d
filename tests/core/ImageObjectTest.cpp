/*
 * Tests the image class through files, memory buffers and raw pixels. Small pictures of known
 * colours are encoded either by the class itself or directly by Magick++, then decoded and
 * compared pixel by pixel, through the palette where there is one. Separate byte readers inspect
 * PNG, JPEG and BMP headers, so written metadata is checked without relying on the class's own
 * reader. Result codes matter as much as pixels: 0 is success, and failures are told apart by
 * number. Most tests share a fixture that sets the imaging library up beforehand; two stand
 * outside it because they examine the library's first use.
 */
#include "core/ImageObject.h"

#include "core/DrawServices.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <atomic>
#include <thread>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using qvtest::ReadHostFile;
using qvtest::TempDir;
using qvtest::WriteHostFile;

namespace {

using Rgb = std::array<uint8_t, 3>;
using PixelFn = std::function<Rgb(uint32_t x, uint32_t y)>;

// Four flat quadrants: red, green, navy, white.
Rgb Quadrants(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    // With an odd size the middle column and row count as right and bottom: for w = 5, x = 2 is
    // already right. Calling this with a resized picture's dimensions gives the colours expected
    // after scaling.
    const bool right = x >= w / 2, bottom = y >= h / 2;
    if (!right && !bottom) return {255, 0, 0};
    if (right && !bottom) return {0, 255, 0};
    if (!right) return {0, 0, 128};
    return {255, 255, 255};
}

// Paints a 24-bit picture from a function of the coordinates. The ASSERT inside leaves only this
// helper, so a calling test carries on even when Create fails.
void Make24(CImageObject& img, uint32_t w, uint32_t h, const PixelFn& fn) {
    ASSERT_EQ(img.Create(w, h, 24), 0u);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const Rgb c = fn(x, y);
            // Bytes go in as red, green, blue with no row padding: in a 16-pixel row, (14, 1)
            // starts at (16 + 14) * 3 = 90.
            std::memcpy(img.GetBits() + (static_cast<size_t>(y) * w + x) * 3, c.data(), 3);
        }
}

void MakeQuadrants(CImageObject& img, uint32_t w, uint32_t h) {
    Make24(img, w, h, [w, h](uint32_t x, uint32_t y) { return Quadrants(x, y, w, h); });
}

// 8-bit picture over a four-entry palette laid out as quadrants.
void Make8(CImageObject& img, uint32_t w, uint32_t h) {
    ASSERT_EQ(img.Create(w, h, 8), 0u);
    // Palette entries are stored blue first, so {0, 0, 255, 0} is red and {128, 0, 0, 0} is navy.
    // The index adds 1 for right and 2 for bottom, which gives the same layout as Quadrants.
    const ImageRgbQuad pal[4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {128, 0, 0, 0}, {255, 255, 255, 0}};
    img.SetPalette(pal, 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            img.GetBits()[static_cast<size_t>(y) * w + x] =
                static_cast<uint8_t>((x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0));
}

// Valid for 24-bit pictures only, since it assumes three bytes a pixel and unpadded rows. Use
// ColourAt for the other depths.
Rgb Pixel24(const CImageObject& img, uint32_t x, uint32_t y) {
    const uint8_t* p = img.GetBits() + (static_cast<size_t>(y) * img.GetWidth() + x) * 3;
    return {p[0], p[1], p[2]};
}

// The colour of any picture's pixel, through its palette where it has one.
Rgb ColourAt(const CImageObject& img, uint32_t x, uint32_t y) {
    // The row size comes from the picture because 1-bit rows are rounded up to whole bytes: 9
    // pixels take 2 bytes.
    const uint8_t* row = img.GetBits() + static_cast<size_t>(y) * img.GetRowBytes();
    switch (img.GetDepth()) {
    case 1: {
        // The leftmost pixel is the highest bit. For x = 9 this takes byte 1 and shifts right by
        // 6.
        const ImageRgbQuad& c = img.GetPalette()[(row[x / 8] >> (7 - x % 8)) & 1];
        return {c.red, c.green, c.blue};
    }
    case 8: {
        const ImageRgbQuad& c = img.GetPalette()[row[x]];
        return {c.red, c.green, c.blue};
    }
    // Alpha is dropped here, so tests that care about it read the fourth byte themselves.
    case 32: return {row[4 * x], row[4 * x + 1], row[4 * x + 2]};
    default: return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    }
}

// The tolerance applies to each channel on its own, not to a combined distance. Widening to int
// keeps the difference from wrapping.
bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    return true;
}

std::string Show(const Rgb& c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// Pictures made directly with the imaging library, to check the reader
// against files it did not write itself.
std::string GmEncode(Magick::Image img, const char* magick) {
    // The image is taken by value, so choosing a format here leaves the caller's picture alone and
    // one picture can be encoded as many formats.
    img.magick(magick);
    Magick::Blob blob;
    img.write(&blob);
    // The length is passed explicitly because encoded data contains zero bytes.
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

Magick::Image GmRgb(uint32_t w, uint32_t h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const Rgb c = Quadrants(x, y, w, h);
            std::memcpy(&px[(static_cast<size_t>(y) * w + x) * 3], c.data(), 3);
        }
    return Magick::Image(w, h, "RGB", Magick::CharPixel, px.data());
}

// Black-and-white stripes as a two-level picture.
Magick::Image GmBilevel(uint32_t w, uint32_t h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h);
    // Taking the column first makes every row start black even when w is odd. With i % 2 alone, a
    // 9-pixel-wide picture would become a checkerboard.
    for (size_t i = 0; i < px.size(); ++i) px[i] = (i % w) % 2 ? 255 : 0;
    Magick::Image img(w, h, "I", Magick::CharPixel, px.data());
    img.type(Magick::BilevelType);
    return img;
}

// Each char goes through uint8_t first, as a signed char of 0xFF would otherwise spread ones over
// the upper bits. The top byte is widened to unsigned so that its shift cannot run into a sign
// bit.
uint32_t Le32(const std::string& s, size_t off) {
    return uint8_t(s[off]) | (uint8_t(s[off + 1]) << 8) | (uint8_t(s[off + 2]) << 16) |
           (uint32_t(uint8_t(s[off + 3])) << 24);
}
uint32_t Be32(const std::string& s, size_t off) {
    return (uint32_t(uint8_t(s[off])) << 24) | (uint8_t(s[off + 1]) << 16) |
           (uint8_t(s[off + 2]) << 8) | uint8_t(s[off + 3]);
}
uint32_t Be16(const std::string& s, size_t off) { return (uint8_t(s[off]) << 8) | uint8_t(s[off + 1]); }

// pHYs of a PNG file: x, y, unit; all -1 when absent.
std::array<int64_t, 3> PngPhys(const std::string& png) {
    // Chunks begin after the 8-byte signature. Each has a 4-byte length, a 4-byte type, its data
    // and a 4-byte checksum, so the smallest takes 12 bytes.
    size_t pos = 8;
    while (pos + 12 <= png.size()) {
        const uint32_t len = Be32(png, pos);
        const std::string type = png.substr(pos + 4, 4);
        if (type == "pHYs") return {Be32(png, pos + 8), Be32(png, pos + 12), uint8_t(png[pos + 16])};
        // PNG requires pHYs to come before the pixel data, so the first IDAT settles that there is
        // none.
        if (type == "IDAT") break;
        // The length field covers the data alone. A 13-byte IHDR at offset 8 therefore puts the
        // next chunk at 8 + 12 + 13 = 33.
        pos += 12 + len;
    }
    return {-1, -1, -1};
}

// JFIF density: unit, x, y.
std::array<int, 3> JfifDensity(const std::string& jpg) {
    // The identifier follows the 2-byte start marker, the 2-byte APP0 marker and its length, hence
    // offset 6. The explicit count of 5 keeps the closing zero in the comparison; the density
    // fields end at byte 18.
    if (jpg.size() < 18 || jpg.compare(6, 5, std::string("JFIF\0", 5)) != 0) return {-1, -1, -1};
    return {uint8_t(jpg[13]), int(Be16(jpg, 14)), int(Be16(jpg, 16))};
}

// Component count and frame marker of a JPEG file.
std::pair<int, int> JpegFrame(const std::string& jpg) {
    // Skips the start-of-image marker, which has no length field.
    size_t pos = 2;
    while (pos + 4 <= jpg.size()) {
        const uint8_t m = uint8_t(jpg[pos + 1]);
        const uint32_t len = Be16(jpg, pos + 2);
        // C0 is baseline, C1 extended and C2 progressive. The component count comes after marker
        // (2), length (2), precision (1), height (2) and width (2), which makes offset 9.
        if (m >= 0xC0 && m <= 0xC2) return {uint8_t(jpg[pos + 9]), m};
        // A segment's length counts its own two bytes but not the two of the marker.
        pos += 2 + len;
    }
    return {-1, -1};
}

class ImageObjectTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The answer is ignored; the call is made for
    // its side effect.
    static void SetUpTestSuite() {
        // Sets the imaging library up before the tests use it directly.
        CImageObject::CanRead(CImageObject::kTypePng);
    }
    // Saves through the class but reads the result back with the host file helper, so callers
    // inspect the bytes that really reached the disk.
    std::string Save(const CImageObject& img, const std::string& name, uint32_t type) {
        EXPECT_EQ(img.SaveFile(dir.winPath(name), type), 0u) << name;
        return ReadHostFile(dir.hostPath(name));
    }
    std::string Put(const std::string& name, const std::string& bytes) {
        WriteHostFile(dir.hostPath(name), bytes);
        return dir.winPath(name);
    }
    TempDir dir;
};

// ---------------------------------------------------------------------------
// Types and detection

TEST_F(ImageObjectTest, TypeFromExtensionTable) {
    // 23 is the answer for an unknown extension. Only the last suffix of the file name counts: a
    // dot in a directory name or an earlier suffix such as .png.bak gives nothing.
    const struct {
        const char* name;
        uint32_t type;
    } cases[] = {
        {"a.bmp", 2},     {"A.BMP", 2},   {"a.gif", 24},  {"a.wbmp", 18}, {"a.WBM", 18},
        {"a.tga", 12},    {"a.jpeg", 0},  {"a.JPG", 0},   {"a.tif", 9},   {"a.TIFF", 9},
        {"a.pcx", 4},     {"a.png", 6},   {"a.wmf", 14},  {"a.emf", 15},  {"a.txt", 23},
        {"noextension", 23}, {"C:\\dir.png\\file", 23}, {"a.png.bak", 23},
    };
    for (const auto& c : cases) EXPECT_EQ(CImageObject::TypeFromExtension(c.name), c.type) << c.name;
}

TEST_F(ImageObjectTest, DetectsTypeByContent) {
    Magick::Image rgb = GmRgb(8, 8);
    Magick::Image rgba = GmRgb(8, 8);
    // These settings steer the encoder to a pixel kind, because the type code tells depth as well
    // as format: one PNG writer yields kTypePng32 with alpha, kTypePng8 with a palette and
    // kTypePng1 for two levels.
    rgba.matte(true);
    Magick::Image palette = GmRgb(8, 8);
    palette.type(Magick::PaletteType);
    Magick::Image grey = GmRgb(8, 8);
    grey.type(Magick::GrayscaleType);
    const struct {
        std::string bytes;
        const char* name;
        uint32_t type;
    } cases[] = {
        {GmEncode(rgb, "BMP3"), "x.bmp", CImageObject::kTypeBmp},
        {GmEncode(palette, "BMP3"), "x.bmp", CImageObject::kTypeBmp8},
        {GmEncode(GmBilevel(8, 8), "BMP3"), "x.bmp", CImageObject::kTypeBmp1},
        {GmEncode(rgb, "JPEG"), "x.jpg", CImageObject::kTypeJpeg},
        {GmEncode(grey, "JPEG"), "x.jpg", CImageObject::kTypeJpegGrey},
        {GmEncode(rgb, "PNG24"), "x.png", CImageObject::kTypePng},
        {GmEncode(rgba, "PNG32"), "x.png", CImageObject::kTypePng32},
        {GmEncode(palette, "PNG8"), "x.png", CImageObject::kTypePng8},
        {GmEncode(GmBilevel(8, 8), "PNG"), "x.png", CImageObject::kTypePng1},
        {GmEncode(rgb, "TIFF"), "x.tif", CImageObject::kTypeTiff},
        {GmEncode(palette, "TIFF"), "x.tif", CImageObject::kTypeTiff8},
        {GmEncode(rgba, "TIFF"), "x.tif", CImageObject::kTypeTiff32},
        {GmEncode(GmBilevel(8, 8), "TIFF"), "x.tif", CImageObject::kTypeTiff1},
        {GmEncode(rgb, "GIF"), "x.gif", CImageObject::kTypeGif},
        {GmEncode(rgb, "PCX"), "x.pcx", CImageObject::kTypePcx},
        {GmEncode(palette, "PCX"), "x.pcx", CImageObject::kTypePcx8},
        // No signature: TGA and WBMP by their headers, with or without a name.
        {GmEncode(rgb, "TGA"), "", CImageObject::kTypeTga},
        {GmEncode(palette, "TGA"), "x.tga", CImageObject::kTypeTga8},
        {GmEncode(GmBilevel(8, 8), "WBMP"), "x.wbmp", CImageObject::kTypeWbmp},
        // Mislabelled files are taken for what they contain.
        {GmEncode(rgb, "PNG24"), "x.bmp", CImageObject::kTypePng},
        {GmEncode(rgb, "BMP3"), "x.jpg", CImageObject::kTypeBmp},
        // Unrecognised content: the extension decides, else unknown.
        {"garbage that is no picture", "x.bmp", CImageObject::kTypeBmp},
        {"garbage that is no picture", "x.txt", CImageObject::kTypeUnknown},
        {"garbage that is no picture", "", CImageObject::kTypeUnknown},
        {"", "", CImageObject::kTypeUnknown},
    };
    // The name is a fallback hint, so the rows pair matching, misleading and empty names with the
    // content.
    for (const auto& c : cases)
        EXPECT_EQ(CImageObject::GuessFileType(c.bytes.data(), c.bytes.size(), c.name), c.type)
            << c.name << " expected " << c.type;
}

// ---------------------------------------------------------------------------
// Reading and writing

TEST_F(ImageObjectTest, WritesAndReadsBackEveryWritableType) {
    CImageObject source;
    MakeQuadrants(source, 16, 12);
    const struct {
        uint32_t type;
        uint32_t readType;
        uint32_t depth;
        int tolerance; // -1: two-level, colours become black or white
    } cases[] = {
        {CImageObject::kTypeJpeg, CImageObject::kTypeJpeg, 24, 40},
        {CImageObject::kTypeBmp, CImageObject::kTypeBmp, 24, 0},
        {CImageObject::kTypeBmp8, CImageObject::kTypeBmp8, 8, 0},
        {CImageObject::kTypeBmp1, CImageObject::kTypeBmp1, 1, -1},
        {CImageObject::kTypePcx, CImageObject::kTypePcx, 24, 0},
        {CImageObject::kTypePcx8, CImageObject::kTypePcx8, 8, 0},
        {CImageObject::kTypePng, CImageObject::kTypePng, 24, 0},
        {CImageObject::kTypePng8, CImageObject::kTypePng8, 8, 0},
        {CImageObject::kTypePng32, CImageObject::kTypePng32, 32, 0},
        {CImageObject::kTypePng1, CImageObject::kTypePng1, 1, -1},
        {CImageObject::kTypeTiff, CImageObject::kTypeTiff, 24, 0},
        {CImageObject::kTypeTiff8, CImageObject::kTypeTiff8, 8, 0},
        {CImageObject::kTypeTiff32, CImageObject::kTypeTiff32, 32, 0},
        {CImageObject::kTypeTiff1, CImageObject::kTypeTiff1, 1, -1},
        {CImageObject::kTypeTga, CImageObject::kTypeTga, 24, 0},
        {CImageObject::kTypeTga8, CImageObject::kTypeTga8, 8, 0},
        {CImageObject::kTypeWbmp, CImageObject::kTypeWbmp, 8, -1},
        {CImageObject::kTypeGif, CImageObject::kTypeGif, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        // The extension .img belongs to none of the formats in the table, so reading back has to
        // recognise each file by its content, including TGA and WBMP, which have no signature.
        const std::string name = "out" + std::to_string(c.type) + ".img";
        ASSERT_EQ(source.SaveFile(dir.winPath(name), c.type), 0u);
        CImageObject back;
        // Keeping alpha is asked for in every case. Without it the 32-bit types would come back as
        // 24-bit pictures.
        ASSERT_EQ(back.LoadFile(dir.winPath(name), true), 0u);
        EXPECT_EQ(back.GetType(), c.readType);
        EXPECT_EQ(back.GetDepth(), c.depth);
        EXPECT_EQ(back.GetWidth(), 16u);
        EXPECT_EQ(back.GetHeight(), 12u);
        EXPECT_EQ(back.GetSourceName(), dir.winPath(name));
        // One pixel in each quadrant, one step in from the outer corner, so colour bleeding at the
        // quadrant borders has little effect on lossy formats.
        for (auto [x, y] : {std::pair{1u, 1u}, {14u, 1u}, {1u, 10u}, {14u, 10u}}) {
            Rgb want = Quadrants(x, y, 16, 12);
            if (c.tolerance < 0) {
                // Only navy lies within the threshold's distance of black.
                want = want == Rgb{0, 0, 128} ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
            }
            const Rgb got = ColourAt(back, x, y);
            // Turns the two-level marker -1 into a tolerance of 0, so black and white must match
            // exactly.
            EXPECT_TRUE(Near(got, want, std::max(c.tolerance, 0)))
                << x << "," << y << " got " << Show(got) << " want " << Show(want);
        }
    }
}

TEST_F(ImageObjectTest, SavesByExtensionWithTypeUnknown) {
    CImageObject img;
    MakeQuadrants(img, 8, 8);
    const std::string jpg = Save(img, "PHOTO.JPG", CImageObject::kTypeUnknown);
    // Three components mean a colour JPEG; a grey one would have a single component.
    EXPECT_EQ(JpegFrame(jpg).first, 3); // 24-bit
    CImageObject back;
    ASSERT_EQ(back.LoadFile(dir.winPath("PHOTO.JPG")), 0u);
    EXPECT_EQ(back.GetType(), CImageObject::kTypeJpeg);

    EXPECT_EQ(img.SaveFile(dir.winPath("notes.txt"), CImageObject::kTypeUnknown), 5u);
    EXPECT_EQ(img.SaveFile(dir.winPath("noextension"), CImageObject::kTypeUnknown), 5u);
    // A refused type must not leave an empty file behind either.
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("notes.txt")));
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("noextension")));
}

TEST_F(ImageObjectTest, SaveRejectsTypesBeforeTouchingTheFile) {
    CImageObject img;
    MakeQuadrants(img, 8, 8);
    // The content is compared again after every refused type. Opening the file for writing before
    // checking the type would already have emptied it.
    const std::string old = "an existing file that must survive";
    const std::string path = Put("keep.dat", old);
    // Unknown by extension, no writer (JPEG grey, Photo CD), a format this
    // machine cannot write (metafiles, PSD) and codes beyond the table.
    for (uint32_t type : std::initializer_list<uint32_t>{23u, 1u, 22u, 14u, 15u, 16u, 17u, 25u, 1000u}) {
        EXPECT_EQ(img.SaveFile(path, type), 5u) << type;
        EXPECT_EQ(ReadHostFile(dir.hostPath("keep.dat")), old) << type;
    }
    EXPECT_EQ(img.SaveFile(dir.winPath("new.pcd"), CImageObject::kTypePcd), 5u);
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("new.pcd")));
}

TEST_F(ImageObjectTest, UnsupportedReadTypesAnswerBeforeOpening) {
    // PSD and EMF have no reader here: the answer is 5 even for a missing file.
    CImageObject img;
    for (uint32_t type : std::initializer_list<uint32_t>{CImageObject::kTypePsd, CImageObject::kTypePsd8, CImageObject::kTypeEmf, 25u})
        EXPECT_EQ(img.LoadFile(dir.winPath("missing.file"), false, type), 5u) << type;
    // With a readable type the missing file gives 2, so the codes 5 and 2 show which check ran
    // first.
    EXPECT_EQ(img.LoadFile(dir.winPath("missing.png")), 2u);
    EXPECT_EQ(img.LoadFile(""), 2u);
    // The length 22 is given because the header contains zero bytes, at which a plain literal
    // would end.
    const std::string psd = "8BPS" + std::string("\0\1\0\0\0\0\0\0\0\3\0\0\0\4\0\0\0\4\0\x08\0\3", 22);
    EXPECT_EQ(img.LoadFile(Put("layers.psd", psd)), 5u);
    EXPECT_TRUE(img.IsEmpty());
}

TEST_F(ImageObjectTest, AlphaIsKeptOnlyWhenAsked) {
    // Left half transparent red, right half opaque blue.
    std::vector<uint8_t> px(4 * 2 * 4);
    // Eight pixels in two rows of four. i % 4 is the column, so columns 0 and 1 are red with alpha
    // 0, columns 2 and 3 blue with alpha 255.
    for (int i = 0; i < 8; ++i) {
        const bool left = i % 4 < 2;
        const uint8_t c[4] = {uint8_t(left ? 255 : 0), 0, uint8_t(left ? 0 : 255), uint8_t(left ? 0 : 255)};
        std::memcpy(&px[4 * i], c, 4);
    }
    const std::string png = GmEncode(Magick::Image(4, 2, "RGBA", Magick::CharPixel, px.data()), "PNG32");
    const std::string path = Put("alpha.png", png);

    CImageObject keep;
    ASSERT_EQ(keep.LoadFile(path, true), 0u);
    EXPECT_EQ(keep.GetType(), CImageObject::kTypePng32);
    EXPECT_EQ(keep.GetDepth(), 32u);
    EXPECT_EQ(keep.GetBits()[3], 0);       // transparent
    // Byte 15 is the alpha of pixel 3, the last one in the first row.
    EXPECT_EQ(keep.GetBits()[4 * 3 + 3], 255); // opaque

    CImageObject flat;
    ASSERT_EQ(flat.LoadFile(path, false), 0u);
    // The type follows the picture delivered, not the file: the same PNG that gave kTypePng32
    // above is plain kTypePng once its alpha has been flattened.
    EXPECT_EQ(flat.GetType(), CImageObject::kTypePng);
    EXPECT_EQ(flat.GetDepth(), 24u);
    EXPECT_EQ(Pixel24(flat, 0, 0), (Rgb{255, 255, 255})); // transparent parts on white
    EXPECT_EQ(Pixel24(flat, 3, 1), (Rgb{0, 0, 255}));

    // Conversion to 24 bits turns transparency white the same way.
    ASSERT_EQ(keep.ConvertToRGB(), 0u);
    EXPECT_EQ(keep.GetDepth(), 24u);
    EXPECT_EQ(Pixel24(keep, 0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(Pixel24(keep, 3, 1), (Rgb{0, 0, 255}));
}

TEST_F(ImageObjectTest, OneBitPicturesByFormat) {
    CImageObject bmp, png, tif;
    ASSERT_EQ(bmp.LoadFile(Put("bw.bmp", GmEncode(GmBilevel(9, 3), "BMP3"))), 0u);
    EXPECT_EQ(bmp.GetType(), CImageObject::kTypeBmp1);
    EXPECT_EQ(bmp.GetDepth(), 1u);
    // Rows in memory are padded to whole bytes only, (9 + 7) / 8 = 2, unlike the 4-byte alignment
    // of rows inside a BMP file.
    EXPECT_EQ(bmp.GetRowBytes(), 2u);

    Magick::Image grey = GmBilevel(9, 3);
    ASSERT_EQ(png.LoadFile(Put("bw.png", GmEncode(grey, "PNG"))), 0u);
    EXPECT_EQ(png.GetType(), CImageObject::kTypePng1);

    ASSERT_EQ(tif.LoadFile(Put("bw.tif", GmEncode(GmBilevel(9, 3), "TIFF"))), 0u);
    EXPECT_EQ(tif.GetType(), CImageObject::kTypeTiff1);
    ASSERT_EQ(tif.GetPaletteCount(), 2u);
    EXPECT_EQ(tif.GetPalette()[0].red, 255); // white
    EXPECT_EQ(tif.GetPalette()[1].red, 0);   // black
    // Column 0 is black, column 1 white: bit 1 means black.
    EXPECT_EQ(tif.GetBits()[0] & 0xC0, 0x80);
    // The bit that means black may differ between formats, so the pictures are compared by colour
    // through their palettes. Pixel 8 lies in the second byte of its row.
    for (auto* img : {&bmp, &png, &tif}) {
        EXPECT_EQ(ColourAt(*img, 0, 0), (Rgb{0, 0, 0}));
        EXPECT_EQ(ColourAt(*img, 1, 2), (Rgb{255, 255, 255}));
        EXPECT_EQ(ColourAt(*img, 8, 1), (Rgb{0, 0, 0}));
    }
}

TEST_F(ImageObjectTest, PalettesAsRead) {
    Magick::Image grey = GmRgb(4, 4);
    grey.type(Magick::GrayscaleType);
    CImageObject jpg;
    ASSERT_EQ(jpg.LoadFile(Put("grey.jpg", GmEncode(grey, "JPEG"))), 0u);
    EXPECT_EQ(jpg.GetType(), CImageObject::kTypeJpegGrey);
    // A grey JPEG is delivered as 8-bit with a full ramp in which entry i holds i in all four
    // fields, the reserved one included.
    ASSERT_EQ(jpg.GetPaletteCount(), 256u);
    for (int i : {0, 77, 255}) {
        const ImageRgbQuad& e = jpg.GetPalette()[i];
        EXPECT_TRUE(e.red == i && e.green == i && e.blue == i && e.reserved == i) << i;
    }

    Magick::Image pal = GmRgb(4, 4);
    pal.type(Magick::PaletteType);
    CImageObject gif, tif, bmp;
    ASSERT_EQ(gif.LoadFile(Put("p.gif", GmEncode(pal, "GIF"))), 0u);
    // The picture uses four colours, yet GIF and TIFF palettes are filled up to 256 entries. For
    // BMP only a lower bound is checked below.
    EXPECT_EQ(gif.GetPaletteCount(), 256u);
    ASSERT_EQ(tif.LoadFile(Put("p.tif", GmEncode(pal, "TIFF"))), 0u);
    EXPECT_EQ(tif.GetType(), CImageObject::kTypeTiff8);
    EXPECT_EQ(tif.GetPaletteCount(), 256u);
    ASSERT_EQ(bmp.LoadFile(Put("p.bmp", GmEncode(pal, "BMP3"))), 0u);
    EXPECT_EQ(bmp.GetType(), CImageObject::kTypeBmp8);
    EXPECT_GE(bmp.GetPaletteCount(), 4u);
    for (auto* img : {&gif, &tif, &bmp}) {
        EXPECT_EQ(ColourAt(*img, 0, 0), (Rgb{255, 0, 0}));
        EXPECT_EQ(ColourAt(*img, 3, 3), (Rgb{255, 255, 255}));
    }
}

TEST_F(ImageObjectTest, GifTransparentIndexIsReadAndWritten) {
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    // All pixels are white in RGB, and alpha alone sets pixel 0 apart. Its index must therefore
    // differ from that of the opaque white next to it.
    px[3] = 0; // pixel 0 transparent
    Magick::Image img(4, 4, "RGBA", Magick::CharPixel, px.data());
    CImageObject gif;
    ASSERT_EQ(gif.LoadFile(Put("t.gif", GmEncode(img, "GIF"))), 0u);
    // The index is checked first, as the pixel comparison below means something only when a
    // transparent index was found.
    ASSERT_GE(gif.GetGifTransparent(), 0);
    EXPECT_EQ(gif.GetBits()[0], gif.GetGifTransparent());

    const std::string again = Save(gif, "again.gif", CImageObject::kTypeGif);
    CImageObject back;
    ASSERT_EQ(back.LoadMemory(again.data(), again.size()), 0u);
    ASSERT_GE(back.GetGifTransparent(), 0);
    EXPECT_EQ(back.GetBits()[0], back.GetGifTransparent());
    // The opaque neighbour must not take over the transparent index, although both pixels began as
    // white.
    EXPECT_NE(back.GetBits()[1], back.GetGifTransparent());
}

TEST_F(ImageObjectTest, ReadsTheRequestedTiffPage) {
    // The pages differ in size and colour, so a wrong page cannot pass for the requested one.
    std::vector<Magick::Image> pages = {GmRgb(4, 4), GmRgb(6, 2)};
    pages[1].negate();
    Magick::Blob blob;
    pages[0].magick("TIFF");
    // The last argument joins both images into one file. The format was set on the first image
    // only.
    Magick::writeImages(pages.begin(), pages.end(), &blob, true);
    const std::string path =
        Put("pages.tif", std::string(static_cast<const char*>(blob.data()), blob.length()));
    CImageObject img;
    // Pages count from 0, so 1 is the second page and 2, tried below, is past the end.
    ASSERT_EQ(img.LoadFile(path, false, CImageObject::kTypeTiff, 1), 0u);
    EXPECT_EQ(img.GetPage(), 1u);
    EXPECT_EQ(img.GetWidth(), 6u);
    EXPECT_EQ(img.GetHeight(), 2u);
    EXPECT_EQ(Pixel24(img, 0, 0), (Rgb{0, 255, 255})); // red negated
    ASSERT_EQ(img.LoadFile(path), 0u);
    EXPECT_EQ(img.GetPage(), 0u);
    EXPECT_EQ(img.GetWidth(), 4u);
    // A page that does not exist gives the TIFF read code 20, and the picture loaded before is
    // gone.
    EXPECT_EQ(img.LoadFile(path, false, CImageObject::kTypeTiff, 2), 20u);
    EXPECT_TRUE(img.IsEmpty());
}

TEST_F(ImageObjectTest, LoadMemoryDetectsAndNamesTheSource) {
    CImageObject img;
    MakeQuadrants(img, 4, 4);
    const std::string png = Save(img, "m.png", CImageObject::kTypePng);
    CImageObject back;
    ASSERT_EQ(back.LoadMemory(png.data(), png.size()), 0u);
    EXPECT_EQ(back.GetType(), CImageObject::kTypePng);
    EXPECT_EQ(back.GetSourceName(), "memory");
    EXPECT_EQ(Pixel24(back, 3, 3), (Rgb{255, 255, 255}));
    CImageObject none;
    // Memory has no file name, so there is no extension to fall back on: unrecognised bytes give
    // 5, as does a type code beyond the table.
    EXPECT_EQ(none.LoadMemory(nullptr, 0), 5u);
    EXPECT_EQ(none.LoadMemory("just text", 9), 5u);
    EXPECT_EQ(none.LoadMemory(png.data(), png.size(), false, 99), 5u);
}

TEST_F(ImageObjectTest, WriteOptionsReachTheFile) {
    CImageObject img;
    MakeQuadrants(img, 16, 16);
    img.SetJpegProgressive(true);
    // C2 marks a progressive frame, C0 below a baseline one. Switching the option back off shows
    // that it does not stick.
    EXPECT_EQ(JpegFrame(Save(img, "p.jpg", CImageObject::kTypeJpeg)).second, 0xC2);
    img.SetJpegProgressive(false);
    EXPECT_EQ(JpegFrame(Save(img, "b.jpg", CImageObject::kTypeJpeg)).second, 0xC0);

    // The 8-bit writers see the options of the picture being saved.
    img.SetBmpRle(true);
    const std::string bmp = Save(img, "rle.bmp", CImageObject::kTypeBmp8);
    EXPECT_EQ(uint8_t(bmp[28]), 8);       // bits per pixel
    EXPECT_EQ(Le32(bmp, 30), 1u);         // BI_RLE8
    // 5 is the TIFF tag value for LZW, which the library confirms when it reads the files back.
    img.SetTiffCompression(5);
    for (uint32_t type : std::initializer_list<uint32_t>{CImageObject::kTypeTiff, CImageObject::kTypeTiff8}) {
        const std::string tif = Save(img, "lzw" + std::to_string(type) + ".tif", type);
        Magick::Image read;
        read.read(Magick::Blob(tif.data(), tif.size()));
        EXPECT_EQ(read.constImage()->compression, MagickLib::LZWCompression) << type;
    }
}

// ---------------------------------------------------------------------------
// Resolution records

TEST_F(ImageObjectTest, PerMetreResolutionsStayExact) {
    CImageObject img;
    MakeQuadrants(img, 4, 4);
    // 72 dpi is 2834.65 pixels per metre, stored as 2835.
    img.SetOutputResolution({2835, 2835, CImageObject::kResPerMetre});
    const std::string bmp = Save(img, "a.bmp", CImageObject::kTypeBmp);
    // Offsets 38 and 42 of a BMP file hold the horizontal and vertical pixels per metre.
    EXPECT_EQ(Le32(bmp, 38), 2835u);
    EXPECT_EQ(Le32(bmp, 42), 2835u);

    CImageObject fromBmp;
    ASSERT_EQ(fromBmp.LoadFile(dir.winPath("a.bmp")), 0u);
    EXPECT_EQ(fromBmp.GetFileResolution().x, 2835u);
    EXPECT_EQ(fromBmp.GetFileResolution().unit, CImageObject::kResPerMetre);
    // No output resolution is set on this object: the one found in the BMP file has to reach the
    // next save by itself. PNG also counts per metre and keeps 2835 exactly.
    const std::string png = Save(fromBmp, "a.png", CImageObject::kTypePng);
    EXPECT_EQ(PngPhys(png), (std::array<int64_t, 3>{2835, 2835, 1}));
    // JFIF has no per-metre unit, so the value becomes dots per inch: 2835 * 0.0254 = 72.009,
    // stored as 72.
    EXPECT_EQ(JfifDensity(Save(fromBmp, "a.jpg", CImageObject::kTypeJpeg)),
              (std::array<int, 3>{1, 72, 72}));

    // Unequal values and the other depths of the formats keep theirs too.
    img.SetOutputResolution({3780, 1890, CImageObject::kResPerMetre});
    for (uint32_t type : std::initializer_list<uint32_t>{CImageObject::kTypePng8, CImageObject::kTypePng32, CImageObject::kTypePng1}) {
        const std::string p = Save(img, "d" + std::to_string(type) + ".png", type);
        EXPECT_EQ(PngPhys(p), (std::array<int64_t, 3>{3780, 1890, 1})) << type;
        CImageObject back;
        // Alpha is kept so that the 32-bit file is read back as it was written.
        ASSERT_EQ(back.LoadMemory(p.data(), p.size(), true), 0u);
        EXPECT_EQ(back.GetFileResolution().y, 1890u) << type;
        EXPECT_EQ(back.GetFileResolution().unit, CImageObject::kResPerMetre) << type;
    }
    const std::string bmp1 = Save(img, "d.bmp", CImageObject::kTypeBmp1);
    EXPECT_EQ(Le32(bmp1, 38), 3780u);
    CImageObject back1;
    ASSERT_EQ(back1.LoadMemory(bmp1.data(), bmp1.size()), 0u);
    EXPECT_EQ(back1.GetFileResolution().x, 3780u);
}

TEST_F(ImageObjectTest, ResolutionConvertsBetweenUnits) {
    CImageObject img;
    MakeQuadrants(img, 4, 4);
    const struct {
        ImageResolution res;
        uint32_t bmp;     // pixels per metre written to BMP
        int64_t png;      // pHYs per metre, -1 none
        std::array<int, 3> jfif;
    } cases[] = {
        {{72, 72, CImageObject::kResPerInch}, 2835, 2835, {1, 72, 72}},
        {{96, 96, CImageObject::kResPerInch}, 3780, 3780, {1, 96, 96}},
        {{28, 28, CImageObject::kResPerCm}, 2800, 2800, {2, 28, 28}},
        {{300, 300, CImageObject::kResNone}, 300, -1, {0, 300, 300}},
    };
    // Inches convert by 1 / 0.0254, so 96 dpi is 3779.5 and rounds to 3780; centimetres convert by
    // 100, so 28 becomes 2800. A value without a unit goes into BMP as it stands, leaves pHYs out
    // of PNG and gets JFIF unit 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.res.x) + " unit " + std::to_string(c.res.unit));
        img.SetOutputResolution(c.res);
        EXPECT_EQ(Le32(Save(img, "r.bmp", CImageObject::kTypeBmp), 38), c.bmp);
        EXPECT_EQ(PngPhys(Save(img, "r.png", CImageObject::kTypePng))[0], c.png);
        EXPECT_EQ(JfifDensity(Save(img, "r.jpg", CImageObject::kTypeJpeg)), c.jfif);
    }
}

TEST_F(ImageObjectTest, JpegDensityRoundTrips) {
    Magick::Image src = GmRgb(8, 8);
    // The density is set on the library's own image structure, so the JPEG does not depend on the
    // class under test.
    src.image()->x_resolution = 72;
    src.image()->y_resolution = 72;
    src.image()->units = MagickLib::PixelsPerInchResolution;
    CImageObject img;
    ASSERT_EQ(img.LoadFile(Put("in.jpg", GmEncode(src, "JPEG"))), 0u);
    EXPECT_EQ(img.GetFileResolution().x, 72u);
    EXPECT_EQ(img.GetFileResolution().unit, CImageObject::kResPerInch);
    EXPECT_EQ(JfifDensity(Save(img, "out.jpg", CImageObject::kTypeJpeg)),
              (std::array<int, 3>{1, 72, 72}));
    // The density read from the JPEG also carries over to another format: 72 dpi becomes 2835
    // pixels per metre.
    EXPECT_EQ(PngPhys(Save(img, "out.png", CImageObject::kTypePng))[0], 2835);
}

TEST_F(ImageObjectTest, TiffResolutionAndAspectRule) {
    const struct {
        double x, y;
        uint32_t height; // after reading 10 rows
    } cases[] = {
        {204, 98, 20},  // fax resolution: stretched to square pixels
        {98, 204, 4},   // the other way round
        {200, 180, 10}, // |1 - 0.9| is not above 0.25
        {300, 300, 10},
    };
    // When y / x is more than 0.25 away from 1, the rows are scaled by x / y and the result is
    // truncated. 10 * 204 / 98 = 20.8 gives 20, and 10 * 98 / 204 = 4.8 gives 4. The width stays
    // at 8 in each case.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "x" + std::to_string(c.y));
        Magick::Image src = GmRgb(8, 10);
        src.image()->x_resolution = c.x;
        src.image()->y_resolution = c.y;
        src.image()->units = MagickLib::PixelsPerInchResolution;
        CImageObject img;
        ASSERT_EQ(img.LoadFile(Put("fax.tif", GmEncode(src, "TIFF"))), 0u);
        EXPECT_EQ(img.GetWidth(), 8u);
        EXPECT_EQ(img.GetHeight(), c.height);
        // Stretching the pixels leaves the recorded resolution as the file had it, and saving
        // writes those same numbers again.
        EXPECT_EQ(img.GetFileResolution().x, uint32_t(c.x));
        EXPECT_EQ(img.GetFileResolution().y, uint32_t(c.y));
        EXPECT_EQ(img.GetFileResolution().unit, CImageObject::kResPerInch);
        EXPECT_EQ(img.GetOutputResolution().x, uint32_t(c.x));

        const std::string tif = Save(img, "back.tif", CImageObject::kTypeTiff);
        Magick::Image ping;
        // Pinging reads the header fields without decoding pixels, which is enough for the
        // resolution.
        ping.ping(Magick::Blob(tif.data(), tif.size()));
        EXPECT_DOUBLE_EQ(ping.constImage()->x_resolution, c.x);
        EXPECT_DOUBLE_EQ(ping.constImage()->y_resolution, c.y);
        EXPECT_EQ(ping.resolutionUnits(), Magick::PixelsPerInchResolution);
    }
}

// ---------------------------------------------------------------------------
// Conversions

TEST_F(ImageObjectTest, ConversionsTo24Bits) {
    CImageObject eight;
    Make8(eight, 4, 4);
    CImageObject rgb;
    ASSERT_EQ(eight.ConvertTo24Into(rgb), 0u);
    EXPECT_EQ(rgb.GetDepth(), 24u);
    // A 24-bit result carries no palette, even though its source had one.
    EXPECT_EQ(rgb.GetPaletteCount(), 0u);
    EXPECT_EQ(Pixel24(rgb, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(Pixel24(rgb, 3, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(Pixel24(rgb, 3, 3), (Rgb{255, 255, 255}));
    EXPECT_EQ(eight.GetDepth(), 8u); // source unchanged

    CImageObject one;
    ASSERT_EQ(one.Create(10, 1, 1), 0u);
    // Blue comes first here as well, so entry 1 reads back as red 70, green 60, blue 50.
    const ImageRgbQuad pal[2] = {{0, 0, 200, 0}, {50, 60, 70, 0}};
    one.SetPalette(pal, 2);
    one.GetBits()[0] = 0x40; // pixel 1 set
    one.GetBits()[1] = 0x40; // pixel 9 set
    ASSERT_EQ(one.ConvertToRGB(), 0u);
    EXPECT_EQ(Pixel24(one, 0, 0), (Rgb{200, 0, 0}));
    EXPECT_EQ(Pixel24(one, 1, 0), (Rgb{70, 60, 50}));
    EXPECT_EQ(Pixel24(one, 9, 0), (Rgb{70, 60, 50}));

    CImageObject rgba;
    ASSERT_EQ(rgba.Create(3, 1, 32), 0u);
    const uint8_t px[12] = {10, 20, 30, 0, 10, 20, 30, 255, 0, 0, 0, 128};
    std::memcpy(rgba.GetBits(), px, sizeof px);
    ASSERT_EQ(rgba.ConvertToRGB(), 0u);
    EXPECT_EQ(Pixel24(rgba, 0, 0), (Rgb{255, 255, 255})); // transparent: white
    EXPECT_EQ(Pixel24(rgba, 1, 0), (Rgb{10, 20, 30}));    // opaque: itself
    // Black at alpha 128 over white leaves 255 - 128 = 127 in each channel.
    EXPECT_EQ(Pixel24(rgba, 2, 0), (Rgb{127, 127, 127})); // half: between
}

TEST_F(ImageObjectTest, PaletteReduction) {
    // Few colours: kept exactly.
    CImageObject few;
    MakeQuadrants(few, 8, 8);
    CImageObject eight;
    ASSERT_EQ(few.ConvertTo8BitInto(eight), 0u);
    EXPECT_EQ(eight.GetDepth(), 8u);
    // Four colours are used, but the palette built for them still has 256 entries.
    EXPECT_EQ(eight.GetPaletteCount(), 256u);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) ASSERT_EQ(ColourAt(eight, x, y), Quadrants(x, y, 8, 8));

    // A gradient of 4096 colours: reduced to 256 entries close to the original.
    CImageObject many;
    Make24(many, 64, 64, [](uint32_t x, uint32_t y) {
        return Rgb{uint8_t(x * 4), uint8_t(y * 4), uint8_t((x + y) * 2)};
    });
    ASSERT_EQ(many.ConvertTo8BitInto(eight), 0u);
    EXPECT_EQ(eight.GetPaletteCount(), 256u);
    // The steps of 7 and 5 sample the whole gradient without checking all 4096 pixels. A tolerance
    // of 24 allows for many colours sharing one entry.
    for (uint32_t y = 0; y < 64; y += 7)
        for (uint32_t x = 0; x < 64; x += 5)
            EXPECT_TRUE(Near(ColourAt(eight, x, y), Pixel24(many, x, y), 24)) << x << "," << y;

    // A given palette: each colour goes to its entry, error diffused.
    const ImageRgbQuad pal[3] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}};
    CImageObject red;
    Make24(red, 6, 6, [](uint32_t x, uint32_t) { return x < 3 ? Rgb{255, 0, 0} : Rgb{128, 128, 128}; });
    ASSERT_EQ(red.ConvertTo8BitInto(eight, pal, 3), 0u);
    EXPECT_EQ(eight.GetPaletteCount(), 3u);
    // Entry 2 is pure red in blue-first order. An exact match leaves no error to diffuse, so the
    // pixel maps straight to it.
    EXPECT_EQ(eight.GetBits()[0], 2);
    // Counts white among the 18 grey pixels, columns 3 to 5 of six rows. About half are expected,
    // and the wide bounds leave room for how the error spreads.
    int white = 0;
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 3; x < 6; ++x) white += eight.GetBits()[y * 6 + x] == 1;
    EXPECT_GT(white, 3); // mid grey dithers to a mix of black and white
    EXPECT_LT(white, 15);

    // 1-bit pictures keep their two entries.
    CImageObject one;
    ASSERT_EQ(one.Create(8, 1, 1), 0u);
    const ImageRgbQuad bw[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    one.SetPalette(bw, 2);
    // The four left pixels use entry 0 and the four right ones entry 1. Those indices carry over,
    // while the palette grows to 256 entries.
    one.GetBits()[0] = 0x0F;
    ASSERT_EQ(one.ConvertTo8BitInto(eight), 0u);
    EXPECT_EQ(eight.GetPaletteCount(), 256u);
    EXPECT_EQ(eight.GetBits()[0], 0);
    EXPECT_EQ(eight.GetBits()[7], 1);
    // Entry 1 was {4, 5, 6} with blue first, so its red is 6.
    EXPECT_EQ(eight.GetPalette()[1].red, 6);
}

TEST_F(ImageObjectTest, TwoLevelConversions) {
    CImageObject img;
    Make24(img, 4, 1, [](uint32_t x, uint32_t) {
        const Rgb row[4] = {{10, 10, 10}, {200, 200, 200}, {128, 128, 128}, {255, 0, 0}};
        return row[x];
    });
    CImageObject one, two;
    ASSERT_EQ(img.ConvertTo1BitInto(one, 128), 0u);
    EXPECT_EQ(one.GetDepth(), 1u);
    ASSERT_EQ(one.GetPaletteCount(), 2u);
    EXPECT_EQ(one.GetPalette()[0].red, 0);
    EXPECT_EQ(one.GetPalette()[0].reserved, 0);
    EXPECT_EQ(one.GetPalette()[1].red, 255);
    EXPECT_EQ(one.GetPalette()[1].reserved, 255);
    // dark: black; light: white; exactly at the threshold: black; pure red
    // (255^2 = 65025 > 3 x 128^2 = 49152): white.
    EXPECT_EQ(one.GetBits()[0] & 0xF0, 0x50);

    ASSERT_EQ(img.ConvertToTwoLevelInto(two, 128), 0u);
    EXPECT_EQ(two.GetDepth(), 8u);
    EXPECT_EQ(two.GetPaletteCount(), 2u);
    // The same threshold rule as above, but stored as one palette index per byte instead of one
    // bit.
    const uint8_t want[4] = {0, 1, 0, 1};
    EXPECT_EQ(std::memcmp(two.GetBits(), want, 4), 0);
}

// ---------------------------------------------------------------------------
// Resampling and cropping

TEST_F(ImageObjectTest, EveryResizeMethodOnAKnownPicture) {
    CImageObject source;
    MakeQuadrants(source, 32, 32);
    CImageObject source8;
    Make8(source8, 32, 32);
    for (uint32_t method = 0; method <= 8; ++method) {
        // The sizes cover plain enlarging, exact halving and a mix that is wider but lower than
        // the source.
        for (ImageSize size : {ImageSize{64, 48}, ImageSize{16, 16}, ImageSize{40, 20}}) {
            SCOPED_TRACE("method " + std::to_string(method) + " to " + std::to_string(size.cx) + "x" +
                         std::to_string(size.cy));
            CImageObject img, img8;
            // Each round starts from fresh copies, so one method's result never feeds into the
            // next.
            ASSERT_EQ(img.CopyFrom(source), 0u);
            ASSERT_EQ(img8.CopyFrom(source8), 0u);
            ASSERT_EQ(img.Resize(size, method), 0u);
            ASSERT_EQ(img8.Resize(size, method), 0u);
            for (CImageObject* p : {&img, &img8}) {
                EXPECT_EQ(p->GetWidth(), size.cx);
                EXPECT_EQ(p->GetHeight(), size.cy);
                const uint32_t w = size.cx, h = size.cy;
                // The corners and the middle of the red quadrant lie away from the colour borders,
                // where the filters blend, so a tolerance of 2 is enough for every method.
                for (auto [x, y] : {std::pair{0u, 0u}, {w - 1, 0u}, {0u, h - 1}, {w - 1, h - 1}, {w / 4, h / 4}})
                    EXPECT_TRUE(Near(ColourAt(*p, x, y), Quadrants(x, y, w, h), 2))
                        << "depth " << p->GetDepth() << " at " << x << "," << y << ": "
                        << Show(ColourAt(*p, x, y));
            }
            // An 8-bit picture stays 8-bit with its own four entries, so the result can use those
            // colours only.
            EXPECT_EQ(img8.GetDepth(), 8u);
            EXPECT_EQ(img8.GetPaletteCount(), 4u);
        }
    }
}

// A thumbnail may be a process's first use of the imaging library: the
// child runs in a fresh process, with nothing set up before the resize.
TEST(ImageResizeFirstUse, ResamplingSetsTheImagingLibraryUp) {
    // In this style the child runs the test binary again from the start instead of continuing from
    // a fork, so it inherits no library set-up from tests that ran earlier.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 only if the resize succeeded with the right width
    // and corner colour. _Exit ends it at once, without running exit handlers or static
    // destructors.
    EXPECT_EXIT(
        {
            CImageObject source;
            MakeQuadrants(source, 16, 16);
            CImageObject scaled;
            const bool ok = scaled.ResizeFrom(source, 8, 6, 6) == 0 && scaled.GetWidth() == 8 &&
                            Near(ColourAt(scaled, 0, 0), Quadrants(0, 0, 8, 6), 2);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ImageObjectTest, ResizeEdges) {
    CImageObject img;
    MakeQuadrants(img, 8, 8);
    img.SetOutputResolution({1, 2, CImageObject::kResPerInch});
    const std::vector<uint8_t> before(img.GetBits(), img.GetBits() + img.GetBufferSize());
    // Resizing to the current size succeeds and must leave every byte as it was.
    ASSERT_EQ(img.Resize({8, 8}, 0), 0u);
    EXPECT_EQ(std::vector<uint8_t>(img.GetBits(), img.GetBits() + img.GetBufferSize()), before);
    EXPECT_EQ(img.Resize({0, 8}, 0), 5u);
    EXPECT_EQ(img.GetWidth(), 8u); // unchanged on failure
    // Ten thousand million pixels are over the limit, which answers 1, while a zero side answers
    // 5. In both cases the old pixels have to survive, so they may be given up only after the new
    // size is accepted.
    EXPECT_EQ(img.Resize({100000, 100000}, 0), 1u);
    EXPECT_EQ(img.GetWidth(), 8u);

    // Bits and alpha are resampled too.
    CImageObject one;
    ASSERT_EQ(one.Create(2, 1, 1), 0u);
    one.GetBits()[0] = 0x40; // right pixel set
    ASSERT_EQ(one.Resize({4, 2}, 1), 0u);
    // The two pixels 0, 1 double to 0, 0, 1, 1, which is 0x30 in the upper half of the byte. Each
    // row has its own byte, so the second row is byte 1.
    EXPECT_EQ(one.GetBits()[0] & 0xF0, 0x30);
    EXPECT_EQ(one.GetBits()[1] & 0xF0, 0x30);
    CImageObject rgba;
    ASSERT_EQ(rgba.Create(2, 2, 32), 0u);
    std::memset(rgba.GetBits(), 0, rgba.GetBufferSize()); // fully transparent
    ASSERT_EQ(rgba.Resize({5, 5}, 0), 0u);
    EXPECT_EQ(rgba.GetDepth(), 32u);
    // Pixel 12 of a 5 x 5 picture is its centre, (2, 2), where resampled alpha must still be 0.
    EXPECT_EQ(rgba.GetBits()[4 * 12 + 3], 0);
}

TEST_F(ImageObjectTest, Crop) {
    CImageObject img;
    MakeQuadrants(img, 10, 10);
    img.SetPalette(nullptr, 0);
    // A reversed rectangle is normalised.
    ASSERT_EQ(img.Crop({7, 8, 3, 2}), 0u);
    EXPECT_EQ(img.GetWidth(), 4u);
    EXPECT_EQ(img.GetHeight(), 6u);
    EXPECT_EQ(Pixel24(img, 0, 0), (Rgb{255, 0, 0}));   // was (3,2)
    EXPECT_EQ(Pixel24(img, 3, 5), (Rgb{255, 255, 255})); // was (6,7)

    // 1-bit rows at an offset that is not a whole byte.
    CImageObject one;
    ASSERT_EQ(one.Create(16, 2, 1), 0u);
    one.GetBits()[0] = 0x0F;
    one.GetBits()[1] = 0xF0;
    one.GetBits()[2] = 0x00;
    one.GetBits()[3] = 0xFF;
    // Columns 3 to 12 remain, ten pixels in two bytes, so every source bit has to move three
    // places to the left across the byte boundary.
    ASSERT_EQ(one.Crop({3, 0, 13, 2}), 0u);
    EXPECT_EQ(one.GetWidth(), 10u);
    EXPECT_EQ(one.GetBits()[0], 0x7F); // bits 3..12 of 0x0F 0xF0: 0 1111 1111 0
    // Only the top two bits belong to pixels 8 and 9; the mask ignores the padding after them.
    EXPECT_EQ(one.GetBits()[1] & 0xC0, 0x80);
    EXPECT_EQ(one.GetBits()[2], 0x07); // second row: bits 3..12 of 0x00 0xFF: 00000 11111
    EXPECT_EQ(one.GetBits()[3] & 0xC0, 0xC0);

    // Outside parts are cut off; nothing left answers 5 and keeps the picture.
    CImageObject part;
    MakeQuadrants(part, 10, 10);
    // The rectangle is cut down to columns 0 to 2 and rows 0 to 9, which leaves 3 x 10.
    ASSERT_EQ(part.Crop({-5, -5, 3, 100}), 0u);
    EXPECT_EQ(part.GetWidth(), 3u);
    EXPECT_EQ(part.GetHeight(), 10u);
    EXPECT_EQ(part.Crop({50, 50, 60, 60}), 5u);
    EXPECT_EQ(part.GetWidth(), 3u);
}

// ---------------------------------------------------------------------------
// Empty pictures, state and drawing

TEST_F(ImageObjectTest, EmptyPictureAnswersFive) {
    CImageObject img;
    CImageObject target;
    EXPECT_EQ(img.SaveFile(dir.winPath("e.png"), CImageObject::kTypePng), 5u);
    EXPECT_EQ(img.ConvertToRGB(), 5u);
    EXPECT_EQ(img.ConvertTo24Into(target), 5u);
    EXPECT_EQ(img.ConvertTo8BitInto(target), 5u);
    EXPECT_EQ(img.ConvertTo1BitInto(target, 128), 5u);
    EXPECT_EQ(img.ConvertToTwoLevelInto(target, 128), 5u);
    EXPECT_EQ(img.Resize({4, 4}, 0), 5u);
    EXPECT_EQ(img.Crop({0, 0, 1, 1}), 5u);
    // An empty picture answers 5 before the display is looked for; without a display the code
    // would be 10.
    EXPECT_EQ(img.Draw(nullptr, {0, 0}), 5u);
    // Here the empty picture is the source: there is nothing to take over.
    EXPECT_EQ(target.TakeFrom(img), 5u);
    // The refused save must not have created a file.
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("e.png")));
}

TEST_F(ImageObjectTest, ClearKeepsNameAndOutputResolution) {
    CImageObject img;
    MakeQuadrants(img, 4, 4);
    Save(img, "c.png", CImageObject::kTypePng);
    ASSERT_EQ(img.LoadFile(dir.winPath("c.png")), 0u);
    img.SetOutputResolution({11, 22, CImageObject::kResPerCm});
    // Clearing drops the pixels and the size, but the type, the source name and the output
    // resolution set by the caller stay for later use.
    img.Clear();
    EXPECT_TRUE(img.IsEmpty());
    EXPECT_EQ(img.GetWidth(), 0u);
    EXPECT_EQ(img.GetSourceName(), dir.winPath("c.png"));
    EXPECT_EQ(img.GetOutputResolution().y, 22u);
    EXPECT_EQ(img.GetType(), CImageObject::kTypePng);
}

TEST_F(ImageObjectTest, CopyAndTakeOver) {
    CImageObject a;
    Make8(a, 4, 4);
    // Loading replaces the 8-bit picture made just before, so the type seen below is that of the
    // 24-bit file.
    ASSERT_EQ(a.LoadFile(Put("a.bmp", GmEncode(GmRgb(4, 4), "BMP3"))), 0u);
    a.SetOutputResolution({1, 1, CImageObject::kResPerInch});
    CImageObject b;
    ASSERT_EQ(b.CopyFrom(a), 0u);
    EXPECT_EQ(b.GetSourceName(), a.GetSourceName());
    EXPECT_EQ(b.GetType(), CImageObject::kTypeBmp);
    EXPECT_NE(b.GetOutputResolution().unit, CImageObject::kResPerInch); // not copied
    // A copy has its own buffer, so changing one picture cannot alter the other.
    EXPECT_NE(b.GetBits(), a.GetBits());

    CImageObject c;
    // Remembered before the take-over to show that the buffer itself moves and no pixels are
    // copied.
    const uint8_t* bits = a.GetBits();
    ASSERT_EQ(c.TakeFrom(a), 0u);
    EXPECT_EQ(c.GetBits(), bits);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(c.GetSourceName().empty()); // the name stays with each object
}

TEST_F(ImageObjectTest, CreateRefusesBadSizes) {
    CImageObject img;
    EXPECT_EQ(img.Create(0, 5, 24), 5u);
    // 16 is not among the supported depths; the tests create pictures of 1, 8, 24 and 32 bits.
    EXPECT_EQ(img.Create(5, 5, 16), 5u);
    // This would need 60000 * 60000 * 4 bytes, about 14.4 GB, and is refused by size with 1 rather
    // than as a bad argument.
    EXPECT_EQ(img.Create(60000, 60000, 32), 1u);
    EXPECT_TRUE(img.IsEmpty());
    ASSERT_EQ(img.Create(ImageSize{9, 2}, 1), 0u);
    // Nine 1-bit pixels take 2 bytes a row, so two rows make 4. Create adds no palette; a caller
    // who needs one has to set it.
    EXPECT_EQ(img.GetBufferSize(), 4u);
    EXPECT_EQ(img.GetPaletteCount(), 0u);
}

TEST_F(ImageObjectTest, DrawGoesThroughTheDrawingServices) {
    CImageObject img;
    MakeQuadrants(img, 2, 2);
    EXPECT_EQ(img.Draw(nullptr, {0, 0}), 10u); // no display attached
    // Records what the class passes on. The other two functions are there because the interface
    // requires them, and DrawLoadedImage answers a conspicuous 99.
    struct Drawing : IImageDrawServices {
        ImagePoint seen;
        int dcSeen = 0;
        uint32_t DrawImage(const CImageObject& p, void* dc, ImagePoint pt, void*) override {
            seen = pt;
            // The device context travels as an untyped pointer, and the cast fits the int whose
            // address the test passes below.
            dcSeen = *static_cast<int*>(dc);
            return p.GetWidth() == 2 ? 0u : 17u;
        }
        bool IsWindow(void*) override { return false; }
        int32_t DrawLoadedImage(const CImageFileLoader&, void*, void*, int32_t, int32_t, int32_t, int32_t) override {
            return 99;
        }
    } drawing;
    qv::platform::RecordingServices services;
    services.imageDrawing = &drawing;
    // Installs the services until the end of the test. It comes last so that it is destroyed
    // before the objects it refers to.
    qv::platform::ScopedServices scope(&services);
    int dc = 42;
    EXPECT_EQ(img.Draw(&dc, {3, 4}), 0u);
    EXPECT_EQ(drawing.seen.x, 3);
    EXPECT_EQ(drawing.seen.y, 4);
    EXPECT_EQ(drawing.dcSeen, 42);
}

// Not in the fixture, whose set-up touches the imaging library: in a test
// process of its own this is the library's first use, from four threads.
TEST(ImageObjectThreads, FirstUseFromSeveralThreads) {
    TempDir dir;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    // The threads share dir and done by reference, but t is captured by value because the loop
    // goes on changing it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            CImageObject img;
            // A thread that fails at any step simply does not count itself, and the total of 4
            // checked at the end reveals it.
            if (img.Create(16, 16, 24) != 0) return;
            // The fills 0, 40, 80 and 120 differ per thread, so data mixed up between threads
            // would show in the first byte.
            std::memset(img.GetBits(), 40 * t, img.GetBufferSize());
            const std::string path = dir.winPath("thread" + std::to_string(t) + ".png");
            CImageObject back;
            if (img.SaveFile(path) == 0 && back.LoadFile(path) == 0 && back.Resize({8, 8}, 1) == 0 &&
                back.GetBits()[0] == 40 * t)
                ++done;
        });
    // Joining comes before the count is read, and before the directory and counter the threads use
    // are destroyed.
    for (auto& th : threads) th.join();
    EXPECT_EQ(done.load(), 4);
}

// ---------------------------------------------------------------------------
// Metafiles

void PutLe(std::string& s, uint32_t v, int bytes) {
    // Writes the lowest byte first. With bytes = 2 the upper half of v is silently dropped, so
    // callers keep such values within 16 bits.
    for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// A placeable metafile of 1 by 0.5 inch with one red rectangle filling it;
// unitsPerInch scales the declared size.
std::string RedRectangleWmf(uint32_t unitsPerInch = 1440) {
    std::string placeable;
    PutLe(placeable, 0x9AC6CDD7, 4);
    // These words are the handle, left, top, right, bottom and units per inch. At 1440 units to
    // the inch, 1440 x 720 is 1 x 0.5 inch; at 1 unit it becomes 1440 x 720 inches.
    for (uint32_t v : {0u, 0u, 0u, 1440u, 720u, unitsPerInch}) PutLe(placeable, v, 2);
    PutLe(placeable, 0, 4);
    // The checksum is the exclusive or of the ten 16-bit words before it, so it has to be worked
    // out after all of them are written.
    uint16_t checksum = 0;
    for (size_t i = 0; i < placeable.size(); i += 2)
        checksum ^= uint16_t(uint8_t(placeable[i]) | (uint8_t(placeable[i + 1]) << 8));
    PutLe(placeable, checksum, 2);
    std::string records;
    auto record = [&](uint16_t function, std::initializer_list<uint32_t> words) {
        // A record's size counts 16-bit words, with two for the size itself and one for the
        // function. A rectangle with four parameters therefore has size 7.
        PutLe(records, 3 + uint32_t(words.size()), 4);
        PutLe(records, function, 2);
        for (uint32_t w : words) PutLe(records, w, 2);
    };
    record(0x020B, {0, 0});                    // window origin
    // Metafile records hold their parameters in reverse: the height comes before the width here,
    // and the rectangle lists bottom, right, top, left.
    record(0x020C, {720, 1440});               // window extent
    record(0x02FC, {0, 0x00FF, 0x0000, 0});    // solid red brush
    record(0x012D, {0});                       // select it
    record(0x041B, {720, 1440, 0, 0});         // rectangle
    record(0x0000, {});                        // end of file
    std::string header;
    for (uint32_t v : {1u, 9u, 0x300u}) PutLe(header, v, 2);
    // The total covers this 18-byte header and the records in 16-bit words, without the placeable
    // part. That is why the records are built first.
    PutLe(header, uint32_t(18 + records.size()) / 2, 4);
    // One object slot for the brush, then the largest record in words: brush and rectangle both
    // have 3 + 4 = 7.
    PutLe(header, 1, 2);
    PutLe(header, 7, 4);
    PutLe(header, 0, 2);
    return placeable + header + records;
}

TEST_F(ImageObjectTest, MetafilesAreRenderedTo24Bits) {
    if (!CImageObject::CanRead(CImageObject::kTypeWmf)) GTEST_SKIP() << "no metafile reader";
    const std::string wmf = RedRectangleWmf();
    CImageObject img;
    img.SetOutputResolution({5, 6, CImageObject::kResPerCm});
    ASSERT_EQ(img.LoadFile(Put("shape.wmf", wmf)), 0u);
    EXPECT_EQ(img.GetType(), CImageObject::kTypeWmf);
    EXPECT_EQ(img.GetDepth(), 24u);
    EXPECT_EQ(img.GetWidth(), 72u); // one inch at 72 dpi
    EXPECT_EQ(img.GetHeight(), 36u);
    EXPECT_EQ(Pixel24(img, 36, 18), (Rgb{255, 0, 0}));
    EXPECT_EQ(img.GetSourceName(), dir.winPath("shape.wmf"));
    EXPECT_EQ(img.GetOutputResolution().x, 5u); // a metafile carries no resolution

    CImageObject mem;
    ASSERT_EQ(mem.LoadMemory(wmf.data(), wmf.size()), 0u);
    EXPECT_EQ(mem.GetType(), CImageObject::kTypeWmf);
    EXPECT_EQ(mem.GetWidth(), 72u);

    // A failed metafile read records no name; writing one is not possible here.
    CImageObject bad;
    // 30 bytes hold the whole 22-byte placeable header but only part of the next one, so the file
    // is recognised as a metafile and then fails with the code 27.
    EXPECT_EQ(bad.LoadFile(Put("bad.wmf", wmf.substr(0, 30))), 27u);
    EXPECT_TRUE(bad.GetSourceName().empty());
    EXPECT_EQ(img.SaveFile(dir.winPath("out.wmf"), CImageObject::kTypeUnknown), 5u);

    // Declaring 1440 inches renders past the pixel limit: refused, not drawn.
    CImageObject huge;
    // At 72 dpi, 1440 x 720 inches would be 103680 x 51840 pixels. The answer is the size code 1,
    // not the metafile code 27.
    EXPECT_EQ(huge.LoadFile(Put("huge.wmf", RedRectangleWmf(1))), 1u);
    EXPECT_TRUE(huge.IsEmpty());
}

// ---------------------------------------------------------------------------
// Hostile files

std::string Truncated(const std::string& s) { return s.substr(0, s.size() / 2); }

// Builds a PNG that declares a size but has no pixel data, with plain zeros for the header's
// checksum. Getting code 1 for it shows that the size is refused before either of those matters.
std::string PngWithSize(uint32_t w, uint32_t h) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr("IHDR", 4);
    // PNG stores numbers with the highest byte first. The shift count is a signed int so that the
    // loop can end by going below 0.
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) ihdr += char((v >> s) & 0xFF);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    png += std::string("\0\0\0\x0d", 4) + ihdr + std::string("\0\0\0\0", 4);
    png += std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return png;
}

TEST_F(ImageObjectTest, HostileFilesGiveTheFormatsErrorCode) {
    // Noise, so that no encoder shrinks the data below the cut.
    CImageObject good;
    // A fixed seed and plain unsigned wrap-around give the same noise on every run, so file sizes
    // and cut points do not vary.
    uint32_t seed = 1;
    Make24(good, 40, 40, [&](uint32_t, uint32_t) {
        seed = seed * 1103515245 + 12345;
        return Rgb{uint8_t(seed >> 16), uint8_t(seed >> 8), uint8_t(seed >> 24)};
    });
    good.SetOutputResolution({72, 72, CImageObject::kResPerInch});
    auto bytes = [&](const char* name, uint32_t type) { return Save(good, name, type); };
    std::string hugeBmp = bytes("h.bmp", CImageObject::kTypeBmp);
    hugeBmp.replace(18, 8, std::string("\x60\xEA\0\0\x60\xEA\0\0", 8)); // 60000 x 60000
    std::string hugeJpeg = bytes("h.jpg", CImageObject::kTypeJpeg);
    const size_t sof = hugeJpeg.find("\xFF\xC0");
    // Without this check a missing marker would make sof + 5 wrap round to 4 and overwrite
    // unrelated header bytes.
    ASSERT_NE(sof, std::string::npos);
    // Height and width follow the marker (2), the segment length (2) and the precision (1), hence
    // offset 5.
    hugeJpeg.replace(sof + 5, 4, "\xFF\xF0\xFF\xF0"); // 65520 x 65520
    std::string hugeGif = bytes("h.gif", CImageObject::kTypeGif);
    // Bytes 6 to 9 hold the GIF screen width and height, here 65535 each. The frame inside keeps
    // its real size, so the declared screen alone has to trigger the refusal.
    hugeGif.replace(6, 4, "\xFF\xFF\xFF\xFF");
    // Each format has its own read code, such as 15 for PNG or 6 for BMP, while 1 stands for a
    // declared size over the limit. An empty or unrecognisable file gets the code of the format
    // its extension names.
    const struct {
        const char* what;
        std::string data;
        const char* name;
        uint32_t code;
    } cases[] = {
        {"truncated png", Truncated(bytes("t.png", CImageObject::kTypePng)), "t.png", 15},
        {"truncated jpeg", Truncated(bytes("t.jpg", CImageObject::kTypeJpeg)), "t.jpg", 9},
        {"truncated bmp", Truncated(bytes("t.bmp", CImageObject::kTypeBmp)), "t.bmp", 6},
        {"truncated tiff", Truncated(bytes("t.tif", CImageObject::kTypeTiff)), "t.tif", 20},
        {"truncated gif", Truncated(bytes("t.gif", CImageObject::kTypeGif)), "t.gif", 3},
        {"truncated pcx", Truncated(bytes("t.pcx", CImageObject::kTypePcx)), "t.pcx", 22},
        {"truncated tga", Truncated(bytes("t.tga", CImageObject::kTypeTga)), "t.tga", 32},
        {"header only", bytes("t2.png", CImageObject::kTypePng).substr(0, 40), "t2.png", 15},
        {"magic then garbage", "BM" + std::string(200, '\x7f'), "g.dat", 6},
        {"png magic then garbage", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'x'), "g", 15},
        {"garbage named bmp", std::string(300, '\x01'), "g.bmp", 6},
        {"garbage named wmf", std::string(300, '\x02'), "g.wmf", 27},
        {"empty file", "", "e.png", 15},
        {"huge png", PngWithSize(100000, 100000), "h.png", 1},
        {"huge png, one side", PngWithSize(70000, 1), "h1.png", 1},
        {"huge bmp", hugeBmp, "h.bmp", 1},
        {"huge jpeg", hugeJpeg, "h.jpg", 1},
        {"huge gif", hugeGif, "h.gif", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CImageObject img;
        EXPECT_EQ(img.LoadFile(Put(c.name, c.data), true), c.code);
        EXPECT_TRUE(img.IsEmpty());
        CImageObject mem;
        // The memory pass repeats the case without a file. LoadMemory has no name to go by, so the
        // type is guessed here with the name and handed over; empty data and names without a dot
        // are left out.
        if (!c.data.empty() && std::string(c.name).find('.') != std::string::npos) {
            const uint32_t type = CImageObject::GuessFileType(c.data.data(), c.data.size(), c.name);
            EXPECT_EQ(mem.LoadMemory(c.data.data(), c.data.size(), true, type), c.code);
            EXPECT_TRUE(mem.IsEmpty());
        }
    }
}

TEST_F(ImageObjectTest, ExplicitTypeMustMatchTheContent) {
    CImageObject img;
    MakeQuadrants(img, 4, 4);
    const std::string png = Save(img, "real.png", CImageObject::kTypePng);
    CImageObject back;
    // A type given by the caller is binding: PNG bytes read as BMP fail with the BMP code 6
    // instead of being detected as PNG. TGA and JPEG answer with their own codes in the same way.
    EXPECT_EQ(back.LoadMemory(png.data(), png.size(), false, CImageObject::kTypeBmp), 6u);
    EXPECT_EQ(back.LoadMemory(png.data(), png.size(), false, CImageObject::kTypeTga), 32u);
    EXPECT_EQ(back.LoadMemory(png.data(), png.size(), false, CImageObject::kTypeJpeg), 9u);
    EXPECT_TRUE(back.IsEmpty());
}

} // namespace
