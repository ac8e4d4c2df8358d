/*
 * Holds the description of one language and moves it between objects, archives and XML. The free
 * functions take general archivable pointers and check the real type themselves, so a null or
 * foreign object yields false. Name and Primary are required when reading XML; the other fields
 * are optional.
 */
#include "screens/KLNLanguageMap.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "screens/ScreenXml.h"

#include <algorithm>

IMPLEMENT_SERIAL(CKLNLanguageMap, CArchivable, VERSIONABLE_SCHEMA | 1)

CKLNLanguageMap::CKLNLanguageMap(const CKLNLanguageMap& other) : CArchivable() { *this = other; }

// HasMsgFile stays as the target has it. A copy-constructed object thus starts with 0 and, even
// with a copied MsgFile, WriteXml leaves that element out until the flag is set.
CKLNLanguageMap& CKLNLanguageMap::operator=(const CKLNLanguageMap& other) {
    if (this == &other) return *this;
    Name = other.Name;
    Primary = other.Primary;
    Secondary = other.Secondary;
    RTL = other.RTL;
    MsgFile = other.MsgFile;
    Default = other.Default;
    return *this;
}

void CKLNLanguageMap::Serialize(CArchive& ar) {
    ar.Version();
    ar.Text(Name);
    ar.Text(MsgFile);
    ar.Dword(HasMsgFile);
    ar.Dword(RTL);
    ar.Dword(Default);
    ar.Dword(Primary);
    if (ar.IsStoring()) {
        ar.WriteCount(Secondary.size());
        if (!Secondary.empty()) ar.WriteBytes(Secondary.data(), Secondary.size());
    } else {
        // A count of zero or a failed archive leaves the list empty, and a failed read of the
        // bytes clears it again, so no half-read identifiers remain.
        Secondary.clear();
        uint32_t n = ar.ReadCount(1);
        if (n && ar.IsOk()) {
            Secondary.resize(n);
            if (!ar.ReadBytes(Secondary.data(), n)) Secondary.clear();
        }
    }
}

bool CKLNLanguageMap::ReadXml(CXmlDocument& doc) {
    bool entered = false;
    if (!EnterOrStayOn(doc, "Language", entered)) return false;
    auto done = [&](bool ok) {
        // Leaving also after a failure, so that a list reader can go on
        // with the next entry.
        if (entered) doc.LeaveElement();
        return ok;
    };
    if (!XmlReadString(doc, "Name", &Name)) return done(false);
    // The flag is only ever raised here, and only for a non-empty path; a missing or empty element
    // leaves it as it was.
    if (XmlReadString(doc, "MsgFile", &MsgFile) && !MsgFile.empty()) HasMsgFile = 1;
    XmlReadInt(doc, "RTL", &RTL);
    XmlReadInt(doc, "Default", &Default);
    if (!XmlReadInt(doc, "Primary", &Primary)) return done(false);
    // Cleared before the search, so an element without Secondary gives an empty list rather than
    // the previous identifiers.
    Secondary.clear();
    if (FindChildFromFirst(doc, "Secondary") && doc.EnterElement()) {
        while (doc.FindChildElement("ID")) Secondary.push_back(static_cast<uint8_t>(ChildTextAsInt(doc)));
        doc.LeaveElement();
    }
    return done(true);
}

bool CKLNLanguageMap::WriteXml(CXmlDocument& doc) const {
    if (!AddChildAndEnter(doc, "Language")) return false;
    XmlWriteString(doc, "Name", Name);
    if (HasMsgFile) XmlWriteString(doc, "MsgFile", MsgFile);
    if (RTL) XmlWriteInt(doc, "RTL", RTL);
    XmlWriteInt(doc, "Default", Default);
    XmlWriteInt(doc, "Primary", Primary);
    if (AddChildAndEnter(doc, "Secondary")) {
        for (uint8_t id : Secondary) XmlWriteInt(doc, "ID", id);
        doc.LeaveElement();
    }
    doc.LeaveElement();
    return true;
}

bool CopyLanguageMap(const CArchivable* source, CArchivable* target) {
    auto* s = dynamic_cast<const CKLNLanguageMap*>(source);
    auto* t = dynamic_cast<CKLNLanguageMap*>(target);
    if (!s || !t) return false;
    *t = *s;
    return true;
}

// An empty sub is within every set, since there is no byte to miss.
bool SecondaryIdsWithin(const std::vector<uint8_t>& sub, const std::vector<uint8_t>& set) {
    return std::all_of(sub.begin(), sub.end(),
                       [&](uint8_t b) { return std::find(set.begin(), set.end(), b) != set.end(); });
}

// The test is one-sided. With equal Primary, a having {1} and b having {1, 2} match, but swapping
// the arguments gives false because 2 is missing from {1}. Argument order therefore matters to
// callers.
bool IsSameLanguage(const CArchivable* a, const CArchivable* b) {
    auto* la = dynamic_cast<const CKLNLanguageMap*>(a);
    auto* lb = dynamic_cast<const CKLNLanguageMap*>(b);
    if (!la || !lb) return false;
    return la->Primary == lb->Primary && SecondaryIdsWithin(la->Secondary, lb->Secondary);
}
