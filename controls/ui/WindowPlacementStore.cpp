#include "controls/ui/WindowPlacementStore.h"

#include "controls/WindowPlacementText.h"
#include "core/CreateDirectoryPath.h"
#include "core/SettingsStore.h"
#include "platform/HostFile.h"
#include "platform/SettingsFolder.h"

#include <wx/toplevel.h>

bool RestoreWindowPlacement(wxTopLevelWindow* window, const std::string& name) {
    if (!window || name.empty()) return false;
    const std::string text = GetSettingsStore().GetProfileString(kWindowPlacementsSection, name);
    const std::optional<WindowPlacement> p = ParseWindowPlacement(text);
    if (!p) return false;
    window->Move(p->left, p->top);
    window->SetClientSize(p->width, p->height);
    if (p->state == 1) window->Maximize(true);
    return true;
}

bool SaveWindowPlacement(const wxTopLevelWindow* window, const std::string& name) {
    if (!window || name.empty()) return false;
    WindowPlacement p;
    // The size kept is the client area's: the frame a window manager adds
    // is not known alike at every open (the toolkit learns it after the
    // window shows), so a kept frame size came back a little larger.
    const wxPoint at = window->GetPosition();
    const wxSize size = window->GetClientSize();
    p.left = at.x;
    p.top = at.y;
    p.width = size.x;
    p.height = size.y;
    p.state = window->IsMaximized() ? 1 : (window->IsIconized() ? 2 : 0);
    // The first window to keep its placement makes the settings folder.
    const std::string folder = qv::platform::GetSettingsFolder();
    if (!qv::platform::IsDirectory(folder)) CreateDirectoryPath(folder);
    return GetSettingsStore().WriteProfileString(kWindowPlacementsSection, name, FormatWindowPlacement(p));
}
