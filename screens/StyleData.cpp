/*
 * Gives a style its defaults on construction and lets XML or an archive replace them. The XML
 * reader works on the values already in the object, so a sparse element leaves the others as they
 * stood before the call. The archive has no names to go by and relies on order alone. Colour, font
 * and banner indexes double as positions in the tables and arrays here, so the enums, tables and
 * loops have to change together.
 */
#include "screens/StyleData.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "screens/ScreenXml.h"
#include "controls/SystemColors.h"

IMPLEMENT_SERIAL(CStyleData, CArchivable, VERSIONABLE_SCHEMA | 1)

namespace {

// In StyleColor order, since reading and writing pair entry i with Colors[i]. The strings are also
// the XML element names, so changing one cuts that colour off from files already written.
const char* const kColorNames[kStyleColorCount] = {"TBBG",   "BDYBG",   "FTBG",  "TBTXT",   "BDYTXT",
                                                   "CBG",    "C3DFACE", "C3DHLT", "C3DLIT", "C3DSH",
                                                   "CBTNTXT", "CTEXT",  "CDISTXT", "CPRGRS", "C3DSHDK"};

// The size is in points and goes through FontPointsToHeight before it is stored; the weight is
// stored as it is, 400 being normal and 700 bold.
struct FontDefault {
    int32_t points;
    int32_t weight;
};
// In StyleFont order: title and subtitle 10 point bold, heading 18 point bold, static text and
// controls 10 point normal.
const FontDefault kFontDefaults[kStyleFontCount] = {{10, 700}, {10, 700}, {18, 700}, {10, 400}, {10, 400}};

} // namespace

const char* StyleColorName(int index) {
    // Clamping keeps the table access in range: -3 gives "TBBG" and 20 gives "C3DSHDK".
    if (index < 0) index = 0;
    if (index >= kStyleColorCount) index = kStyleColorCount - 1;
    return kColorNames[index];
}

CStyleData::CStyleData() { SetDefaults(); }

void CStyleData::SetDefaults() {
    CstClrs = 0;
    CstFnts = 0;
    // The one fixed colour, white. The others are copies of the system colours at the time of the
    // call, so a later change of the system colours does not reach this object until the defaults
    // are set again.
    Colors[kStyleTBBG] = MakeRgb(0xFF, 0xFF, 0xFF);
    Colors[kStyleBDYBG] = GetSystemColor(kSysColorButtonFace);
    Colors[kStyleFTBG] = GetSystemColor(kSysColorButtonFace);
    Colors[kStyleTBTXT] = GetSystemColor(kSysColorButtonText);
    Colors[kStyleBDYTXT] = GetSystemColor(kSysColorWindowText);
    Colors[kStyleCBG] = GetSystemColor(kSysColorWindow);
    Colors[kStyleC3DFACE] = GetSystemColor(kSysColorButtonFace);
    Colors[kStyleC3DHLT] = GetSystemColor(kSysColorButtonFace);
    Colors[kStyleC3DLIT] = GetSystemColor(kSysColorButtonHighlight);
    Colors[kStyleC3DSH] = GetSystemColor(kSysColorButtonShadow);
    Colors[kStyleCBTNTXT] = GetSystemColor(kSysColorButtonText);
    Colors[kStyleCTEXT] = GetSystemColor(kSysColorWindowText);
    Colors[kStyleCDISTXT] = GetSystemColor(kSysColorGrayText);
    Colors[kStyleCPRGRS] = GetSystemColor(kSysColorHighlight);
    Colors[kStyleC3DSHDK] = GetSystemColor(kSys3dDarkShadow);
    for (int i = 0; i < kStyleFontCount; ++i) {
        Fonts[i].Height = FontPointsToHeight(kFontDefaults[i].points);
        Fonts[i].Weight = kFontDefaults[i].weight;
    }
    TBIMG.clear();
    SBIMG.clear();
    BDIMG.clear();
    TBTXTX = 10;
    TBTXTY = 10;
    BDFILL = 0;
    HDSEP = 1;
    FTSEP = 1;
    // Each entry's TP equals its index, which is what brings it back to the same place when it is
    // read from XML.
    for (int i = 0; i < 3; ++i) AreaOffsets[i] = CStyleControlAreaOffsets(i, 15, 15, 15, 15);
    ScreenW = 497;
    ScreenH = 362;
}

