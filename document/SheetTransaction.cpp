/*
 * A sheet's edits end in one of two ways here: CommitSheetChanges records them in the document, or
 * CSheetCancelSnapshot undoes them from a memory archive. One serialize callback per part serves
 * both directions and must tell storing from loading by the archive it is handed. Parts have to be
 * added before Take, and the set must stay the same until Restore, since the archive carries no
 * part markers of its own.
 */
#include "document/SheetTransaction.h"

#include "core/Archive.h"
#include "document/DesignDoc.h"

bool CommitSheetChanges(CDesignDoc& doc) {
    bool taken = false;
    if (!doc.IsSnapshotSuspended()) taken = doc.TakeSnapshot();
    doc.SetModifiedFlag(true);
    return taken;
}

void CSheetCancelSnapshot::AddList(IObjectList& list) {
    IObjectList* p = &list;
    AddPart([p](CArchive& ar) { p->Serialize(ar); }, [p]() { p->Clear(); });
}

void CSheetCancelSnapshot::AddPart(std::function<void(CArchive&)> serialize, std::function<void()> clear) {
    m_parts.push_back(Part{std::move(serialize), std::move(clear)});
}

bool CSheetCancelSnapshot::Take() {
    m_file = std::make_unique<CMemFile>(kGrowSize);
    m_taken = false;
    m_error.clear();
    CArchive ar(*m_file, CArchive::store, kArchiveBufferSize);
    for (Part& part : m_parts) {
        if (!ar.IsOk()) break;
        if (part.serialize) part.serialize(ar);
    }
    // The partial archive is dropped and m_taken stays false, so Restore returns before it deletes
    // a single object.
    if (!ar.Close()) {
        m_error = ar.GetErrorText();
        m_file.reset();
        return false;
    }
    m_taken = true;
    return true;
}

bool CSheetCancelSnapshot::Restore() {
    if (!m_taken || !m_file) return false;
    for (Part& part : m_parts)
        if (part.clear) part.clear();
    m_file->Seek(0, CFile::begin);
    CArchive ar(*m_file, CArchive::load, kArchiveBufferSize);
    for (Part& part : m_parts) {
        if (!ar.IsOk()) break;
        if (part.serialize) part.serialize(ar);
    }
    const bool ok = ar.Close();
    if (!ok) m_error = ar.GetErrorText();
    return ok;
}

const std::string& CSheetCancelSnapshot::GetBytes() const {
    static const std::string kNone;
    return m_file ? m_file->GetData() : kNone;
}
