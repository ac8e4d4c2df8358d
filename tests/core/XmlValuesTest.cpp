/*
 * Checks the helpers that write typed values as child elements of a document's current element and
 * read them back by name. The write cases compare the exact document text, the conversion and read
 * cases start from literal text, and later tests write and read within one document. Readers
 * return 1 when the element was found and 0 when it was not, and deliver the value through a
 * pointer. Both sides share the document's position and move its current child, which is why
 * several tests look at the child's index or name afterwards.
 */
#include "core/XmlValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// A document with the root <r> current, ready for writers and readers.
struct Doc {
    CXmlDocument doc;
    // FindElement makes the root current, without which the writers fail. The line break in the
    // default text is what puts a written element on a line of its own in the expected output.
    explicit Doc(const std::string& text = "<r>\r\n</r>") {
        doc.SetDocument(text);
        doc.FindElement();
    }
};

} // namespace

// Values too wide for their type keep the low bits: 300 as a byte is 300 - 256 = 44, and 70000 as
// a word is 70000 - 65536 = 4464. XmlWriteInt64 prints -1 as its unsigned pattern,
// 18446744073709551615. Hex colours are written with the low byte first, so 0x123456 becomes
// 563412, while the decimal form is the plain number: 0x00FF00 becomes 65280.
TEST(XmlValues, WrittenText) {
    struct {
        std::function<bool(CXmlDocument&)> write;
        // The exact text expected. Angle brackets and ampersands are escaped but quotes are not,
        // and an empty string or list gives the self-closing form.
        const char* element;
    } cases[] = {
        {[](CXmlDocument& d) { return XmlWriteString(d, "s", "a<b>&c\"'"); }, "<s>a&lt;b&gt;&amp;c\"'</s>"},
        {[](CXmlDocument& d) { return XmlWriteString(d, "s", ""); }, "<s/>"},
        {[](CXmlDocument& d) { return XmlWriteInt(d, "i", -7); }, "<i>-7</i>"},
        {[](CXmlDocument& d) { return XmlWriteUInt(d, "u", 4294967295u); }, "<u>4294967295</u>"},
        {[](CXmlDocument& d) { return XmlWriteDword(d, "d", 123u); }, "<d>123</d>"},
        {[](CXmlDocument& d) { return XmlWriteLong(d, "l", INT32_MIN); }, "<l>-2147483648</l>"},
        {[](CXmlDocument& d) { int32_t v = 9; return XmlWriteIntRef(d, "p", &v); }, "<p>9</p>"},
        {[](CXmlDocument& d) { return XmlWriteByte(d, "b", 300); }, "<b>44</b>"},
        {[](CXmlDocument& d) { return XmlWriteBool(d, "f", true); }, "<f>1</f>"},
        {[](CXmlDocument& d) { return XmlWriteWord(d, "w", 70000); }, "<w>4464</w>"},
        {[](CXmlDocument& d) { return XmlWriteFloat(d, "x", 1.5f); }, "<x>1.500000</x>"},
        {[](CXmlDocument& d) { return XmlWriteFloat(d, "x", -0.1f); }, "<x>-0.100000</x>"},
        {[](CXmlDocument& d) { return XmlWriteUInt64(d, "q", uint64_t(1) << 40); }, "<q>1099511627776</q>"},
        {[](CXmlDocument& d) { return XmlWriteInt64(d, "q", -1); }, "<q>18446744073709551615</q>"},
        {[](CXmlDocument& d) { return XmlWriteColor(d, "c", 0x0000FF, 'h'); }, "<c format=\"hex\">ff0000</c>"},
        {[](CXmlDocument& d) { return XmlWriteColor(d, "c", 0x123456, 'h'); }, "<c format=\"hex\">563412</c>"},
        {[](CXmlDocument& d) { return XmlWriteColor(d, "c", 0x00FF00, 'd'); }, "<c format=\"dec\">65280</c>"},
        {[](CXmlDocument& d) { return XmlWriteBase64String(d, "b", "hi"); }, "<b>\r\naGk=\r\n</b>"},
        {[](CXmlDocument& d) { std::vector<std::string> l{"x", ""}; return XmlWriteStringList(d, &l, "L", "S"); },
         "<L>\r\n<S>x</S>\r\n<S/>\r\n</L>"},
        {[](CXmlDocument& d) { std::vector<std::string> l; return XmlWriteStringList(d, &l, "L", "S"); }, "<L/>"},
        {[](CXmlDocument& d) { return XmlWriteWordArray(d, "W", {0, 65535}); },
         "<W>\r\n<array_item>0</array_item>\r\n<array_item>65535</array_item>\r\n</W>"},
    };
    for (const auto& c : cases) {
        // A new document for each row, so the comparison of the whole text sees one element only.
        Doc d;
        ASSERT_TRUE(c.write(d.doc)) << c.element;
        EXPECT_EQ(d.doc.GetDocument(), std::string("<r>\r\n") + c.element + "\r\n</r>");
        // The new element is the current child of the same element.
        EXPECT_EQ(d.doc.GetNodeName(), "r");
        // Two characters identify the element, because each name in the table is a single letter.
        EXPECT_EQ(d.doc.GetChildSubDocument().substr(0, 2), std::string(c.element).substr(0, 2));
    }
}

