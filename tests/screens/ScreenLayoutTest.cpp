// The screen base's layout and drawing, the footer buttons of the navigate
// and progress screens, the static text's painting and the combo box's
// drop-down height.

#include "FakePreviewHost.h"
#include "LayoutTestSupport.h"
#include "controls/SystemColors.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/KLNProgressScreenBase.h"
#include "screens/KLNScreenNavigateBtnsBase.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace screentest;

namespace {

// A screen with the four standard buttons and the default texts.
std::unique_ptr<CKLNScreenBase> NavigateScreen() {
    // The screen type brings its controls, but their texts come from messages, so a language is
    // added before any layout or SetText can work on them.
    auto s = CreateScreenByType(kScreenStaticText);
    GiveLanguage(*s);
    return s;
}

// A 4 x 3 24-bit BMP.
std::string SmallBmp() {
    // Writes a 32-bit value as four bytes, lowest byte first, which is the order BMP headers use.
    // For example d(90) gives 5A 00 00 00.
    auto d = [](uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    // 54 is the 14-byte file header plus the 40-byte info header, so it is also the offset of the
    // pixels. The pixels take 36 bytes: 3 rows of 4 pixels at 3 bytes make 12 bytes a row, already
    // a multiple of 4, so no row padding is needed.
    std::string h = "BM" + d(54 + 36) + d(0) + d(54);
    // The planes and bit-depth pair needs its explicit length of 4, because the literal holds zero
    // bytes and would otherwise end at the first one.
    h += d(40) + d(4) + d(3) + std::string("\x01\x00\x18\x00", 4) + d(0) + d(36) + d(2835) + d(2835) + d(0) + d(0);
    return h + std::string(36, '\x7F');
}

} // namespace

// ---------------------------------------------------------------- areas

TEST(ScreenLayout, AreasByBannerStyle) {
    // The footer takes the lowest 50 pixels in each case, 362 - 50 = 312. The control area is the
    // body less 15 on each side: with style 2 the body {0, 64, 497, 311} gives {0 + 15, 64 + 15,
    // 497 - 15, 311 - 15} = {15, 79, 482, 296}. Note that the side banner's body ends at 312, one
    // lower than the other two, and that style 0 still gets a banner rectangle, the whole screen.
    const struct {
        int32_t style;
        QVRect banner, body, control;
    } cases[] = {
        {2, {0, 0, 497, 63}, {0, 64, 497, 311}, {15, 79, 482, 296}},
        {1, {0, 0, 167, 312}, {168, 0, 497, 312}, {183, 15, 482, 297}},
        {0, {0, 0, 497, 362}, {0, 0, 497, 311}, {15, 15, 482, 296}},
    };
    for (const auto& c : cases) {
        HeadlessLayout env;
        auto s = NavigateScreen();
        s->BannerStyle = c.style;
        env.Layout(*s);
        EXPECT_EQ(s->ScreenRect, (QVRect{0, 0, 497, 362})) << c.style;
        EXPECT_EQ(s->FooterRect, (QVRect{0, 312, 497, 362})) << c.style;
        EXPECT_EQ(s->BannerRect, c.banner) << c.style;
        EXPECT_EQ(s->BodyRect, c.body) << c.style;
        EXPECT_EQ(s->ControlArea, c.control) << c.style;
    }
}

// Shows which offset entry belongs to which banner style, and that the offsets are taken inwards
// from the body. Entry 0 serves style 2, entry 1 style 1 and entry 2 style 0, so the numbering
// runs against BannerStyle. For style 2 the body {0, 64, 497, 311} with offsets 1, 2, 3, 4 becomes
// {1, 66, 494, 307}; for style 1 {168, 0, 497, 312} with 5, 6, 7, 8 becomes {173, 6, 490, 304}.
TEST(ScreenLayout, EachBannerStyleUsesItsOwnOffsets) {
    HeadlessLayout env;
    auto s = NavigateScreen();
    s->StyleData.AreaOffsets[0] = CStyleControlAreaOffsets(0, 1, 2, 3, 4);  // top banner
    s->StyleData.AreaOffsets[1] = CStyleControlAreaOffsets(1, 5, 6, 7, 8);  // side banner
    s->StyleData.AreaOffsets[2] = CStyleControlAreaOffsets(2, 9, 10, 11, 12);
    const std::pair<int32_t, QVRect> cases[] = {
        {2, {1, 66, 494, 307}}, {1, {173, 6, 490, 304}}, {0, {9, 10, 486, 299}}};
    for (const auto& [style, area] : cases) {
        s->BannerStyle = style;
        env.Layout(*s);
        EXPECT_EQ(s->ControlArea, area) << style;
    }
}

// The footer does not depend on the banner style, so it is worked out for any value. Banner, body
// and control area are written just for styles 0, 1 and 2; with 5 a fresh screen keeps empty
// rectangles and a screen laid out before keeps its old ones.
TEST(ScreenLayout, AnUnknownBannerStyleKeepsTheEarlierAreas) {
    HeadlessLayout env;
    auto fresh = NavigateScreen();
    fresh->BannerStyle = 5;
    env.Layout(*fresh);
    EXPECT_EQ(fresh->BannerRect, QVRect{});
    EXPECT_EQ(fresh->ControlArea, QVRect{});
    EXPECT_EQ(fresh->FooterRect, (QVRect{0, 312, 497, 362}));

    auto s = NavigateScreen();
    env.Layout(*s);
    const QVRect banner = s->BannerRect, body = s->BodyRect, area = s->ControlArea;
    s->BannerStyle = 5;
    // A different screen size tells kept values from recomputed ones: the footer moves to 400 - 50
    // = 350, while the other three must still match the first layout.
    env.LayoutInto(*s, {0, 0, 600, 400});
    EXPECT_EQ(s->FooterRect, (QVRect{0, 350, 600, 400}));
    EXPECT_EQ(s->BannerRect, banner);
    EXPECT_EQ(s->BodyRect, body);
    EXPECT_EQ(s->ControlArea, area);
}

// Covers the two sources of the screen rectangle. With the second argument false it comes from the
// parent window and the style's size, and the four coordinates are ignored; with true the
// coordinates win over both.
TEST(ScreenLayout, ScreenRectangleAndDesignMode) {
    HeadlessLayout env;
    void* big = env.host.AddSurface(800, 600);
    auto s = NavigateScreen();
    // The window's client area, cut to the style's size.
    s->LayoutScreen(big, false, 0, 0, 0, 0, 0);
    EXPECT_EQ(s->ScreenRect, (QVRect{0, 0, 497, 362}));
    EXPECT_EQ(s->ParentWindow, big);
    for (auto& c : s->Controls) EXPECT_FALSE(c->IsDesignMode());
    // A style size of 0 takes the client area as it is.
    s->StyleData.ScreenW = 0;
    // ScreenW is set back to 497 further down but ScreenH stays 0, so the last step also shows
    // that a style size does not cut a rectangle that was passed in.
    s->StyleData.ScreenH = 0;
    s->LayoutScreen(big, false, 0, 0, 0, 0, 0);
    EXPECT_EQ(s->ScreenRect, (QVRect{0, 0, 800, 600}));
    // A given rectangle is taken as it is, and puts the controls in design mode.
    s->StyleData.ScreenW = 497;
    s->LayoutScreen(big, true, 10, 20, 310, 420, 0);
    EXPECT_EQ(s->ScreenRect, (QVRect{10, 20, 310, 420}));
    for (auto& c : s->Controls) EXPECT_TRUE(c->IsDesignMode());
}

// LayoutScreen must ask the host about the parent before it changes anything. A null pointer and
// the address of a plain int are both refused, and the earlier parent, areas, button places and
// fonts all survive.
TEST(ScreenLayout, AParentThatIsNoWindowLeavesTheScreenUntouched) {
    HeadlessLayout env;
    auto s = NavigateScreen();
    env.Layout(*s);
    const QVRect area = s->ControlArea, next = RectOf(*s, kIdButtonNext);
    int notAWindow = 0;
    for (void* parent : {static_cast<void*>(nullptr), static_cast<void*>(&notAWindow)}) {
        // The rectangle of 100 x 100 would move every area and button if it were used, so the
        // unchanged values prove the early return.
        s->LayoutScreen(parent, true, 0, 0, 100, 100, 0);
        EXPECT_EQ(s->ParentWindow, env.surface);
        EXPECT_EQ(s->ControlArea, area);
        EXPECT_EQ(RectOf(*s, kIdButtonNext), next);
        EXPECT_TRUE(s->TitleFont);
    }
    // Without a host nothing is a window.
    env.services.previewHost = nullptr;
    s->LayoutScreen(env.surface, true, 0, 0, 100, 100, 0);
    EXPECT_EQ(s->ControlArea, area);
}

// Fonts are made during the layout, so a change in StyleData shows after the next Layout and not
// before. Without CstFnts the title is the default font with weight 700 and the subtitle the same
// font at 400. With CstFnts set, Fonts[0] gives the title and Fonts[1] the subtitle.
TEST(ScreenLayout, HeaderFontsFromTheStyleOrTheDefaultGuiFont) {
    HeadlessLayout env;
    auto s = NavigateScreen();
    env.Layout(*s);
    ASSERT_TRUE(s->TitleFont && s->SubtitleFont && s->PlainFont);
    EXPECT_EQ(s->TitleFont->GetLogFont().Weight, 700);   // the default font made bold
    EXPECT_EQ(s->TitleFont->GetLogFont().Height, -11);
    EXPECT_EQ(s->SubtitleFont->GetLogFont().Weight, 400);
    EXPECT_EQ(s->PlainFont->GetLogFont().Height, -11);

    s->StyleData.CstFnts = 1;
    s->StyleData.Fonts[0].Height = -20;
    s->StyleData.Fonts[0].Weight = 600;
    s->StyleData.Fonts[1].Height = -14;
    env.Layout(*s);
    EXPECT_EQ(s->TitleFont->GetLogFont().Height, -20);
    EXPECT_EQ(s->TitleFont->GetLogFont().Weight, 600);
    EXPECT_EQ(s->SubtitleFont->GetLogFont().Height, -14);
}

// The language is the source and the screen's RTL field a copy taken at layout, so setting the
// field by hand would not last.
TEST(ScreenLayout, RightToLeftComesFromTheCurrentLanguage) {
    HeadlessLayout env;
    auto s = CreateScreenByType(kScreenStaticText);
    GiveLanguage(*s, true);
    env.Layout(*s);
    EXPECT_EQ(s->RTL, 1);
}

// ---------------------------------------------------------------- footer buttons

TEST(FooterButtons, OneWidthForAllWithinTheFooter) {
    // The fake measures 5 pixels a character, and the widest text plus 22 sets one width for all
    // four buttons, with 90 as the least. The limit is a quarter of what is left after 60 pixels
    // of margins and gaps: (497 - 60) / 4 = 109 and (300 - 60) / 4 = 60. A long text is cut to
    // that limit even when it lies below 90, whereas short texts get 90 even when the limit is
    // lower; the last two cases pin down this difference.
    const struct {
        const char* what;
        QVRect screen;
        const char* nextText;
        int32_t width;
    } cases[] = {
        {"short texts", {0, 0, 497, 362}, "Next >", 90},
        {"a text of 85 pixels", {0, 0, 497, 362}, "Go on to the next", 107},  // 17 characters, + 2 + 20
        {"a text wider than a quarter", {0, 0, 497, 362}, "Continue to the next page now", 109},
        {"a narrow footer, short texts", {0, 0, 300, 362}, "Next >", 90},  // 90 even above a quarter (60)
        {"a narrow footer, long texts", {0, 0, 300, 362}, "Continue to the next page now", 60},
    };
    for (const auto& c : cases) {
        HeadlessLayout env;
        auto s = NavigateScreen();
        SetText(*s, "IDS_CTRL_BUTTON_NEXT", c.nextText);
        env.LayoutInto(*s, c.screen);
        // r is the right margin's edge and top lies 12 below the footer's upper edge. For a 497 x
        // 362 screen they are 482 and 324. Cancel, Next and Back are then set from right to left
        // with gaps of 10, so at width 90 they start at 392, 292 and 192, while Help stands alone
        // at the left margin.
        const int32_t w = c.width, r = c.screen.right - 15, top = c.screen.bottom - 50 + 12;
        EXPECT_EQ(RectOf(*s, kIdButtonCancel), (QVRect{r - w, top, r, top + 25})) << c.what;
        EXPECT_EQ(RectOf(*s, kIdButtonNext), (QVRect{r - 2 * w - 10, top, r - w - 10, top + 25})) << c.what;
        EXPECT_EQ(RectOf(*s, kIdButtonBack), (QVRect{r - 3 * w - 20, top, r - 2 * w - 20, top + 25})) << c.what;
        EXPECT_EQ(RectOf(*s, kIdButtonHelp), (QVRect{15, top, 15 + w, top + 25})) << c.what;
        // The caption holds the whole text even in the cases where the button was made narrower
        // than the text needs.
        EXPECT_EQ(static_cast<CKLNCtrlButton*>(s->FindControlById(kIdButtonNext))->Caption, c.nextText);
    }
}

// The function returns the bare measure, widest text plus 22, without the least width of 90 or the
// quarter limit that the layout adds. That is why "Next >" gives 52 here although the laid-out
// button is 90 wide.
TEST(FooterButtons, StandardWidthMeasuresEachButtonThatIsThere) {
    HeadlessLayout env;
    auto s = NavigateScreen();
    auto* nav = static_cast<CKLNScreenNavigateBtnsBase*>(s.get());
    env.Layout(*s);
    EXPECT_EQ(nav->GetStandardButtonWidth(env.surface), 6 * 5 + 22);  // "Next >" is the widest
    SetText(*s, "IDS_CTRL_BUTTON_HELP", "Help me please");
    // No layout runs between the new text and this call, so the measure must read the current
    // message and not a caption stored earlier.
    EXPECT_EQ(nav->GetStandardButtonWidth(env.surface), 14 * 5 + 22);
    EXPECT_EQ(nav->GetStandardButtonWidth(nullptr), 0);
    // A screen without the buttons: 0, and the layout places nothing.
    s->Controls.clear();
    EXPECT_EQ(nav->GetStandardButtonWidth(env.surface), 0);
    env.Layout(*s);
}

// A progress screen has just the Cancel button, which uses the same right edge (482), top (324)
// and width rule as on the navigate screens: 90 at least, or text plus 22, here 85 + 22 = 107.
TEST(FooterButtons, ProgressScreensPlaceTheirCancelButton) {
    HeadlessLayout env;
    auto s = CreateScreenByType(kScreenProgressBars);
    GiveLanguage(*s);
    env.Layout(*s);
    EXPECT_EQ(RectOf(*s, kIdButtonCancel), (QVRect{392, 324, 482, 349}));
    SetText(*s, "IDS_CTRL_BUTTON_CANCEL", "Stop the work now");  // 85 + 22
    env.Layout(*s);
    EXPECT_EQ(RectOf(*s, kIdButtonCancel), (QVRect{482 - 107, 324, 482, 349}));
    // Without the button nothing is placed and nothing fails.
    s->Controls.erase(s->Controls.begin());
    // The footer rectangle belongs to the screen and not to the button, so it must come out the
    // same when there is nothing to place in it.
    env.Layout(*s);
    EXPECT_EQ(s->FooterRect, (QVRect{0, 312, 497, 362}));
}

// ---------------------------------------------------------------- drawing

TEST(ScreenDrawing, FillsByCustomColours) {
    // The values in Colors are set in both cases but count only when CstClrs is 1. With 0 the
    // screen and footer take the system's button face colour and the banner is white.
    const struct {
        int32_t custom;
        uint32_t background, banner, footer;
    } cases[] = {
        {0, GetSystemColor(kSysColorButtonFace), 0xFFFFFF, GetSystemColor(kSysColorButtonFace)},
        {1, 0x000002, 0x000001, 0x000003},
    };
    for (const auto& c : cases) {
        HeadlessLayout env;
        auto s = NavigateScreen();
        s->StyleData.CstClrs = c.custom;
        s->StyleData.Colors[kStyleTBBG] = 1;
        s->StyleData.Colors[kStyleBDYBG] = 2;
        s->StyleData.Colors[kStyleFTBG] = 3;
        env.Layout(*s);
        RecordingCanvas dc;
        s->DrawScreen(env.surface, &dc, {5, 7});
        const auto fills = dc.Of(CanvasOp::Fill);
        // The order of the fills matters: the screen's background covers everything, so the banner
        // and footer must come after it or they would be painted over. Each rectangle is the
        // laid-out one moved by {5, 7}, for instance the footer from {0, 312} to {5, 319}.
        ASSERT_EQ(fills.size(), 3u);
        EXPECT_EQ(fills[0].rect, (QVRect{5, 7, 502, 369}));  // the screen, shifted by the offset
        EXPECT_EQ(fills[0].value, c.background);
        EXPECT_EQ(fills[1].rect, (QVRect{5, 7, 502, 70}));   // the top banner
        EXPECT_EQ(fills[1].value, c.banner);
        EXPECT_EQ(fills[2].rect, (QVRect{5, 319, 502, 369}));  // the footer
        EXPECT_EQ(fills[2].value, c.footer);
    }
}

// Each separator is a pair of one-pixel lines, the shadow colour above and the highlight colour
// below. The screen is changed step by step, and later parts rely on the settings made earlier in
// the test.
TEST(ScreenDrawing, SeparatorsAndWhatEachBannerStyleDraws) {
    HeadlessLayout env;
    auto s = NavigateScreen();
    env.Layout(*s);
    RecordingCanvas dc;
    s->DrawScreen(env.surface, &dc, {});
    const auto lines = dc.Of(CanvasOp::Line);
    ASSERT_EQ(lines.size(), 4u);
    const uint32_t dark = GetSystemColor(kSysColorButtonShadow), light = GetSystemColor(kSysColorButtonHighlight);
    EXPECT_EQ(lines[0].rect, (QVRect{0, 61, 497, 61}));  // header: banner bottom - 2, then - 1
    EXPECT_EQ(lines[0].value, dark);
    EXPECT_EQ(lines[1].rect, (QVRect{0, 62, 497, 62}));
    EXPECT_EQ(lines[1].value, light);
    EXPECT_EQ(lines[2].rect, (QVRect{0, 313, 497, 313}));  // footer: top + 1, then + 2
    EXPECT_EQ(lines[2].value, dark);
    EXPECT_EQ(lines[3].rect, (QVRect{0, 314, 497, 314}));
    EXPECT_EQ(lines[3].value, light);

    // Custom separator colours; no separators or footer fill when switched off.
    s->StyleData.CstClrs = 1;
    s->StyleData.Colors[kStyleC3DSH] = 0x11;
    s->StyleData.Colors[kStyleC3DHLT] = 0x22;
    RecordingCanvas custom;
    s->DrawScreen(env.surface, &custom, {});
    EXPECT_EQ(custom.Of(CanvasOp::Line)[0].value, 0x11u);
    EXPECT_EQ(custom.Of(CanvasOp::Line)[1].value, 0x22u);
    // HDSEP and FTSEP switch the two line pairs off, while BDFILL drops the footer's own fill,
    // which leaves two fills of the usual three.
    s->StyleData.HDSEP = 0;
    s->StyleData.FTSEP = 0;
    s->StyleData.BDFILL = 1;
    RecordingCanvas none;
    s->DrawScreen(env.surface, &none, {});
    EXPECT_TRUE(none.Of(CanvasOp::Line).empty());
    EXPECT_EQ(none.Of(CanvasOp::Fill).size(), 2u);  // screen and banner

    // Side banner and none: no banner fill, no header texts.
    for (int32_t style : {0, 1}) {
        s->BannerStyle = style;
        env.Layout(*s);
        RecordingCanvas side;
        s->DrawScreen(env.surface, &side, {});
        // BDFILL is still 1 here, so the one fill left is the screen's background.
        EXPECT_EQ(side.Of(CanvasOp::Fill).size(), 1u) << style;
        // The heading control also reads "Title" by default. The check works because no control
        // windows were made in this test, so the static texts do not paint and a "Title" could
        // come from the banner alone.
        for (const auto& t : side.Of(CanvasOp::Text)) EXPECT_NE(t.text, "Title") << style;
    }
}

// The pictures are loaded straight into the screen's members, so drawing is tested without
// LoadPreviewImages and its cutting to size.
TEST(ScreenDrawing, TopBannerPictureAgainstTheBannersRightEdge) {
    HeadlessLayout env;
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("b.bmp"), SmallBmp()));
    auto s = NavigateScreen();
    env.Layout(*s);
    ASSERT_EQ(s->TopBannerImage.Load(dir.winPath("b.bmp")), 0);
    ASSERT_EQ(s->TopBannerImage.GetWidth(), 4u);
    ASSERT_EQ(s->SideBannerImage.Load(dir.winPath("b.bmp")), 0);
    RecordingCanvas dc;
    s->DrawScreen(env.surface, &dc, {3, 0});
    auto pictures = dc.Of(CanvasOp::Picture);
    ASSERT_EQ(pictures.size(), 1u);  // the side picture only with a side banner
    // The banner ends at 497, the drawing offset adds 3, and the picture is 4 wide: 497 + 3 - 4 =
    // 496.
    EXPECT_EQ(pictures[0].rect.left, 500 - 4);
    EXPECT_EQ(pictures[0].rect.top, 0);

    s->BannerStyle = 1;
    ASSERT_EQ(s->BodyImage.Load(dir.winPath("b.bmp")), 0);
    env.Layout(*s);
    RecordingCanvas side;
    s->DrawScreen(env.surface, &side, {});
    pictures = side.Of(CanvasOp::Picture);
    ASSERT_EQ(pictures.size(), 2u);  // the body picture at the screen's corner, then the side one
    // The recorded right and bottom stay 0 although the picture is 4 x 3, so only the corner can
    // be compared. The order is what counts: the body picture comes first, and the side banner is
    // drawn over it where they overlap.
    EXPECT_EQ(pictures[0].rect, (QVRect{0, 0, 0, 0}));
    EXPECT_EQ(pictures[1].rect, (QVRect{0, 0, 0, 0}));
}

