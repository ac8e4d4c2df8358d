#pragma once
// The rows of a report-style list as the list models see them: each row's
// item data (the record it shows) and its selected and focused states, in
// row order. The window mirrors these rows; its texts come from the owner.
#include "core/RuntimeClass.h"

#include <cstddef>
#include <vector>

class CListRows {
public:
    struct Row {
        CArchivable* object = nullptr;
        bool selected = false;
        bool focused = false;
    };

    int GetCount() const { return static_cast<int>(m_rows.size()); }
    bool IsValid(int row) const { return row >= 0 && row < GetCount(); }
    // Index clamped to 0..count.
    int InsertRow(int index, CArchivable* object);
    void DeleteRow(int row);
    void DeleteAll() { m_rows.clear(); }
    CArchivable* GetItemData(int row) const { return IsValid(row) ? m_rows[row].object : nullptr; }
    void SetItemData(int row, CArchivable* object) { if (IsValid(row)) m_rows[row].object = object; }

    bool IsSelected(int row) const { return IsValid(row) && m_rows[row].selected; }
    bool IsFocused(int row) const { return IsValid(row) && m_rows[row].focused; }
    void SetSelected(int row, bool on) { if (IsValid(row)) m_rows[row].selected = on; }
    // Only one row has the focus.
    void SetFocused(int row, bool on);
    void SelectAndFocus(int row) { SetSelected(row, true); SetFocused(row, true); }
    int GetSelectedCount() const;
    int GetFirstSelected() const;  // -1 when none
    std::vector<int> GetSelectedRows() const;
    // The row last scrolled into view (-1 before any).
    void EnsureVisible(int row) { if (IsValid(row)) m_lastEnsuredVisible = row; }
    int GetLastEnsuredVisible() const { return m_lastEnsuredVisible; }

private:
    std::vector<Row> m_rows;
    int m_lastEnsuredVisible = -1;
};
