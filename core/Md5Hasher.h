#pragma once
// MD5 digests (RFC 1321) of texts, buffers and files as 32 lowercase hex
// digits. Every digest restarts the running context, so one hasher serves
// many digests in a row; HashString and HashBuffer include what Update fed
// before them. One hasher is used by one thread at a time.

#include "core/File.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

class CMd5Hasher {
public:
    CMd5Hasher();
    ~CMd5Hasher();
    CMd5Hasher(const CMd5Hasher&) = delete;
    CMd5Hasher& operator=(const CMd5Hasher&) = delete;

    std::string HashString(std::string_view text);
    // Empty, with the context unchanged, when data is null.
    std::string HashBuffer(const void* data, size_t length);
    // Restarts, then hashes the file from its position to its end in
    // 4096-byte blocks. Empty when a read fails.
    std::string HashCFile(CFile& file);
    // Empty when the file cannot be opened or read.
    std::string HashFile(const std::string& winPath);

    // Feeds a block; a null pointer does nothing.
    void Update(const void* data, size_t length);
    // Finishes the context (kept as the last digest) and restarts it.
    std::string GetDigestHex();
    // Finishes into out and restarts; nothing when out is null.
    void GetDigest(uint8_t* out);
    void Reset();

private:
    bool Finish(uint8_t* out);

    evp_md_ctx_st* m_ctx = nullptr;
    bool m_ok = false;  // false when the context could not be (re)started
    uint8_t m_digest[16] = {};
};
