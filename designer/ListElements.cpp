/*
 * Moves the settings of three item records between memory and two stored forms, a binary archive
 * and an XML element. An EachField overload per record gives the XML name and the member of each
 * field. The archive, XML read and XML write templates pass it a lambda, and the overload for the
 * member's type then does the transfer. The archive form has no names and rests on the order of
 * those lists, while the XML form finds its values by name.
 */
#include "designer/ListElements.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "screens/ScreenXml.h"

#include <concepts>
#include <type_traits>

IMPLEMENT_SERIAL(CComboElement, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CEditElement, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CRadioElement, CArchivable, VERSIONABLE_SCHEMA | 1)

namespace {

// Enters the element of the record: the current child when it has the
// name, else the current element itself. False when neither has it.
bool EnterRecordElement(CXmlDocument& doc, const char* name, bool& entered) {
    // Tells the caller whether it has to leave an element again; it stays false when the current
    // element itself is the record.
    entered = false;
    if (doc.GetChildIndex() != 0 && doc.GetChildElementName() == name) {
        if (!doc.EnterElement()) return false;
        entered = true;
        return true;
    }
    return doc.GetCurrentIndex() != 0 && doc.GetNodeName() == name;
}

// One field in each form: flags as bytes, numbers as DWORDs, texts as
// strings (a flag is read as a number).
void ReadField(CXmlDocument& doc, const char* name, int32_t& v) { XmlReadInt(doc, name, &v); }
void ReadField(CXmlDocument& doc, const char* name, std::string& v) { XmlReadString(doc, name, &v); }
void ReadField(CXmlDocument& doc, const char* name, uint8_t& flag) {
    // Starts from the present flag and assigns only on a successful read, so a missing child keeps
    // the default. The cast keeps the low 8 bits: 257 would be stored as 1.
    int32_t v = flag;
    if (XmlReadInt(doc, name, &v)) flag = static_cast<uint8_t>(v);
}
void WriteField(CXmlDocument& doc, const char* name, int32_t v) { XmlWriteInt(doc, name, v); }
void WriteField(CXmlDocument& doc, const char* name, const std::string& v) { XmlWriteString(doc, name, v); }
void WriteField(CXmlDocument& doc, const char* name, uint8_t flag) { XmlWriteByte(doc, name, flag); }
// Takes the value by reference because the same call serves loading and storing.
void ArchiveField(CArchive& ar, int32_t& v) { ar.Dword(v); }
void ArchiveField(CArchive& ar, uint8_t& v) { ar.Byte(v); }
void ArchiveField(CArchive& ar, std::string& v) { ar.Text(v); }

// Lets one field list serve a const record (writing) and a mutable one (reading). It also keeps
// the three EachField templates apart, which would otherwise have the same signature.
template <class R, class Record>
concept RecordOf = std::same_as<std::remove_const_t<R>, Record>;

// Each record's fields with their XML names, in the order both forms
// keep them.
template <RecordOf<CComboElement> R, class Field>
void EachField(R& r, Field&& field) {
    // Moving, adding or dropping a line here changes the archive layout, and every later field
    // would then be read from the wrong place.
    field("ID", r.Item);
    field("Enabled", r.Enabled);
    field("Visible", r.Visible);
    field("Sorted", r.Sorted);
    field("Caption", r.Caption);
    field("Variable", r.Variable);
    field("DefaultText", r.DefaultText);
    field("Items", r.Items);
    field("Lines", r.Lines);
    field("ComboType", r.ComboType);
}

// The order differs from the combo box: ShowButton and ButtonText stand between Enabled and
// Visible.
template <RecordOf<CEditElement> R, class Field>
void EachField(R& r, Field&& field) {
    field("ID", r.Item);
    field("Enabled", r.Enabled);
    field("ShowButton", r.ShowButton);
    field("ButtonText", r.ButtonText);
    field("Visible", r.Visible);
    field("DefaultText", r.DefaultText);
    field("LabelText", r.LabelText);
    field("Mask", r.Mask);
    field("Placeholder", r.Placeholder);
    field("Variable", r.Variable);
    field("InputStyle", r.InputStyle);
    field("Alignment", r.Alignment);
    field("StartNewRow", r.StartNewRow);
    field("Columns", r.Columns);
}

template <RecordOf<CRadioElement> R, class Field>
void EachField(R& r, Field&& field) {
    field("ID", r.Item);
    field("Enabled", r.Enabled);
    field("Visible", r.Visible);
    field("Caption", r.Caption);
}

// The archive form: the format number (written as 1, read and ignored),
// then the fields.
template <class Record>
void SerializeRecord(Record& r, CArchive& ar) {
    int32_t format = 1;
    ar.Dword(format);
    EachField(r, [&](const char*, auto& v) { ArchiveField(ar, v); });
}

template <class Record>
bool ReadRecordXml(Record& r, CXmlDocument& doc, const char* element) {
    bool entered = false;
    if (!EnterRecordElement(doc, element, entered)) return false;
    // Results of the single reads are dropped, so a record with missing children still counts as
    // read.
    EachField(r, [&](const char* name, auto& v) { ReadField(doc, name, v); });
    // Leaves only what was entered here; otherwise the document would climb out of the caller's
    // element.
    if (entered) doc.LeaveElement();
    return true;
}

template <class Record>
bool WriteRecordXml(const Record& r, CXmlDocument& doc, const char* element) {
    // Fails before any field is written.
    if (!AddChildAndEnter(doc, element)) return false;
    EachField(r, [&](const char* name, const auto& v) { WriteField(doc, name, v); });
    doc.LeaveElement();
    return true;
}

} // namespace

// The records share all the code above and differ only in field list and element name.
void CComboElement::Serialize(CArchive& ar) { SerializeRecord(*this, ar); }
bool CComboElement::ReadXml(CXmlDocument& doc) { return ReadRecordXml(*this, doc, "ComboBox"); }
bool CComboElement::WriteXml(CXmlDocument& doc) const { return WriteRecordXml(*this, doc, "ComboBox"); }

void CEditElement::Serialize(CArchive& ar) { SerializeRecord(*this, ar); }
bool CEditElement::ReadXml(CXmlDocument& doc) { return ReadRecordXml(*this, doc, "EditField"); }
bool CEditElement::WriteXml(CXmlDocument& doc) const { return WriteRecordXml(*this, doc, "EditField"); }

void CRadioElement::Serialize(CArchive& ar) { SerializeRecord(*this, ar); }
bool CRadioElement::ReadXml(CXmlDocument& doc) { return ReadRecordXml(*this, doc, "RadioButton"); }
bool CRadioElement::WriteXml(CXmlDocument& doc) const { return WriteRecordXml(*this, doc, "RadioButton"); }
