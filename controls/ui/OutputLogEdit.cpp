#include "controls/ui/OutputLogEdit.h"

#include "platform/Services.h"

#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <dlfcn.h>

namespace {

// The window can take the focus from the log and keep it: shown, enabled,
// in the log's top-level window and not one that holds the log (given the
// focus, a panel or a page passes it on to its first control, the log).
bool CanTakeFocusFromLog(wxWindow* w, COutputLogEdit* log) {
    if (!w || w == log || w->IsTopLevel() || !w->IsShownOnScreen() || !w->IsEnabled() || !w->AcceptsFocus())
        return false;
    if (wxGetTopLevelParent(w) != wxGetTopLevelParent(log)) return false;
    for (wxWindow* up = log->GetParent(); up; up = up->GetParent())
        if (up == w) return false;
    const auto* otherLog = dynamic_cast<COutputLogEdit*>(w);
    return !(otherLog && !otherLog->m_bAllowFocus);
}

// The first control after the log, in the tab order of its top-level
// window and round to its start, that takes the focus; null when none.
wxWindow* NextFocusable(COutputLogEdit* log) {
    std::vector<wxWindow*> order;
    const std::function<void(wxWindow*)> walk = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren()) {
            if (child->IsTopLevel()) continue;
            order.push_back(child);
            walk(child);
        }
    };
    if (wxWindow* top = wxGetTopLevelParent(log)) walk(top);
    const auto at = std::find(order.begin(), order.end(), log);
    if (at == order.end()) return nullptr;
    const size_t from = static_cast<size_t>(at - order.begin());
    for (size_t i = 1; i < order.size(); ++i) {
        wxWindow* w = order[(from + i) % order.size()];
        if (dynamic_cast<wxControl*>(w) && CanTakeFocusFromLog(w, log)) return w;
    }
    return nullptr;
}

// w is the window or lies inside it.
bool IsOrIsInside(wxWindow* w, wxWindow* outer) {
    for (; w; w = w->IsTopLevel() ? nullptr : w->GetParent())
        if (w == outer) return true;
    return false;
}

} // namespace

COutputLogEdit::COutputLogEdit(wxWindow* parent, wxWindowID id)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxTE_DONTWRAP) {
    // The window colour, read-only or not.
    SetBackgroundColour(wxColour(0xFF, 0xFF, 0xFF));
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // The toolkit's overlay scroll bars show only while the pointer moves
    // over the log, so a long line looked cut at the edge with no way to
    // its end: the log keeps classic bars, shown whenever a line is wider.
    using SetOverlayScrolling = void (*)(void*, int);
    static const auto setOverlay =
        reinterpret_cast<SetOverlayScrolling>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    if (setOverlay && GetHandle()) setOverlay(GetHandle(), 0);
    RedrawRowsOnScroll();
    Bind(wxEVT_SET_FOCUS, &COutputLogEdit::OnSetFocus, this);
}

