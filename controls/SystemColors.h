#pragma once
// The classic Windows system colours by their index, as fixed values: the
// defaults that end up in saved data and patches never depend on the
// desktop theme. Colours hold red in the low byte, then green, then blue.

#include <cstdint>

enum : int {
    kSysColorWindow = 5,
    kSysColorWindowText = 8,
    kSysColorHighlight = 13,
    kSysColorHighlightText = 14,
    kSysColorButtonFace = 15,
    kSysColorButtonShadow = 16,
    kSysColorGrayText = 17,
    kSysColorButtonText = 18,
    kSysColorButtonHighlight = 20,
    kSys3dDarkShadow = 21,
    kSys3dLight = 22,
};

constexpr uint32_t MakeRgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr uint32_t RedOf(uint32_t c) { return c & 0xFF; }
constexpr uint32_t GreenOf(uint32_t c) { return (c >> 8) & 0xFF; }
constexpr uint32_t BlueOf(uint32_t c) { return (c >> 16) & 0xFF; }

// The colour of a system colour index; black for an index without a value.
uint32_t GetSystemColor(int index);
