#pragma once
// Item records of the combo box, edit field and radio button list pages.
// Each is a copy of one shown item's settings with its item number and the
// message IDs of its texts; the page writes it back into the screen's
// controls when it saves.
//
// XML: the item element (ComboBox, EditField, RadioButton) with one child
// per field. Reading enters the current child when it has the element's
// name, else reads the current element when that has it, else fails; each
// child is looked up by name and a missing one keeps the default.
// Archive form: format DWORD 1, the item number, then the fields in the
// order of the members below (flags as bytes, numbers as DWORDs, texts as
// length-prefixed strings).

#include "core/RuntimeClass.h"

#include <cstdint>
#include <string>

class CArchive;
class CXmlDocument;

class CComboElement : public CArchivable {
    DECLARE_SERIAL(CComboElement)
public:
    CComboElement() = default;
    void Serialize(CArchive& ar) override;
    bool ReadXml(CXmlDocument& doc);
    bool WriteXml(CXmlDocument& doc) const;

    int32_t Item = -99;
    uint8_t Enabled = 0;
    uint8_t Visible = 0;
    uint8_t Sorted = 0;
    std::string Caption;
    std::string Variable;
    std::string DefaultText;
    std::string Items;
    int32_t Lines = 0;
    int32_t ComboType = 0;
};

class CEditElement : public CArchivable {
    DECLARE_SERIAL(CEditElement)
public:
    CEditElement() = default;
    void Serialize(CArchive& ar) override;
    bool ReadXml(CXmlDocument& doc);
    bool WriteXml(CXmlDocument& doc) const;

    int32_t Item = -99;
    uint8_t Enabled = 0;
    uint8_t ShowButton = 0;
    std::string ButtonText;
    uint8_t Visible = 0;
    std::string DefaultText;
    std::string LabelText;
    std::string Mask;
    std::string Placeholder;
    std::string Variable;
    int32_t InputStyle = 0;
    int32_t Alignment = 0;
    uint8_t StartNewRow = 0;
    int32_t Columns = 0;
};

class CRadioElement : public CArchivable {
    DECLARE_SERIAL(CRadioElement)
public:
    CRadioElement() = default;
    void Serialize(CArchive& ar) override;
    bool ReadXml(CXmlDocument& doc);
    bool WriteXml(CXmlDocument& doc) const;

    int32_t Item = -99;
    uint8_t Enabled = 0;
    uint8_t Visible = 0;
    std::string Caption;
};
