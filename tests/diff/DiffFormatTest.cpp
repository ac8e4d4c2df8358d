/*
 * Pins the diff format at its lowest level: code words, the 24-byte header and the rolling
 * checksum. Encoders are compared with exact bytes, then their output goes back through
 * CodeWordLength and DecodeCodeWord, which must agree with them. The checksum is tested for its
 * fixed table and for rolling to the same value as a fresh computation.
 */
#include "diff/DiffEngineFile.h"
#include "diff/DiffFormat.h"
#include "diff/RollingChecksum.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

using qvtest::TempDir;
using Code = std::vector<uint8_t>;

// Lengths up to 127 are their own code. Longer ones take 0x80 plus the number of length bytes, low
// byte first, except that the three-byte form puts its top byte in front: 0x123456 becomes 12 56
// 34.
TEST(DiffFormat, AddCodes) {
    struct { uint32_t n; Code bytes; } cases[] = {
        {1, {0x01}},
        {127, {0x7F}},
        {128, {0x81, 0x80}},
        {255, {0x81, 0xFF}},
        {256, {0x82, 0x00, 0x01}},
        {0xFFFF, {0x82, 0xFF, 0xFF}},
        {65536, {0x83, 0x01, 0x00, 0x00}},
        {0x123456, {0x83, 0x12, 0x56, 0x34}},
        {16777216, {0x84, 0x00, 0x00, 0x00, 0x01}},
    };
    for (auto& c : cases) {
        uint8_t buf[16];
        uint32_t len = EncodeAddCode(buf, c.n);
        EXPECT_EQ(Code(buf, buf + len), c.bytes) << c.n;
        EXPECT_EQ(AddCodeSize(c.n), c.bytes.size()) << c.n;
        // The code word's length excludes the literals after it: an add of 127 counts as one byte.
        EXPECT_EQ(CodeWordLength(buf[0]), c.bytes.size()) << c.n;
        DiffCodeWord op;
        ASSERT_TRUE(DecodeCodeWord(buf, op));
        EXPECT_EQ(op.kind, 0);
        EXPECT_EQ(op.length, c.n);
    }
    // Without a buffer nothing is written and the length is 0.
    EXPECT_EQ(EncodeAddCode(nullptr, 5), 0u);
}

// The short form is 0xA0 plus the length, with a two-byte offset; it ends at length 31 and offset
// 0xFFFF. In the long form bits 4 and 5 hold the offset bytes minus one and the low four bits the
// length bytes, so 0xD1 means two and one.
TEST(DiffFormat, CopyCodes) {
    struct { uint32_t off, n; Code bytes; } cases[] = {
        {0x1234, 31, {0xBF, 0x34, 0x12}},
        {5, 4, {0xA4, 0x05, 0x00}},  // the short form wins even below 256
        {0x1234, 32, {0xD1, 0x34, 0x12, 0x20}},
        {0x10000, 4, {0xE1, 0x01, 0x00, 0x00, 0x04}},
        {5, 300, {0xC2, 0x05, 0x2C, 0x01}},
        {0x12345678, 0x9ABCDEF0, {0xF4, 0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A}},
        {0, 0x10000, {0xC3, 0x00, 0x01, 0x00, 0x00}},
    };
    for (auto& c : cases) {
        uint8_t buf[16];
        uint32_t len = EncodeCopyCode(buf, c.off, c.n);
        EXPECT_EQ(Code(buf, buf + len), c.bytes) << c.off << "/" << c.n;
        EXPECT_EQ(CopyCodeSize(c.off, c.n), c.bytes.size());
        EXPECT_EQ(CodeWordLength(buf[0]), c.bytes.size());
        DiffCodeWord op;
        ASSERT_TRUE(DecodeCodeWord(buf, op));
        EXPECT_EQ(op.kind, 1);
        EXPECT_EQ(op.offset, c.off);
        EXPECT_EQ(op.length, c.n);
        EXPECT_EQ(op.codeLength, c.bytes.size());
    }
}

