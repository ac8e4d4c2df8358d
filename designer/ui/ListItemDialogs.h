#pragma once
// The item dialogs of the list-type screen pages: one dialog per kind of
// item (button, check box, combo box, edit field, radio button) that edits
// the item's texts in the screen's messages, in the language chosen in its
// combo box, and its other settings in Values, read by the page after OK.

#include "controls/ui/QVDialog.h"
#include "designer/ItemDialogModel.h"
#include "designer/ui/ScreenPageBase.h"

#include <map>
#include <vector>

class CDesignDoc;
class CLanguageComboBox;
class wxCheckBox;
class wxRadioButton;
class wxSpinButton;
class wxTextCtrl;

class CListItemDlg : public CQVDialog {
public:
    CListItemDlg(wxWindow* parent, ListPageKind kind, CKLNScreenBase* screen, int32_t item, CDesignDoc* doc = nullptr);

    CItemDialogModel& Model() { return m_model; }
    ListItemValues& Values() { return m_model.Values; }
    CLanguageComboBox* GetLanguageCombo() const { return m_language; }
    wxTextCtrl* GetTextEdit(size_t field) const { return field < m_texts.size() ? m_texts[field] : nullptr; }

    // Both directions of the exchange: settings, then the texts of the
    // chosen language. Saving is false (focus on the field, prompt shown)
    // when an integer field is refused.
    bool SaveDialog();
    void LoadDialog();
    // The edit-field dialog's dependent controls, after a save.
    void UpdateEditFieldControls();

protected:
    void OnInitDialog() override;

private:
    wxCheckBox* AddCheck(wxWindow* parent, wxSizer* sizer, int id, const char* label);
    wxRadioButton* AddRadio(wxWindow* parent, wxSizer* sizer, int id, const char* label, bool first);
    void SetRadioGroup(const std::vector<int>& ids, int32_t index);
    int32_t GetRadioGroup(const std::vector<int>& ids) const;

    CItemDialogModel m_model;
    CDesignDoc* m_doc;
    CLanguageComboBox* m_language = nullptr;
    std::vector<wxTextCtrl*> m_texts;
    wxTextCtrl* m_variable = nullptr;
    wxTextCtrl* m_columns = nullptr;
    wxTextCtrl* m_lines = nullptr;
    CScreenTextEdits m_edits;
};

// The five members by their names.
class ButtonItemDlg : public CListItemDlg {
public:
    ButtonItemDlg(wxWindow* parent, CKLNScreenBase* screen, int32_t item, CDesignDoc* doc = nullptr)
        : CListItemDlg(parent, ListPageKind::Buttons, screen, item, doc) {}
};
class CheckBoxItemDlg : public CListItemDlg {
public:
    CheckBoxItemDlg(wxWindow* parent, CKLNScreenBase* screen, int32_t item, CDesignDoc* doc = nullptr)
        : CListItemDlg(parent, ListPageKind::CheckBoxes, screen, item, doc) {}
};
class ComboBoxItemDlg : public CListItemDlg {
public:
    ComboBoxItemDlg(wxWindow* parent, CKLNScreenBase* screen, int32_t item, CDesignDoc* doc = nullptr)
        : CListItemDlg(parent, ListPageKind::ComboBoxes, screen, item, doc) {}
};
class EditFieldItemDlg : public CListItemDlg {
public:
    EditFieldItemDlg(wxWindow* parent, CKLNScreenBase* screen, int32_t item, CDesignDoc* doc = nullptr)
        : CListItemDlg(parent, ListPageKind::EditFields, screen, item, doc) {}
};
class RadioButtonItemDlg : public CListItemDlg {
public:
    RadioButtonItemDlg(wxWindow* parent, CKLNScreenBase* screen, int32_t item, CDesignDoc* doc = nullptr)
        : CListItemDlg(parent, ListPageKind::RadioButtons, screen, item, doc) {}
};

// Opens the kind's dialog on the screen with the values; true for OK, the
// values then as the dialog left them.
bool RunListItemDialog(wxWindow* parent, ListPageKind kind, CKLNScreenBase& screen, ListItemValues& values,
                       CDesignDoc* doc = nullptr);
