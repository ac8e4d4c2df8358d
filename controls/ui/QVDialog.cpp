/*
 * Runs a dialog's set-up once however it is opened, and saves its placement once however it goes
 * away: ShowModal and Show both lead to InitDialogOnce, the close event and the destructor both to
 * SavePlacement, and a flag on each side stops repeats.
 */
#include "controls/ui/QVDialog.h"

#include "controls/ui/QVPage.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WindowPlacementStore.h"

CQVDialog::CQVDialog(wxWindow* parent, int id, const std::string& caption, bool resizable)
    : wxDialog(parent, id, ToWx(caption), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | (resizable ? wxRESIZE_BORDER : 0)) {
    BindHelp(this, [this] { ShowDialogHelp(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        SavePlacement();
        e.Skip();
    });
}

CQVDialog::~CQVDialog() { SavePlacement(); }

void CQVDialog::SavePlacement() {
    if (m_saved || !m_initialised) return;
    m_saved = true;
    if (!m_placementName.empty()) SaveWindowPlacement(this, m_placementName);
}

void CQVDialog::InitDialogOnce() {
    if (m_initialised) return;
    m_initialised = true;
    OnInitDialog();
    TransferDataToWindow();
    // Read after OnInitDialog, so a name set there still counts; the dialog is centred only when
    // the restore returns false.
    if (!m_placementName.empty() && !RestoreWindowPlacement(this, m_placementName)) CentreOnParent();
}

int CQVDialog::ShowModal() {
    InitDialogOnce();
    return wxDialog::ShowModal();
}

bool CQVDialog::Show(bool show) {
    if (show) InitDialogOnce();
    return wxDialog::Show(show);
}

bool CQVDialog::ShowDialogHelp() {
    const std::string topic = GetHelpTopic();
    return !topic.empty() && ShowHelpTopic(topic);
}
