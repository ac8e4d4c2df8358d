#pragma once
// The property dialogs of a custom screen's controls, one per control
// type, each over its dialog model. The settings live in the model's copies
// until the editor applies them after OK; the texts are messages of the
// screen, shown and stored in the language chosen in the dialog's combo.

#include "controls/ui/QVDialog.h"
#include "designer/ControlDialogModels.h"
#include "designer/ui/ScreenPageBase.h"

#include <cstdint>
#include <string>
#include <vector>

class CDesignDoc;
class CLanguageComboBox;
class wxCheckBox;
class wxRadioButton;
class wxSizer;
class wxStaticBoxSizer;
class wxTextCtrl;
class wxWindow;

// What the eight dialogs share: the title and icon, the text edits bound
// to the model's fields, the language row with OK, Cancel and Help, and
// the exchange in both directions.
class CCustCtrlPropDlg : public CQVDialog {
public:
    enum : int { IDC_LANGUAGE_LABEL = 1275, IDC_LANGUAGE = 1276, IDC_SEPARATOR = 1868, IDC_HELP = 1016 };

    CCustCtrlPropDlg(wxWindow* parent, int dialogId, CControlDialogModel& model, CDesignDoc* doc);
    ~CCustCtrlPropDlg() override;

    CControlDialogModel& Model() { return m_model; }
    CLanguageComboBox* GetLanguageCombo() const { return m_language; }
    // The edit of the model's text field (in the model's order).
    wxTextCtrl* GetTextEdit(size_t field) const { return field < m_texts.size() ? m_texts[field] : nullptr; }

    // Window into the copies and the texts into the store in the chosen
    // language. With prompt set, a refused number is shown (focus on its
    // field) and false returned; the texts are stored in any case.
    bool SaveDialog(bool prompt = false);
    // Copies into the window and the chosen language's texts into the edits.
    void LoadDialog();

protected:
    void OnInitDialog() override;
    // The type's own settings, in one direction; false when a field is
    // refused (*field then the refused window).
    virtual bool ExchangeSettings(bool save, wxWindow** field) = 0;
    // The dependent states after a save (edit-field and scrolling-text).
    virtual void UpdateStates() {}

    // Layout helpers.
    wxStaticBoxSizer* AddGroup(const char* title);
    wxWindow* GroupParent(wxStaticBoxSizer* group) const;
    wxCheckBox* AddCheck(wxWindow* parent, wxSizer* sizer, int id, const char* label);
    wxRadioButton* AddRadio(wxWindow* parent, wxSizer* sizer, int id, const char* label, bool first);
    // A label and the edit of text field i.
    wxTextCtrl* AddText(wxWindow* parent, wxSizer* sizer, size_t field, int id, const char* label, int height = -1);
    // A label and a plain edit (not a message).
    wxTextCtrl* AddPlainEdit(wxWindow* parent, wxSizer* sizer, int id, const char* label);
    // The "Defaults" group: "&Visible" (1364) and a second box beside it.
    void AddDefaults(wxSizer* content, int secondId, const char* secondLabel);
    // The visible and enabled boxes ("&Visible" 1364 and "&Enabled" 1363
    // unless named) in one direction.
    void ExchangeVisibleEnabled(bool save, int visibleId = 1364, int enabledId = 1363);
    // Separator, language row, buttons; the dialog's size.
    void Finish(wxSizer* content, int widthDlu, int heightDlu);

    bool GetCheck(int id) const;
    void SetCheck(int id, int32_t value);
    int32_t GetRadioGroup(const std::vector<int>& ids) const;
    void SetRadioGroup(const std::vector<int>& ids, int32_t index);
    // Enables an edit and the label before it.
    void EnableWithLabel(wxWindow* window, bool on);

    CControlDialogModel& m_model;
    CDesignDoc* m_doc;
    CLanguageComboBox* m_language = nullptr;
    std::vector<wxTextCtrl*> m_texts;
    CScreenTextEdits m_edits;
    int m_gap = 7;
    int m_small = 3;
};

// A dialog over its own kind of model.
template <class KindModel>
class CTypedCtrlPropDlg : public CCustCtrlPropDlg {
public:
    using ModelType = KindModel;

protected:
    CTypedCtrlPropDlg(wxWindow* parent, int dialogId, KindModel& model, CDesignDoc* doc)
        : CCustCtrlPropDlg(parent, dialogId, model, doc), m_control(model) {}

