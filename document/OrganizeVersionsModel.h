#pragma once
// The Organize Versions dialog without its window: the versions as the
// version tabs show them (newest first when the version order says so), the
// selection, the moves and the rewrite of the project's version list on OK.

#include "project/PatchVersion.h"

#include <memory>
#include <string>
#include <vector>

class CDesignDoc;

class COrganizeVersionsModel {
public:
    static constexpr const char* kNoSelection = "__NONE__";

    // Fills the entries from versions (from the last when newestFirst) and
    // selects the entry named selectionName exactly, else the first one.
    void Open(const std::vector<std::unique_ptr<CPatchVersion>>& versions, bool newestFirst,
              const std::string& selectionName);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    CPatchVersion* GetEntry(int index) const;
    std::string GetEntryText(int index) const;
    int GetSelection() const { return m_selection; }
    void Select(int index) { m_selection = (index >= 0 && index < GetCount()) ? index : -1; }

    bool CanMoveUp() const { return m_selection > 0; }
    bool CanMoveDown() const { return m_selection >= 0 && m_selection < GetCount() - 1; }
    // One place up; nothing for the first entry or without a selection.
    bool MoveUp();
    // One place down; the last entry is put back at the end, which counts as
    // a change. Nothing without a selection.
    bool MoveDown();
    bool IsChanged() const { return m_changed; }

    // OK: when something moved, the project's list is rebuilt from the
    // entries, each added at its head (newestFirst) or at its tail, so the
    // project order and the shown order agree. The versions themselves are
    // kept. False when nothing moved (nothing done).
    bool Apply(std::vector<std::unique_ptr<CPatchVersion>>& versions) const;

private:
    std::vector<CPatchVersion*> m_entries;
    int m_selection = -1;
    bool m_newestFirst = false;
    bool m_changed = false;
};

// The dialog's run over the document: opened on the document's versions in
// the order of its VersionOrder preference; after OK with a change the
// project's list is rewritten, the version tabs rebuilt without re-reading
// files and the change committed as one undo step. False when nothing moved.
void OpenOrganizeVersions(COrganizeVersionsModel& model, const CDesignDoc& doc, const std::string& currentVersion);
bool CommitOrganizeVersions(CDesignDoc& doc, const COrganizeVersionsModel& model);
