/*
 * Checks an image loader that holds one picture at a time, feeding it small BMP, JPEG and PNG
 * files made on the spot through the image class. The fixture paints a fixed two-colour picture,
 * saves it in a temporary directory and returns its path, so size, depth and colours are known in
 * advance. The tests take the loader from extension check through decoding to drawing, resizing
 * and palette conversion, comparing numeric result codes as they go. Drawing runs against a local
 * implementation of the drawing interface, installed for part of one test.
 */
#include "core/ImageFileLoader.h"

#include "core/DrawServices.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using qvtest::ReadHostFile;
using qvtest::TempDir;
using qvtest::WriteHostFile;

namespace {

class ImageFileLoaderTest : public ::testing::Test {
protected:
    // A 6 x 4 picture, left half red, right half blue, saved as the type.
    std::string Picture(const std::string& name, uint32_t type) {
        CImageObject img;
        // EXPECT and not ASSERT, because an ASSERT macro returns without a value and cannot be
        // used in a function that returns a string.
        EXPECT_EQ(img.Create(6, 4, 24), 0u);
        for (uint32_t i = 0; i < 24; ++i) {
            // Rows follow each other without padding. Pixel 9 is row 1, column 3: it starts at
            // byte 27 and is blue, since 9 % 6 is 3.
            uint8_t* p = img.GetBits() + 3 * i;
            const bool left = i % 6 < 3;
            p[0] = left ? 255 : 0;
            p[1] = 0;
            p[2] = left ? 0 : 255;
        }
        EXPECT_EQ(img.SaveFile(dir.winPath(name), type), 0u);
        return dir.winPath(name);
    }
    TempDir dir;
};

TEST_F(ImageFileLoaderTest, ExtensionCheck) {
    // Type 0 means no usable extension. Only the last suffix counts, so a.bmp.png is refused
    // although it contains .bmp.
    const struct {
        const char* name;
        int32_t type;
    } cases[] = {{"a.bmp", 1}, {"a.BMP", 1}, {"a.jpg", 2}, {"a.JPG", 2}, {"a.jpeg", 2},
                 {"a.png", 0}, {"a.bmp.png", 0}, {"noext", 0}, {"a.", 0}};
    for (const auto& c : cases) EXPECT_EQ(CImageFileLoader::TypeFromExtension(c.name), c.type) << c.name;
}

TEST_F(ImageFileLoaderTest, LoadsBmpAndJpeg) {
    const struct {
        const char* name;
        uint32_t saveAs;
        int32_t type;
        uint32_t bits;
    } cases[] = {
        {"p.bmp", CImageObject::kTypeBmp, CImageFileLoader::kTypeBmp, 24},
        {"p8.BMP", CImageObject::kTypeBmp8, CImageFileLoader::kTypeBmp, 8},
        {"p1.bmp", CImageObject::kTypeBmp1, CImageFileLoader::kTypeBmp, 1},
        {"p.jpeg", CImageObject::kTypeJpeg, CImageFileLoader::kTypeJpeg, 24},
        {"p.JPG", CImageObject::kTypeJpeg, CImageFileLoader::kTypeJpeg, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CImageFileLoader loader;
        ASSERT_EQ(loader.Load(Picture(c.name, c.saveAs)), 0);
        EXPECT_TRUE(loader.IsLoaded());
        // The loader's type names the file format alone: BMP files of 24, 8 and 1 bits share one
        // value, so the depth needs its own check below.
        EXPECT_EQ(loader.GetType(), c.type);
        EXPECT_EQ(loader.GetWidth(), 6u);
        EXPECT_EQ(loader.GetHeight(), 4u);
        EXPECT_EQ(loader.GetBitsPerPixel(), c.bits);
        EXPECT_FALSE(loader.GetImage().IsEmpty());
    }
}

TEST_F(ImageFileLoaderTest, LoadFailuresLeaveTheLoaderEmpty) {
    const std::string png = Picture("p.png", CImageObject::kTypePng);
    Picture("whole.jpg", CImageObject::kTypeJpeg);
    const std::string jpg = ReadHostFile(dir.hostPath("whole.jpg"));
    // Half the bytes keep the JPEG recognisable by name and header but cut its pixel data short.
    WriteHostFile(dir.hostPath("cut.jpg"), jpg.substr(0, jpg.size() / 2));
    // PNG bytes under a .bmp name pass the extension check, so the failure has to come from the
    // decoder.
    WriteHostFile(dir.hostPath("png-inside.bmp"), ReadHostFile(dir.hostPath("p.png")));
    WriteHostFile(dir.hostPath("noext"), "x");
    // Positive codes refuse the path: 1 when there is no file, 2 when the extension is not
    // accepted. Negative ones match the image class's BMP and JPEG codes, 6 and 9, with the sign
    // reversed.
    const struct {
        std::string path;
        int32_t code;
    } cases[] = {
        {"", 1},
        {dir.winPath("missing.bmp"), 1},
        {png, 2},
        {dir.winPath("noext"), 2},
        {dir.winPath("png-inside.bmp"), -6}, // not a BMP
        {dir.winPath("cut.jpg"), -9},        // truncated JPEG
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CImageFileLoader loader;
        // Starting from a loaded picture is what gives the emptiness checks meaning; a fresh
        // loader would pass them anyway.
        ASSERT_EQ(loader.Load(Picture("first.bmp", CImageObject::kTypeBmp)), 0);
        EXPECT_EQ(loader.Load(c.path), c.code);
        // The first picture was freed before anything else happened.
        EXPECT_FALSE(loader.IsLoaded());
        EXPECT_EQ(loader.GetType(), 0);
        EXPECT_EQ(loader.GetWidth(), 0u);
        EXPECT_EQ(loader.GetBitsPerPixel(), 0u);
        EXPECT_TRUE(loader.GetImage().IsEmpty());
        int window = 1, dc = 1;
        EXPECT_EQ(loader.Draw(&window, &dc, 0, 0), CImageFileLoader::kNothingLoaded);
    }
}

TEST_F(ImageFileLoaderTest, DrawChecksBeforeTheDrawingServices) {
    CImageFileLoader loader;
    int window = 7, dc = 9;
    // The loaded check comes first: 1 without a picture, then 2 for a bad window, then 3 for a
    // null device context.
    EXPECT_EQ(loader.Draw(&window, &dc, 0, 0), 1);
    ASSERT_EQ(loader.Load(Picture("d.bmp", CImageObject::kTypeBmp)), 0);
    EXPECT_EQ(loader.Draw(&window, &dc, 0, 0), 2); // no display attached

    struct Drawing : IImageDrawServices {
        void* window = nullptr;
        void* dc = nullptr;
        // Stays -1 until a draw arrives, which proves that refused calls never reach the service.
        // A draw at (12, 34) stores 1234.
        int drawnAt = -1;
        uint32_t DrawImage(const CImageObject&, void*, ImagePoint, void*) override { return 17; }
        bool IsWindow(void* w) override { return w == window; }
        int32_t DrawLoadedImage(const CImageFileLoader& l, void*, void* d, int32_t x, int32_t y, int32_t a,
                                int32_t b) override {
            drawnAt = x * 100 + y;
            // Any wrong argument yields 99, which then surfaces as the result of the loader's
            // Draw.
            return (d == dc && a == 0 && b == 0 && l.GetWidth() == 6) ? 0 : 99;
        }
    } drawing;
    drawing.window = &window;
    drawing.dc = &dc;
    qv::platform::RecordingServices services;
    services.imageDrawing = &drawing;
    // Declared after the objects it refers to, so it is destroyed before them.
    qv::platform::ScopedServices scope(&services);
    int other = 0;
    EXPECT_EQ(loader.Draw(nullptr, &dc, 0, 0), 2);
    EXPECT_EQ(loader.Draw(&other, &dc, 0, 0), 2);
    EXPECT_EQ(loader.Draw(&window, nullptr, 0, 0), 3);
    EXPECT_EQ(drawing.drawnAt, -1);
    EXPECT_EQ(loader.Draw(&window, &dc, 12, 34), 0);
    EXPECT_EQ(drawing.drawnAt, 1234);
}

TEST_F(ImageFileLoaderTest, ResizeAndConvert) {
    CImageFileLoader loader;
    EXPECT_EQ(loader.Resize(3, 3), 1);
    EXPECT_EQ(loader.ConvertTo8Bit(), 1);
    ASSERT_EQ(loader.Load(Picture("r.bmp", CImageObject::kTypeBmp)), 0);
    EXPECT_EQ(loader.Resize(6, 4), 0);
    ASSERT_EQ(loader.Resize(12, 2), 0);
    EXPECT_EQ(loader.GetWidth(), 12u);
    EXPECT_EQ(loader.GetHeight(), 2u);
    EXPECT_EQ(loader.GetImage().GetWidth(), 12u);
    // A failed resize reports a negative code and must keep the 12-pixel picture from the step
    // before.
    EXPECT_LT(loader.Resize(0, 2), 0);
    EXPECT_EQ(loader.GetWidth(), 12u);

    ASSERT_EQ(loader.ConvertTo8Bit(), 0);
    EXPECT_EQ(loader.GetBitsPerPixel(), 8u);
    const CImageObject& img = loader.GetImage();
    ASSERT_EQ(img.GetDepth(), 8u);
    EXPECT_EQ(img.GetPaletteCount(), 256u);
    // Pure red and pure blue are entries of the fixed palette.
    const ImageRgbQuad& left = img.GetPalette()[img.GetBits()[0]];
    // Index 11 is the last pixel of the first 12-pixel row, well inside the blue half.
    const ImageRgbQuad& right = img.GetPalette()[img.GetBits()[11]];
    EXPECT_TRUE(left.red == 255 && left.green == 0 && left.blue == 0);
    EXPECT_TRUE(right.red == 0 && right.green == 0 && right.blue == 255);
}

} // namespace
