/*
 * Offers two radio buttons and keeps the choice as a number. m_nSelection passes through the
 * wxWidgets transfer pair: TransferDataToWindow sets the buttons from it and
 * TransferDataFromWindow stores the choice, so a caller sets it before showing the dialog and
 * reads it afterwards.
 */
#include "core/ui/FileReferenceDlg.h"

#include "controls/ui/UiHelpers.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

CFileReferenceDlg::CFileReferenceDlg(wxWindow* parent)
    : CQVDialog(parent, IDD, "File or Folder Reference", false) {
    auto* icon = new wxStaticBitmap(this, IDC_ICON, wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX));
    auto* text = new wxStaticText(this, wxID_STATIC,
                                  "You have attempted to edit both file and folder references.  Please select "
                                  "which type you would like to edit:");
    // Wrapped before the sizers measure it; unwrapped, the text would widen the dialog to its full
    // line length.
    text->Wrap(ConvertDialogToPixels(wxSize(180, 0)).x);
    // wxRB_GROUP starts the group and the next button joins it, so choosing one clears the other.
    m_file = new wxRadioButton(this, IDC_FILE, "File properties", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_folder = new wxRadioButton(this, IDC_FOLDER, "Folder reference properties");
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(text, 0, wxBOTTOM, gap);
    right->Add(m_file, 0, wxBOTTOM, gap / 2);
    right->Add(m_folder, 0);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(icon, 0, wxRIGHT, gap);
    top->Add(right, 1, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 1, wxEXPAND | wxALL, gap);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, gap);
    SetSizerAndFit(sizer);
}

void CFileReferenceDlg::OnInitDialog() {
    const wxIcon icon = LoadUiIcon(128);
    if (icon.IsOk()) SetIcon(icon);
}

// Any number but 1 selects the file button: a 5 shows as file properties and is stored back as 0.
bool CFileReferenceDlg::TransferDataToWindow() {
    (m_nSelection == 1 ? m_folder : m_file)->SetValue(true);
    return true;
}

bool CFileReferenceDlg::TransferDataFromWindow() {
    m_nSelection = m_folder->GetValue() ? 1 : 0;
    return true;
}
