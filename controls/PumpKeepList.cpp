/*
 * Two stateless lookups answer whether a message pump dispatches an event of a given kind or drops
 * it. PumpKeeps decides by the pump's mode, WorkingPumpKeeps by whether the event belongs to the
 * dialog.
 */
#include "controls/PumpKeepList.h"

using qv::platform::PumpMode;

bool PumpKeeps(PumpMode mode, UiEventKind kind) {
    if (kind == UiEventKind::Refresh) return true;
    switch (mode) {
    case PumpMode::AllPending:
        return true;
    case PumpMode::OneMessage:
        // Buttons, paint, mouse move, keys, commands and the cursor.
        switch (kind) {
        case UiEventKind::LeftDown:
        case UiEventKind::LeftUp:
        case UiEventKind::Paint:
        case UiEventKind::MouseMove:
        case UiEventKind::KeyDown:
        case UiEventKind::KeyUp:
        case UiEventKind::Command:
        case UiEventKind::SetCursor:
        case UiEventKind::Activate:
            return true;
        default:
            return false;
        }
    case PumpMode::OutputIdle:
        switch (kind) {
        case UiEventKind::Activate:
        case UiEventKind::Paint:
        case UiEventKind::ActivateApp:
        case UiEventKind::MouseMove:
        case UiEventKind::LeftDown:
        case UiEventKind::LeftUp:
            return true;
        default:
            return false;
        }
    // This mode lists what it drops, so a kind added to the enum is kept here at once; OneMessage,
    // OutputIdle and PaintOnly drop a new kind until it is listed.
    case PumpMode::LauncherIdle:
        return kind != UiEventKind::MouseMove && kind != UiEventKind::LeftDown && kind != UiEventKind::LeftUp;
    case PumpMode::PaintOnly:
        return kind == UiEventKind::Paint || kind == UiEventKind::MouseMove;
    }
    // Reached by a mode value without a case above; such a pump keeps Refresh alone.
    return false;
}

bool WorkingPumpKeeps(bool forTheDialog, UiEventKind kind) {
    if (forTheDialog) return true;
    return kind == UiEventKind::Paint || kind == UiEventKind::Activate || kind == UiEventKind::ActivateApp ||
           kind == UiEventKind::Refresh;
}
