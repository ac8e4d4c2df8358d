#pragma once
// One showing of the Screens sheet: before it is shown, the screens before
// patching, the screens after patching and the during-patching data are
// archived together; Cancel deletes them and reads all three back, so every
// change made in any page (nested sheets included) is undone; OK takes the
// document's undo snapshot and marks it modified.

#include "document/SheetTransaction.h"

class CDesignDoc;

class CScreensSheetSession {
public:
    explicit CScreensSheetSession(CDesignDoc& doc);
    // Archives the three groups, then gives every screen the project theme;
    // false when they could not be written.
    bool Begin();
    void Ok();
    // False when nothing was taken or the groups did not read back.
    bool Cancel();

private:
    CDesignDoc& m_doc;
    CSheetCancelSnapshot m_snapshot;
};
