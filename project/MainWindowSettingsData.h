#pragma once
// The background window a patch shows behind its screens: style, colours,
// image, icon, and the headline, sub-heading and footer with their fonts.
// Colours are 0x00BBGGRR. Part of the project data.
//
// XML: <MainWindowSettings> with one child per field in declaration order;
// colours as six hex digits (format="hex"), fonts as <HeadingFont>,
// <SubHeadingFont>, <FooterFont>, each holding a <FontData>.
// Archive: DWORD 1 (version), then the fields in declaration order (B for
// the flags, DWORD for numbers and colours, texts, embedded fonts).

#include "core/QXFont.h"

#include <cstdint>
#include <string>

class CArchive;
class CSessionVarManager;
class CXmlDocument;

class CMainWindowSettingsData {
public:
    CMainWindowSettingsData();
    virtual ~CMainWindowSettingsData() = default;
    CMainWindowSettingsData(const CMainWindowSettingsData&) = default;
    CMainWindowSettingsData& operator=(const CMainWindowSettingsData&) = default;

    void SetDefaults();
    // Reads the MainWindowSettings child (the current child when it has that
    // name, else the first of that name); 0 and nothing changed without one.
    virtual int ReadXml(CXmlDocument& doc);
    // Adds a MainWindowSettings child under the current element; returns 1.
    virtual int WriteXml(CXmlDocument& doc) const;
    virtual void Serialize(CArchive& ar);
    // Expands ImageFile, CustomIcon, Headline, SubHeading and Footer.
    void ExpandVariables(const CSessionVarManager& vars);

    uint8_t ShowBackGroundWindow = 0;
    int32_t WindowStyle = 0;
    int32_t WindowAppearance = 1;
    uint32_t SolidBackColor = 0x808000;
    uint32_t GradientBackColor = 0xE3C2B4;
    uint32_t GradientForeColor = 0xB67159;
    std::string ImageFile;
    uint8_t UseCustomIcon = 0;
    std::string CustomIcon;
    uint8_t HideTaskbarIcon = 0;
    uint8_t AlwaysOnTop = 0;
    std::string Headline;
    CQXFont HeadingFont;
    uint32_t HeadlineTextColor = 0xFFFFFF;
    uint32_t Headline3DColor = 0;
    int32_t HeadlineAlign = 0;
    uint8_t Headline3d = 1;
    std::string SubHeading;
    CQXFont SubHeadingFont;
    uint32_t SubHeadingTextColor = 0xFFFFFF;
    uint32_t SubHeading3DColor = 0;
    int32_t SubHeadingAlign = 0;
    uint8_t SubHeading3d = 1;
    std::string Footer;
    CQXFont FooterFont;
    uint32_t FooterTextColor = 0xFFFFFF;
    uint32_t Footer3DColor = 0;
    int32_t FooterAlign = 0;
    uint8_t Footer3d = 0;
};
