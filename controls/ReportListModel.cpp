/*
 * Keeps the rows of a report-style list in step with the object list behind it. InitColumns
 * settles the column widths from the settings store and then fills the rows from ItemList. Cell
 * text is not stored: it is asked for through GetItemText from the row's object and shortened on
 * the way out. Deleting and moving act on both the rows and ItemList, because the rows point to
 * objects of that list.
 */
#include "controls/ReportListModel.h"

#include "controls/ListHelpers.h"
#include "core/SettingsStore.h"

CReportListModel::CReportListModel() { SetMaxDepth(kDefaultMaxDepth); }
CReportListModel::~CReportListModel() = default;

void CReportListModel::SerializeSnapshot(CArchive& ar) {
    if (ItemList) ItemList->Serialize(ar);
}

void CReportListModel::ClearBeforeRestore() {
    // The rows go first, as they hold pointers to the objects that Clear takes out of the list.
    m_rows.DeleteAll();
    if (ItemList) ItemList->Clear();
}

CSettingsStore& CReportListModel::Store() const { return m_store ? *m_store : GetSettingsStore(); }

bool CReportListModel::InitColumns() {
    // ColumnNames must be filled before the first call, since later calls return here without
    // building columns.
    if (m_columnsInitialised) return true;
    m_columnsInitialised = true;
    if (ColumnNames.empty()) return false;
    // Missing widths become 0, which the loop turns into the default; surplus ones are cut off.
    ColumnWidths.resize(ColumnNames.size(), 0);
    m_insertedWidths.clear();
    for (size_t i = 0; i < ColumnNames.size(); ++i) {
        int width = ColumnWidths[i] < 1 ? kDefaultColumnWidth : ColumnWidths[i];
        if (!ProfileSection.empty()) {
            // The width from above is only the fallback: a stored width of 120 wins over a
            // ColumnWidths entry of 80.
            width = Store().GetProfileInt(ProfileSection, ColumnNames[i], width);
            if (width < 1) width = kDefaultColumnWidth;  // a damaged stored width
        }
        m_insertedWidths.push_back(width);
    }
    // SaveColumnWidths writes at most this many columns, so it stores nothing before the columns
    // are set up.
    m_columnCount = static_cast<int32_t>(m_insertedWidths.size());
    RebuildItems();
    return true;
}

std::string CReportListModel::GetItemText(CArchivable*, int, const std::string&) { return {}; }
void CReportListModel::OnListChanged() {}
void CReportListModel::OnItemDoubleClicked(int, CArchivable*) {}

std::string CReportListModel::FormatCellText(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the pair CR LF turns into one space; a lone CR or LF stays in the text.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else {
            out += text[i];
        }
    }
    // Characters are UTF-8 sequences: count lead bytes.
    size_t chars = 0, cut = std::string::npos;
    for (size_t i = 0; i < out.size(); ++i) {
        if ((static_cast<unsigned char>(out[i]) & 0xC0) == 0x80) continue;
        // Remembers where the first character that must give way to the dots begins. With a limit
        // of 10, a text of 12 characters keeps 7 and gets three dots. Cutting at a lead byte keeps
        // UTF-8 sequences whole.
        if (chars == kMaxCellText - 3) cut = i;
        ++chars;
    }
    // A text of exactly the limit stays uncut. Beyond the limit, cut has surely been set by the
    // loop.
    if (chars > kMaxCellText) {
        out.resize(cut);
        out += "...";
    }
    return out;
}

std::string CReportListModel::GetCellText(int row, int column) {
    CArchivable* object = m_rows.GetItemData(row);
    if (!object) return {};
    const std::string heading =
        column >= 0 && static_cast<size_t>(column) < ColumnNames.size() ? ColumnNames[column] : std::string();
    // A column without a name still reaches GetItemText, with its number and an empty heading.
    return FormatCellText(GetItemText(object, column, heading));
}

void CReportListModel::RebuildItems() {
    if (!ItemList) return;
    ListCtrlRefill(m_rows, *ItemList);
}

void CReportListModel::InsertItemRow(CArchivable* object, int row) {
    if (object) m_rows.InsertRow(row, object);
}

CArchivable* CReportListModel::GetSingleSelection() const {
    if (m_rows.GetSelectedCount() != 1) return nullptr;
    return m_rows.GetItemData(m_rows.GetFirstSelected());
}

CArchivable* CReportListModel::DeleteItemObject(CArchivable* object) {
    if (ItemList && object) ItemList->RemoveObject(object);
    // The result is null in every case, so a caller can assign it back to the pointer it passed
    // in.
    return nullptr;
}

int CReportListModel::DeleteSelectedItems() {
    int first = m_rows.GetFirstSelected();
    int count = 0;
    if (first < 0) {
        first = 0;
    } else {
        // The first selected row is looked up again after each deletion because later rows move
        // up. With rows 1 and 3 selected, row 1 goes, the old row 3 is now row 2 and goes next.
        for (int row = first; row >= 0; row = m_rows.GetFirstSelected()) {
            DeleteItemObject(m_rows.GetItemData(row));
            m_rows.DeleteRow(row);
            ++count;
        }
    }
    // The selection lands where the first deleted row was, or on the last row if that place is
    // gone. An empty list gives -1 and selects nothing; with nothing selected beforehand, row 0 is
    // taken and the count is 0.
    if (first > m_rows.GetCount() - 1) first = m_rows.GetCount() - 1;
    if (first >= 0) m_rows.SelectAndFocus(first);
    return count;
}

bool CReportListModel::MoveSelectedItemUp() { return ItemList && ListCtrlMoveSelectionUp(m_rows, *ItemList) == 1; }
bool CReportListModel::MoveSelectedItemDown() {
    return ItemList && ListCtrlMoveSelectionDown(m_rows, *ItemList) == 1;
}

void CReportListModel::DeselectAll() { ListCtrlDeselectAll(m_rows); }

void CReportListModel::SelectAll() {
    for (int i = 0; i < m_rows.GetCount(); ++i) m_rows.SetSelected(i, true);
}

// Focus alone is not enough: unless the focused row is also selected, the index is the row count,
// which appends at the end.
int CReportListModel::GetInsertIndex() const {
    for (int i = 0; i < m_rows.GetCount(); ++i)
        if (m_rows.IsFocused(i) && m_rows.IsSelected(i)) return i;
    return m_rows.GetCount();
}

void CReportListModel::OnLeftDoubleClick() {
    if (m_rows.GetSelectedCount() == 1) {
        const int row = m_rows.GetFirstSelected();
        if (CArchivable* object = m_rows.GetItemData(row)) OnItemDoubleClicked(row, object);
    }
    // Runs after the item hook, and also when no single row was selected.
    OnListChanged();
}

void CReportListModel::SaveColumnWidths(const std::vector<int32_t>& currentWidths) {
    if (ProfileSection.empty()) return;
    for (int32_t i = 0; i < m_columnCount; ++i) {
        // Columns without a current width or a name are not written, so their stored widths stay
        // as they are.
        if (static_cast<size_t>(i) >= currentWidths.size() || static_cast<size_t>(i) >= ColumnNames.size()) break;
        Store().WriteProfileInt(ProfileSection, ColumnNames[i], currentWidths[i]);
    }
}
