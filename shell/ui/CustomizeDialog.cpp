/*
 * Turns key presses into shortcuts and lets the user edit the dialog's own copy of the command
 * shortcuts. A key press passes through ShortcutOfKey into the key edit, whose callback looks up
 * the key's present holder in m_map and updates the buttons; AssignKey then writes the key to
 * m_map. The list boxes keep no command ids or shortcuts: a selected index is looked up again in
 * GetShortcutCategories() or m_map.KeysOf(), so each list must keep the order of its source. Each
 * change of m_map is followed by FillKeys, which ends in UpdateButtons.
 */
#include "shell/ui/CustomizeDialog.h"

#include "document/DesignDoc.h"
#include "settings/ui/CustomizeThemePage.h"
#include "controls/ui/QVPage.h"

#include "controls/ui/UiHelpers.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>


namespace {

// One table serves both directions: ShortcutOfKey finds the name by code, AcceleratorOfShortcut
// the code by name, so both must stay unique. A name needs at least two characters, as a
// one-character key is taken as its own key code.
struct NamedKey {
    const char* name;
    int code;
};
const NamedKey kNamedKeys[] = {
    {"F1", WXK_F1},         {"F2", WXK_F2},       {"F3", WXK_F3},           {"F4", WXK_F4},
    {"F5", WXK_F5},         {"F6", WXK_F6},       {"F7", WXK_F7},           {"F8", WXK_F8},
    {"F9", WXK_F9},         {"F10", WXK_F10},     {"F11", WXK_F11},         {"F12", WXK_F12},
    {"Insert", WXK_INSERT}, {"Delete", WXK_DELETE}, {"Home", WXK_HOME},     {"End", WXK_END},
    {"PageUp", WXK_PAGEUP}, {"PageDown", WXK_PAGEDOWN}, {"Left", WXK_LEFT}, {"Right", WXK_RIGHT},
    {"Up", WXK_UP},         {"Down", WXK_DOWN},   {"Space", WXK_SPACE},     {"Backspace", WXK_BACK},
};

} // namespace

// The result is built in a local, so the caller's shortcut is untouched on false. A key outside
// the letters, digits and table leaves key.key empty, and IsAssignableShortcut has the last word
// on every combination.
bool ShortcutOfKey(int keyCode, int modifiers, Shortcut& shortcut) {
    Shortcut key;
    if (modifiers & wxMOD_CONTROL) key.modifiers |= kShortcutCtrl;
    if (modifiers & wxMOD_ALT) key.modifiers |= kShortcutAlt;
    if (modifiers & wxMOD_SHIFT) key.modifiers |= kShortcutShift;
    if ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9')) {
        key.key = std::string(1, static_cast<char>(keyCode));
    } else if (keyCode >= 'a' && keyCode <= 'z') {
        // Letters are kept in upper case so that one key has one spelling: 'c' is 99 - 97 + 65 =
        // 67, 'C'.
        key.key = std::string(1, static_cast<char>(keyCode - 'a' + 'A'));
    } else {
        for (const NamedKey& named : kNamedKeys)
            if (named.code == keyCode) key.key = named.name;
    }
    if (!IsAssignableShortcut(key)) return false;
    shortcut = key;
    return true;
}

// Use flags and keyCode only when this returns true: flags is already written when the name lookup
// fails.
bool AcceleratorOfShortcut(const Shortcut& shortcut, int& flags, int& keyCode) {
    if (!IsAssignableShortcut(shortcut)) return false;
    flags = wxACCEL_NORMAL;
    if (shortcut.modifiers & kShortcutCtrl) flags |= wxACCEL_CTRL;
    if (shortcut.modifiers & kShortcutAlt) flags |= wxACCEL_ALT;
    if (shortcut.modifiers & kShortcutShift) flags |= wxACCEL_SHIFT;
    if (shortcut.key.size() == 1) {
        // A letter or digit is its own key code: "A" gives 65.
        keyCode = shortcut.key[0];
        return true;
    }
    for (const NamedKey& named : kNamedKeys)
        if (shortcut.key == named.name) {
            keyCode = named.code;
            return true;
        }
    return false;
}

// ---- The key edit.

