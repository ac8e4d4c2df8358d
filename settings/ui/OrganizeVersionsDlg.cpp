/*
 * Lets the user reorder the project's versions in a working model and writes the new order to the
 * document only on OK. A move by button or key changes the model, and the list box is then filled
 * afresh from it. Selecting a row tells the model, so that the next move acts on that row. After
 * an OK with a change, the run function refreshes the views and commits the step.
 */
#include "settings/ui/OrganizeVersionsDlg.h"

#include "controls/ui/ImageButton.h"
#include "controls/ui/UiHelpers.h"
#include "document/DesignDoc.h"
#include "document/DocumentHost.h"
#include "document/SheetTransaction.h"
#include "settings/ui/ProjectDialogs.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statline.h>

COrganizeVersionsDlg::COrganizeVersionsDlg(wxWindow* parent, CDesignDoc& doc)
    : CQVDialog(parent, IDD, "Organize Versions", true), m_doc(doc) {
    m_helpTopic = "ORGANIZE_VERSIONS";
    m_placementName = "OrganizeVersionsDlg";
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_list = new wxListBox(this, IDC_LIST, wxDefaultPosition, ConvertDialogToPixels(wxSize(159, 110)), 0, nullptr,
                           wxLB_SINGLE);
    top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 7);
    auto* moves = new wxBoxSizer(wxHORIZONTAL);
    m_up = new CImageButton(this, IDC_MOVE_UP);
    m_down = new CImageButton(this, IDC_MOVE_DOWN);
    for (CImageButton* b : {m_up, m_down}) {
        b->SetMinSize(ConvertDialogToPixels(wxSize(16, 14)));
        moves->Add(b, 0, wxRIGHT, 4);
    }
    m_up->SetIcon(594);
    m_down->SetIcon(595);
    m_up->SetToolTip("Move the selected version up (Ctrl+Up)");
    m_down->SetToolTip("Move the selected version down (Ctrl+Down)");
    top->Add(moves, 0, wxALL, 7);
    top->Add(new wxStaticLine(this, 1857), 0, wxEXPAND | wxLEFT | wxRIGHT, 7);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_HELP, "&Help"), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 7);
    SetSizerAndFit(top);

    m_up->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveUp(); });
    m_down->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveDown(); });
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        const int index = m_list->GetSelection();
        m_model.Select(index == wxNOT_FOUND ? -1 : index);
        UpdateButtons();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowDialogHelp(); }, IDC_HELP);
    // The dialog gets this event before the focused control gets the key, so Ctrl+Up moves the
    // version instead of being used by the list box.
    Bind(wxEVT_CHAR_HOOK, &COrganizeVersionsDlg::OnKey, this);
}

// SelectionName is read here, so a caller has to set it before showing the dialog.
void COrganizeVersionsDlg::OnInitDialog() {
    OpenOrganizeVersions(m_model, m_doc, SelectionName);
    FillList();
    const wxIcon icon = LoadUiIcon(128);
    if (icon.IsOk()) SetIcon(icon);
}

void COrganizeVersionsDlg::FillList() {
    m_list->Clear();
    for (int i = 0; i < m_model.GetCount(); ++i) m_list->Append(ToWx(m_model.GetEntryText(i)));
    // Clearing the box lost its selection, so it is restored from the model; the moved version
    // stays selected and can be moved again. Setting it from code sends no event, so the selection
    // handler does not run.
    if (m_model.GetSelection() >= 0) m_list->SetSelection(m_model.GetSelection());
    UpdateButtons();
}

bool COrganizeVersionsDlg::CanMoveUp() const { return m_model.CanMoveUp(); }
bool COrganizeVersionsDlg::CanMoveDown() const { return m_model.CanMoveDown(); }

void COrganizeVersionsDlg::UpdateButtons() {
    m_up->Enable(m_model.CanMoveUp());
    // The last entry may be moved "down" (back to the end), as the command does.
    m_down->Enable(m_model.CanMoveDown());
}

void COrganizeVersionsDlg::MoveUp() {
    // A refused move, such as one with nothing selected, leaves the list and Changed alone.
    if (!m_model.MoveUp()) return;
    Changed = 1;
    FillList();
}

void COrganizeVersionsDlg::MoveDown() {
    if (!m_model.MoveDown()) return;
    Changed = 1;
    FillList();
}

void COrganizeVersionsDlg::OnKey(wxKeyEvent& event) {
    if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == WXK_UP) return MoveUp();
    if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == WXK_DOWN) return MoveDown();
    if (event.GetKeyCode() == WXK_F1 && !event.HasAnyModifiers()) {
        ShowDialogHelp();
        return;
    }
    // Other keys must go on, or Tab, Escape and the plain arrows would stop working in the dialog.
    event.Skip();
}

bool COrganizeVersionsDlg::TryOk() {
    // Replaces the mark left by the moves with the model's own answer, and that answer alone
    // decides whether the document is written.
    Changed = m_model.IsChanged() ? 1 : 0;
    if (Changed) m_model.Apply(m_doc.Versions);
    EndQVDialog(*this, wxID_OK);
    return true;
}

bool RunOrganizeVersionsDialog(wxWindow* frame, CDesignDoc& doc, const std::string& currentVersion) {
    COrganizeVersionsDlg dlg(frame, doc);
    // An empty name becomes the marker for no selection, so it is not looked up as a version.
    dlg.SelectionName = currentVersion.empty() ? COrganizeVersionsModel::kNoSelection : currentVersion;
    // OK without a change is treated like Cancel: no refresh, no commit and false to the caller.
    if (dlg.ShowModal() != wxID_OK || !dlg.Changed) return false;
    // The list is rewritten already: the tabs follow and the step is committed.
    if (IDocumentHost* host = doc.GetHost()) host->RefreshViews(true, false);
    // The commit does not depend on the host; a document without one skips only the refresh.
    CommitSheetChanges(doc);
    return true;
}
