/*
 * Checks the masks that say which Windows versions a condition covers, from setting and clearing
 * bits through naming, storing and detection. A full mask has 16 words: bit 15 of word 0 stands
 * for future systems, word 1 holds codes 1 to 4 in one nibble each, and codes 5 to 18 each own
 * word code minus 3. Most tests start from a cleared or a full mask, change one word and compare
 * both the raw value and the text lines made from it. The later tests take masks through XML and
 * the archive, then turn system version numbers into the same code and bits pairs.
 */
#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "project/OSConditionMask.h"
#include "project/OSConditionNames.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Sizing has to come first: ClearOSMaskAll keeps the size it finds, so on an empty mask it would
// leave no words to test. Sizing an empty mask sets it to all, and the clear then undoes that.
OSConditionMask Cleared() {
    OSConditionMask m;
    EnsureOSMaskSize(m, 16);
    ClearOSMaskAll(m);
    return m;
}

// Growing an empty mask is enough to get the whole-mask state: 0x8000 in word 0 and 0xFFFF in the
// other fifteen.
OSConditionMask AllMask() {
    OSConditionMask m;
    EnsureOSMaskSize(m, 16);
    return m;
}

// The "stale" line proves that DescribeMask replaces the contents of the vector instead of
// appending, since the returned count must equal the final size.
Lines Describe(const OSConditionMask& m) {
    COSConditionNames names;
    Lines lines{"stale"};
    const int n = names.DescribeMask(m, lines);
    EXPECT_EQ(n, static_cast<int>(lines.size()));
    return lines;
}

// Used in failure messages. Each word takes four digits, a space and the terminator, six bytes of
// the eight in buf.
std::string Hex(const OSConditionMask& m) {
    std::string s;
    char buf[8];
    for (uint16_t w : m) {
        snprintf(buf, sizeof buf, "%04X ", w);
        s += buf;
    }
    return s;
}

} // namespace

