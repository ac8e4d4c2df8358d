#pragma once
// One run of the Languages sheet over the document: the project's language
// list is archived before the sheet opens; OK brings every screen (before,
// while and after patching) in line with the list and commits; Cancel puts
// the list back exactly as it was.

#include "controls/ObjectListAdapter.h"
#include "document/SheetTransaction.h"
#include "screens/KLNLanguageMap.h"

class CDesignDoc;

class CLanguagesSheetRun {
public:
    // Archives the document's language list.
    explicit CLanguagesSheetRun(CDesignDoc& doc);

    // Screens synchronised, then the commit rule.
    void Ok();
    // The list's languages deleted and read back; false when the archive did
    // not read back (the list is then what could be read).
    bool Cancel();

private:
    CDesignDoc& m_doc;
    CObjectListAdapter<CKLNLanguageMap> m_list;
    CSheetCancelSnapshot m_snapshot;
};
