#pragma once
// The classic system colours of the buttons and the visual-style fallback, by
// their index, as fixed values (red in the low byte, then green, then blue).

#include <cstdint>

enum : int {
    kColorWindow = 5,
    kColorWindowText = 8,
    kColorHighlight = 13,
    kColorHighlightText = 14,
    kColorBtnFace = 15,
    kColorBtnShadow = 16,
    kColorGrayText = 17,
    kColorBtnText = 18,
    kColorBtnHighlight = 20,
    kColor3dDkShadow = 21,
    kColor3dLight = 22,
};

constexpr uint32_t RgbColor(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr uint32_t RedOf(uint32_t c) { return c & 0xFF; }
constexpr uint32_t GreenOf(uint32_t c) { return (c >> 8) & 0xFF; }
constexpr uint32_t BlueOf(uint32_t c) { return (c >> 16) & 0xFF; }

// The colour of the index; black for an index without a value.
uint32_t ClassicSystemColor(int index);
