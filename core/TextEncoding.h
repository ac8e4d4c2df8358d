#pragma once
// Text that arrives from outside (XML and INI files made on Windows,
// archives, the command line) is UTF-8, Windows-1252 or a mix of both.
// These helpers turn all of it into valid UTF-8 where it enters, so every
// text the model holds, and so every file it writes, is valid UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::text {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Appends the UTF-8 form of one code point (U+0000 .. U+10FFFF).
void AppendUtf8(std::string& out, uint32_t codePoint);

// Windows-1252 to UTF-8. The five bytes that code page leaves undefined
// (81, 8D, 8F, 90, 9D) become the C1 control of the same value, as Windows
// converts them.
std::string Cp1252ToUtf8(std::string_view bytes);

// Valid UTF-8 from any bytes: every well-formed UTF-8 sequence stays as it
// is, every other byte is taken as Windows-1252. So valid UTF-8 is returned
// unchanged, and pure Windows-1252 text is converted whole unless it
// happens to hold a byte pair that is also UTF-8.
std::string ToValidUtf8(std::string_view bytes);
// In place; true when something changed.
bool MakeValidUtf8(std::string& text);

// The form every loader uses: a leading UTF-8 byte-order mark is dropped,
// then ToValidUtf8. One stray byte in a UTF-8 file changes that byte only.
std::string ExternalTextToUtf8(std::string_view bytes);

} // namespace qv::text
