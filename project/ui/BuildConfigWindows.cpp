/*
 * Puts wxWidgets windows over the build-configuration models: a window hands its input to its
 * model and then copies the model's result back to the screen. The check tree receives a model
 * that is already filled, while the combo box and the constants list refill their rows whenever
 * their model is filled or given a configuration. Those two also give their model a notifier that
 * passes its messages on to the parent window. In the name dialog the model judges the typed text,
 * and OK closes the dialog only on an Ok outcome.
 */
#include "project/ui/BuildConfigWindows.h"

#include "controls/ui/UiEvents.h"
#include "controls/ui/UiHelpers.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Sent to the parent while there is one.
BuildConfigNotify NotifyParentOf(wxWindow* window) {
    // The parent is looked up at each call, not captured, so a message goes to whichever parent
    // the window has then and is dropped while that parent is being destroyed. Message 5, for
    // example, is sent as 0x400 + 5 = 0x405. The window is held as a raw pointer, so the notifier
    // must not be called after the window is gone.
    return [window](int message, intptr_t wParam, intptr_t lParam) {
        if (window->GetParent() && !window->GetParent()->IsBeingDeleted())
            SendWindowMessage(window->GetParent(), kWindowMessageBase + static_cast<uint32_t>(message),
                              static_cast<uintptr_t>(wParam), lParam);
    };
}

// The list and the names go in before the two calls, which take no arguments and work from what
// the model already holds.
std::unique_ptr<CBuildConfigCheckTree> MakeTree(const CBuildConfigList* configs, const ConfigNameSet& names) {
    auto tree = std::make_unique<CBuildConfigCheckTree>();
    tree->ConfigList = configs;
    tree->ConfigNames = names;
    tree->PreSubclassWindow();
    tree->SetCheckedConfigs();
    return tree;
}

} // namespace

// ---- Check tree.

CBuildConfigCheckTreeWnd::CBuildConfigCheckTreeWnd(wxWindow* parent, wxWindowID id,
                                                   const CBuildConfigList* configs, const ConfigNameSet& names,
                                                   const wxPoint& pos, const wxSize& size)
    : CTriStateCheckTreeWnd(parent, id, MakeTree(configs, names), pos, size) {}

void CBuildConfigCheckTreeWnd::SetCheckedConfigs(const ConfigNameSet& names) {
    Tree().ConfigNames = names;
    Tree().SetCheckedConfigs();
    ShowStates();
}

// The result is picked up from ConfigNames, the same field SetCheckedConfigs fills, so the set
// given earlier is not kept apart from it.
ConfigNameSet CBuildConfigCheckTreeWnd::GetCheckedConfigs() {
    Tree().GetCheckedConfigs();
    return Tree().ConfigNames;
}

void CBuildConfigCheckTreeWnd::SetMultiSelectionStates(const BuildConfigMultiStates& states) {
    Tree().SetMultiSelectionStates(states);
    ShowStates();
}

BuildConfigMultiStates CBuildConfigCheckTreeWnd::GetMultiSelectionStates() {
    BuildConfigMultiStates states;
    Tree().GetMultiSelectionStates(states);
    return states;
}

// ---- Combo box.

CBuildConfigComboBoxWnd::CBuildConfigComboBoxWnd(wxWindow* parent, wxWindowID id, const CBuildConfigList* configs,
                                                 const wxPoint& pos, const wxSize& size)
    : wxComboBox(parent, id, wxEmptyString, pos, size, 0, nullptr, wxCB_READONLY | wxCB_DROPDOWN) {
    // Must be set before the Fill at the end of the constructor, which builds the rows from the
    // model.
    m_model.ConfigList = configs;
    m_model.Notify = NotifyParentOf(this);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        // The row number can serve as the model's index because Fill appends the items in model
        // order and the box is created without wxCB_SORT.
        m_model.OnSelChange(GetSelection());
        e.Skip();
    });
    Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& e) {
        m_model.OnDropDown();
        e.Skip();
    });
    Fill();
}

// Clear also drops the box's selection, so it is set again from the model once the rows are back.
void CBuildConfigComboBoxWnd::Fill() {
    m_model.Fill();
    Clear();
    for (const auto& item : m_model.GetItems()) Append(ToWx(item.text));
    ShowSelection();
}

void CBuildConfigComboBoxWnd::ShowSelection() {
    // A negative index from the model leaves the box with nothing selected. SetSelection raises no
    // wxEVT_COMBOBOX, so this does not run OnSelChange again.
    SetSelection(m_model.GetCurSel() >= 0 ? m_model.GetCurSel() : wxNOT_FOUND);
}

void CBuildConfigComboBoxWnd::SelectConfig(const CBuildConfig* config) {
    m_model.SelectConfig(config);
    ShowSelection();
}

void CBuildConfigComboBoxWnd::SelectConfigByName(const std::string& name) {
    m_model.SelectConfigByName(name);
    ShowSelection();
}

// ---- Constants list.

namespace {
std::unique_ptr<CReportListModel> MakeConstants() {
    auto list = std::make_unique<CBuildConfigConstantsList>();
    list->ColumnNames = {"Name", "Value"};
    return list;
}
} // namespace

CBuildConfigConstantsListWnd::CBuildConfigConstantsListWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                           const wxSize& size)
    : CReportListCtrl(parent, id, MakeConstants(), pos, size) {
    // Set here and not in MakeConstants, because the notifier needs the window, which does not
    // exist yet while the base class arguments are evaluated.
    Constants().Notify = NotifyParentOf(this);
    InitColumns();
}

void CBuildConfigConstantsListWnd::SetConfig(CBuildConfig* config) {
    Constants().SetConfig(config);
    PushRows();
}

// ---- Name dialog.

CBuildConfigNameDialog::CBuildConfigNameDialog(wxWindow* parent, const CBuildConfigList* configs)
    : CQVDialog(parent, IDD, "Build Configuration Name", false) {
    m_model.ConfigList = configs;
    auto* label = new wxStaticText(this, wxID_STATIC, "Name:");
    m_edit = new wxTextCtrl(this, IDC_NAME, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(172, 14)));
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    ok->SetDefault();
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxRIGHT, gap / 2);
    buttons->Add(cancel, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(m_edit, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(buttons, 0, wxALIGN_CENTER | wxALL, gap);
    SetSizerAndFit(sizer);
    // Comes after SetSizerAndFit, which sets a minimum size of its own from the sizer and would
    // replace this one.
    SetMinSize(ConvertDialogToPixels(wxSize(186, 61)));
    // The handler does not call Skip, so the default handling of wxID_OK cannot close the dialog
    // before the name has been accepted.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
}

// The caller's Name is read here, so it must be set before the dialog is shown.
void CBuildConfigNameDialog::OnInitDialog() {
    m_edit->ChangeValue(ToWx(Name));
    m_model.Name = Name;
    m_model.OnInitDialog();
}

void CBuildConfigNameDialog::OnOK() {
    std::string text = FromWx(m_edit->GetValue());
    const auto outcome = m_model.OnOK(text);
    // Name is taken over on a refusal too, so it is the accepted name only once the dialog has
    // ended with wxID_OK.
    Name = m_model.Name;
    if (outcome == CBuildConfigNameDlg::Outcome::Ok) {
        EndModal(wxID_OK);
        return;
    }
    // After a refusal the edit shows the text as OnOK left it, selected in full so that typing
    // replaces it.
    m_edit->ChangeValue(ToWx(text));
    m_edit->SetFocus();
    m_edit->SelectAll();
    m_edit->ShowPosition(m_edit->GetLastPosition());
}
