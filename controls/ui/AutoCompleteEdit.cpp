/*
 * Joins an auto-complete model to a text or combo control and shows the model's matches in a popup
 * list. Typing and keys go from the control's events to the model, after which the popup is
 * brought into line with UpdateFromModel or hidden. The popup reads rows, selection and scroll
 * position from the model and keeps no list of its own. A click on a row travels back to the
 * control as a window message and is handled there like a key. The model counts UTF-8 bytes while
 * the controls count characters, so positions are converted on the way in and out.
 */
#include "controls/ui/AutoCompleteEdit.h"

#include "controls/WaitCursor.h"
#include "controls/ui/UiEvents.h"
#include "controls/ui/UiHelpers.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// The frame's thickness in pixels; rows, scroll bar and hit testing are all inset by it.
constexpr int kBorder = 1;

int ScrollBarWidth() {
    // GetMetric gives -1 for a metric the platform doesn't know, so 16 stands in for it.
    const int w = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
    return w > 0 ? w : 16;
}

int ScrollBarHeight() {
    const int h = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y);
    return h > 0 ? h : 16;
}

// Character position of a byte offset in UTF-8 text, and back.
long CharsOfBytes(const std::string& text, size_t bytes) {
    // "aé" has three bytes, so offset 3 gives 2. The offset must fall between characters: FromUTF8
    // returns an empty string for a broken sequence, which would give 0.
    return static_cast<long>(wxString::FromUTF8(text.substr(0, std::min(bytes, text.size()))).length());
}

} // namespace

// ---------------------------------------------------------------- popup

CAutoCompletePopup::CAutoCompletePopup(CAutoCompleteEdit& owner, wxWindow* parent)
    : wxPopupWindow(parent, wxBORDER_NONE), m_owner(owner), m_timer(this, kTimerId) {
    SetId(kPopupId);
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    SetCursor(wxCursor(wxCURSOR_ARROW));
    {
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        // The floor of 8 also keeps the divisions by m_rowHeight away from zero.
        m_rowHeight = std::max(dc.GetTextExtent("Hg").GetHeight(), 8);
    }
    m_scroll = new wxScrollBar(this, wxID_ANY, wxPoint(0, 0), wxSize(ScrollBarWidth(), 100), wxSB_VERTICAL);
    m_scroll->SetScrollbar(0, 1, 1, 1);
    m_scroll->Hide();
    SetSize(200, 180);

    Bind(wxEVT_PAINT, &CAutoCompletePopup::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CAutoCompletePopup::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CAutoCompletePopup::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CAutoCompletePopup::OnMotion, this);
    Bind(wxEVT_RIGHT_DOWN, &CAutoCompletePopup::OnRightDown, this);
    Bind(wxEVT_TIMER, &CAutoCompletePopup::OnTimer, this, kTimerId);
    Bind(wxEVT_SIZE, &CAutoCompletePopup::OnSize, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CAutoCompletePopup::OnCaptureLost, this);
    // Deactivation is watched on both the application and the owning dialog, so switching to
    // another program or to another window of this one closes the list.
    if (wxTheApp) wxTheApp->Bind(wxEVT_ACTIVATE_APP, &CAutoCompletePopup::OnActivate, this);
    m_ownerDialog = wxGetTopLevelParent(parent);
    if (m_ownerDialog) m_ownerDialog->Bind(wxEVT_ACTIVATE, &CAutoCompletePopup::OnActivate, this);
    for (const wxEventTypeTag<wxScrollEvent>& t : {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                          wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_TOP,
                          wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_CHANGED})
        m_scroll->Bind(t, &CAutoCompletePopup::OnScroll, this);
}

CAutoCompletePopup::~CAutoCompletePopup() {
    // The timer stops first; then the bindings on the application and the dialog, which are not
    // part of the popup, are taken off.
    m_timer.Stop();
    if (wxTheApp) wxTheApp->Unbind(wxEVT_ACTIVATE_APP, &CAutoCompletePopup::OnActivate, this);
    if (m_ownerDialog) m_ownerDialog->Unbind(wxEVT_ACTIVATE, &CAutoCompletePopup::OnActivate, this);
}

void CAutoCompletePopup::OnActivate(wxActivateEvent& e) {
    // Skipped before anything else, so that other handlers of the activation still run.
    e.Skip();
    if (!e.GetActive() && IsShown()) HidePopup();
}

