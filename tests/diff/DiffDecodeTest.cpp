/*
 * Checks how CDiffEngine reads a diff: diffs are built byte by byte, applied to files in a
 * temporary directory, and judged by the result code and the output. Header supplies the 24 header
 * bytes and B the code words that follow; Apply writes both inputs, runs the engine and reads the
 * output back. The tests about paths, permissions and size limits call ApplyDiff directly, and one
 * makes its diffs through a create-and-apply round trip instead.
 */
#include "DiffTestUtil.h"

#include "diff/DiffFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace difftest;
using qvtest::TempDir;

namespace {

// The version is patched in after Encode, which writes its own there. Only the low byte is set, so
// the version must stay below 256.
Bytes Header(uint32_t target, uint16_t version = 3) {
    DiffHeader h;
    h.SetTargetSize(target);
    h.SetBlockSize(8);
    uint8_t b[24];
    h.Encode(b);
    b[8] = static_cast<uint8_t>(version);
    return Bytes(reinterpret_cast<char*>(b), 24);
}

// Taking ints lets values above 127, such as 0xF4, stand in a braced list without a cast. Zero
// bytes are kept, where a string literal would end at the first one.
Bytes B(std::initializer_list<int> v) {
    Bytes s;
    for (int x : v) s.push_back(static_cast<char>(x));
    return s;
}

struct Applied {
    int rc;
    Bytes out;
};

// File names are the same on each call, so a later call in one directory overwrites the inputs.
// Passing an engine lets the caller choose its windows first and read its statistics afterwards;
// null means a fresh engine. The output is read back even when rc is an error.
Applied Apply(TempDir& dir, const Bytes& source, const Bytes& diff, CDiffEngine* engine = nullptr) {
    qvtest::WriteHostFile(dir.hostPath("src"), source);
    qvtest::WriteHostFile(dir.hostPath("dif"), diff);
    CDiffEngine own(false);
    CDiffEngine& e = engine ? *engine : own;
    int rc = e.ApplyDiff(dir.winPath("src"), dir.winPath("out"), dir.winPath("dif"));
    return {rc, qvtest::ReadHostFile(dir.hostPath("out"))};
}

} // namespace

