/*
 * Checks the MD5 hasher against published digests, through its one-call forms for strings, buffers
 * and files and through the step-by-step Update and GetDigest. One hasher object is reused on
 * purpose: Update adds bytes to a running context, and producing a digest restarts it, so bytes
 * left over from an earlier step would show up as a wrong digest later.
 */
#include "core/MemFile.h"
#include "core/Md5Hasher.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Md5, Rfc1321Suite) {
    struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    CMd5Hasher md5;  // one hasher for all: each digest restarts it
    for (auto& c : cases) {
        EXPECT_EQ(md5.HashString(c.text), c.digest) << c.text;
        std::string text = c.text;
        EXPECT_EQ(md5.HashBuffer(text.data(), text.size()), c.digest) << c.text;
    }
}

// Bytes given to Update count towards the next digest, so ab followed by HashString of c must
// equal the digest of abc.
TEST(Md5, UpdateFeedsTheNextDigest) {
    CMd5Hasher md5;
    md5.Update("ab", 2);
    md5.Update(nullptr, 5);                     // ignored
    EXPECT_EQ(md5.HashBuffer(nullptr, 3), "");  // context unchanged
    EXPECT_EQ(md5.HashString("c"), "900150983cd24fb0d6963f7d28e17f72");

    md5.Update("zzz", 3);
    md5.Reset();
    uint8_t raw[16];
    md5.Update("abc", 3);
    md5.GetDigest(raw);
    // The first and last byte of the digest of abc, 90...72, fix the byte order of the raw form.
    EXPECT_EQ(raw[0], 0x90);
    EXPECT_EQ(raw[15], 0x72);
    md5.GetDigest(nullptr);
    // GetDigest has restarted the context, so this is the digest of no bytes.
    EXPECT_EQ(md5.GetDigestHex(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, Files) {
    qvtest::TempDir dir;
    // Several 4096-byte blocks and a partial one.
    std::string data;
    // The i / 256 term shifts the pattern every 256 bytes, so no two blocks are alike and a
    // repeated or swapped one changes the digest. The size is 2 * 4096 + 1808 bytes.
    for (int i = 0; i < 10000; ++i) data += static_cast<char>(i * 7 + i / 256);
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("data.bin"), data));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("empty.bin"), ""));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("abc.txt"), "abc"));

    CMd5Hasher md5;
    std::string expected = md5.HashString(data);
    EXPECT_EQ(md5.HashFile(dir.winPath("data.bin")), expected);
    EXPECT_EQ(md5.HashFile(dir.winPath("data.bin")), expected);  // the same twice
    EXPECT_EQ(md5.HashFile(dir.winPath("abc.txt")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5.HashFile(dir.winPath("empty.bin")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5.HashFile(dir.winPath("missing.bin")), "");
    EXPECT_EQ(md5.HashFile(dir.win()), "");  // a folder

    // An open file is hashed from its position, whatever was fed before.
    CDiskFile f;
    ASSERT_TRUE(f.Open(dir.winPath("data.bin"), CDiskFile::modeRead));
    // Position 5000 lies 904 bytes into the second block, so the read does not start on a block
    // boundary.
    ASSERT_TRUE(f.Seek(5000, CFile::begin));
    std::string rest = md5.HashString(data.substr(5000));
    md5.Update("junk", 4);
    EXPECT_EQ(md5.HashCFile(f), rest);

    struct BrokenFile : CMemFile {
        int64_t Read(void*, size_t) override { return -1; }
    } broken;
    // A read error gives an empty string instead of the digest of what was read so far, and the
    // next line shows that it leaves nothing behind in the context.
    EXPECT_EQ(md5.HashCFile(broken), "");
    EXPECT_EQ(md5.HashString("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

} // namespace
