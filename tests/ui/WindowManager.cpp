// Xlib and GDK are the ones the windows library has loaded; only Xlib's
// types come from its header.
#include "tests/ui/WindowManager.h"

#include "tests/ui/GtkAccess.h"
#include "tests/ui/UiTestSupport.h"

#include <X11/Xlib.h>

#include <wx/window.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

// POSIX leaves this declaration to the program; passing it on gives the window manager the same
// DISPLAY and other settings as the tests.
extern char** environ;

namespace qvtest {

namespace {

// The 32-bit items of a property of the window (the root window when 0).
std::vector<unsigned long> WindowProperty(unsigned long window, const char* name) {
    // Symbols are looked up among the libraries already loaded in the process, and a missing one
    // gives a null pointer. The functions here that do this check their pointers before the first
    // call and otherwise give up quietly.
    auto find = [](const char* symbol) { return dlsym(RTLD_DEFAULT, symbol); };
    auto open = reinterpret_cast<Display* (*)(const char*)>(find("XOpenDisplay"));
    auto atom = reinterpret_cast<Atom (*)(Display*, const char*, int)>(find("XInternAtom"));
    auto get = reinterpret_cast<int (*)(Display*, Window, Atom, long, long, int, Atom, Atom*, int*, unsigned long*,
                                        unsigned long*, unsigned char**)>(find("XGetWindowProperty"));
    auto release = reinterpret_cast<int (*)(void*)>(find("XFree"));
    auto close = reinterpret_cast<int (*)(Display*)>(find("XCloseDisplay"));
    std::vector<unsigned long> items;
    if (!open || !atom || !get || !release || !close) return items;
    // A null name means the display in DISPLAY. The query runs on a connection of its own, apart
    // from the one the windows library uses, and has to close it on each path after this point.
    Display* display = open(nullptr);
    if (!display) return items;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length of 4096 counts 32-bit units, so at most that many items are read. The zero after
    // it leaves the property in place, and any type is accepted because callers ask for windows,
    // cardinals and others.
    if (get(display, window ? window : DefaultRootWindow(display), atom(display, name, 0), 0, 4096, 0,
            AnyPropertyType, &type, &format,
            &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands out items of format 32 as an array of long, even where long has 64 bits;
        // reading them as 32-bit integers would split each value in two.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    // Data can be returned even if its format was not 32, so it is released apart from the check
    // above.
    if (data) release(data);
    close(display);
    return items;
}

std::vector<unsigned long> RootProperty(const char* name) { return WindowProperty(0, name); }

// A probe window mapped on the display: true once the window manager has
// framed it (it set the frame's extents and lists it among the windows it
// manages); the probe is gone from the list again before this returns.
bool FramesAWindow() {
    auto find = [](const char* symbol) { return dlsym(RTLD_DEFAULT, symbol); };
    auto open = reinterpret_cast<Display* (*)(const char*)>(find("XOpenDisplay"));
    auto create = reinterpret_cast<Window (*)(Display*, Window, int, int, unsigned, unsigned, unsigned,
                                              unsigned long, unsigned long)>(find("XCreateSimpleWindow"));
    auto map = reinterpret_cast<int (*)(Display*, Window)>(find("XMapWindow"));
    auto destroy = reinterpret_cast<int (*)(Display*, Window)>(find("XDestroyWindow"));
    auto flush = reinterpret_cast<int (*)(Display*)>(find("XFlush"));
    auto close = reinterpret_cast<int (*)(Display*)>(find("XCloseDisplay"));
    if (!open || !create || !map || !destroy || !flush || !close) return false;
    Display* display = open(nullptr);
    if (!display) return false;
    const Window probe = create(display, DefaultRootWindow(display), 0, 0, 40, 30, 0, 0, 0);
    map(display, probe);
    // Xlib buffers requests; without the flush the server, and so the manager, might not hear of
    // the probe while this function waits.
    flush(display);
    const auto listed = [probe] {
        const std::vector<unsigned long> clients = RootProperty("_NET_CLIENT_LIST");
        return std::find(clients.begin(), clients.end(), probe) != clients.end();
    };
    // A window mapped while the manager is still starting may be lost to
    // it (it stays unmapped): mapped again every half second, a request
    // the manager takes once it is ready and ignores for a window it has.
    auto last = std::chrono::steady_clock::now();
    const bool framed = probe && WaitForOutside([&] {
        // Both signs are needed: the four extents show that the frame was measured, the list that
        // the manager has taken the window on.
        if (WindowProperty(probe, "_NET_FRAME_EXTENTS").size() == 4 && listed()) return true;
        if (std::chrono::steady_clock::now() - last > std::chrono::milliseconds(500)) {
            map(display, probe);
            flush(display);
            last = std::chrono::steady_clock::now();
        }
        return false;
    });
    if (probe) destroy(display, probe);
    flush(display);
    // Waits even when framing failed, so a late manager does not leave the probe in the list that
    // StackingOrder and similar queries are compared against. With both waits running out, this
    // function takes about thirty seconds.
    const bool released = WaitForOutside([&] { return !listed(); });
    close(display);
    return framed && released;
}

} // namespace

// Starts openbox and returns only when it has proved able to frame a window or the waits ran out,
// so a test has to ask Running() before relying on it.
WindowManagerOnDisplay::WindowManagerOnDisplay(const std::string& configuration) {
    std::vector<const char*> args = {"openbox", "--sm-disable"};
    if (!configuration.empty()) {
        char pattern[] = "/tmp/qv-openbox-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) return;
        const bool written = write(fd, configuration.data(), configuration.size()) ==
                             static_cast<ssize_t>(configuration.size());
        close(fd);
        // mkstemp has replaced the X's in the pattern with the real name. It is kept before the
        // write is checked so that the destructor removes the file after a failed write too.
        m_configFile = pattern;
        if (!written) return;
        // The argument list holds a pointer into m_configFile, so that string must not change
        // before the process is spawned.
        args.insert(args.end(), {"--config-file", m_configFile.c_str()});
    }
    args.push_back(nullptr);
    if (posix_spawnp(&m_pid, args[0], nullptr, nullptr, const_cast<char**>(args.data()), environ) != 0) {
        // After a failed spawn the id's value is unspecified; -1 keeps the destructor and Hold()
        // from signalling some other process.
        m_pid = -1;
        return;
    }
    // The manager names its check window on the root when it takes the
    // display, which may be well before it frames windows on a busy
    // machine: it runs once it has framed a window of its own kind.
    m_running = WaitForOutside([] { return !RootProperty("_NET_SUPPORTING_WM_CHECK").empty(); }) && FramesAWindow();
    PumpUi();
}

WindowManagerOnDisplay::~WindowManagerOnDisplay() {
    if (!m_configFile.empty()) unlink(m_configFile.c_str());
    if (m_pid <= 0) return;
    // A manager stopped by Hold(true) would leave SIGTERM pending and waitpid would block for
    // good, so it is continued first.
    kill(m_pid, SIGCONT);
    kill(m_pid, SIGTERM);
    // Reaps the child, and makes sure the manager is gone before a later test starts its own on
    // the same display.
    waitpid(m_pid, nullptr, 0);
    PumpUi();
}

// Maps a plain X window that the windows library knows nothing of. The connection stays open in
// m_display for the object's life, because the server destroys a client's windows when its
// connection closes.
BareWindow::BareWindow() {
    auto find = [](const char* symbol) { return dlsym(RTLD_DEFAULT, symbol); };
    auto open = reinterpret_cast<Display* (*)(const char*)>(find("XOpenDisplay"));
    auto create = reinterpret_cast<Window (*)(Display*, Window, int, int, unsigned, unsigned, unsigned,
                                              unsigned long, unsigned long)>(find("XCreateSimpleWindow"));
    auto map = reinterpret_cast<int (*)(Display*, Window)>(find("XMapWindow"));
    auto flush = reinterpret_cast<int (*)(Display*)>(find("XFlush"));
    if (!open || !create || !map || !flush) return;
    Display* display = open(nullptr);
    if (!display) return;
    m_display = display;
    m_window = create(display, DefaultRootWindow(display), 100, 100, 300, 200, 0, 0, 0);
    map(display, m_window);
    flush(display);
}

BareWindow::~BareWindow() {
    auto find = [](const char* symbol) { return dlsym(RTLD_DEFAULT, symbol); };
    auto destroy = reinterpret_cast<int (*)(Display*, Window)>(find("XDestroyWindow"));
    auto close = reinterpret_cast<int (*)(Display*)>(find("XCloseDisplay"));
    if (!m_display || !destroy || !close) return;
    auto* display = static_cast<Display*>(m_display);
    if (m_window) destroy(display, m_window);
    close(display);
}

// Stopping the process freezes the manager without ending it: requests to it wait until
// Hold(false) lets it go on.
void WindowManagerOnDisplay::Hold(bool still) {
    if (m_pid > 0) kill(m_pid, still ? SIGSTOP : SIGCONT);
}

unsigned long XWindowOf(const wxWindow* window) {
    static const auto windowOf = GtkCall<void* (*)(void*)>("gtk_widget_get_window");
    static const auto xid = GtkCall<unsigned long (*)(void*)>("gdk_x11_window_get_xid");
    // A widget has no GDK window before it is realized; the result is then 0, which the queries
    // below treat as no window.
    void* gdk = window && windowOf && xid ? windowOf(window->GetHandle()) : nullptr;
    return gdk ? xid(gdk) : 0;
}

std::vector<unsigned long> StackingOrder() { return RootProperty("_NET_CLIENT_LIST_STACKING"); }

int StackingIndex(const wxWindow* window) { return StackingIndex(XWindowOf(window)); }

// Counts from the bottom, as the manager's stacking list does: in the order 7, 9, 12 the window 9
// has index 1 and 12 is on top. A window that is not listed, or the id 0, gives -1.
int StackingIndex(unsigned long id) {
    const std::vector<unsigned long> order = StackingOrder();
    const auto at = std::find(order.begin(), order.end(), id);
    return id == 0 || at == order.end() ? -1 : static_cast<int>(at - order.begin());
}

unsigned long ActiveWindow() {
    const std::vector<unsigned long> active = RootProperty("_NET_ACTIVE_WINDOW");
    // The manager may also store 0 when no window is active, so both cases read the same to the
    // caller.
    return active.empty() ? 0 : active[0];
}

bool ClientPosition(unsigned long window, int& x, int& y) {
    auto find = [](const char* symbol) { return dlsym(RTLD_DEFAULT, symbol); };
    auto open = reinterpret_cast<Display* (*)(const char*)>(find("XOpenDisplay"));
    auto translate = reinterpret_cast<int (*)(Display*, Window, Window, int, int, int*, int*, Window*)>(
        find("XTranslateCoordinates"));
    auto close = reinterpret_cast<int (*)(Display*)>(find("XCloseDisplay"));
    if (!open || !translate || !close || window == 0) return false;
    Display* display = open(nullptr);
    if (!display) return false;
    Window child = 0;
    // Translates the client area's own corner to root coordinates. The window's stored position
    // would not do, since under a manager that reparents windows it is relative to the frame.
    const bool known = translate(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
    close(display);
    return known;
}

bool FramePosition(unsigned long window, int& x, int& y) {
    // The extents are left, right, top, bottom.
    const std::vector<unsigned long> extents = WindowProperty(window, "_NET_FRAME_EXTENTS");
    // Without the extents the manager has not framed the window yet, so there is no frame corner
    // to report; callers can poll until this returns true.
    if (extents.size() != 4 || !ClientPosition(window, x, y)) return false;
    // With a client at 301,220 and extents 1, 1, 20, 1 the frame's corner is 300,200.
    x -= static_cast<int>(extents[0]);
    y -= static_cast<int>(extents[2]);
    return true;
}

bool FrameRectangle(unsigned long window, int& x, int& y, int& width, int& height) {
    auto find = [](const char* symbol) { return dlsym(RTLD_DEFAULT, symbol); };
    auto open = reinterpret_cast<Display* (*)(const char*)>(find("XOpenDisplay"));
    auto attributes = reinterpret_cast<int (*)(Display*, Window, XWindowAttributes*)>(find("XGetWindowAttributes"));
    auto close = reinterpret_cast<int (*)(Display*)>(find("XCloseDisplay"));
    const std::vector<unsigned long> extents = WindowProperty(window, "_NET_FRAME_EXTENTS");
    if (!open || !attributes || !close || extents.size() != 4 || !FramePosition(window, x, y)) return false;
    Display* display = open(nullptr);
    if (!display) return false;
    XWindowAttributes a{};
    const bool known = attributes(display, window, &a) != 0;
    close(display);
    if (!known) return false;
    // The attributes give the client's size alone, so the extents of both sides are added: a
    // client 640 wide with 1 on the left and 1 on the right gives 642.
    width = a.width + static_cast<int>(extents[0] + extents[1]);
    height = a.height + static_cast<int>(extents[2] + extents[3]);
    return true;
}

unsigned long TransientFor(unsigned long window) {
    auto find = [](const char* symbol) { return dlsym(RTLD_DEFAULT, symbol); };
    auto open = reinterpret_cast<Display* (*)(const char*)>(find("XOpenDisplay"));
    auto hint = reinterpret_cast<int (*)(Display*, Window, Window*)>(find("XGetTransientForHint"));
    auto close = reinterpret_cast<int (*)(Display*)>(find("XCloseDisplay"));
    if (!open || !hint || !close || window == 0) return 0;
    Display* display = open(nullptr);
    if (!display) return 0;
    Window owner = 0;
    // A zero return means that the window carries no such hint; the caller then gets 0, the same
    // as for a display that could not be opened.
    if (!hint(display, window, &owner)) owner = 0;
    close(display);
    return owner;
}

unsigned long TopWindowAt(int x, int y) {
    auto find = [](const char* symbol) { return dlsym(RTLD_DEFAULT, symbol); };
    auto open = reinterpret_cast<Display* (*)(const char*)>(find("XOpenDisplay"));
    auto query = reinterpret_cast<int (*)(Display*, Window, Window*, Window*, Window**, unsigned int*)>(
        find("XQueryTree"));
    auto attributes = reinterpret_cast<int (*)(Display*, Window, XWindowAttributes*)>(find("XGetWindowAttributes"));
    auto release = reinterpret_cast<int (*)(void*)>(find("XFree"));
    auto close = reinterpret_cast<int (*)(Display*)>(find("XCloseDisplay"));
    if (!open || !query || !attributes || !release || !close) return 0;
    // After every request this program has sent.
    static const auto gdkDisplay = GtkCall<void* (*)()>("gdk_display_get_default");
    static const auto sync = GtkCall<void (*)(void*)>("gdk_display_sync");
    // The server keeps no order between two connections, so without this round trip the query
    // below could overtake a show or raise that GDK has only buffered.
    if (gdkDisplay && sync && gdkDisplay()) sync(gdkDisplay());
    Display* display = open(nullptr);
    if (!display) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    // The root's children come bottom first.
    if (query(display, DefaultRootWindow(display), &root, &parent, &children, &count) && children) {
        // Walks down from the top and stops at the first hit; testing before the decrement lets
        // the unsigned index reach 0 without wrapping, so a count of 3 visits 2, 1, 0.
        for (unsigned int i = count; i-- > 0 && found == 0;) {
            XWindowAttributes a{};
            // Skips unmapped windows and input-only ones, which cover a point without showing
            // anything there.
            if (!attributes(display, children[i], &a) || a.map_state != IsViewable || a.c_class != InputOutput)
                continue;
            // The position is the border's outer corner, so the border counts twice: at x 10,
            // width 100 and border 1 the window covers 10 to 111. What is found is a child of the
            // root, which for a managed window is the manager's frame, not the client.
            if (x >= a.x && y >= a.y && x < a.x + a.width + 2 * a.border_width &&
                y < a.y + a.height + 2 * a.border_width)
                found = children[i];
        }
    }
    if (children) release(children);
    close(display);
    return found;
}

void FocusFollowsPointer() {
    auto find = [](const char* symbol) { return dlsym(RTLD_DEFAULT, symbol); };
    auto open = reinterpret_cast<Display* (*)(const char*)>(find("XOpenDisplay"));
    auto focus = reinterpret_cast<int (*)(Display*, Window, int, Time)>(find("XSetInputFocus"));
    auto sync = reinterpret_cast<int (*)(Display*, int)>(find("XSync"));
    auto close = reinterpret_cast<int (*)(Display*)>(find("XCloseDisplay"));
    if (!open || !focus || !sync || !close) return;
    Display* display = open(nullptr);
    if (!display) return;
    // PointerRoot makes the keyboard focus follow whichever window is under the pointer, so typed
    // keys reach a window without a manager having to give it the focus.
    focus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    // Waits until the server has handled the request, so the new focus is in force when this
    // returns.
    sync(display, 0);
    close(display);
}

} // namespace qvtest
