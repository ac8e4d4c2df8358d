#pragma once
// A font description: face, character set, height, weight, the style flags
// and anti-aliasing. Screens, themes and the main-window settings hold
// them; controls make their fonts from them through CreateFont.
//
// XML form: <FontData> with FontName, CharacterSet, Height, Weight, Italic,
// Underline, StrikeOut and AntiAlias children, each a decimal number but the
// face. Archive form: version DWORD 1, Height, Weight (DWORDs), Italic,
// Underline, StrikeOut, CharacterSet (BYTEs), FontName (text), AntiAlias
// (DWORD). Angle is in neither; it travels only with copies.

#include "core/RuntimeClass.h"

#include <cstdint>
#include <memory>
#include <string>

class CArchive;
class CXmlDocument;

// What a platform font is created from, field for field as the Windows
// font creation takes it.
struct QXLogFont {
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t Escapement = 0;
    int32_t Orientation = 0;
    int32_t Weight = 0;
    uint8_t Italic = 0;
    uint8_t Underline = 0;
    uint8_t StrikeOut = 0;
    uint8_t CharSet = 0;
    uint8_t OutPrecision = 0;
    uint8_t ClipPrecision = 0;
    uint8_t Quality = 0;
    uint8_t PitchAndFamily = 0;
    std::string FaceName;
};

// Font qualities and the clipping precision CreateFont uses.
inline constexpr uint8_t kFontQualityNonAntialiased = 3;
inline constexpr uint8_t kFontQualityAntialiased = 4;
inline constexpr uint8_t kFontQualityClearType = 5;
inline constexpr uint8_t kFontClipEmbedded = 0x80;

// The platform font object that CQXFont::CreateFont fills. The GUI layer
// implements it over its own font type; the model never sees that type.
class CQXFontObject {
public:
    virtual ~CQXFontObject() = default;
    virtual bool HasFont() const = 0;
    virtual void DeleteFont() = 0;
    // Creates and holds the font; false when none could be made.
    virtual bool Create(const QXLogFont& font) = 0;
    // The desktop's font smoothing is ClearType.
    virtual bool IsClearTypeSmoothing() const = 0;

    // Create, keeping the description the font was made from, so that the
    // font group can measure text in it.
    bool CreateAndKeep(const QXLogFont& font) {
        if (!Create(font)) return false;
        m_logFont = font;
        return true;
    }
    // The description of the last font made through CreateAndKeep.
    const QXLogFont& GetLogFont() const { return m_logFont; }

private:
    QXLogFont m_logFont;
};

// The platform's fonts, which the GUI layer provides; the model reaches
// them through the services (qv::platform::GetServices().Fonts()).
class IFontServices {
public:
    virtual ~IFontServices() = default;
    // An empty platform font object for CQXFont::CreateFont to fill.
    virtual std::unique_ptr<CQXFontObject> CreateFontObject() = 0;
    // The system's default GUI font.
    virtual QXLogFont GetDefaultGuiFont() = 0;
    // The width in pixels of one line of text in the font, every byte
    // measured as it stands (no line breaks, prefixes or tabs); 0 where the
    // platform cannot measure.
    virtual int32_t GetTextWidth(const QXLogFont& /*font*/, const std::string& /*line*/) { return 0; }
    // The height in pixels of one line of the font.
    virtual int32_t GetLineHeight(const QXLogFont& /*font*/) { return 0; }
    // The font's average character width; tab stops lie eight of them apart.
    virtual int32_t GetAverageCharWidth(const QXLogFont& font) { return GetTextWidth(font, "x"); }
};

class CQXFont : public CArchivable {
    DECLARE_SERIAL(CQXFont)
public:
    CQXFont() = default;
    CQXFont(const CQXFont&) = default;
    CQXFont& operator=(const CQXFont&) = default;

    void Serialize(CArchive& ar) override;
    // Reads the current child when it is a FontData element, else the first
    // FontData child; false (the object unchanged) when there is none. A
    // missing field keeps its value. FontData is the current child after.
    virtual bool ReadXml(CXmlDocument& doc);
    // Adds a FontData child; false only without a current element.
    virtual bool WriteXml(CXmlDocument& doc) const;

    // Replaces the font in the object with one of this description. Quality
    // 0 chooses: non-antialiased when AntiAlias is 0, else ClearType or
    // antialiased as the desktop smooths fonts. False without an object or
    // when no font was made.
    bool CreateFont(CQXFontObject* font, uint8_t quality) const;
    // The description CreateFont hands to the platform.
    QXLogFont GetLogFont(uint8_t quality) const;

    int32_t Height = -16;  // logical units; negative: character height
    int32_t Weight = 400;
    uint8_t Italic = 0;
    uint8_t Underline = 0;
    uint8_t StrikeOut = 0;
    uint8_t CharacterSet = 0;
    std::string FontName = "Arial";
    int32_t AntiAlias = 1;
    int32_t Angle = 0;  // escapement and orientation, tenths of a degree
};

// The font height of a size in points: -(points x 96 / 72), rounded half
// away from zero as MulDiv does. Screens count 96 pixels per inch always.
int32_t FontPointsToHeight(int32_t points);
