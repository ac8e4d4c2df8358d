#pragma once
// Which kinds of window events each message pump lets through; every other
// event is dropped and counted as handled. The GUI layer sorts its toolkit's
// events into these kinds.

#include "platform/Services.h"

enum class UiEventKind {
    Paint,
    MouseMove,
    LeftDown,
    LeftUp,
    OtherMouse,  // other buttons, wheel, enter and leave
    KeyDown,
    KeyUp,
    Char,
    Command,  // buttons, menus, controls' notifications
    SetCursor,
    Activate,     // a window gains or loses activation
    ActivateApp,  // the application does
    Close,
    Timer,
    Idle,
    Refresh,  // update-UI and menu opening: they only bring states up to date
    Other,    // sizing, focus and the rest
};

// True when the pump of that mode dispatches the kind. Refresh is kept by
// every pump: a menu or button showing a stale state misleads the user.
bool PumpKeeps(qv::platform::PumpMode mode, UiEventKind kind);

// The Working dialog's own pump: everything for the dialog and its controls,
// and for other windows paint, activation and refresh only.
bool WorkingPumpKeeps(bool forTheDialog, UiEventKind kind);
