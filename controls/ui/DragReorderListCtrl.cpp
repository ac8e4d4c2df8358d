/*
 * Rows of a report list are moved by a drag that runs from the list's begin-drag event to the
 * button release, Escape or a lost mouse capture. In between, m_dragging gates the handlers,
 * m_point keeps the last pointer position, and two timers scroll the list while the pointer rests
 * near an edge. The release works out the row and window under the pointer, lets ComputeDragDrop
 * decide, and has MoveRow insert a copy before deleting the original. The capture must be taken
 * and given back on the rows window, which is where the mouse handlers are bound.
 */
#include "controls/ui/DragReorderListCtrl.h"

#include "controls/ui/RowDragImage.h"
#include "controls/ui/UiEvents.h"

namespace {
const wxPoint kDragHotSpot(8, 8);
} // namespace

CDragReorderListCtrl::CDragReorderListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size, (style | wxLC_REPORT) & ~wxLC_VIRTUAL) {
    Bind(wxEVT_LIST_BEGIN_DRAG, &CDragReorderListCtrl::OnBeginDrag, this);
    Bind(wxEVT_TIMER, &CDragReorderListCtrl::OnTimer, this);
    wxWindow* rows = RowsWindow();
    // Mouse and key events do not travel up to the parent window, so these handlers must sit on
    // the window that draws the rows.
    rows->Bind(wxEVT_MOTION, &CDragReorderListCtrl::OnMotion, this);
    rows->Bind(wxEVT_LEFT_UP, &CDragReorderListCtrl::OnLeftUp, this);
    // The capture is already gone here, so the drag state is cleared without EndDrag and without
    // releasing the mouse.
    rows->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_dragging = false;
        m_scrollUp.Stop();
        m_scrollDown.Stop();
        m_dragImage.reset();
    });
    rows->Bind(wxEVT_KEY_DOWN, &CDragReorderListCtrl::OnKeyDown, this);
}

CDragReorderListCtrl::~CDragReorderListCtrl() {
    m_scrollUp.Stop();
    m_scrollDown.Stop();
    m_dragImage.reset();
    if (m_dragging && RowsWindow()->HasCapture()) RowsWindow()->ReleaseMouse();
}

wxWindow* CDragReorderListCtrl::RowsWindow() const {
    // The generic list draws its rows in a child window of its own.
    for (wxWindow* child : GetChildren())
        if (child->GetClassInfo() && wxString(child->GetClassInfo()->GetClassName()) == "wxListMainWindow")
            return child;
    // Without such a child the list itself receives the mouse events and serves as the rows
    // window.
    return const_cast<CDragReorderListCtrl*>(this);
}

bool CDragReorderListCtrl::IsScrollTimerRunning(int timerId) const {
    // Any id other than kScrollUpTimer is answered for the downward timer.
    return timerId == kScrollUpTimer ? m_scrollUp.IsRunning() : m_scrollDown.IsRunning();
}

int CDragReorderListCtrl::RowAt(const wxPoint& rowsPoint) const {
    // Item rectangles are in the list's client coordinates, while the point is relative to the
    // rows window, which may lie below a header; going through screen coordinates removes that
    // offset.
    const wxPoint p = ScreenToClient(RowsWindow()->ClientToScreen(rowsPoint));
    const long top = GetTopItem();
    // Only rows that can be on screen are tested. The extra two cover partly visible rows at the
    // bottom: with top 10, 20 per page and 100 items, rows 10 to 31 are tried.
    const long end = std::min<long>(GetItemCount(), top + GetCountPerPage() + 2);
    for (long i = std::max<long>(top, 0); i < end; ++i) {
        wxRect r;
        if (const_cast<CDragReorderListCtrl*>(this)->GetItemRect(i, r) && r.Contains(p)) return static_cast<int>(i);
    }
    return -1;
}

void CDragReorderListCtrl::OnBeginDrag(wxListEvent& event) {
    m_source = static_cast<int>(event.GetIndex());
    m_dragging = true;
    m_dropIndex = -1;
    m_point = event.GetPoint();
    m_dragImage = std::make_unique<CRowDragImage>(*this, m_source, kDragHotSpot);
    m_dragImage->Move(wxGetMousePosition());
    m_dragImage->Show(this, RowsWindow());
    // With the capture, motion and the button release keep arriving when the pointer leaves the
    // list.
    if (!RowsWindow()->HasCapture()) RowsWindow()->CaptureMouse();
}

