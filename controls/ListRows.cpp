/*
 * Keeps the rows in a plain vector, where a row's index is its position and its states move with
 * it when rows are inserted or deleted before it.
 */
#include "controls/ListRows.h"

int CListRows::InsertRow(int index, CArchivable* object) {
    // With three rows, index -1 becomes 0 and index 9 becomes 3, which appends. The new row is
    // neither selected nor focused.
    if (index < 0) index = 0;
    if (index > GetCount()) index = GetCount();
    Row row;
    row.object = object;
    m_rows.insert(m_rows.begin() + index, row);
    return index;
}

void CListRows::DeleteRow(int row) {
    if (IsValid(row)) m_rows.erase(m_rows.begin() + row);
}

void CListRows::SetFocused(int row, bool on) {
    if (!IsValid(row)) return;
    // Setting the focus clears it on all other rows first; clearing it affects this row alone.
    if (on)
        for (Row& r : m_rows) r.focused = false;
    m_rows[row].focused = on;
}

int CListRows::GetSelectedCount() const {
    int n = 0;
    for (const Row& r : m_rows) n += r.selected ? 1 : 0;
    return n;
}

int CListRows::GetFirstSelected() const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_rows[i].selected) return i;
    return -1;
}

std::vector<int> CListRows::GetSelectedRows() const {
    std::vector<int> out;
    for (int i = 0; i < GetCount(); ++i)
        if (m_rows[i].selected) out.push_back(i);
    return out;
}
