#pragma once
// The close box of a window manager for a window of another program.

#include <string>

namespace qvtest {

// Sends the window (an X window id, as xdotool prints it) the request to
// close that a window manager sends for its close box. False when the
// display or the window cannot be reached.
bool SendCloseRequest(unsigned long window);
bool SendCloseRequest(const std::string& windowId);

} // namespace qvtest
