// The image buttons' rules without a window: colour shift, grey pixels,
// picture and caption layout, picture and colour choice per state, the
// themed state, setters' result codes, drop arrows, the embossed look and
// the validation text.
#include "controls/SystemColors.h"
#include "controls/ImageButtonRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ImageButtonColors, ShiftKeepsTheDifferencesAndStopsAtTheEnds) {
    // All three channels move by the same amount, which is cut to the room left in the tightest
    // channel. With (250, 10, 10) and +20 the red has room for 5, so every channel gains 5. A
    // channel already at the end blocks the whole shift, as in the 255, 0, 0 row.
    struct {
        uint32_t colour;
        int shade;
        uint32_t shifted;
    } cases[] = {
        {MakeRgb(250, 10, 10), 20, MakeRgb(255, 15, 15)},
        {MakeRgb(5, 100, 100), -20, MakeRgb(0, 95, 95)},
        {MakeRgb(0, 0, 0), 255, MakeRgb(255, 255, 255)},
        {MakeRgb(255, 255, 255), -255, MakeRgb(0, 0, 0)},
        {MakeRgb(255, 0, 0), 10, MakeRgb(255, 0, 0)},  // already at the top
        {MakeRgb(0, 128, 255), -1, MakeRgb(0, 128, 255)},
        {MakeRgb(10, 20, 30), 0, MakeRgb(10, 20, 30)},
        {MakeRgb(10, 20, 30), 100, MakeRgb(110, 120, 130)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shade);
        EXPECT_EQ(ShiftColor(c.colour, c.shade), c.shifted);
    }
}

TEST(ImageButtonColors, OffsetColorCodesAndDefaults) {
    CImageButtonFields f;
    // A new object holds button face at the even indexes and button text at the odd ones.
    for (int i = 0; i < kBtnMaxColors; ++i) {
        uint32_t c = 1;
        EXPECT_EQ(f.GetColor(i, &c), kBtnOk);
        EXPECT_EQ(c, GetSystemColor(i % 2 ? kSysColorButtonText : kSysColorButtonFace)) << i;
    }
    // The 7 is a marker: a rejected index must leave the caller's variable untouched.
    uint32_t out = 7;
    EXPECT_EQ(f.GetColor(6, &out), kBtnInvalidIndex);
    EXPECT_EQ(out, 7u);
    EXPECT_EQ(f.SetColor(6, 0), kBtnInvalidIndex);
    EXPECT_EQ(f.SetColor(-1, 0), kBtnInvalidIndex);
    EXPECT_EQ(f.OffsetColor(6, 10), kBtnInvalidIndex);
    // The shade may run from -255 to 255, so 256 and -256 are the first values refused on either
    // side.
    EXPECT_EQ(f.OffsetColor(0, 256), kBtnBadParam);
    EXPECT_EQ(f.OffsetColor(0, -256), kBtnBadParam);
    EXPECT_EQ(f.SetColor(2, MakeRgb(250, 10, 10)), kBtnOk);
    EXPECT_EQ(f.OffsetColor(2, 20), kBtnOk);
    EXPECT_EQ(f.m_crColors[2], MakeRgb(255, 15, 15));
    EXPECT_EQ(f.OffsetColor(2, 255), kBtnOk);  // the ends of the range are accepted
    // Index 2 is even, so it returns to the button face colour and both earlier shifts are gone.
    f.SetDefaultColors();
    EXPECT_EQ(f.m_crColors[2], MakeRgb(0xD4, 0xD0, 0xC8));
}

TEST(ImageButtonColors, GreyOfAPixelKeepsPureBlack) {
    // The grey is 0.299 R + 0.587 G + 0.114 B with the fraction cut off, not rounded: 100, 150,
    // 200 gives 29.9 + 88.05 + 22.8 = 140.75, hence 140. White has to stay 255, so the weighted
    // sum must not fall just short of it before the cut.
    struct {
        uint32_t in, out;
    } cases[] = {
        {MakeRgb(0, 0, 0), MakeRgb(0, 0, 0)},
        {MakeRgb(255, 255, 255), MakeRgb(255, 255, 255)},
        {MakeRgb(255, 0, 0), MakeRgb(76, 76, 76)},    // 76.245
        {MakeRgb(0, 255, 0), MakeRgb(149, 149, 149)},  // 149.685
        {MakeRgb(0, 0, 255), MakeRgb(29, 29, 29)},     // 29.07
        {MakeRgb(1, 0, 0), MakeRgb(0, 0, 0)},          // not pure black, grey 0
        {MakeRgb(100, 150, 200), MakeRgb(140, 140, 140)},  // 140.75
    };
    for (const auto& c : cases) EXPECT_EQ(GrayPixel(c.in), c.out) << std::hex << c.in;
}

