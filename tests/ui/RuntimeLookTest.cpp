// The runtime-look painters, the screen renderer and the thumbnail
// control, drawn into memory bitmaps and probed pixel by pixel, and the
// command line's render.

#include "tests/ui/UiTestSupport.h"

#include "controls/SystemColors.h"
#include "controls/UxThemeLibrary.h"
#include "core/ImageObject.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNScreenBase.h"
#include "screens/ProgressBarGeometry.h"
#include "screens/ui/DrawnPreviewHost.h"
#include "screens/ui/RuntimeLookPainter.h"
#include "screens/ui/ScreenImageRenderer.h"
#include "screens/ui/ScreenPreviewCtrl.h"
#include "screens/ui/ThemedBackgroundCache.h"
#include "screens/ui/WxScreenCanvas.h"
#include "support/TestSupport.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <set>
#include <string>
#include <vector>

using namespace qvtest;

namespace {

// Expected colours come from the system colour table instead of being written as numbers, so the
// tests follow whatever values it holds.
const uint32_t kFace = GetSystemColor(kSysColorButtonFace);
const uint32_t kShadow = GetSystemColor(kSysColorButtonShadow);
const uint32_t kHighlight = GetSystemColor(kSysColorButtonHighlight);
const uint32_t kDark = GetSystemColor(kSys3dDarkShadow);
const uint32_t kLight = GetSystemColor(kSys3dLight);
constexpr uint32_t kMarker = 0x123456;  // what lies under a painted control

// A memory bitmap filled with the marker colour, a canvas over it, and
// the colour of a pixel.
class Surface {
public:
    // The members are built in the order they are declared, each on the one before: bitmap, memory
    // DC, canvas. Changing that order would hand the DC a bitmap that does not exist yet. The fill
    // marks every pixel, so one that a painter leaves alone can be recognised later.
    Surface(int w, int h) : bitmap_(w, h, 24), dc_(bitmap_), canvas_(dc_) { canvas_.FillRect({0, 0, w, h}, kMarker); }
    ~Surface() { dc_.SelectObject(wxNullBitmap); }
    CWxScreenCanvas& Canvas() { return canvas_; }
    uint32_t At(int x, int y) {
        wxColour c;
        dc_.GetPixel(x, y, &c);
        return ColorOfWx(c);
    }
    // How many pixels of the rectangle have the colour.
    int Count(const QVRect& r, uint32_t color) {
        int n = 0;
        // Right and bottom are exclusive: {0, 0, 105, 20} covers 105 x 20 = 2100 pixels, and an
        // empty rectangle counts 0.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += At(x, y) == color;
        return n;
    }

private:
    wxBitmap bitmap_;
    wxMemoryDC dc_;
    CWxScreenCanvas canvas_;
};

class RuntimeLookTest : public UiTest {};

TEST_F(RuntimeLookTest, PushButtonEdgesInEachState) {
    struct Case {
        const char* name;
        PushButtonState state;
        // The outer pair is read at the corners (0, 0) and (59, 23) of the 60 x 24 button, the
        // inner pair one pixel further in, at (1, 1) and (58, 22).
        uint32_t topLeft, innerTopLeft, bottomRight, innerBottomRight;
    };
    const Case cases[] = {
        {"normal", {}, kHighlight, kLight, kDark, kShadow},
        {"default", {.isDefault = true}, kHighlight, kLight, kDark, kShadow},
        {"pressed", {.pressed = true}, kShadow, kFace, kShadow, kFace},
        {"flat", {.flat = true}, kFace, kFace, kFace, kFace},
        {"flat hot", {.hot = true, .flat = true}, kHighlight, kFace, kShadow, kFace},
        {"flat pressed", {.pressed = true, .flat = true}, kShadow, kFace, kHighlight, kFace},
    };
    for (const Case& c : cases) {
        Surface s(60, 24);
        PushButtonLook look;
        look.state = c.state;
        look.caption = "OK";
        look.colors = SystemRuntimeLookColors();
        PaintPushButton(s.Canvas(), {0, 0, 60, 24}, look);
        EXPECT_EQ(s.At(0, 0), c.topLeft) << c.name;
        EXPECT_EQ(s.At(1, 1), c.innerTopLeft) << c.name;
        EXPECT_EQ(s.At(59, 23), c.bottomRight) << c.name;
        EXPECT_EQ(s.At(58, 22), c.innerBottomRight) << c.name;
        // The caption is drawn in button text, grey when disabled.
        EXPECT_GT(s.Count({10, 4, 50, 20}, 0), 0) << c.name;
    }
    Surface s(60, 24);
    PushButtonLook look;
    look.state.disabled = true;
    look.caption = "OK";
    look.colors = SystemRuntimeLookColors();
    PaintPushButton(s.Canvas(), {0, 0, 60, 24}, look);
    // The area stays clear of the edges, so only caption pixels are counted; a disabled caption
    // has none in black, colour 0.
    EXPECT_EQ(s.Count({10, 4, 50, 20}, 0), 0);
    EXPECT_GT(s.Count({10, 4, 50, 20}, look.colors.disabledText), 0);
}

TEST_F(RuntimeLookTest, CheckBoxAndRadioGlyphsInEachState) {
    // A 25-high window: the glyph box starts 4 pixels down and the 13 x 13
    // glyph two more; the check mark's pixel (3, 7) and the radio's dot
    // (5, 5) in glyph coordinates.
    enum : unsigned { kRadio = 1, kChecked = 2, kDisabled = 4, kRtl = 8, kCustom = 16 };
    struct Case {
        const char* name;
        unsigned flags;
        QVPoint probe;
        uint32_t expected;
    };
    RuntimeLookColors custom = SystemRuntimeLookColors();
    // Two colours of its own tell the parts apart: the interior takes the background, the mark and
    // the frame take the text colour.
    custom.background = 0x00FFFF;
    custom.text = 0xFF0000;
    const uint32_t window = GetSystemColor(kSysColorWindow);
    // Probes are window coordinates, with row = glyph row + 4 + 2. The check mark's (3, 7) is
    // therefore read at (3, 13) and the radio's dot (5, 5) at (5, 11). Right to left the glyph
    // moves to the far end, x = 120 - 13 = 107, so the mark is looked for at 107 + 3 = 110 and the
    // old place must keep the marker.
    const Case cases[] = {
        {"unchecked", 0, {3, 13}, window},
        {"checked", kChecked, {3, 13}, 0},
        {"disabled checked", kChecked | kDisabled, {3, 13}, GetSystemColor(kSysColorGrayText)},
        {"disabled interior", kDisabled, {6, 12}, kFace},
        {"custom interior", kCustom, {6, 12}, 0x00FFFF},
        {"custom mark", kChecked | kCustom, {3, 13}, 0xFF0000},
        {"custom frame", kCustom, {0, 6}, 0xFF0000},
        {"right to left", kChecked | kRtl, {107 + 3, 13}, 0},
        {"right to left leaves the left", kChecked | kRtl, {3, 13}, kMarker},
        {"radio unchecked", kRadio, {5, 11}, window},
        {"radio checked", kRadio | kChecked, {5, 11}, 0},
        {"radio outer ring", kRadio, {0, 10}, kShadow},
        {"radio corner untouched", kRadio, {0, 6}, kMarker},
    };
    for (const Case& c : cases) {
        CheckLook look;
        look.radio = c.flags & kRadio;
        look.checked = c.flags & kChecked;
        look.disabled = c.flags & kDisabled;
        look.rightToLeft = c.flags & kRtl;
        look.customColors = c.flags & kCustom;
        look.label = look.radio ? "One" : "Box";
        look.colors = look.customColors ? custom : RuntimeLookColors{};
        Surface s(120, 25);
        PaintCheck(s.Canvas(), {0, 0, 120, 25}, look);
        EXPECT_EQ(s.At(c.probe.x, c.probe.y), c.expected) << c.name;
    }
}

TEST_F(RuntimeLookTest, CheckLabelsTakeTheirColourAndSide) {
    Surface ltr(120, 25), rtl(120, 25);
    CheckLook look;
    look.label = "Wide label";
    look.colors = SystemRuntimeLookColors();
    const QVRect label = PaintCheck(ltr.Canvas(), {0, 0, 120, 25}, look);
    EXPECT_EQ(label.left, 17);
    EXPECT_GT(ltr.Count({17, 0, 80, 25}, 0), 0);
    look.rightToLeft = true;
    PaintCheck(rtl.Canvas(), {0, 0, 120, 25}, look);
    EXPECT_EQ(rtl.Count({0, 0, 30, 25}, 0), 0);  // right aligned: nothing at the far left
    // The area ends at 120 - 17 = 103, short of the glyph at 107, so black pixels in it belong to
    // the text.
    EXPECT_GT(rtl.Count({40, 0, 103, 25}, 0), 0);
}

TEST_F(RuntimeLookTest, ProgressBarStyles) {
    RuntimeLookColors colors;
    const uint32_t bar = colors.progress, back = colors.background;
    // One look serves all the blocks, so a block puts back what the later ones must not see. The
    // last two go together: the turned caption relies on vertical still being set by the block
    // before it.
    ProgressLook look;
    look.colors = colors;
    look.position = 50;
    {
        SCOPED_TRACE("horizontal chunks");
        Surface s(203, 18);
        // A plain chunk is 12 wide with a gap of 2, so chunk 1 begins at 3 + 14 = 17. Half of the
        // bar ends near x = 100, well before the probe at 150.
        PaintProgressBar(s.Canvas(), {0, 0, 203, 18}, look);
        EXPECT_EQ(s.At(0, 0), 0u);     // the black frame
        EXPECT_EQ(s.At(5, 9), bar);    // chunk 0 from x = 3, 12 wide
        EXPECT_EQ(s.At(15, 9), back);  // the 2-pixel gap
        EXPECT_EQ(s.At(17, 9), bar);   // chunk 1
        EXPECT_EQ(s.At(150, 9), back); // past the filled half
    }
    {
        SCOPED_TRACE("complete chunks fill the strip after the last one");
        Surface s(208, 18);
        // XP chunks are 8 wide in steps of 10: chunk 19 covers 193 to 200, and a chunk 20 from 203
        // to 210 would not fit in 208. A complete bar must fill that rest instead of leaving it in
        // the background colour.
        look.position = 100;
        look.xpStyle = true;
        PaintProgressBar(s.Canvas(), {0, 0, 208, 18}, look);
        EXPECT_EQ(s.At(205, 9), bar);  // the strip beyond chunk 19 (ends at 201)
        look.xpStyle = false;
        look.position = 50;
    }
    {
        SCOPED_TRACE("below the range");
        Surface s(203, 18);
        look.position = -20;
        PaintProgressBar(s.Canvas(), {0, 0, 203, 18}, look);
        EXPECT_EQ(s.Count({1, 1, 202, 17}, bar), 0);
        look.position = 50;
    }
    {
        SCOPED_TRACE("smooth XP: shaded across the height");
        Surface s(203, 20);
        look.smooth = true;
        look.xpStyle = true;
        PaintProgressBar(s.Canvas(), {0, 0, 203, 20}, look);
        // Fill from x 3, inset 3 at the top: rise 5, solid 4 at rows 8..11.
        EXPECT_EQ(s.At(20, 9), bar);
        // Row 4 is in the rise, rows 3 to 7, where the shade still changes, so it must equal
        // neither the bar colour nor the background.
        EXPECT_NE(s.At(20, 4), bar);
        EXPECT_NE(s.At(20, 4), back);  // part of the gradient
        EXPECT_EQ(s.At(150, 9), back);
        look.smooth = false;
        look.xpStyle = false;
    }
    {
        SCOPED_TRACE("vertical: from the bottom, smooth and chunked");
        Surface s(15, 100);
        look.vertical = true;
        look.smooth = true;
        look.position = 25;
        PaintProgressBar(s.Canvas(), {0, 0, 15, 100}, look);
        EXPECT_EQ(s.At(7, 90), bar);
        EXPECT_EQ(s.At(7, 10), back);
        look.smooth = false;
        look.position = 50;
        // This goes over the smooth bar on the same surface. Row 88 was covered by it and now
        // falls in the gap, so painting has to restore the background between chunks as well as
        // draw them.
        PaintProgressBar(s.Canvas(), {0, 0, 15, 100}, look);
        EXPECT_EQ(s.At(7, 95), bar);   // chunk 0: rows 89..98
        EXPECT_EQ(s.At(7, 88), back);  // gap
        EXPECT_EQ(s.At(7, 30), back);
    }
    {
        SCOPED_TRACE("a vertical caption is turned");
        Surface s(30, 120);
        look.caption = "Progress";
        look.colors.text = 0x0000FF;
        PaintProgressBar(s.Canvas(), {0, 0, 30, 120}, look);
        const int tall = s.Count({0, 20, 30, 100}, 0x0000FF);
        EXPECT_GT(tall, 0);
        EXPECT_EQ(s.Count({0, 0, 30, 20}, 0x0000FF), 0);  // turned: it stays in the middle rows
    }
}

TEST_F(RuntimeLookTest, ShadedChunksAndColumnsAreCopiesOfTheFirst) {
    RuntimeLookColors colors;
    ProgressLook look;
    look.colors = colors;
    look.xpStyle = true;
    look.position = 60;
    // The colours down one column (or along one row) of a rectangle.
    auto column = [](Surface& s, int x, int top, int bottom) {
        std::vector<uint32_t> out;
        for (int y = top; y < bottom; ++y) out.push_back(s.At(x, y));
        return out;
    };
    auto row = [](Surface& s, int y, int left, int right) {
        std::vector<uint32_t> out;
        for (int x = left; x < right; ++x) out.push_back(s.At(x, y));
        return out;
    };
    // Counts the different colours in a line of pixels. Frame, background and a single bar colour
    // would make three, so the tests ask for more than three as proof of shading.
    auto shades = [](const std::vector<uint32_t>& v) { return std::set<uint32_t>(v.begin(), v.end()).size(); };
    {
        SCOPED_TRACE("horizontal chunks, 8 wide with a gap of 2 from x = 3");
        Surface s(203, 20);
        PaintProgressBar(s.Canvas(), {0, 0, 203, 20}, look);
        const std::vector<uint32_t> first = column(s, 5, 0, 20);
        EXPECT_GT(shades(first), 3u);  // a real gradient
        // Chunk 0 was read at x = 5. The last column compared is 3 + 10 * 10 + 7 = 110, in chunk
        // 10, which is still filled at position 60; the full height is compared, frame included.
        for (int chunk = 1; chunk < 11; ++chunk)
            for (int dx = 0; dx < 8; ++dx) EXPECT_EQ(column(s, 3 + chunk * 10 + dx, 0, 20), first) << chunk << "/" << dx;
        EXPECT_EQ(s.At(150, 10), colors.background);
    }
    {
        SCOPED_TRACE("smooth: every column like the first");
        Surface s(203, 20);
        look.smooth = true;
        PaintProgressBar(s.Canvas(), {0, 0, 203, 20}, look);
        // The geometry helper gives the filled rectangle for 0.6, the fraction for position 60, so
        // the test has no margins of its own to keep in step.
        const QVRect fill = SmoothFill({0, 0, 203, 20}, 0.6, false, true);
        ASSERT_GT(fill.Width(), 100);
        const std::vector<uint32_t> first = column(s, fill.left, 0, 20);
        EXPECT_GT(shades(first), 3u);
        for (int x = fill.left + 1; x < fill.right; ++x) EXPECT_EQ(column(s, x, 0, 20), first) << x;
        EXPECT_NE(column(s, fill.right, 0, 20), first);
        look.smooth = false;
    }
    {
        SCOPED_TRACE("vertical chunks, and the new ones painted later");
        look.vertical = true;
        Surface whole(17, 120), later(17, 120);
        PaintProgressBar(whole.Canvas(), {0, 0, 17, 120}, look);
        const ChunkLayout chunks = VerticalChunks({0, 0, 17, 120}, 0.6, true);
        ASSERT_GE(chunks.chunks.size(), 3u);
        const QVRect& c0 = chunks.chunks[0];
        // A vertical bar is shaded across its width, so here rows are compared where the
        // horizontal bar compared columns.
        const std::vector<uint32_t> first = row(whole, c0.top + 2, 0, 17);
        EXPECT_GT(shades(first), 3u);
        for (const QVRect& c : chunks.chunks)
            for (int y = c.top; y < c.bottom; ++y) EXPECT_EQ(row(whole, y, 0, 17), first) << y;
        // Painted at 30 first, then only the chunks from there on at 60.
        look.position = 30;
        PaintProgressBar(later.Canvas(), {0, 0, 17, 120}, look);
        // The number of chunks at 0.3 is also the index of the first chunk missing from that
        // painting, which is where PaintProgressNewChunks starts.
        const size_t before = VerticalChunks({0, 0, 17, 120}, 0.3, true).chunks.size();
        look.position = 60;
        PaintProgressNewChunks(later.Canvas(), {0, 0, 17, 120}, look, static_cast<int32_t>(before));
        // Painting in two steps must give the same picture as painting at 60 at once; a start
        // index one too high would leave a hole here.
        for (int y = 0; y < 120; ++y) EXPECT_EQ(row(later, y, 0, 17), row(whole, y, 0, 17)) << y;
        look.vertical = false;
    }
}

TEST_F(RuntimeLookTest, ThemedBarIsComposedFromItsTwoCachedPictures) {
    constexpr uint32_t kBarPart = 0x00AA00, kChunkPart = 0x0000CC;
    // The theme painter below holds these two by reference: drawn counts its calls, and setting
    // chunkFails later makes the chunk part fail without a new painter.
    int drawn = 0;
    bool chunkFails = false;
    const CProgressThemeCache::PartPainter theme = [&](wxDC& dc, int part, const QVRect& r) {
        ++drawn;
        if (part == CProgressThemeCache::kPartChunk && chunkFails) return false;
        CWxScreenCanvas canvas(dc);
        canvas.FillRect(r, part == CProgressThemeCache::kPartBar ? kBarPart : kChunkPart);
        return true;
    };
    const QVRect client{0, 0, 105, 20};
    CProgressThemeCache cache;
    ASSERT_TRUE(cache.Build(client, theme));
    EXPECT_EQ(drawn, 2);
    EXPECT_TRUE(cache.Fits(client));
    EXPECT_FALSE(cache.Fits({0, 0, 90, 20}));
    struct Case {
        double fraction;
        int filledTo;  // chunk picture from x = 3 up to here
    };
    // The chunk picture is 105 - 5 = 100 wide and 20 - 5 = 15 high. At 0.5 it is shown up to 3 +
    // 50 = 53, which makes 50 x 15 = 750 chunk pixels. A fraction below 0 draws like 0: the
    // counted rectangle is empty and the bar part shows from x = 3.
    for (const Case& c : {Case{0.5, 3 + 50}, Case{1.0, 3 + 100}, Case{0.0, 3}, Case{-1.0, 3}}) {
        SCOPED_TRACE(c.fraction);
        Surface s(105, 20);
        cache.Compose(s.Canvas().Dc(), client, c.fraction);
        EXPECT_EQ(s.At(1, 10), kBarPart);      // the bar part's margin
        EXPECT_EQ(s.At(50, 1), kBarPart);      // above the chunks
        EXPECT_EQ(s.At(50, 18), kBarPart);     // 3 + (20 - 5) = 18: below them
        EXPECT_EQ(s.Count({3, 3, c.filledTo, 18}, kChunkPart), (c.filledTo - 3) * 15);
        EXPECT_EQ(s.At(c.filledTo, 10), kBarPart);
    }
    // A part the theme cannot draw: nothing is kept.
    chunkFails = true;
    // A failed Build also drops the two pictures kept from the successful one, so IsReady turns
    // false.
    EXPECT_FALSE(cache.Build(client, theme));
    EXPECT_FALSE(cache.IsReady());
    Surface untouched(105, 20);
    cache.Compose(untouched.Canvas().Dc(), client, 0.5);
    EXPECT_EQ(untouched.Count({0, 0, 105, 20}, kMarker), 105 * 20);
}

TEST_F(RuntimeLookTest, CheckListStripAndBoxes) {
    Surface s(150, 60);
    ListLook look;
    look.checkList = true;
    look.items = {{"First", true, true}, {"Second", false, false}};
    PaintClassicList(s.Canvas(), {0, 0, 150, 60}, look);
    const uint32_t highlight = GetSystemColor(kSysColorHighlight);
    // Item 0 (selected): the strip left of the box and the text area are highlighted.
    EXPECT_EQ(s.At(2, 3), highlight);
    EXPECT_EQ(s.At(140, 8), highlight);
    // Its box is checked, the second one's is not (both sunken boxes).
    EXPECT_EQ(s.At(2 + 1 + 3, 2 + 1 + 7), 0u);
    // Rows are 16 high: the second box starts at y = 18 where the first starts at 2. Each is
    // probed at the check mark's pixel (3, 7), which gives (6, 10) and (6, 26).
    EXPECT_EQ(s.At(2 + 1 + 3, 18 + 1 + 7), GetSystemColor(kSysColorWindow));
    EXPECT_EQ(s.At(140, 24), 0xFFFFFFu);  // the second row is not highlighted
}

// ---------------------------------------------------------------- rendering

std::unique_ptr<CKLNScreenBase> ButtonsScreen(int32_t w = 497, int32_t h = 362) {
    auto screen = CreateScreenByType(kScreenButtons);
    screen->InitNew();
    screen->StyleData.ScreenW = w;
    screen->StyleData.ScreenH = h;
    return screen;
}

// Reads three bytes per pixel and packs the first into the low bits: 0x12, 0x34, 0x56 gives
// 0x563412. Rows are GetRowBytes apart, which may be more than width * 3. Depth and coordinates
// are not checked, so the image must be 24-bit and the point inside it.
uint32_t PixelOf(const CImageObject& image, int x, int y) {
    const uint8_t* p = image.GetBits() + static_cast<size_t>(y) * image.GetRowBytes() + static_cast<size_t>(x) * 3;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
}

TEST_F(RuntimeLookTest, RenderedScreenShowsAreasSeparatorsAndButtons) {
    auto screen = ButtonsScreen();
    const std::string before = screen->Name;
    CImageObject image;
    RenderScreenImage(nullptr, screen.get(), image);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(image.GetWidth(), 497u);
    EXPECT_EQ(image.GetHeight(), 362u);
    EXPECT_EQ(image.GetDepth(), 24u);
    EXPECT_EQ(screen->Name, before);

    // Lay the same screen out on a drawn surface to know where things are.
    CDrawnPreviewHost host;
    CScopedPreviewHost scope(&host);
    void* surface = host.AddSurface(497, 362);
    // LayoutScreen sets BannerRect and FooterRect and must come before they are read. The surface
    // has the image's size, 497 x 362, so the rectangles fit its pixels.
    screen->LayoutScreen(surface, false, 0, 0, 0, 0, 0);
    const QVRect banner = screen->BannerRect, footer = screen->FooterRect;
    EXPECT_EQ(PixelOf(image, banner.right - 5, banner.top + 5), 0xFFFFFFu);  // white banner
    // The separator is two rows, shadow above highlight. In the banner it takes the last two, as
    // bottom is exclusive; in the footer it starts one row below the top.
    EXPECT_EQ(PixelOf(image, 10, banner.bottom - 2), kShadow);       // header separator
    EXPECT_EQ(PixelOf(image, 10, banner.bottom - 1), kHighlight);
    EXPECT_EQ(PixelOf(image, 10, footer.top + 1), kShadow);          // footer separator
    EXPECT_EQ(PixelOf(image, 10, footer.top + 2), kHighlight);
    EXPECT_EQ(PixelOf(image, 5, footer.bottom - 3), kFace);          // footer background
    const CKLNCtrlBase* next = screen->FindControlById(100);
    ASSERT_NE(next, nullptr);
    const QVRect b = next->GetDisplayRect({0, 0});
    EXPECT_EQ(PixelOf(image, b.left, b.top), kHighlight);            // the raised edge
    EXPECT_EQ(PixelOf(image, b.right - 1, b.bottom - 1), kDark);
    EXPECT_EQ(PixelOf(image, b.left + 2, b.top + 2), kFace);
}

TEST_F(RuntimeLookTest, ScreenWithoutASizeRendersAtTheDefaultSize) {
    auto screen = ButtonsScreen(0, 0);
    CImageObject image;
    RenderScreenImage(nullptr, screen.get(), image);
    EXPECT_EQ(image.GetWidth(), 497u);
    EXPECT_EQ(image.GetHeight(), 362u);
    RenderScreenImage(nullptr, nullptr, image);  // no screen: nothing, no crash
}

TEST_F(RuntimeLookTest, ThumbnailRendersOncePerScreenAndForgetsOnRequest) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Thumbnails");
    auto* ctrl = new ScreenPreviewCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(310, 310));
    auto a = ButtonsScreen();
    auto b = ButtonsScreen(300, 200);

    ctrl->OnShowScreen(a.get());
    ctrl->OnShowScreen(b.get());
    ctrl->OnShowScreen(a.get());
    // Three showings make two renders: the second showing of a is served from the cache, which
    // holds one entry for each screen.
    EXPECT_EQ(ctrl->RenderCount(), 2);
    EXPECT_EQ(ctrl->CacheSize(), 2u);
    ASSERT_NE(ctrl->Current(), nullptr);
    // Entries carry the screen's serial number, which tells a new screen from a deleted one even
    // at the same address.
    EXPECT_EQ(ctrl->Current()->Serial, a->GetSerial());

    // The thumbnail: border, zoom 60 to 298 x 217, centred at (6, 46).
    wxBitmap bitmap(310, 310, 24);
    {
        // The inner block ends the DC and so releases the bitmap before it is converted to an
        // image.
        wxMemoryDC dc(bitmap);
        ctrl->PaintTo(dc, wxSize(310, 310));
    }
    const wxImage shot = bitmap.ConvertToImage();
    auto at = [&](int x, int y) {
        return MakeRgb(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
    };
    EXPECT_EQ(at(0, 0), kShadow);
    EXPECT_EQ(at(309, 309), kHighlight);
    EXPECT_EQ(at(3, 150), GetSystemColor(kSysColorWindow));   // left of the picture
    EXPECT_EQ(at(150, 44), GetSystemColor(kSysColorWindow));  // above it
    EXPECT_EQ(at(290, 50), 0xFFFFFFu);                        // the banner, scaled
    EXPECT_EQ(at(150, 265), GetSystemColor(kSysColorWindow)); // below 46 + 217
    // The 310 x 310 control leaves 300 x 300 for the picture. The zoom is a whole percentage, the
    // smaller of the two that fit: 300 / 497 gives 60, 300 / 362 gives 82. Then 60% of 497 x 362
    // is 298 x 217, and the rest is split evenly: (310 - 298) / 2 = 6, (310 - 217) / 2 = 46.
    EXPECT_EQ(ctrl->Current()->ScaledFor, (QVSize{298, 217}));

    ctrl->RemoveCurrent();
    EXPECT_EQ(ctrl->Current(), nullptr);
    EXPECT_EQ(ctrl->CacheSize(), 1u);
    ctrl->OnShowScreen(a.get());
    EXPECT_EQ(ctrl->RenderCount(), 3);

    // A new screen object (as after Undo) is rendered afresh, whatever
    // address it was given.
    a.reset();
    auto c = ButtonsScreen();
    ctrl->OnShowScreen(c.get());
    EXPECT_EQ(ctrl->RenderCount(), 4);

    ctrl->OnShowScreen(nullptr);
    EXPECT_EQ(ctrl->Current(), nullptr);
    ctrl->ClearCache();
    EXPECT_EQ(ctrl->CacheSize(), 0u);
    frame->Destroy();
}

