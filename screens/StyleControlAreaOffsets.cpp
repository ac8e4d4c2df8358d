/*
 * Stores one set of margins as untagged values in an archive and as named children in XML.
 */
#include "screens/StyleControlAreaOffsets.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "screens/ScreenXml.h"

IMPLEMENT_SERIAL(CStyleControlAreaOffsets, CArchivable, VERSIONABLE_SCHEMA | 1)

void CStyleControlAreaOffsets::Serialize(CArchive& ar) {
    // The order of these calls is the archive format; moving one would put values from existing
    // archives into the wrong fields.
    ar.Version();
    ar.Dword(TP);
    ar.Dword(L);
    ar.Dword(T);
    ar.Dword(R);
    ar.Dword(B);
}

bool CStyleControlAreaOffsets::ReadXml(CXmlDocument& doc) {
    // Checking the current child first lets a caller loop over several CAOff siblings; searching
    // from the start would find the first one each time.
    if (doc.GetChildElementName() != "CAOff" && !FindChildFromFirst(doc, "CAOff")) return false;
    if (!doc.EnterElement()) return false;
    XmlReadInt(doc, "TP", &TP);
    XmlReadInt(doc, "L", &L);
    XmlReadInt(doc, "T", &T);
    XmlReadInt(doc, "R", &R);
    XmlReadInt(doc, "B", &B);
    doc.LeaveElement();
    return true;
}

bool CStyleControlAreaOffsets::WriteXml(CXmlDocument& doc) const {
    if (!AddChildAndEnter(doc, "CAOff")) return false;
    XmlWriteInt(doc, "TP", TP);
    XmlWriteInt(doc, "L", L);
    XmlWriteInt(doc, "T", T);
    XmlWriteInt(doc, "R", R);
    XmlWriteInt(doc, "B", B);
    doc.LeaveElement();
    return true;
}
