#pragma once
// The build-configuration windows over their models (project/
// BuildConfigControls.h): the check tree of a configuration-name set, the
// drop-down list of configurations, the list of a configuration's
// constants and the name dialog. Messages to the parent are window
// messages numbered from kWindowMessageBase.

#include "controls/ui/CheckTreeCtrl.h"
#include "controls/ui/QVDialog.h"
#include "controls/ui/ReportListCtrl.h"
#include "project/BuildConfigControls.h"

#include <wx/combobox.h>

class wxTextCtrl;

inline constexpr uint32_t kWindowMessageBase = 0x400;

class CBuildConfigCheckTreeWnd : public CTriStateCheckTreeWnd {
public:
    // The root, and one child per configuration of the list (none without
    // one), showing the set.
    CBuildConfigCheckTreeWnd(wxWindow* parent, wxWindowID id, const CBuildConfigList* configs,
                             const ConfigNameSet& names = {}, const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize);

    CBuildConfigCheckTree& Tree() { return static_cast<CBuildConfigCheckTree&>(Model()); }
    void SetCheckedConfigs(const ConfigNameSet& names);
    ConfigNameSet GetCheckedConfigs();
    void SetMultiSelectionStates(const BuildConfigMultiStates& states);
    BuildConfigMultiStates GetMultiSelectionStates();

protected:
    bool OnSpaceKey() override { return Tree().PreTranslateSpace(); }
};

class CBuildConfigComboBoxWnd : public wxComboBox {
public:
    CBuildConfigComboBoxWnd(wxWindow* parent, wxWindowID id, const CBuildConfigList* configs,
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    CBuildConfigComboBox& Model() { return m_model; }
    void Fill();
    CBuildConfig* GetSelectedConfig() const { return m_model.GetSelectedConfig(); }
    void SelectConfig(const CBuildConfig* config);
    void SelectConfigByName(const std::string& name);

private:
    void ShowSelection();
    CBuildConfigComboBox m_model;
};

class CBuildConfigConstantsListWnd : public CReportListCtrl {
public:
    CBuildConfigConstantsListWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                                 const wxSize& size = wxDefaultSize);

    CBuildConfigConstantsList& Constants() { return static_cast<CBuildConfigConstantsList&>(Model()); }
    // The constants of a configuration (null: none).
    void SetConfig(CBuildConfig* config);
};

class CBuildConfigNameDialog : public CQVDialog {
public:
    enum { IDD = 222, IDC_NAME = 1277 };

    CBuildConfigNameDialog(wxWindow* parent, const CBuildConfigList* configs);

    wxTextCtrl* GetNameEdit() const { return m_edit; }
    // OK: an empty or taken name is refused with a message; the dialog
    // stays open.
    void OnOK();

    std::string Name;

protected:
    void OnInitDialog() override;

private:
    CBuildConfigNameDlg m_model;
    wxTextCtrl* m_edit = nullptr;
};
