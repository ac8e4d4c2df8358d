/*
 * Checks the buffers between the differencing engine and its files: the read window, the write
 * window, the ring of added data and the file object beneath them. The tests set a window up in a
 * fixed order: attach an open file, set the size, allocate, and only then read or write. Written
 * data is read back only after Flush and Close.
 */
#include "diff/AddDataRing.h"
#include "diff/DiffEngineFile.h"
#include "diff/DiffFileWindow.h"
#include "diff/DiffWriteWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using qvtest::TempDir;

namespace {
std::string Numbers(size_t n) {
    std::string s(n, '\0');
    // As 7 is odd, the byte values repeat only after 256 positions, so a window that is off by a
    // few bytes shows a wrong value. Offset 100 holds 701 mod 256 = 189.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 1);
    return s;
}
} // namespace

TEST(EngineWindows, ReadWindowEdges) {
    TempDir d;
    const std::string data = Numbers(1000);
    qvtest::WriteHostFile(d.hostPath("f"), data);
    CDiffEngineFile f;
    ASSERT_TRUE(f.OpenForSequentialRead(d.winPath("f")));
    CDiffFileWindow w;
    w.SetUseSystemPages(false);
    w.AttachReader(&f);
    ASSERT_TRUE(w.SetSize(64));
    ASSERT_TRUE(w.Allocate());
    EXPECT_EQ(w.DataAt(1000), nullptr);
    const uint8_t* p = w.DataAt(999);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, static_cast<uint8_t>(data[999]));
    p = w.DataBefore(100);
    ASSERT_NE(p, nullptr);
    // DataBefore places the window so that the wanted byte is its last, ready for reading
    // backwards: 100 + 1 - 64 = 37.
    EXPECT_EQ(w.Start(), 37u);
    EXPECT_EQ(*p, static_cast<uint8_t>(data[100]));
    p = w.BlockAt(990, 32);  // only ten bytes remain
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w.End(), 1000u);
    EXPECT_EQ(w.ItemAt(5), nullptr);
}

TEST(EngineWindows, AlignedReadWindowOverAnUnbufferedFile) {
    TempDir d;
    const std::string data = Numbers(20000);
    qvtest::WriteHostFile(d.hostPath("f"), data);
    CDiffEngineFile f;
    ASSERT_TRUE(f.OpenForUnbufferedRead(d.winPath("f")));
    CDiffFileWindow w;
    w.AttachReader(&f);
    // 100 is no multiple of a sector, so over an unbuffered file the capacity has to differ from
    // the size asked for. The check is conditional because the open can also succeed with buffered
    // transfers.
    ASSERT_TRUE(w.SetSize(100));
    ASSERT_TRUE(w.Allocate());
    if (f.IsUnbuffered()) {
        EXPECT_TRUE(w.IsAligned());
        EXPECT_EQ(w.Capacity() % f.GetSectorSize(), 0u);
    }
    // The offsets jump forwards and back, and include the first byte, the last byte and 4095, just
    // below a 4096 boundary.
    for (uint32_t off : {0u, 5000u, 12345u, 19999u, 4095u}) {
        const uint8_t* p = w.DataAt(off);
        ASSERT_NE(p, nullptr) << off;
        EXPECT_EQ(*p, static_cast<uint8_t>(data[off])) << off;
        p = w.DataBefore(off);
        ASSERT_NE(p, nullptr) << off;
        EXPECT_EQ(*p, static_cast<uint8_t>(data[off])) << off;
    }
}

