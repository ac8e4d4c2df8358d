#pragma once
// UTF-8 and UTF-16 conversions shared by every layer.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::platform {

// Appends the UTF-8 form of one code point (U+0000 .. U+10FFFF).
void AppendUtf8(std::string& out, uint32_t codePoint);

// UTF-16 code units to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16UnitsToUtf8(const char16_t* units, size_t count);

// UTF-16 bytes (no mark) to UTF-8; unpaired surrogates and an odd last byte
// become U+FFFD.
std::string Utf16BytesToUtf8(const char* data, size_t size, bool bigEndian);

} // namespace qv::platform
