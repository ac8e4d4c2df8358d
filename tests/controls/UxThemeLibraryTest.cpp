// The visual-style binding on a platform without the library: every call
// gives its fallback.
#include "controls/SystemColors.h"
#include "controls/UxThemeLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(UxThemeLibrary, EveryCallFallsBack) {
    CUxThemeLibrary ux;
    // Only the addresses matter here, as non-null window and device handles.
    int window = 0, dc = 0;
    EXPECT_EQ(ux.GetModule(), nullptr);
    EXPECT_FALSE(ux.IsAppThemed());
    EXPECT_FALSE(ux.IsThemeActive());
    EXPECT_EQ(ux.OpenThemeData(&window, "BUTTON"), nullptr);
    EXPECT_EQ(ux.CloseThemeData(nullptr), kE_FAIL);
    const UxRect r{0, 0, 10, 10};
    EXPECT_EQ(ux.DrawThemeBackground(nullptr, &window, &dc, 1, 1, r, nullptr), kE_FAIL);
    EXPECT_EQ(ux.DrawThemeBackground(nullptr, nullptr, &dc, 1, 1, r, &r), kE_FAIL);
    EXPECT_EQ(ux.DrawThemeText(nullptr, &dc, 1, 1, "abc", 3, 0, 0, r), kE_FAIL);
    // Preset so that the check below shows the output is left alone. This call and
    // DrawThemeParentBackground answer 1 where the other drawing calls give kE_FAIL.
    UxRect content{1, 2, 3, 4};
    EXPECT_EQ(ux.GetThemeBackgroundContentRect(nullptr, &dc, 1, 1, r, &content), 1);
    EXPECT_EQ(content, (UxRect{1, 2, 3, 4}));
    EXPECT_EQ(ux.DrawThemeParentBackground(nullptr, &dc, r), 1);
    EXPECT_EQ(ux.DrawThemeParentBackground(&window, &dc, r), 1);
    // A failing call must not touch its output either, so the preset value has to survive.
    uint32_t colour = 0x123456;
    EXPECT_EQ(ux.GetThemeColor(nullptr, 1, 1, 3803, &colour), kE_FAIL);
    EXPECT_EQ(colour, 0x123456u);
    // A reload that finds no library leaves the object as it was, still without a module.
    EXPECT_EQ(ux.Reload(), nullptr);
    EXPECT_EQ(ux.GetModule(), nullptr);
    EXPECT_FALSE(g_xpStyle.IsAppThemed());
}

TEST(UxThemeLibrary, SysColorIsThePlainColourOfTheIndex) {
    CUxThemeLibrary ux;
    // Index 99 has no colour of its own and gives 0. With no theme handle the result has to equal
    // GetSystemColor for the same index, so drawing code may use either source.
    struct {
        int index;
        uint32_t colour;
    } cases[] = {
        {kSysColorWindow, 0xFFFFFF},          {kSysColorWindowText, 0},
        {kSysColorHighlight, 0x6A240A},       {kSysColorHighlightText, 0xFFFFFF},
        {kSysColorButtonFace, 0xC8D0D4},         {kSysColorButtonShadow, 0x808080},
        {kSysColorGrayText, 0x808080},        {kSysColorButtonText, 0},
        {kSysColorButtonHighlight, 0xFFFFFF},    {kSys3dDarkShadow, 0x404040},
        {kSys3dLight, 0xC8D0D4},         {99, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ux.GetThemeSysColor(nullptr, c.index), c.colour) << c.index;
        EXPECT_EQ(ux.GetThemeSysColor(nullptr, c.index), GetSystemColor(c.index));
    }
}

} // namespace
