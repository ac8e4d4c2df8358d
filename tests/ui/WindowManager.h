#pragma once
// A window manager on the test's display (openbox), for the tests whose
// fault shows only where windows get frames, focus and a stacking order:
// started by the test, ended with it. And what the manager says of the
// windows: their stacking order; and, with a manager or without, which
// window the X server shows on top at a point.

#include <sys/types.h>

#include <string>
#include <vector>

class wxWindow;

namespace qvtest {

class WindowManagerOnDisplay {
public:
    // Starts openbox and waits until it frames windows (a probe window of
    // its own, mapped and framed, is gone again); with a configuration (the
    // text of an rc.xml) in place of its own.
    explicit WindowManagerOnDisplay(const std::string& configuration = {});
    ~WindowManagerOnDisplay();
    WindowManagerOnDisplay(const WindowManagerOnDisplay&) = delete;
    WindowManagerOnDisplay& operator=(const WindowManagerOnDisplay&) = delete;
    // It runs and frames the windows mapped from now on.
    bool Running() const { return m_running; }
    // Holds the manager still (it frames, places and answers nothing) or
    // lets it go on: a window manager slow to get to a new window.
    void Hold(bool still);

private:
    std::string m_configFile;
    pid_t m_pid = -1;
    bool m_running = false;
};

// An X window of no toolkit, mapped at once on a connection of its own:
// what a window manager must frame however early it comes. Destroyed with
// the object.
class BareWindow {
public:
    BareWindow();
    ~BareWindow();
    BareWindow(const BareWindow&) = delete;
    BareWindow& operator=(const BareWindow&) = delete;
    // 0 when the display could not be asked.
    unsigned long Id() const { return m_window; }

private:
    void* m_display = nullptr;
    unsigned long m_window = 0;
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
// Where the window's own area (its X window) lies on the screen; false
// when the display cannot be asked.
bool ClientPosition(unsigned long window, int& x, int& y);
// Where the manager has put the window's frame: its outer corner on the
// screen, from the window's own place and the frame's extents; false while
// the window is not framed.
bool FramePosition(unsigned long window, int& x, int& y);
// The whole rectangle the manager's frame takes on the screen (the window's
// own area and the frame's extents round it); false while the window is not
// framed.
bool FrameRectangle(unsigned long window, int& x, int& y, int& width, int& height);
// The window the window was made transient for (its owner); 0 when none.
unsigned long TransientFor(unsigned long window);
// The top-level X window a click at the point of the screen lands on, as
// the X server stacks them once it has handled every request of this
// program (with a manager, the frame it put round the window); 0 when none
// or the display cannot be asked.
unsigned long TopWindowAt(int x, int y);
// Gives the X focus back to the rule of a display without a manager: the
// window under the pointer has it.
void FocusFollowsPointer();

} // namespace qvtest
