/*
 * Edits the selected rows of a version's list as one: their values are gathered into a set of
 * records, which are later written back row by row. Collect and Apply both walk the selection and
 * skip rows of the other kind, going by the folderReferences flag that Collect stores in the
 * records. ApplyBrowsedFolder fills in the folder and destination records between those two steps,
 * for Apply to write. The selection is read anew each time, so it must stay the same from Collect
 * to Apply for the records to fit the entries.
 */
#include "shell/MultiItemProperties.h"

#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "project/FolderPaths.h"

bool CMultiItemPropertiesModel::IsOfKind(const CSetupFileData& entry, bool folderReferences) const {
    return (entry.FldRef != 0) == folderReferences;
}

MultiSelectionKind CMultiItemPropertiesModel::Classify() const {
    bool files = false, references = false;
    for (int row : m_list.GetSelectedRows()) {
        const CSetupFileData* e = m_list.GetEntry(row);
        if (!e) continue;
        (e->FldRef ? references : files) = true;
        // No later row can change this answer, so the walk stops here.
        if (files && references) return MultiSelectionKind::Mixed;
    }
    if (files) return MultiSelectionKind::Files;
    if (references) return MultiSelectionKind::FolderReferences;
    return MultiSelectionKind::None;
}

MultiItemRecords CMultiItemPropertiesModel::Collect(bool folderReferences) const {
    MultiItemRecords r;
    r.folderReferences = folderReferences;
    // The records borrow the document's list by pointer and must not outlive the document.
    r.BuildConfigs.Configurations = &m_list.GetDocument().BuildConfigs;
    m_list.GetDocument().BuildDesignTimeConstants();
    for (int row : m_list.GetSelectedRows()) {
        const CSetupFileData* e = m_list.GetEntry(row);
        if (!e || !IsOfKind(*e, folderReferences)) continue;
        r.FileName.AddValue(e->FileName);
        r.LocalFolder.AddValue(e->Source);
        r.InstallTo.AddValue(e->Dest);
        if (folderReferences) {
            r.Recurse.AddValue(e->Recurse);
            // -1 means no entry was seen yet. Entries with 0, 0, 1 take the record to 0, 0 and
            // then 2, where it stays because a later 0 or 1 differs from it.
            if (r.MatchMode == -1)
                r.MatchMode = e->MatchMode;
            else if (r.MatchMode != e->MatchMode)
                r.MatchMode = 2;
        } else {
            r.Key.AddValue(e->Key);
            r.ForceInstall.AddValue(e->ForceInstall);
        }
        r.OperatingSystems.AddMask(e->OSCond);
        r.BuildConfigs.AddConfigSet(e->BuildConfigs);
        r.ScriptCondition.AddValue(e->RTCond);
    }
    return r;
}

void CMultiItemPropertiesModel::Apply(MultiItemRecords& r) {
    CDesignDoc& doc = m_list.GetDocument();
    std::vector<int> changed;
    std::vector<const CSetupFileData*> entries;
    for (int row : m_list.GetSelectedRows()) {
        CSetupFileData* e = m_list.GetEntry(row);
        if (!e || !IsOfKind(*e, r.folderReferences)) continue;
        r.FileName.Apply(e->FileName);
        r.LocalFolder.Apply(e->Source);
        // Joined only after both parts have their new values, or the path would keep the old
        // folder or name.
        e->FullName = e->Source + "\\" + e->FileName;
        r.InstallTo.Apply(e->Dest);
        if (r.folderReferences) {
            r.Recurse.GetState(e->Recurse);
            // A mixed 2 leaves each entry its own mode.
            if (r.MatchMode == 0 || r.MatchMode == 1) e->MatchMode = static_cast<uint8_t>(r.MatchMode);
        } else {
            r.Key.GetState(e->Key);
            r.ForceInstall.GetState(e->ForceInstall);
            e->Ext = GetFileExtensionLower(e->FileName);
        }
        r.OperatingSystems.ApplyTo(e->OSCond);
        r.BuildConfigs.ApplyTo(e->BuildConfigs);
        r.ScriptCondition.Apply(e->RTCond);
        changed.push_back(row);
        entries.push_back(e);
    }
    // Each entry is read again from disk once all are changed.
    m_list.RefreshRows(changed);
    doc.SetModifiedFlag(true);
    doc.CheckpointEntries(entries);
}

std::string CMultiItemPropertiesModel::BrowseStartFolder(const MultiItemRecords& records) const {
    // ApplyBrowsedFolder sets mode 1, so a second Browse starts at the folder picked before.
    if (records.LocalFolder.Mode == 1) return records.LocalFolder.Text;
    return m_list.GetVersionBaseDir();
}

void CMultiItemPropertiesModel::ApplyBrowsedFolder(MultiItemRecords& r, const std::string& folder) {
    r.LocalFolder.Mode = 1;
    r.LocalFolder.Text = folder;
    std::string dest;
    if (!r.folderReferences && !r.FileName.OriginalValues.empty()) {
        // The groups are asked as the list is now, and the name the question
        // adds to them is not kept (it would later pass for a listed file).
        std::string rtSource;
        m_list.RebuildGroups();
        m_list.GetDefaultsForNewFile(folder + "\\" + r.FileName.OriginalValues.front(), dest, rtSource);
        m_list.RebuildGroups();
    }
    // The local folder has already changed here; the lock holds back only the install-to record.
    if (m_destinationLock) return;
    CDesignDoc& doc = m_list.GetDocument();
    if (dest.empty()) dest = DefaultFolderDestination(doc, folder, m_list.GetVersionBaseDir());
    r.InstallTo.Mode = 1;
    r.InstallTo.Text = dest;
}
