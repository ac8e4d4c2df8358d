/*
 * Pins the Blowfish cipher to standard vectors and to libcrypto, then covers its file operations,
 * its buffer helpers and the runtime key setting. Expected ciphertext comes from ReferenceEcb, not
 * from the cipher under test, so an error made alike in both directions still shows. File tests
 * write and read through host paths while the cipher gets the Windows form of the same paths. Two
 * file layouts occur: padded blocks, and a tag with a stored length ahead of the blocks. File
 * calls return 0 on success and a specific error code otherwise.
 */
#include "core/BlowfishCipher.h"
#include "core/RuntimeDataKey.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <cstring>

namespace {

using qvtest::ReadHostFile;
using qvtest::TempDir;
using qvtest::WriteHostFile;

// Reverses the bytes inside each 4-byte half of every block: the cipher's
// little-endian halves against standard Blowfish's big-endian ones.
std::string SwapHalves(const std::string& data) {
    // Starting from a copy keeps a tail shorter than a block unchanged.
    std::string out = data;
    for (size_t i = 0; i + 8 <= data.size(); i += 8) {
        // Within a block the source indexes run 3, 2, 1, 0, 7, 6, 5, 4. Applying the swap twice
        // restores the data, which is why ReferenceEcb can use it on the way in and on the way
        // out.
        for (int j = 0; j < 8; ++j) out[i + j] = data[i + (j / 4) * 4 + 3 - j % 4];
    }
    return out;
}

// Standard Blowfish ECB from libcrypto, in the cipher's block layout.
std::string ReferenceEcb(const std::string& key, const std::string& data) {
    BF_KEY bk;
    BF_set_key(&bk, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.data()));
    std::string in = SwapHalves(data), out(data.size(), '\0');
    // Handles whole blocks only; a shorter tail would stay zero in the result, so callers pass
    // data whose size is a multiple of 8.
    for (size_t i = 0; i + 8 <= in.size(); i += 8) {
        BF_ecb_encrypt(reinterpret_cast<const unsigned char*>(in.data() + i),
                       reinterpret_cast<unsigned char*>(out.data() + i), &bk, BF_ENCRYPT);
    }
    return SwapHalves(out);
}

// Appends 1 to 8 bytes, each holding the number appended: 5 bytes gain three 3s, and 8 bytes gain
// eight 8s. Since at least one byte is added, the last byte tells how many to remove.
std::string Pad(const std::string& data) {
    size_t p = 8 - data.size() % 8;
    return data + std::string(p, static_cast<char>(p));
}

// Repeatable test bytes: the same size and seed give the same string. Bits 16 to 23 of the state
// are used because the low bits of such a generator repeat after short periods.
std::string Pseudo(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = static_cast<char>(seed >> 16);
    }
    return s;
}

// Builds the length field low byte first whatever the host's byte order: 20 becomes 14 00 00 00 in
// hex.
std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

// 24 bytes long; WrongKeysAreRefused counts on that length when it picks the bits to change.
const std::string kKey = "0123456789abcdefghijklmn";

TEST(Blowfish, PublishedVectors) {
    // Standard vectors as words: the halves' byte order does not enter here.
    struct {
        uint8_t keyByte, plainByte;
        uint32_t left, right;
    } cases[] = {
        {0x00, 0x00, 0x4EF99745, 0x6198DD78},
        {0xFF, 0xFF, 0x51866FD5, 0xB85ECB8A},
    };
    for (auto& c : cases) {
        CBlowfishCipher bf;
        uint8_t key[8];
        std::memset(key, c.keyByte, 8);
        ASSERT_TRUE(bf.SetKey(key, 8));
        // Both halves start as all ones or all zeros, the word form of eight equal plain bytes.
        uint32_t l = c.plainByte ? 0xFFFFFFFFu : 0, r = l;
        bf.EncryptBlock(l, r);
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(r, c.right);
        bf.DecryptBlock(l, r);
        EXPECT_EQ(l, c.plainByte ? 0xFFFFFFFFu : 0u);
    }
    // In bytes, each half is little-endian.
    CBlowfishCipher bf;
    uint8_t zeroKey[8] = {};
    bf.SetKey(zeroKey, 8);
    uint8_t block[8] = {};
    EXPECT_EQ(bf.EncryptData(block, block, 8, false), 8u);
    // The words of the all-zero vector, low byte first: 0x4EF99745 is stored as 45 97 F9 4E.
    const uint8_t expected[8] = {0x45, 0x97, 0xF9, 0x4E, 0x78, 0xDD, 0x98, 0x61};
    EXPECT_EQ(std::memcmp(block, expected, 8), 0);
}

