#include "controls/ui/ModalAbove.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <dlfcn.h>

void SetToolkitModal(wxWindow* window, bool modal) {
    if (!window || !window->GetHandle()) return;
    // GTK is loaded with the windows library; the build has its library
    // but not its headers, so the one call is found by name.
    using SetModal = void (*)(void*, int);
    static const auto setModal = reinterpret_cast<SetModal>(dlsym(RTLD_DEFAULT, "gtk_window_set_modal"));
    if (setModal) setModal(window->GetHandle(), modal ? 1 : 0);
}

bool MakeModalAboveModalOpener(wxWindow* window, wxWindow* opener) {
    auto* top = dynamic_cast<wxDialog*>(opener ? wxGetTopLevelParent(opener) : nullptr);
    if (!window || !top || !top->IsModal()) return false;
    SetToolkitModal(window, true);
    return true;
}
