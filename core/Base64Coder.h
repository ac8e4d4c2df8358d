#pragma once
// Base64 (RFC 4648 alphabet, '=' padding, no line breaks) into and out of
// caller-supplied buffers. The XML document has its own line-broken form.
//
// Decoding takes groups of four characters; a character outside the
// alphabet counts as '/'. A group carries 1 byte when its third character
// is '=', 2 when its fourth is, else 3, and fits when the bytes it carries
// fit. A last group of 2 or 3 characters decodes as if padded; a single
// character left over fails.

class CBase64Coder {
public:
    virtual ~CBase64Coder() = default;

    // 1 when the Base64 text of the string and a terminating zero were
    // written; 0 for an empty string, no buffer or too small a buffer.
    int EncodeString(const char* input, char* output, int outputSize) const;
    // 1 when the decoded bytes and a terminating zero were written.
    int DecodeString(const char* input, char* output, int outputSize) const;
    // 1 when the zero-terminated text was written; a length of 0 writes the
    // zero alone.
    int EncodeData(const unsigned char* data, int length, char* output, int outputSize) const;
    // *count: the buffer size in, the bytes decoded out (unchanged on 0).
    int DecodeData(const char* input, unsigned char* output, int* count) const;
};