TEST(XmlValues, WritersFailWithoutCurrentElement) {
    CXmlDocument doc;
    std::vector<std::string> l{"a"};
    EXPECT_FALSE(XmlWriteString(doc, "s", "x"));
    EXPECT_FALSE(XmlWriteColor(doc, "c", 1, 'h'));
    EXPECT_FALSE(XmlWriteStringList(doc, &l, "L", "S"));
    EXPECT_FALSE(XmlWriteStringList(doc, nullptr, "L", "S"));
    EXPECT_FALSE(XmlWriteWordArray(doc, "W", {1}));
    EXPECT_FALSE(XmlWriteIntRef(doc, "p", nullptr));
    // A refused write must not leave a partial element behind.
    EXPECT_EQ(doc.GetDocument(), "");
}

TEST(XmlValues, Conversions) {
    struct {
        const char* text;
        // The decimal value modulo 2^32. For 99999999999 that is 99999999999 - 23 * 4294967296 =
        // 1215752191, and the negative input gives 4294967296 - 1215752191 = 3079215105.
        uint32_t wrap;
        // A magnitude above 4294967295 becomes 4294967295 whatever its sign, while a smaller
        // negative number still wraps, so -5 gives 0xFFFFFFFB.
        uint32_t saturate;
        // A signed result that is clamped at both ends: 80000000 in hex is 2^31, one more than
        // INT32_MAX. The 0x prefix is optional and may follow a sign. The decimal parsers stop at
        // the x and return 0.
        int32_t hex;
    } cases[] = {
        {"12", 12, 12, 0x12},
        {" \t\r\n 12abc", 12, 12, 0x12abc},
        {"+7", 7, 7, 7},
        {"-5", 0xFFFFFFFBu, 0xFFFFFFFBu, -5},
        {"", 0, 0, 0},
        {"abc", 0, 0, 0xabc},
        {"- 1", 0, 0, 0},
        {"4294967296", 0, 4294967295u, INT32_MAX},
        {"99999999999", 1215752191u, 4294967295u, INT32_MAX},
        {"-99999999999", 3079215105u, 4294967295u, INT32_MIN},
        {"0xFF", 0, 0, 255},
        {"0Xff", 0, 0, 255},
        {"-0x10", 0, 0, -16},
        {"80000000", 80000000, 80000000, INT32_MAX},
        {"-80000000", 0xFB3B4C00u, 0xFB3B4C00u, INT32_MIN},
        {"7fffffff", 7, 7, INT32_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmlParseDecimalWrap(c.text), c.wrap) << c.text;
        EXPECT_EQ(XmlParseDecimalSaturate(c.text), c.saturate) << c.text;
        EXPECT_EQ(XmlParseHex(c.text), c.hex) << c.text;
    }
}