namespace {

void QueueViewDraw(void* view) {
    using QueueDraw = void (*)(void*);
    static const auto queueDraw = reinterpret_cast<QueueDraw>(dlsym(RTLD_DEFAULT, "gtk_widget_queue_draw"));
    if (queueDraw && view) queueDraw(view);
}

void* TextViewOf(void* scrolled) {
    using ChildOf = void* (*)(void*);
    static const auto childOf = reinterpret_cast<ChildOf>(dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
    return childOf && scrolled ? childOf(scrolled) : nullptr;
}

// The adjustment's "value-changed", with the text view as its data.
void OnViewScrolled(void*, void* view) { QueueViewDraw(view); }

} // namespace

void COutputLogEdit::RedrawRowsOnScroll() {
    // The text view scrolls to a new end once it has measured the new rows,
    // in its own idle time, after ShowNewEnd has asked for a fresh draw:
    // each scroll asks again. The handler goes with the view.
    using GetAdjustment = void* (*)(void*);
    using ConnectObject = unsigned long (*)(void*, const char*, void (*)(), void*, int);
    static const auto vadjustment =
        reinterpret_cast<GetAdjustment>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_vadjustment"));
    static const auto connect = reinterpret_cast<ConnectObject>(dlsym(RTLD_DEFAULT, "g_signal_connect_object"));
    void* view = TextViewOf(GetHandle());
    void* adjustment = vadjustment && GetHandle() ? vadjustment(GetHandle()) : nullptr;
    if (connect && view && adjustment)
        connect(adjustment, "value-changed", reinterpret_cast<void (*)()>(&OnViewScrolled), view, 0);
}

void COutputLogEdit::Pump() { qv::platform::GetServices().Pump(qv::platform::PumpMode::AllPending); }

void COutputLogEdit::AppendLine(const std::string& text, bool pump) {
    AppendText(wxString::FromUTF8(text) + "\n");
    ShowNewEnd();
    if (pump) Pump();
}

void COutputLogEdit::ShowNewEnd() {
    ShowPosition(GetLastPosition());
    // The toolkit's text view draws from a cache of the rows round what it
    // shows, which a redraw of the control's frame leaves as it is: rows
    // appended while the view scrolled (the last ones once a build stops)
    // showed older rows until the log was scrolled, with or without a
    // redraw of the control. Asked to draw itself, the text view draws its
    // rows afresh.
    QueueViewDraw(TextViewOf(GetHandle()));
}

void COutputLogEdit::ReplaceLastLine(const std::string& text, bool pump) {
    const wxString value = GetValue();
    long start = 0;
    if (!value.empty()) {
        // The last full line starts after the line end before its own.
        const size_t end = value.Last() == '\n' ? value.length() - 1 : value.length();
        const size_t previous = end == 0 ? wxString::npos : value.rfind('\n', end - 1);
        start = previous == wxString::npos ? 0 : static_cast<long>(previous + 1);
    }
    Replace(start, GetLastPosition(), wxString::FromUTF8(text) + "\n");
    ShowNewEnd();
    if (pump) Pump();
}

std::string COutputLogEdit::GetLogText() const { return GetValue().utf8_string(); }

void COutputLogEdit::OnSetFocus(wxFocusEvent& event) {
    wxWindow* previous = event.GetWindow();
    if (!previous) return;
    if (m_bAllowFocus || previous == this || m_handingBack || m_handBackPending) {
        // Allowed, or an arrival while a hand-back is on its way or running:
        // it stays here, so the handler never starts a second hand-back of
        // its own and never runs inside itself.
        event.Skip();
        return;
    }
    if (m_handedTo && IsOrIsInside(previous, m_handedTo.get())) {
        // The window it was handed back to gave it straight back (or the
        // toolkit did): it stays here. The next arrival from elsewhere is
        // handed back again.
        m_handedTo = nullptr;
        event.Skip();
        return;
    }
    m_handedTo = nullptr;
    // The focus goes back only within this window. A window of another (the
    // main window behind a modal wizard) would be activated and raised
    // above this one by the toolkit; the focus moves on to this window's
    // next control instead, as it does when the window it came from holds
    // the log or cannot take it.
    wxWindow* target = CanTakeFocusFromLog(previous, this) ? previous : NextFocusable(this);
    if (!target) {
        event.Skip();
        return;
    }
    // Moved after the toolkit has finished this change, never from inside it.
    // Not when the focus has moved on meanwhile.
    m_handBackPending = true;
    CallAfter([this, to = wxWeakRef<wxWindow>(target), focused = wxWeakRef<wxWindow>(wxWindow::FindFocus())] {
        m_handBackPending = false;
        if (!to || wxWindow::FindFocus() != focused.get() || !CanTakeFocusFromLog(to.get(), this)) return;
        m_handedTo = to;
        m_handingBack = true;
        to->SetFocus();
        m_handingBack = false;
        // Given straight back while it moved: it stays here.
        if (wxWindow::FindFocus() == this) m_handedTo = nullptr;
    });
}
