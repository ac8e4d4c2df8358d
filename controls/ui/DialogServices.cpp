/*
 * Small modal wxWidgets dialogs answer each request, and a value goes back to the caller only
 * after OK. The single-text requests, and each step of the name and value pair, go through
 * AskText, which converts between UTF-8 strings and wxString. Requests with a list use a
 * single-choice dialog and translate the chosen row back into the caller's vector. The object
 * holds no state between calls.
 */
#include "controls/ui/DialogServices.h"

#include "platform/Services.h"

#include <wx/choicdlg.h>
#include <wx/textdlg.h>

namespace {

// Both the starting text and the answer pass through value, which stays untouched on cancel. An
// emptied field confirmed with OK still counts as an answer: value becomes "" and the result is
// true.
bool AskText(wxWindow* parent, const char* caption, const char* label, std::string& value) {
    wxTextEntryDialog dlg(parent, label, caption, wxString::FromUTF8(value));
    if (dlg.ShowModal() != wxID_OK) return false;
    value = dlg.GetValue().utf8_string();
    return true;
}

} // namespace

bool CStandInDialogServices::InsertValue(wxWindow* parent, const std::string& title,
                                         const std::vector<std::string>& values, std::string& value) {
    // An empty title falls back to a fixed caption, and an empty list to free text entry, since
    // there would be nothing to choose from.
    const std::string caption = title.empty() ? "Insert Value" : title;
    if (values.empty()) return AskText(parent, caption.c_str(), "Value:", value);
    wxArrayString choices;
    for (const std::string& v : values) choices.Add(wxString::FromUTF8(v));
    wxSingleChoiceDialog dlg(parent, "Value:", wxString::FromUTF8(caption), choices);
    // The current value is preselected when the list has it: with values a, b, c and value b, row
    // 1 is selected. A value not in the list is no error; the dialog then keeps its own initial
    // selection.
    const int current = choices.Index(wxString::FromUTF8(value));
    if (current != wxNOT_FOUND) dlg.SetSelection(current);
    if (dlg.ShowModal() != wxID_OK || dlg.GetSelection() < 0) return false;
    // Choices were added in the order of values, so the row number indexes both. Sorting or
    // filtering the choices would break this.
    value = values[static_cast<size_t>(dlg.GetSelection())];
    return true;
}

bool CStandInDialogServices::InsertFileReference(wxWindow* parent, std::string& reference) {
    return AskText(parent, "Insert File Reference", "File reference:", reference);
}

bool CStandInDialogServices::EditVersionName(wxWindow* parent, std::string& name) {
    return AskText(parent, "Version Name", "Version name:", name);
}

// Two text entries, name then value; nothing changes unless both end with OK.
bool CStandInDialogServices::EditSessionVariable(wxWindow* parent, SessionVariableMode mode, std::string& name,
                                                 std::string& value) {
    // Both constant modes, new and rename, share one caption.
    const char* caption = mode == SessionVariableMode::SessionVariable ? "Session Variable" : "Design-Time Constant";
    std::string newName = name, newValue = value;
    if (!AskText(parent, caption, "Name:", newName)) return false;
    if (!AskText(parent, caption, "Value:", newValue)) return false;
    name = newName;
    value = newValue;
    return true;
}

bool CStandInDialogServices::ChooseBuildConfiguration(wxWindow* parent, const std::vector<std::string>& names,
                                                      int& index) {
    if (names.empty()) return false;
    wxArrayString choices;
    for (const std::string& n : names) choices.Add(wxString::FromUTF8(n));
    wxSingleChoiceDialog dlg(parent, "Build configuration:", "Select Build Configuration", choices);
    // An index outside the names is ignored here; with three names only 0 to 2 preselect a row.
    if (index >= 0 && index < static_cast<int>(names.size())) dlg.SetSelection(index);
    if (dlg.ShowModal() != wxID_OK) return false;
    index = dlg.GetSelection();
    return true;
}

void CStandInDialogServices::ShowAbout(wxWindow*) {
    qv::platform::ShowPrompt("Quorvane 3.0", "About Quorvane", qv::platform::PromptButtons::Ok,
                             qv::platform::PromptIcon::Information);
}

void CStandInDialogServices::ShowGlobalFunctions(wxWindow*) {}

bool CStandInDialogServices::NewBuildConfiguration(wxWindow* parent, const std::vector<std::string>& names,
                                                   std::string& name, int& copyFrom) {
    // At least one name is required because copyFrom is set to 0 below, which must be a valid
    // index into names.
    if (names.empty()) return false;
    std::string entered = name;
    if (!AskText(parent, "New Build Configuration", "Name:", entered)) return false;
    name = entered;
    copyFrom = 0;
    return true;
}

int CStandInDialogServices::ShowStartDialog(wxWindow*, const std::string&, const std::string&) { return -1; }

bool CStandInDialogServices::EditThemeStyle(wxWindow*, CStyleData&, const std::string&) { return false; }
