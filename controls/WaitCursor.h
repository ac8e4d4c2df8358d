#pragma once
// The wait cursor over a long step of the user-interface thread, shown
// through the services (ShowWaitCursor); the console services show nothing.

// Shows the wait cursor for the life of the object; nested waits show it once.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
