#include "designer/ListElements.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "screens/ScreenXml.h"

IMPLEMENT_SERIAL(CComboElement, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CEditElement, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CRadioElement, CArchivable, VERSIONABLE_SCHEMA | 1)

namespace {

// Enters the element of the record: the current child when it has the
// name, else the current element itself. False when neither has it.
bool EnterRecordElement(CXmlDocument& doc, const char* name, bool& entered) {
    entered = false;
    if (doc.GetChildIndex() != 0 && doc.GetChildElementName() == name) {
        if (!doc.EnterElement()) return false;
        entered = true;
        return true;
    }
    return doc.GetCurrentIndex() != 0 && doc.GetNodeName() == name;
}

void ReadFlag(CXmlDocument& doc, const char* name, uint8_t& flag) {
    int32_t v = flag;
    if (XmlReadInt(doc, name, &v)) flag = static_cast<uint8_t>(v);
}

void WriteFlag(CXmlDocument& doc, const char* name, uint8_t flag) { XmlWriteByte(doc, name, flag); }

// The archive's format number: written as 1, read and ignored.
void FormatNumber(CArchive& ar) {
    int32_t format = 1;
    ar.Dword(format);
}

} // namespace

void CComboElement::Serialize(CArchive& ar) {
    FormatNumber(ar);
    ar.Dword(Item);
    ar.Byte(Enabled);
    ar.Byte(Visible);
    ar.Byte(Sorted);
    ar.Text(Caption);
    ar.Text(Variable);
    ar.Text(DefaultText);
    ar.Text(Items);
    ar.Dword(Lines);
    ar.Dword(ComboType);
}

bool CComboElement::ReadXml(CXmlDocument& doc) {
    bool entered = false;
    if (!EnterRecordElement(doc, "ComboBox", entered)) return false;
    XmlReadInt(doc, "ID", &Item);
    ReadFlag(doc, "Enabled", Enabled);
    ReadFlag(doc, "Visible", Visible);
    ReadFlag(doc, "Sorted", Sorted);
    XmlReadString(doc, "Caption", &Caption);
    XmlReadString(doc, "Variable", &Variable);
    XmlReadString(doc, "DefaultText", &DefaultText);
    XmlReadString(doc, "Items", &Items);
    XmlReadInt(doc, "Lines", &Lines);
    XmlReadInt(doc, "ComboType", &ComboType);
    if (entered) doc.LeaveElement();
    return true;
}

bool CComboElement::WriteXml(CXmlDocument& doc) const {
    if (!AddChildAndEnter(doc, "ComboBox")) return false;
    XmlWriteInt(doc, "ID", Item);
    WriteFlag(doc, "Enabled", Enabled);
    WriteFlag(doc, "Visible", Visible);
    WriteFlag(doc, "Sorted", Sorted);
    XmlWriteString(doc, "Caption", Caption);
    XmlWriteString(doc, "Variable", Variable);
    XmlWriteString(doc, "DefaultText", DefaultText);
    XmlWriteString(doc, "Items", Items);
    XmlWriteInt(doc, "Lines", Lines);
    XmlWriteInt(doc, "ComboType", ComboType);
    doc.LeaveElement();
    return true;
}

void CEditElement::Serialize(CArchive& ar) {
    FormatNumber(ar);
    ar.Dword(Item);
    ar.Byte(Enabled);
    ar.Byte(ShowButton);
    ar.Text(ButtonText);
    ar.Byte(Visible);
    ar.Text(DefaultText);
    ar.Text(LabelText);
    ar.Text(Mask);
    ar.Text(Placeholder);
    ar.Text(Variable);
    ar.Dword(InputStyle);
    ar.Dword(Alignment);
    ar.Byte(StartNewRow);
    ar.Dword(Columns);
}

bool CEditElement::ReadXml(CXmlDocument& doc) {
    bool entered = false;
    if (!EnterRecordElement(doc, "EditField", entered)) return false;
    XmlReadInt(doc, "ID", &Item);
    ReadFlag(doc, "Enabled", Enabled);
    ReadFlag(doc, "ShowButton", ShowButton);
    XmlReadString(doc, "ButtonText", &ButtonText);
    ReadFlag(doc, "Visible", Visible);
    XmlReadString(doc, "DefaultText", &DefaultText);
    XmlReadString(doc, "LabelText", &LabelText);
    XmlReadString(doc, "Mask", &Mask);
    XmlReadString(doc, "Placeholder", &Placeholder);
    XmlReadString(doc, "Variable", &Variable);
    XmlReadInt(doc, "InputStyle", &InputStyle);
    XmlReadInt(doc, "Alignment", &Alignment);
    ReadFlag(doc, "StartNewRow", StartNewRow);
    XmlReadInt(doc, "Columns", &Columns);
    if (entered) doc.LeaveElement();
    return true;
}

bool CEditElement::WriteXml(CXmlDocument& doc) const {
    if (!AddChildAndEnter(doc, "EditField")) return false;
    XmlWriteInt(doc, "ID", Item);
    WriteFlag(doc, "Enabled", Enabled);
    WriteFlag(doc, "ShowButton", ShowButton);
    XmlWriteString(doc, "ButtonText", ButtonText);
    WriteFlag(doc, "Visible", Visible);
    XmlWriteString(doc, "DefaultText", DefaultText);
    XmlWriteString(doc, "LabelText", LabelText);
    XmlWriteString(doc, "Mask", Mask);
    XmlWriteString(doc, "Placeholder", Placeholder);
    XmlWriteString(doc, "Variable", Variable);
    XmlWriteInt(doc, "InputStyle", InputStyle);
    XmlWriteInt(doc, "Alignment", Alignment);
    WriteFlag(doc, "StartNewRow", StartNewRow);
    XmlWriteInt(doc, "Columns", Columns);
    doc.LeaveElement();
    return true;
}

void CRadioElement::Serialize(CArchive& ar) {
    FormatNumber(ar);
    ar.Dword(Item);
    ar.Byte(Enabled);
    ar.Byte(Visible);
    ar.Text(Caption);
}

bool CRadioElement::ReadXml(CXmlDocument& doc) {
    bool entered = false;
    if (!EnterRecordElement(doc, "RadioButton", entered)) return false;
    XmlReadInt(doc, "ID", &Item);
    ReadFlag(doc, "Enabled", Enabled);
    ReadFlag(doc, "Visible", Visible);
    XmlReadString(doc, "Caption", &Caption);
    if (entered) doc.LeaveElement();
    return true;
}

bool CRadioElement::WriteXml(CXmlDocument& doc) const {
    if (!AddChildAndEnter(doc, "RadioButton")) return false;
    XmlWriteInt(doc, "ID", Item);
    WriteFlag(doc, "Enabled", Enabled);
    WriteFlag(doc, "Visible", Visible);
    XmlWriteString(doc, "Caption", Caption);
    doc.LeaveElement();
    return true;
}