TEST(ImageButtonSetters, ResultCodesAndUnchangedFields) {
    CImageButtonFields f;
    // A refused value returns its error code and leaves the field as it was, which the reads after
    // each refusal confirm.
    EXPECT_EQ(f.SetAlign(4), kBtnInvalidAlign);
    EXPECT_EQ(f.m_byAlign, 0);
    EXPECT_EQ(f.SetAlign(3), kBtnOk);
    EXPECT_EQ(f.m_byAlign, 3);
    // The style selects how far a pressed picture moves: style 1 is (0, 2) and style 0 is (1, 1).
    EXPECT_EQ(f.SetPressedStyle(1), kBtnOk);
    EXPECT_EQ(f.m_ptPressedOffsetX, 0);
    EXPECT_EQ(f.m_ptPressedOffsetY, 2);
    EXPECT_EQ(f.SetPressedStyle(2), kBtnInvalidPressedStyle);
    EXPECT_EQ(f.m_ptPressedOffsetY, 2);
    EXPECT_EQ(f.SetPressedStyle(0), kBtnOk);
    EXPECT_EQ(f.m_ptPressedOffsetX, 1);
    EXPECT_EQ(f.m_ptPressedOffsetY, 1);
    // SetCheck works only in check-box mode and always answers 0.
    EXPECT_EQ(f.SetCheck(true), kBtnOk);
    EXPECT_FALSE(f.GetCheck());
    f.m_bIsCheckBox = true;
    EXPECT_EQ(f.SetCheck(true), kBtnOk);
    EXPECT_TRUE(f.GetCheck());
}

TEST(ImageButtonSetters, UrlKeepsAtMost259Bytes) {
    CImageButtonFields f;
    // 20 + 300 characters, well past the limit. The 259 bytes kept leave element 259 for the
    // terminating zero.
    const std::string longUrl = "https://example.org/" + std::string(300, 'a');
    f.SetURL(longUrl.c_str());
    EXPECT_EQ(f.GetURL(), longUrl.substr(0, 259));
    EXPECT_EQ(f.m_szURL[259], '\0');
    // The terminator of "x" sits at element 1. Without clearing, element 2 would still hold a "t"
    // of the long address.
    f.SetURL("x");
    EXPECT_EQ(f.GetURL(), "x");
    EXPECT_EQ(f.m_szURL[2], '\0');  // the field is cleared first
    f.SetURL(nullptr);
    EXPECT_EQ(f.GetURL(), "");
}

