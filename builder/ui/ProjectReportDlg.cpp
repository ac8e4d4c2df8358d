/*
 * Asks where a project report goes and what it holds, then writes and perhaps opens it. The tree
 * on view and the options object each hold the check states: the tree's are copied into the
 * options, the options' rules run, and the result is copied back. An accepted OK copies the
 * controls into the dialog's members and stores the folder and the states, and the command hands
 * the members to the generator after the modal loop ends.
 */
#include "builder/ui/ProjectReportDlg.h"

#include "builder/ProjectReportGenerator.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/QVPage.h"
#include "controls/ui/UiHelpers.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "platform/HostFile.h"
#include "platform/Services.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace pf = qv::platform;

namespace {
}

// ---- the options tree

CReportOptionsCheckTree::CReportOptionsCheckTree(const CSettingsStore& store) {
    m_options.LoadStates(store);
    // Inserting in item order gives item n the handle n + 1 that HandleOf computes, so item 0 has
    // handle 1. The handles InsertCheckItem answers are not kept, and a parent has to come before
    // its children in the item table.
    for (int item = 0; item < CReportOptionsTree::kItemCount; ++item) {
        const CReportOptionsTree::ItemInfo& info = CReportOptionsTree::GetItemInfo(item);
        const TreeItem parent = info.parent < 0 ? kTreeRoot : HandleOf(info.parent);
        InsertCheckItem(info.text, m_options.GetState(item), parent, kTreeLast);
    }
    // A second pass, so that an item's children are already in the tree when it is expanded.
    for (int item = 0; item < CReportOptionsTree::kItemCount; ++item)
        if (CReportOptionsTree::GetItemInfo(item).expanded) Expand(HandleOf(item));
}

// Reads each state from the tree again on every call. The answer refers to the member itself, so a
// later call or a propagation changes what the caller sees.
const CReportOptionsTree& CReportOptionsCheckTree::Options() {
    for (int item = 0; item < CReportOptionsTree::kItemCount; ++item)
        m_options.SetState(item, GetCheckState(HandleOf(item)));
    return m_options;
}

void CReportOptionsCheckTree::ShowOptionStates() {
    for (int item = 0; item < CReportOptionsTree::kItemCount; ++item)
        SetCheckState(HandleOf(item), m_options.GetState(item));
}

// The tree already carries the item's new state here. It is copied into the options first, so that
// the propagation starts from it, and then all states are written back, as other items may have
// changed too. Handles from 1 to kItemCount pass the check and map to items 0 to kItemCount - 1.
void CReportOptionsCheckTree::OnCheckStateChanged(TreeItem item) {
    if (!IsValid(item) || item > CReportOptionsTree::kItemCount) return;
    Options();
    m_options.OnCheckStateChanged(static_cast<int>(item) - 1);
    ShowOptionStates();
}

// Here the options make the change themselves, so they first take over the states on view. Without
// that the toggle would work from older states and ShowOptionStates would put those back.
bool CReportOptionsCheckTree::ToggleSelected() {
    const TreeItem item = GetSelectedItem();
    if (!IsValid(item) || item > CReportOptionsTree::kItemCount) return false;
    Options();
    m_options.ToggleWithSpace(static_cast<int>(item) - 1);
    ShowOptionStates();
    return true;
}

CReportOptionsTreeWnd::CReportOptionsTreeWnd(wxWindow* parent, const CSettingsStore& store, const wxSize& size)
    : CTriStateCheckTreeWnd(parent, kControlId, std::make_unique<CReportOptionsCheckTree>(store), wxDefaultPosition,
                            size) {}

bool CReportOptionsTreeWnd::OnSpaceKey() {
    // The key is taken whether or not an item is selected.
    OptionsModel().ToggleSelected();
    return true;
}

// ---- the dialog