int CAutoCompletePopup::GetVisibleRows() const {
    const int h = GetClientSize().GetHeight() - 2 * kBorder;
    // At least one row is reported even when the popup is lower than a row. A client height of 122
    // with rows of 15 gives 120 / 15 = 8.
    return std::max(h / m_rowHeight, 1);
}

wxRect CAutoCompletePopup::GripRect() const {
    const wxSize c = GetClientSize();
    return wxRect(c.GetWidth() - ScrollBarWidth(), c.GetHeight() - ScrollBarHeight(), ScrollBarWidth(),
                  ScrollBarHeight());
}

// The bar sits inside the frame at the right and ends above the grip square. It is shown only when
// the matches outnumber the rows that fit, which depends on the client size, so this has to run
// after a resize.
void CAutoCompletePopup::Layout2() {
    const wxSize c = GetClientSize();
    const int count = static_cast<int>(m_owner.GetModel().Shown().size());
    const bool bar = count > GetVisibleRows();
    m_scroll->SetSize(c.GetWidth() - kBorder - ScrollBarWidth(), kBorder, ScrollBarWidth(),
                      std::max(c.GetHeight() - 2 * kBorder - ScrollBarHeight() + 1, 1));
    m_scroll->Show(bar);
}

void CAutoCompletePopup::UpdateScrollInfo() {
    CAutoCompleteModel& model = m_owner.GetModel();
    const int count = static_cast<int>(model.Shown().size());
    const int rows = GetVisibleRows();
    // Position, thumb, range and page are all in rows. A bar that isn't needed keeps its old
    // values, as Layout2 hides it.
    if (count > rows) m_scroll->SetScrollbar(model.FirstRow(), rows, count, rows);
}

// Call this after the model has changed. It hides the window when the model has nothing to show or
// the control is gone; otherwise it places, sizes and repaints it, and opens it if needed.
void CAutoCompletePopup::UpdateFromModel() {
    CAutoCompleteModel& model = m_owner.GetModel();
    wxWindow* control = m_owner.GetControl();
    if (!model.IsShown() || !control) {
        HidePopup();
        return;
    }
    const int count = static_cast<int>(model.Shown().size());
    wxSize size;
    // Once the user has dragged the grip, that size is used for later openings too. Until then the
    // popup is as wide as the control and as high as its matches, up to kMaxRows.
    if (m_savedSize != wxDefaultSize && m_savedSize.GetWidth() > 0) {
        size = m_savedSize;
    } else {
        size.SetWidth(control->GetSize().GetWidth());
        size.SetHeight(std::min(count, CAutoCompleteModel::kMaxRows) * m_rowHeight + 2 * kBorder);
    }
    const wxRect r = control->GetScreenRect();
    SetSize(r.GetLeft(), r.GetBottom() + 1, size.GetWidth(), size.GetHeight());
    // Called directly because a SetSize to the same size brings no size event, while the number of
    // matches may have changed.
    Layout2();
    UpdateScrollInfo();
    if (!IsShown()) {
        Show();
        Raise();
        // The dialog's rectangle is taken only as the popup opens; OnTimer compares against it
        // every 200 ms, and a dialog that moves or changes size closes the list.
        if (wxWindow* dlg = m_owner.OwnerDialog()) m_ownerDialogRect = dlg->GetScreenRect();
        m_timer.Start(200);
    }
    Refresh();
}

// Works on an already hidden popup too. The model is hidden along with the window, so that IsShown
// on the model doesn't bring the list back at the next update.
void CAutoCompletePopup::HidePopup() {
    m_timer.Stop();
    if (HasCapture()) ReleaseMouse();
    m_sizing = false;
    m_owner.GetModel().Hide();
    if (IsShown()) Hide();
}