// No counts are stored for the colours, fonts and offsets, so a change to one of the array sizes
// would shift all that follows it in the archive. The order also differs from the XML form, where
// CstFnts comes after the images and switches.
void CStyleData::Serialize(CArchive& ar) {
    ar.Version();
    ar.Dword(CstClrs);
    for (auto& c : Colors) ar.Dword(c);
    ar.Dword(CstFnts);
    for (auto& f : Fonts) f.Serialize(ar);
    ar.Text(TBIMG);
    ar.Text(SBIMG);
    ar.Text(BDIMG);
    ar.Dword(BDFILL);
    ar.Dword(HDSEP);
    ar.Dword(FTSEP);
    for (auto& o : AreaOffsets) o.Serialize(ar);
    ar.Dword(TBTXTX);
    ar.Dword(TBTXTY);
    ar.Dword(ScreenW);
    ar.Dword(ScreenH);
}

bool CStyleData::ReadXml(CXmlDocument& doc) {
    if (doc.GetChildElementName() != "StyleData" && !FindChildFromFirst(doc, "StyleData")) return false;
    if (!doc.EnterElement()) return false;
    XmlReadInt(doc, "CstClrs", &CstClrs);
    for (int i = 0; i < kStyleColorCount; ++i) XmlReadColor(doc, kColorNames[i], &Colors[i]);
    XmlReadString(doc, "TBIMG", &TBIMG);
    XmlReadString(doc, "SBIMG", &SBIMG);
    XmlReadString(doc, "BDIMG", &BDIMG);
    XmlReadInt(doc, "BDFILL", &BDFILL);
    XmlReadInt(doc, "HDSEP", &HDSEP);
    XmlReadInt(doc, "FTSEP", &FTSEP);
    XmlReadInt(doc, "TBTXTX", &TBTXTX);
    XmlReadInt(doc, "TBTXTY", &TBTXTY);
    XmlReadInt(doc, "ScreenW", &ScreenW);
    XmlReadInt(doc, "ScreenH", &ScreenH);
    XmlReadInt(doc, "CstFnts", &CstFnts);
    if (FindChildFromFirst(doc, "Fonts") && doc.EnterElement()) {
        // Fonts are matched by position, not by name: with three FontData elements the last two
        // fonts keep their values, and a sixth element is not read.
        for (int i = 0; i < kStyleFontCount && doc.FindChildElement("FontData"); ++i) Fonts[i].ReadXml(doc);
        doc.LeaveElement();
    }
    // The reads above have moved the child position, so the search restarts to take in CAOff
    // elements wherever they stand.
    doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    while (doc.FindChildElement("CAOff")) {
        // Starts from zeros, so a margin absent from the element becomes 0 instead of keeping the
        // old one, and an element without TP goes to entry 0.
        CStyleControlAreaOffsets o;
        // TP is the array index, hence the range check: an element with TP 3 is passed over. When
        // two elements share a TP, the later one wins.
        if (o.ReadXml(doc) && o.TP >= 0 && o.TP <= 2) AreaOffsets[o.TP] = o;
    }
    doc.LeaveElement();
    return true;
}

bool CStyleData::WriteXml(CXmlDocument& doc) const {
    if (!AddChildAndEnter(doc, "StyleData")) return false;
    XmlWriteInt(doc, "CstClrs", CstClrs);
    for (int i = 0; i < kStyleColorCount; ++i) XmlWriteColor(doc, kColorNames[i], Colors[i], 'h');
    XmlWriteString(doc, "TBIMG", TBIMG);
    XmlWriteString(doc, "SBIMG", SBIMG);
    XmlWriteString(doc, "BDIMG", BDIMG);
    XmlWriteInt(doc, "BDFILL", BDFILL);
    XmlWriteInt(doc, "HDSEP", HDSEP);
    XmlWriteInt(doc, "FTSEP", FTSEP);
    XmlWriteInt(doc, "CstFnts", CstFnts);
    // If the Fonts element cannot be added, the rest of the style is still written and the result
    // stays true.
    if (AddChildAndEnter(doc, "Fonts")) {
        for (const auto& f : Fonts) f.WriteXml(doc);
        doc.LeaveElement();
    }
    for (const auto& o : AreaOffsets) o.WriteXml(doc);
    XmlWriteInt(doc, "TBTXTX", TBTXTX);
    XmlWriteInt(doc, "TBTXTY", TBTXTY);
    XmlWriteInt(doc, "ScreenW", ScreenW);
    XmlWriteInt(doc, "ScreenH", ScreenH);
    doc.LeaveElement();
    return true;
}