TEST(DiffFormat, EncodeDecodeAgreeOnRandomValues) {
    std::mt19937 rng(7);
    for (int k = 0; k < 20000; ++k) {
        // The random shift spreads values over all bit widths; plain draws would nearly always
        // need four bytes. Setting the lowest bit keeps the length above zero, as a zero byte ends
        // the diff.
        uint32_t off = rng() >> (rng() % 32), n = (rng() >> (rng() % 32)) | 1;
        uint8_t buf[16];
        uint32_t len = EncodeCopyCode(buf, off, n);
        DiffCodeWord op;
        ASSERT_TRUE(DecodeCodeWord(buf, op));
        ASSERT_EQ(len, CodeWordLength(buf[0]));
        ASSERT_EQ(op.offset, off);
        ASSERT_EQ(op.length, n);
        // The buffer still holds the tail of the copy code, so the decoder must stop at the length
        // its first byte gives.
        len = EncodeAddCode(buf, n);
        ASSERT_TRUE(DecodeCodeWord(buf, op));
        ASSERT_EQ(len, op.codeLength);
        ASSERT_EQ(op.length, n);
    }
}

TEST(DiffFormat, ReaderOnOddFirstBytes) {
    // 0x91-0x94 read like 0x81-0x84 (bit 4 is not looked at).
    uint8_t a[] = {0x93, 0x12, 0x34, 0x56};
    DiffCodeWord op;
    ASSERT_TRUE(DecodeCodeWord(a, op));
    // The first length byte is the top one and the other two are low byte first: 0x12, then
    // 0x5634.
    EXPECT_EQ(op.length, 0x125634u);
    // A short copy of length 0 decodes.
    uint8_t z[] = {0xA0, 0x11, 0x22};
    ASSERT_TRUE(DecodeCodeWord(z, op));
    EXPECT_EQ(op.length, 0u);
    EXPECT_EQ(op.offset, 0x2211u);
    // Lengths above nine, and words that cannot be decoded.
    for (int b : {0x89, 0x8F, 0x99, 0x9F, 0xFF, 0xEF, 0xF8})
        EXPECT_GT(CodeWordLength(static_cast<uint8_t>(b)), 9u) << b;
    // Nine bytes are the longest code word, so the decoder has enough to read for each value
    // below.
    uint8_t zeros[9] = {};
    // These pass the length check, yet their count of length bytes is 0 or above 4: 0xE5 is 1 + 3
    // + 5 = 9 bytes long. The decoder itself has to refuse them.
    for (int b : {0x80, 0x85, 0x88, 0x90, 0x95, 0x98, 0xC0, 0xC5, 0xD0, 0xE5}) {
        zeros[0] = static_cast<uint8_t>(b);
        EXPECT_LE(CodeWordLength(zeros[0]), 9u) << b;
        EXPECT_FALSE(DecodeCodeWord(zeros, op)) << b;
    }
}

TEST(DiffFormat, HeaderLayout) {
    DiffHeader h;
    // Four different bytes, so the expected layout shows their order: low byte first from offset
    // 16.
    h.SetTargetSize(0x01020304);
    h.SetBlockSize(16);
    uint8_t b[24];
    h.Encode(b);
    const Code want = {'Q', 'U', 'I', 'L', 'L', 'A', 'N', 'E', 3, 0, 0, 0, 0, 0, 16, 0, 4, 3, 2, 1, 0, 0, 0, 0};
    EXPECT_EQ(Code(b, b + 24), want);
    // The field has two bytes, at offset 14, and 65536 does not fit: it reads back as 0.
    h.SetBlockSize(65536);
    EXPECT_EQ(h.GetBlockSize(), 0);
    h.SetBlockSize(8192);
    EXPECT_EQ(h.GetBlockSize(), 8192);

    b[20] = 1;  // upper half of the target size
    DiffHeader r;
    ASSERT_TRUE(r.Decode(b));
    // The 32-bit getter stops at its maximum once the upper half is set; only the 64-bit one gives
    // the real size.
    EXPECT_EQ(r.GetTargetSize(), 0xFFFFFFFFu);
    EXPECT_EQ(r.GetTargetSize64(), 0x0000000101020304ull);
    b[0] = 'X';
    EXPECT_FALSE(r.Decode(b));
}