void CDragReorderListCtrl::OnMotion(wxMouseEvent& event) {
    if (m_dragging) {
        m_point = event.GetPosition();
        if (m_dragImage) m_dragImage->Move(RowsWindow()->ClientToScreen(m_point));
        const int hover = RowAt(m_point);
        const DragScrollTimers t = ComputeDragScrollTimers(hover, static_cast<int>(GetTopItem()),
                                                           GetCountPerPage(), GetItemCount());
        // A running timer is not started again, since Start would begin its interval anew and
        // steady mouse movement could keep postponing the scroll.
        if (t.scrollUp && !m_scrollUp.IsRunning()) m_scrollUp.Start(kScrollTimerMs);
        if (!t.scrollUp) m_scrollUp.Stop();
        if (t.scrollDown && !m_scrollDown.IsRunning()) m_scrollDown.Start(kScrollTimerMs);
        if (!t.scrollDown) m_scrollDown.Stop();
    }
    event.Skip();
}

void CDragReorderListCtrl::OnTimer(wxTimerEvent& event) {
    if (!m_dragging) return;
    const int top = static_cast<int>(GetTopItem());
    const int row = DragScrollTargetRow(event.GetId(), top, GetCountPerPage());
    // The target can fall outside the list at either end, and is then ignored.
    if (row >= 0 && row < GetItemCount()) EnsureVisible(row);
    Update();
    // Still over the first or last visible row: the timers run on.
    const DragScrollTimers t = ComputeDragScrollTimers(RowAt(m_point), static_cast<int>(GetTopItem()),
                                                       GetCountPerPage(), GetItemCount());
    if (!t.scrollUp) m_scrollUp.Stop();
    if (!t.scrollDown) m_scrollDown.Stop();
}

void CDragReorderListCtrl::EndDrag() {
    if (RowsWindow()->HasCapture()) RowsWindow()->ReleaseMouse();
    m_dragging = false;
    m_scrollUp.Stop();
    m_scrollDown.Stop();
    m_dragImage.reset();
}

void CDragReorderListCtrl::OnKeyDown(wxKeyEvent& event) {
    if (m_dragging && event.GetKeyCode() == WXK_ESCAPE) {
        EndDrag();  // nothing moves
        return;
    }
    event.Skip();
}

DropTarget CDragReorderListCtrl::TargetAt(const wxPoint& screen) const {
    // The pointer is usually over a child such as the rows window, so the walk goes up through the
    // parents and the nearest list decides. It stops at the top-level window so that a dialog's
    // owner is not searched.
    for (wxWindow* w = wxFindWindowAtPoint(screen); w; w = w->GetParent()) {
        if (w == this) return DropTarget::ThisList;
        if (dynamic_cast<wxListCtrlBase*>(w)) return DropTarget::OtherList;
        if (w->IsTopLevel()) break;
    }
    return DropTarget::NotAList;
}

void CDragReorderListCtrl::OnLeftUp(wxMouseEvent& event) {
    if (!m_dragging) {
        event.Skip();
        return;
    }
    const wxPoint screen = RowsWindow()->ClientToScreen(event.GetPosition());
    // EndDrag leaves m_source and m_point as they are; the drop calculation below still needs
    // both.
    EndDrag();
    const DropTarget target = TargetAt(screen);
    m_dropIndex = RowAt(m_point);
    const DragDropResult r = ComputeDragDrop(m_source, m_dropIndex, GetItemCount(), target);
    if (r.moved) MoveRow(r);
    event.Skip();
}

void CDragReorderListCtrl::MoveRow(const DragDropResult& r) {
    wxListItem source;
    source.SetId(m_source);
    source.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE | wxLIST_MASK_DATA | wxLIST_MASK_STATE);
    source.SetStateMask(wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED | wxLIST_STATE_DROPHILITED);
    // The item is read before anything is inserted, while m_source still names the dragged row. A
    // failed read or insert returns with the original in place.
    if (!GetItem(source)) return;
    wxListItem copy = source;
    copy.SetId(r.insertIndex);
    const long inserted = InsertItem(copy);
    if (inserted < 0) return;
    SetItemState(inserted, source.GetState(), wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    // The inserted item brought the first column; the texts of the others are copied here.
    for (int col = 1; col < GetColumnCount(); ++col) SetItem(inserted, col, GetItemText(r.oldIndex, col));
    // oldIndex already allows for the insertion: when row 4 is inserted at 1, the original has
    // shifted to 5, and 5 is deleted. The parent is told afterwards, when the list has its final
    // order.
    DeleteItem(r.oldIndex);
    SendWindowMessage(GetParent(), kMsgDragReorder, static_cast<uintptr_t>(r.insertIndex), r.oldIndex);
}
