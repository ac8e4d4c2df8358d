#pragma once
// The read-only log window of builds (the Output pane): lines appended at
// the end without limit, the newest in view, pending events run after each
// line when asked. A line end is one character in the control. Unless focus
// is allowed, it hands the focus back to the window it came from, or on to
// the next control when that lies in another top-level window or holds the
// log; once per arrival, after the focus event, and it keeps a focus given
// straight back.

#include "core/OutputLineSink.h"

#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <string>

class COutputLogEdit : public wxTextCtrl, public IOutputLineSink {
public:
    COutputLogEdit(wxWindow* parent, wxWindowID id);

    void AppendLine(const std::string& text, bool pump);
    // Replaces the last full line (appends to an empty control).
    void ReplaceLastLine(const std::string& text, bool pump);
    // The text with a line end after every line, as the control holds it.
    std::string GetLogText() const;

    // The builder's sink: every line pumps.
    void AppendLine(const std::string& line) override { AppendLine(line, true); }
    void ReplaceLastLine(const std::string& line) override { ReplaceLastLine(line, true); }

    int32_t m_bAllowFocus = 0;

private:
    void OnSetFocus(wxFocusEvent& event);
    void Pump();
    void ShowNewEnd();
    void RedrawRowsOnScroll();

    bool m_handBackPending = false;  // a hand-back waits for the event to end
    bool m_handingBack = false;      // the focus is being handed back now
    wxWeakRef<wxWindow> m_handedTo;  // where the last hand-back sent it
};
