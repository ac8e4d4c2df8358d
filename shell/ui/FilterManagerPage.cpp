/*
 * Shows a list of file filters with Add, Remove and Edit buttons, and the dialog that edits one
 * filter. The list control's model reports changes and double clicks through callbacks, which the
 * control passes to its parent as window messages; the page answers them by refreshing its buttons
 * or opening the dialog. A filter travels by copy: its four values go into the dialog's public
 * fields before ShowModal, OnInitDialog moves them into the controls, and TakeData brings them
 * back. The filter itself is written after ShowModal has returned wxID_OK, so Cancel leaves it as
 * it was.
 */
#include "shell/ui/FilterManagerPage.h"

#include "controls/ui/ImageButton.h"
#include "controls/ui/UiEvents.h"
#include "controls/ui/UiHelpers.h"
#include "shell/FileListFilterTexts.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr int kAddIcon = 554;
constexpr int kRemoveIcon = 547;
constexpr int kEditIcon = 549;

// The filter's fields into the dialog and back.
void PutFilter(CFilterPropertiesDlg& dlg, const CKLNFilesFilter& filter) {
    dlg.Name = filter.Name;
    dlg.Criteria = filter.Criteria;
    dlg.PropertyIndex = filter.Property;
    dlg.RuleIndex = filter.Rule;
}

// Call this after OK and not after Cancel: the dialog's fields may already hold unsaved edits by
// then, because UpdateCriteria reads the controls into them on each change of rule.
void TakeFilter(const CFilterPropertiesDlg& dlg, CKLNFilesFilter& filter) {
    filter.Name = dlg.Name;
    filter.Criteria = dlg.Criteria;
    filter.Property = dlg.PropertyIndex;
    filter.Rule = dlg.RuleIndex;
}

} // namespace

// ---- CFilterListCtrl -------------------------------------------------------------

CFilterListCtrl::CFilterListCtrl(wxWindow* parent, wxWindowID id, CFilterList* list)
    : CReportListCtrl(parent, id, std::make_unique<CFilterListModel>(list)) {
    FilterModel().onListChanged = [this] {
        if (GetParent()) SendWindowMessage(GetParent(), kMsgFilterListChanged);
    };
    // Row and filter pointer are packed into the message's two parameters. The page's handler
    // ignores both and lets OnEdit find the filter through the selection.
    FilterModel().onItemDoubleClicked = [this](int row, CArchivable* filter) {
        if (GetParent())
            SendWindowMessage(GetParent(), kMsgFilterItemDoubleClicked, static_cast<uintptr_t>(row),
                              reinterpret_cast<intptr_t>(filter));
    };
}

// ---- CFilterPropertiesDlg --------------------------------------------------------

CFilterPropertiesDlg::CFilterPropertiesDlg(wxWindow* parent) : CQVDialog(parent, IDD, "Filter Properties", true) {
    m_helpTopic = "FILTER_PROPERTIES";
    m_placementName = "FilterProps";
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    wxArrayString properties, rules;
    // The texts are added in index order, so a box's selection is the very number kept in the
    // filter's Property or Rule. Sorting or skipping entries would break that match.
    for (int32_t i = 0; i < kFilterPropertyCount; ++i) properties.Add(wxString::FromUTF8(GetFilterPropertyText(i)));
    for (int32_t i = 0; i < kFilterRuleCount; ++i) rules.Add(wxString::FromUTF8(GetFilterRuleText(i)));

    const wxSize fieldSize = ConvertDialogToPixels(wxSize(180, 14));
    m_name = new wxTextCtrl(this, IDC_NAME, wxEmptyString, wxDefaultPosition, fieldSize);
    m_property = new wxChoice(this, IDC_PROPERTY, wxDefaultPosition, fieldSize, properties);
    m_rule = new wxChoice(this, IDC_RULE, wxDefaultPosition, fieldSize, rules);
    m_criteriaLabel = new wxStaticText(this, IDC_CRITERIA_LABEL, "&Criteria:");
    m_criteria = new wxTextCtrl(this, IDC_CRITERIA, wxEmptyString, wxDefaultPosition, fieldSize);
    auto* line = new wxStaticLine(this, IDC_LINE);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    auto* help = new wxButton(this, wxID_HELP, "Help");
    ok->SetDefault();

    auto* grid = new wxFlexGridSizer(2, small, gap);
    // Columns count from 0: the fields take the extra width and the labels keep theirs.
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_STATIC, "&Name:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_name, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_STATIC, "&Property:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_property, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_STATIC, "&Rule:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_rule, 1, wxEXPAND);
    grid->Add(m_criteriaLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_criteria, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    for (wxButton* b : {ok, cancel, help}) buttons->Add(b, 0, wxLEFT, small);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    // Extra height goes between the fields and the line, so the buttons stay at the bottom.
    sizer->AddStretchSpacer();
    sizer->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizerAndFit(sizer);

    if (const wxIcon icon = LoadUiIcon(kDialogIcon); icon.IsOk()) SetIcon(icon);
    m_rule->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateCriteria(); });
    // The fields are filled before EndModal because the caller reads them as soon as ShowModal
    // returns.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        TakeData();
        EndModal(wxID_OK);
    });
    BindHelp(this, [this] { ShowDialogHelp(); });
}