TEST(XmlValues, ReadsConvertTheText) {
    Doc d("<r><ui>4294967295</ui><big>4294967296</big><w>65537</w><b>300</b><t>256</t><z>0</z>"
          "<f>  -2.25e1</f><q>1099511627776</q><qq>-1</qq><s>a&lt;b&amp;</s><cd><![CDATA[x<y]]></cd>"
          "<e/><kids><k/></kids></r>");
    int32_t i = 0;
    uint32_t u = 0;
    // 4294967295 does not fit a signed 32-bit value; its bit pattern is kept and reads as -1.
    EXPECT_EQ(XmlReadInt(d.doc, "ui", &i), 1);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(XmlReadUInt(d.doc, "ui", &u), 1);
    EXPECT_EQ(u, 4294967295u);
    EXPECT_EQ(XmlReadUInt(d.doc, "big", &u), 1);
    EXPECT_EQ(u, 4294967295u);
    EXPECT_EQ(XmlReadULong(d.doc, "big", &u), 1);
    EXPECT_EQ(u, 4294967295u);
    // XmlReadUInt and XmlReadULong saturate, but this one wraps: 4294967296 is exactly 2^32, so 0
    // remains.
    EXPECT_EQ(XmlReadDword(d.doc, "big", &u), 1);
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(XmlReadLong(d.doc, "ui", &i), 1);
    EXPECT_EQ(i, -1);

    uint16_t w = 0;
    // 65537 - 65536 = 1; the byte below is cut the same way, 300 - 256 = 44.
    EXPECT_EQ(XmlReadWord(d.doc, "w", &w), 1);
    EXPECT_EQ(w, 1);
    uint8_t b = 0;
    EXPECT_EQ(XmlReadByte(d.doc, "b", &b), 1);
    EXPECT_EQ(b, 44);
    bool flag = false;
    // The low byte of 256 is zero, so a flag taken from a truncated byte would be false. The whole
    // number has to be tested.
    EXPECT_EQ(XmlReadBool(d.doc, "t", &flag), 1);
    EXPECT_TRUE(flag);
    EXPECT_EQ(XmlReadBool(d.doc, "z", &flag), 1);
    EXPECT_FALSE(flag);

    float f = 0;
    // Leading spaces and an exponent are accepted: -2.25 times 10 is -22.5.
    EXPECT_EQ(XmlReadFloat(d.doc, "f", &f), 1);
    EXPECT_FLOAT_EQ(f, -22.5f);
    uint64_t q = 0;
    EXPECT_EQ(XmlReadUInt64(d.doc, "q", &q), 1);
    EXPECT_EQ(q, uint64_t(1) << 40);
    int64_t qq = 0;
    EXPECT_EQ(XmlReadInt64(d.doc, "qq", &qq), 1);
    EXPECT_EQ(qq, -1);

    std::string s = "old";
    EXPECT_EQ(XmlReadString(d.doc, "s", &s), 1);
    EXPECT_EQ(s, "a<b&");
    EXPECT_EQ(XmlReadString(d.doc, "cd", &s), 1);
    EXPECT_EQ(s, "x<y");
    // s still holds the CDATA text, so an empty result proves that an empty element overwrites the
    // target.
    EXPECT_EQ(XmlReadString(d.doc, "e", &s), 1);
    EXPECT_EQ(s, "");
    // Filled again, because the previous read left s empty and would hide a reader that stores
    // nothing.
    s = "old";
    EXPECT_EQ(XmlReadString(d.doc, "kids", &s), 1);
    EXPECT_EQ(s, "") << "an element with children reads as empty text";
    EXPECT_EQ(d.doc.GetChildElementName(), "kids") << "the found element stays the current child";
}