// A missing end byte counts as a size mismatch even when the bytes produced match the header. So
// does a cut code word: 0xC2 announces one offset byte and two length bytes, four in all, but only
// two are there.
TEST(DiffDecode, ErrorCodesOnDamagedDiffs) {
    TempDir dir;
    // Twenty bytes long, so the copy of 5 from offset 18 would need 23 and must fail.
    const Bytes src = "0123456789abcdefghij";
    struct {
        const char* name;
        Bytes diff;
        int rc;
    } cases[] = {
        {"header of 20 bytes", Header(3).substr(0, 20), kDiffBadHeader},
        {"no bytes", "", kDiffBadHeader},
        {"other magic", "QUILLANX" + Header(3).substr(8) + B({3, 'a', 'b', 'c', 0}), kDiffBadMagic},
        {"code word above nine bytes", Header(3) + B({0x89, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}), kDiffCodeTooLong},
        {"long copy above nine bytes", Header(3) + B({0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), kDiffCodeTooLong},
        {"add 0x80", Header(3) + B({0x80, 3, 'a', 'b', 'c', 0}), kDiffBadCode},
        {"add 0x85", Header(3) + B({0x85, 3, 0, 0, 0, 0, 'a', 0}), kDiffBadCode},
        {"long copy L=0", Header(3) + B({0xC0, 0, 0}), kDiffBadCode},
        {"long copy L=5", Header(3) + B({0xC5, 0, 3, 0, 0, 0, 0, 0}), kDiffBadCode},
        {"cut inside literals", Header(5) + B({5, 'a', 'b'}), kDiffShortAdd},
        {"copy past the source", Header(5) + B({0xA5, 18, 0, 0}), kDiffShortSource},
        {"byte after the end byte", Header(3) + B({3, 'a', 'b', 'c', 0, 0}), kDiffEndNotLast},
        {"one byte short", Header(4) + B({3, 'a', 'b', 'c', 0}), kDiffSizeMismatch},
        {"more than the header says", Header(2) + B({3, 'a', 'b', 'c', 0}), kDiffSizeMismatch},
        {"no end byte", Header(3) + B({3, 'a', 'b', 'c'}), kDiffSizeMismatch},
        {"no end byte after a copy", Header(3) + B({0xA3, 0, 0}), kDiffSizeMismatch},
        {"ends inside a code word", Header(3) + B({0xC2, 0}), kDiffSizeMismatch},
        {"add code without literals", Header(3) + B({3}), kDiffShortAdd},
    };
    for (auto& c : cases) {
        Applied a = Apply(dir, src, c.diff);
        EXPECT_EQ(a.rc, c.rc) << c.name;
    }
}

// The reader takes more than the encoder writes. A copy of length zero passes although its offset
// 0x1234 lies far beyond the 20 source bytes, and 0xF4 spends nine bytes on offset 10, length 4,
// which gives "abcd".
TEST(DiffDecode, AcceptedForms) {
    TempDir dir;
    const Bytes src = "0123456789abcdefghij";
    struct {
        const char* name;
        Bytes diff;
        Bytes out;
    } cases[] = {
        {"empty target", Header(0) + B({0}), ""},
        {"single add", Header(3) + B({3, 'x', 'y', 'z', 0}), "xyz"},
        {"zero-length short copy", Header(2) + B({0xA0, 0x34, 0x12, 0xA2, 5, 0, 0}), "56"},
        {"version 2 header", Header(2, 2) + B({2, 'o', 'k', 0}), "ok"},
        {"24-bit add length", Header(3) + B({0x83, 0, 3, 0, 'a', 'b', 'c', 0}), "abc"},
        {"non-minimal long copy", Header(4) + B({0xF4, 10, 0, 0, 0, 4, 0, 0, 0, 0}), "abcd"},
        {"0x91 reads like 0x81", Header(2) + B({0x91, 2, 'h', 'i', 0}), "hi"},
    };
    for (auto& c : cases) {
        Applied a = Apply(dir, src, c.diff);
        EXPECT_EQ(a.rc, 0) << c.name;
        EXPECT_EQ(a.out, c.out) << c.name;
    }
}

// Code words and literals that straddle the loads of a small diff window.
TEST(DiffDecode, CodeWordsGatheredAcrossWindowLoads) {
    TempDir dir;
    Bytes src = MakeData(5000, 1);
    std::mt19937 rng(2);
    Bytes body, want;
    while (body.size() < 30000) {
        if (rng() % 2) {
            // At most 40 literals, so the length fits the one-byte add code, which ends at 127.
            uint32_t n = 1 + rng() % 40;
            Bytes lit = MakeData(n, rng());
            body += B({static_cast<int>(n)}) + lit;
            want += lit;
        } else {
            // The furthest copy ends at 3999 + 899 = 4898, inside the 5000 source bytes, so no
            // copy can fail for a short source.
            uint32_t off = rng() % 4000, n = rng() % 900;
            // Nine-byte long form, legal for the reader.
            body += B({0xF4, int(off & 255), int(off >> 8 & 255), 0, 0, int(n & 255), int(n >> 8 & 255), 0, 0});
            want += src.substr(off, n);
        }
    }
    // The header comes last because the target size is known only once the expected output is
    // complete.
    Bytes diff = Header(static_cast<uint32_t>(want.size())) + body + B({0});
    for (bool direct : {true, false}) {
        qvtest::ScopedEnv env("QUORVANE_NO_DIRECT_IO", direct ? nullptr : "1");
        DiffApplyWindowSizes w;
        // With the whole diff in memory no code word would cross a load, so loading it whole and
        // growing the windows are both turned off.
        w.tryWholeDiff = false;
        w.tryWholeSource = false;
        w.growWindows = false;
        w.diffSmall = w.diffLarge = 16;  // rounded up to the sector size for direct reads
        w.writerSmall = w.writerLarge = 4096;
        CDiffEngine e(nullptr, DiffApplyOptions{}, w);
        Applied a = Apply(dir, src, diff, &e);
        ASSERT_EQ(a.rc, 0) << direct;
        // The first difference is searched by hand so that a failure prints a position instead of
        // two large binary strings.
        size_t k = 0;
        while (k < a.out.size() && k < want.size() && a.out[k] == want[k]) ++k;
        EXPECT_TRUE(a.out == want) << direct << " first difference at " << k << " of " << want.size() << "/" << a.out.size();
        // Guards the test itself: a window as large as the diff would make it pass without a
        // second load.
        EXPECT_LT(e.GetApplyStats().diffWindow, diff.size());
    }
}

TEST(DiffDecode, FileErrorsAndAttributes) {
    TempDir dir;
    qvtest::WriteHostFile(dir.hostPath("s"), "abcdef");
    qvtest::WriteHostFile(dir.hostPath("d"), Header(3) + B({3, 'x', 'y', 'z', 0}));
    std::filesystem::create_directory(dir.hostPath("folder"));
    CDiffEngine e(false);
    const std::string s = dir.winPath("s"), d = dir.winPath("d"), o = dir.winPath("o");
    EXPECT_EQ(e.ApplyDiff(dir.winPath("none"), o, d), kDiffSourceMissing);
    EXPECT_EQ(e.ApplyDiff(s, o, dir.winPath("none")), kDiffDiffMissing);
    // A folder exists but cannot be opened as a file, which gives a different code from a missing
    // path.
    EXPECT_EQ(e.ApplyDiff(dir.winPath("folder"), o, d), kDiffSourceOpen);
    EXPECT_EQ(e.ApplyDiff(s, dir.winPath("no\\o"), d), kDiffTargetOpen);
    EXPECT_EQ(e.ApplyDiff(s, o, dir.winPath("folder")), kDiffDiffOpen);
    EXPECT_EQ(e.ApplyDiff(s, "Z:\\dev\\full", d), kDiffSetOutputSize);
    // The source has 6 bytes, one over the limit. The diff is over it too, so this also fixes that
    // the source is the one reported.
    ASSERT_EQ(e.SetMaxFileSize(5, 0), 0);
    EXPECT_EQ(e.ApplyDiff(s, o, d), kDiffSourceTooLarge);
    ASSERT_EQ(e.SetMaxFileSize(20, 0), 0);
    qvtest::WriteHostFile(dir.hostPath("big"), Header(3) + B({3, 'x', 'y', 'z', 0}));
    // The diff has 24 + 5 = 29 bytes, one over the limit, while the source stays well below it.
    ASSERT_EQ(e.SetMaxFileSize(28, 0), 0);
    qvtest::WriteHostFile(dir.hostPath("s"), "abc");
    EXPECT_EQ(e.ApplyDiff(s, o, dir.winPath("big")), kDiffDiffTooLarge);
    // Needed before the runs below, since the limit of 28 would still refuse their diffs or leave
    // them close to it.
    ASSERT_EQ(e.SetMaxFileSize(0xFFFFFFFFu, 0), 0);

    // A read-only source gives a read-only output; a read-only output is
    // replaced all the same.
    chmod(dir.hostPath("s").c_str(), 0444);
    EXPECT_EQ(e.ApplyDiff(s, o, d), 0);
    struct stat st;
    ASSERT_EQ(stat(dir.hostPath("o").c_str(), &st), 0);
    EXPECT_FALSE(st.st_mode & S_IWUSR);
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("o")), "xyz");
    // The output is still read-only from the run before. The new diff yields "ok", so a leftover
    // "xyz" cannot pass for success.
    chmod(dir.hostPath("s").c_str(), 0644);
    qvtest::WriteHostFile(dir.hostPath("d"), Header(2) + B({2, 'o', 'k', 0}));
    EXPECT_EQ(e.ApplyDiff(s, o, d), 0);
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("o")), "ok");
}

