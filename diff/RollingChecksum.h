#pragma once
// The rolling checksum over blocks: s1 sums table values of the bytes
// (starting at 1), s2 sums s1; the value is (s2 << 16) | (s1 & 0xFFFF).

#include <cstdint>

class CRollingChecksum {
public:
    // Checksum of n bytes; 0 for a null pointer or n = 0.
    uint32_t Compute(const uint8_t* bytes, uint32_t n);
    // The checksum of the block moved one byte forward; 0 when no block was
    // computed.
    uint32_t Roll(uint8_t out, uint8_t in);
    // Continues s1 and s2 over more bytes.
    uint32_t Append(const uint8_t* bytes, uint32_t n);
    uint32_t Value() const { return (s2 << 16) | (s1 & 0xFFFF); }

    // The 256 table values, one per byte value, all distinct.
    static const uint16_t* Table();

    uint32_t s1 = 1;
    uint32_t s2 = 0;
    uint32_t n = 0;
};
