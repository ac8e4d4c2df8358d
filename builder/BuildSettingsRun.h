#pragma once
// One run of the Build Settings sheet over the document, without its
// windows: what goes in before the sheet opens (the Optimizations values,
// the current configuration, a snapshot of the configuration list, a clear
// rename and deletion log) and what OK and Cancel do with it.

#include "builder/BuildSettingsPageData.h"
#include "document/SheetTransaction.h"

class CBuildConfig;
class CDesignDoc;

class CBuildSettingsRun {
public:
    // The Optimizations values from the project settings; the current
    // configuration the one the document remembers (exact name), else the
    // first; the configuration list archived; the log cleared.
    explicit CBuildSettingsRun(CDesignDoc& doc);

    // The Optimizations values back into the project settings, the current
    // configuration's name remembered, the log committed over the
    // project's configuration sets, the views refreshed, then the commit
    // rule (undo snapshot, modified).
    void Ok();
    // The configuration list emptied and read back from the archive; the
    // log is left for the next run to clear. False when the archive did not
    // read back whole.
    bool Cancel();

    CDesignDoc& Document() { return m_doc; }

    // The configuration the configuration pages show; null when the
    // project has none.
    CBuildConfig* Current = nullptr;
    CBuildOptimizationsPageData Optimizations;

private:
    CDesignDoc& m_doc;
    CSheetCancelSnapshot m_snapshot;
};
