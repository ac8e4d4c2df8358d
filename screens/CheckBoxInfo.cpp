/*
 * Loads and saves one check box entry, either as a CheckBox XML element or as a fixed sequence of
 * archive fields; Checked exists in both forms.
 */
#include "screens/CheckBoxInfo.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "screens/ScreenXml.h"

IMPLEMENT_SERIAL(CCheckBoxInfo, CArchivable, VERSIONABLE_SCHEMA | 1)

void CCheckBoxInfo::Serialize(CArchive& ar) {
    // The version comes first and its result is not used, so the fields below are handled alike
    // whatever it is.
    ar.Version();
    ar.Dword(ID);
    ar.Text(LocCaption);
    ar.Text(Variable);
    ar.Dword(Enabled);
    ar.Dword(Visible);
    ar.Dword(Checked);
}

bool CCheckBoxInfo::ReadXml(CXmlDocument& doc) {
    if (doc.GetChildIndex() == 0 || doc.GetChildElementName() != "CheckBox") return true;
    if (!doc.EnterElement()) return true;
    XmlReadInt(doc, "ID", &ID);
    XmlReadString(doc, "LocCaption", &LocCaption);
    XmlReadString(doc, "Variable", &Variable);
    XmlReadInt(doc, "Enabled", &Enabled);
    XmlReadInt(doc, "Visible", &Visible);
    XmlReadInt(doc, "Checked", &Checked);
    // Pairs with EnterElement, so the caller's position is back at the parent level for the next
    // entry.
    doc.LeaveElement();
    return true;
}

bool CCheckBoxInfo::WriteXml(CXmlDocument& doc) const {
    if (!AddChildAndEnter(doc, "CheckBox")) return false;
    XmlWriteInt(doc, "ID", ID);
    XmlWriteString(doc, "LocCaption", LocCaption);
    XmlWriteString(doc, "Variable", Variable);
    XmlWriteInt(doc, "Enabled", Enabled);
    XmlWriteInt(doc, "Visible", Visible);
    XmlWriteInt(doc, "Checked", Checked);
    doc.LeaveElement();
    return true;
}
