/*
 * Keeps a virtual list window and its row model in step. The rows hold the objects, selection and
 * focus, while the window holds what the user last clicked, so an edit first pulls the window's
 * state into the rows, then changes them, then pushes the result back. Cell texts are not stored
 * in the window: they are fetched through the row's object at each draw.
 */
#include "controls/ui/ObjectListCtrl.h"

#include "controls/ui/UiHelpers.h"

// Report and virtual are forced and the other view modes masked out, so a caller passing wxLC_LIST
// still gets a virtual report. Only a pointer to given rows is kept: they must outlive the
// window's use of them.
CObjectListCtrl::CObjectListCtrl(wxWindow* parent, wxWindowID id, CListRows* rows, const wxPoint& pos,
                                 const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size, (style | wxLC_REPORT | wxLC_VIRTUAL) & ~(wxLC_ICON | wxLC_SMALL_ICON | wxLC_LIST)),
      m_rows(rows ? rows : &m_ownRows) {}

wxWindow* CObjectListCtrl::GetRowsWindow() const {
    // The generic list draws its rows in a child window of its own.
    for (wxWindow* child : GetChildren())
        if (child->GetClassInfo() && wxString(child->GetClassInfo()->GetClassName()) == "wxListMainWindow")
            return child;
    // With no such child the list itself is returned, so callers never get null.
    return const_cast<CObjectListCtrl*>(this);
}

wxWindow* CObjectListCtrl::GetHeaderWindow() const {
    // The generic list's header is a child window of this name.
    for (wxWindow* child : GetChildren())
        if (child->GetName() == "wxlistctrlcolumntitles") return child;
    return const_cast<CObjectListCtrl*>(this);
}

void CObjectListCtrl::PullSelection() {
    CListRows& rows = *m_rows;
    const long count = GetItemCount();
    // The rows may already outnumber the window's items. With 5 rows and 3 items, rows 3 and 4 are
    // set unselected without asking the window about items it lacks.
    for (int i = 0; i < rows.GetCount(); ++i)
        rows.SetSelected(i, i < count && (GetItemState(i, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED));
    const long focused = GetFocusedRow();
    // With no focus in the window, focused is -1, matches no row and clears the focus of all.
    for (int i = 0; i < rows.GetCount(); ++i) rows.SetFocused(i, i == focused);
}

void CObjectListCtrl::PushRows() {
    CListRows& rows = *m_rows;
    Freeze();
    // The count goes first, since the states set below need their items to exist.
    if (GetItemCount() != rows.GetCount()) SetItemCount(rows.GetCount());
    // Item -1 means all items: the old selection is wiped before the rows' own is set.
    if (rows.GetCount() > 0) SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    int focused = -1;
    for (int i = 0; i < rows.GetCount(); ++i) {
        if (rows.IsSelected(i)) SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        if (rows.IsFocused(i)) focused = i;
    }
    // Without a focused row in the model, the window's focus is cleared too, if it still lies
    // within the new count.
    const long current = GetFocusedRow();
    if (focused >= 0) SetItemState(focused, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    else if (current >= 0 && current < rows.GetCount()) SetItemState(current, 0, wxLIST_STATE_FOCUSED);
    // Scrolls only when the row to show has changed, so a later push with the same value leaves
    // the user's scroll position alone.
    if (rows.GetLastEnsuredVisible() != m_shownEnsured) {
        m_shownEnsured = rows.GetLastEnsuredVisible();
        if (rows.IsValid(m_shownEnsured)) EnsureVisible(m_shownEnsured);
    }
    Thaw();
    Refresh();
}

wxString CObjectListCtrl::OnGetItemText(long item, long column) const {
    return ToWx(GetRowText(static_cast<int>(item), static_cast<int>(column)));
}

std::string CObjectListCtrl::GetRowText(int row, int column) const {
    CArchivable* object = m_rows->GetItemData(row);
    if (!object || !m_textCallback) return {};
    return m_textCallback(object, row, column);
}

// ---- The list helpers on a window.

void ListCtrlInsertRow(CObjectListCtrl& list, CArchivable* object, int index) {
    list.EditRows([&](CListRows& rows) { ListCtrlInsertRow(rows, object, index); });
}

int ListCtrlRefill(CObjectListCtrl& list, const IObjectList& objects) {
    // No pull comes first, unlike in the edits: the window's selection is not read, and the push
    // overwrites it with the rows' state.
    const int count = ListCtrlRefill(list.Rows(), objects);
    list.PushRows();
    return count;
}

int ListCtrlMoveSelectionUp(CObjectListCtrl& list, IObjectList& objects) {
    return list.EditRows([&](CListRows& rows) { return ListCtrlMoveSelectionUp(rows, objects); });
}

int ListCtrlMoveSelectionDown(CObjectListCtrl& list, IObjectList& objects) {
    return list.EditRows([&](CListRows& rows) { return ListCtrlMoveSelectionDown(rows, objects); });
}

int ListCtrlDeleteSelection(CObjectListCtrl& list, IObjectList& objects) {
    return list.EditRows([&](CListRows& rows) { return ListCtrlDeleteSelection(rows, objects); });
}

void ListCtrlDeselectAll(CObjectListCtrl& list) {
    ListCtrlDeselectAll(list.Rows());
    list.PushRows();
}

void ListCtrlSelectObject(CObjectListCtrl& list, const CArchivable* object) {
    list.EditRows([&](CListRows& rows) { ListCtrlSelectObject(rows, object); });
}
