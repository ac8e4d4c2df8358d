#pragma once
// Value rules of the property-grid items: number limits, colour texts,
// font texts and the colour triples.

#include <cstdint>
#include <string>

// Windows' MulDiv: a * b / c rounded to the nearest integer, halves away
// from zero; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Limits of the number item; 0 on a side means no limit on that side.
int32_t ClampNumber(int32_t number, int32_t minimum, int32_t maximum);
// The number after a spin step of delta (saturating), clamped.
int32_t SpinNumber(int32_t current, int32_t delta, int32_t minimum, int32_t maximum);
// The number a reset gives: 0, or the minimum when that is positive, capped
// at a non-zero maximum.
int32_t ResetNumber(int32_t minimum, int32_t maximum);

struct GridColor {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const GridColor&) const = default;
};

// "#RRGGBB".
std::string ColorToText(const GridColor& color);
// Leading '#' and spaces and trailing white space go; the rest is read as a
// hexadecimal 0xRRGGBB (as strtol reads it): a text that is not hexadecimal
// is black.
GridColor ColorFromText(const std::string& text);

// "%i; %i; %i" of red, green and blue, and the reverse: three
// ';'-separated decimal integers; a field without digits gives 0.
std::string ColorToTriple(const GridColor& color);
void TripleToColor(const std::string& text, int32_t& red, int32_t& green, int32_t& blue);

// Point size of a font height at 96 dpi: -MulDiv(height, 72, 96).
int32_t HeightToPoints(int32_t height);
// "%s; %ipt" of the face name and the point size of the height.
std::string FontValueText(const std::string& faceName, int32_t height);

// The text sent with a button-driven change: double quotes trimmed from
// both ends.
std::string TrimDoubleQuotes(const std::string& text);