TEST_F(RuntimeLookTest, PostedScreenIsShownLater) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Thumbnails");
    auto* ctrl = new ScreenPreviewCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(200, 150));
    auto a = ButtonsScreen();
    ctrl->PostShowScreen(a.get());
    EXPECT_EQ(ctrl->RenderCount(), 0);
    EXPECT_TRUE(WaitFor([&] { return ctrl->RenderCount() == 1; }));
    // The second request for the same screen finds it in the cache; PumpUi lets the request run,
    // so another render would show in the count.
    ctrl->PostShowScreen(a.get());
    PumpUi();
    EXPECT_EQ(ctrl->RenderCount(), 1);
    frame->Destroy();
}

// ---------------------------------------------------------------- the tool

class QvScreenRenderTest : public UiTest {
protected:
    TempDir dir_;
    uint32_t Run(std::vector<std::string> args) {
        // Goes in front of the caller's arguments, so each test lists just the options that follow
        // the screen type. args is a copy, and the caller's list stays as it was.
        args.insert(args.begin(), {"render", "--new", "Buttons"});
        return RunBinTool("qv-screen", args, dir_.win()).exitCode;
    }
};

TEST_F(QvScreenRenderTest, RendersANewScreenAndItsThumbnail) {
    ASSERT_EQ(Run({"--out", dir_.hostPath("s.png")}), 0u);
    CImageObject image;
    ASSERT_EQ(image.LoadFile(dir_.winPath("s.png")), 0u);
    EXPECT_EQ(image.GetWidth(), 497u);
    EXPECT_EQ(image.GetHeight(), 362u);

    ASSERT_EQ(Run({"--out", dir_.hostPath("t.png"), "--thumb", "160\u00d7120"}), 0u);
    CImageObject thumb;
    ASSERT_EQ(thumb.LoadFile(dir_.winPath("t.png")), 0u);
    ASSERT_EQ(thumb.GetWidth(), 160u);
    EXPECT_EQ(thumb.GetHeight(), 120u);
    // PixelOf needs three bytes per pixel, and a loaded picture may have another depth.
    thumb.ConvertToRGB();
    EXPECT_EQ(PixelOf(thumb, 0, 0), kShadow);       // the sunken border
    EXPECT_EQ(PixelOf(thumb, 159, 119), kHighlight);
    // 497 x 362 into 150 x 110: zoom 30, 149 x 108, at (5, 6).
    EXPECT_EQ(PixelOf(thumb, 4, 60), GetSystemColor(kSysColorWindow));
    // The picture begins at column (160 - 149) / 2 = 5 and row (120 - 108) / 2 = 6, so x = 4 and y
    // = 5 are the last places outside it.
    EXPECT_EQ(PixelOf(thumb, 80, 5), GetSystemColor(kSysColorWindow));
    EXPECT_EQ(PixelOf(thumb, 140, 8), 0xFFFFFFu);
}

