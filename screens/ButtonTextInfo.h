#pragma once
// One item of the Buttons screen as the designer's item list keeps it: the
// message IDs of its button text and its describing text, its flags and
// its item number (0 to 5).
//
// XML: ButtonText with ID, ButtonText, StaticText, Enabled, Visible.
// Archive form: version DWORD 1, ID, ButtonText, StaticText, Enabled, Visible.

#include "core/RuntimeClass.h"

#include <cstdint>
#include <string>

class CArchive;
class CXmlDocument;

class CButtonTextInfo : public CArchivable {
    DECLARE_SERIAL(CButtonTextInfo)
public:
    CButtonTextInfo() = default;

    void Serialize(CArchive& ar) override;
    // Reads only when the current child is a ButtonText element; true in
    // every case.
    bool ReadXml(CXmlDocument& doc);
    bool WriteXml(CXmlDocument& doc) const;

    std::string ButtonText;
    std::string StaticText;
    int32_t Enabled = 1;
    int32_t Visible = 1;
    int32_t ID = 0;
};