TEST(DiffFormat, HeaderReadFromFiles) {
    TempDir d;
    DiffHeader h;
    h.SetTargetSize(77);
    uint8_t b[24];
    h.Encode(b);
    b[8] = 2;  // another version: read as found
    std::string good(reinterpret_cast<char*>(b), 24);
    // The header is followed by other data, and the file's 5024 bytes are no multiple of a sector,
    // which the unbuffered read must cope with.
    qvtest::WriteHostFile(d.hostPath("good"), good + std::string(5000, 'x'));
    qvtest::WriteHostFile(d.hostPath("short"), good.substr(0, 20));
    qvtest::WriteHostFile(d.hostPath("magic"), "QUILLANX" + good.substr(8));
    for (bool unbuffered : {false, true}) {
        CDiffEngineFile f;
        ASSERT_TRUE(unbuffered ? f.OpenForUnbufferedRead(d.winPath("good")) : f.OpenForSequentialRead(d.winPath("good")));
        DiffHeader r;
        EXPECT_EQ(r.Read(f), 0);
        EXPECT_EQ(r.GetVersion(), 2);
        EXPECT_EQ(r.GetTargetSize(), 77u);
        CDiffEngineFile s;
        ASSERT_TRUE(s.OpenForUnbufferedRead(d.winPath("short")));
        // Result 2 stands for a file too short for the header, 3 for a wrong magic.
        EXPECT_EQ(r.Read(s), 2);
        CDiffEngineFile m;
        ASSERT_TRUE(m.OpenForUnbufferedRead(d.winPath("magic")));
        EXPECT_EQ(r.Read(m), 3);
    }
    DiffHeader r;
    EXPECT_TRUE(r.ReadFromFile(d.winPath("good")));
    EXPECT_FALSE(r.ReadFromFile(d.winPath("magic")));
    EXPECT_FALSE(r.ReadFromFile(d.winPath("missing")));
}

TEST(RollingChecksum, TableIsFixedAndDistinct) {
    const uint16_t* t = CRollingChecksum::Table();
    const uint16_t first[16] = {23949, 15621, 27287, 21659, 55004, 42828, 30568, 15766,
                                11331, 5423,  16359, 29141, 50796, 14009, 25063, 31098};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(t[i], first[i]);
    std::set<uint16_t> seen(t, t + 256);
    EXPECT_EQ(seen.size(), 256u);
    // The generated entries must never change: diffs depend on them.
    uint64_t h = 1469598103934665603ull;
    // Folds the entries in order into one number, so a changed or swapped entry shows up without
    // listing all 256.
    for (int i = 0; i < 256; ++i) h = (h ^ t[i]) * 1099511628211ull;
    EXPECT_EQ(h, 0xe8888938a4140a68ull);
    EXPECT_EQ(t[16], 0x89cd);
}

TEST(RollingChecksum, RollMatchesCompute) {
    std::mt19937 rng(3);
    std::vector<uint8_t> data(5000);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    for (uint32_t n : {1u, 2u, 8u, 16u, 300u, 4096u}) {
        CRollingChecksum roll;
        roll.Compute(data.data(), n);
        // At the top of each round the rolled window starts at i. The step varies from 1 to 7:
        // from i = 10 it is 1 + 3, so the next comparison is at 14.
        for (uint32_t i = 0; i + n < data.size(); i += 1 + i % 7) {
            CRollingChecksum fresh;
            ASSERT_EQ(roll.Value(), fresh.Compute(data.data() + i, n)) << n << "@" << i;
            // Step to i + 1 + i % 7 by rolling.
            uint32_t next = i + 1 + i % 7;
            // Must roll exactly as far as the outer loop steps. The second condition keeps data[k
            // + n] inside the buffer near the end, where the outer loop stops too.
            for (uint32_t k = i; k < next && k + n < data.size(); ++k) roll.Roll(data[k], data[k + n]);
        }
    }
    CRollingChecksum c;
    EXPECT_EQ(c.Compute(nullptr, 5), 0u);
    EXPECT_EQ(c.Compute(data.data(), 0), 0u);
    // The empty Compute before this left no window, so there is nothing to roll and the value
    // stays 0.
    EXPECT_EQ(c.Roll(1, 2), 0u);
    // Append continues the sums.
    CRollingChecksum a, b;
    a.Compute(data.data(), 10);
    // Ten bytes and then six must equal one pass over sixteen.
    a.Append(data.data() + 10, 6);
    EXPECT_EQ(a.Value(), b.Compute(data.data(), 16));
}