TEST(EngineWindows, RingWrapsAndReleasesOldestOrNewest) {
    CAddDataRing r;
    r.SetUseSystemPages(false);
    r.SetAlignment(0);
    ASSERT_TRUE(r.SetSize(16));
    ASSERT_TRUE(r.Allocate());
    const uint8_t ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, four[4] = {10, 11, 12, 13};
    uint8_t twelve[12];
    for (int i = 0; i < 12; ++i) twelve[i] = static_cast<uint8_t>(20 + i);
    RingSpan a, b, c, d;
    ASSERT_TRUE(r.Store(a, ten, 10));
    ASSERT_TRUE(r.Store(b, four, 4));
    EXPECT_FALSE(r.Store(d, twelve, 12));  // 2 bytes free
    EXPECT_TRUE(d.empty());
    ASSERT_TRUE(r.Release(a));
    // With the first ten bytes released, 2 are free at the end and 10 at the front. The span
    // starts at 14, fills 14 and 15 and goes on at 0 to 9; with the 4 bytes of b the ring is full.
    ASSERT_TRUE(r.Store(c, twelve, 12));  // wraps around the end
    EXPECT_EQ(c.data, r.Buffer() + 14);
    EXPECT_EQ(r.Stored(), 16u);
    // Names the same bytes as b, built by hand from start and length; Release has to accept it as
    // it would the span from Store.
    RingSpan middle{b.data, 4};
    // The copy of the 12 bytes back out, in two parts.
    TempDir dir;
    CDiffEngineFile out;
    ASSERT_TRUE(out.CreateForUnbufferedWrite(dir.winPath("o")));
    CDiffWriteWindow w;
    w.AttachWriter(&out);
    ASSERT_TRUE(w.SetSize(4096));
    ASSERT_TRUE(w.Allocate());
    ASSERT_TRUE(r.WriteTo(c, w, 12));
    // Asking for more than the span holds is refused before anything is written: the file read
    // back below has 12 bytes.
    EXPECT_FALSE(r.WriteTo(c, w, 13));
    ASSERT_TRUE(w.Flush());
    out.Close();
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("o")), std::string(reinterpret_cast<char*>(twelve), 12));
    ASSERT_TRUE(r.Release(c));       // newest
    EXPECT_TRUE(r.Release(middle));  // now newest and oldest
    EXPECT_EQ(r.Stored(), 0u);
}

TEST(EngineWindows, UnbufferedWritesGetTheExactLength) {
    TempDir d;
    // Unbuffered transfers go in whole sectors, yet the file must end at the exact byte. 100000 is
    // twelve times the 8192 set below plus a tail of 1696.
    for (size_t n : {1u, 511u, 4096u, 4097u, 100000u}) {
        CDiffEngineFile f;
        ASSERT_TRUE(f.CreateForUnbufferedWrite(d.winPath("w")));
        CDiffWriteWindow w;
        w.AttachWriter(&f);
        ASSERT_TRUE(w.SetSize(8192));
        ASSERT_TRUE(w.Allocate());
        const std::string data = Numbers(n);
        ASSERT_EQ(w.Write(data.data(), static_cast<uint32_t>(n)), n);
        ASSERT_TRUE(w.Flush());
        f.Close();
        EXPECT_EQ(qvtest::ReadHostFile(d.hostPath("w")), data) << n;
    }
}

TEST(EngineWindows, FullDiskGivesShortCounts) {
    CDiffEngineFile f;
    // /dev/full on Linux can be opened, but writes to it fail as on a full disk.
    ASSERT_TRUE(f.CreateForUnbufferedWrite("Z:\\dev\\full"));
    CDiffWriteWindow w;
    w.AttachWriter(&f);
    ASSERT_TRUE(w.SetSize(4096));
    ASSERT_TRUE(w.Allocate());
    const std::string data = Numbers(10000);
    // 10000 bytes do not fit a 4096-byte window, so the transfer fails inside Write and shows in
    // its count, without waiting for Flush.
    EXPECT_LT(w.Write(data.data(), 10000), 10000u);
    EXPECT_TRUE(w.Failed());
}

TEST(EngineWindows, FileObject) {
    TempDir d;
    qvtest::WriteHostFile(d.hostPath("f"), Numbers(5000));
    CDiffEngineFile f;
    EXPECT_FALSE(f.OpenForSequentialRead(""));
    EXPECT_FALSE(f.OpenForSequentialRead(d.winPath("missing")));
    ASSERT_TRUE(f.OpenForUnbufferedRead(d.winPath("f")));
    EXPECT_EQ(f.GetSize(), 5000u);
    EXPECT_EQ(f.GetSize32(), 5000u);
    EXPECT_EQ(f.AlignUp(1) % f.GetSectorSize(), 0u);
    EXPECT_GT(f.GetLargestTransfer(), 0u);
    uint64_t id = f.HandleId();
    ASSERT_TRUE(f.Reopen());
    EXPECT_NE(f.HandleId(), id);
    std::string name;
    CDiffEngineFile t;
    ASSERT_TRUE(t.CreateUniqueForUnbufferedWrite(d.winPath("f_temp"), name));
    // rfind with position 0 tests for a prefix; the unique name is that prefix plus six
    // characters.
    EXPECT_EQ(name.rfind(d.winPath("f_temp"), 0), 0u);
    EXPECT_EQ(name.size(), d.winPath("f_temp").size() + 6);
}
