/*
 * Brackets one editing session: construction loads the values and takes the snapshot before
 * anything is edited, then either Ok stores and commits or Cancel restores.
 */
#include "builder/BuildSettingsRun.h"

#include "core/Archive.h"
#include "document/DesignDoc.h"
#include "document/DocumentHost.h"

CBuildSettingsRun::CBuildSettingsRun(CDesignDoc& doc) : m_doc(doc) {
    Optimizations.LoadFrom(doc.ProjectData);
    Current = doc.SelectedBuildConfig.empty() ? nullptr : doc.BuildConfigs.FindByName(doc.SelectedBuildConfig);
    if (!Current && !doc.BuildConfigs.Configs.empty()) Current = doc.BuildConfigs.Configs.front().get();
    m_snapshot.AddPart([&list = doc.BuildConfigs](CArchive& ar) { list.Serialize(ar); },
                       [&list = doc.BuildConfigs] { list.RemoveAll(); });
    m_snapshot.Take();
    doc.BuildConfigTransactions.Clear();
}

void CBuildSettingsRun::Ok() {
    Optimizations.StoreInto(m_doc.ProjectData);
    if (Current) m_doc.SelectedBuildConfig = Current->Name;
    m_doc.BuildConfigTransactions.Commit(m_doc);
    if (IDocumentHost* host = m_doc.GetHost()) host->RefreshViews(false, true);
    CommitSheetChanges(m_doc);
}

bool CBuildSettingsRun::Cancel() {
    // Dropped first because restoring empties the list that owns the configuration; the old
    // pointer would dangle. Callers must choose a current one again.
    Current = nullptr;
    return m_snapshot.Restore();
}
