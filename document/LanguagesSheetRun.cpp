/*
 * Commits or undoes an edit of the languages; the list joins the snapshot before Take, and screens
 * synchronise before the commit.
 */
#include "document/LanguagesSheetRun.h"

#include "document/DesignDoc.h"

CLanguagesSheetRun::CLanguagesSheetRun(CDesignDoc& doc) : m_doc(doc), m_list(doc.ProjectLanguages) {
    m_snapshot.AddList(m_list);
    m_snapshot.Take();
}

void CLanguagesSheetRun::Ok() {
    m_doc.SyncScreenLanguages();
    CommitSheetChanges(m_doc);
}

bool CLanguagesSheetRun::Cancel() { return m_snapshot.Restore(); }