// Not a plain query: a hit also selects the row in the model. Returns the index among the shown
// matches, or -1 when the point is on no row. With rows of 15 and first row 3, y = 32 gives (32 -
// 1) / 15 = 2 and so row 5.
int CAutoCompletePopup::HitTest(const wxPoint& client) {
    CAutoCompleteModel& model = m_owner.GetModel();
    const int width = GetClientSize().GetWidth() - (m_scroll->IsShown() ? ScrollBarWidth() : 0);
    // The test on y is needed because integer division rounds toward zero: y = 0 would otherwise
    // count as the first row.
    if (client.x < 0 || client.x >= width || client.y < kBorder) return -1;
    const int visible = (client.y - kBorder) / m_rowHeight;
    const int row = model.FirstRow() + visible;
    if (visible >= GetVisibleRows() || row >= static_cast<int>(model.Shown().size())) return -1;
    model.SelectIndex(row);
    return row;
}

void CAutoCompletePopup::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize c = GetClientSize();
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    dc.SetBackground(wxBrush(window));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    CAutoCompleteModel& model = m_owner.GetModel();
    const int right = c.GetWidth() - kBorder - (m_scroll->IsShown() ? ScrollBarWidth() : 0);
    const int rows = GetVisibleRows();
    const auto& shown = model.Shown();
    for (int i = model.FirstRow(); i < static_cast<int>(shown.size()) && i < model.FirstRow() + rows; ++i) {
        const wxRect row(kBorder, kBorder + (i - model.FirstRow()) * m_rowHeight, right - kBorder, m_rowHeight);
        if (i == model.Selection()) {
            dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(row);
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
        } else {
            dc.SetTextForeground(text);
        }
        wxRect textRect = row;
        textRect.x += 2;
        textRect.width -= 2;
        const wxString label =
            wxControl::Ellipsize(ToWx(shown[static_cast<size_t>(i)]), dc, wxELLIPSIZE_END, textRect.width);
        dc.DrawLabel(label, textRect, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    }
    // The size grip: diagonal lines in the bottom-right square.
    const wxRect grip = GripRect();
    // With the scroll bar shown the grip square continues its column, so it gets the button
    // colour; without the bar the lines lie on the list's own background.
    if (m_scroll->IsShown()) {
        dc.SetBrush(wxBrush(face));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(grip);
    }
    const wxColour cycle[4] = {window, face, shadow, shadow};
    for (int i = 0; i < 20; ++i) {
        // Spreads 20 lines over the square whatever its size. With a side of 16, d runs from 0 to
        // 19 * 16 / 20 = 15; where two steps give the same d, the later colour covers the earlier.
        const int d = i * std::min(grip.width, grip.height) / 20;
        dc.SetPen(wxPen(cycle[i % 4]));
        dc.DrawLine(grip.GetRight() - d, grip.GetBottom(), grip.GetRight() + 1, grip.GetBottom() - d - 1);
    }
    // The frame, in the window-text colour.
    dc.SetPen(wxPen(text));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, c.GetWidth(), c.GetHeight());
}

void CAutoCompletePopup::OnLeftDown(wxMouseEvent& e) {
    if (GripRect().Contains(e.GetPosition())) {
        m_sizing = true;
        m_sizeStart = ClientToScreen(e.GetPosition());
        m_sizeStartSize = GetSize();
        // A saved size marks the popup as sized by the user; from here on OnSize keeps it up to
        // date and UpdateFromModel reuses it.
        m_savedSize = GetSize();
        // With the capture, the drag still gets its motion and button-up events when the pointer
        // leaves the popup.
        CaptureMouse();
        return;
    }
    const int row = HitTest(e.GetPosition());
    if (row >= 0) {
        m_owner.GetModel().EnsureVisible(row);
        Refresh();
        // Update paints at once. Refresh alone would wait for the event loop, which the sleep
        // below holds up, and the chosen row wouldn't show as selected.
        Update();
        // The text isn't changed here. The message goes to the control, where OnWindowMessage
        // turns it into HandleKey with fromList set.
        if (wxWindow* control = m_owner.GetControl()) SendWindowMessage(control, kMsgAutoComplete, kAcNotifyCompleted);
        // Leaves the chosen row in view for half a second; the user-interface thread does nothing
        // else meanwhile.
        wxMilliSleep(500);
        HidePopup();
        return;
    }
    // A press on the empty space inside the popup leaves it open.
    if (!wxRect(GetClientSize()).Contains(e.GetPosition())) HidePopup();
}

void CAutoCompletePopup::OnLeftUp(wxMouseEvent&) {
    if (!m_sizing) return;
    m_sizing = false;
    if (HasCapture()) ReleaseMouse();
}

