/*
 * Converts bytes to Base64 text and back in buffers that the caller owns. The public methods are
 * thin wrappers: one shared encoder and one shared decoder do the work, and their outcome becomes
 * 1 or 0. The encoder measures the whole text before it writes, while the decoder checks for room
 * group by group, so a failed decode can leave earlier groups in the buffer.
 */
#include "core/Base64Coder.h"

#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    return 63; // '/', '=' and everything outside the alphabet
}

bool Encode(const unsigned char* p, int length, char* out, int outSize) {
    if (!out || outSize <= 0 || length < 0 || (length > 0 && !p)) return false;
    // Four characters for each started group of three bytes, plus the zero: 4 bytes need (4 + 2) /
    // 3 * 4 + 1 = 9. The 64-bit type keeps lengths near INT_MAX from overflowing.
    long long need = (static_cast<long long>(length) + 2) / 3 * 4 + 1;
    if (need > outSize) return false;
    for (int i = 0; i < length; i += 3) {
        int n = length - i < 3 ? length - i : 3;
        unsigned b0 = p[i], b1 = n > 1 ? p[i + 1] : 0, b2 = n > 2 ? p[i + 2] : 0;
        *out++ = kAlphabet[b0 >> 2];
        *out++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        *out++ = n > 1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
        *out++ = n > 2 ? kAlphabet[b2 & 63] : '=';
    }
    *out = '\0';
    return true;
}

// Decodes into out[0..size - reserve); returns the byte count or -1.
long long Decode(const char* in, unsigned char* out, long long size, int reserve) {
    size_t len = std::strlen(in);
    long long written = 0;
    for (size_t i = 0; i < len; i += 4) {
        size_t left = len - i;
        if (left == 1) return -1;
        char c[4] = {in[i], in[i + 1], left > 2 ? in[i + 2] : '=', left > 3 ? in[i + 3] : '='};
        int a = Value(c[0]), b = Value(c[1]), cc = Value(c[2]), d = Value(c[3]);
        unsigned char bytes[3] = {
            static_cast<unsigned char>((a << 2) | (b >> 4)),
            static_cast<unsigned char>((b << 4) | (cc >> 2)),
            static_cast<unsigned char>((cc << 6) | d),
        };
        // '=' has the value 63, so bytes built from it hold junk bits and must not be copied.
        // "TQ==" gives 19 and 16, hence 77 ('M'), and carries just that byte.
        int carried = c[2] == '=' ? 1 : c[3] == '=' ? 2 : 3;
        if (written + carried + reserve > size) return -1;
        std::memcpy(out + written, bytes, static_cast<size_t>(carried));
        written += carried;
    }
    return written;
}

} // namespace

int CBase64Coder::EncodeString(const char* input, char* output, int outputSize) const {
    if (!input || !*input) return 0;
    size_t len = std::strlen(input);
    // Beyond this length the text would need more than INT_MAX characters, and the cast to int
    // below could overflow.
    if (len > 0x5FFFFFFF) return 0;
    return Encode(reinterpret_cast<const unsigned char*>(input), static_cast<int>(len), output, outputSize) ? 1 : 0;
}

int CBase64Coder::EncodeData(const unsigned char* data, int length, char* output, int outputSize) const {
    return Encode(data, length, output, outputSize) ? 1 : 0;
}

int CBase64Coder::DecodeString(const char* input, char* output, int outputSize) const {
    if (!input || !*input || !output || outputSize <= 0) return 0;
    long long n = Decode(input, reinterpret_cast<unsigned char*>(output), outputSize, 1);
    if (n < 0) return 0;
    // The reserve of 1 passed to Decode keeps n at most outputSize - 1.
    output[n] = '\0';
    return 1;
}

int CBase64Coder::DecodeData(const char* input, unsigned char* output, int* count) const {
    if (!input || !output || !count || *count < 0) return 0;
    long long n = Decode(input, output, *count, 0);
    if (n < 0) return 0;
    *count = static_cast<int>(n);
    return 1;
}
