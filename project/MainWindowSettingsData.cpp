/*
 * Gives the background window settings their defaults and carries them through two stored forms,
 * XML and the binary archive. The XML form finds fields by element name, while the archive form
 * relies on position alone. A field added to the class therefore has to be handled in SetDefaults,
 * WriteXml, ReadXml and Serialize alike, and in ExpandVariables too if its text may hold
 * variables.
 */
#include "project/MainWindowSettingsData.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "project/SessionVarManager.h"

namespace {

// The three default fonts differ only in height, weight and italic; fields not set here keep what
// the CQXFont constructor gives them. On the Windows weight scale 700 is bold and 400 normal.
CQXFont MakeFont(int32_t height, int32_t weight, uint8_t italic) {
    CQXFont f;
    f.FontName = "Arial";
    f.Height = height;
    f.Weight = weight;
    f.Italic = italic;
    f.AntiAlias = 1;
    return f;
}

// Wraps the font in an element of its own, since the three fonts write the same inner structure
// and could not be told apart otherwise. LeaveElement must pair with a successful EnterElement, or
// the fields that follow would land inside the font element.
void WriteFont(CXmlDocument& doc, const char* name, const CQXFont& font) {
    doc.AddElement(name, nullptr, false, true);
    if (doc.EnterElement()) {
        font.WriteXml(doc);
        doc.LeaveElement();
    }
}

// Without the named element the font keeps its current value.
void ReadFont(CXmlDocument& doc, const char* name, CQXFont& font) {
    if (XmlSeekChild(doc, name) && doc.EnterElement()) {
        font.ReadXml(doc);
        doc.LeaveElement();
    }
}

} // namespace

// The member initialisers leave the headline and footer texts empty and the fonts at their own
// defaults, so the constructor needs SetDefaults to complete them.
CMainWindowSettingsData::CMainWindowSettingsData() { SetDefaults(); }

void CMainWindowSettingsData::SetDefaults() {
    ShowBackGroundWindow = 0;
    WindowStyle = 0;
    WindowAppearance = 1;
    // Colours hold blue in the high byte: 0x808000 is blue 128, green 128, red 0, a teal, and
    // 0xE3C2B4 is blue 227, green 194, red 180, a light blue.
    SolidBackColor = 0x808000;
    GradientBackColor = 0xE3C2B4;
    GradientForeColor = 0xB67159;
    ImageFile.clear();
    UseCustomIcon = 0;
    CustomIcon.clear();
    HideTaskbarIcon = 0;
    AlwaysOnTop = 0;
    // Stored with its variables unexpanded; ExpandVariables fills them in later.
    Headline = "%ProductName%";
    HeadingFont = MakeFont(-37, 700, 1);
    HeadlineTextColor = 0xFFFFFF;
    Headline3DColor = 0;
    HeadlineAlign = 0;
    Headline3d = 1;
    SubHeading.clear();
    SubHeadingFont = MakeFont(-18, 700, 1);
    SubHeadingTextColor = 0xFFFFFF;
    SubHeading3DColor = 0;
    SubHeadingAlign = 0;
    SubHeading3d = 1;
    Footer = "%Copyright%. All rights reserved. %CompanyURL%";
    FooterFont = MakeFont(-16, 400, 0);
    FooterTextColor = 0xFFFFFF;
    Footer3DColor = 0;
    FooterAlign = 0;
    Footer3d = 0;
}

// Gives 0 when the element cannot be added or entered. Results of the single field writes are not
// checked, so 1 does not vouch for each of them.
int CMainWindowSettingsData::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement("MainWindowSettings", nullptr, false, true) || !doc.EnterElement()) return 0;
    XmlWriteByte(doc, "ShowBackGroundWindow", ShowBackGroundWindow);
    XmlWriteInt(doc, "WindowStyle", WindowStyle);
    XmlWriteInt(doc, "WindowAppearance", WindowAppearance);
    XmlWriteColor(doc, "SolidBackColor", SolidBackColor, 'h');
    XmlWriteColor(doc, "GradientBackColor", GradientBackColor, 'h');
    XmlWriteColor(doc, "GradientForeColor", GradientForeColor, 'h');
    XmlWriteString(doc, "ImageFile", ImageFile);
    XmlWriteByte(doc, "UseCustomIcon", UseCustomIcon);
    XmlWriteString(doc, "CustomIcon", CustomIcon);
    XmlWriteByte(doc, "HideTaskbarIcon", HideTaskbarIcon);
    XmlWriteByte(doc, "AlwaysOnTop", AlwaysOnTop);
    XmlWriteString(doc, "Headline", Headline);
    WriteFont(doc, "HeadingFont", HeadingFont);
    XmlWriteColor(doc, "HeadlineTextColor", HeadlineTextColor, 'h');
    XmlWriteColor(doc, "Headline3DColor", Headline3DColor, 'h');
    XmlWriteInt(doc, "HeadlineAlign", HeadlineAlign);
    XmlWriteByte(doc, "Headline3d", Headline3d);
    XmlWriteString(doc, "SubHeading", SubHeading);
    WriteFont(doc, "SubHeadingFont", SubHeadingFont);
    XmlWriteColor(doc, "SubHeadingTextColor", SubHeadingTextColor, 'h');
    XmlWriteColor(doc, "SubHeading3DColor", SubHeading3DColor, 'h');
    XmlWriteInt(doc, "SubHeadingAlign", SubHeadingAlign);
    XmlWriteByte(doc, "SubHeading3d", SubHeading3d);
    XmlWriteString(doc, "Footer", Footer);
    WriteFont(doc, "FooterFont", FooterFont);
    XmlWriteColor(doc, "FooterTextColor", FooterTextColor, 'h');
    XmlWriteColor(doc, "Footer3DColor", Footer3DColor, 'h');
    XmlWriteInt(doc, "FooterAlign", FooterAlign);
    XmlWriteByte(doc, "Footer3d", Footer3d);
    doc.LeaveElement();
    return 1;
}

