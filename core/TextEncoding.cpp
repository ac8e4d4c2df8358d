/*
 * Checks text for well-formed UTF-8 and converts what is not. SequenceLength judges one sequence
 * at a time and serves both the validity check and the repair, so the two agree on what counts as
 * valid. The repair copies valid sequences and maps the remaining bytes through the Windows-1252
 * table. ExternalTextToUtf8 puts the removal of a byte-order mark in front of that.
 */
#include "core/TextEncoding.h"

#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>

namespace qv::text {

namespace {

// The length of the well-formed UTF-8 sequence at p[i] (1 for ASCII), or 0.
size_t SequenceLength(const unsigned char* p, size_t n, size_t i) {
    unsigned char c = p[i];
    if (c < 0x80) return 1;
    size_t len;
    uint32_t cp;
    // Lead bytes C0 and C1 could only start overlong forms, and F5 and above would exceed
    // U+10FFFF, so they fall through to 0.
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else return 0;
    if (n - i < len) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((p[i + k] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Rejects values that fit a shorter form, such as E0 80 80.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    if (cp > 0x10FFFF) return 0;
    return len;
}

} // namespace

bool IsValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size(), i = 0;
    while (i < n) {
        // Runs of ASCII eight bytes at a time: a project file is mostly that.
        while (n - i >= 8) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            // A set top bit in any of the eight bytes means non-ASCII, whatever the byte order;
            // memcpy allows the unaligned read.
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        // The eight-byte steps may end exactly at n, where SequenceLength would read past the end.
        if (i >= n) break;
        size_t len = SequenceLength(p, n, i);
        if (!len) return false;
        i += len;
    }
    return true;
}

void AppendUtf8(std::string& out, uint32_t cp) { qv::platform::AppendUtf8(out, cp); }

namespace {
// Bytes 80..9F of Windows-1252; A0..FF equal their Latin-1 code points.
const uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

std::string Cp1252ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) out += ch;
        else if (c < 0xA0) AppendUtf8(out, kCp1252High[c - 0x80]);
        else AppendUtf8(out, c);
    }
    return out;
}

std::string ToValidUtf8(std::string_view s) {
    if (IsValidUtf8(s)) return std::string(s);
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    std::string out;
    out.reserve(n + n / 4);
    for (size_t i = 0; i < n;) {
        size_t len = SequenceLength(p, n, i);
        if (len) {
            out.append(s.data() + i, len);
            i += len;
            continue;
        }
        // ASCII always has length 1 above, so c is at least 0x80 here and the table index cannot
        // go negative. Just one byte is consumed: E9 20 gives U+00E9, then the space is examined
        // afresh.
        unsigned char c = p[i++];
        if (c < 0xA0) AppendUtf8(out, kCp1252High[c - 0x80]);
        else AppendUtf8(out, c);
    }
    return out;
}

bool MakeValidUtf8(std::string& text) {
    if (IsValidUtf8(text)) return false;
    text = ToValidUtf8(text);
    return true;
}

std::string ExternalTextToUtf8(std::string_view s) {
    // The mark is itself valid UTF-8, so ToValidUtf8 would keep it as U+FEFF.
    if (s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xEF &&
        static_cast<unsigned char>(s[1]) == 0xBB && static_cast<unsigned char>(s[2]) == 0xBF)
        s.remove_prefix(3);
    return ToValidUtf8(s);
}

} // namespace qv::text
