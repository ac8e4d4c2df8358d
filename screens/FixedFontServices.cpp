/*
 * Works out text sizes from the font height alone, without measuring real glyphs, so equal input
 * gives equal layout.
 */
#include "screens/FixedFontServices.h"

#include <cstdlib>

namespace {

int32_t AbsHeight(const QXLogFont& font) {
    // |INT32_MIN| does not fit; such a font is as tall as it can be.
    return font.Height == INT32_MIN ? INT32_MAX : std::abs(font.Height);
}

} // namespace

QXLogFont CFixedFontServices::GetDefaultGuiFont() {
    QXLogFont lf;
    lf.Height = -11;
    lf.Weight = 400;
    lf.FaceName = "MS Shell Dlg";
    return lf;
}

int32_t CFixedFontServices::GetTextWidth(const QXLogFont& font, const std::string& line) {
    int64_t points = 0;
    // Skips UTF-8 continuation bytes, so each character counts once. At height -11 a character is
    // 11 / 2 = 5 wide, and "Button" 30.
    for (unsigned char c : line)
        if ((c & 0xC0) != 0x80) ++points;
    const int64_t w = points * (AbsHeight(font) / 2);
    return w > INT32_MAX ? INT32_MAX : static_cast<int32_t>(w);
}

int32_t CFixedFontServices::GetLineHeight(const QXLogFont& font) {
    // Added in 64 bits because AbsHeight can return INT32_MAX.
    const int64_t h = static_cast<int64_t>(AbsHeight(font)) + 2;
    return h > INT32_MAX ? INT32_MAX : static_cast<int32_t>(h);
}

int32_t CFixedFontServices::GetAverageCharWidth(const QXLogFont& font) { return AbsHeight(font) / 2; }