// Does not call SetDefaults first, so a caller reusing an object that should start from the
// defaults has to reset it beforehand. The element names must stay equal to those in WriteXml.
int CMainWindowSettingsData::ReadXml(CXmlDocument& doc) {
    if (!XmlSeekChild(doc, "MainWindowSettings") || !doc.EnterElement()) return 0;
    XmlReadByte(doc, "ShowBackGroundWindow", &ShowBackGroundWindow);
    XmlReadInt(doc, "WindowStyle", &WindowStyle);
    XmlReadInt(doc, "WindowAppearance", &WindowAppearance);
    XmlReadColor(doc, "SolidBackColor", &SolidBackColor);
    XmlReadColor(doc, "GradientBackColor", &GradientBackColor);
    XmlReadColor(doc, "GradientForeColor", &GradientForeColor);
    XmlReadString(doc, "ImageFile", &ImageFile);
    XmlReadByte(doc, "UseCustomIcon", &UseCustomIcon);
    XmlReadString(doc, "CustomIcon", &CustomIcon);
    XmlReadByte(doc, "HideTaskbarIcon", &HideTaskbarIcon);
    XmlReadByte(doc, "AlwaysOnTop", &AlwaysOnTop);
    XmlReadString(doc, "Headline", &Headline);
    ReadFont(doc, "HeadingFont", HeadingFont);
    XmlReadColor(doc, "HeadlineTextColor", &HeadlineTextColor);
    XmlReadColor(doc, "Headline3DColor", &Headline3DColor);
    XmlReadInt(doc, "HeadlineAlign", &HeadlineAlign);
    XmlReadByte(doc, "Headline3d", &Headline3d);
    XmlReadString(doc, "SubHeading", &SubHeading);
    ReadFont(doc, "SubHeadingFont", SubHeadingFont);
    XmlReadColor(doc, "SubHeadingTextColor", &SubHeadingTextColor);
    XmlReadColor(doc, "SubHeading3DColor", &SubHeading3DColor);
    XmlReadInt(doc, "SubHeadingAlign", &SubHeadingAlign);
    XmlReadByte(doc, "SubHeading3d", &SubHeading3d);
    XmlReadString(doc, "Footer", &Footer);
    ReadFont(doc, "FooterFont", FooterFont);
    XmlReadColor(doc, "FooterTextColor", &FooterTextColor);
    XmlReadColor(doc, "Footer3DColor", &Footer3DColor);
    XmlReadInt(doc, "FooterAlign", &FooterAlign);
    XmlReadByte(doc, "Footer3d", &Footer3d);
    doc.LeaveElement();
    return 1;
}

// The same calls serve loading and saving, so both directions share one order. The archive holds
// no field names: swapping two lines, or changing a Byte to a Dword, would shift everything read
// after that point in existing archives. A new field needs a version check, as the value from
// Version is not used yet.
void CMainWindowSettingsData::Serialize(CArchive& ar) {
    ar.Version();
    ar.Byte(ShowBackGroundWindow);
    ar.Dword(WindowStyle);
    ar.Dword(WindowAppearance);
    ar.Dword(SolidBackColor);
    ar.Dword(GradientBackColor);
    ar.Dword(GradientForeColor);
    ar.Text(ImageFile);
    ar.Byte(UseCustomIcon);
    ar.Text(CustomIcon);
    ar.Byte(HideTaskbarIcon);
    ar.Byte(AlwaysOnTop);
    ar.Text(Headline);
    HeadingFont.Serialize(ar);
    ar.Dword(HeadlineTextColor);
    ar.Dword(Headline3DColor);
    ar.Dword(HeadlineAlign);
    ar.Byte(Headline3d);
    ar.Text(SubHeading);
    SubHeadingFont.Serialize(ar);
    ar.Dword(SubHeadingTextColor);
    ar.Dword(SubHeading3DColor);
    ar.Dword(SubHeadingAlign);
    ar.Byte(SubHeading3d);
    ar.Text(Footer);
    FooterFont.Serialize(ar);
    ar.Dword(FooterTextColor);
    ar.Dword(Footer3DColor);
    ar.Dword(FooterAlign);
    ar.Byte(Footer3d);
}

// Overwrites the texts in place, so the variable names are lost and a later WriteXml stores the
// expanded text. Work on a copy when the original settings are still to be saved.
void CMainWindowSettingsData::ExpandVariables(const CSessionVarManager& vars) {
    ImageFile = vars.Expand(ImageFile);
    CustomIcon = vars.Expand(CustomIcon);
    Headline = vars.Expand(Headline);
    SubHeading = vars.Expand(SubHeading);
    Footer = vars.Expand(Footer);
}