// The capture is already gone, so only the flag is reset; ReleaseMouse must not be called here.
void CAutoCompletePopup::OnCaptureLost(wxMouseCaptureLostEvent&) { m_sizing = false; }

void CAutoCompletePopup::OnMotion(wxMouseEvent& e) {
    if (m_sizing) {
        const wxPoint now = ClientToScreen(e.GetPosition());
        // The popup can't be dragged narrower than the control; the four bar widths count only
        // when there is no control.
        int minWidth = 4 * ScrollBarWidth();
        if (wxWindow* control = m_owner.GetControl()) minWidth = control->GetSize().GetWidth();
        int minHeight = 2 * ScrollBarHeight() + m_rowHeight;
        const int all = static_cast<int>(m_owner.GetModel().Shown().size()) * m_rowHeight + 2 * kBorder;
        // The minimum is never more than the whole list needs. With bars of 16, rows of 15 and two
        // matches, it is min(47, max(32, 17)) = 32.
        minHeight = std::min(minHeight, std::max(all, m_rowHeight + 2 * kBorder));
        // Measured from where the drag began, not from the last event, so a drag that went below
        // the minimum follows the pointer again once it returns.
        const wxSize size(std::max(m_sizeStartSize.GetWidth() + now.x - m_sizeStart.x, minWidth),
                          std::max(m_sizeStartSize.GetHeight() + now.y - m_sizeStart.y, minHeight));
        SetSize(size);
        return;
    }
    CAutoCompleteModel& model = m_owner.GetModel();
    const int before = model.Selection();
    // HitTest has moved the selection by now, so the comparison repaints only when the pointer
    // reached another row.
    if (HitTest(e.GetPosition()) >= 0 && model.Selection() != before) Refresh();
}

void CAutoCompletePopup::OnRightDown(wxMouseEvent&) { HidePopup(); }

void CAutoCompletePopup::OnSize(wxSizeEvent&) {
    // Before the first grip drag there is no saved size, and sizes set by UpdateFromModel must not
    // be taken for the user's choice.
    if (m_savedSize != wxDefaultSize && m_savedSize.GetWidth() > 0) {
        m_savedSize = GetSize();
        m_owner.GetModel().SetSizedRows(GetVisibleRows());
    }
    Layout2();
    UpdateScrollInfo();
    Refresh();
}

void CAutoCompletePopup::OnScroll(wxScrollEvent& e) {
    CAutoCompleteModel& model = m_owner.GetModel();
    const int count = static_cast<int>(model.Shown().size());
    const int rows = GetVisibleRows();
    int first = model.FirstRow();
    const wxEventType t = e.GetEventType();
    if (t == wxEVT_SCROLL_LINEUP) first -= 1;
    else if (t == wxEVT_SCROLL_LINEDOWN) first += 1;
    else if (t == wxEVT_SCROLL_PAGEUP) first -= rows;
    else if (t == wxEVT_SCROLL_PAGEDOWN) first += rows;
    else first = e.GetPosition();
    // The last valid first row leaves the page full: 20 matches with 8 rows stop at 12. With fewer
    // matches than rows the limit is 0.
    first = std::clamp(first, 0, std::max(count - rows, 0));
    if (first == model.FirstRow()) return;
    // The model scrolls by making rows visible.
    model.EnsureVisible(first < model.FirstRow() ? first : first + rows - 1);
    // The thumb takes the row the model ended on, not the one asked for.
    m_scroll->SetThumbPosition(model.FirstRow());
    Refresh();
}

void CAutoCompletePopup::OnTimer(wxTimerEvent&) {
    wxWindow* dlg = m_owner.OwnerDialog();
    if (dlg && dlg->GetScreenRect() != m_ownerDialogRect) HidePopup();
}

// ---------------------------------------------------------------- edit

CAutoCompleteEdit::CAutoCompleteEdit() = default;

