/*
 * One digest context serves message after message: Update feeds it, and Finish takes the result
 * and restarts it. HashString and HashBuffer do not restart first, so bytes fed earlier through
 * Update count in their digest, while HashCFile drops them. A library failure stays in m_ok until
 * the next Reset and ends as an empty text or sixteen zero bytes.
 */
#include "core/Md5Hasher.h"

#include <cstdio>
#include <openssl/evp.h>

namespace {

// Fetched once: naming the digest on each restart made the library look
// it up again, a tenth of the cost of a small file's digest.
const EVP_MD* Md5() {
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md ? md : EVP_md5();
}

} // namespace

CMd5Hasher::CMd5Hasher() : m_ctx(EVP_MD_CTX_new()) { Reset(); }

CMd5Hasher::~CMd5Hasher() { EVP_MD_CTX_free(m_ctx); }

void CMd5Hasher::Reset() {
    m_ok = m_ctx && EVP_DigestInit_ex(m_ctx, Md5(), nullptr) == 1;
}

void CMd5Hasher::Update(const void* data, size_t length) {
    if (!data || !m_ok) return;
    if (EVP_DigestUpdate(m_ctx, data, length) != 1) m_ok = false;
}

// Restarts even after a failure, so one failed message does not spoil the next; out needs room for
// 16 bytes.
bool CMd5Hasher::Finish(uint8_t* out) {
    unsigned int len = 0;
    bool ok = m_ok && EVP_DigestFinal_ex(m_ctx, out, &len) == 1 && len == 16;
    Reset();
    return ok;
}

std::string CMd5Hasher::GetDigestHex() {
    if (!Finish(m_digest)) return {};
    char hex[33];
    // Each call writes two digits and a zero that the next overwrites; the last, at offset 30,
    // puts its zero at index 32, hence 33 bytes.
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", m_digest[i]);
    return std::string(hex, 32);
}

void CMd5Hasher::GetDigest(uint8_t* out) {
    if (!out) return;
    uint8_t digest[16] = {};
    bool ok = Finish(digest);
    for (int i = 0; i < 16; ++i) out[i] = ok ? digest[i] : 0;
}

std::string CMd5Hasher::HashString(std::string_view text) {
    Update(text.data() ? text.data() : "", text.size());
    return GetDigestHex();
}

std::string CMd5Hasher::HashBuffer(const void* data, size_t length) {
    if (!data) return {};
    Update(data, length);
    return GetDigestHex();
}

std::string CMd5Hasher::HashCFile(CFile& file) {
    Reset();
    uint8_t block[4096];
    for (;;) {
        int64_t n = file.Read(block, sizeof block);
        if (n < 0) {
            // Drops the blocks already fed, which would otherwise enter the next digest.
            Reset();
            return {};
        }
        if (n == 0) break;
        Update(block, static_cast<size_t>(n));
    }
    return GetDigestHex();
}

std::string CMd5Hasher::HashFile(const std::string& winPath) {
    CDiskFile file;
    if (!file.Open(winPath, CDiskFile::modeRead)) return {};
    return HashCFile(file);
}
