#pragma once
// Our events: the kinds the pumps sort toolkit events into, and the window
// messages that the windows exchange (a message number and its two values),
// sent (handled at once, with a result) or posted (queued).

#include "controls/PumpKeepList.h"

#include <wx/event.h>

#include <cstdint>

class wxWindow;

UiEventKind ClassifyUiEvent(const wxEvent& event);

class CWindowMessageEvent : public wxCommandEvent {
public:
    CWindowMessageEvent(uint32_t message = 0, uintptr_t wParam = 0, intptr_t lParam = 0);
    wxEvent* Clone() const override { return new CWindowMessageEvent(*this); }

    uint32_t GetMessage() const { return m_message; }
    uintptr_t GetWParam() const { return m_wParam; }
    intptr_t GetLParam() const { return m_lParam; }
    // What a handler answers to a sent message; 0 unless set.
    void SetResult(intptr_t result) { m_result = result; }
    intptr_t GetResult() const { return m_result; }

private:
    uint32_t m_message;
    uintptr_t m_wParam;
    intptr_t m_lParam;
    intptr_t m_result = 0;
};

wxDECLARE_EVENT(QV_EVT_WINDOW_MESSAGE, CWindowMessageEvent);

// Handled by the window (and its parents, as commands travel) before this
// returns; the handler's result, 0 when none handled it or no window.
intptr_t SendWindowMessage(wxWindow* window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
// Queued for the window; false without one.
bool PostWindowMessage(wxWindow* window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

// Binds a handler of one message number on a window.
template <typename F>
void BindWindowMessage(wxWindow* window, uint32_t message, F handler);

// ---- inline -------------------------------------------------------------------

#include <wx/window.h>

template <typename F>
void BindWindowMessage(wxWindow* window, uint32_t message, F handler) {
    window->Bind(QV_EVT_WINDOW_MESSAGE, [message, handler](CWindowMessageEvent& e) {
        if (e.GetMessage() == message) handler(e);
        else e.Skip();
    });
}
