#pragma once
// The MD5 digest of a text (its bytes without the terminator), with the
// digest as 32 lowercase hexadecimal digits.

#include <cstdint>

class CMd5TextDigest {
public:
    CMd5TextDigest() = default;
    // Computes the digest at once; a null text leaves the object not valid.
    explicit CMd5TextDigest(const char* text) { SetText(text); }

    // Recomputes for a new text (not owned; read only during the call).
    void SetText(const char* text);
    bool IsValid() const { return m_valid; }
    // The 32 hex digits; null when not valid.
    const char* GetHexText() const { return m_valid ? m_hex : nullptr; }
    // The 16 digest bytes; null when not valid.
    const uint8_t* GetDigest() const { return m_valid ? m_digest : nullptr; }

private:
    const char* m_text = nullptr;
    bool m_valid = false;
    uint8_t m_digest[16] = {};
    char m_hex[33] = {};
};
