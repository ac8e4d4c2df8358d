/*
 * Holds the reordering of a project's versions as a list of borrowed pointers in display order,
 * apart from the project's own list. Moves swap pointers and set a changed flag; only Apply
 * touches the owning list, and it moves the version objects without copying them. Committing then
 * rebuilds the views and records the change, in that order and only if something moved.
 */
#include "document/OrganizeVersionsModel.h"

#include "document/DesignDoc.h"
#include "document/SheetTransaction.h"

#include <algorithm>

void COrganizeVersionsModel::Open(const std::vector<std::unique_ptr<CPatchVersion>>& versions, bool newestFirst,
                                  const std::string& selectionName) {
    // The entries do not own the versions, so they hold only as long as the document keeps those
    // objects.
    m_entries.clear();
    m_newestFirst = newestFirst;
    m_changed = false;
    for (const auto& v : versions)
        if (v) m_entries.push_back(v.get());
    if (newestFirst) std::reverse(m_entries.begin(), m_entries.end());
    m_selection = m_entries.empty() ? -1 : 0;
    if (selectionName != kNoSelection) {
        // The first entry with this name wins; without a match the first entry stays selected.
        for (int i = 0; i < GetCount(); ++i) {
            if (m_entries[i]->VersionName == selectionName) {
                m_selection = i;
                break;
            }
        }
    }
}

CPatchVersion* COrganizeVersionsModel::GetEntry(int index) const {
    return (index >= 0 && index < GetCount()) ? m_entries[index] : nullptr;
}

std::string COrganizeVersionsModel::GetEntryText(int index) const {
    const CPatchVersion* v = GetEntry(index);
    return v ? v->VersionName : std::string();
}

bool COrganizeVersionsModel::MoveUp() {
    if (!CanMoveUp()) return false;
    std::swap(m_entries[m_selection], m_entries[m_selection - 1]);
    --m_selection;
    m_changed = true;
    return true;
}

bool COrganizeVersionsModel::MoveDown() {
    // CanMoveDown is not used here because it refuses the last entry, which must still set the
    // changed flag.
    if (m_selection < 0 || m_selection >= GetCount()) return false;
    if (m_selection < GetCount() - 1) {
        std::swap(m_entries[m_selection], m_entries[m_selection + 1]);
        ++m_selection;
    }
    m_changed = true;
    return true;
}

bool COrganizeVersionsModel::Apply(std::vector<std::unique_ptr<CPatchVersion>>& versions) const {
    if (!m_changed) return false;
    // Take the versions out of the list without deleting them.
    std::vector<std::unique_ptr<CPatchVersion>> owned;
    owned.reserve(versions.size());
    for (auto& v : versions) owned.push_back(std::move(v));
    versions.clear();
    // A taken version leaves a null slot behind, so it cannot be taken twice and the final loop
    // sees only what is left over.
    auto take = [&owned](CPatchVersion* version) -> std::unique_ptr<CPatchVersion> {
        for (auto& p : owned)
            if (p.get() == version) return std::move(p);
        return nullptr;
    };
    for (CPatchVersion* entry : m_entries) {
        std::unique_ptr<CPatchVersion> v = take(entry);
        if (!v) continue;
        // Shown newest first as C, B, A, the inserts at the head give C, then B C, then A B C,
        // which is the project's oldest-first order.
        if (m_newestFirst) versions.insert(versions.begin(), std::move(v));
        else versions.push_back(std::move(v));
    }
    // A version the dialog did not show (none, unless the list changed under
    // it) keeps its place at the end rather than being lost.
    for (auto& p : owned)
        if (p) versions.push_back(std::move(p));
    return true;
}

void OpenOrganizeVersions(COrganizeVersionsModel& model, const CDesignDoc& doc, const std::string& currentVersion) {
    // An empty name is replaced by the marker, so Open skips the search and selects the first
    // entry.
    model.Open(doc.Versions, doc.Preferences.VersionOrder != 0,
               currentVersion.empty() ? std::string(COrganizeVersionsModel::kNoSelection) : currentVersion);
}

bool CommitOrganizeVersions(CDesignDoc& doc, const COrganizeVersionsModel& model) {
    if (!model.Apply(doc.Versions)) return false;
    if (IDocumentHost* host = doc.GetHost()) host->RefreshViews(true, false);
    CommitSheetChanges(doc);
    return true;
}
