/*
 * Pins down the edge behaviour of the text helpers through small tables and direct calls: number
 * and size formatting, replacing, tests for digits and URLs, escaping, truncating, trimming and
 * XOR. Helpers that return a string are compared by that result, while the in-place ones change a
 * string that the test then inspects. The tests share no state, so they can run in any order.
 */
#include "controls/TextUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextUtils, FormatNumberWithCommas) {
    struct { uint64_t n; const char* want; } cases[] = {
        {0, "0"}, {123, "123"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {999999, "999,999"},
        {1234567, "1,234,567"}, {4294967295u, "4,294,967,295"}, {5000000000ull, "5,000,000,000"},
        {18446744073709551615ull, "18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumberWithCommas(c.n), c.want) << c.n;
}

TEST(TextUtils, FormatFileSizeText) {
    // Sizes are cut rather than rounded, with a floor of 1 K: 2047 bytes give 1 K. From 1048576
    // bytes the text has one decimal, so 12922912 / 1048576 = 12.32 gives 12.3. At 99 MB (99 *
    // 1048576 = 103809024) the decimal goes, and one byte less still shows 98.9.
    struct { uint64_t n; const char* want; } cases[] = {
        {0, "1 K"}, {1023, "1 K"}, {1024, "1 K"}, {2047, "1 K"}, {2048, "2 K"},
        {1048575, "1023 K"}, {1048576, "1.0 MB"}, {12 * 1048576 + 340000, "12.3 MB"},
        {103809023, "98.9 MB"}, {103809024, "99 MB"},
        {uint64_t(5) << 40, "5242880 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFileSizeText(c.n), c.want) << c.n;
}

TEST(TextUtils, ReplaceFirstNoCase) {
    std::string s = "Path %AppFolder%\\x %appfolder%";
    EXPECT_EQ(ReplaceFirstNoCase(s, "%APPFOLDER%", "C:\\App"), 1);
    EXPECT_EQ(s, "Path C:\\App\\x %appfolder%");
    EXPECT_EQ(ReplaceFirstNoCase(s, "missing", "x"), 0);
    EXPECT_EQ(ReplaceFirstNoCase(s, "", "x"), 0);
    EXPECT_EQ(s, "Path C:\\App\\x %appfolder%");
}

TEST(TextUtils, DigitsSpacesAndUrls) {
    // The flag admits one leading sign; a sign further in, as in 1-2, still fails. An empty string
    // counts as digits.
    struct { const char* s; bool sign; bool want; } digits[] = {
        {"", false, true}, {"0123", false, true}, {"-12", false, false}, {"-12", true, true},
        {"+7", true, true}, {"1-2", true, false}, {"12a", true, false}, {" 1", false, false},
    };
    for (const auto& c : digits) EXPECT_EQ(IsDigitString(c.s, c.sign), c.want) << c.s << c.sign;

    EXPECT_EQ(SpacesToUnderscores("My App 1"), "My_App_1");
    for (const char* url : {"http://x", "HTTPS://x", "ftp.example.com", "MailTo:a@b"})
        EXPECT_TRUE(IsUrlText(url)) << url;
    for (const char* text : {"", "htt", "www.x.com", " http://x"}) EXPECT_FALSE(IsUrlText(text)) << text;
}

TEST(TextUtils, LineBreaksAndEscapes) {
    EXPECT_EQ(LineBreaksToSpaces("a\r\nb\nc\rd"), "a b c\rd");
    EXPECT_EQ(EscapeControlChars("a\r\nb\nc\td"), "a\\nb\\nc\\td");

    // Escape letters match in either case, an escaped CR and LF pair makes one line break, and an
    // unknown escape stays as it is.
    struct { const char* in; bool escape; const char* want; } cases[] = {
        {"a\\nb", false, "a\r\nb"},
        {"a\\r\\nb\\Nc\\Td\\t", false, "a\r\nb\r\nc\td\t"},
        {"a\\R\\Nb", false, "a\r\nb"},
        {"\\x", false, "\\x"},
        {"a\r\nb\tc", true, "a\\nb\\tc"},
        {"", true, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        EscapeOrUnescapeInPlace(s, c.escape);
        EXPECT_EQ(s, c.want) << c.in;
    }
    // What is escaped comes back unescaped.
    std::string round = "x\r\ny\tz";
    EscapeOrUnescapeInPlace(round, true);
    EscapeOrUnescapeInPlace(round, false);
    EXPECT_EQ(round, "x\r\ny\tz");
}

TEST(TextUtils, TruncateAndTrim) {
    // The limit includes the three dots: 11 characters with a limit of 10 keep 7. A limit below 3
    // still gives all the dots, so the result can be longer than the limit.
    EXPECT_EQ(TruncateWithEllipsis("abcdefghij", 10), "abcdefghij");
    EXPECT_EQ(TruncateWithEllipsis("abcdefghijk", 10), "abcdefg...");
    EXPECT_EQ(TruncateWithEllipsis("abcdef", 2), "...");
    // "é" is two bytes: the cut falls back before it rather than into it.
    EXPECT_EQ(TruncateWithEllipsis("abcd\xC3\xA9xyz", 8), "abcd...");

    std::string s = "\\\\x\\\\";
    TrimRightChar(&s, '\\');
    EXPECT_EQ(s, "\\\\x");
    TrimLeftChar(&s, '\\');
    EXPECT_EQ(s, "x");
    TrimRightChar(nullptr, 'x');
    std::string empty;
    TrimLeftChar(&empty, 'x');
    EXPECT_EQ(empty, "");

    std::string slashes = "/\\a/b\\/";
    TrimSlashes(slashes);
    EXPECT_EQ(slashes, "a/b");
    std::string only = "\\/\\";
    TrimSlashes(only);
    EXPECT_EQ(only, "");
}

TEST(TextUtils, FieldMarkersAndXor) {
    // The literals are split so that the b is not read as part of the hex escape. Markers turn
    // into = and & by turns.
    EXPECT_EQ(FieldMarkersToQuery("a\x01" "b\x01" "c\x01" "d"), "a=b&c=d");
    EXPECT_EQ(FieldMarkersToQuery("none"), "none");
    // The explicit length keeps the zero byte inside the text; the XOR turns it into 0x5A.
    const std::string text("key\0\xff", 5);
    std::string x = XorText(text, 0x5A);
    EXPECT_EQ(x.size(), text.size());
    EXPECT_EQ(x[3], '\x5A');
    EXPECT_EQ(XorText(x, 0x5A), text);
}

} // namespace
