/*
 * Offers a filtered list of file references and returns the chosen one in Result. The list comes
 * either from the files of the version in the active view or from the project's primer files, as
 * Source says. Each refill reads the controls into Source and Filter, builds the candidates from
 * the document, and filters them. Adding a file changes the document first, then refills the list
 * and selects the new entry by its text.
 */
#include "scripting/ui/InsertFileReferenceDlg.h"

#include "controls/ui/UiHelpers.h"
#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "document/DocumentHost.h"
#include "platform/Services.h"
#include "project/PrimerFile.h"
#include "scripting/FileReferenceCandidates.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace pf = qv::platform;

namespace {

// The version the host's active view shows; empty without one.
std::string ActiveVersionName(CDesignDoc* doc) {
    // A missing document, host or view each ends in an empty name, which the callers take as
    // having no current version.
    IDocumentHost* host = doc ? doc->GetHost() : nullptr;
    CDesignView* view = host ? host->GetActiveDesignView() : nullptr;
    return view ? host->GetViewVersionName(view) : std::string();
}

// A bitmap without a mask of its own gets pure magenta as its transparent colour; the bitmap then
// owns the mask. When the bitmap cannot be loaded, the button shows its label alone.
wxButton* IconButton(wxWindow* parent, int id, const char* label, int icon, const char* tip) {
    auto* button = new wxButton(parent, id, label);
    wxBitmap bitmap = LoadUiBitmap(icon);
    if (bitmap.IsOk()) {
        if (!bitmap.GetMask()) bitmap.SetMask(new wxMask(bitmap, wxColour(255, 0, 255)));
        button->SetBitmap(bitmap);
    }
    button->SetToolTip(tip);
    return button;
}

} // namespace

CInsertFileReferenceDlg::CInsertFileReferenceDlg(wxWindow* parent)
    : CQVDialog(parent, IDD, "Insert File Reference", true) {
    m_helpTopic = "INSERT_FILE_REFERENCE";
    m_placementName = "InsertFileRef";
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* sources = new wxBoxSizer(wxHORIZONTAL);
    m_current = new wxRadioButton(this, IDC_CURRENT_VERSION, "&Current Version", wxDefaultPosition, wxDefaultSize,
                                  wxRB_GROUP);
    m_primer = new wxRadioButton(this, IDC_PRIMER_FILES, "&Primer Files");
    sources->Add(m_current, 0, wxRIGHT, 12);
    sources->Add(m_primer, 0);
    top->Add(sources, 0, wxALL, 7);
    m_list = new wxListBox(this, IDC_LIST, wxDefaultPosition, ConvertDialogToPixels(wxSize(240, 110)));
    top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 7);
    auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
    filterRow->Add(new wxStaticText(this, 1893, "&Filename filter:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_filter = new wxTextCtrl(this, IDC_FILTER);
    filterRow->Add(m_filter, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    filterRow->Add(IconButton(this, IDC_REFRESH, "Refre&sh", 653, "Refresh the file list"), 0);
    top->Add(filterRow, 0, wxEXPAND | wxALL, 7);
    top->Add(new wxStaticLine(this, 1857), 0, wxEXPAND | wxLEFT | wxRIGHT, 7);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(IconButton(this, IDC_ADD_FILE, "&Add File...", 554, "Add a new file to the project"), 0);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_HELP, "&Help"), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 7);
    SetSizerAndFit(top);

    // Either button refills the list, because Source decides where the candidates come from.
    m_current->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { FillList(); });
    m_primer->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { FillList(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FillList(); }, IDC_REFRESH);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddFile(); }, IDC_ADD_FILE);
    // Without a Skip the default closing does not run, so a refusal by TryOk keeps the dialog
    // open.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { TryOk(); });
}

void CInsertFileReferenceDlg::OnInitDialog() {
    const wxIcon icon = LoadUiIcon(197);
    if (icon.IsOk()) SetIcon(icon);
    // A source that is not allowed gives way to the other one: with AllowCurrentVersion at 0, a
    // Source of 0 becomes 1. The primer check comes second, so with both switched off Source ends
    // at 0 and both buttons are disabled.
    if (!AllowCurrentVersion) {
        m_current->Disable();
        if (Source == 0) Source = 1;
    }
    if (!AllowPrimerFiles) {
        m_primer->Disable();
        if (Source == 1) Source = 0;
    }
    // The controls must be written before FillList, which starts by reading them back and would
    // otherwise replace the caller's Source and Filter.
    WriteControls();
    FillList();
}

void CInsertFileReferenceDlg::WriteControls() {
    (Source == 1 ? m_primer : m_current)->SetValue(true);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    m_filter->ChangeValue(ToWx(Filter));
}

void CInsertFileReferenceDlg::ReadControls() {
    Source = m_primer->GetValue() ? 1 : 0;
    Filter = FromWx(m_filter->GetValue());
}