TEST_F(QvScreenRenderTest, BadUsage) {
    // Two kinds of failure are told apart: 64 for arguments that are refused, 1 for a well-formed
    // command whose output cannot be written.
    EXPECT_EQ(Run({}), 64u);  // no --out
    EXPECT_EQ(Run({"--out", dir_.hostPath("x.png"), "--thumb", "0x5"}), 64u);
    EXPECT_EQ(Run({"--out", dir_.hostPath("x.png"), "--rect", "0,0,1,1"}), 64u);
    EXPECT_EQ(Run({"--out", "/nonexistent-dir/x.png"}), 1u);
    // Two of the refused commands named x.png, and neither may leave the file behind.
    EXPECT_FALSE(HostExists(dir_.hostPath("x.png")));
}

} // namespace

namespace {

TEST_F(RuntimeLookTest, ThemedBackgroundsFallBackWithoutVisualStyles) {
    const std::string buttonClass = "BUTTON";
    CThemedBackgroundCache cache(buttonClass, g_xpStyle);
    wxBitmap bitmap(40, 20, 24);
    wxMemoryDC dc(bitmap);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Cache");
    // This machine has no visual styles: nothing is copied or kept, in any
    // state, and the caller paints the classic look.
    for (int state : {1, 2, 5, 37}) {
        EXPECT_EQ(cache.Draw(frame, frame, {0, 0, 40, 20}, {0, 0, 40, 20}, dc, 1, state), 0);
        EXPECT_FALSE(cache.HasSlot(state));
    }
    // 37 was the highest state tried above; 38 and -1 lie outside the slots and must give the same
    // 0 instead of indexing past them.
    EXPECT_EQ(cache.Draw(frame, frame, {0, 0, 40, 20}, {0, 0, 40, 20}, dc, 1, 38), 0);  // no such slot
    EXPECT_EQ(cache.Draw(frame, frame, {0, 0, 40, 20}, {0, 0, 40, 20}, dc, 1, -1), 0);
    dc.SelectObject(wxNullBitmap);
    frame->Destroy();
}

} // namespace
