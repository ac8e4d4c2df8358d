/*
 * Checks the conversions between a grid item's stored value and its text: limited numbers, colours
 * as hex or as decimal triples, and font heights as point sizes. Each test runs a table of inputs
 * through free functions that share no state.
 */
#include "controls/GridItemValues.h"

#include <gtest/gtest.h>

namespace {

TEST(GridItemValues, NumberLimits) {
    // minimum, maximum, number, clamped, spin +1, spin -1
    struct { int32_t min, max, n, clamped, up, down; } cases[] = {
        {1, 10, 10, 10, 10, 9},   {1, 10, 1, 1, 2, 1},     {1, 10, 50, 10, 10, 10},
        {0, 0, -7, -7, -6, -8},   {5, 0, 3, 5, 5, 5},      {5, 0, 900, 900, 901, 899},  // minimum only
        {0, 10, -40, -40, -39, -41}, {0, 10, 11, 10, 10, 10},                               // maximum only
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClampNumber(c.n, c.min, c.max), c.clamped) << c.min << " " << c.max << " " << c.n;
        EXPECT_EQ(SpinNumber(c.n, 1, c.min, c.max), c.up) << c.min << " " << c.max << " " << c.n;
        EXPECT_EQ(SpinNumber(c.n, -1, c.min, c.max), c.down) << c.min << " " << c.max << " " << c.n;
    }
    // Stepping up from the largest value must stay there instead of overflowing.
    EXPECT_EQ(SpinNumber(INT32_MAX, 1, 0, 0), INT32_MAX);
    // Reset brings 0 into the limits, and the maximum has the last word: {5, 3} gives 3.
    struct { int32_t min, max, want; } resets[] = {{0, 0, 0}, {5, 0, 5}, {5, 3, 3}, {-5, 10, 0}, {0, -3, -3}};
    for (const auto& r : resets) EXPECT_EQ(ResetNumber(r.min, r.max), r.want) << r.min << " " << r.max;
}

TEST(GridItemValues, ColorTexts) {
    // Of too many digits the low 24 bits count; the first six of "1FFFFFF" would give red 0x1F.
    struct { const char* text; GridColor want; } cases[] = {
        {"#00ff80", {0, 255, 128}}, {"00FF80", {0, 255, 128}}, {" ## 123456 \t\r\n", {0x12, 0x34, 0x56}},
        {"zz", {0, 0, 0}},          {"", {0, 0, 0}},           {"#FFFFFF", {255, 255, 255}},
        {"1FFFFFF", {255, 255, 255}},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorFromText(c.text), c.want) << c.text;
    EXPECT_EQ(ColorToText(ColorFromText("#00ff80")), "#00FF80");
    EXPECT_EQ(ColorToText({1, 2, 254}), "#0102FE");

    EXPECT_EQ(ColorToTriple({0, 128, 255}), "0; 128; 255");
    struct { const char* text; int32_t r, g, b; } triples[] = {
        {"0; 128; 255", 0, 128, 255}, {"12;34;56", 12, 34, 56}, {"7; x; 9", 7, 0, 9}, {"5", 5, 0, 0}, {"", 0, 0, 0},
    };
    for (const auto& t : triples) {
        // Starting at -1 proves that missing or unreadable parts are written as 0.
        int32_t r = -1, g = -1, b = -1;
        TripleToColor(t.text, r, g, b);
        EXPECT_EQ(std::vector<int32_t>({r, g, b}), std::vector<int32_t>({t.r, t.g, t.b})) << t.text;
    }
}

TEST(GridItemValues, PointSizesAt96Dpi) {
    // Points are -height * 72 / 96, with halves rounded away from zero: -14 gives 10.5, hence 11.
    struct { int32_t height, points; } cases[] = {
        {-16, 12}, {-13, 10}, {-11, 8}, {-15, 11}, {-14, 11}, {16, -12}, {0, 0}, {-96, 72},
    };
    for (const auto& c : cases) EXPECT_EQ(HeightToPoints(c.height), c.points) << c.height;
    EXPECT_EQ(FontValueText("Arial", -16), "Arial; 12pt");
    EXPECT_EQ(MulDiv(3, 1, 2), 2);
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
    // A zero divisor answers -1 instead of dividing.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(TrimDoubleQuotes("\"\"C:\\a b\"\""), "C:\\a b");
    EXPECT_EQ(TrimDoubleQuotes("\"\""), "");
}

} // namespace
