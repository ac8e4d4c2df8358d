#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/QXFont.h"
#include "core/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Moves onto the root element at once, because ReadXml and WriteXml work on a FontData child of
// the document's current element.
struct Doc {
    CXmlDocument doc;
    explicit Doc(const std::string& text = "<r>\r\n</r>") {
        doc.SetDocument(text);
        doc.FindElement();
    }
};

// Emits the low byte first to match the archive's integers: 400 is 0x190 and becomes 90 01 00 00.
std::string Le32(uint32_t v) {
    std::string s;
    for (int k = 0; k < 4; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
}

// A platform font that records what it was asked for.
class FakeFontObject : public CQXFontObject {
public:
    bool hasFont = false;
    bool clearType = false;
    bool refuse = false;
    int deleted = 0;
    std::vector<QXLogFont> created;

    bool HasFont() const override { return hasFont; }
    // Counts the call even when no font is held, so the tests can require exactly one deletion.
    void DeleteFont() override {
        ++deleted;
        hasFont = false;
    }
    bool Create(const QXLogFont& font) override {
        // The request is recorded before the refusal is applied, so a refused font still shows up
        // in the list.
        created.push_back(font);
        hasFont = !refuse;
        return hasFont;
    }
    bool IsClearTypeSmoothing() const override { return clearType; }
};

// Leaves Angle out, since a font read back from XML or an archive does not get it from there.
// Tests that care about the angle compare it separately.
bool SameFields(const CQXFont& a, const CQXFont& b) {
    return a.Height == b.Height && a.Weight == b.Weight && a.Italic == b.Italic && a.Underline == b.Underline &&
           a.StrikeOut == b.StrikeOut && a.CharacterSet == b.CharacterSet && a.FontName == b.FontName &&
           a.AntiAlias == b.AntiAlias;
}

// Differs from the defaults in each field but Underline, so a field dropped on the way shows up.
// The ampersand forces XML escaping, and 204 needs the full range of an unsigned byte.
CQXFont Sample() {
    CQXFont f;
    f.FontName = "Tahoma & Co";
    f.CharacterSet = 204;
    f.Height = -19;
    f.Weight = 700;
    f.Italic = 1;
    f.Underline = 0;
    f.StrikeOut = 1;
    f.AntiAlias = 0;
    f.Angle = 900;
    return f;
}

} // namespace

TEST(QXFont, DefaultsAndCopies) {
    CQXFont f;
    EXPECT_EQ(f.Height, -16);
    EXPECT_EQ(f.Weight, 400);
    // The OR of the four is 0 only if each of them is 0.
    EXPECT_EQ(f.Italic | f.Underline | f.StrikeOut | f.CharacterSet, 0);
    EXPECT_EQ(f.FontName, "Arial");
    EXPECT_EQ(f.AntiAlias, 1);
    EXPECT_EQ(f.Angle, 0);

    const CQXFont s = Sample();
    CQXFont c(s);
    EXPECT_TRUE(SameFields(c, s));
    EXPECT_EQ(c.Angle, 900);
    f = s;
    EXPECT_TRUE(SameFields(f, s));
    EXPECT_EQ(f.Angle, 900);
}

TEST(QXFont, XmlText) {
    Doc d;
    ASSERT_TRUE(Sample().WriteXml(d.doc));
    EXPECT_EQ(d.doc.GetDocument(),
              "<r>\r\n<FontData>\r\n<FontName>Tahoma &amp; Co</FontName>\r\n<CharacterSet>204</CharacterSet>\r\n"
              "<Height>-19</Height>\r\n<Weight>700</Weight>\r\n<Italic>1</Italic>\r\n<Underline>0</Underline>\r\n"
              "<StrikeOut>1</StrikeOut>\r\n<AntiAlias>0</AntiAlias>\r\n</FontData>\r\n</r>");
    // Writing leaves the position on the parent with the new FontData as its current child, which
    // lets ReadXml below run without a search or a reset.
    EXPECT_EQ(d.doc.GetNodeName(), "r");
    EXPECT_EQ(d.doc.GetChildElementName(), "FontData");

    CQXFont back;
    ASSERT_TRUE(back.ReadXml(d.doc));
    EXPECT_TRUE(SameFields(back, Sample()));
    EXPECT_EQ(back.Angle, 0);  // not part of the XML form

    // With no element to hang FontData on, writing reports failure.
    CXmlDocument empty;
    EXPECT_FALSE(CQXFont().WriteXml(empty));
}

