/*
 * Carries numeric window messages over wx events and sorts wx events into coarse kinds. Sending
 * runs the handlers at once and returns the result they left in the event; posting only queues the
 * event and returns before it is handled.
 */
#include "controls/ui/UiEvents.h"

wxDEFINE_EVENT(QV_EVT_WINDOW_MESSAGE, CWindowMessageEvent);

CWindowMessageEvent::CWindowMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
    : wxCommandEvent(QV_EVT_WINDOW_MESSAGE), m_message(message), m_wParam(wParam), m_lParam(lParam) {}

UiEventKind ClassifyUiEvent(const wxEvent& event) {
    const wxEventType t = event.GetEventType();
    if (t == wxEVT_PAINT || t == wxEVT_ERASE_BACKGROUND || t == wxEVT_NC_PAINT) return UiEventKind::Paint;
    if (t == wxEVT_MOTION) return UiEventKind::MouseMove;
    // The second press of a double click arrives as a DCLICK event in place of a DOWN, so both
    // count as a press and each LeftUp keeps its LeftDown.
    if (t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_DCLICK) return UiEventKind::LeftDown;
    if (t == wxEVT_LEFT_UP) return UiEventKind::LeftUp;
    if (t == wxEVT_RIGHT_DOWN || t == wxEVT_RIGHT_UP || t == wxEVT_RIGHT_DCLICK || t == wxEVT_MIDDLE_DOWN ||
        t == wxEVT_MIDDLE_UP || t == wxEVT_MIDDLE_DCLICK || t == wxEVT_AUX1_DOWN || t == wxEVT_AUX1_UP ||
        t == wxEVT_AUX2_DOWN || t == wxEVT_AUX2_UP || t == wxEVT_MOUSEWHEEL || t == wxEVT_ENTER_WINDOW ||
        t == wxEVT_LEAVE_WINDOW)
        return UiEventKind::OtherMouse;
    // wx sends the char hook ahead of the key-down event, so one key press can be classified as
    // KeyDown twice.
    if (t == wxEVT_KEY_DOWN || t == wxEVT_CHAR_HOOK) return UiEventKind::KeyDown;
    if (t == wxEVT_KEY_UP) return UiEventKind::KeyUp;
    if (t == wxEVT_CHAR) return UiEventKind::Char;
    if (t == wxEVT_SET_CURSOR) return UiEventKind::SetCursor;
    if (t == wxEVT_ACTIVATE) return UiEventKind::Activate;
    if (t == wxEVT_ACTIVATE_APP) return UiEventKind::ActivateApp;
    if (t == wxEVT_CLOSE_WINDOW) return UiEventKind::Close;
    if (t == wxEVT_TIMER) return UiEventKind::Timer;
    if (t == wxEVT_IDLE) return UiEventKind::Idle;
    if (t == wxEVT_UPDATE_UI || t == wxEVT_MENU_OPEN || t == wxEVT_MENU_CLOSE || t == wxEVT_MENU_HIGHLIGHT)
        return UiEventKind::Refresh;
    // Has to follow the named types: a wxUpdateUIEvent is itself a command event and would come
    // out as Command instead of Refresh. A CWindowMessageEvent does end up here as Command.
    if (event.IsCommandEvent()) return UiEventKind::Command;
    return UiEventKind::Other;
}

intptr_t SendWindowMessage(wxWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!window) return 0;
    CWindowMessageEvent e(message, wParam, lParam);
    e.SetEventObject(window);
    e.SetId(window->GetId());
    // Going through GetEventHandler lets handlers pushed onto the window see the message too. As a
    // command event it climbs to the parent windows when unhandled.
    window->GetEventHandler()->ProcessEvent(e);
    return e.GetResult();
}

bool PostWindowMessage(wxWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!window) return false;
    auto* e = new CWindowMessageEvent(message, wParam, lParam);
    e->SetEventObject(window);
    e->SetId(window->GetId());
    // QueueEvent takes ownership, so the event must be on the heap and must not be deleted or used
    // here afterwards. The true returned below means queued, not handled.
    window->GetEventHandler()->QueueEvent(e);
    return true;
}
