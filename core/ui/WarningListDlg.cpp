/*
 * Shows a caption, a message and a list of items in a read-only text field. The constructor
 * creates empty controls and fixes the layout; OnInitDialog copies the public fields into them, so
 * a field changed later does not reach the window.
 */
#include "core/ui/WarningListDlg.h"

#include "controls/ui/UiHelpers.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CWarningListDlg::CWarningListDlg(wxWindow* parent) : CQVDialog(parent, IDD, "File List", true) {
    m_icon = new wxStaticBitmap(this, IDC_ICON, wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX));
    m_message = new wxStaticText(this, IDC_MESSAGE, wxEmptyString);
    m_list = new wxTextCtrl(this, IDC_LIST, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxTE_DONTWRAP);
    auto* ok = new wxButton(this, wxID_OK, "Ok");
    // The message and list are still empty, so these sizes reserve their room. The fitted size
    // also becomes the smallest one the user can choose.
    m_message->SetMinSize(ConvertDialogToPixels(wxSize(172, 26)));
    m_list->SetMinSize(ConvertDialogToPixels(wxSize(200, 92)));

    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_icon, 0, wxRIGHT, gap);
    top->Add(m_message, 1, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 0, wxEXPAND | wxALL, gap);
    // The list grows with the dialog; OK keeps to the bottom-right corner.
    sizer->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, gap);
    sizer->Add(ok, 0, wxALIGN_RIGHT | wxALL, gap);
    SetSizerAndFit(sizer);
    SetMinSize(GetSize());
}

void CWarningListDlg::OnInitDialog() {
    std::string text;
    // The last item gets a line break too: "a" and "b" give "a\r\nb\r\n", and no items give an
    // empty text.
    for (const std::string& item : m_items) text += item + "\r\n";
    SetControlText(m_list, text);
    m_message->SetLabel(ToWx(m_strMessage));
    SetTitle(ToWx(m_strCaption));
    const wxIcon icon = LoadUiIcon(128);
    if (icon.IsOk()) SetIcon(icon);
}
