#pragma once
// A window manager on the test's display (openbox), for the tests whose
// fault shows only where windows get frames, focus and a stacking order:
// started by the test, ended with it. And what the manager says of the
// windows: their stacking order.

#include <sys/types.h>

#include <vector>

class wxWindow;

namespace qvtest {

class WindowManagerOnDisplay {
public:
    // Starts openbox and waits until it manages the display.
    WindowManagerOnDisplay();
    ~WindowManagerOnDisplay();
    WindowManagerOnDisplay(const WindowManagerOnDisplay&) = delete;
    WindowManagerOnDisplay& operator=(const WindowManagerOnDisplay&) = delete;
    // It runs and manages the display.
    bool Running() const { return m_running; }

private:
    pid_t m_pid = -1;
    bool m_running = false;
};

// The X window of a top-level window; 0 when it has none.
unsigned long XWindowOf(const wxWindow* window);
// The managed windows, bottom first, as the window manager stacks them.
std::vector<unsigned long> StackingOrder();
// Where the window stands in that order (higher is above); -1 when absent.
int StackingIndex(const wxWindow* window);
int StackingIndex(unsigned long window);
// The window the manager made active; 0 when none.
unsigned long ActiveWindow();
// The window the window was made transient for (its owner); 0 when none.
unsigned long TransientFor(unsigned long window);

} // namespace qvtest
