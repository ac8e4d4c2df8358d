/*
 * Hashes a text and keeps the digest both as hex digits and as bytes.
 */
#include "controls/Md5TextDigest.h"

#include "core/Md5Hasher.h"

#include <cstring>
#include <string>

void CMd5TextDigest::SetText(const char* text) {
    m_text = text;
    m_valid = false;
    if (!text) return;
    CMd5Hasher hasher;
    const std::string hex = hasher.HashString(text);
    if (hex.size() != 32) return;
    auto nibble = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
    // Two digits make one byte, high half first: "4f" gives 4 << 4 | 15, which is 79.
    for (int i = 0; i < 16; ++i)
        m_digest[i] = static_cast<uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
    // The 33rd character is the terminator.
    std::memcpy(m_hex, hex.c_str(), 33);
    m_valid = true;
}