TEST(ImageButtonKinds, TemplateStyleGivesTheKind) {
    // Subclass splits the style in two. The type bits are recorded in the fields and replaced by
    // kBsOwnerDraw in the returned style, while the remaining bits must come back unchanged; the
    // rows with 0x50010000 check that part. A default push button is stored as type 0 and
    // remembered through m_bIsDefault instead.
    struct {
        uint32_t style;
        uint32_t type;
        bool checkBox, isDefault;
    } cases[] = {
        {kBsPushButton, 0, false, false},
        {kBsDefPushButton, 0, false, true},
        {kBsCheckBox, 2, true, false},
        {kBsAutoCheckBox, 3, true, false},
        {0x50010000u | kBsAutoCheckBox, 3, true, false},
        {0x50010000u | kBsDefPushButton, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        CImageButtonFields f;
        const uint32_t owner = f.Subclass(c.style);
        EXPECT_EQ(f.m_nTypeStyle, c.type);
        EXPECT_EQ(f.m_bIsCheckBox, c.checkBox);
        EXPECT_EQ(f.m_bIsDefault, c.isDefault);
        EXPECT_EQ(owner & kBsTypeMask, kBsOwnerDraw);
        EXPECT_EQ(owner & ~kBsTypeMask, c.style & ~kBsTypeMask);
    }
}

TEST(ImageButtonKinds, SetStyleSetCheckAndDialogCode) {
    CImageButtonFields f;
    // The flag for default or non-default is added to the code passed in, so 0x2000 survives.
    EXPECT_EQ(f.DialogCode(0x2000), 0x2000u | kDlgcUndefPushButton);
    // Whatever type is asked for, the returned style stays owner-drawn; otherwise the button would
    // lose its own painting. Of the requested type only the default flag is taken over, and only
    // from the two push button types.
    EXPECT_EQ(f.OnSetStyle(kBsDefPushButton), kBsOwnerDraw);
    EXPECT_TRUE(f.m_bIsDefault);
    EXPECT_EQ(f.DialogCode(0), kDlgcDefPushButton);
    EXPECT_EQ(f.OnSetStyle(0x10000 | kBsCheckBox), 0x10000u | kBsOwnerDraw);  // other types leave the flag
    EXPECT_TRUE(f.m_bIsDefault);
    f.OnSetStyle(kBsPushButton);
    EXPECT_FALSE(f.m_bIsDefault);

    f.OnSetCheck(1);  // push mode: no checked state
    EXPECT_FALSE(f.GetCheck());
    f.m_bIsCheckBox = true;
    // The rows run in order on one object, so each starts from the state the row before left. 0
    // and 1 set the state directly; the expected results for the other values fit a toggle: 2
    // checks after 0, 3 unchecks after 2, and -1 unchecks after 1.
    struct {
        uintptr_t param;
        bool checked;
    } checks[] = {{1, true}, {0, false}, {2, true}, {3, false}, {1, true}, {uintptr_t(-1), false}};
    for (const auto& c : checks) {
        f.OnSetCheck(c.param);
        EXPECT_EQ(f.GetCheck(), c.checked) << c.param;
    }
}

TEST(ImageButtonState, PressedPictureAndColoursPerState) {
    // Colours come in pairs of background and text: 0/1 while hot or pressed, 4/5 with focus, 2/3
    // otherwise. Push mode counts selection or an open menu as pressed; check-box mode counts
    // selection or the checked state. Being hot switches the picture to entry 0 in push mode only,
    // though it changes the colours in both modes.
    struct {
        bool checkBox, checked, hot, selected, menu, focused;
        bool pressed;
        int entry;  // with a second picture
        int bk;
        int fg;
    } cases[] = {
        // push mode
        {false, false, false, false, false, false, false, 1, 2, 3},
        {false, false, true, false, false, false, false, 0, 0, 1},
        {false, false, false, true, false, false, true, 0, 0, 1},
        {false, false, false, false, true, false, true, 0, 0, 1},
        {false, false, false, false, false, true, false, 1, 4, 5},
        {false, true, false, false, false, false, false, 1, 2, 3},  // checked means nothing
        // check-box mode
        {true, false, false, false, false, false, false, 1, 2, 3},
        {true, true, false, false, false, false, true, 0, 0, 1},
        {true, false, true, false, false, false, false, 1, 0, 1},  // hot, but entry 2
        {true, false, false, true, false, false, true, 0, 0, 1},
        {true, false, false, false, true, false, false, 1, 2, 3},  // the menu does not press it
        {true, false, false, false, false, true, false, 1, 4, 5},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        CImageButtonFields f;
        f.m_bIsCheckBox = c.checkBox;
        f.m_bChecked = c.checked;
        f.m_bMouseOnButton = c.hot;
        const bool pressed = f.IsDrawnPressed(c.selected, c.menu);
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(f.PictureEntry(true, pressed), c.entry);
        // With a single picture there is nothing to choose, so the entry is 0 in every state.
        EXPECT_EQ(f.PictureEntry(false, pressed), 0);
        EXPECT_EQ(f.BackgroundColorIndex(pressed, c.focused), c.bk);
        EXPECT_EQ(f.TextColorIndexes(pressed, c.focused), std::make_pair(c.fg, c.bk));
    }
}

TEST(ImageButtonLayout, PictureAndCaptionForEachAlignment) {
    const BtnRect item{0, 0, 100, 40};
    // A 16x16 picture in a 100x40 item. Centring gives (100 - 16) / 2 = 42 and (40 - 16) / 2 = 12.
    // Beside a caption the picture keeps a margin instead: 6 on the left, 3 at the top, and 3 on
    // the right, where 100 - 3 - 16 = 81. Pressing moves the picture by the pressed offset but
    // never the caption area, and in check-box mode it moves neither.
    struct {
        int align;
        bool caption, pressed, checkBox;
        BtnRect picture, text;
    } cases[] = {
        // left of the caption
        {0, false, false, false, {42, 12, 58, 28}, {0, 0, 100, 40}},
        {0, true, false, false, {6, 12, 22, 28}, {22, 0, 100, 40}},
        {0, true, true, false, {7, 13, 23, 29}, {22, 0, 100, 40}},
        {0, true, true, true, {6, 12, 22, 28}, {22, 0, 100, 40}},
        // above it
        {1, false, false, false, {42, 12, 58, 28}, {0, 0, 100, 40}},
        {1, true, false, false, {42, 3, 58, 19}, {0, 16, 100, 40}},
        {1, true, true, false, {43, 4, 59, 20}, {0, 16, 100, 40}},
        // right of it; without caption centred at the top edge
        {2, false, false, false, {42, 0, 58, 16}, {0, 0, 100, 40}},
        {2, false, true, false, {43, 1, 59, 17}, {0, 0, 100, 40}},
        {2, true, false, false, {81, 12, 97, 28}, {3, 0, 81, 40}},
        {2, true, true, true, {81, 12, 97, 28}, {3, 0, 81, 40}},
        // overlapping
        {3, true, false, false, {0, 0, 16, 16}, {0, 0, 100, 40}},
        {3, false, true, false, {1, 1, 17, 17}, {0, 0, 100, 40}},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        CImageButtonFields f;
        f.m_bIsCheckBox = c.checkBox;
        ASSERT_EQ(f.SetAlign(c.align), kBtnOk);
        // The caption rectangle goes in as the whole item and is narrowed in place. For the
        // picture above the caption its top becomes 16, the picture height alone, although the
        // picture itself ends at 19.
        BtnRect text = item;
        EXPECT_EQ(f.PrepareImageRect(c.caption, item, text, 16, 16, c.pressed, item), c.picture);
        EXPECT_EQ(text, c.text);
    }
}

TEST(ImageButtonLayout, OddSpacesCentreByIntegerHalvesAndPressedStyleOne) {
    CImageButtonFields f;
    ASSERT_EQ(f.SetPressedStyle(1), kBtnOk);
    BtnRect text{0, 0, 25, 25};
    // The spare 15 pixels halve to 7, not 8, on both axes. Pressed style 1 then adds 2 downwards
    // only, giving 7 and 9.
    EXPECT_EQ(f.PrepareImageRect(false, {0, 0, 25, 25}, text, 10, 10, true, {0, 0, 25, 25}),
              (BtnRect{7, 9, 17, 19}));
}

TEST(ImageButtonLayout, CaptionCentredAndPressedOffset) {
    CImageButtonFields f;
    const BtnRect caption{22, 0, 100, 40};
    // Centred within the caption area, not the item: 22 + (78 - 30) / 2 = 46 across and (40 - 13)
    // / 2 = 13 down. A new object already has the pressed offset (1, 1).
    EXPECT_EQ(f.CaptionDrawRect(caption, 30, 13, false), (BtnRect{46, 13, 76, 26}));
    EXPECT_EQ(f.CaptionDrawRect(caption, 30, 13, true), (BtnRect{47, 14, 77, 27}));
    f.m_bIsCheckBox = true;
    EXPECT_EQ(f.CaptionDrawRect(caption, 30, 13, true), (BtnRect{46, 13, 76, 26}));
}

TEST(ImageButtonLayout, CaptionWrapsAtBlanks) {
    // Ten units a character make widths easy to check: "Open the" is 80 and fits in 90, while the
    // full text is 130. A line exactly as wide as the limit still fits, a word that is too wide
    // stays whole on its own line, and a line break in the text splits at any width.
    auto measure = [](const std::string& s) { return int(s.size()) * 10; };
    using V = std::vector<std::string>;
    EXPECT_EQ(WrapCaptionLines("Open the file", 90, measure), (V{"Open the", "file"}));
    EXPECT_EQ(WrapCaptionLines("Open the file", 130, measure), (V{"Open the file"}));
    EXPECT_EQ(WrapCaptionLines("Extraordinary x", 50, measure), (V{"Extraordinary", "x"}));
    EXPECT_EQ(WrapCaptionLines("a\r\nb", 500, measure), (V{"a", "b"}));
}

TEST(ThemedButton, StateForEachCombination) {
    // default, toolbar, border, hot, pressed, disabled, focused -> state
    struct {
        bool def, toolbar, border, hot, pressed, disabled, focused;
        int state;
    } cases[] = {
        {false, false, false, false, false, false, false, 1},
        {true, false, false, false, false, false, false, 5},
        {true, true, false, false, false, false, false, 1},
        {true, true, true, false, false, false, false, 5},
        {false, false, false, true, false, false, false, 2},
        {true, false, false, true, false, false, false, 2},
        {false, false, false, true, true, false, false, 3},
        {false, false, false, false, true, false, false, 3},
        {false, false, false, true, true, true, false, 4},
        {false, false, false, false, false, false, true, 5},
        {false, false, false, true, false, false, true, 2},
        {false, false, false, false, true, false, true, 5},
        {false, false, false, false, false, true, true, 5},
        {false, false, false, true, true, false, true, 3},
    };
    int row = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(ThemedButtonState(c.def, c.toolbar, c.border, c.hot, c.pressed, c.disabled, c.focused), c.state)
            << "row " << row;
        ++row;
    }
}

