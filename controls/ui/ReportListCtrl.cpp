/*
 * Shows a report model's rows in a virtual list and lets the user reorder the columns by dragging
 * their headings. The list's own columns stay put as places, and m_order tells which inserted
 * column a place shows; cell texts, headings and widths are looked up through it. Operations that
 * depend on the selection bring it into the model first, and the rows are pushed back after a
 * change. Mouse and key handlers on the rows post their work with CallAfter, so the model sees the
 * selection the click left. InitColumns has to run before a heading can be dragged, since it fills
 * m_order and binds the header's events.
 */
#include "controls/ui/ReportListCtrl.h"

#include "controls/ui/UiHelpers.h"

#include <wx/settings.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>

namespace {
// The generic header resizes a column when pressed this close to its border.
constexpr int kHeaderBorderTolerance = 2;
// How often a heading drag looks at the Esc key.
constexpr int kDragPollMs = 20;
} // namespace

// The base is built before the members, so model still owns the rows when their address is taken,
// and the later move into m_model leaves that address good. The model must not be null.
CReportListCtrl::CReportListCtrl(wxWindow* parent, wxWindowID id, std::unique_ptr<CReportListModel> model,
                                 const wxPoint& pos, const wxSize& size)
    : CObjectListCtrl(parent, id, &model->Rows(), pos, size, wxLC_REPORT | wxLC_NO_SORT_HEADER),
      m_model(std::move(model)), m_dragPoll(this) {
    wxWindow* rows = GetRowsWindow();
    rows->Bind(wxEVT_LEFT_DOWN, &CReportListCtrl::OnLeftDown, this);
    rows->Bind(wxEVT_RIGHT_DOWN, &CReportListCtrl::OnMouseOrKey, this);
    rows->Bind(wxEVT_RIGHT_DCLICK, &CReportListCtrl::OnMouseOrKey, this);
    rows->Bind(wxEVT_KEY_DOWN, &CReportListCtrl::OnMouseOrKey, this);
    rows->Bind(wxEVT_LEFT_DCLICK, &CReportListCtrl::OnDoubleClick, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CReportListCtrl::OnActivated, this);
    Bind(wxEVT_TIMER, &CReportListCtrl::OnDragPoll, this, m_dragPoll.GetId());
}

// The model is still alive here, as members go after this body. Without inserted columns nothing
// is saved, so an empty list does not replace the stored widths.
CReportListCtrl::~CReportListCtrl() {
    EndHeadingDrag();
    std::vector<int32_t> widths;
    for (int i = 0; i < m_insertedColumns; ++i) widths.push_back(GetInsertedColumnWidth(i));
    if (m_insertedColumns > 0) m_model->SaveColumnWidths(widths);
}

// Only the first successful call inserts columns; a later one just returns the model's answer, so
// headings are not doubled.
bool CReportListCtrl::InitColumns() {
    const bool first = !m_model->AreColumnsInitialised();
    const bool ok = m_model->InitColumns();
    if (!first || !ok) return ok;
    const auto& widths = m_model->GetInsertedWidths();
    for (int i = 0; i < m_model->GetColumnCount(); ++i)
        InsertColumn(i, ToWx(m_model->ColumnNames[static_cast<size_t>(i)]), wxLIST_FORMAT_LEFT, widths[static_cast<size_t>(i)]);
    m_insertedColumns = m_model->GetColumnCount();
    m_order.Reset(m_insertedColumns);
    // Without a separate header window the list itself comes back, and heading drags stay off.
    if (wxWindow* header = GetHeaderWindow(); header != this) {
        header->Bind(wxEVT_LEFT_DOWN, &CReportListCtrl::OnHeaderLeftDown, this);
        header->Bind(wxEVT_MOTION, &CReportListCtrl::OnHeaderMotion, this);
        header->Bind(wxEVT_LEFT_UP, &CReportListCtrl::OnHeaderLeftUp, this);
        // The capture is already gone here, so this does the clean-up of EndHeadingDrag without
        // releasing the mouse.
        header->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
            m_headDragging = false;
            m_headPress = -1;
            m_dragPoll.Stop();
            if (m_dropMarker) m_dropMarker->Hide();
            m_dropMarkerX = -1;
        });
    }
    PushRows();
    return true;
}