TEST(DiffDecode, OutputHasExactSizeWhenWrittenUnbuffered) {
    TempDir dir;
    // Source sizes on both sides of 4096, plus a single byte and a large odd size, so that the end
    // of the data falls on and off a block boundary.
    for (size_t n : {1u, 4095u, 4096u, 4097u, 700001u}) {
        Bytes src = MakeData(n, static_cast<uint32_t>(n));
        CDiffEngine e(true);
        RoundTrip r = CreateAndApply(dir, src, Edit(src, 3, 2), e);
        ASSERT_EQ(r.applyResult, 0);
        EXPECT_TRUE(r.output == Edit(src, 3, 2)) << n;
    }
}

// An output naming the source or the diff, by another spelling or through a
// link too, is refused before anything is opened: both stay whole.
TEST(DiffDecode, OutputNamingAnInputIsRefused) {
    TempDir dir;
    const Bytes source = "abcdef", diff = Header(3) + B({3, 'x', 'y', 'z', 0});
    std::filesystem::create_directory(dir.hostPath("Sub"));
    // The link dangles until the loop writes its target.
    std::filesystem::create_symlink(dir.hostPath("Sub/src"), dir.hostPath("Sub/link"));
    const std::string s = dir.winPath("Sub\\src"), d = dir.winPath("Sub\\dif");
    const std::string outputs[] = {s, dir.winPath("SUB\\SRC"), dir.winPath("sub\\Src"), dir.winPath("Sub\\link"),
                                   d, dir.winPath("sub\\DIF")};
    CDiffEngine e(false);
    for (const std::string& o : outputs) {
        // Both inputs are written anew each round, so damage done under one output name cannot
        // show up under the next.
        qvtest::WriteHostFile(dir.hostPath("Sub/src"), source);
        qvtest::WriteHostFile(dir.hostPath("Sub/dif"), diff);
        EXPECT_EQ(e.ApplyDiff(s, o, d), kDiffTargetOpen) << o;
        EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("Sub/src")), source) << o;
        EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("Sub/dif")), diff) << o;
    }
    // The counterpart: another name in the same folder, also spelled in different case, is
    // accepted, so the refusals come from the file named and not from the folder.
    EXPECT_EQ(e.ApplyDiff(s, dir.winPath("sub\\other"), d), 0);
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("Sub/other")), "xyz");
}