TEST(Blowfish, MatchesLibcryptoForManyKeys) {
    std::string data = Pseudo(64, 7);
    // Lengths that are not a multiple of 4, such as 1 and 3, make the key repeat in the middle of
    // a 32-bit subkey word; 72 bytes fill all 18 subkeys exactly.
    for (size_t keyLen : {1, 3, 8, 16, 24, 56, 72}) {
        std::string key = Pseudo(keyLen, unsigned(keyLen));
        CBlowfishCipher bf;
        ASSERT_TRUE(bf.SetKey(reinterpret_cast<const uint8_t*>(key.data()), key.size()));
        std::string out(data.size(), '\0');
        bf.EncryptData(reinterpret_cast<const uint8_t*>(data.data()), reinterpret_cast<uint8_t*>(out.data()),
                       data.size(), false);
        EXPECT_EQ(out, ReferenceEcb(key, data)) << keyLen;
    }
    // Only the first 72 key bytes count.
    std::string longKey = Pseudo(80, 3);
    CBlowfishCipher a, b;
    a.SetKey(reinterpret_cast<const uint8_t*>(longKey.data()), 80);
    b.SetKey(reinterpret_cast<const uint8_t*>(longKey.data()), 72);
    // Equal blocks go through both ciphers, so equal results show that the last 8 of the 80 key
    // bytes had no effect.
    uint32_t l1 = 1, r1 = 2, l2 = 1, r2 = 2;
    a.EncryptBlock(l1, r1);
    b.EncryptBlock(l2, r2);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
}

TEST(Blowfish, FileRoundTripsAtPieceBoundaries) {
    TempDir dir;
    // Sizes lie on and beside the 32768-byte piece boundary; 70000 takes two full pieces and a
    // remainder of 4464 bytes.
    for (size_t size : {0, 1, 8, 32767, 32768, 32769, 70000}) {
        std::string data = Pseudo(size, unsigned(size) + 1);
        // The same block at two places of the file enciphers the same (ECB).
        if (size >= 40008) data.replace(40000, 8, data.substr(0, 8));
        ASSERT_TRUE(WriteHostFile(dir.hostPath("plain"), data));
        CBlowfishCipher bf;
        ASSERT_EQ(bf.EncryptFile(dir.winPath("plain"), dir.winPath("enc"), kKey), 0) << size;
        std::string enc = ReadHostFile(dir.hostPath("enc"));
        // An empty file stays empty instead of gaining a block of padding, so Pad must not be
        // applied to it.
        EXPECT_EQ(enc, size ? ReferenceEcb(kKey, Pad(data)) : "") << size;
        // Offset 40000 is a multiple of 8 and falls in the second piece, so the match also shows
        // that nothing carries over from one piece to the next. Of the sizes listed, just 70000
        // reaches it.
        if (size >= 40008) {
            EXPECT_EQ(enc.substr(40000, 8), enc.substr(0, 8));
        }

        // The 12 old bytes outlast the shortest results, so a target that was not truncated would
        // keep a visible tail.
        ASSERT_TRUE(WriteHostFile(dir.hostPath("dec"), "old contents"));
        ASSERT_EQ(bf.DecryptFile(dir.winPath("enc"), dir.winPath("dec"), kKey), 0) << size;
        EXPECT_EQ(ReadHostFile(dir.hostPath("dec")), data) << size;
    }
    // Sizes from the piece rule: 32768 gains a full block of eights.
    struct { size_t plain, enciphered; } sizes[] = {{0, 0}, {1, 8}, {8, 16}, {32768, 32776}, {32769, 32776}};
    // 32769 bytes need 7 pad bytes and so end at the same 32776 as 32768 bytes with 8.
    for (auto& s : sizes) {
        ASSERT_TRUE(WriteHostFile(dir.hostPath("plain"), std::string(s.plain, 'x')));
        CBlowfishCipher bf;
        ASSERT_EQ(bf.EncryptFile(dir.winPath("plain"), dir.winPath("enc"), kKey), 0);
        EXPECT_EQ(ReadHostFile(dir.hostPath("enc")).size(), s.enciphered) << s.plain;
    }
}

