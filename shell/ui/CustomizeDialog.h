#pragma once
// The Customize sheet of the main window: its keyboard page assigns and
// removes the commands' shortcuts by menu category, and the Themes page
// comes last. It works on a copy of the shortcuts; the frame takes them
// when the sheet closes. Its one button is Close.

#include "controls/ui/QXResizePropSheet.h"
#include "shell/Shortcuts.h"

#include <wx/textctrl.h>

#include <functional>

class wxButton;
class wxChoice;
class wxListBox;
class wxStaticText;
class CCustomizeThemePage;

// A key event as a shortcut (the key code and wxMOD_ flags of wx); false for
// a key no shortcut uses.
bool ShortcutOfKey(int keyCode, int modifiers, Shortcut& shortcut);
// The accelerator of a shortcut: wxACCEL_ flags and the key code.
bool AcceleratorOfShortcut(const Shortcut& shortcut, int& flags, int& keyCode);

// Shows the shortcut of the key combination pressed in it.
class CShortcutKeyEdit : public wxTextCtrl {
public:
    explicit CShortcutKeyEdit(wxWindow* parent);
    // The last assignable shortcut pressed; false when none since Clear.
    bool GetShortcut(Shortcut& shortcut) const;
    void ClearShortcut();
    std::function<void()> m_onChange;

private:
    void OnKeyDown(wxKeyEvent& event);
    Shortcut m_shortcut;
    bool m_has = false;
};

class CCustomizeDialog : public CQXResizePropSheet {
public:
    CCustomizeDialog(wxWindow* parent, const CShortcutMap& shortcuts);

    const CShortcutMap& GetShortcuts() const { return m_map; }
    void SelectCategory(int index);
    void SelectCommand(int index);
    // The command chosen in the list, or 0.
    int32_t GetSelectedCommand() const;
    void AssignKey();
    void RemoveKey();
    void ResetAll();

    wxChoice* m_category = nullptr;
    wxListBox* m_commands = nullptr;
    wxListBox* m_keys = nullptr;
    CShortcutKeyEdit* m_newKey = nullptr;
    wxStaticText* m_assignedTo = nullptr;
    wxButton* m_assign = nullptr;
    wxButton* m_remove = nullptr;
    wxButton* m_reset = nullptr;
    CQVPage* m_keyboard = nullptr;             // the first page
    CCustomizeThemePage* m_themes = nullptr;  // the last page; none without a document

private:
    void FillKeys();
    void UpdateButtons();

    CShortcutMap m_map;
};
