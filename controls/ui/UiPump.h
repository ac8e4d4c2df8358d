#pragma once
// The message pumps of the services, on the toolkit's event loop: while one
// runs, an event filter lets only its mode's kinds of events through and
// drops the rest as handled. Long operations on the user-interface thread
// open a CUiOperation; a top-level window closed or destroyed while one
// runs (in these pumps or in any other loop, yield or idle pass) is hidden
// and deleted only after the outermost operation has returned, so the
// operation never finds its windows deleted.

#include "controls/PumpKeepList.h"

#include <functional>

class wxEvent;
class wxWindow;

// Runs one pump of the mode.
void RunUiPump(qv::platform::PumpMode mode);

// Runs every pending event through keep (the event and its kind); the
// others are dropped. No idle processing.
void RunFilteredPump(const std::function<bool(const wxEvent&, UiEventKind)>& keep);

// Events the pumps dropped since the program started.
long GetDroppedEventCount();

// The application base calls this before each idle pass: windows that
// pass deletes during an operation are held back.
void BeforeUiIdle();

class CUiOperation {
public:
    CUiOperation();
    ~CUiOperation();
    CUiOperation(const CUiOperation&) = delete;
    CUiOperation& operator=(const CUiOperation&) = delete;

    // An operation is running.
    static bool IsActive();
};