// Growth depends on what the mask said before: an empty mask becomes all, and a shorter one is
// filled according to bit 15 of its word 0.
TEST(OSConditionMask, SizingFromEmptyIsAll) {
    OSConditionMask m;
    EnsureOSMaskSize(m, 16);
    EXPECT_EQ(m, OSConditionMask({0x8000, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                  0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_TRUE(IsOSMaskAll(m));
    EXPECT_TRUE(IsOSMaskAny(m));
    EXPECT_FALSE(IsOSMaskNone(m));
    EXPECT_EQ(Describe(m), Lines{"All"});

    // With word 0 at zero the four new words, 12 to 15, come in as 0, and the old words keep their
    // values.
    OSConditionMask padded(12, 0x0101);
    padded[0] = 0;
    EnsureOSMaskSize(padded, 16);
    EXPECT_EQ(padded[11], 0x0101);
    EXPECT_EQ(padded[12], 0);
    EXPECT_EQ(padded[15], 0);
    padded.assign(12, 0);
    // The same twelve words with 0x8000 in word 0 count as covering the future, so the added words
    // are 0xFFFF.
    padded[0] = 0x8000;
    EnsureOSMaskSize(padded, 16);
    EXPECT_EQ(padded[12], 0xFFFF);
    // The size is exact in both directions: a longer mask is cut down to the length asked for.
    EnsureOSMaskSize(padded, 3);
    EXPECT_EQ(padded.size(), 3u);

    // Whole-mask states need two words.
    EXPECT_FALSE(IsOSMaskAll(OSConditionMask{0x8000}));
    EXPECT_FALSE(IsOSMaskNone(OSConditionMask{0}));
    EXPECT_FALSE(IsOSMaskAny(OSConditionMask{0x8000}));
    EXPECT_FALSE(IsOSMaskAll(OSConditionMask{0, 0xFFFF})) << "word 0 must be non-zero";
    EXPECT_TRUE(IsOSMaskNone(OSConditionMask{0x7FFF, 0})) << "only bit 15 of word 0 counts";
}

TEST(OSConditionMask, SetOnAClearedMask) {
    // Each row sets one code on a cleared mask. The value can hold more than the bits given,
    // because some codes also get their future bits: code 5 with 0x1 gives 0x0001 | 0xFF80 =
    // 0xFF81, code 1 with 0x1 gives 0x1 | 0x8 = 0x9, and code 2 with 0x10 gives 0x10 | 0xC0 =
    // 0xD0. Code 3 fills its whole nibble from any bit. Later codes such as 10 store exactly what
    // they are given.
    struct Case {
        uint16_t code, bits;
        size_t word;
        uint16_t value;
        Lines lines;
    } cases[] = {
        {5, 1, 2, 0xFF81, {"Windows NT4 (No SP)"}},
        {1, 1, 1, 0x0009, {"Windows 95a"}},
        {1, 7, 1, 0x000F, {"Windows 95"}},
        {1, 0x8000, 1, 0x0008, {"Unknown"}},
        {2, 0x10, 1, 0x00D0, {"Windows 98"}},
        {2, 0x20, 1, 0x00E0, {"Windows 98SE"}},
        {2, 0xFFFF, 1, 0x00F0, {"Windows 98"}},
        {3, 1, 1, 0x0F00, {"Windows ME"}},
        {4, 0xFFFF, 1, 0xF000, {"Windows NT3"}},
        {6, 0xFFFF, 3, 0xFFFF, {"Windows 2000"}},
        {7, 0x2, 4, 0x0002, {"Windows XP SP1"}},
        {7, 0x10, 4, 0xFF10, {"Windows XP SP4 (or newer)"}},
        {7, 0x100, 4, 0xFF10, {"Windows XP SP4 (or newer)"}},
        {10, 0x2, 7, 0x0002, {"Windows Server 2008 SP2"}},
        {11, 0x8000, 8, 0x8000, {"Windows 7 SP2 (or newer)"}},
        {17, 1, 14, 0x0001, {"Windows 10 (No SP)"}},
        {kOSCodeFuture, 0, 0, 0x8000, {"Any Future OS"}},
        // Nothing changes: bits outside the group, code 0, a word beyond the mask.
        {1, 0x30, 1, 0, {"None"}},
        {0, 0xFFFF, 1, 0, {"None"}},
        {19, 0xFFFF, 1, 0, {"None"}},
    };
    for (const auto& c : cases) {
        OSConditionMask m = Cleared();
        SetOSCondition(m, c.code, c.bits);
        EXPECT_EQ(m[c.word], c.value) << "code " << c.code << " bits " << c.bits << ": " << Hex(m);
        // The description must hide the added future bits: 0xFF81 still reads as the plain version
        // without a service pack.
        EXPECT_EQ(Describe(m), c.lines) << "code " << c.code << " bits " << c.bits;
        EXPECT_EQ(m.size(), 16u);
    }

    // The future bit and a version together.
    OSConditionMask m = Cleared();
    // 0x8001 is the future flag joined with code 1, so one call changes word 0 and word 1.
    SetOSCondition(m, 0x8001, 1);
    EXPECT_EQ(m[0], 0x8000);
    EXPECT_EQ(m[1], 0x0009);
    EXPECT_EQ(Describe(m), (Lines{"Windows 95a", "Any Future OS"}));

    // Whole-mask codes.
    SetOSCondition(m, kOSCodeAll, 0);
    EXPECT_TRUE(IsOSMaskAll(m));
    SetOSCondition(m, kOSCodeNone, 0);
    EXPECT_TRUE(IsOSMaskNone(m));
}

TEST(OSConditionMask, SetOnAnEmptyMaskSizesItToAllFirst) {
    // The mask is sized to all before the bit is set, so setting a single condition on an empty
    // mask selects everything. A caller who wants just one system must clear a sized mask first.
    for (uint16_t code : {uint16_t(1), uint16_t(5), uint16_t(17), kOSCodeFuture}) {
        OSConditionMask m;
        SetOSCondition(m, code, 1);
        EXPECT_TRUE(IsOSMaskAll(m)) << code;
    }
    OSConditionMask m;
    // Clearing also sizes to all first, so code 5 loses word 2 while its neighbour, word 3, stays
    // full.
    ClearOSCondition(m, 5, 0xFFFF);
    EXPECT_EQ(m.size(), 16u);
    EXPECT_EQ(m[2], 0);
    EXPECT_EQ(m[3], 0xFFFF);
}

TEST(OSConditionMask, ClearMirrorsSet) {
    // Each row clears bits from a full mask, and the future bits widen the clear as they widen a
    // set. For code 5 with 0x1 the bits removed are 0xFF81, leaving 0x007E. For code 7 with 0x10
    // they are 0xFF10, leaving 0x00EF. For code 6, 0x20 lies in its future range 0xFFE0, so 0x001F
    // is left.
    struct Case {
        uint16_t code, bits;
        size_t word;
        uint16_t value;
    } cases[] = {
        {5, 1, 2, 0x007E},       // future bits go with any early-code bits
        {5, 0, 2, 0xFFFF},
        {6, 0x1, 3, 0xFFFE},     // no future bit touched: they stay
        {6, 0x20, 3, 0x001F},
        {7, 0x10, 4, 0x00EF},
        {1, 0xFFFF, 1, 0xFFF0},
        {1, 1, 1, 0xFFF6},
        {2, 0x3, 1, 0xFFFF},     // bits outside the group: unchanged
        {2, 0x30, 1, 0xFF0F},
        {kOSCodeFuture, 0xFFFF, 0, 0x0000},
        {17, 0xFFFF, 14, 0x0000},
    };
    for (const auto& c : cases) {
        OSConditionMask m = AllMask();
        ClearOSCondition(m, c.code, c.bits);
        EXPECT_EQ(m[c.word], c.value) << "code " << c.code << " bits " << c.bits << ": " << Hex(m);
    }
    // Clearing "all" and clearing "any" both end in the none state, whatever bits are passed.
    for (uint16_t code : {kOSCodeAll, kOSCodeAny}) {
        OSConditionMask m = AllMask();
        ClearOSCondition(m, code, 0);
        EXPECT_TRUE(IsOSMaskNone(m));
    }
    OSConditionMask m = AllMask();
    // Neither code names a system, so both calls must leave the full mask as it was, even with
    // every bit given.
    ClearOSCondition(m, kOSCodeNone, 0xFFFF);
    ClearOSCondition(m, 0, 0xFFFF);
    EXPECT_TRUE(IsOSMaskAll(m));
}

TEST(OSConditionMask, HasAndHasAny) {
    OSConditionMask m = Cleared();
    m[1] = 0x0021;  // Windows 95a, Windows 98 SE
    m[4] = 0x0003;  // XP without and with SP1
    // "has" needs every requested bit to be present, "any" needs one. With word 4 at 0x0003,
    // asking code 7 for 0x7 finds bits 0 and 1 but not 2, so has is false and any is true. Bits
    // outside a code's nibble match nothing: code 2 with 0x1 is false both ways, although bit 0 of
    // word 1 is set for code 1.
    struct Case {
        uint16_t code, bits;
        bool has, any;
    } cases[] = {
        {1, 0x1, true, true},      {1, 1, true, true},          {1, 0x3, false, true},
        {1, 0xFFFF, false, true},  {1, 0x30, false, false},     {2, 0x20, true, true},
        {2, 1, false, false},      {2, 0x8000, false, false},   {7, 0x3, true, true},
        {7, 0x7, false, true},     {7, 0xFFFF, false, true},    {8, 0x1, false, false},
        {19, 0x1, false, false},   {0, 0, false, false},        {kOSCodeNone, 0, false, false},
        {kOSCodeAll, 0, false, true}, {kOSCodeAny, 0, true, true}, {kOSCodeFuture, 0, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasOSCondition(m, c.code, c.bits), c.has) << c.code << "/" << c.bits;
        EXPECT_EQ(HasAnyOSCondition(m, c.code, c.bits), c.any) << c.code << "/" << c.bits;
    }
    EXPECT_FALSE(HasOSCondition(AllMask(), 1, 0x30)) << "never fits the Windows 95 group";
    EXPECT_TRUE(HasOSCondition(AllMask(), kOSCodeFuture, 0));
    EXPECT_TRUE(HasOSCondition(Cleared(), kOSCodeNone, 0));
    // An empty mask is queried as it is and answers false. It isn't sized to all on the way, as it
    // would be when setting or clearing.
    EXPECT_FALSE(HasOSCondition(OSConditionMask{}, kOSCodeFuture, 0));
    EXPECT_FALSE(HasAnyOSCondition(OSConditionMask{}, 5, 0xFFFF));

    // The two ends of the mapping: the future code goes to word 0, code 4 is the last to share
    // word 1, and code 18 gives 18 - 3 = 15, the last word.
    EXPECT_EQ(GetOSWordIndex(0x8000), 0u);
    EXPECT_EQ(GetOSWordIndex(4), 1u);
    EXPECT_EQ(GetOSWordIndex(18), 15u);
    // For a nibble code, bits from above the nibble are folded into it: code 3 turns 0x8000 into
    // 0x0E00. From code 5 on, a code has a word of its own and its bits pass through unchanged.
    EXPECT_EQ(TranslateNibbleBits(3, 0x8000), 0x0E00);
    EXPECT_EQ(TranslateNibbleBits(4, 0xFFFF), 0xF000);
    EXPECT_EQ(TranslateNibbleBits(5, 1), 1);
    EXPECT_TRUE(IsValidNibbleBits(9, 0x8000));
    EXPECT_FALSE(IsValidNibbleBits(9, 0x2));
    EXPECT_TRUE(IsValidNibbleBits(4, 0x6000));
}

TEST(OSConditionNames, DescriptionsOfMasks) {
    // Shows how runs of bits become lines. Bits that reach up from a service pack read as "or
    // newer": 0xFFE0 in word 2 starts at bit 5, so SP5 or newer. 0xFFC0 is what setting SP6 alone
    // stores, so it reads as plain SP6. In 0xFF85 bits 0 and 2 are separate picks and the future
    // bits get no line. In word 7 bit 1 already means SP2, so 0xFFFE and 0xFFFC read the same.
    struct Case {
        size_t word;
        uint16_t value;
        Lines lines;
    } cases[] = {
        {2, 0xFFC0, {"Windows NT4 SP6"}},
        {2, 0xFFE0, {"Windows NT4 SP5 (or newer)"}},
        {2, 0xFF85, {"Windows NT4 (No SP)", "Windows NT4 SP2"}},
        {2, 0x007E, {"Windows NT4 SP1 (or newer)"}},
        {3, 0xFFF0, {"Windows 2000 SP4 (or newer)"}},
        {3, 0xFFE0, {"Windows 2000 SP5 (or newer)"}},
        {3, 0x0015, {"Windows 2000 (No SP)", "Windows 2000 SP2", "Windows 2000 SP4"}},
        {4, 0xFF1F, {"Windows XP (No SP)", "Windows XP SP1 (or newer)"}},
        {4, 0x8005, {"Windows XP (No SP)", "Windows XP SP2", "Windows XP SP4 (or newer)"}},
        {7, 0xFFFC, {"Windows Server 2008 SP2 (or newer)"}},
        {7, 0xFFFE, {"Windows Server 2008 SP2 (or newer)"}},
        {7, 0x0002, {"Windows Server 2008 SP2"}},
        {7, 0x8001, {"Windows Server 2008 (No SP)", "Windows Server 2008 SP3 (or newer)"}},
        {14, 0xFFFE, {"Windows 10 SP1 (or newer)"}},
        {15, 0xFFFF, {"Windows Server 10"}},
        {1, 0x0009, {"Windows 95a"}},
        {1, 0x0006, {"Windows 95b", "Windows 95c"}},
        {1, 0x0030, {"Windows 98", "Windows 98SE"}},
        {1, 0x0100, {"Unknown"}},
        {1, 0x7000, {"Unknown"}},
        {0, 0x8000, {"Any Future OS"}},
    };
    for (const auto& c : cases) {
        OSConditionMask m = Cleared();
        // Writing the word directly allows values that SetOSCondition would not produce, such as
        // 0x0100 in word 1, a lone bit of a nibble that is otherwise set whole.
        m[c.word] = c.value;
        EXPECT_EQ(Describe(m), c.lines) << "word " << c.word << " = " << c.value;
    }

    // Several versions at once, in code order.
    OSConditionMask m = Cleared();
    m[0] = 0x8000;
    m[1] = 0x0F01;
    m[8] = 0xFFFF;
    // The future flag sits in word 0 but its line comes last, after the named versions.
    EXPECT_EQ(Describe(m), (Lines{"Windows 95a", "Windows ME", "Windows 7", "Any Future OS"}));
}

TEST(OSConditionNames, TableAndReplacedEntries) {
    COSConditionNames names;
    EXPECT_EQ(names.GetName(0), "Unknown");
    EXPECT_EQ(names.GetName(12), "Windows Server 2008 R2");
    EXPECT_EQ(names.GetName(18), "Windows Server 10");
    EXPECT_EQ(names.GetName(26), " SP%d");
    EXPECT_EQ(names.GetName(28), " (or newer)");
    EXPECT_EQ(names.GetName(29), "");
    EXPECT_EQ(names.GetName(-1), "");
    // Writes outside the table are dropped: index 29 reads the same afterwards, and a negative
    // index does no harm.
    names.SetName(29, "x");
    names.SetName(-5, "x");
    EXPECT_EQ(names.GetName(29), "");

    OSConditionMask m = Cleared();
    m[4] = 0x0002;
    names.SetName(26, " Service Pack %d");
    Lines lines;
    names.DescribeMask(m, lines);
    // Entry 26 is the service pack suffix, with the number put in place of %d, so replacing it
    // changes the text of every service pack line.
    EXPECT_EQ(lines, Lines{"Windows XP Service Pack 1"});
    names.SetName(26, " %s%n%x");  // never used as a format
    names.DescribeMask(m, lines);
    EXPECT_EQ(lines, Lines{"Windows XP %s%n%x"});

    // Without the future entry the future bit gives no line.
    names.SetName(19, "");
    OSConditionMask future = Cleared();
    future[0] = 0x8000;
    // A mask with a bit set but no line to show gets the single line "Unknown". "None" is kept for
    // a mask that is really cleared.
    EXPECT_EQ(names.DescribeMask(future, lines), 1);
    EXPECT_EQ(lines, Lines{"Unknown"});
}

TEST(OSConditionNames, ShortAndOddMasksAreSafe) {
    COSConditionNames names;
    Lines lines;
    // Masks with fewer than 16 words must still give at least one line, without a read past their
    // end.
    for (const OSConditionMask& m : {OSConditionMask{}, OSConditionMask{0x8000}, OSConditionMask{0, 0x1},
                                     OSConditionMask{0, 0, 0xFFC0}}) {
        EXPECT_GE(names.DescribeMask(m, lines), 1);
    }
    EXPECT_EQ(names.DescribeOS(lines, OSConditionMask{0, 0}, 5, 5, 6), 0);
    OSConditionMask m{0};
    // Setting or clearing the whole mask works on the words that exist. One word becomes 0x8000,
    // and an empty mask stays empty.
    SetOSMaskAll(m);
    EXPECT_EQ(m, OSConditionMask{0x8000});
    OSConditionMask empty;
    SetOSMaskAll(empty);
    ClearOSMaskAll(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(OSConditionStorage, XmlRoundTripAndHostileElements) {
    OSConditionMask m = Cleared();
    m[0] = 0x8000;
    m[2] = 0xFF81;
    CXmlDocument doc;
    ASSERT_TRUE(doc.AddElement("FileData"));
    ASSERT_TRUE(XmlWriteOSCondition(doc, "OSCond", m));
    // Words are written in order as decimal text: 0x8000 is 32768 and 0xFF81 is 65409. All 16 are
    // written, zeros included.
    std::string expected = "<FileData>\r\n<OSCond>\r\n<OS>32768</OS>\r\n<OS>0</OS>\r\n<OS>65409</OS>\r\n";
    for (int i = 3; i < 16; ++i) expected += "<OS>0</OS>\r\n";
    expected += "</OSCond>\r\n</FileData>\r\n";
    EXPECT_EQ(doc.GetDocument(), expected);

    // The old three words must be gone after reading, so that the comparison with m also covers
    // the size.
    OSConditionMask back{1, 2, 3};
    doc.SetPosition(0, 0, 0);
    ASSERT_TRUE(doc.FindElement("FileData"));
    EXPECT_EQ(XmlReadOSCondition(doc, "OSCond", back), 1);
    EXPECT_EQ(back, m);

    // Texts are read as numbers and cut to 16 bits: "abc" gives 0, 70000 gives 70000 - 65536 =
    // 4464, and -1 gives 0xFFFF. Unknown children take no slot. The missing words are then padded
    // by word 0, with zeros in the first row and 0xFFFF in the third. An element with no words
    // gives all, and a missing element returns 0 and leaves the mask alone.
    struct Case {
        const char* xml;
        int result;
        OSConditionMask expected;
    } cases[] = {
        // Reordered behind other fields, unknown children, texts that are no plain words.
        {"<FileData><OSCond><OS>0</OS><Junk>5</Junk><OS>abc</OS><OS>70000</OS><OS>-1</OS></OSCond>"
         "<Source>x</Source></FileData>",
         1, {0, 0, 4464, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"<FileData><Dest/><OSCond/></FileData>", 1, AllMask()},
        {"<FileData><OSCond><OS>32768</OS><OS>1</OS></OSCond></FileData>",
         1, {0x8000, 1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
             0xFFFF, 0xFFFF, 0xFFFF}},
        {"<FileData><OSCondition><OS>1</OS></OSCondition></FileData>", 0, {7, 7}},
    };
    for (const auto& c : cases) {
        CXmlDocument d;
        ASSERT_TRUE(d.SetDocument(c.xml));
        ASSERT_TRUE(d.FindElement());
        ASSERT_TRUE(d.FindChildElement());  // the reader searches from the first child wherever it stands
        // Moves past the first child where there is a second. The result isn't checked because
        // some documents have a single child.
        d.FindChildElement();
        OSConditionMask got{7, 7};
        EXPECT_EQ(XmlReadOSCondition(d, "OSCond", got), c.result) << c.xml;
        EXPECT_EQ(got, c.expected) << c.xml;
    }

    // More than 16 words are cut.
    std::string many = "<FileData><OSCond>";
    // The words count up from 0 to 39, so finding 15 in the last slot shows that the first 16 were
    // kept.
    for (int i = 0; i < 40; ++i) many += "<OS>" + std::to_string(i) + "</OS>";
    many += "</OSCond></FileData>";
    CXmlDocument d;
    ASSERT_TRUE(d.SetDocument(many));
    ASSERT_TRUE(d.FindElement());
    OSConditionMask got;
    XmlReadOSCondition(d, "OSCond", got);
    ASSERT_EQ(got.size(), 16u);
    EXPECT_EQ(got[15], 15);
}

TEST(OSConditionStorage, BinaryForm) {
    OSConditionMask m = AllMask();
    m[2] = 0x1234;
    CMemFile f;
    {
        CArchive ar(f, CArchive::store);
        SerializeOSCondition(ar, m);
        ASSERT_TRUE(ar.Close());
    }
    // The length is given because the text contains zero bytes. The first two bytes are the count,
    // 16, low byte first, and the next two are word 0, 0x8000.
    std::string expected = std::string("\x10\x00\x00\x80", 4);
    expected += std::string("\xFF\xFF\x34\x12", 4);
    for (int i = 3; i < 16; ++i) expected += std::string("\xFF\xFF", 2);
    EXPECT_EQ(f.GetData(), expected);

    // A short mask is padded by word 0 just as in XML, and a count of 0 loads as all. The two
    // failing rows announce more words than the bytes hold, one with a count of 5 followed by a
    // single word.
    struct Case {
        std::string bytes;
        bool ok;
        size_t word;
        uint16_t value;
    } cases[] = {
        {expected, true, 2, 0x1234},
        {std::string("\x02\x00\x00\x80\x05\x00", 6), true, 15, 0xFFFF},  // padded as all
        {std::string("\x02\x00\x00\x00\x05\x00", 6), true, 15, 0},
        {std::string("\x00\x00", 2), true, 1, 0xFFFF},                    // empty: all
        {std::string("\x05\x00\x00\x80", 4), false, 0, 0},
        {std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6), false, 0, 0},
    };
    for (const auto& c : cases) {
        CMemFile in(c.bytes);
        CArchive ar(in, CArchive::load);
        OSConditionMask got{1, 2, 3};
        SerializeOSCondition(ar, got);
        // A failed load shows up in the result of Close. Even then the mask must have 16 words, so
        // code that indexes it later stays in range.
        EXPECT_EQ(ar.Close(), c.ok);
        ASSERT_EQ(got.size(), 16u) << "always 16 words after loading";
        if (c.ok) {
            EXPECT_EQ(got[c.word], c.value);
        }
    }
}

TEST(OSConditionDetect, CodesOfSystemVersions) {
    // Windows 95 and 98 go by exact build, so 949 and 1213 give code 1 with no bits. On platform 2
    // the service pack number selects the bit, and a number beyond the known ones gives the future
    // bits: XP with SP4 gives 0xFF10. Product type 1 is a workstation; 2 and 3 pick the server
    // code. A version between or after the known ones gives 0x8000, and a service pack of 16 has
    // no bit in a 16-bit word, so bits is 0.
    struct Case {
        uint32_t platform, major, minor, build, productType, sp;
        uint16_t code, bits;
    } cases[] = {
        {1, 4, 0, 950, 1, 0, 1, 0x1},      {1, 4, 0, 949, 1, 0, 1, 0},       {1, 4, 0, 1111, 1, 0, 1, 0x2},
        {1, 4, 0, 1212, 1, 0, 1, 0x4},     {1, 4, 0, 1213, 1, 0, 1, 0},      {1, 4, 10, 1998, 1, 0, 2, 0x10},
        {1, 4, 10, 0x040A08AE, 1, 0, 2, 0x20},  // build 2222 packed with the version
        {1, 4, 10, 2223, 1, 0, 2, 0},      {1, 4, 90, 3000, 1, 0, 3, 1},     {1, 4, 91, 1, 1, 0, 0x8000, 0},
        {1, 3, 0, 950, 1, 0, 0, 0},        {2, 2, 0, 0, 1, 0, 0, 0},         {2, 3, 51, 1057, 1, 3, 4, 1},
        {2, 4, 0, 1381, 1, 6, 5, 0x40},    {2, 4, 0, 1381, 1, 7, 5, 0xFF80}, {2, 5, 0, 2195, 1, 4, 6, 0x10},
        {2, 5, 1, 2600, 1, 3, 7, 0x8},     {2, 5, 1, 2600, 1, 4, 7, 0xFF10}, {2, 5, 2, 3790, 1, 2, 7, 0x4},
        {2, 5, 2, 3790, 3, 2, 8, 0x4},     {2, 5, 2, 3790, 3, 3, 8, 0xFFF8}, {2, 6, 0, 6002, 1, 2, 9, 0x4},
        {2, 6, 0, 6002, 3, 2, 10, 0xFFFC}, {2, 6, 1, 7601, 1, 1, 11, 0x2},   {2, 6, 1, 7601, 2, 2, 12, 0xFFFC},
        {2, 6, 2, 9200, 1, 0, 13, 0x1},    {2, 6, 3, 9600, 3, 1, 16, 0xFFFE}, {2, 10, 0, 19045, 1, 0, 17, 0x1},
        {2, 10, 0, 17763, 3, 0, 18, 0x1},  {2, 10, 0, 1, 1, 16, 17, 0},      {2, 5, 3, 1, 1, 0, 0x8000, 0},
        {2, 6, 4, 1, 1, 0, 0x8000, 0},     {2, 7, 0, 1, 1, 0, 0x8000, 0},    {2, 10, 1, 1, 1, 0, 0x8000, 0},
        {2, 11, 0, 1, 1, 0, 0x8000, 0},    {3, 10, 0, 1, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from 99 shows that both outputs are written, also in the rows that expect 0.
        uint16_t code = 99, bits = 99;
        OSCodeFromVersion(c.platform, c.major, c.minor, c.build, c.productType, c.sp, code, bits);
        EXPECT_EQ(code, c.code) << c.platform << " " << c.major << "." << c.minor << " sp" << c.sp;
        EXPECT_EQ(bits, c.bits) << c.platform << " " << c.major << "." << c.minor << " sp" << c.sp;
    }

    uint16_t code, bits;
    {
        qvtest::ScopedEnv env("QUORVANE_WINVER", nullptr);
        EXPECT_TRUE(DetectRunningOS(code, bits));
        EXPECT_EQ(code, 17);
        EXPECT_EQ(bits, 1);
    }
    {
        // The text replaces the running system's version. It gives the same pair as the table row
        // for version 4.10 with build 2222.
        qvtest::ScopedEnv env("QUORVANE_WINVER", "4.10.2222 9x");
        EXPECT_TRUE(DetectRunningOS(code, bits));
        EXPECT_EQ(code, 2);
        EXPECT_EQ(bits, 0x20);
    }
    {
        qvtest::ScopedEnv env("QUORVANE_WINVER", "not a version");
        EXPECT_FALSE(DetectRunningOS(code, bits));
        // On failure both outputs are set to 0, so no value from the earlier calls is left behind.
        EXPECT_EQ(code, 0);
        EXPECT_EQ(bits, 0);
    }
}
