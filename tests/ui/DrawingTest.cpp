// The drawing and font groups: our own painting into a memory bitmap,
// compared by probed pixels.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/WxDrawing.h"
#include "core/ImageFileLoader.h"
#include "core/QXFont.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <cstring>

using namespace qvtest;

namespace {

// Tests paint through dc_ into bitmap_ and read single pixels back with At, so no window has to be
// shown for a result to be checked.
class DrawingTest : public UiTest {
protected:
    // A 20x20 white memory bitmap.
    DrawingTest() : bitmap_(20, 20, 24) {
        // The bitmap has to be selected before Clear, which otherwise has no surface to paint
        // white.
        dc_.SelectObject(bitmap_);
        dc_.SetBackground(*wxWHITE_BRUSH);
        dc_.Clear();
    }
    ~DrawingTest() override { dc_.SelectObject(wxNullBitmap); }

    wxColour At(int x, int y) {
        wxColour c;
        dc_.GetPixel(x, y, &c);
        return c;
    }

    // Declared ahead of dc_, so the bitmap is built before the context that draws on it and
    // destroyed after it.
    wxBitmap bitmap_;
    wxMemoryDC dc_;
    CWxImageDrawServices drawing_;
};

// A 2x2 picture of the depth: top-left red, top-right green, bottom-left
// blue, bottom-right black (1 bit: white, black / black, white).
void Picture(CImageObject& image, uint32_t depth) {
    EXPECT_EQ(image.Create(ImageSize{2, 2}, depth), 0u);
    uint8_t* bits = image.GetBits();
    // The second row is found through the row's byte count, since a row can be longer than its
    // pixels: two pixels at 24 bits fill just 6 bytes.
    const uint32_t row = image.GetRowBytes();
    if (depth == 24 || depth == 32) {
        const uint8_t px[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}};
        // i / 2 gives the row and i % 2 the column, so at 24 bits pixel 3 goes to bits + row + 3.
        // Copying depth / 8 bytes drops the alpha byte at 24 bits.
        for (int i = 0; i < 4; ++i) std::memcpy(bits + (i / 2) * row + (i % 2) * (depth / 8), px[i], depth / 8);
    } else if (depth == 8) {
        // Palette entries run blue, green, red, while the pixel bytes above start with red. Entry
        // 0, {0, 0, 255, 0}, is therefore red.
        ImageRgbQuad palette[4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {0, 0, 0, 0}};
        image.SetPalette(palette, 4);
        bits[0] = 0;
        bits[1] = 1;
        bits[row] = 2;
        bits[row + 1] = 3;
    } else {
        ImageRgbQuad palette[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
        image.SetPalette(palette, 2);
        // The leftmost pixel is the highest bit: 0x40 is binary 01000000, so index 0 (white) is
        // followed by index 1 (black).
        bits[0] = 0x40;    // 0 1
        bits[row] = 0x80;  // 1 0
    }
}

TEST_F(DrawingTest, PicturesOfEveryDepthAtAPoint) {
    struct {
        uint32_t depth;
        wxColour tl, tr, bl, br;
    } cases[] = {
        {24, *wxRED, *wxGREEN, *wxBLUE, *wxBLACK},
        {8, *wxRED, *wxGREEN, *wxBLUE, *wxBLACK},
        {1, *wxWHITE, *wxBLACK, *wxBLACK, *wxWHITE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        dc_.Clear();
        CImageObject image;
        Picture(image, c.depth);
        // Drawn at (5, 7), the picture covers x 5 to 6 and y 7 to 8. The probes at (4, 7) and (7,
        // 8) lie just outside and must stay white.
        ASSERT_EQ(drawing_.DrawImage(image, &dc_, ImagePoint{5, 7}, nullptr), 0u);
        EXPECT_EQ(At(5, 7), c.tl);
        EXPECT_EQ(At(6, 7), c.tr);
        EXPECT_EQ(At(5, 8), c.bl);
        EXPECT_EQ(At(6, 8), c.br);
        EXPECT_EQ(At(4, 7), *wxWHITE);
        EXPECT_EQ(At(7, 8), *wxWHITE);
    }
}

TEST_F(DrawingTest, AlphaIsBlendedAndEmptyPicturesRefused) {
    CImageObject image;
    Picture(image, 32);
    // Byte 3 is the first pixel's alpha. White shows through with 255 - 128, so green and blue
    // come to about 127 while red stays 255; the tolerance allows for rounding.
    image.GetBits()[3] = 128;  // half-transparent red over white
    ASSERT_EQ(drawing_.DrawImage(image, &dc_, ImagePoint{0, 0}, nullptr), 0u);
    const wxColour blended = At(0, 0);
    EXPECT_EQ(blended.Red(), 255);
    EXPECT_NEAR(blended.Green(), 127, 2);
    EXPECT_EQ(At(1, 1), *wxWHITE);  // alpha 0 leaves the background
    EXPECT_EQ(At(1, 0), *wxGREEN);

    CImageObject empty;
    // A picture that was never created and a missing device context are told apart by their error
    // codes.
    EXPECT_EQ(drawing_.DrawImage(empty, &dc_, ImagePoint{0, 0}, nullptr), CImageObject::kErrBadParam);
    EXPECT_EQ(drawing_.DrawImage(image, nullptr, ImagePoint{0, 0}, nullptr), CImageObject::kErrDeviceContext);
}

TEST_F(DrawingTest, LoadedPicturesDrawThroughTheServicesStretched) {
    TempDir dir;
    CImageObject image;
    Picture(image, 24);
    ASSERT_EQ(image.SaveFile(dir.winPath("p.bmp"), CImageObject::kTypeBmp), 0u);
    CImageFileLoader loader;
    ASSERT_EQ(loader.Load(dir.winPath("p.bmp")), 0);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Target");
    EXPECT_TRUE(drawing_.IsWindow(frame));
    {
        // Through the model's own entry, at 2x2 and stretched to 10x10.
        EXPECT_EQ(loader.Draw(frame, &dc_, 0, 0), 0);
        EXPECT_EQ(At(1, 0), *wxGREEN);
        // Each source pixel becomes a 5x5 block between 10 and 19. Probing at 11 and 18 keeps away
        // from the seam at 14 and 15, where scaling might mix colours.
        EXPECT_EQ(loader.Draw(frame, &dc_, 10, 10, 10, 10), 0);
        EXPECT_EQ(At(11, 11), *wxRED);
        EXPECT_EQ(At(18, 11), *wxGREEN);
        EXPECT_EQ(At(11, 18), *wxBLUE);
        EXPECT_EQ(At(18, 18), *wxBLACK);
    }
    frame->Destroy();
    PumpUi();
    // Destroying a frame is deferred, so the events pumped just before are needed for it to be
    // really gone.
    EXPECT_FALSE(drawing_.IsWindow(frame));
    int local = 0;
    EXPECT_FALSE(drawing_.IsWindow(&local));
}

TEST_F(DrawingTest, FontsAtNinetySixDotsPerInch) {
    CWxFontServices fonts;
    auto object = fonts.CreateFontObject();
    CQXFont font;
    font.FontName = "DejaVu Sans";
    // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels, negative for a character height.
    // The point size read back below must be exactly 12 again.
    font.Height = FontPointsToHeight(12);  // -16 pixels
    font.Weight = 700;
    font.Italic = 1;
    ASSERT_TRUE(font.CreateFont(object.get(), 0));
    ASSERT_TRUE(object->HasFont());
    const wxFont& made = static_cast<CWxFontObject*>(object.get())->GetFont();
    EXPECT_EQ(made.GetFaceName(), "DejaVu Sans");
    EXPECT_EQ(made.GetNumericWeight(), 700);
    EXPECT_EQ(made.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_DOUBLE_EQ(made.GetFractionalPointSize(), 12.0);
    object->DeleteFont();
    EXPECT_FALSE(object->HasFont());

    const QXLogFont gui = fonts.GetDefaultGuiFont();
    EXPECT_EQ(gui.Height, -11);
    EXPECT_EQ(gui.Weight, 400);
}

} // namespace