// If the control was destroyed first, OnControlDestroy has cleared m_control and there is nothing
// to unbind. Otherwise the bindings made in Attach are undone one by one, the drop-down only for a
// combo.
CAutoCompleteEdit::~CAutoCompleteEdit() {
    if (m_control && m_kind != kNone) {
        m_control->Unbind(wxEVT_TEXT, &CAutoCompleteEdit::OnText, this);
        m_control->Unbind(wxEVT_KEY_DOWN, &CAutoCompleteEdit::OnKeyDown, this);
        m_control->Unbind(wxEVT_CHAR_HOOK, &CAutoCompleteEdit::OnCharHook, this);
        m_control->Unbind(wxEVT_KILL_FOCUS, &CAutoCompleteEdit::OnKillFocus, this);
        m_control->Unbind(wxEVT_DESTROY, &CAutoCompleteEdit::OnControlDestroy, this);
        m_control->Unbind(QV_EVT_WINDOW_MESSAGE, &CAutoCompleteEdit::OnWindowMessage, this);
        if (m_kind == kCombo) m_control->Unbind(wxEVT_COMBOBOX_DROPDOWN, &CAutoCompleteEdit::OnDropDown, this);
    }
    if (CAutoCompletePopup* popup = m_popup.get()) popup->Destroy();
}

// Null, or the control already attached with its popup, changes nothing. A control that is neither
// combo nor text control gets kNone: no events are bound, and the text and combo methods then do
// nothing or return their empty result.
void CAutoCompleteEdit::Attach(wxWindow* control) {
    if (!control || (control == m_control && m_popup)) return;
    m_control = control;
    if (dynamic_cast<wxComboBox*>(control)) m_kind = kCombo;
    else if (dynamic_cast<wxTextCtrl*>(control)) m_kind = kEdit;
    else m_kind = kNone;
    if (m_kind == kNone) return;
    control->Bind(wxEVT_TEXT, &CAutoCompleteEdit::OnText, this);
    control->Bind(wxEVT_KEY_DOWN, &CAutoCompleteEdit::OnKeyDown, this);
    control->Bind(wxEVT_CHAR_HOOK, &CAutoCompleteEdit::OnCharHook, this);
    control->Bind(wxEVT_KILL_FOCUS, &CAutoCompleteEdit::OnKillFocus, this);
    control->Bind(wxEVT_DESTROY, &CAutoCompleteEdit::OnControlDestroy, this);
    if (m_kind == kCombo) control->Bind(wxEVT_COMBOBOX_DROPDOWN, &CAutoCompleteEdit::OnDropDown, this);
    control->Bind(QV_EVT_WINDOW_MESSAGE, &CAutoCompleteEdit::OnWindowMessage, this);
    m_popup = new CAutoCompletePopup(*this, control);
}

// Receives the popup's message for a clicked row and runs it as a Down key from the list; other
// messages are skipped on to their own handlers.
void CAutoCompleteEdit::OnWindowMessage(CWindowMessageEvent& e) {
    if (e.GetMessage() == kMsgAutoComplete && e.GetWParam() == static_cast<uintptr_t>(kAcNotifyCompleted))
        HandleKey(AcKey::Down, true);
    else
        e.Skip();
}

void CAutoCompleteEdit::OnControlDestroy(wxWindowDestroyEvent& e) {
    e.Skip();
    // Destroy events also travel up from child windows, so only the control's own one counts.
    if (e.GetWindow() != m_control) return;
    m_control = nullptr;
    // With kNone the methods that cast m_control return early, so the null pointer isn't used.
    m_kind = kNone;
}

// The casts rely on m_kind, which Attach set from a dynamic_cast of the same pointer.
wxTextEntry* CAutoCompleteEdit::GetTextEntry() const {
    if (m_kind == kCombo) return static_cast<wxComboBox*>(m_control);
    if (m_kind == kEdit) return static_cast<wxTextCtrl*>(m_control);
    return nullptr;
}

wxWindow* CAutoCompleteEdit::OwnerDialog() const { return m_control ? wxGetTopLevelParent(m_control) : nullptr; }

bool CAutoCompleteEdit::IsPopupShown() const { return m_popup && m_popup->IsShown(); }

void CAutoCompleteEdit::SetMode(int32_t flags) { m_model.SetMode(flags); }

void CAutoCompleteEdit::SetEditSel(long start, long end, bool noScroll) {
    if (m_kind != kEdit) return;
    auto* text = static_cast<wxTextCtrl*>(m_control);
    text->SetSelection(start, end);
    // A negative end means the end of the text, so the last position is scrolled into view.
    if (!noScroll) text->ShowPosition(end < 0 ? text->GetLastPosition() : end);
}