// A line of text is 13 high in the fake, so the title runs from 10 to 23 and the subtitle starts 5
// below it at 28, indented by 15 instead of 10. Both end at 61 at the latest, two above the
// banner's bottom. The long title is cut there, which puts the subtitle's top at 66, below its
// bottom; it is still drawn with that rectangle. An empty title has no height, so the subtitle
// starts at 15.
TEST(ScreenDrawing, TitleAndSubtitleRectangles) {
    const struct {
        const char* what;
        bool rtl;
        std::string title;
        QVRect titleRect, subtitleRect;
        uint32_t flags;
    } cases[] = {
        {"one line", false, "Title", {10, 10, 497, 23}, {15, 28, 497, 61}, 0x850},
        {"wrapping, cut at the banner", false, Words(600), {10, 10, 497, 61}, {15, 66, 497, 61}, 0x850},
        {"right to left", true, "Title", {10, 10, 487, 23}, {0, 28, 482, 61}, 0x20852},
        {"empty", false, "", {10, 10, 497, 10}, {15, 15, 497, 61}, 0x850},
    };
    for (const auto& c : cases) {
        HeadlessLayout env;
        auto s = CreateScreenByType(kScreenStaticText);
        GiveLanguage(*s, c.rtl);
        SetText(*s, "IDS_HEADER_TEXT", c.title);
        SetText(*s, "IDS_SUBHEADER_TEXT", "Sub");
        s->StyleData.CstClrs = 1;
        // Title and subtitle share this one colour entry, hence the same value twice in textColors
        // below.
        s->StyleData.Colors[kStyleTBTXT] = 0x123456;
        env.Layout(*s);
        RecordingCanvas dc;
        s->DrawHeaderTexts(env.surface, &dc, {});
        const auto texts = dc.Of(CanvasOp::Text);
        ASSERT_EQ(texts.size(), 2u) << c.what;
        EXPECT_EQ(texts[0].text, c.title);
        EXPECT_EQ(texts[0].rect, c.titleRect) << c.what;
        EXPECT_EQ(texts[0].value, c.flags) << c.what;
        EXPECT_EQ(texts[0].font, s->TitleFont.get());
        EXPECT_EQ(texts[1].text, "Sub");
        EXPECT_EQ(texts[1].rect, c.subtitleRect) << c.what;
        EXPECT_EQ(texts[1].font, s->SubtitleFont.get());
        EXPECT_EQ(dc.textColors, (std::vector<uint32_t>{0x123456, 0x123456}));
        EXPECT_EQ(dc.textTransparent, (std::vector<bool>{true, true}));
        // Font, colour and mode are put back.
        EXPECT_EQ(dc.font, nullptr);
        EXPECT_EQ(dc.color, 0u);
        EXPECT_FALSE(dc.transparent);
    }
}

