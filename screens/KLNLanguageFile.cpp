/*
 * Reads and writes one language's description together with its messages, as an archive, as a
 * KLN70Messages element or as a standalone messages file. ReadMessagesFile and ReadLanguagesBlock
 * both end in CKLNLanguageFile::ReadXml, which accepts the element either as the current one or as
 * a child. WriteLanguagesBlock is the counterpart that nests one such element per language.
 */
#include "screens/KLNLanguageFile.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "platform/Services.h"
#include "platform/HostFile.h"
#include "screens/ScreenXml.h"

IMPLEMENT_SERIAL(CKLNLanguageFile, CArchivable, VERSIONABLE_SCHEMA | 1)

void CKLNLanguageFile::Serialize(CArchive& ar) {
    ar.Version();
    Language.Serialize(ar);
    // Loading replaces the messages, so old ones must go before the list is read.
    if (ar.IsLoading()) Messages.clear();
    ar.ObjectList(Messages);
}

bool CKLNLanguageFile::ReadXml(CXmlDocument& doc) {
    bool entered = false;
    if (!EnterOrStayOn(doc, "KLN70Messages", entered)) return false;
    // Every exit goes through here, so the element is left exactly when this call entered it and
    // the caller's position is kept.
    auto done = [&](bool ok) {
        if (entered) doc.LeaveElement();
        return ok;
    };
    if (!FindChildFromFirst(doc, "Language")) return done(false);
    Language.ReadXml(doc);
    if (!FindChildFromFirst(doc, "Messages")) return done(false);
    // The old messages are dropped only once a Messages element is found. A failure before this
    // keeps them, though Language may already have been read.
    Messages.clear();
    if (doc.EnterElement()) {
        while (doc.FindChildElement(nullptr))
            Messages.push_back(std::make_unique<CKLNMessageID>(doc.GetChildElementName(), doc.GetChildText()));
        doc.LeaveElement();
    }
    return done(true);
}

bool CKLNLanguageFile::WriteXml(CXmlDocument& doc, bool atCurrentLevel) const {
    if (atCurrentLevel) {
        if (!doc.AddElement("KLN70Messages", nullptr, false, false)) return false;
    } else if (!AddChildAndEnter(doc, "KLN70Messages")) {
        return false;
    }
    Language.WriteXml(doc);
    if (AddChildAndEnter(doc, "Messages")) {
        for (const auto& m : Messages) {
            if (!m) continue;
            if (!IsValidXmlElementName(m->ID)) {
                qv::platform::Warn("Message ID \"" + m->ID + "\" of language \"" + Language.Name +
                                   "\" is not a valid element name; the message is not written.");
                continue;
            }
            XmlWriteString(doc, m->ID, m->Text);
        }
        doc.LeaveElement();
    }
    // The element is left only when it was added as a child; at the current level it stays current
    // for the caller.
    if (!atCurrentLevel) doc.LeaveElement();
    return true;
}

bool ReadMessagesFile(const std::string& path, CKLNLanguageFile* file) {
    if (!file || !qv::platform::PathExists(path)) return false;
    CXmlDocument doc;
    if (!doc.LoadFile(path)) return false;
    if (!doc.FindElement("KLN70Messages")) return false;
    return file->ReadXml(doc);
}

void WriteLanguagesBlock(CXmlDocument& doc, const CKLNLanguageFileList& list) {
    if (!AddChildAndEnter(doc, "Languages")) return;
    for (const auto& f : list)
        if (f) f->WriteXml(doc, false);
    doc.LeaveElement();
}

void ReadLanguagesBlock(CXmlDocument& doc, CKLNLanguageFileList& list) {
    if (!FindChildFromFirst(doc, "Languages") || !doc.EnterElement()) return;
    // ReadXml enters and leaves the child found here, so the next search carries on behind it,
    // even after an entry that failed.
    while (doc.FindChildElement("KLN70Messages")) {
        auto f = std::make_unique<CKLNLanguageFile>();
        if (f->ReadXml(doc)) list.push_back(std::move(f));
    }
    doc.LeaveElement();
}