// Runs when the dialog is shown, so values put into the fields after construction still reach the
// controls. All four controls must be loaded before UpdateCriteria, which reads them back into the
// fields and would otherwise replace values not yet shown with blanks.
void CFilterPropertiesDlg::OnInitDialog() {
    SetControlText(m_name, Name);
    SetControlText(m_criteria, Criteria);
    auto select = [](wxChoice* box, int32_t index) {
        // An index outside the box selects nothing: with 4 entries, 3 is selected, while -1 and 4
        // both give wxNOT_FOUND.
        box->SetSelection(index >= 0 && static_cast<unsigned>(index) < box->GetCount() ? index : wxNOT_FOUND);
    };
    select(m_property, PropertyIndex);
    select(m_rule, RuleIndex);
    // SetSelection sends no wxEVT_CHOICE, so the criteria's first state has to be set here.
    UpdateCriteria();
}

void CFilterPropertiesDlg::TakeData() {
    Name = GetControlText(m_name);
    Criteria = GetControlText(m_criteria);
    PropertyIndex = m_property->GetSelection();
    RuleIndex = m_rule->GetSelection();
}

void CFilterPropertiesDlg::UpdateCriteria() {
    TakeData();
    const int rule = m_rule->GetSelection();
    // With no rule selected the criteria stay enabled, and the test stops before GetString is
    // given an invalid index. Otherwise the rule's text decides, not its number. Disabling keeps
    // the typed criteria, and TakeData still returns them.
    const bool takes = rule == wxNOT_FOUND || FilterRuleTakesCriteria(FromWx(m_rule->GetString(rule)));
    m_criteriaLabel->Enable(takes);
    m_criteria->Enable(takes);
}

// ---- CFilterManagerPage ----------------------------------------------------------

CFilterManagerPage::CFilterManagerPage(wxWindow* parent, CFilterList* list)
    : CQVPage(parent, IDD, "FILTERS_MANAGER") {
    SetName("Filters");
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    m_list = new CFilterListCtrl(this, IDC_LIST, list);
    m_list->SetMinSize(ConvertDialogToPixels(wxSize(260, 120)));

    struct Spec {
        int id;
        const char* caption;
        int icon;
        const char* tip;
    };
    const Spec specs[3] = {
        {IDC_ADD, "Add", kAddIcon, "Add a filter"},
        {IDC_REMOVE, "Remove", kRemoveIcon, "Remove the selected filter(s)"},
        {IDC_EDIT, "Edit", kEditIcon, "Edit the selected filter's properties"},
    };
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 3; ++i) {
        auto* b = new CImageButton(this, specs[i].id, specs[i].caption, kKitButtonStyle);
        b->SetIcon(specs[i].icon);
        b->SetTooltipText(specs[i].tip);
        b->SetMinSize(ConvertDialogToPixels(wxSize(50, 14)));
        m_buttons[i] = b;
        buttons->Add(b, 0, wxRIGHT, small);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizer(sizer);

    // Button events travel up from the child windows to the page; the id picks the handler.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, IDC_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); }, IDC_REMOVE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEdit(); }, IDC_EDIT);
    BindWindowMessage(this, kMsgFilterListChanged, [this](CWindowMessageEvent&) { UpdateButtons(); });
    BindWindowMessage(this, kMsgFilterItemDoubleClicked, [this](CWindowMessageEvent&) { OnEdit(); });
    BindHelp(this, [this] { ShowPageHelp(); });

    // Without columns the list stays empty.
    if (m_list->InitColumns()) m_list->RebuildItems();
    // Sets the buttons' first states, also when the columns failed and no rows were built.
    UpdateButtons();
}

// Gives null for an id that is not one of the three buttons. UpdateButtons uses the result
// unchecked, so it relies on the constructor having made all three.
CImageButton* CFilterManagerPage::GetButton(int id) const {
    for (CImageButton* b : m_buttons)
        if (b && b->GetId() == id) return b;
    return nullptr;
}

void CFilterManagerPage::UpdateButtons() {
    // The selection is pulled before the model is asked which buttons apply; OnEdit keeps the same
    // order before asking for its target.
    m_list->PullSelection();
    const auto b = m_list->FilterModel().GetButtons();
    GetButton(IDC_ADD)->Enable(b.add);
    GetButton(IDC_REMOVE)->Enable(b.remove);
    GetButton(IDC_EDIT)->Enable(b.edit);
}

void CFilterManagerPage::OnAdd() {
    // A page without a list stops here, before a dialog is shown.
    if (!m_list->FilterModel().GetList()) return;
    CKLNFilesFilter filter;
    CFilterPropertiesDlg dlg(this);
    PutFilter(dlg, filter);
    if (dlg.ShowModal() != wxID_OK) return;
    TakeFilter(dlg, filter);
    // The new filter goes in through the control's EditRows, not straight into the model. The rows
    // argument is unused because AddFilter does the work.
    m_list->EditRows([&](CListRows&) { m_list->FilterModel().AddFilter(filter); });
    UpdateButtons();
}

void CFilterManagerPage::OnRemove() {
    if (m_list->DeleteSelectedItems() > 0) UpdateButtons();
}

// Serves both the Edit button and a double click. The dialog works on copies of the values, and OK
// writes them into the list's own filter object, so no row is added or replaced.
void CFilterManagerPage::OnEdit() {
    m_list->PullSelection();
    CKLNFilesFilter* filter = m_list->FilterModel().GetEditTarget();
    if (!filter) return;
    // A negative row means there is none to redraw; the filter is still updated.
    const int row = m_list->FilterModel().GetEditRow();
    CFilterPropertiesDlg dlg(this);
    PutFilter(dlg, *filter);
    if (dlg.ShowModal() != wxID_OK) return;
    TakeFilter(dlg, *filter);
    if (row >= 0) m_list->RefreshItem(row);
}
