/*
 * Holds the arithmetic and text conversions behind property-grid values, as functions without
 * shared state. Number functions work in 64 bits and narrow at the end, so that extreme inputs do
 * not overflow on the way. Spin steps pass through the clamp, and font texts get their point size
 * from the rounding division. The text parsers accept incomplete input and give 0 for what they
 * cannot read.
 */
#include "controls/GridItemValues.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    const bool negative = (p < 0) != (c < 0);
    const uint64_t ap = p < 0 ? static_cast<uint64_t>(-p) : static_cast<uint64_t>(p);
    const uint64_t ac = c < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
    // Adding half the divisor to the magnitudes rounds halves away from zero. For -13 * 72 / 96:
    // (936 + 48) / 96 = 10, and the sign makes it -10.
    const uint64_t q = (ap + ac / 2) / ac;
    // A quotient that does not fit also gives -1, which is an ordinary result too, so callers
    // cannot tell them apart by value.
    if (q > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return -1;
    return negative ? -static_cast<int32_t>(q) : static_cast<int32_t>(q);
}

int32_t ClampNumber(int32_t number, int32_t minimum, int32_t maximum) {
    if (minimum != 0 && number < minimum) number = minimum;
    // Applied last, so the maximum wins when the two limits contradict each other.
    if (maximum != 0 && number > maximum) number = maximum;
    return number;
}

int32_t SpinNumber(int32_t current, int32_t delta, int32_t minimum, int32_t maximum) {
    // Summed in 64 bits: 2147483647 plus 1 is held at 2147483647 instead of overflowing.
    int64_t n = static_cast<int64_t>(current) + delta;
    if (n > std::numeric_limits<int32_t>::max()) n = std::numeric_limits<int32_t>::max();
    if (n < std::numeric_limits<int32_t>::min()) n = std::numeric_limits<int32_t>::min();
    return ClampNumber(static_cast<int32_t>(n), minimum, maximum);
}

int32_t ResetNumber(int32_t minimum, int32_t maximum) {
    // A negative minimum gives 0, not the minimum; with a maximum of -3 the result is then -3.
    int32_t n = minimum > 0 ? minimum : 0;
    if (maximum != 0 && n > maximum) n = maximum;
    return n;
}

std::string ColorToText(const GridColor& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.red, c.green, c.blue);
    return buf;
}

GridColor ColorFromText(const std::string& text) {
    size_t start = 0;
    while (start < text.size() && (text[start] == '#' || text[start] == ' ')) ++start;
    size_t end = text.size();
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                           text[end - 1] == '\n' || text[end - 1] == '\v' || text[end - 1] == '\f'))
        --end;
    const std::string rest = text.substr(start, end - start);
    // Reading stops at the first character that is not hexadecimal. "#FF8000" gives 255, 128, 0,
    // while the short "#FFF" is read as 0x000FFF and gives 0, 15, 255.
    const long v = std::strtol(rest.c_str(), nullptr, 16);
    const unsigned long bits = static_cast<unsigned long>(v);
    GridColor c;
    c.red = static_cast<uint8_t>((bits >> 16) & 0xFF);
    c.green = static_cast<uint8_t>((bits >> 8) & 0xFF);
    c.blue = static_cast<uint8_t>(bits & 0xFF);
    return c;
}

std::string ColorToTriple(const GridColor& c) {
    return std::to_string(c.red) + "; " + std::to_string(c.green) + "; " + std::to_string(c.blue);
}

void TripleToColor(const std::string& text, int32_t& red, int32_t& green, int32_t& blue) {
    int32_t* out[3] = {&red, &green, &blue};
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        *out[i] = 0;
        // True once the last field has been used up: "1; 2" gives 1, 2 and then 0 for blue.
        if (pos > text.size()) continue;
        size_t semi = text.find(';', pos);
        if (semi == std::string::npos) semi = text.size();
        const std::string field = text.substr(pos, semi - pos);
        errno = 0;
        const long v = std::strtol(field.c_str(), nullptr, 10);
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
            *out[i] = static_cast<int32_t>(v);
        pos = semi + 1;
    }
}

// A height of -16 gives MulDiv = -12 and so 12 points; a positive height gives a negative size.
int32_t HeightToPoints(int32_t height) { return -MulDiv(height, 72, 96); }

std::string FontValueText(const std::string& faceName, int32_t height) {
    return faceName + "; " + std::to_string(HeightToPoints(height)) + "pt";
}

std::string TrimDoubleQuotes(const std::string& text) {
    // no
    size_t start = 0, end = text.size();
    while (start < end && text[start] == '"') ++start;
    while (end > start && text[end - 1] == '"') --end;
    return text.substr(start, end - start);
}