// The list asks by place and the model answers by inserted index. A place that m_order does not
// know is passed on unchanged.
std::string CReportListCtrl::GetRowText(int row, int column) const {
    const int inserted = m_order.InsertedAt(column);
    return m_model->GetCellText(row, inserted >= 0 ? inserted : column);
}

void CReportListCtrl::RebuildItems() {
    m_model->RebuildItems();
    PushRows();
}

void CReportListCtrl::InsertItemRow(CArchivable* object, int row) {
    EditRows([&](CListRows&) { m_model->InsertItemRow(object, row); });
}

CArchivable* CReportListCtrl::GetSingleSelection() {
    PullSelection();
    return m_model->GetSingleSelection();
}

int CReportListCtrl::DeleteSelectedItems() {
    return EditRows([&](CListRows&) { return m_model->DeleteSelectedItems(); });
}

bool CReportListCtrl::MoveSelectedItemUp() {
    return EditRows([&](CListRows&) { return m_model->MoveSelectedItemUp(); });
}

bool CReportListCtrl::MoveSelectedItemDown() {
    return EditRows([&](CListRows&) { return m_model->MoveSelectedItemDown(); });
}

// The selection is not read first, because it is dropped anyway.
void CReportListCtrl::DeselectAll() {
    m_model->DeselectAll();
    PushRows();
}

void CReportListCtrl::SelectAll() {
    EditRows([&](CListRows&) { m_model->SelectAll(); });
}

int CReportListCtrl::GetInsertIndex() {
    PullSelection();
    return m_model->GetInsertIndex();
}

bool CReportListCtrl::Undo() {
    // The rows are rebuilt only when a step was really taken; with nothing to undo the window is
    // left alone.
    const bool done = m_model->Undo();
    if (done) RebuildItems();
    return done;
}

bool CReportListCtrl::Redo() {
    const bool done = m_model->Redo();
    if (done) RebuildItems();
    return done;
}

// ---- Column order.

int CReportListCtrl::GetInsertedColumnWidth(int inserted) const {
    // The list's width call takes a place. With the order 2, 0, 1, inserted column 0 stands at
    // place 1, so the width of place 1 is read.
    const int place = m_order.PlaceOf(inserted);
    return GetColumnWidth(place >= 0 ? place : inserted);
}

wxArrayInt CReportListCtrl::GetColumnsOrder() const {
    wxArrayInt order;
    for (int inserted : m_order.Get()) order.push_back(inserted);
    return order;
}

bool CReportListCtrl::SetColumnsOrder(const wxArrayInt& order) {
    return ApplyColumnsOrder(std::vector<int>(order.begin(), order.end()));
}

// Each place then shows its column's heading and width.
bool CReportListCtrl::ApplyColumnsOrder(const std::vector<int>& order) {
    // The widths must be gathered before m_order changes, since they are found through the old
    // order. Widths 100, 50, 80 under the order 0, 1, 2 become 50, 80, 100 under 1, 2, 0.
    std::vector<int> insertedWidths;
    for (int i = 0; i < m_order.GetCount(); ++i) insertedWidths.push_back(GetInsertedColumnWidth(i));
    // A refused order leaves headings and widths untouched, as none has been written yet.
    if (!m_order.Set(order)) return false;
    Freeze();
    for (int place = 0; place < m_order.GetCount(); ++place) {
        const size_t inserted = static_cast<size_t>(m_order.InsertedAt(place));
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        column.SetText(ToWx(m_model->ColumnNames[inserted]));
        SetColumn(place, column);
        SetColumnWidth(place, insertedWidths[inserted]);
    }
    Thaw();
    Refresh();
    GetHeaderWindow()->Refresh();
    return true;
}

std::vector<int> CReportListCtrl::PlaceWidths() const {
    std::vector<int> widths;
    for (int place = 0; place < GetColumnCount(); ++place) widths.push_back(GetColumnWidth(place));
    return widths;
}

int CReportListCtrl::HeaderX(int headerX) const {
    // The header scrolls with the rows.
    int x = 0;
    CalcUnscrolledPosition(headerX, 0, &x, nullptr);
    return x;
}

