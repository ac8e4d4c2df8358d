#pragma once
// The wait cursor over a long step of the user-interface thread. The GUI
// installs the hook; without one (tests, the unattended build) nothing is
// shown.

#include <functional>

// Called with true when a wait starts and false when the last one ends.
using WaitCursorHook = std::function<void(bool show)>;

// Installs a hook and returns the one it replaces; empty removes it.
WaitCursorHook SetWaitCursorHook(WaitCursorHook hook);

// Shows the wait cursor for the life of the object; nested waits show it once.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
