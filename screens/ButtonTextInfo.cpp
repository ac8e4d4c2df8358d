/*
 * Loads and saves one button entry as an XML element or in an archive, where a single Serialize
 * names the fields for both directions, so their order is the format.
 */
#include "screens/ButtonTextInfo.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "screens/ScreenXml.h"

IMPLEMENT_SERIAL(CButtonTextInfo, CArchivable, VERSIONABLE_SCHEMA | 1)

void CButtonTextInfo::Serialize(CArchive& ar) {
    ar.Version();
    ar.Dword(ID);
    ar.Text(ButtonText);
    ar.Text(StaticText);
    ar.Dword(Enabled);
    ar.Dword(Visible);
}

bool CButtonTextInfo::ReadXml(CXmlDocument& doc) {
    // On another element, or with no current child, the fields keep their values, and true does
    // not tell that anything was read.
    if (doc.GetChildIndex() == 0 || doc.GetChildElementName() != "ButtonText") return true;
    if (!doc.EnterElement()) return true;
    XmlReadInt(doc, "ID", &ID);
    XmlReadString(doc, "ButtonText", &ButtonText);
    XmlReadString(doc, "StaticText", &StaticText);
    XmlReadInt(doc, "Enabled", &Enabled);
    XmlReadInt(doc, "Visible", &Visible);
    doc.LeaveElement();
    return true;
}

bool CButtonTextInfo::WriteXml(CXmlDocument& doc) const {
    // Nothing is written when the element cannot be added.
    if (!AddChildAndEnter(doc, "ButtonText")) return false;
    XmlWriteInt(doc, "ID", ID);
    XmlWriteString(doc, "ButtonText", ButtonText);
    XmlWriteString(doc, "StaticText", StaticText);
    XmlWriteInt(doc, "Enabled", Enabled);
    XmlWriteInt(doc, "Visible", Visible);
    doc.LeaveElement();
    return true;
}