    KindModel& m_control;
};

// Push buttons, radio buttons and group boxes.
class CCustCtrlButtonPropDlg : public CTypedCtrlPropDlg<CButtonDialogModel> {
public:
    CCustCtrlButtonPropDlg(wxWindow* parent, CButtonDialogModel& model, CDesignDoc* doc = nullptr);

protected:
    bool ExchangeSettings(bool save, wxWindow** field) override;
};

class CCustCtrlStaticTextPropDlg : public CTypedCtrlPropDlg<CStaticTextDialogModel> {
public:
    CCustCtrlStaticTextPropDlg(wxWindow* parent, CStaticTextDialogModel& model, CDesignDoc* doc = nullptr);

protected:
    bool ExchangeSettings(bool save, wxWindow** field) override;
};

class CCustCtrlScrollingTextPropDlg : public CTypedCtrlPropDlg<CScrollingTextDialogModel> {
public:
    enum : int { IDC_BODY = 1084, IDC_FILE = 1545, IDC_BROWSE = 1047, IDC_IMPORT = 1009 };

    CCustCtrlScrollingTextPropDlg(wxWindow* parent, CScrollingTextDialogModel& model, CDesignDoc* doc = nullptr);

    void OnBrowse();
    void OnImport();

protected:
    bool ExchangeSettings(bool save, wxWindow** field) override;
    void UpdateStates() override;

private:
    // The dialog saved, then a text file the user picks; false when
    // cancelled.
    bool PickTextFile(std::string& file);
};

class CCustCtrlComboBoxPropDlg : public CTypedCtrlPropDlg<CComboBoxDialogModel> {
public:
    enum : int { IDC_LINES = 1814, IDC_SPIN = 1485 };

    CCustCtrlComboBoxPropDlg(wxWindow* parent, CComboBoxDialogModel& model, CDesignDoc* doc = nullptr);

protected:
    bool ExchangeSettings(bool save, wxWindow** field) override;

private:
    wxTextCtrl* m_variable = nullptr;
    wxTextCtrl* m_lines = nullptr;
};

class CCustCtrlEditFieldPropDlg : public CTypedCtrlPropDlg<CEditFieldDialogModel> {
public:
    CCustCtrlEditFieldPropDlg(wxWindow* parent, CEditFieldDialogModel& model, CDesignDoc* doc = nullptr);

protected:
    bool ExchangeSettings(bool save, wxWindow** field) override;
    void UpdateStates() override;

private:
    wxTextCtrl* m_variable = nullptr;
};

class CCustCtrlProgressBarPropDlg : public CTypedCtrlPropDlg<CProgressBarDialogModel> {
public:
    CCustCtrlProgressBarPropDlg(wxWindow* parent, CProgressBarDialogModel& model, CDesignDoc* doc = nullptr);

protected:
    bool ExchangeSettings(bool save, wxWindow** field) override;
};

class CCustCtrlCheckBoxPropDlg : public CTypedCtrlPropDlg<CCheckBoxDialogModel> {
public:
    CCustCtrlCheckBoxPropDlg(wxWindow* parent, CCheckBoxDialogModel& model, CDesignDoc* doc = nullptr);

protected:
    bool ExchangeSettings(bool save, wxWindow** field) override;

private:
    wxTextCtrl* m_variable = nullptr;
};

class CCustCtrlListBoxPropDlg : public CTypedCtrlPropDlg<CListBoxDialogModel> {
public:
    CCustCtrlListBoxPropDlg(wxWindow* parent, CListBoxDialogModel& model, CDesignDoc* doc = nullptr);

protected:
    bool ExchangeSettings(bool save, wxWindow** field) override;
};

// The dialog that fits the model; nullptr for a model of no known kind.
CCustCtrlPropDlg* CreateControlDialog(wxWindow* parent, CControlDialogModel& model, CDesignDoc* doc = nullptr);

// Runs the dialog that fits the model; true on OK (the model then holds
// the edited values and the store the edited texts), false on Cancel, which
// also puts back every text the dialog stored while it was open.
bool RunControlDialog(wxWindow* parent, CControlDialogModel& model, CDesignDoc* doc);
