#pragma once
// Window placements by name in the settings store ([WindowPlacements]).

#include <string>

class wxTopLevelWindow;

// Puts the window where the stored placement says; false (the window
// untouched) when there is none under the name or it is not well formed.
bool RestoreWindowPlacement(wxTopLevelWindow* window, const std::string& name);
// Stores the window's normal position, the size of its client area and
// whether it is maximized (the settings folder made when missing); false
// when the name is empty or the store could not write. Restoring puts the
// window there with that client size, whatever frame a window manager adds.
bool SaveWindowPlacement(const wxTopLevelWindow* window, const std::string& name);