// Builds the unfiltered texts in document order from Source as last read, skipping null entries.
// Without a document, or without an active version when Source is 0, the result is empty.
std::vector<std::string> CInsertFileReferenceDlg::Candidates() const {
    std::vector<std::string> list;
    CDesignDoc* doc = GetDesignDoc();
    if (!doc) return list;
    if (Source == 1) {
        for (const auto& primer : doc->ProjectData.PrimerFiles)
            if (primer) list.push_back(PrimerFileReference(primer->SourcePath));
        return list;
    }
    const std::string version = ActiveVersionName(doc);
    if (version.empty()) return list;
    if (const CPatchVersion* v = doc->FindVersion(version))
        for (const auto& entry : v->Files)
            if (entry) list.push_back(DestinationReference(entry->Dest, entry->FileName));
    return list;
}

// Clearing the list drops the selection, so a caller that wants an entry selected must call
// SelectText afterwards.
void CInsertFileReferenceDlg::FillList() {
    ReadControls();
    m_list->Clear();
    for (const std::string& text : FilterReferenceCandidates(Candidates(), Filter)) m_list->Append(ToWx(text));
}

std::vector<std::string> CInsertFileReferenceDlg::GetListedReferences() const {
    std::vector<std::string> list;
    for (unsigned i = 0; i < m_list->GetCount(); ++i) list.push_back(FromWx(m_list->GetString(i)));
    return list;
}

// The match is on the exact text, including case. When the filter hides the entry, nothing is
// selected.
void CInsertFileReferenceDlg::SelectText(const std::string& text) {
    const int index = m_list->FindString(ToWx(text), true);
    if (index != wxNOT_FOUND) m_list->SetSelection(index);
}

bool CInsertFileReferenceDlg::TryOk() {
    const int index = m_list->GetSelection();
    if (index == wxNOT_FOUND) {
        pf::ShowPrompt("Select a file then click OK", "Notice", pf::PromptButtons::Ok, pf::PromptIcon::Warning);
        m_list->SetFocus();
        return false;
    }
    // Result is written only here, so a refused OK leaves it untouched.
    Result = FromWx(m_list->GetString(static_cast<unsigned>(index)));
    if (IsModal()) EndModal(wxID_OK);
    else SetReturnCode(wxID_OK);
    return true;
}

void CInsertFileReferenceDlg::AddFile() {
    // Source must match the radio buttons before it decides below which list receives the file.
    ReadControls();
    // A caller may have emptied these fields; the picker then gets the defaults, and the fields
    // keep them for the next call.
    if (AddFileFilter.empty()) AddFileFilter = "All Files (*.*)|*.*||";
    if (AddFileDefault.empty()) AddFileDefault = "*.*";
    pf::PickerRequest request;
    request.kind = pf::PickerKind::Open;
    request.title = "Add File";
    request.filter = AddFileFilter;
    request.initialName = AddFileDefault;
    request.mustExist = true;
    const pf::PickerAnswer answer = pf::GetServices().Pick(request);
    if (answer.cancelled || answer.path.empty()) return;
    // One notice answers each refusal below: no document, no active version, a file the model does
    // not take, or a primer file already listed.
    auto refuse = [] {
        pf::ShowPrompt(kAlreadyExists, "Status", pf::PromptButtons::Ok, pf::PromptIcon::Warning);
    };
    CDesignDoc* doc = GetDesignDoc();
    if (!doc) return refuse();
    if (Source == 0) {
        const std::string version = ActiveVersionName(doc);
        if (version.empty()) return refuse();
        IDocumentHost* host = doc->GetHost();
        // ForVersion may fill own, in which case the model lives only until the end of this block;
        // otherwise the model belongs to someone else and must not be deleted here.
        std::unique_ptr<CDesignViewModel> own;
        CDesignViewModel* model = CDesignViewModel::ForVersion(*doc, version, own);
        if (own) own->RebuildGroups();  // so that a file listed already is known
        const CSetupFileData* entry = model->AddFileToList(answer.path, true);
        if (!entry) return refuse();
        // Built in the same way as in Candidates, so that SelectText finds the identical text in
        // the list.
        const std::string reference = DestinationReference(entry->Dest, entry->FileName);
        // The host needs no null check, since a version name that is not empty was obtained
        // through it.
        if (own) host->RefreshViews(false, true);
        FillList();
        SelectText(reference);
        return;
    }
    std::vector<std::string> paths;
    for (const auto& primer : doc->ProjectData.PrimerFiles)
        if (primer) paths.push_back(primer->SourcePath);
    // Checked before anything is created, so a refused file leaves the document unchanged.
    if (HasPrimerFile(paths, answer.path)) return refuse();
    auto primer = std::make_unique<CPrimerFile>();
    primer->SourcePath = answer.path;
    doc->ProjectData.PrimerFiles.push_back(std::move(primer));
    // The checkpoint follows the push, so the new primer file is already in the list when it is
    // made. While a suspend is open, with a count above 0, none is made here, but the document is
    // still marked as modified.
    if (doc->GetSuspendCount() <= 0) doc->Checkpoint();
    doc->SetModifiedFlag(true);
    FillList();
    SelectText(PrimerFileReference(answer.path));
}
