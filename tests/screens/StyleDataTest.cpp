/*
 * Checks the style block of a screen from four sides: its default values, its archive bytes, its
 * XML form and its reading of damaged input. The byte test pins the archive layout, and the later
 * tests lean on it by comparing two objects through their stored bytes instead of field by field.
 * The XML tests first place the document on the Screen element, because reading and writing work
 * on the StyleData child of the current element.
 */
#include "screens/StyleData.h"
#include "controls/SystemColors.h"

#include "ScreenTestSupport.h"
#include "core/XmlDocument.h"

#include <gtest/gtest.h>

#include <random>

using namespace screentest;

namespace {

// Expected archive bytes of one font, where only height and weight vary. The casts keep the bit
// pattern of negative heights: -13 is stored as 0xFFFFFFF3.
std::string FontBytes(int32_t height, int32_t weight) {
    return D(1) + D(static_cast<uint32_t>(height)) + D(static_cast<uint32_t>(weight)) + B(0) + B(0) + B(0) + B(0) +
           T("Arial") + D(1);
}

// Reads a StyleData text into style.
bool ReadStyle(CStyleData& style, const std::string& inner) {
    CXmlDocument doc;
    doc.SetDocument("<Screen>" + inner + "</Screen>");
    // The reader looks for StyleData below the current element, so the document has to stand on
    // Screen first.
    doc.FindElement("Screen");
    return style.ReadXml(doc);
}

} // namespace

TEST(StyleData, DefaultsAreTheFixedSystemValues) {
    CStyleData s;
    EXPECT_EQ(s.Colors[kStyleTBBG], 0xFFFFFFu);
    EXPECT_EQ(s.Colors[kStyleBDYBG], 0xC8D0D4u);  // button face D4D0C8, red in the low byte
    EXPECT_EQ(s.Colors[kStyleC3DHLT], 0xC8D0D4u);
    EXPECT_EQ(s.Colors[kStyleC3DLIT], 0xFFFFFFu);
    EXPECT_EQ(s.Colors[kStyleC3DSH], 0x808080u);
    EXPECT_EQ(s.Colors[kStyleCDISTXT], 0x808080u);
    EXPECT_EQ(s.Colors[kStyleCPRGRS], 0x6A240Au);
    EXPECT_EQ(s.Colors[kStyleC3DSHDK], 0x404040u);
    EXPECT_EQ(s.Colors[kStyleCBG], 0xFFFFFFu);
    EXPECT_EQ(s.Colors[kStyleCTEXT], 0u);
    EXPECT_EQ(s.Fonts[kStyleFontTitle].Height, -13);
    EXPECT_EQ(s.Fonts[kStyleFontTitle].Weight, 700);
    EXPECT_EQ(s.Fonts[kStyleFontHeading].Height, -24);
    EXPECT_EQ(s.Fonts[kStyleFontControls].Weight, 400);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.AreaOffsets[i].TP, i);
        EXPECT_EQ(s.AreaOffsets[i].B, 15);
    }

    // Every field changed here differs from its default, which shows what SetDefaults resets and
    // what it leaves. Face name and italic survive, while height, flag, image and offsets go back,
    // so calling it on a used object does not equal constructing a new one.
    s.Fonts[2].FontName = "Tahoma";
    s.Fonts[2].Height = -40;
    s.Fonts[2].Italic = 1;
    s.CstClrs = 1;
    s.TBIMG = "x.bmp";
    s.AreaOffsets[1].L = 3;
    s.SetDefaults();
    EXPECT_EQ(s.Fonts[2].FontName, "Tahoma");  // the face stays
    EXPECT_EQ(s.Fonts[2].Italic, 1);
    EXPECT_EQ(s.Fonts[2].Height, -24);
    EXPECT_EQ(s.CstClrs, 0);
    EXPECT_EQ(s.TBIMG, "");
    EXPECT_EQ(s.AreaOffsets[1].L, 15);

    // Indexes outside the table are clamped to its ends. There are 15 colours, 0 to 14, so 15
    // yields the last name and -1 the first.
    EXPECT_STREQ(StyleColorName(-1), "TBBG");
    EXPECT_STREQ(StyleColorName(15), "C3DSHDK");
    EXPECT_STREQ(StyleColorName(11), "CTEXT");
}