TEST(Blowfish, TaggedLayout) {
    TempDir dir;
    std::string data = Pseudo(24, 5);
    std::string cipher = ReferenceEcb(kKey, data);
    // The header is the 10-byte tag and a 4-byte length, 14 bytes in all. L is that stored length
    // and C the size of the cipher data, here 24. L may run from C - 8 to C, so 16 to 24 pass
    // while 15 and 25 give 34002. The plain text is cut to L and no pad bytes are looked for.
    struct Case {
        const char* what;
        std::string file;
        int result;
        std::string plain;
    } cases[] = {
        {"L = C - 4", "QXBlowfish" + Le32(20) + cipher, 0, data.substr(0, 20)},
        {"L = C", "QXBlowfish" + Le32(24) + cipher, 0, data},
        {"L = C - 8", "QXBlowfish" + Le32(16) + cipher, 0, data.substr(0, 16)},
        {"L = C - 9", "QXBlowfish" + Le32(15) + cipher, 34002, ""},
        {"L = C + 1", "QXBlowfish" + Le32(25) + cipher, 34002, ""},
        {"partial last block", "QXBlowfish" + Le32(20) + cipher.substr(0, 23), 34002, ""},
        {"no data", "QXBlowfish" + Le32(0), 0, ""},
        // Too short for the header: taken as padded data, refused.
        {"13 bytes with the tag", std::string("QXBlowfish\0\0\0", 13), 34003, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteHostFile(dir.hostPath("in"), c.file));
        CBlowfishCipher bf;
        EXPECT_EQ(bf.DecryptFile(dir.winPath("in"), dir.winPath("out"), kKey), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(ReadHostFile(dir.hostPath("out")), c.plain) << c.what;
        }
    }
}

TEST(Blowfish, PaddedLayoutRefusesBadPadding) {
    TempDir dir;
    // The content is enciphered as given, without Pad, so that the final bytes can be valid or
    // broken at will. In "12345" with 3, 2, 3 the last byte claims three pad bytes but the middle
    // one disagrees.
    struct Case {
        const char* what;
        std::string plain;  // deciphered content of the file
        int result;
        std::string kept;
    } cases[] = {
        {"three pad bytes", std::string("12345\x03\x03\x03", 8), 0, "12345"},
        {"a whole block of eights", "abcdefgh" + std::string(8, '\x08'), 0, "abcdefgh"},
        {"pad byte 9", std::string("1234567\x09", 8), 34003, ""},
        {"pad byte 0", std::string("1234567\0", 8), 34003, ""},
        {"inconsistent pad bytes", std::string("12345\x03\x02\x03", 8), 34003, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteHostFile(dir.hostPath("in"), ReferenceEcb(kKey, c.plain)));
        CBlowfishCipher bf;
        EXPECT_EQ(bf.DecryptFile(dir.winPath("in"), dir.winPath("out"), kKey), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(ReadHostFile(dir.hostPath("out")), c.kept) << c.what;
        }
    }
    // Not whole blocks.
    ASSERT_TRUE(WriteHostFile(dir.hostPath("in"), ReferenceEcb(kKey, Pad("abcdefghij")) + "xyz"));
    CBlowfishCipher bf;
    // 16 enciphered bytes and 3 more make 19, which is no multiple of 8.
    EXPECT_EQ(bf.DecryptFile(dir.winPath("in"), dir.winPath("out"), kKey), 34003);
    // Empty input: empty output.
    ASSERT_TRUE(WriteHostFile(dir.hostPath("in"), ""));
    // Accepted although there is no padding to remove, since EncryptFile turns an empty file into
    // an empty file.
    EXPECT_EQ(bf.DecryptFile(dir.winPath("in"), dir.winPath("out"), kKey), 0);
    EXPECT_EQ(ReadHostFile(dir.hostPath("out")), "");
}

TEST(Blowfish, WrongKeysAreRefused) {
    TempDir dir;
    ASSERT_TRUE(WriteHostFile(dir.hostPath("plain"), Pseudo(5000, 11)));
    CBlowfishCipher bf;
    ASSERT_EQ(bf.EncryptFile(dir.winPath("plain"), dir.winPath("enc"), kKey), 0);
    // Rounds 0 to 23 flip the lowest bit of each key byte in turn; rounds 24 to 31 flip the next
    // bit of bytes 0 to 7, so the 32 keys all differ. Refusal rests on the padding check, which
    // garbage passes about once in 256 tries. Changing the key, seed or size can therefore make a
    // round fail by chance.
    for (int i = 0; i < 32; ++i) {
        std::string wrong = kKey;
        wrong[i % wrong.size()] ^= static_cast<char>(1 + i / 24);
        EXPECT_EQ(bf.DecryptFile(dir.winPath("enc"), dir.winPath("dec"), wrong), 34003) << i;
    }
}

