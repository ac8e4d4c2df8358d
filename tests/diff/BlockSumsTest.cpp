#include "diff/BlockSums.h"
#include "diff/RollingChecksum.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// The block checksums, vector code or not, are the rolling checksum's over
// random bytes: every block length from 1 to 8192 (the short last blocks
// and every block size), runs of blocks that end inside a vector, and
// starts at every alignment.
TEST(BlockSums, SameAsTheRollingChecksum) {
    std::mt19937 rng(2024);
    std::vector<uint8_t> data(3 * 8192 + 64);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    // Bytes of one value too: table values summed far past 2^16.
    std::vector<uint8_t> same(data.size(), 0xFF);
    std::vector<uint32_t> fast, portable;
    for (const std::vector<uint8_t>* bytes : {&data, &same})
        for (uint32_t len = 1; len <= 8192; ++len) {
            const uint32_t n = len <= 64 ? 1 + (len * 7) % 23 : len <= 1024 ? 1 + len % 3 : 1;
            const uint8_t* p = bytes->data() + len % 61;
            fast.assign(n, 0);
            portable.assign(n, 0);
            BlockSums(p, len, n, fast.data());
            BlockSumsPortable(p, len, n, portable.data());
            for (uint32_t i = 0; i < n; ++i) {
                CRollingChecksum ck;
                const uint32_t want = ck.Compute(p + size_t(i) * len, len);
                ASSERT_EQ(portable[i], want) << "len " << len << " block " << i;
                ASSERT_EQ(fast[i], want) << "len " << len << " block " << i << " vector " << BlockSumsVectorized();
            }
            ASSERT_EQ(BlockSum(p, len), fast[0]) << len;
        }
}
