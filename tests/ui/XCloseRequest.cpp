// The close box of a window manager, for the tests that run the program
// from outside: the display has no window manager, so the request the
// manager would send (WM_DELETE_WINDOW) is sent here. Xlib is the one the
// windows library has loaded; only its types come from the header.
#include "tests/ui/XCloseRequest.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace qvtest {

bool SendCloseRequest(unsigned long window) {
    auto find = [](const char* name) { return dlsym(RTLD_DEFAULT, name); };
    auto open = reinterpret_cast<Display* (*)(const char*)>(find("XOpenDisplay"));
    auto atom = reinterpret_cast<Atom (*)(Display*, const char*, int)>(find("XInternAtom"));
    auto send = reinterpret_cast<int (*)(Display*, Window, int, long, XEvent*)>(find("XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(find("XFlush"));
    auto close = reinterpret_cast<int (*)(Display*)>(find("XCloseDisplay"));
    if (!open || !atom || !send || !flush || !close || window == 0) return false;
    Display* display = open(nullptr);
    if (!display) return false;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, "WM_PROTOCOLS", 0);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atom(display, "WM_DELETE_WINDOW", 0));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = send(display, window, 0, NoEventMask, &event) != 0;
    flush(display);
    close(display);
    return sent;
}

bool SendCloseRequest(const std::string& windowId) {
    return SendCloseRequest(std::strtoul(windowId.c_str(), nullptr, 10));
}

} // namespace qvtest
