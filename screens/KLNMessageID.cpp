/*
 * Stores a message's ID and text in an archive and finds messages by a linear, case-sensitive
 * search that skips null entries.
 */
#include "screens/KLNMessageID.h"

#include "core/Archive.h"

IMPLEMENT_SERIAL(CKLNMessageID, CArchivable, VERSIONABLE_SCHEMA | 1)

void CKLNMessageID::Serialize(CArchive& ar) {
    ar.Version();
    ar.Text(ID);
    ar.Text(Text);
}

CKLNMessageID* FindMessageById(const CKLNMessageList& list, const std::string& id) {
    for (const auto& m : list)
        if (m && m->ID == id) return m.get();
    return nullptr;
}