// Remembers a press that may become a drag. With widths 100 and 50, x 120 is past the first sum of
// 100 and below the second of 150, so place 1 is pressed. A press near a border or right of the
// last column leaves -1, and the header handles the motion alone.
void CReportListCtrl::OnHeaderLeftDown(wxMouseEvent& event) {
    event.Skip();
    m_headPress = -1;
    const std::vector<int> widths = PlaceWidths();
    const int x = HeaderX(event.GetX());
    if (m_order.GetCount() != static_cast<int>(widths.size()) ||
        CColumnOrder::IsOnBorder(x, widths, kHeaderBorderTolerance))
        return;  // the header resizes
    int right = 0;
    for (int place = 0; place < static_cast<int>(widths.size()); ++place) {
        right += widths[static_cast<size_t>(place)];
        if (x < right) {
            m_headPress = place;
            m_headPressPoint = event.GetPosition();
            return;
        }
    }
}

void CReportListCtrl::OnHeaderMotion(wxMouseEvent& event) {
    if (m_headPress < 0 || !event.LeftIsDown()) {
        // While dragging the pressed place is kept even if the button reads as up, because
        // OnHeaderLeftUp still needs it as the start of the move.
        if (!m_headDragging) m_headPress = -1;
        event.Skip();
        return;
    }
    if (!m_headDragging) {
        int threshold = wxSystemSettings::GetMetric(wxSYS_DRAG_X, this);
        // The metric is -1 where the platform has none; 4 pixels then stand in. A press at x 60 is
        // still a click at 63 and becomes a drag at 64.
        if (threshold < 1) threshold = 4;
        if (std::abs(event.GetX() - m_headPressPoint.x) < threshold) {
            event.Skip();
            return;
        }
        m_headDragging = true;
        wxWindow* header = GetHeaderWindow();
        // The capture keeps motion and the release coming when the pointer leaves the header. It
        // is taken only if the header has none, to match the single release in EndHeadingDrag.
        if (!header->HasCapture()) header->CaptureMouse();
        m_dragPoll.Start(kDragPollMs);
    }
    ShowDropMarker(event.GetX());
    // The header's own handling (its pointer shapes) waits till the drop.
}

int CReportListCtrl::GetDropMarkerX() const {
    return m_dropMarker && m_dropMarker->IsShown() ? m_dropMarkerX : -1;
}

void CReportListCtrl::ShowDropMarker(int headerX) {
    wxWindow* header = GetHeaderWindow();
    if (header == this) return;
    // Kept so that OnDragPoll moves the marker only when the pointer has moved since.
    m_dragPointerX = headerX;
    const std::vector<int> widths = PlaceWidths();
    const int border = CColumnOrder::BorderX(CColumnOrder::NearestBorder(HeaderX(headerX), widths), widths);
    int x = 0;
    // The border is computed in unscrolled coordinates and has to be turned back into a header x
    // before the marker is placed.
    CalcScrolledPosition(border, 0, &x, nullptr);
    const int height = header->GetClientSize().y;
    constexpr int kMarkerWidth = 2;
    if (!m_dropMarker) {
        // Made on the first drag and then reused; as a child of the header it is destroyed with
        // it.
        m_dropMarker = new wxWindow(header, wxID_ANY, wxDefaultPosition, wxSize(kMarkerWidth, height),
                                    wxBORDER_NONE);
        m_dropMarker->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
        m_dropMarker->Hide();
    }
    // Centred on the border, inside the header at both ends.
    const int left = std::clamp(x - kMarkerWidth / 2, 0, std::max(header->GetClientSize().x - kMarkerWidth, 0));
    // In a header 300 wide, a border at 0 puts the marker at 0 instead of -1, and one at 300 puts
    // it at 298. The lower bound of 0 on the limit keeps the clamp's range valid in a header
    // narrower than the marker.
    m_dropMarker->SetSize(left, 0, kMarkerWidth, height);
    // The border itself is kept, not the clamped left edge.
    m_dropMarkerX = x;
    if (!m_dropMarker->IsShown()) m_dropMarker->Show();
    m_dropMarker->Refresh();
}

