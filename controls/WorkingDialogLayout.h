#pragma once
// Where the Working dialog puts its Cancel button and its text after a
// resize, in client coordinates (pixels).

#include "controls/WindowPlacementText.h"

struct WorkingDialogLayout {
    UiRect button;
    UiRect text;
};

// The button keeps its size, centred, its bottom 10 pixels above the client
// bottom; the text fills the client area above the button, 10 pixels in from
// every side.
WorkingDialogLayout LayoutWorkingDialog(const UiRect& client, int32_t buttonWidth, int32_t buttonHeight);
