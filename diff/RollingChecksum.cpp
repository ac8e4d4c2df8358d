#include "diff/RollingChecksum.h"

#include <array>

namespace {

// The first sixteen values are fixed by the format's history; the other
// 240 come from splitmix64 with the seed below, taking the top 16 bits of
// each output and skipping 0 and values already in the table. Never change
// them: no checksum is stored, but block choices and so the diffs are
// reproducible only with the same table.
constexpr uint64_t kTableSeed = 0x5155494C4C414E45ull;  // "QUILLANE"

constexpr std::array<uint16_t, 256> MakeTable() {
    std::array<uint16_t, 256> t{23949, 15621, 27287, 21659, 55004, 42828, 30568, 15766,
                                11331, 5423,  16359, 29141, 50796, 14009, 25063, 31098};
    uint64_t state = kTableSeed;
    int count = 16;
    while (count < 256) {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        uint16_t v = static_cast<uint16_t>(z >> 48);
        bool dup = v == 0;
        for (int i = 0; i < count && !dup; ++i) dup = t[i] == v;
        if (!dup) t[count++] = v;
    }
    return t;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();

} // namespace

const uint16_t* CRollingChecksum::Table() { return kTable.data(); }

uint32_t CRollingChecksum::Compute(const uint8_t* bytes, uint32_t len) {
    s1 = 1;
    s2 = 0;
    n = 0;
    if (!bytes || len == 0) return 0;
    n = len;
    uint32_t a = 1, b = 0;
    for (uint32_t i = 0; i < len; ++i) {
        a += kTable[bytes[i]];
        b += a;
    }
    s1 = a;
    s2 = b;
    return Value();
}

uint32_t CRollingChecksum::Roll(uint8_t out, uint8_t in) {
    if (n == 0) return 0;
    uint32_t to = kTable[out];
    s1 = s1 + kTable[in] - to;
    s2 = s2 + s1 - n * to - 1;
    return Value();
}

uint32_t CRollingChecksum::Append(const uint8_t* bytes, uint32_t len) {
    if (!bytes) return Value();
    for (uint32_t i = 0; i < len; ++i) {
        s1 += kTable[bytes[i]];
        s2 += s1;
    }
    n += len;
    return Value();
}
