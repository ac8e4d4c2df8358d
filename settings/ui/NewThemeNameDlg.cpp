/*
 * Asks for a theme name and closes on OK only when the name passes the check against both theme
 * folders. Name carries the text both ways: it fills the edit field when the dialog opens and
 * receives the accepted text.
 */
#include "settings/ui/NewThemeNameDlg.h"

#include "controls/ui/UiHelpers.h"
#include "settings/SettingsDialogChecks.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CNewThemeNameDlg::CNewThemeNameDlg(wxWindow* parent, std::string programThemeFolder, std::string allUsersThemeFolder)
    : CQVDialog(parent, IDD, "New Theme Name", false),
      m_programFolder(std::move(programThemeFolder)),
      m_allUsersFolder(std::move(allUsersThemeFolder)) {
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_STATIC, "&Theme name:"), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    m_edit = new wxTextCtrl(this, IDC_NAME, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(180, -1)));
    sizer->Add(m_edit, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap / 2);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, gap / 2);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizerAndFit(sizer);
    // The event is not skipped, so the dialog's default closing on OK cannot get past a refused
    // name.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (CheckOK()) EndModal(wxID_OK);
    });
}

void CNewThemeNameDlg::OnInitDialog() {
    SetControlText(m_edit, Name);
    m_edit->SetFocus();
}

// Name changes only on acceptance. After a refusal the whole text is selected, so typing replaces
// it.
bool CNewThemeNameDlg::CheckOK() {
    const std::string name = GetControlText(m_edit);
    if (!CheckNewThemeName(name, m_programFolder, m_allUsersFolder).Accepted()) {
        m_edit->SetFocus();
        m_edit->SelectAll();
        return false;
    }
    Name = name;
    return true;
}