TEST(StyleData, GoldenArchiveBytes) {
    CStyleData s;
    // Built by hand, not by storing an object, so a change in field order or width shows up as a
    // difference.
    std::string golden = D(1) + D(0);
    for (uint32_t c : {0xFFFFFFu, 0xC8D0D4u, 0xC8D0D4u, 0u, 0u, 0xFFFFFFu, 0xC8D0D4u, 0xC8D0D4u, 0xFFFFFFu, 0x808080u,
                       0u, 0u, 0x808080u, 0x6A240Au, 0x404040u})
        golden += D(c);
    golden += D(0);
    golden += FontBytes(-13, 700) + FontBytes(-13, 700) + FontBytes(-24, 700) + FontBytes(-13, 400) +
              FontBytes(-13, 400);
    golden += T("") + T("") + T("") + D(0) + D(1) + D(1);
    // One record for each area, with TP equal to its index: the second is 1, 1, 15, 15, 15, 15.
    for (uint32_t tp = 0; tp < 3; ++tp) golden += D(1) + D(tp) + D(15) + D(15) + D(15) + D(15);
    golden += D(10) + D(10) + D(497) + D(362);
    EXPECT_EQ(Store(s), golden);

    // Changes values in several sections of the archive, so a field that is skipped or read out of
    // order makes the bytes differ. The -5 checks that the sign survives, the zero width that zero
    // is taken as a value.
    CStyleData changed;
    changed.CstClrs = 1;
    changed.Colors[kStyleCTEXT] = 0x123456;
    changed.BDIMG = "C:\\body.jpg";
    changed.Fonts[4].FontName = "Verdana";
    changed.AreaOffsets[2].R = -5;
    changed.ScreenW = 0;
    CStyleData back;
    ASSERT_TRUE(Load(back, Store(changed)));
    EXPECT_EQ(Store(back), Store(changed));
    EXPECT_EQ(back.Fonts[4].FontName, "Verdana");
    EXPECT_EQ(back.AreaOffsets[2].R, -5);

    CheckDamagedArchives([] { return std::make_unique<CStyleData>(); }, golden);
}

TEST(StyleData, XmlRoundTripAndOrder) {
    CStyleData s;
    s.CstClrs = 1;
    s.CstFnts = 1;
    s.Colors[kStyleTBBG] = MakeRgb(0xFF, 0, 0);
    // The ampersand and angle brackets must be escaped on writing and restored on reading, or the
    // text would break the markup around it.
    s.SBIMG = "side & <banner>.bmp";
    s.HDSEP = 0;
    s.Fonts[3].FontName = "Courier New";
    s.AreaOffsets[0] = CStyleControlAreaOffsets(0, 1, 2, 3, 4);
    s.TBTXTY = 22;
    s.ScreenH = 400;
    CXmlDocument doc;
    doc.SetDocument("<Screen/>");
    doc.FindElement("Screen");
    ASSERT_TRUE(s.WriteXml(doc));
    const std::string text = doc.GetDocument();
    // Hex colours are written red first, although red is the low byte in memory: 0x0000FF becomes
    // ff0000.
    EXPECT_NE(text.find("<StyleData>\r\n<CstClrs>1</CstClrs>\r\n<TBBG format=\"hex\">ff0000</TBBG>"), std::string::npos)
        << text;
    // The tags are searched without their closing bracket, so elements that carry attributes are
    // found too.
    size_t order[] = {text.find("<C3DSHDK"), text.find("<TBIMG"), text.find("<BDFILL"), text.find("<CstFnts"),
                      text.find("<Fonts"),   text.find("<CAOff"), text.find("<TBTXTX"), text.find("<ScreenH")};
    for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1], order[i]) << i;

    CXmlDocument again;
    again.SetDocument(text);
    again.FindElement("Screen");
    CStyleData back;
    ASSERT_TRUE(back.ReadXml(again));
    EXPECT_EQ(Store(back), Store(s));
    // Reading steps back out of StyleData, leaving it as the current child of Screen.
    EXPECT_EQ(again.GetChildElementName(), "StyleData");
}

