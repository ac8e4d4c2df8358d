#pragma once
// The start dialog: a picture window with four choices over the main
// window.

#include <string>

class wxWindow;

// The choice made (0-3), or -1 when the dialog could not be shown or was
// closed. pictures is the picture archive; lastProject the most recent
// project, empty without one.
int RunStartDialog(wxWindow* parent, const std::string& pictures, const std::string& lastProject);