// The targets start with nonzero values, so a reader that stored a default of 0 for a missing
// element would be noticed.
TEST(XmlValues, AbsentElementsLeaveTargetsAlone) {
    Doc d("<r><other>5</other></r>");
    int32_t i = 11;
    uint32_t u = 12;
    uint8_t b = 13;
    bool flag = true;
    uint16_t w = 14;
    float f = 1.25f;
    uint64_t q = 15;
    int64_t qq = 16;
    uint32_t colour = 0xABCDEF;
    std::string s = "keep";
    std::vector<uint16_t> words{1, 2};
    // The order in which the operands run does not matter, since the element is absent for each of
    // them.
    EXPECT_EQ(XmlReadInt(d.doc, "x", &i) + XmlReadUInt(d.doc, "x", &u) + XmlReadDword(d.doc, "x", &u) +
                  XmlReadULong(d.doc, "x", &u) + XmlReadLong(d.doc, "x", &i) + XmlReadByte(d.doc, "x", &b) +
                  XmlReadBool(d.doc, "x", &flag) + XmlReadWord(d.doc, "x", &w) + XmlReadFloat(d.doc, "x", &f) +
                  XmlReadUInt64(d.doc, "x", &q) + XmlReadInt64(d.doc, "x", &qq) +
                  XmlReadColor(d.doc, "x", &colour) + XmlReadString(d.doc, "x", &s) +
                  XmlReadBase64String(d.doc, "x", &s) + XmlReadWordArray(d.doc, "x", &words),
              0);
    EXPECT_EQ(i, 11);
    EXPECT_EQ(u, 12u);
    EXPECT_EQ(b, 13);
    EXPECT_TRUE(flag);
    EXPECT_EQ(w, 14);
    EXPECT_EQ(f, 1.25f);
    EXPECT_EQ(q, 15u);
    EXPECT_EQ(qq, 16);
    EXPECT_EQ(colour, 0xABCDEFu);
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(words, (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(d.doc.GetChildIndex(), 0) << "an absent element leaves the child index at 0";
}

TEST(XmlValues, FieldsReadInAnyOrderFirstOccurrenceWins) {
    Doc d;
    ASSERT_TRUE(XmlWriteInt(d.doc, "a", 1));
    ASSERT_TRUE(XmlWriteInt(d.doc, "b", 2));
    ASSERT_TRUE(XmlWriteInt(d.doc, "a", 3));
    ASSERT_TRUE(XmlWriteString(d.doc, "c", "x<&>y"));
    int32_t a = 0, b = 0;
    std::string c;
    EXPECT_EQ(XmlReadString(d.doc, "c", &c), 1);
    EXPECT_EQ(XmlReadInt(d.doc, "b", &b), 1);
    // The current child is now b, and the next a after it holds 3. Getting 1 shows that the search
    // starts again at the first child.
    EXPECT_EQ(XmlReadInt(d.doc, "a", &a), 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, "x<&>y");
}

// The format name is matched without regard to case, and the hex text may carry a 0x prefix.
// Decimal text that is too large saturates to 0xFFFFFFFF.
TEST(XmlValues, Colours) {
    struct {
        const char* element;
        uint32_t colour;
    } cases[] = {
        {"<c format=\"hex\">ff0000</c>", 0x0000FF},
        {"<c format=\"HEX\">ff0000</c>", 0x0000FF},
        {"<c format='Hex'>0x563412</c>", 0x123456},
        {"<c>ff0000</c>", 0},           // no attribute: decimal, stops at the first letter
        {"<c format=\"dec\">65280</c>", 0x00FF00},
        {"<c format=\"dec\">99999999999</c>", 0xFFFFFFFF},
        {"<c format=\"hex\"></c>", 0},
    };
    for (const auto& c : cases) {
        Doc d(std::string("<r>") + c.element + "</r>");
        // A value that no row expects, so the rows with 0 prove that something was stored.
        uint32_t colour = 0xDEAD;
        EXPECT_EQ(XmlReadColor(d.doc, "c", &colour), 1) << c.element;
        EXPECT_EQ(colour, c.colour) << c.element;
    }
    // Both modes round-trip.
    for (char mode : {'h', 'd'}) {
        Doc d;
        // The three bytes C0, FF and EE differ, so a byte swap done on only one side would change
        // the result.
        ASSERT_TRUE(XmlWriteColor(d.doc, "c", 0x00C0FFEE & 0xFFFFFF, mode));
        uint32_t colour = 0;
        EXPECT_EQ(XmlReadColor(d.doc, "c", &colour), 1);
        EXPECT_EQ(colour, 0xC0FFEEu) << mode;
    }
}

TEST(XmlValues, StringLists) {
    Doc d;
    std::vector<std::string> out{"stale"};
    // The list is cleared although the call returns 0. XmlReadWordArray differs: it leaves its
    // target alone when the element is absent.
    EXPECT_EQ(XmlReadStringList(d.doc, &out, "L", "S"), 0);
    EXPECT_TRUE(out.empty()) << "emptied even when the element is absent";
    EXPECT_EQ(XmlReadStringList(d.doc, nullptr, "L", "S"), 0);

    std::vector<std::string> in{"one", "", "t<w>o"};
    ASSERT_TRUE(XmlWriteStringList(d.doc, &in, "L", "S"));
    EXPECT_EQ(d.doc.GetChildElementName(), "L") << "the list element is the current child afterwards";
    // Moves the current child past the list, so the read below has to go back to find it.
    ASSERT_TRUE(XmlWriteInt(d.doc, "after", 1));
    out = {"stale"};
    EXPECT_EQ(XmlReadStringList(d.doc, &out, "L", "S"), 1);
    EXPECT_EQ(out, in);
    // The reader goes through the list's own children, so it must step out again to leave r
    // current.
    EXPECT_EQ(d.doc.GetNodeName(), "r");
    EXPECT_EQ(d.doc.GetChildElementName(), "L");

    // Children with another name are skipped and do not end the list.
    Doc mixed("<r><L><S>a</S><X>no</X><S>b</S></L><E></E></r>");
    EXPECT_EQ(XmlReadStringList(mixed.doc, &out, "L", "S"), 1);
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b"}));
    // A list that exists without items returns 1 with an empty result, which sets it apart from an
    // absent one.
    EXPECT_EQ(XmlReadStringList(mixed.doc, &out, "E", "S"), 1);
    EXPECT_TRUE(out.empty());
}

TEST(XmlValues, WordArrays) {
    Doc d;
    ASSERT_TRUE(XmlWriteWordArray(d.doc, "W", {3, 65535, 0}));
    std::vector<uint16_t> out{9};
    EXPECT_EQ(XmlReadWordArray(d.doc, "W", &out), 1);
    EXPECT_EQ(out, (std::vector<uint16_t>{3, 65535, 0}));

    Doc odd("<r><W><array_item>70000</array_item><x>5</x><array_item>-1</array_item></W></r>");
    // out still holds three values, so this also shows that a read replaces the content and does
    // not append. 70000 is cut to 70000 - 65536 = 4464, and -1 wraps to 65535.
    EXPECT_EQ(XmlReadWordArray(odd.doc, "W", &out), 1);
    EXPECT_EQ(out, (std::vector<uint16_t>{4464, 65535}));
}

TEST(XmlValues, Base64Strings) {
    // The 12 bytes of the second string fill whole groups of three, while 100 bytes leave one over
    // and need padding. The writer puts line breaks around the encoded text, which the reader has
    // to ignore.
    for (const std::string& s : std::vector<std::string>{"", "hello, world", std::string(100, 'z')}) {
        Doc d;
        ASSERT_TRUE(XmlWriteBase64String(d.doc, "b", s));
        std::string out = "stale";
        EXPECT_EQ(XmlReadBase64String(d.doc, "b", &out), 1);
        EXPECT_EQ(out, s);
    }
    Doc d;
    // The length is given because the literal alone would end at its embedded zero.
    const std::string withZero("ab\0cd", 5);
    ASSERT_TRUE(XmlWriteBase64String(d.doc, "b", withZero));
    std::string out;
    EXPECT_EQ(XmlReadBase64String(d.doc, "b", &out), 1);
    // Data with zero bytes therefore does not survive a round trip.
    EXPECT_EQ(out, "ab") << "cut at the first zero byte";
}

TEST(XmlValues, SeekChild) {
    Doc d("<r><a>1</a><b>2</b><a>3</a></r>");
    EXPECT_EQ(XmlSeekChild(d.doc, "a"), 1);
    const int first = d.doc.GetChildIndex();
    // FindChildElement searches onward from the current child and so reaches the second a, which
    // XmlSeekChild then has to keep.
    ASSERT_TRUE(d.doc.FindChildElement("a"));
    const int second = d.doc.GetChildIndex();
    EXPECT_EQ(XmlSeekChild(d.doc, "a"), 1);
    EXPECT_EQ(d.doc.GetChildIndex(), second) << "already there: nothing moves";
    // This b lies before the current child, so a search that only went forward would miss it.
    EXPECT_EQ(XmlSeekChild(d.doc, "b"), 1);
    EXPECT_EQ(XmlSeekChild(d.doc, "a"), 1);
    EXPECT_EQ(d.doc.GetChildIndex(), first) << "otherwise searched from the first child";
    // Names are compared with regard to case.
    EXPECT_EQ(XmlSeekChild(d.doc, "A"), 0);
}