TEST(StyleData, ReaderEdgeCases) {
    CStyleData none;
    EXPECT_FALSE(ReadStyle(none, "<Other/>"));

    // Elements absent from the XML keep their present value. Once the one flag that was read is
    // put back, the bytes must equal those from before.
    CStyleData onlyFlag;
    const std::string before = Store(onlyFlag);
    ASSERT_TRUE(ReadStyle(onlyFlag, "<StyleData><CstClrs>1</CstClrs></StyleData>"));
    EXPECT_EQ(onlyFlag.CstClrs, 1);
    onlyFlag.CstClrs = 0;
    EXPECT_EQ(Store(onlyFlag), before);

    CStyleData s;
    // The format name is matched without regard to case. Area offsets are assigned by their TP
    // value, not by position, and TP 3 lies outside 0 to 2, so its 99 must land nowhere.
    ASSERT_TRUE(ReadStyle(s,
                          "<StyleData><TBBG format=\"HEX\">ff0000</TBBG><BDYBG>ff0000</BDYBG>"
                          "<FTBG format=\"dec\">255</FTBG>"
                          "<CAOff><TP>3</TP><L>99</L></CAOff>"
                          "<CAOff><TP>1</TP><L>1</L></CAOff><CAOff><TP>1</TP><L>2</L><T>7</T></CAOff>"
                          "<Fonts><FontData><Height>-1</Height></FontData><Other/><FontData><Height>-2</Height>"
                          "</FontData><FontData><Height>-3</Height></FontData></Fonts>"
                          "<ScreenW>abc</ScreenW></StyleData>"));
    EXPECT_EQ(s.Colors[kStyleTBBG], 0x0000FFu);  // pure red
    EXPECT_EQ(s.Colors[kStyleBDYBG], 0u);        // no format: decimal of "ff0000"
    EXPECT_EQ(s.Colors[kStyleFTBG], 255u);
    EXPECT_EQ(s.AreaOffsets[1].L, 2);  // the later one wins
    EXPECT_EQ(s.AreaOffsets[1].T, 7);
    EXPECT_EQ(s.AreaOffsets[0].L, 15);
    EXPECT_EQ(s.AreaOffsets[2].L, 15);
    EXPECT_EQ(s.Fonts[0].Height, -1);
    EXPECT_EQ(s.Fonts[1].Height, -2);
    // The Other element between the fonts takes up no index, so the third FontData still fills
    // slot 2.
    EXPECT_EQ(s.Fonts[2].Height, -3);
    EXPECT_EQ(s.Fonts[3].Height, -13);  // unchanged
    // Text that is no number reads as 0 and does not leave the default in place.
    EXPECT_EQ(s.ScreenW, 0);

    // More than five fonts: the rest are not read.
    std::string fonts;
    // Weights 1 to 7 number the fonts, so a 5 in the last slot proves that the sixth and seventh
    // did not overwrite it.
    for (int i = 1; i <= 7; ++i) fonts += "<FontData><Weight>" + std::to_string(i) + "</Weight></FontData>";
    CStyleData many;
    ASSERT_TRUE(ReadStyle(many, "<StyleData><Fonts>" + fonts + "</Fonts></StyleData>"));
    EXPECT_EQ(many.Fonts[4].Weight, 5);
}

TEST(StyleData, HostileDocumentsReadCleanly) {
    CStyleData s;
    CXmlDocument doc;
    doc.SetDocument("<Screen/>");
    doc.FindElement("Screen");
    s.WriteXml(doc);
    const std::string good = doc.GetDocument();
    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        std::string bad = good;
        // Each round starts from the good text and overwrites four places with characters that
        // matter to markup, numbers or attributes. The literal has 12 characters, so its closing
        // zero is never picked.
        for (int k = 0; k < 4; ++k) bad[rng() % bad.size()] = "<>/&\"= x0-9f"[rng() % 12];
        // Every fourth round also cuts the text to a random shorter length, which may be zero.
        if (round % 4 == 0) bad.resize(rng() % bad.size());
        CXmlDocument d;
        d.SetDocument(bad);
        d.FindElement();
        CStyleData back;
        // The result is ignored, since either answer is acceptable; the reader only has to come
        // back.
        back.ReadXml(d);
    }
}