TEST(Blowfish, FileErrors) {
    TempDir dir;
    ASSERT_TRUE(WriteHostFile(dir.hostPath("plain"), "data"));
    CBlowfishCipher bf;
    // Both directions must give the same code. The source "data" is 4 bytes, not a valid
    // enciphered file, so the two target cases also show that DecryptFile reports a bad target
    // ahead of bad contents.
    struct Case {
        const char* what;
        std::string source, target, key;
        int result;
    } cases[] = {
        {"missing source", dir.winPath("none"), dir.winPath("out"), kKey, 1000},
        {"source is a folder", dir.win(), dir.winPath("out"), kKey, 1004},
        {"target in a missing folder", dir.winPath("plain"), dir.winPath("no\\out"), kKey, 1000},
        {"target is a folder", dir.winPath("plain"), dir.win(), kKey, 1004},
        {"source below a file", dir.winPath("plain\\x"), dir.winPath("out"), kKey, 1019},
        {"empty key", dir.winPath("plain"), dir.winPath("keyless"), "", 34001},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bf.EncryptFile(c.source, c.target, c.key), c.result) << c.what;
        EXPECT_EQ(bf.DecryptFile(c.source, c.target, c.key), c.result) << c.what;
    }
    // The empty key has to be rejected before the target is created, or a stray file would be left
    // behind.
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("keyless")));
}

// Enciphering or deciphering onto the source would truncate it first.
TEST(Blowfish, TargetNamingTheSourceIsRefused) {
    TempDir dir;
    const std::string plain = std::string(100, 'p');
    ASSERT_TRUE(WriteHostFile(dir.hostPath("Data.bin"), plain));
    CBlowfishCipher bf;
    ASSERT_EQ(bf.EncryptFile(dir.winPath("Data.bin"), dir.winPath("enc.bin"), kKey), 0);
    const std::string enciphered = ReadHostFile(dir.hostPath("enc.bin"));
    // Spellings that differ only in case name the same file. The contents are read back after each
    // refusal because the error code alone would not show a source already truncated.
    for (const char* name : {"Data.bin", "DATA.BIN", "data.bin"}) {
        EXPECT_EQ(bf.EncryptFile(dir.winPath("Data.bin"), dir.winPath(name), kKey), 1014) << name;
        EXPECT_EQ(ReadHostFile(dir.hostPath("Data.bin")), plain) << name;
    }
    for (const char* name : {"enc.bin", "ENC.BIN"}) {
        EXPECT_EQ(bf.DecryptFile(dir.winPath("enc.bin"), dir.winPath(name), kKey), 1014) << name;
        EXPECT_EQ(ReadHostFile(dir.hostPath("enc.bin")), enciphered) << name;
    }
    // Another file of a similar name is no conflict.
    EXPECT_EQ(bf.DecryptFile(dir.winPath("enc.bin"), dir.winPath("enc.bin.out"), kKey), 0);
    EXPECT_EQ(ReadHostFile(dir.hostPath("enc.bin.out")), plain);
}

