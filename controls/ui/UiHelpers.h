#pragma once
// Small helpers of the windows: enabling a dialog's control by id, text
// controls' line breaks at their edge, UTF-8 texts, and help topics.

#include <string>

class wxString;
class wxTextCtrl;
class wxWindow;

// Enables or disables the child with that id: 1 when it was disabled
// before, else 0 (also without a parent or such a child).
int EnableDlgItem(wxWindow* parent, int id, bool enable);

wxString ToWx(const std::string& text);
std::string FromWx(const wxString& text);

// The text goes in with CR LF as "\n" and comes out with CR LF again.
void SetControlText(wxTextCtrl* control, const std::string& text);
std::string GetControlText(const wxTextCtrl* control);

// Shows a topic of the application's help topic map (through the services'
// help); false without an application base or for an unknown topic.
bool ShowHelpTopic(const std::string& topic);

class wxBitmap;
// Our own picture of a resource number: ui/<id>.png (or .bmp) in the
// program folder; an invalid bitmap when there is none.
wxBitmap LoadUiBitmap(int id);

class wxIcon;
class wxCursor;
// An icon of a resource number: its picture with magenta transparent; an
// invalid icon when there is none.
wxIcon LoadUiIcon(int id);
// Resource numbers of icons that several windows show.
enum : int { kDialogIcon = 197, kBrowseIcon = 659 };
// ui/<id>.cur with its hot spot; an invalid cursor when there is none.
wxCursor LoadUiCursor(int id);