TEST(QXFont, XmlReadKeepsMissingFieldsAndTruncatesBytes) {
    // The leading x element makes the read search past a sibling, and the fields stand in another
    // order than WriteXml uses.
    Doc d("<r><x/><FontData><Italic>460</Italic><Height>-12</Height><CharacterSet>-1</CharacterSet>"
          "</FontData></r>");
    CQXFont f;
    ASSERT_TRUE(f.ReadXml(d.doc));
    // Byte fields keep the low eight bits: 460 is 0x1CC, which leaves 0xCC or 204, and -1 leaves
    // 255. Height is a full integer and keeps its sign.
    EXPECT_EQ(f.Italic, 204);
    EXPECT_EQ(f.CharacterSet, 255);
    EXPECT_EQ(f.Height, -12);
    EXPECT_EQ(f.FontName, "Arial");
    EXPECT_EQ(f.Weight, 400);
    EXPECT_EQ(d.doc.GetChildElementName(), "FontData");

    // No FontData: false and nothing changes.
    Doc none("<r><Font><Height>1</Height></Font></r>");
    CQXFont g = Sample();
    EXPECT_FALSE(g.ReadXml(none.doc));
    EXPECT_TRUE(SameFields(g, Sample()));
}

TEST(QXFont, XmlReadTakesTheCurrentFontDataChild) {
    Doc d("<r><FontData><Weight>100</Weight></FontData><FontData><Weight>900</Weight></FontData></r>");
    // Each call steps on to the next match, so the second one stops at the FontData with weight
    // 900.
    d.doc.FindChildElement("FontData");
    d.doc.FindChildElement("FontData");
    CQXFont f;
    ASSERT_TRUE(f.ReadXml(d.doc));
    EXPECT_EQ(f.Weight, 900);
    // From elsewhere the first one is searched.
    d.doc.SetPosition(d.doc.GetParentIndex(), d.doc.GetCurrentIndex(), 0);
    // The 0 passed above clears only the child position, so the search starts again from the first
    // child.
    ASSERT_TRUE(f.ReadXml(d.doc));
    EXPECT_EQ(f.Weight, 100);
}

TEST(QXFont, ArchiveForm) {
    CMemFile f;
    {
        CQXFont def;
        CArchive ar(f, CArchive::store);
        def.Serialize(ar);
        CQXFont s = Sample();
        s.Serialize(ar);
        ASSERT_TRUE(ar.Close());
    }
    // 0xFFFFFFF0 is -16 in two's complement. The name follows its length byte, and the literal is
    // split because \x05A would be read as a single hex escape.
    const std::string defBytes = Le32(1) + Le32(0xFFFFFFF0) + Le32(400) + std::string(4, '\0') + "\x05" "Arial" +
                                 Le32(1);
    // The explicit length 4 keeps the zero byte in the string. The bytes are italic, underline,
    // strikeout and character set, and 0x0B counts the 11 characters of the name.
    const std::string sampleBytes = Le32(1) + Le32(static_cast<uint32_t>(-19)) + Le32(700) +
                                    std::string("\x01\x00\x01\xCC", 4) + "\x0BTahoma & Co" + Le32(0);
    EXPECT_EQ(f.GetData(), defBytes + sampleBytes);

    // Replaces the leading 1 with 3; the fields after it must still load the same way.
    CMemFile in(Le32(3) + sampleBytes.substr(4));
    CArchive ar(in, CArchive::load);
    CQXFont back;
    back.Angle = 5;
    back.Serialize(ar);
    ASSERT_TRUE(ar.Close());
    EXPECT_TRUE(SameFields(back, Sample()));
    EXPECT_EQ(back.Angle, 5);

    // Tries each shorter length, from 0 up to one byte missing. The failure is looked for in
    // Close, so a caller has to check that result before relying on the font.
    for (size_t cut = 0; cut < sampleBytes.size(); ++cut) {
        CMemFile shortFile(sampleBytes.substr(0, cut));
        CArchive sa(shortFile, CArchive::load);
        CQXFont s;
        s.Serialize(sa);
        EXPECT_FALSE(sa.Close()) << cut;
    }
}

