#pragma once
// The look of a wizard screen or theme: custom colours and fonts, fifteen
// colours, three images, the body-fill and separator switches, five fonts,
// the control-area offsets of the three banner layouts, the header text
// position and the screen size.
//
// XML form (StyleData), children in this order: CstClrs; the fifteen
// colours by StyleColorName, hex; TBIMG, SBIMG, BDIMG; BDFILL, HDSEP,
// FTSEP, CstFnts; Fonts with five FontData; three CAOff (top, side, no
// banner); TBTXTX, TBTXTY, ScreenW, ScreenH.
// Archive form: version DWORD 1, CstClrs, the fifteen colours, CstFnts, the
// five fonts, TBIMG, SBIMG, BDIMG, BDFILL, HDSEP, FTSEP, the three offsets,
// TBTXTX, TBTXTY, ScreenW, ScreenH.

#include "core/QXFont.h"
#include "screens/StyleControlAreaOffsets.h"

#include <array>
#include <cstdint>
#include <string>

// Colour indexes.
enum StyleColor : int {
    kStyleTBBG = 0,     // header background
    kStyleBDYBG = 1,    // body background
    kStyleFTBG = 2,     // footer background
    kStyleTBTXT = 3,    // header text
    kStyleBDYTXT = 4,   // body text
    kStyleCBG = 5,      // control background
    kStyleC3DFACE = 6,  // control 3-D face
    kStyleC3DHLT = 7,   // 3-D highlight, light separator line
    kStyleC3DLIT = 8,   // 3-D light
    kStyleC3DSH = 9,    // 3-D shadow, dark separator line
    kStyleCBTNTXT = 10, // button text
    kStyleCTEXT = 11,   // control text
    kStyleCDISTXT = 12, // disabled text
    kStyleCPRGRS = 13,  // progress bar
    kStyleC3DSHDK = 14, // 3-D dark shadow
    kStyleColorCount = 15,
};

// Font indexes.
enum StyleFont : int {
    kStyleFontTitle = 0,
    kStyleFontSubtitle = 1,
    kStyleFontHeading = 2,
    kStyleFontStaticText = 3,
    kStyleFontControls = 4,
    kStyleFontCount = 5,
};

// The XML name of a colour; indexes outside 0..14 are taken as the nearest end.
const char* StyleColorName(int index);

class CStyleData : public CArchivable {
    DECLARE_SERIAL(CStyleData)
public:
    CStyleData();
    CStyleData(const CStyleData&) = default;
    CStyleData& operator=(const CStyleData&) = default;

    // Colours, switches, images, offsets, header position and size back to
    // their defaults; of the fonts only height and weight.
    void SetDefaults();

    void Serialize(CArchive& ar) override;
    // Reads the current child when it is StyleData, else the first StyleData
    // child; false when there is none. Every value is optional.
    bool ReadXml(CXmlDocument& doc);
    bool WriteXml(CXmlDocument& doc) const;

    int32_t CstClrs = 0;
    std::array<uint32_t, kStyleColorCount> Colors{};
    int32_t CstFnts = 0;
    std::array<CQXFont, kStyleFontCount> Fonts;
    std::string TBIMG;
    std::string SBIMG;
    std::string BDIMG;
    int32_t BDFILL = 0;
    int32_t HDSEP = 1;
    int32_t FTSEP = 1;
    // Indexed by TP: top banner (banner style 2), side banner (1), no banner (0).
    std::array<CStyleControlAreaOffsets, 3> AreaOffsets;
    int32_t TBTXTX = 10;
    int32_t TBTXTY = 10;
    int32_t ScreenW = 497;
    int32_t ScreenH = 362;
};