CProjectReportDlg::CProjectReportDlg(wxWindow* parent, CDesignDoc* document, CSettingsStore& store)
    : CQVDialog(parent, IDD, "Generate Project Report", true), m_doc(document), m_store(store) {
    m_helpTopic = "GENERATE_PROJECT_REPORT";
    m_placementName = "ProjRptDlg";
    // Seven horizontal dialog units in pixels, so the spacing follows the dialog's font. The
    // smaller gap is half of it, rounded down: 13 pixels give 6.
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;

    auto* pathLabel = new wxStaticText(this, wxID_STATIC, "&Save report file to:");
    m_path = new wxTextCtrl(this, IDC_PATH, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(200, 14)));
    m_browse = new CImageButton(this, IDC_BROWSE, "&Browse", kKitButtonStyle);
    m_browse->SetMinSize(ConvertDialogToPixels(wxSize(50, 14)));
    auto* treeLabel = new wxStaticText(this, wxID_STATIC, "I&nclude in report:");
    m_tree = new CReportOptionsTreeWnd(this, store, ConvertDialogToPixels(wxSize(250, 110)));
    m_displayBox = new wxCheckBox(this, IDC_DISPLAY, "&Display report after generation");
    auto* line = new wxStaticLine(this, IDC_LINE);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    auto* help = new wxButton(this, wxID_HELP, "Help");
    ok->SetDefault();

    // The path field grows with the width and Browse keeps to the right;
    // the tree takes the rest; the check box, the line and the buttons keep
    // to the bottom.
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    pathRow->Add(m_path, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    pathRow->Add(m_browse, 0, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    for (wxButton* b : {ok, cancel, help}) buttons->Add(b, 0, wxLEFT, small);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(pathLabel, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(pathRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, small);
    sizer->Add(treeLabel, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(m_tree, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, small);
    sizer->Add(m_displayBox, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    // Fits the dialog to its contents and makes that its smallest size, so it has to follow the
    // last sizer entry.
    SetSizerAndFit(sizer);

    m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    // The handler does not skip the event, so wxDialog's own OK handling does not run. CheckOK
    // therefore transfers the controls itself, and a false answer leaves the dialog open.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (CheckOK()) EndModal(wxID_OK);
    });
    BindHelp(this, [this] { ShowDialogHelp(); });
}

void CProjectReportDlg::OnInitDialog() {
    // Without a document the path stays as the caller set it, empty by default.
    if (m_doc) m_reportPath = DefaultReportPath(m_doc->GetPathName(), m_doc->Preferences, m_store);
    m_browse->SetIcon(kBrowseIcon);
    m_browse->SetTooltipText("Browse for project file");
    if (const wxIcon icon = LoadUiIcon(kSmallIcon); icon.IsOk()) SetIcon(icon);
}

bool CProjectReportDlg::TransferDataToWindow() {
    m_path->SetValue(ToWx(m_reportPath));
    m_displayBox->SetValue(m_display != 0);
    return true;
}

bool CProjectReportDlg::TransferDataFromWindow() {
    m_reportPath = FromWx(m_path->GetValue());
    m_display = m_displayBox->GetValue() ? 1 : 0;
    return true;
}

void CProjectReportDlg::OnBrowse() {
    // Takes in what was typed, so that the start folder follows the field and the reload at the
    // end does not undo a change to the check box.
    TransferDataFromWindow();
    pf::PickerRequest request;
    request.kind = pf::PickerKind::Save;
    request.title = "Save As";
    request.filter = "Report Files (*.htm)|*.htm|All files (*.*)|*.*||";
    request.initialName = "*.htm";
    request.defaultExtension = "htm";
    request.confirmOverwrite = true;
    const size_t slash = m_reportPath.rfind('\\');
    // With C:\Work\a.htm the picker starts in C:\Work. A bare file name has no backslash and
    // leaves the initial folder unset.
    if (slash != std::string::npos) request.initialFolder = m_reportPath.substr(0, slash);
    const pf::PickerAnswer answer = pf::GetServices().Pick(request);
    if (answer.cancelled) return;
    m_reportPath = answer.path;
    TransferDataToWindow();
}

// The checks run on the members, so the controls are transferred first. Nothing is stored until
// both checks have passed; a refusal at either one leaves the settings store as it was.
bool CProjectReportDlg::CheckOK() {
    TransferDataFromWindow();
    if (m_reportPath.empty()) {
        pf::ShowPrompt("Please specify a report name.", "Notice", pf::PromptButtons::Ok, pf::PromptIcon::Warning);
        m_path->SetFocus();
        return false;
    }
    if (pf::IsExistingFile(m_reportPath)) {
        const std::string text =
            "The report file \"" + m_reportPath + "\" already exists. Do you want to overwrite it?";
        if (pf::ShowPrompt(text, "Confirm", pf::PromptButtons::OkCancel, pf::PromptIcon::Warning, pf::kIdOk) !=
            pf::kIdOk)
            return false;
        // The old report stays until the generator's file replaces it whole,
        // so a cancelled or failed generation keeps it.
    }
    // From here the answer is yes. The folder and the states are stored before any report is
    // generated, so they stay even when the generation fails.
    RememberReportFolder(m_reportPath, m_store);
    CollectOptions();
    SaveOptions();
    return true;
}

// Options() reads the tree anew, so this and SaveOptions do not depend on each other's order.
void CProjectReportDlg::CollectOptions() { m_options = m_tree->OptionsModel().Options().CollectOptions(); }

void CProjectReportDlg::SaveOptions() { m_tree->OptionsModel().Options().SaveOptions(m_store); }

bool RunProjectReportCommand(wxWindow* parent, CDesignDoc& document) {
    CSettingsStore& store = GetSettingsStore();
    CProjectReportDlg dialog(parent, &document, store);
    // Set before ShowModal, because the check box is filled from this member when the controls are
    // loaded.
    dialog.m_display = GetDisplayReportFlag(store);
    CProjectReportGenerator generator(document);
    if (dialog.ShowModal() != wxID_OK) return false;
    generator.ReportPath = dialog.m_reportPath;
    generator.Options = dialog.m_options;
    // Stored only after OK, so Cancel keeps the old flag, but before Generate, so a failed report
    // does not lose the choice.
    SetDisplayReportFlag(store, dialog.m_display);
    if (!generator.Generate()) return false;
    // The report is opened only when the box was ticked. Answers up to 32 count as failure, the
    // convention of ShellExecute on Windows. The user is told, yet the command still answers true
    // because the report has been written.
    if (dialog.m_display && pf::GetServices().ShellOpen(generator.ReportPath, "open") <= 32)
        pf::ShowPrompt("Could not open file:\n" + generator.ReportPath, "Open Error", pf::PromptButtons::Ok,
                       pf::PromptIcon::Warning);
    return true;
}
