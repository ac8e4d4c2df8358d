#pragma once
// The fonts a patch carries: the complete font file of every face its
// screens use, with the faces the user excludes left out.
//
// Binary forms: a font is Weight (DWORD), Italic (BYTE), CharacterSet
// (BYTE), FontName (text), FontData (count, then the bytes); the collection
// stores its fonts only, as an object list of class-tagged "CQXTTFInfo".

#include "core/RuntimeClass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;

class CQXTTFInfo : public CArchivable {
    DECLARE_SERIAL(CQXTTFInfo)
public:
    void Serialize(CArchive& ar) override;

    int32_t Weight = 400;
    uint8_t Italic = 0;
    uint8_t CharacterSet = 0;
    std::string FontName;
    std::string FontData;
};

class CEmbeddedFontCollection : public CArchivable {
    DECLARE_SERIAL(CEmbeddedFontCollection)
public:
    CEmbeddedFontCollection() = default;
    CEmbeddedFontCollection(const CEmbeddedFontCollection&) = delete;
    CEmbeddedFontCollection& operator=(const CEmbeddedFontCollection&) = delete;

    // Deletes every font and empties the excluded names.
    void Clear();
    // Adds the font file of the face the template describes (FontName,
    // Weight, Italic, CharacterSet). False for a duplicate, an excluded
    // face, a face this machine does not have, and a font whose licence
    // forbids embedding (which the user is told about).
    bool AddFont(const CQXTTFInfo& font);
    // The fonts only; loading empties the list first.
    void Serialize(CArchive& ar) override;

    std::vector<std::string> ExcludedNames;
    std::vector<std::unique_ptr<CQXTTFInfo>> Fonts;
};
