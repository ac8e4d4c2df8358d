#pragma once
// Checksums of source blocks for the index build, many at once: each the
// value CRollingChecksum::Compute gives for the block's bytes. With s1 and
// s2 needed only mod 2^16, s1 = 1 + sum t[k] and s2 = len * s1 - sum k * t[k]
// (t the table values of the bytes), which vector code sums in any order.

#include <cstdint>

// out[i] = the checksum of the len bytes at p + i * len, for i in [0, n);
// len > 0. Uses the processor's vector instructions where it has them.
void BlockSums(const uint8_t* p, uint32_t len, uint32_t n, uint32_t* out);
// The same with the portable code alone, whatever the processor.
void BlockSumsPortable(const uint8_t* p, uint32_t len, uint32_t n, uint32_t* out);
// True when BlockSums runs vector code on this processor.
bool BlockSumsVectorized();

// The checksum of one block of len > 0 bytes.
inline uint32_t BlockSum(const uint8_t* p, uint32_t len) {
    uint32_t c;
    BlockSums(p, len, 1, &c);
    return c;
}