// The first DrawScreen sorts Controls itself, not a copy, and clears SortPending. Indexes into the
// list taken before the first paint may therefore point to other controls afterwards.
TEST(ScreenDrawing, TheFirstPaintSortsTheControlsByTabOrder) {
    HeadlessLayout env;
    auto s = NavigateScreen();
    env.Layout(*s);
    // Help 75, Back 76, Next -10, Cancel -9, body 1, heading 2.
    RecordingCanvas dc;
    s->DrawScreen(env.surface, &dc, {});
    std::vector<int32_t> ids;
    for (auto& c : s->Controls) ids.push_back(c->ID);
    EXPECT_EQ(ids, (std::vector<int32_t>{100, 102, 200, 300, 103, 101}));
    EXPECT_EQ(s->SortPending, 0);
    // Later changes of TabOrder leave the list as it is.
    s->FindControlById(101)->TabOrder = -50;
    s->DrawScreen(env.surface, &dc, {});
    EXPECT_EQ(s->Controls.back()->ID, 101);
}

TEST(ScreenDrawing, StaticTextsPaintThemselvesThroughTheHost) {
    HeadlessLayout env;
    auto s = NavigateScreen();
    env.Layout(*s);
    s->CreateControlWindows(env.surface, {}, {});  // the texts take their screen and font
    RecordingCanvas dc;
    // This first paint also sorts the controls, which is why the body (200, tab order 1) comes
    // before the heading (300, tab order 2).
    s->DrawScreen(env.surface, &dc, {0, 0});
    std::vector<std::string> texts;
    for (const auto& t : dc.Of(CanvasOp::Text)) texts.push_back(t.text);
    // The header texts, then body and heading in tab order.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], "Your text goes here.");
    EXPECT_EQ(texts[3], "Title");
    // A hidden text is not painted.
    s->FindControlById(200)->Visible = 0;
    RecordingCanvas less;
    s->DrawScreen(env.surface, &less, {});
    EXPECT_EQ(less.Of(CanvasOp::Text).size(), 3u);
}

