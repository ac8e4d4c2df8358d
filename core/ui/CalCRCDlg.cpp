/*
 * Shows one calculated value for one file and lets the user copy it. The mode number picks both
 * the calculation and the wording: the constructor lays out the CRC wording, and OnInitDialog
 * replaces it for the other modes. So m_nMode and m_strFileName have to be set after construction
 * and before the dialog is initialised. A start file and a browsed file both go through
 * ShowValueOf, which fills the two read-only fields; OnCopy takes its text from the value field.
 */
#include "core/ui/CalCRCDlg.h"

#include "controls/WaitCursor.h"
#include "controls/ui/UiHelpers.h"
#include "platform/HostFile.h"
#include "platform/Services.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CCalCRCDlg::CCalCRCDlg(wxWindow* parent) : CQVDialog(parent, IDD, "Calculate File CRC", true) {
    m_placementName = kPlacementName;
    auto* nameLabel = new wxStaticText(this, wxID_STATIC, "&Filename:");
    m_path = new wxTextCtrl(this, IDC_FILENAME, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    m_browse = new wxButton(this, IDC_BROWSE, "&Browse");
    m_label = new wxStaticText(this, IDC_VALUE_LABEL, "CRC &value:");
    m_value = new wxTextCtrl(this, IDC_VALUE, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    m_copy = new wxButton(this, IDC_COPY, "Cop&y");
    auto* line = new wxStaticLine(this, IDC_LINE);
    auto* close = new wxButton(this, wxID_CANCEL, "&Close");
    auto* help = new wxButton(this, IDC_HELP, "&Help");
    close->SetDefault();
    // A button whose icon cannot be loaded keeps its text alone.
    for (const auto& [id, name] : {std::pair{IDC_BROWSE, 659}, std::pair{IDC_COPY, 553}}) {
        const wxIcon bitmap = LoadUiIcon(name);
        if (bitmap.IsOk()) static_cast<wxButton*>(FindWindow(id))->SetBitmap(bitmap);
    }
    m_browse->SetToolTip(kFileToolBrowseTip);

    // Fields stretch with the width, buttons keep to the right edge, nothing
    // moves vertically.
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    // Three columns, so the six Add calls fill two rows in order: label, field, button. A control
    // added in between would shift those behind it into the wrong column.
    auto* grid = new wxFlexGridSizer(3, gap / 2, gap);
    grid->AddGrowableCol(1, 1);
    grid->Add(nameLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_path, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    grid->Add(m_browse, 0);
    grid->Add(m_label, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_value, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    grid->Add(m_copy, 0);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(close, 0, wxRIGHT, gap);
    buttons->Add(help, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxALL, gap);
    sizer->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizer(sizer);
    const wxSize minimum = ConvertDialogToPixels(wxSize(270, 97));
    Fit();
    // The width is at least 270 dialog units, the height is what Fit found. That height then
    // serves as both minimum and maximum, while -1 leaves the width without an upper limit.
    SetSize(wxSize(std::max(minimum.x, GetSize().x), GetSize().y));
    SetMinSize(GetSize());
    SetMaxSize(wxSize(-1, GetSize().y));

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, IDC_BROWSE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCopy(); }, IDC_COPY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowDialogHelp(); }, IDC_HELP);
}

// Any number other than 1 and 2 counts as CRC.
FileToolMode CCalCRCDlg::Mode() const {
    if (m_nMode == 1) return FileToolMode::Md5;
    if (m_nMode == 2) return FileToolMode::Version;
    return FileToolMode::Crc;
}

std::string CCalCRCDlg::GetHelpTopic() const { return GetFileToolTexts(Mode()).helpTopic; }

void CCalCRCDlg::OnInitDialog() {
    const FileToolTexts texts = GetFileToolTexts(Mode());
    if (Mode() != FileToolMode::Crc) {
        SetTitle(texts.caption);
        m_label->SetLabel(texts.valueLabel);
    }
    m_copy->SetToolTip(texts.copyTip);
    // An empty path, a missing file or a directory is passed over without a message, and both
    // fields stay blank.
    if (!m_strFileName.empty() && qv::platform::PathExists(m_strFileName) && !qv::platform::IsDirectory(m_strFileName)) ShowValueOf(m_strFileName);
}

void CCalCRCDlg::ShowValueOf(const std::string& winPath) {
    std::string value;
    {
        // The inner block destroys the wait cursor object before the dialog is enabled again.
        Disable();
        CWaitCursor wait;
        value = ComputeFileToolValue(Mode(), winPath);
    }
    Enable();
    // ChangeValue, unlike SetValue, sends no text event.
    m_path->ChangeValue(ToWx(winPath));
    m_value->ChangeValue(ToWx(value));
}

void CCalCRCDlg::OnBrowse() {
    qv::platform::PickerRequest r;
    r.kind = qv::platform::PickerKind::Open;
    r.initialName = "*.*";
    r.filter = "All Files (*.*)|*.*||";
    r.mustExist = true;
    const qv::platform::PickerAnswer answer = qv::platform::GetServices().Pick(r);
    // Cancelling keeps the path and value shown before.
    if (answer.cancelled) return;
    ShowValueOf(answer.path);
}

void CCalCRCDlg::OnCopy() {
    m_value->SelectAll();
    // When the clipboard cannot be opened nothing is copied, but the selection is still cleared
    // below.
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(m_value->GetValue()));
        wxTheClipboard->Close();
    }
    m_value->SetSelection(0, 0);
    m_value->ShowPosition(0);
}
