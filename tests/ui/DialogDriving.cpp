/*
 * Saves a picture of one window by running an external grab command on it, with UI events pumped
 * both before the grab and until that process has exited, so the window can finish painting.
 */
#include "tests/ui/DialogDriving.h"

#include "platform/Process.h"
#include "tests/ui/GtkAccess.h"

#include <wx/utils.h>

#include <cstdlib>
#include <string>

using namespace qv::platform;

namespace qvtest {

void Shot(wxWindow* window, const char* name) {
    const char* dir = std::getenv("QV_SHOT_DIR");
    if (!dir || !*dir) return;
    window->Raise();
    window->Refresh();
    window->Update();
    for (int i = 0; i < 10; ++i) {
        PumpUi();
        wxMilliSleep(50);
    }
    ChildProcess import;
    ProcessStart start;
    start.program = "gm";
    static const auto windowOf = GtkCall<void* (*)(void*)>("gtk_widget_get_window");
    static const auto xid = GtkCall<unsigned long (*)(void*)>("gdk_x11_window_get_xid");
    void* gdk = windowOf ? windowOf(window->GetHandle()) : nullptr;
    // Without a GDK window or a way to get its X11 id, the grab falls back to the whole root
    // window.
    const std::string id = gdk && xid ? std::to_string(xid(gdk)) : "root";
    start.args = {"import", "-window", id, std::string(dir) + "/" + name + ".png"};
    if (import.Start(start) != kProcessOk) return;
    while (!import.HasExited()) {
        PumpUi();
        import.WaitForActivity(20);
    }
}

} // namespace qvtest
