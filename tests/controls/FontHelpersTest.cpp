/*
 * Checks how font names are pulled out of raw TrueType bytes, out of an RTF font table and from
 * the installed faces. MakeFont assembles a small font image in memory from NameRecord rows, and
 * the name test feeds it to the parser whole, cut short or with single bytes overwritten. Those
 * overwrites address bytes by position, so they depend on MakeFont's exact layout. The last two
 * tests need a machine where DejaVu Sans is installed.
 */
#include "controls/FontHelpers.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct NameRecord {
    uint16_t platform, encoding, language, nameId;
    std::string text;
};

// Font files are big-endian, so the high byte goes first. Bits above the low 16 are dropped.
void Put16(std::string& b, uint32_t v) {
    b += static_cast<char>((v >> 8) & 0xFF);
    b += static_cast<char>(v & 0xFF);
}
void Put32(std::string& b, uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

// A font file with a "head" table entry before its "name" table.
std::string MakeFont(const std::vector<NameRecord>& records) {
    std::string storage, table;
    Put16(table, 0);
    Put16(table, static_cast<uint32_t>(records.size()));
    // Start of the text storage within the table: a 6-byte header plus 12 bytes a record, so 42
    // for three records.
    Put16(table, static_cast<uint32_t>(6 + 12 * records.size()));
    for (const auto& r : records) {
        Put16(table, r.platform);
        Put16(table, r.encoding);
        Put16(table, r.language);
        Put16(table, r.nameId);
        Put16(table, static_cast<uint32_t>(r.text.size()));
        // Taken before the text is appended, so it is where this text begins within the storage.
        Put16(table, static_cast<uint32_t>(storage.size()));
        storage += r.text;
    }
    table += storage;
    std::string f;
    Put32(f, 0x00010000);
    Put16(f, 2);
    Put16(f, 0);
    Put16(f, 0);
    Put16(f, 0);
    f += "head";
    Put32(f, 0);
    // Both directory entries give offset 44 (12-byte header plus two 16-byte entries), but "head"
    // has length 0, so the reader has to choose by tag.
    Put32(f, 12 + 32);
    Put32(f, 0);
    f += "name";
    Put32(f, 0);
    Put32(f, 12 + 32);
    Put32(f, static_cast<uint32_t>(table.size()));
    return f + table;
}

TEST(FontHelpers, TrueTypeNames) {
    const NameRecord mac{1, 0, 0, 4, "Quorvane Sans Bold"};
    const NameRecord macFamily{1, 0, 0, 1, "Quorvane Sans"};
    // The explicit length keeps the embedded zero bytes of the UTF-16 text.
    const NameRecord win{3, 1, 0x409, 4, std::string("\0Q\0S", 4)};
    const std::string good = MakeFont({macFamily, win, mac});
    std::string longName = good;
    // A name is found only for platform 1 with nameId 4. The text of mac is stored last in good,
    // so dropping three bytes cuts exactly that name.
    struct { std::string bytes; std::string want; const char* what; } cases[] = {
        {good, "Quorvane Sans Bold (TrueType)", "Macintosh record after others"},
        {MakeFont({win, macFamily}), "Unknown", "Windows records only"},
        {MakeFont({{1, 0, 0, 4, std::string(300, 'x')}}), std::string(255, 'x') + " (TrueType)", "long name cut"},
        {MakeFont({{1, 0, 0, 4, "Caf\x8E"}}), "Caf? (TrueType)", "Mac Roman byte"},
        {good.substr(0, good.size() - 3), "Unknown", "truncated storage"},
        {good.substr(0, 30), "Unknown", "truncated directory"},
        {"", "Unknown", "empty"},
        {std::string("\0\1\0\0\0\1", 6), "Unknown", "table count past the end"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetTrueTypeFontNameFromBytes(c.bytes), c.want) << c.what;

    // Hostile offsets: the name table, the record count and a string offset
    // pointing far outside the file.
    std::string farTable = good;
    // High byte of the "name" entry's offset: 44 becomes 0x7F00002C.
    farTable[12 + 16 + 8] = '\x7F';
    std::string manyRecords = good;
    manyRecords[44 + 2] = '\xFF';
    std::string farString = good;
    // High byte of the third record's text offset. 13 + 4 bytes precede that text, so 0x0011
    // becomes 0xFF11.
    farString[44 + 6 + 24 + 10] = '\xFF';
    for (const std::string* b : {&farTable, &manyRecords, &farString})
        EXPECT_EQ(GetTrueTypeFontNameFromBytes(*b), "Unknown");

    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("f.ttf"), good));
    EXPECT_EQ(GetTrueTypeFontName(dir.winPath("f.ttf")), "Quorvane Sans Bold (TrueType)");
    EXPECT_EQ(GetTrueTypeFontName(dir.winPath("missing.ttf")), "Unknown");
}

TEST(FontHelpers, RtfFontTable) {
    struct { const char* rtf; std::vector<std::string> want; } cases[] = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fprq2 Times New Roman;}}\\f0 x}",
         {"Arial", "Times New Roman"}},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;", {"Arial", "Courier New"}},  // no closing braces
        {"{\\rtf1{\\fonttbl{\\f0 Arial", {}},
        {"{\\rtf1 no table; here}", {}},
    };
    for (const auto& c : cases) {
        // The entry already present shows that parsing appends. A font counts once its semicolon
        // is read, whether or not the braces close.
        std::vector<std::string> names{"kept"};
        ParseRtfFontTable(c.rtf, names);
        std::vector<std::string> want{"kept"};
        want.insert(want.end(), c.want.begin(), c.want.end());
        EXPECT_EQ(names, want) << c.rtf;
    }
}

TEST(FontHelpers, TrueTypeFaceThroughFontconfig) {
    EXPECT_TRUE(IsTrueTypeFace("DejaVu Sans"));
    EXPECT_FALSE(IsTrueTypeFace("dejavu sans"));  // exact names only
    EXPECT_FALSE(IsTrueTypeFace("Quorvane No Such Face"));
    EXPECT_FALSE(IsTrueTypeFace(""));
}

TEST(FontHelpers, TheTrueTypeListAgreesWithTheFaceTest) {
    const std::vector<std::string> faces = ListTrueTypeFaces();
    ASSERT_NE(std::find(faces.begin(), faces.end(), "DejaVu Sans"), faces.end());
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
    // adjacent_find sees only neighbouring duplicates, so this relies on the sorted order checked
    // above.
    EXPECT_EQ(std::adjacent_find(faces.begin(), faces.end()), faces.end());
    for (const std::string& f : faces) EXPECT_TRUE(IsTrueTypeFace(f)) << f;
}

} // namespace
