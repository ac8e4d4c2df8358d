// The visual-style binding on a platform without the library: every call
// gives its fallback.
#include "controls/ClassicColors.h"
#include "controls/UxThemeLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(UxThemeLibrary, EveryCallFallsBack) {
    CUxThemeLibrary ux;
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
    UxRect content{1, 2, 3, 4};
    EXPECT_EQ(ux.GetThemeBackgroundContentRect(nullptr, &dc, 1, 1, r, &content), 1);
    EXPECT_EQ(content, (UxRect{1, 2, 3, 4}));
    EXPECT_EQ(ux.DrawThemeParentBackground(nullptr, &dc, r), 1);
    EXPECT_EQ(ux.DrawThemeParentBackground(&window, &dc, r), 1);
    uint32_t colour = 0x123456;
    EXPECT_EQ(ux.GetThemeColor(nullptr, 1, 1, 3803, &colour), kE_FAIL);
    EXPECT_EQ(colour, 0x123456u);
    EXPECT_EQ(ux.Reload(), nullptr);
    EXPECT_EQ(ux.GetModule(), nullptr);
    EXPECT_FALSE(g_xpStyle.IsAppThemed());
}

TEST(UxThemeLibrary, SysColorIsThePlainColourOfTheIndex) {
    CUxThemeLibrary ux;
    struct {
        int index;
        uint32_t colour;
    } cases[] = {
        {kColorWindow, 0xFFFFFF},          {kColorWindowText, 0},
        {kColorHighlight, 0x6A240A},       {kColorHighlightText, 0xFFFFFF},
        {kColorBtnFace, 0xC8D0D4},         {kColorBtnShadow, 0x808080},
        {kColorGrayText, 0x808080},        {kColorBtnText, 0},
        {kColorBtnHighlight, 0xFFFFFF},    {kColor3dDkShadow, 0x404040},
        {kColor3dLight, 0xC8D0D4},         {99, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ux.GetThemeSysColor(nullptr, c.index), c.colour) << c.index;
        EXPECT_EQ(ux.GetThemeSysColor(nullptr, c.index), ClassicSystemColor(c.index));
    }
}

} // namespace
