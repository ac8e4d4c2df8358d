#pragma once
// Text that arrives from outside (XML and INI files made on Windows) is
// either UTF-8 or Windows-1252. These helpers tell the two apart and turn
// everything into UTF-8.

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

// The form every loader uses: a leading UTF-8 byte-order mark is dropped;
// when what remains is not valid UTF-8 it is taken as Windows-1252.
std::string ExternalTextToUtf8(std::string_view bytes);

} // namespace qv::text