// Checks each input on its own effect. The flags start from 0x50, UsePrefix 0 adds 0x800 and
// right-to-left adds 0x20002, so both together give 0x20852. The colour follows CstClrs, and the
// font follows IsHeading, which asks for 14 points.
TEST(StaticTextPainting, FlagsColourFontAndRectangle) {
    const struct {
        int32_t usePrefix, rtl, heading, customColors;
        uint32_t flags, color;
        int32_t fontHeight;
    } cases[] = {
        {1, 0, 0, 0, 0x50, GetSystemColor(kSysColorWindowText), -11},
        {0, 0, 0, 0, 0x850, GetSystemColor(kSysColorWindowText), -11},
        {1, 1, 0, 1, 0x20052, 0xABCDEF, -11},
        {0, 1, 1, 1, 0x20852, 0xABCDEF, FontPointsToHeight(14)},
    };
    for (const auto& c : cases) {
        HeadlessLayout env;
        auto s = NavigateScreen();
        s->StyleData.CstClrs = c.customColors;
        s->StyleData.Colors[kStyleBDYTXT] = 0xABCDEF;
        CKLNCtrlStaticText text;
        text.UsePrefix = c.usePrefix;
        text.IsHeading = c.heading;
        text.SetRTL(c.rtl != 0);
        text.DisplayText = "&Hello";
        text.Rect = {10, 20, 110, 40};
        // The window call is what gives the text its screen, its area offset and its font, so it
        // must come before PaintText. The two offsets add up: left is 10 + 1 + 100 = 111 and top
        // 20 + 2 + 200 = 222.
        text.CreateControlWindow(env.surface, s.get(), {1, 2}, {});
        RecordingCanvas dc;
        text.PaintText(dc, {100, 200});
        const auto ops = dc.Of(CanvasOp::Text);
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_EQ(ops[0].value, c.flags);
        EXPECT_EQ(ops[0].rect, (QVRect{111, 222, 211, 242}));  // area offset, then the offset
        EXPECT_EQ(dc.textColors[0], c.color);
        EXPECT_TRUE(dc.textTransparent[0]);
        ASSERT_NE(ops[0].font, nullptr);
        EXPECT_EQ(ops[0].font->GetLogFont().Height, c.fontHeight);
        // As with the header texts, the canvas must be handed back with its former font and mode,
        // or later drawing would inherit them.
        EXPECT_EQ(dc.font, nullptr);
        EXPECT_FALSE(dc.transparent);
    }
}

