#include "controls/ui/OutputLogEdit.h"

#include "platform/Services.h"

#include <dlfcn.h>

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
        previous->SetFocus();
        return;
    }
    event.Skip();
}
