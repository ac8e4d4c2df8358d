#pragma once
// The editor control's settings dialog: Editor (window properties, tabs,
// undo limit, line numbers), Colours (colours, font styles, the font) and
// Keyboard (commands with their hot keys; a one- or two-chord key pressed
// into the key field is assigned, removed or all keys reset). It works on
// copies; Apply gives them to the control and the process's hot keys.

#include "controls/ui/QVDialog.h"
#include "scripting/CodeEditorControl.h"

#include <vector>

class wxCheckBox;
class wxListBox;
class wxListCtrl;
class wxNotebook;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxKeyEvent;

class CCodeEditorSettingsDlg : public CQVDialog {
public:
    enum {
        IDD = 224,
        IDC_TABSIZE = 1100, IDC_UNDOLIMIT, IDC_LINENUMBERS, IDC_STARTAT, IDC_COLOR_LIST, IDC_COLOR_CHOOSE,
        IDC_COLOR_DEFAULT, IDC_STYLE_LIST, IDC_BOLD, IDC_ITALIC, IDC_UNDERLINE, IDC_FONT, IDC_FONT_TEXT,
        IDC_COMMANDS, IDC_KEY, IDC_ASSIGN, IDC_REMOVE, IDC_RESET, IDC_CURRENT_KEYS,
        IDC_FIRST_PROPERTY = 1200,  // one check box per on/off property, in property order
    };

    CCodeEditorSettingsDlg(ICodeEditorControl& control, wxWindow* parent);

    // Gives the dialog's values to the control.
    void Apply();

    wxNotebook* GetNotebook() const { return m_book; }
    wxSpinCtrl* GetTabSizeCtrl() const { return m_tabSize; }
    wxTextCtrl* GetKeyCtrl() const { return m_key; }
    // Selects the command's row on the Keyboard page; false when it has none.
    bool SelectCommand(int32_t command);
    // The hot key pressed into the key field so far.
    const CodeEditorHotKey& GetPressedKey() const { return m_pressed; }
    const std::vector<CodeEditorBinding>& GetBindings() const { return m_bindings; }
    void SetFontDescription(const CodeEditorFont& font);

    // The commands the Keyboard page lists, with their names.
    static std::vector<std::pair<int32_t, std::string>> CommandNames();

protected:
    void OnInitDialog() override;

private:
    wxWindow* BuildEditorPage();
    wxWindow* BuildColoursPage();
    wxWindow* BuildKeyboardPage();
    void FillCommands();
    void UpdateCurrentKeys();
    void UpdateStyleChecks();
    void UpdateFontText();
    void OnKeyPressed(wxKeyEvent& e);
    void OnAssign();
    void OnRemove();
    int32_t SelectedCommand() const;

    ICodeEditorControl& m_control;
    std::array<int32_t, kCodeEditorPropertyCount> m_props{};
    CodeEditorColors m_colors{};
    CodeEditorFontStyles m_styles{};
    CodeEditorFont m_font;
    CodeEditorLineNumbers m_numbers;
    int32_t m_undoLimit = -1;
    std::vector<CodeEditorBinding> m_bindings;
    std::vector<std::pair<int32_t, std::string>> m_commands;
    CodeEditorHotKey m_pressed;

    wxNotebook* m_book = nullptr;
    std::vector<wxCheckBox*> m_checks;  // by property, null for the numeric ones
    wxSpinCtrl* m_tabSize = nullptr;
    wxSpinCtrl* m_undo = nullptr;
    wxCheckBox* m_lineNumbers = nullptr;
    wxSpinCtrl* m_startAt = nullptr;
    wxListBox* m_colorList = nullptr;
    wxListBox* m_styleList = nullptr;
    wxCheckBox* m_bold = nullptr;
    wxCheckBox* m_italic = nullptr;
    wxCheckBox* m_underline = nullptr;
    wxStaticText* m_fontText = nullptr;
    wxListCtrl* m_commandList = nullptr;
    wxTextCtrl* m_key = nullptr;
    wxListBox* m_currentKeys = nullptr;
};