TEST(QXFont, PointsToHeightAt96Dpi) {
    // The height is -points * 96 / 72, rounded to the nearest integer: 8 points give -10.67 and so
    // -11, 10 give -13.33 and so -13. Negative points round the same way with the sign turned.
    struct {
        int32_t points, height;
    } cases[] = {{0, 0}, {8, -11}, {9, -12}, {10, -13}, {11, -15}, {12, -16}, {14, -19}, {72, -96}, {-3, 4}, {-8, 11}};
    for (const auto& c : cases) EXPECT_EQ(FontPointsToHeight(c.points), c.height) << c.points;
}

TEST(QXFont, CreateFontChoosesQuality) {
    EXPECT_FALSE(CQXFont().CreateFont(nullptr, 0));

    // A quality of 0 means choose: no antialiasing if AntiAlias is 0, otherwise ClearType or plain
    // antialiasing as the platform reports. A nonzero quality wins over both settings, as the last
    // two rows show.
    struct {
        int32_t antiAlias;
        bool clearType;
        uint8_t quality;
        uint8_t expected;
    } cases[] = {
        {0, true, 0, kFontQualityNonAntialiased},
        {1, false, 0, kFontQualityAntialiased},
        {1, true, 0, kFontQualityClearType},
        {7, true, 0, kFontQualityClearType},
        {0, true, 2, 2},
        {1, true, kFontQualityNonAntialiased, kFontQualityNonAntialiased},
    };
    for (const auto& c : cases) {
        CQXFont f;
        f.AntiAlias = c.antiAlias;
        FakeFontObject obj;
        obj.clearType = c.clearType;
        ASSERT_TRUE(f.CreateFont(&obj, c.quality));
        ASSERT_EQ(obj.created.size(), 1u);
        EXPECT_EQ(obj.created[0].Quality, c.expected) << c.antiAlias << c.clearType << int(c.quality);
    }
}

TEST(QXFont, CreateFontReplacesTheFontWithTheDescription) {
    const CQXFont s = Sample();
    FakeFontObject obj;
    obj.hasFont = true;
    ASSERT_TRUE(s.CreateFont(&obj, 0));
    EXPECT_EQ(obj.deleted, 1);
    ASSERT_EQ(obj.created.size(), 1u);
    const QXLogFont& lf = obj.created[0];
    EXPECT_EQ(lf.Height, -19);
    EXPECT_EQ(lf.Width, 0);
    // The one Angle fills both escapement and orientation.
    EXPECT_EQ(lf.Escapement, 900);
    EXPECT_EQ(lf.Orientation, 900);
    EXPECT_EQ(lf.Weight, 700);
    EXPECT_EQ(lf.Italic, 1);
    EXPECT_EQ(lf.Underline, 0);
    EXPECT_EQ(lf.StrikeOut, 1);
    EXPECT_EQ(lf.CharSet, 204);
    EXPECT_EQ(lf.OutPrecision, 0);
    EXPECT_EQ(lf.ClipPrecision, kFontClipEmbedded);
    EXPECT_EQ(lf.PitchAndFamily, 0);
    EXPECT_EQ(lf.FaceName, "Tahoma & Co");

    // A font the platform cannot make: false, the old one gone.
    FakeFontObject refusing;
    refusing.hasFont = true;
    refusing.refuse = true;
    // The old font is deleted before the new one is requested, so a refusal leaves the object with
    // no font at all.
    EXPECT_FALSE(s.CreateFont(&refusing, 0));
    EXPECT_EQ(refusing.deleted, 1);
    EXPECT_FALSE(refusing.HasFont());
}