// May be called with no drag running, as the destructor does. The mouse is released only for a
// drag, so a capture the header holds for resizing is left to it, and the test must come before
// m_headDragging is cleared.
void CReportListCtrl::EndHeadingDrag() {
    wxWindow* header = GetHeaderWindow();
    if (m_headDragging && header->HasCapture()) header->ReleaseMouse();
    m_headDragging = false;
    m_headPress = -1;
    m_dragPoll.Stop();
    if (m_dropMarker) m_dropMarker->Hide();
    m_dropMarkerX = -1;
}

// A pointer grab keeps the keys from the windows: Esc is read from the
// keyboard while a heading is dragged. Under the grab the motion events
// can also stop coming (the marker then stayed where the drag began): the
// pointer is read here too.
void CReportListCtrl::OnDragPoll(wxTimerEvent&) {
    // A tick already queued when the timer stopped can still arrive.
    if (!m_headDragging) return;
    if (wxGetKeyState(WXK_ESCAPE)) {
        EndHeadingDrag();
        return;
    }
    const int x = GetHeaderWindow()->ScreenToClient(wxGetMousePosition()).x;
    if (x != m_dragPointerX) ShowDropMarker(x);
}

void CReportListCtrl::OnHeaderLeftUp(wxMouseEvent& event) {
    if (!m_headDragging) {
        m_headPress = -1;
        event.Skip();
        return;
    }
    // Both places are worked out before EndHeadingDrag, which resets m_headPress to -1.
    const int from = m_headPress;
    const int to = CColumnOrder::DropPlace(from, HeaderX(event.GetX()), PlaceWidths());
    EndHeadingDrag();
    if (to == from) return;
    // The move is tried on a copy, because ApplyColumnsOrder still needs the old m_order to find
    // the present widths.
    CColumnOrder moved = m_order;
    if (moved.Move(from, to)) ApplyColumnsOrder(moved.Get());
}

// ---- Mouse and keys.

void CReportListCtrl::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    int flags = 0;
    // The row is found now, at the press; by the time the posted call runs, the list may have
    // scrolled.
    const long hit = HitTest(event.GetPosition(), flags);
    const long row = hit >= 0 && (flags & wxLIST_HITTEST_ONITEM) ? hit : -1;
    // After the list's own handling: one click activates the row, the
    // second press of a double click not again.
    CallAfter([this, row] {
        PullSelection();
        const wxLongLong now = wxGetUTCTimeMillis();
        const int doubleClickMs = std::max(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, this), 0);
        // The time counts from the last activation, not the last click. With a limit of 500 ms,
        // clicks on one row at 0, 300 and 700 ms activate at 0 and 700. A click on another row
        // activates at once.
        const bool again = row == m_activatedRow && (now - m_activatedAt).GetValue() <= doubleClickMs;
        m_activatedRow = row;
        // The row count is checked again, since rows may have gone between the press and this
        // call.
        if (row >= 0 && row < GetItemCount() && !again) {
            m_activatedAt = now;
            wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, GetId());
            activate.SetEventObject(this);
            activate.SetIndex(row);
            // Lets OnActivated tell this event from the list's own, even during a double click.
            m_sendingActivate = true;
            GetEventHandler()->ProcessEvent(activate);
            m_sendingActivate = false;
        }
        m_model->OnClickOrKey();
    });
}

// Returning without Skip ends the event here, so it does not travel on to the owner a second time.
void CReportListCtrl::OnActivated(wxListEvent& event) {
    // The list's own activation of a double click: its first click did it.
    if (m_inDoubleClick && !m_sendingActivate) return;
    event.Skip();
}

void CReportListCtrl::OnMouseOrKey(wxEvent& event) {
    event.Skip();
    // After the list's own handling of the click or key.
    CallAfter([this] {
        PullSelection();
        m_model->OnClickOrKey();
    });
}

void CReportListCtrl::OnDoubleClick(wxMouseEvent& event) {
    event.Skip();
    // Raised while the list handles the skipped event and lowered in the posted call, so an
    // activation the list sends in between is recognised.
    m_inDoubleClick = true;
    CallAfter([this] {
        m_inDoubleClick = false;
        PullSelection();
        m_model->OnLeftDoubleClick();
    });
}