TEST(Blowfish, BufferOperationsAndHelpers) {
    // Without force the count is rounded up to a multiple of 8. Force adds a block only where the
    // count is already a multiple: 0 becomes 8 and 8 becomes 16, but 7 is still 8.
    struct { size_t count; bool force; size_t padded; } lengths[] = {
        {0, false, 0}, {0, true, 8}, {1, false, 8}, {7, true, 8}, {8, false, 8}, {8, true, 16}, {9, false, 16},
    };
    for (auto& l : lengths) EXPECT_EQ(CBlowfishCipher::GetPaddedLength(l.count, l.force), l.padded);

    CBlowfishCipher bf;
    bf.SetKey(reinterpret_cast<const uint8_t*>(kKey.data()), kKey.size());
    // Working in place needs room for the padded length: the 5 bytes of text grow to 8.
    uint8_t buf[24] = {'h', 'e', 'l', 'l', 'o'};
    ASSERT_EQ(bf.EncryptData(buf, buf, 5, false), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), ReferenceEcb(kKey, Pad("hello")));
    // DecryptData leaves the padding on, so the result is "hello" and three 3s; removing it is up
    // to the caller.
    EXPECT_TRUE(bf.DecryptData(buf, buf, 8));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), Pad("hello"));
    EXPECT_FALSE(bf.DecryptData(buf, buf, 13));
    EXPECT_TRUE(bf.DecryptData(buf, buf, 0));

    // Exactly two blocks, so EncryptBuffer has to add a third one of eights and the string grows
    // to 24 bytes.
    std::string text = "sixteen bytes!!!";
    bf.EncryptBuffer(text, kKey);
    EXPECT_EQ(text, ReferenceEcb(kKey, Pad("sixteen bytes!!!")));
    ASSERT_TRUE(bf.DecryptBuffer(text, kKey));
    EXPECT_EQ(text, Pad("sixteen bytes!!!"));
    auto* raw = reinterpret_cast<uint8_t*>(text.data());
    EXPECT_EQ(CBlowfishCipher::GetUnpaddedLength(raw, text.size()), 16u);
    // The pad bytes are overwritten with zeros in place; the string keeps its 24 bytes, so the
    // true length must be taken from GetUnpaddedLength before this call.
    EXPECT_TRUE(CBlowfishCipher::StripPadding(raw, text.size()));
    EXPECT_EQ(text, std::string("sixteen bytes!!!") + std::string(8, '\0'));

    std::string keyless = "abc";
    // With an empty key the text is left alone, not even padded.
    bf.EncryptBuffer(keyless, "");
    EXPECT_EQ(keyless, "abc");
    EXPECT_FALSE(bf.DecryptBuffer(keyless, kKey));  // not whole blocks
    std::string block(8, 'x');
    // The size is a whole block here, so the empty key is the reason for the refusal.
    EXPECT_FALSE(bf.DecryptBuffer(block, ""));

    struct { std::string data; size_t pad; } pads[] = {
        {std::string(7, '\x01'), 0},                       // shorter than a block
        {std::string("abcdefg\x01", 8), 1},
        {std::string(8, '\x08'), 8},
        {std::string("abcdefg\x09", 8), 0},
        {std::string("abcdefg\0", 8), 0},
        {std::string("abcde\x03\x02\x03", 8), 0},
    };
    // 0 means no valid padding. A valid pad is 1 to 8 equal bytes that state their own number, in
    // a buffer of at least one block.
    for (auto& p : pads) {
        EXPECT_EQ(CBlowfishCipher::GetPadLength(reinterpret_cast<const uint8_t*>(p.data.data()), p.data.size()),
                  p.pad);
    }

    // Four different bytes expose a wrong byte order, which would read 0x04030201. A header cut to
    // 13 bytes is not tagged and reports length 0.
    std::string tagged = "QXBlowfish" + Le32(0x01020304);
    auto* t = reinterpret_cast<const uint8_t*>(tagged.data());
    EXPECT_TRUE(CBlowfishCipher::IsTaggedBuffer(t, 14));
    EXPECT_FALSE(CBlowfishCipher::IsTaggedBuffer(t, 13));
    EXPECT_EQ(CBlowfishCipher::GetStoredLength(t, 14), 0x01020304u);
    EXPECT_EQ(CBlowfishCipher::GetStoredLength(t, 13), 0u);
}

TEST(RuntimeDataKey, SettingOverridesTheDefault) {
    std::string builtIn;
    {
        qvtest::ScopedEnv env("QUORVANE_RUNTIME_KEY", nullptr);
        builtIn = GetRuntimeDataKey();
        EXPECT_EQ(builtIn.size(), 24u);
    }
    {
        // A variable that is set but empty counts as no setting, so the default key must come
        // back.
        qvtest::ScopedEnv env("QUORVANE_RUNTIME_KEY", "");
        EXPECT_EQ(GetRuntimeDataKey(), builtIn);
    }
    // The setting is used as it stands: these 23 bytes are neither filled up nor cut to the
    // default's 24.
    qvtest::ScopedEnv env("QUORVANE_RUNTIME_KEY", "another key of any size");
    EXPECT_EQ(GetRuntimeDataKey(), "another key of any size");
}

} // namespace
