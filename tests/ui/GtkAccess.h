#pragma once
// The few GTK calls the window tests need to see, drive or end the toolkit's
// own popups and dialogs, looked up in the running program (the windows
// library has loaded GTK; there are no GTK headers here). A call is null when
// the function is absent.
#include <wx/gdicmn.h>

#include <dlfcn.h>

namespace qvtest {

template <typename F>
F GtkCall(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

struct GtkRgba {
    double red, green, blue, alpha;
};

constexpr int kGtkResponseOk = -5;
constexpr int kGtkResponseCancel = -6;

inline bool GtkMapped(void* widget) {
    static const auto mapped = GtkCall<int (*)(void*)>("gtk_widget_get_mapped");
    return mapped && widget && mapped(widget) != 0;
}

// The centre of a GTK widget on the screen; wxDefaultPosition when unknown.
inline wxPoint GtkWidgetCentre(void* widget) {
    struct Rect {
        int x, y, width, height;
    };
    static const auto windowOf = GtkCall<void* (*)(void*)>("gtk_widget_get_window");
    static const auto origin = GtkCall<int (*)(void*, int*, int*)>("gdk_window_get_origin");
    static const auto allocation = GtkCall<void (*)(void*, Rect*)>("gtk_widget_get_allocation");
    if (!windowOf || !origin || !allocation || !widget) return wxDefaultPosition;
    void* window = windowOf(widget);
    if (!window) return wxDefaultPosition;
    int x = 0, y = 0;
    origin(window, &x, &y);
    Rect r{};
    allocation(widget, &r);
    return wxPoint(x + r.x + r.width / 2, y + r.y + r.height / 2);
}

}  // namespace qvtest
