/*
 * Copies one version row and moves its four fields to and from XML and a binary archive. ReadXml
 * and WriteXml pair field for field, and both leave the element they entered, so the caller's
 * position in the document ends at the parent level again.
 */
#include "settings/VersionListObject.h"

#include "core/Archive.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"

IMPLEMENT_SERIAL(CVersionListObject, CArchivable, VERSIONABLE_SCHEMA | 1)

CVersionListObject& CVersionListObject::operator=(const CVersionListObject& other) {
    if (this != &other) {
        VersionName = other.VersionName;
        BaseDirectory = other.BaseDirectory;
        KeyFile = other.KeyFile;
        Recursive = other.Recursive;
    }
    return *this;
}

bool CVersionListObject::ReadXml(CXmlDocument& doc) {
    if (doc.GetChildElementName() != kElementName && !doc.FindChildElement(kElementName)) return false;
    if (!doc.EnterElement()) return false;
    XmlReadString(doc, "VersionName", &VersionName);
    XmlReadString(doc, "BaseDirectory", &BaseDirectory);
    XmlReadString(doc, "KeyFile", &KeyFile);
    XmlReadDword(doc, "Recursive", &Recursive);
    doc.LeaveElement();
    return true;
}

bool CVersionListObject::WriteXml(CXmlDocument& doc) const {
    if (!doc.AddElement(kElementName, nullptr, false, true) || !doc.EnterElement()) return false;
    XmlWriteString(doc, "VersionName", VersionName);
    XmlWriteString(doc, "BaseDirectory", BaseDirectory);
    XmlWriteString(doc, "KeyFile", KeyFile);
    XmlWriteDword(doc, "Recursive", Recursive);
    doc.LeaveElement();
    return true;
}

void CVersionListObject::Serialize(CArchive& ar) {
    // The same calls serve loading and storing, so their order is the record layout: the version
    // comes first, then the texts, then the DWORD.
    ar.Version();
    ar.Text(VersionName);
    ar.Text(BaseDirectory);
    ar.Text(KeyFile);
    ar.Dword(Recursive);
}