CShortcutKeyEdit::CShortcutKeyEdit(wxWindow* parent) : wxTextCtrl(parent, wxID_ANY) {
    Bind(wxEVT_KEY_DOWN, &CShortcutKeyEdit::OnKeyDown, this);
    // The keys make shortcuts, never text.
    Bind(wxEVT_CHAR, [](wxKeyEvent&) {});
}

void CShortcutKeyEdit::OnKeyDown(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    // These keys are passed on, so they still move the focus or work the dialog's buttons. Every
    // other key ends here, since its event is not skipped.
    if (code == WXK_TAB || code == WXK_RETURN || code == WXK_ESCAPE || code == WXK_NUMPAD_ENTER) {
        event.Skip();
        return;
    }
    Shortcut key;
    // A modifier pressed alone arrives as a key of its own. Returning before m_has changes keeps
    // the shortcut shown until the full combination is pressed.
    if (code == WXK_SHIFT || code == WXK_CONTROL || code == WXK_ALT) return;
    // An unassignable key drops the earlier shortcut and blanks the text; m_shortcut may keep its
    // old value, but GetShortcut gives it out only while m_has is set.
    m_has = ShortcutOfKey(code, event.GetModifiers(), key);
    if (m_has) m_shortcut = key;
    ChangeValue(m_has ? ToWx(FormatShortcut(key)) : wxString());
    // This comes last because the callback reads the new state back through GetShortcut.
    if (m_onChange) m_onChange();
}

bool CShortcutKeyEdit::GetShortcut(Shortcut& shortcut) const {
    if (m_has) shortcut = m_shortcut;
    return m_has;
}

// Runs the callback as a key press does, so the dialog's holder text and Assign button follow.
void CShortcutKeyEdit::ClearShortcut() {
    m_has = false;
    ChangeValue(wxString());
    if (m_onChange) m_onChange();
}

// ---- The dialog.

CCustomizeDialog::CCustomizeDialog(wxWindow* parent, const CShortcutMap& shortcuts)
    : CQXResizePropSheet("Customize", parent), m_map(shortcuts) {
    wxBookCtrlBase* book = GetBookCtrl();
    m_keyboard = AddSheetPage(new CQVPage(book, wxID_ANY), "Keyboard");
    wxWindow* page = m_keyboard;

    m_category = new wxChoice(page, wxID_ANY);
    for (const ShortcutCategory& category : GetShortcutCategories()) m_category->Append(ToWx(category.name));
    m_commands = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(200, 220));
    m_keys = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(180, 90));
    m_newKey = new CShortcutKeyEdit(page);
    m_assignedTo = new wxStaticText(page, wxID_ANY, wxString());
    m_assign = new wxButton(page, wxID_ANY, "&Assign");
    m_remove = new wxButton(page, wxID_ANY, "&Remove");
    m_reset = new wxButton(page, wxID_ANY, "Reset &All");

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(page, wxID_ANY, "Category:"));
    left->Add(m_category, 0, wxEXPAND | wxBOTTOM, 6);
    left->Add(new wxStaticText(page, wxID_ANY, "Commands:"));
    left->Add(m_commands, 1, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(page, wxID_ANY, "Current Keys:"));
    right->Add(m_keys, 0, wxEXPAND | wxBOTTOM, 6);
    right->Add(new wxStaticText(page, wxID_ANY, "Press New Shortcut Key:"));
    right->Add(m_newKey, 0, wxEXPAND);
    right->Add(m_assignedTo, 0, wxEXPAND | wxBOTTOM, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_assign, 0, wxRIGHT, 4);
    buttons->Add(m_remove, 0, wxRIGHT, 4);
    buttons->Add(m_reset);
    right->Add(buttons);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, 1, wxEXPAND | wxALL, 8);
    row->Add(right, 1, wxEXPAND | wxALL, 8);
    page->SetSizer(row);
    // The Themes page comes last; it applies each change at once.
    if (CDesignDoc* doc = GetDesignDoc()) {
        m_themes = new CCustomizeThemePage(book, *doc);
        AddSheetPage(m_themes, "Themes");
        m_themes->OnFillPage();
    }

    // Nothing to confirm: the keys are taken and the themes applied as they
    // change, so the one button closes.
    CreateButtons(wxCANCEL);
    // Only the label changes: the id stays wxID_CANCEL, which the Escape key uses too.
    if (auto* close = dynamic_cast<wxButton*>(FindWindow(wxID_CANCEL))) close->SetLabel("Close");
    SetEscapeId(wxID_CANCEL);
    LayoutDialog();

    // wx sends these events for the user's choices, not for SetSelection calls, so SelectCategory
    // and SelectCommand call the next step themselves.
    m_category->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { SelectCategory(e.GetSelection()); });
    m_commands->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { SelectCommand(e.GetSelection()); });
    m_keys->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); });
    m_assign->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AssignKey(); });
    m_remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveKey(); });
    m_reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetAll(); });
    m_newKey->m_onChange = [this] {
        Shortcut key;
        // Command id 0 stands for no holder, which blanks the text.
        const int32_t holder = m_newKey->GetShortcut(key) ? m_map.CommandOf(key) : 0;
        m_assignedTo->SetLabel(holder ? ToWx("Assigned to: " + ShortcutCommandName(holder)) : wxString());
        UpdateButtons();
    };
    // Must come last: it fills the lists and sets the buttons, so all the controls have to exist.
    SelectCategory(0);
}