void CAutoCompleteEdit::AddString(const std::string& text) {
    if (m_kind != kNone) m_model.AddString(text);
}

int CAutoCompleteEdit::AddComboString(const std::string& text) {
    if (m_kind != kCombo) return -1;
    return static_cast<wxComboBox*>(m_control)->Append(ToWx(text));
}

// Finds an entry that begins with the text, ignoring case. The search starts after start, wraps
// round and tries start itself last: with five entries and start 3 the order is 4, 0, 1, 2, 3. A
// start of -1 begins at entry 0.
int CAutoCompleteEdit::FindComboString(int start, const std::string& text) {
    if (m_kind != kCombo) return -1;
    auto* combo = static_cast<wxComboBox*>(m_control);
    const wxString want = ToWx(text).Upper();
    const int count = static_cast<int>(combo->GetCount());
    for (int k = 1; k <= count; ++k) {
        // An empty combo never enters the loop, so count is not 0 here.
        const int i = (start + k) % count;
        if (combo->GetString(static_cast<unsigned>(i)).Upper().StartsWith(want)) return i;
    }
    return -1;
}

int CAutoCompleteEdit::SelectComboString(int start, const std::string& text) {
    const int i = FindComboString(start, text);
    if (i >= 0) static_cast<wxComboBox*>(m_control)->SetSelection(i);
    return i;
}

int CAutoCompleteEdit::ResetComboContent() {
    if (m_kind != kCombo) return -1;
    static_cast<wxComboBox*>(m_control)->Clear();
    return 0;
}

int CAutoCompleteEdit::GetComboCurSel() {
    if (m_kind != kCombo) return -1;
    return static_cast<wxComboBox*>(m_control)->GetSelection();
}

// Returns the length of the converted text in bytes, not characters; on -1 the caller's text is
// left alone.
int CAutoCompleteEdit::GetComboLBText(int index, std::string& text) {
    if (m_kind != kCombo) return -1;
    auto* combo = static_cast<wxComboBox*>(m_control);
    if (index < 0 || index >= static_cast<int>(combo->GetCount())) return -1;
    text = FromWx(combo->GetString(static_cast<unsigned>(index)));
    return static_cast<int>(text.size());
}

std::string CAutoCompleteEdit::GetText() const {
    wxTextEntry* entry = GetTextEntry();
    return entry ? FromWx(entry->GetValue()) : std::string();
}

long CAutoCompleteEdit::GetCaret() const {
    wxTextEntry* entry = GetTextEntry();
    if (!entry) return 0;
    // The model counts bytes of UTF-8.
    return static_cast<long>(FromWx(entry->GetValue().Left(static_cast<size_t>(entry->GetInsertionPoint()))).size());
}

// Tells the control's parent, with the control's id so that one parent can serve several edits.
void CAutoCompleteEdit::Notify(int code) {
    if (m_control && m_control->GetParent())
        SendWindowMessage(m_control->GetParent(), kMsgAutoComplete, static_cast<uintptr_t>(code), m_control->GetId());
}

void CAutoCompleteEdit::HidePopup() {
    // The popup's own HidePopup also stops the timer and releases the mouse, and it hides the
    // model itself.
    if (m_popup) m_popup->HidePopup();
    else m_model.Hide();
}

void CAutoCompleteEdit::OnText(wxCommandEvent& e) {
    e.Skip();
    OnTextChanged();
}

void CAutoCompleteEdit::OnTextChanged() {
    if (m_kind == kNone) return;
    // This change comes from HandleKey writing a match into the control. Filtering on it would
    // replace the list the user is moving through, so only the parent is told.
    if (m_completing) {
        Notify(kAcNotifyChanged);
        return;
    }
    wxWindow* focus = wxWindow::FindFocus();
    // The focus may sit on a child of the control, such as the text field inside a combo.
    const bool hasFocus = focus && (focus == m_control || focus->GetParent() == m_control);
    if (hasFocus) {
        const std::string text = GetText();
        if ((m_model.Mode() & kAcPath) && text.size() > 2) {
            // Covers just the model call, as the object ends with this block; texts of up to two
            // bytes in path mode go without it.
            CWaitCursor wait;
            m_model.OnTextChanged(text, GetCaret(), true);
        } else {
            m_model.OnTextChanged(text, GetCaret(), true);
        }
    } else {
        // Text set by the program while the user is elsewhere must not open a list, so the model
        // gets an empty text without focus.
        m_model.OnTextChanged("", 0, false);
    }
    if (m_popup) m_popup->UpdateFromModel();
    Notify(kAcNotifyChanged);
}

