/*
 * Encodes code points as UTF-8 and converts UTF-16 to it. Both public converters supply a function
 * that fetches one code unit to a shared decoder, so surrogates are handled alike for units and
 * raw bytes.
 */
#include "platform/Utf8.h"

namespace qv::platform {

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC takes this branch and gives E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {
template <typename Unit>
std::string Decode(size_t count, Unit unit) {
    std::string out;
    // Only a first guess at the size; a unit can need three bytes, and the string then grows.
    out.reserve(count + count / 2);
    for (size_t i = 0; i < count; ++i) {
        uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
            uint32_t lo = unit(i + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        // Only the lone surrogate is replaced; the unit after it is decoded on its own in the next
        // round.
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    return out;
}
} // namespace

std::string Utf16UnitsToUtf8(const char16_t* units, size_t count) {
    return Decode(count, [units](size_t i) { return static_cast<uint32_t>(units[i]); });
}

std::string Utf16BytesToUtf8(const char* data, size_t size, bool bigEndian) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    std::string out = Decode(size / 2, [p, bigEndian](size_t i) {
        // Assembled byte by byte, so neither the host's byte order nor data's alignment matters.
        uint32_t a = p[2 * i], b = p[2 * i + 1];
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    });
    if (size % 2) AppendUtf8(out, 0xFFFD);
    return out;
}

} // namespace qv::platform