void CCustomizeDialog::SelectCategory(int index) {
    const auto& categories = GetShortcutCategories();
    m_commands->Clear();
    if (index < 0 || static_cast<size_t>(index) >= categories.size()) return;
    m_category->SetSelection(index);
    for (const ShortcutCommand& command : categories[static_cast<size_t>(index)].commands)
        m_commands->Append(ToWx(command.name));
    // An empty category passes -1, so the keys of the command selected before are still cleared.
    SelectCommand(m_commands->IsEmpty() ? -1 : 0);
}

// An index out of range leaves the selection alone, but the key list is rebuilt all the same.
void CCustomizeDialog::SelectCommand(int index) {
    if (index >= 0 && static_cast<unsigned>(index) < m_commands->GetCount()) m_commands->SetSelection(index);
    FillKeys();
}

// Maps the two list positions to a command id; with nothing selected, wx gives -1 and the result
// is 0.
int32_t CCustomizeDialog::GetSelectedCommand() const {
    const int category = m_category->GetSelection();
    const int command = m_commands->GetSelection();
    const auto& categories = GetShortcutCategories();
    if (category < 0 || command < 0 || static_cast<size_t>(category) >= categories.size()) return 0;
    const auto& commands = categories[static_cast<size_t>(category)].commands;
    return static_cast<size_t>(command) < commands.size() ? commands[static_cast<size_t>(command)].id : 0;
}

void CCustomizeDialog::FillKeys() {
    m_keys->Clear();
    for (const Shortcut& key : m_map.KeysOf(GetSelectedCommand())) m_keys->Append(ToWx(FormatShortcut(key)));
    if (!m_keys->IsEmpty()) m_keys->SetSelection(0);
    UpdateButtons();
}

void CCustomizeDialog::UpdateButtons() {
    Shortcut key;
    // A key another command holds can still be assigned; the "Assigned to" text only informs.
    m_assign->Enable(GetSelectedCommand() != 0 && m_newKey->GetShortcut(key));
    m_remove->Enable(m_keys->GetSelection() != wxNOT_FOUND);
}

void CCustomizeDialog::AssignKey() {
    Shortcut key;
    const int32_t id = GetSelectedCommand();
    // Repeats the button's conditions, as this public method can be called without the button.
    if (id == 0 || !m_newKey->GetShortcut(key)) return;
    m_map.Assign(id, key);
    // The local key was copied before this clears the edit; the callback then disables Assign
    // until another key is pressed.
    m_newKey->ClearShortcut();
    FillKeys();
}

void CCustomizeDialog::RemoveKey() {
    const int selection = m_keys->GetSelection();
    // Read afresh in the order FillKeys listed them, so the index fits: selection 1 of two keys
    // removes the second.
    const std::vector<Shortcut> keys = m_map.KeysOf(GetSelectedCommand());
    if (selection < 0 || static_cast<size_t>(selection) >= keys.size()) return;
    m_map.Remove(GetSelectedCommand(), keys[static_cast<size_t>(selection)]);
    FillKeys();
}

// Covers the shortcuts of all commands, not just the selected one; the category and command stay
// selected.
void CCustomizeDialog::ResetAll() {
    m_map.Reset();
    FillKeys();
}