TEST(DropArrow, RunsInTheZoneBothDirectionsAndPressed) {
    const BtnRect item{0, 0, 80, 24};
    using R = std::vector<ArrowRun>;
    // Down: area 65..80 x 5..19, middle 12.
    EXPECT_EQ(DropArrowRuns(item, 15, true, false),
              (R{{65, 10, 9}, {66, 11, 7}, {67, 12, 5}, {68, 13, 3}, {69, 14, 1}}));
    EXPECT_EQ(DropArrowRuns(item, 15, true, true),
              (R{{66, 11, 9}, {67, 12, 7}, {68, 13, 5}, {69, 14, 3}, {70, 15, 1}}));
    // Right: area 70..75 x 5..19, middle 12, lines from 8.
    const R right = DropArrowRuns(item, 15, false, false);
    // Must stop the test on a wrong size, because the loop below indexes nine runs.
    ASSERT_EQ(right.size(), 9u);
    const int lengths[9] = {1, 2, 3, 4, 5, 4, 3, 2, 1};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(right[k], (ArrowRun{70, 8 + k, lengths[k]})) << k;
    EXPECT_EQ(DropArrowRuns(item, 15, false, true)[0], (ArrowRun{71, 9, 1}));
}

TEST(DropArrow, SampleButtonRuns) {
    const BtnRect item{0, 0, 60, 23};
    using R = std::vector<ArrowRun>;
    // Down: area 45..60 x 5..18 (height 13): rows from 9.
    EXPECT_EQ(SampleArrowRuns(item, true, false),
              (R{{45, 9, 9}, {46, 10, 7}, {47, 11, 5}, {48, 12, 3}, {49, 13, 1}}));
    EXPECT_EQ(SampleArrowRuns(item, true, true)[0], (ArrowRun{46, 10, 9}));
    // Right: area 50..55 x 5..18: rows from 7.
    const R right = SampleArrowRuns(item, false, false);
    ASSERT_EQ(right.size(), 9u);
    const int lengths[9] = {1, 2, 3, 4, 5, 4, 3, 2, 1};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(right[k], (ArrowRun{50, 7 + k, lengths[k]})) << k;
}

