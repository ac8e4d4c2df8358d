/*
 * Checks the Base64 coder against one table of plain and coded pairs, then with malformed text,
 * and last the lookup of registry root names by index. Coder calls answer 1 for success and 0 for
 * refusal. Buffers are offered at the exact size needed and one smaller, which pins down the
 * capacity rules in both directions.
 */
#include "core/Base64Coder.h"
#include "core/RegistryRootNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Lengths 1 to 6 meet each remainder modulo 3 twice, so the coded forms end in two, one or no '='.
// Entries must not be empty, since EncodeString refuses empty text.
const struct {
    const char* plain;
    const char* coded;
} kRfc4648[] = {
    {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};
} // namespace

TEST(Base64Coder, EncodesIntoExactBuffers) {
    CBase64Coder coder;
    for (const auto& v : kRfc4648) {
        // "f" codes to 4 characters, so 5 with the terminating zero; 4 must fail.
        const int need = static_cast<int>(std::strlen(v.coded)) + 1;
        std::vector<char> out(need + 4, '#');
        EXPECT_EQ(coder.EncodeString(v.plain, out.data(), need), 1) << v.plain;
        EXPECT_STREQ(out.data(), v.coded);
        EXPECT_EQ(coder.EncodeString(v.plain, out.data(), need - 1), 0) << "no room for the zero";
        EXPECT_EQ(coder.EncodeData(reinterpret_cast<const unsigned char*>(v.plain),
                                   static_cast<int>(std::strlen(v.plain)), out.data(), need), 1);
        EXPECT_STREQ(out.data(), v.coded);
    }
    char out[8] = "xxxxxxx";
    EXPECT_EQ(coder.EncodeString("", out, 8), 0);
    EXPECT_EQ(coder.EncodeString("abc", nullptr, 8), 0);
    EXPECT_EQ(coder.EncodeString("abc", out, 4), 0);
    EXPECT_EQ(coder.EncodeString("abc", out, 0), 0);
    // Unlike EncodeString, EncodeData accepts zero bytes, even from a null pointer, and writes
    // just the terminator, so a size of 1 is enough.
    EXPECT_EQ(coder.EncodeData(nullptr, 0, out, 1), 1);
    EXPECT_EQ(out[0], '\0');
}

TEST(Base64Coder, DecodesIntoTightBuffers) {
    CBase64Coder coder;
    for (const auto& v : kRfc4648) {
        const int len = static_cast<int>(std::strlen(v.plain));
        std::vector<unsigned char> out(len + 4, 0xAA);
        // Goes in as the capacity and comes back as the number of bytes decoded.
        int count = len;
        EXPECT_EQ(coder.DecodeData(v.coded, out.data(), &count), 1) << v.coded;
        EXPECT_EQ(count, len);
        EXPECT_EQ(std::string(out.begin(), out.begin() + len), v.plain);
        EXPECT_EQ(out[len], 0xAA) << "nothing written beyond the bytes a group carries";

        count = len - 1;
        EXPECT_EQ(coder.DecodeData(v.coded, out.data(), &count), 0);
        EXPECT_EQ(count, len - 1) << "unchanged on failure";

        std::vector<char> text(len + 1, '#');
        EXPECT_EQ(coder.DecodeString(v.coded, text.data(), len + 1), 1);
        EXPECT_STREQ(text.data(), v.plain);
        EXPECT_EQ(coder.DecodeString(v.coded, text.data(), len), 0) << "no room for the zero";
    }
}

TEST(Base64Coder, OddInput) {
    CBase64Coder coder;
    unsigned char out[16];
    char text[16];
    // In "Zm9/" the last byte joins the low two bits of '9' (61, so 01) to the six ones of '/'
    // (63), giving 0x7F. One leftover character, as in "Z" or "Zm9vY", carries six bits, too few
    // for a byte, and is refused.
    struct {
        const char* coded;
        int ok;
        std::string bytes;
    } cases[] = {
        {"Zm9*", 1, "fo\x7F"},  // outside the alphabet counts as '/'
        {"Zm9/", 1, "fo\x7F"},
        {"Zm8", 1, "fo"},        // a short last group decodes what it holds
        {"Zm9vYg", 1, "foob"},
        {"Z", 0, ""},
        {"Zm9vY", 0, ""},
        {"", 1, ""},
    };
    for (const auto& c : cases) {
        int count = sizeof out;
        EXPECT_EQ(coder.DecodeData(c.coded, out, &count), c.ok) << c.coded;
        if (c.ok) {
            EXPECT_EQ(std::string(out, out + count), c.bytes) << c.coded;
        }
    }
    // DecodeData takes the empty string as zero bytes; DecodeString refuses it.
    EXPECT_EQ(coder.DecodeString("", text, 16), 0);
    EXPECT_EQ(coder.DecodeString("Zm8=", nullptr, 16), 0);
    EXPECT_EQ(coder.DecodeString("Zm8=", text, 0), 0);
}

TEST(RegistryRootNames, Table) {
    const char* names[] = {"ClassesRoot", "CurrentConfig", "CurrentUser", "LocalMachine", "Users", "", ""};
    // Paired with the names by position; 5 and the largest unsigned value lie past the last root
    // and give an empty name.
    unsigned indexes[] = {0, 1, 2, 3, 4, 5, 0xFFFFFFFFu};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(GetRegistryRootName(indexes[i]), names[i]) << indexes[i];
}
