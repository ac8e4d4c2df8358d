/*
 * Shows the user's filter list as report rows and edits that list directly, with no working copy
 * of its own. Undoing is therefore left to the edit bracket, which saves the list and copies it
 * before the page runs, then reloads or restores it on Cancel.
 */
#include "shell/FilterListModel.h"

#include "shell/FileListFilterTexts.h"

#include <memory>

// Without a list the adapter works on the empty m_none, which must stay declared ahead of
// m_adapter because members are built in declaration order.
CFilterListModel::CFilterListModel(CFilterList* list)
    : m_list(list), m_adapter(list ? list->Filters : m_none) {
    ItemList = &m_adapter;
    ColumnNames = {"Name", "Property", "Rule", "Criteria"};
    ProfileSection = kProfileSection;
}

std::string CFilterListModel::GetItemText(CArchivable* object, int, const std::string& heading) {
    auto* filter = dynamic_cast<CKLNFilesFilter*>(object);
    return filter ? GetFilterListItemText(*filter, heading) : std::string();
}

void CFilterListModel::OnListChanged() {
    if (onListChanged) onListChanged();
}

void CFilterListModel::OnItemDoubleClicked(int row, CArchivable* object) {
    if (onItemDoubleClicked) onItemDoubleClicked(row, object);
}

CKLNFilesFilter* CFilterListModel::FilterAt(int row) const {
    return dynamic_cast<CKLNFilesFilter*>(Rows().GetItemData(row));
}

CFilterListModel::Buttons CFilterListModel::GetButtons() const {
    Buttons b;
    const int selected = Rows().GetSelectedCount();
    b.edit = selected == 1;
    b.remove = selected >= 1;
    return b;
}

int CFilterListModel::AddFilter(const CKLNFilesFilter& values) {
    if (!m_list) return -1;
    m_list->Filters.push_back(std::make_unique<CKLNFilesFilter>(values));
    // The count before the insert is the new row's index: with 3 rows the filter lands in row 3.
    const int row = Rows().GetCount();
    InsertItemRow(m_list->Filters.back().get(), row);
    return row;
}

CKLNFilesFilter* CFilterListModel::GetEditTarget() const { return dynamic_cast<CKLNFilesFilter*>(GetSingleSelection()); }

int CFilterListModel::GetEditRow() const {
    // A focused row that is not selected is passed over.
    for (int row : Rows().GetSelectedRows())
        if (Rows().IsFocused(row)) return row;
    return Rows().GetFirstSelected();
}

// ---------------------------------------------------------------- the sheet's bracket

CFilterListEdit::CFilterListEdit(CFilterList& list, const std::string& fallbackFile) : m_list(list) {
    // Copies by value, so later edits in the list cannot reach the copy.
    for (const auto& f : list.Filters)
        if (f) m_copy.push_back(*f);
    if (m_list.FileName.empty()) m_list.FileName = fallbackFile;
    m_saved = m_list.SaveToFile() != 0;
}

bool CFilterListEdit::Commit() { return m_list.SaveToFile() != 0; }

void CFilterListEdit::Cancel() {
    // The file is trusted only if the first save worked; otherwise it may not hold the list as it
    // was at the start.
    if (m_saved && m_list.LoadFromFile(m_list.FileName)) return;
    m_list.RemoveAll();
    for (const CKLNFilesFilter& f : m_copy) m_list.Filters.push_back(std::make_unique<CKLNFilesFilter>(f));
}
