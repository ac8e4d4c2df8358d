#include "controls/ui/OutputLogEdit.h"

#include "platform/Services.h"

#include <wx/toplevel.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <dlfcn.h>

namespace {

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
        const auto* otherLog = dynamic_cast<COutputLogEdit*>(w);
        if (dynamic_cast<wxControl*>(w) && w->IsShownOnScreen() && w->IsEnabled() && w->AcceptsFocus() &&
            !(otherLog && !otherLog->m_bAllowFocus))
            return w;
    }
    return nullptr;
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
    Bind(wxEVT_SET_FOCUS, &COutputLogEdit::OnSetFocus, this);
}

void COutputLogEdit::Pump() { qv::platform::GetServices().Pump(qv::platform::PumpMode::AllPending); }

void COutputLogEdit::AppendLine(const std::string& text, bool pump) {
    AppendText(wxString::FromUTF8(text) + "\n");
    ShowPosition(GetLastPosition());
    if (pump) Pump();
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
    ShowPosition(GetLastPosition());
    if (pump) Pump();
}

std::string COutputLogEdit::GetLogText() const { return GetValue().utf8_string(); }

void COutputLogEdit::OnSetFocus(wxFocusEvent& event) {
    wxWindow* previous = event.GetWindow();
    if (!previous) return;
    if (!m_bAllowFocus && previous != this) {
        // The focus goes back only within this window. A window of another
        // (the main window behind a modal wizard) would be activated and
        // raised above this one by the toolkit; the focus moves on to this
        // window's next control instead.
        if (wxGetTopLevelParent(previous) == wxGetTopLevelParent(this))
            previous->SetFocus();
        else if (wxWindow* next = NextFocusable(this))
            next->SetFocus();
        return;
    }
    event.Skip();
}