// Lets the model decide what the key means, then writes its text and selection to the control and
// brings the popup into line. False means the model didn't use the key, and the caller should pass
// it on.
bool CAutoCompleteEdit::HandleKey(AcKey key, bool fromList) {
    wxTextEntry* entry = GetTextEntry();
    if (!entry) return false;
    const CAutoCompleteModel::KeyResult r = m_model.HandleKey(key, fromList, GetText(), GetCaret());
    if (!r.handled) return false;
    if (r.textSet) {
        // Must be set before SetValue, which raises a text event that lands in OnTextChanged, and
        // stay set until the notification is out.
        m_completing = true;
        entry->SetValue(ToWx(r.text));
        entry->SetSelection(CharsOfBytes(r.text, static_cast<size_t>(r.selStart)),
                            CharsOfBytes(r.text, static_cast<size_t>(r.selEnd)));
        if (m_kind == kEdit) {
            auto* text = static_cast<wxTextCtrl*>(m_control);
            // SetValue leaves the text control marked as unmodified, though this text was chosen
            // by the user.
            text->MarkDirty();
            text->ShowPosition(CharsOfBytes(r.text, static_cast<size_t>(r.selEnd)));
        }
        if (r.notifyCompleted) Notify(kAcNotifyCompleted);
        m_completing = false;
    }
    if (m_popup) {
        if (m_model.IsShown()) m_popup->UpdateFromModel();
        else m_popup->HidePopup();
    }
    return true;
}

// Keypad keys count as their main-block twins, and keys without a role in the list become Other.
AcKey CAutoCompleteEdit::KeyOf(int code) {
    switch (code) {
    case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP: return AcKey::PageUp;
    case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN: return AcKey::PageDown;
    case WXK_END: case WXK_NUMPAD_END: return AcKey::End;
    case WXK_HOME: case WXK_NUMPAD_HOME: return AcKey::Home;
    case WXK_UP: case WXK_NUMPAD_UP: return AcKey::Up;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: return AcKey::Down;
    case WXK_RETURN: case WXK_NUMPAD_ENTER: return AcKey::Enter;
    case WXK_ESCAPE: return AcKey::Escape;
    case WXK_LEFT: case WXK_NUMPAD_LEFT: return AcKey::Left;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return AcKey::Right;
    default: return AcKey::Other;
    }
}

void CAutoCompleteEdit::OnKeyDown(wxKeyEvent& e) {
    const AcKey key = KeyOf(e.GetKeyCode());
    // Enter and Escape belong to the dialog unless the popup is up (the
    // char hook takes them then).
    if (key == AcKey::Enter || key == AcKey::Escape || key == AcKey::Other || e.HasAnyModifiers()) {
        e.Skip();
        return;
    }
    // A key the model doesn't take goes on to the control, so the caret still moves as usual.
    if (!HandleKey(key, false)) e.Skip();
}

// Runs before the key-down event. While the list is up it takes Enter and Escape ahead of the
// dialog, and Up and Down ahead of a combo's own handling. A key handled here isn't skipped, so
// OnKeyDown doesn't handle it a second time.
void CAutoCompleteEdit::OnCharHook(wxKeyEvent& e) {
    const AcKey key = KeyOf(e.GetKeyCode());
    if (IsPopupShown() && !e.HasAnyModifiers()) {
        const bool comboArrow = m_kind == kCombo && (key == AcKey::Up || key == AcKey::Down);
        if ((comboArrow || key == AcKey::Enter || key == AcKey::Escape) && HandleKey(key, false)) return;
    }
    e.Skip();
}

void CAutoCompleteEdit::OnKillFocus(wxFocusEvent& e) {
    // The control needs its own focus handling as well, so the event is always skipped.
    e.Skip();
    HidePopup();
}

void CAutoCompleteEdit::OnDropDown(wxCommandEvent& e) {
    e.Skip();
    // The combo's own list is opening, and the two lists would otherwise show together.
    HidePopup();
}
