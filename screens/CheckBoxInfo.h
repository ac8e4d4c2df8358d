#pragma once
// One item of the Check Boxes screen as the designer's page keeps it.
//
// XML: CheckBox with ID, LocCaption, Variable, Enabled, Visible, Checked.
// Archive form: version DWORD 1, ID, LocCaption, Variable, Enabled,
// Visible, Checked.

#include "core/RuntimeClass.h"

#include <cstdint>
#include <string>

class CArchive;
class CXmlDocument;

class CCheckBoxInfo : public CArchivable {
    DECLARE_SERIAL(CCheckBoxInfo)
public:
    CCheckBoxInfo() = default;

    void Serialize(CArchive& ar) override;
    // Reads only when the current child is a CheckBox element; true in
    // every case.
    bool ReadXml(CXmlDocument& doc);
    bool WriteXml(CXmlDocument& doc) const;

    std::string LocCaption;
    std::string Variable;
    int32_t Enabled = 1;
    int32_t Visible = 1;
    int32_t Checked = 0;
    int32_t ID = 0;
};
