/*
 * Stores a font description in an archive or in XML, and turns it into the form a platform font is
 * made from. CreateFont settles the quality, lets GetLogFont copy the fields, and hands the result
 * to the font object, which keeps it beside the font. FontPointsToHeight uses no font object; it
 * gives heights in the negative form that the Height field uses.
 */
#include "core/QXFont.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"

IMPLEMENT_SERIAL(CQXFont, CArchivable, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr int64_t kScreenDpi = 96;

} // namespace

void CQXFont::Serialize(CArchive& ar) {
    // These calls pass no field names, so their order and widths are the format and must stay as
    // they are for stored fonts to load.
    ar.Version();
    ar.Dword(Height);
    ar.Dword(Weight);
    ar.Byte(Italic);
    ar.Byte(Underline);
    ar.Byte(StrikeOut);
    ar.Byte(CharacterSet);
    ar.Text(FontName);
    ar.Dword(AntiAlias);
}

bool CQXFont::ReadXml(CXmlDocument& doc) {
    if (!XmlSeekChild(doc, "FontData") || !doc.EnterElement()) return false;
    XmlReadString(doc, "FontName", &FontName);
    XmlReadByte(doc, "CharacterSet", &CharacterSet);
    XmlReadInt(doc, "Height", &Height);
    XmlReadInt(doc, "Weight", &Weight);
    XmlReadByte(doc, "Italic", &Italic);
    XmlReadByte(doc, "Underline", &Underline);
    XmlReadByte(doc, "StrikeOut", &StrikeOut);
    XmlReadInt(doc, "AntiAlias", &AntiAlias);
    doc.LeaveElement();
    return true;
}

bool CQXFont::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement("FontData", nullptr, false, true) || !doc.EnterElement()) return false;
    XmlWriteString(doc, "FontName", FontName);
    XmlWriteByte(doc, "CharacterSet", CharacterSet);
    XmlWriteInt(doc, "Height", Height);
    XmlWriteInt(doc, "Weight", Weight);
    XmlWriteByte(doc, "Italic", Italic);
    XmlWriteByte(doc, "Underline", Underline);
    XmlWriteByte(doc, "StrikeOut", StrikeOut);
    XmlWriteInt(doc, "AntiAlias", AntiAlias);
    doc.LeaveElement();
    return true;
}

QXLogFont CQXFont::GetLogFont(uint8_t quality) const {
    QXLogFont lf;
    lf.Height = Height;
    // As in a Windows LOGFONT, width 0 lets the platform choose a width that suits the height.
    lf.Width = 0;
    // Windows in its default graphics mode expects escapement and orientation to agree, so one
    // Angle fills both; 900 gives a quarter turn.
    lf.Escapement = Angle;
    lf.Orientation = Angle;
    lf.Weight = Weight;
    lf.Italic = Italic;
    lf.Underline = Underline;
    lf.StrikeOut = StrikeOut;
    lf.CharSet = CharacterSet;
    lf.OutPrecision = 0;
    lf.ClipPrecision = kFontClipEmbedded;
    lf.Quality = quality;
    lf.PitchAndFamily = 0;
    lf.FaceName = FontName;
    return lf;
}

bool CQXFont::CreateFont(CQXFontObject* font, uint8_t quality) const {
    if (!font) return false;
    // The old font goes before the new one is made, so a failed creation does not bring it back,
    // though the object's kept description is still the earlier one.
    if (font->HasFont()) font->DeleteFont();
    // A quality other than 0 is used as given, and AntiAlias then has no say.
    if (quality == 0) {
        if (AntiAlias == 0) quality = kFontQualityNonAntialiased;
        else quality = font->IsClearTypeSmoothing() ? kFontQualityClearType : kFontQualityAntialiased;
    }
    return font->CreateAndKeep(GetLogFont(quality));
}

int32_t FontPointsToHeight(int32_t points) {
    // Widened to 64 bits because a large point size times 96 would overflow 32 bits.
    const int64_t p = static_cast<int64_t>(points) * kScreenDpi;
    // Adding 36, half the divisor, rounds to nearest; division truncates toward zero, so a
    // negative size is rounded as a positive one and negated. For 10 points, (960 + 36) / 72 is 13
    // and the result -13; for -10 points it is 13.
    const int64_t h = p >= 0 ? (p + 36) / 72 : -((-p + 36) / 72);
    return static_cast<int32_t>(-h);
}