TEST(DisabledLook, InkIsEmbossed) {
    // A 2x2 picture with ink at top-left and bottom-right.
    const std::vector<uint8_t> ink{1, 0, 0, 1};
    // The result is one pixel larger each way, since every ink pixel leaves a shadow in place and
    // a highlight one step right and down. At (1,1) the highlight of the first pixel meets the
    // shadow of the second, and the shadow wins.
    const std::vector<uint8_t> out = EmbossInk(ink, 2, 2);
    const std::vector<uint8_t> expected{
        kEmbossShadow, kEmbossNone,   kEmbossNone,       //
        kEmbossNone,   kEmbossShadow, kEmbossNone,       // (1,1): shadow over highlight
        kEmbossNone,   kEmbossNone,   kEmbossHighlight,  //
    };
    EXPECT_EQ(out, expected);
}

TEST(ValidationErrors, OneAndThreeErrors) {
    // No errors give no heading either, so callers can test for an empty text. One error uses the
    // singular heading and more use the plural.
    EXPECT_EQ(FormatValidationErrors({}), "");
    EXPECT_EQ(FormatValidationErrors({{"Name", "Required."}}),
              "The following data validation error occurred:\n\nField: Name\nError: Required.\n\n");
    EXPECT_EQ(FormatValidationErrors({{"A", "a1"}, {"B", "b1"}, {"C", "c1"}}),
              "The following data validation errors occurred:\n\n"
              "Field: A\nError: a1\n\nField: B\nError: b1\n\nField: C\nError: c1\n\n");
}

} // namespace
