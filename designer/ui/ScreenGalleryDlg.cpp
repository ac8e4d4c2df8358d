/*
 * Lets the user pick gallery templates and hands their file paths back in m_result. The
 * constructor only builds the controls; the scan waits for OnInitDialog, because the caller sets
 * the visibility mask and the selection mode in between. From then on a list row is an index into
 * m_entries, which selection, preview and OK all rely on.
 */
#include "designer/ui/ScreenGalleryDlg.h"

#include "controls/ui/UiHelpers.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "screens/ui/ScreenPreviewCtrl.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace pf = qv::platform;

CScreenGalleryDlg::CScreenGalleryDlg(wxWindow* parent, CDesignDoc& doc)
    : CQVDialog(parent, IDD, "Screen Gallery", true), m_doc(doc) {
    m_placementName = "ScreensGallery";
    m_helpTopic = kHelpTopic;
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, wxID_STATIC, "&Screens:"), 0, wxBOTTOM, gap / 2);
    // The list allows several rows in both modes, as m_bSingleSelection is not yet set by the
    // caller here; TryOk passes the mode on when it checks the choice.
    m_list = new wxListBox(this, IDC_LIST, wxDefaultPosition, ConvertDialogToPixels(wxSize(146, 116)), 0, nullptr,
                           wxLB_EXTENDED | wxLB_NEEDED_SB);
    left->Add(m_list, 1, wxEXPAND);
    auto* describe = new wxStaticBoxSizer(wxVERTICAL, this, "Description");
    m_descriptionText = new wxStaticText(describe->GetStaticBox(), IDC_DESCRIPTION, wxEmptyString, wxDefaultPosition,
                                         ConvertDialogToPixels(wxSize(136, 60)), wxST_NO_AUTORESIZE);
    describe->Add(m_descriptionText, 1, wxEXPAND | wxALL, gap / 2);
    left->Add(describe, 0, wxEXPAND | wxTOP, gap);
    body->Add(left, 0, wxEXPAND);

    auto* previewBox = new wxStaticBoxSizer(wxVERTICAL, this, "Preview");
    m_preview = new ScreenPreviewCtrl(previewBox->GetStaticBox(), IDC_PREVIEW, wxDefaultPosition,
                                      ConvertDialogToPixels(wxSize(202, 199)));
    previewBox->Add(m_preview, 1, wxEXPAND | wxALL, gap / 2);
    body->Add(previewBox, 1, wxEXPAND | wxLEFT, gap);
    top->Add(body, 1, wxEXPAND | wxALL, gap);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, gap / 2);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, gap / 2);
    buttons->Add(new wxButton(this, wxID_HELP, "&Help"), 0);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizerAndFit(top);

    // The handler does not skip the event, so the standard OK handling does not close the dialog
    // behind TryOk's back.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowDialogHelp(); }, wxID_HELP);
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelChangeScreenList(); });
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
        if (m_list->GetCount() > 0) TryOk();
    });
}

// Members are destroyed before the base class deletes the child windows, so the preview outlives
// m_entries for a moment.
CScreenGalleryDlg::~CScreenGalleryDlg() {
    // The thumbnail must not show an entry's screen once the entries go.
    if (m_preview) m_preview->OnShowScreen(nullptr);
}

void CScreenGalleryDlg::OnInitDialog() {
    m_entries = ScanGallery(GalleryRoots(m_doc.Paths.ProgramFolder, m_doc.Paths.SharedScreensFolder),
                            m_nVisibilityMask, m_doc);
    // The entries come sorted by name; row k is entry k.
    for (const GalleryEntry& entry : m_entries) m_list->Append(ToWx(entry.Name));
    const wxIcon icon = LoadUiIcon(194);
    if (icon.IsOk()) SetIcon(icon);
    // Setting a selection from code sends no event, hence the direct call below. With an empty
    // gallery nothing is selected and that call returns at once.
    m_list->SetSelection(wxNOT_FOUND);
    if (!m_entries.empty()) m_list->SetSelection(0);
    OnSelChangeScreenList();
}

// With several rows selected the lowest one is shown: rows 4, 2 and 7 show entry 2. With none
// selected, the last description and thumbnail stay.
void CScreenGalleryDlg::OnSelChangeScreenList() {
    wxArrayInt rows;
    if (m_list->GetSelections(rows) == 0) return;
    int first = rows[0];
    for (int row : rows) first = std::min(first, row);
    if (first < 0 || static_cast<size_t>(first) >= m_entries.size()) return;
    const GalleryEntry& entry = m_entries[static_cast<size_t>(first)];
    m_description = entry.Description;
    m_descriptionText->SetLabel(ToWx(m_description));
    m_preview->PostShowScreen(entry.Screen.get());
}

bool CScreenGalleryDlg::TryOk() {
    // Cleared first, so a refused OK does not leave the paths of an earlier one.
    m_result.clear();
    wxArrayInt selections;
    m_list->GetSelections(selections);
    std::vector<int32_t> rows(selections.begin(), selections.end());
    const GalleryChoice choice = ChooseGalleryTemplates(m_entries, rows, m_bSingleSelection != 0);
    if (!choice.Notice.empty()) {
        pf::PromptRequest notice;
        notice.text = choice.Notice;
        notice.caption = "Notice";
        notice.icon = pf::PromptIcon::Warning;
        pf::GetServices().Ask(notice);
        return false;
    }
    m_result = choice.Paths;
    // EndModal is valid only while ShowModal runs. A modeless dialog is hidden instead, with the
    // return code set for its owner to read; m_result is already filled in both cases.
    if (IsModal()) EndModal(wxID_OK);
    else {
        SetReturnCode(wxID_OK);
        Hide();
    }
    return true;
}