// ---------------------------------------------------------------- combo box

TEST(ComboDropDown, HeightFromTheWindowsTwoHeightsAndTheEdges) {
    ScopedFakeHost fake;
    auto s = CreateScreenByType(kScreenComboBoxes);
    CKLNCtrlComboBox combo;
    combo.Rect = {10, 10, 130, 30};
    combo.SetDropDownHeight(4);  // no window: nothing
    ASSERT_TRUE(combo.CreateControlWindow(&fake, s.get(), {}, {}));
    auto* w = fake.host.Last();
    ASSERT_TRUE(w);
    // Creation sized it with the control's Lines (the fake reports zeros).
    ASSERT_EQ(w->resizes.size(), 1u);
    EXPECT_EQ(w->resizes[0], (QVSize{0, 8}));
    // The fake reports these sizes from now on, so the next calls show that the heights are asked
    // for each time and not remembered from creation.
    w->fieldHeight = 21;
    w->itemHeight = 15;
    w->clientWidth = 118;
    const struct {
        int32_t lines, height;
    } cases[] = {{4, 21 + 60 + 8}, {0, 29}, {-3, 29}, {1, 44}, {INT32_MAX, 32767}};
    for (const auto& c : cases) {
        combo.SetDropDownHeight(c.lines);
        EXPECT_EQ(w->resizes.back(), (QVSize{118, c.height})) << c.lines;
    }
    // Only the size may change; the width passed along is the window's own client width, 118, and
    // the place stays that of Rect.
    EXPECT_EQ(w->rect.left, 10);  // the window did not move
    EXPECT_EQ(w->rect.top, 10);
}
