#pragma once
// Windows that must take the whole program's input while they are up, as a
// modal window does, though they run no modal loop of their own: a preview
// opened from a modal sheet, the find dialog of an editor on one. Under a
// modal dialog the toolkit gives no input to another window; such a window
// is made modal itself, above the dialog it was opened from.

class wxWindow;

// Sets or clears the toolkit's modal flag (and with it the input grab) of a
// top-level window that has been created.
void SetToolkitModal(wxWindow* window, bool modal);

// Makes the window modal when the top-level window of its opener is a
// modal dialog that runs now; true when it did.
bool MakeModalAboveModalOpener(wxWindow* window, wxWindow* opener);
