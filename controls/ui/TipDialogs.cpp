/*
 * Asks a question with a check box beside the answers, in a three-button and a two-button form
 * laid out by one helper. The caller fills the public fields and calls ShowModal, which copies
 * them into the controls; Answer then stores the result and copies the check back. Which button
 * was pressed is in m_nResult, while the modal return code only separates an answer from a cancel.
 */
#include "controls/ui/TipDialogs.h"

#include "controls/ControlText.h"
#include "controls/ui/UiHelpers.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace {

constexpr const char* kPlaceholder = "Place Text Here\nSecond Line\nThirdLine";

// Icon and text above a line; the check and the buttons below it.
void Build(wxDialog* d, wxStaticBitmap*& icon, wxStaticText*& text, wxCheckBox*& check, int iconId,
           wxSize textSize, int checkWidth, std::initializer_list<std::pair<int, const char*>> buttons,
           wxSize dialogSize) {
    icon = new wxStaticBitmap(d, iconId, wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX));
    text = new wxStaticText(d, 1317, kPlaceholder);
    // The sizes passed in are dialog units, converted through the dialog's font, so the layout
    // grows with the font.
    text->SetMinSize(d->ConvertDialogToPixels(textSize));
    check = new wxCheckBox(d, 1316, "&Don't ask me again");
    // Only the width is fixed; -1 leaves the check box its natural height.
    check->SetMinSize(wxSize(d->ConvertDialogToPixels(wxSize(checkWidth, 11)).x, -1));
    const int m = d->ConvertDialogToPixels(wxSize(7, 7)).x;
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(icon, 0, wxRIGHT, m);
    top->Add(text, 1, wxEXPAND);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(check, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, m);
    bottom->AddStretchSpacer();
    bool first = true;
    for (const auto& [id, label] : buttons) {
        auto* b = new wxButton(d, id, label);
        b->SetMinSize(d->ConvertDialogToPixels(wxSize(50, 14)));
        // The first button in the list becomes the default, so the order of the list decides what
        // Enter answers.
        if (first) b->SetDefault();
        bottom->Add(b, 0, first ? 0 : wxLEFT, m / 2);
        first = false;
    }
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(top, 1, wxEXPAND | wxALL, m);
    all->Add(new wxStaticLine(d), 0, wxEXPAND | wxLEFT | wxRIGHT, m);
    all->Add(bottom, 0, wxEXPAND | wxALL, m);
    d->SetSizer(all);
    d->SetMinClientSize(d->ConvertDialogToPixels(dialogSize));
    all->SetSizeHints(d);
    d->Fit();
    // Escape and the close box close with cancel; no button has the cancel id.
    d->SetEscapeId(wxID_NONE);
}

// Handles Escape and the close box, since the dialog has no escape button for wx to press. Neither
// path touches m_nResult: after Escape a fresh CTipDialog still holds 7, the same as No, and a
// reused one holds its previous answer. Callers that must tell the two apart need the return code,
// which is wxID_CANCEL here.
void BindCancel(wxDialog* d) {
    auto cancel = [d] {
        if (d->IsModal()) d->EndModal(wxID_CANCEL);
        else d->Hide();
    };
    d->Bind(wxEVT_CHAR_HOOK, [cancel](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE) cancel();
        else e.Skip();
    });
    d->Bind(wxEVT_CLOSE_WINDOW, [cancel](wxCloseEvent&) { cancel(); });
}

} // namespace

CTipDialog::CTipDialog(wxWindow* parent)
    : wxDialog(parent, IDD, "Drag and Drop Assistant", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    Build(this, m_icon, m_text, m_check, IDC_ICON, wxSize(227, 44), 97,
          {{IDC_YES, "&Yes"}, {IDC_NO, "&No"}, {IDC_CANCEL, "Cancel"}}, wxSize(271, 87));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(6, true); }, IDC_YES);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(7, true); }, IDC_NO);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(2, false); }, IDC_CANCEL);
    BindCancel(this);
}

int CTipDialog::ShowModal() {
    // Copied here and not in the constructor, because the caller sets the message and check fields
    // after construction.
    TransferDataToWindow();
    CentreOnParent();
    return wxDialog::ShowModal();
}

bool CTipDialog::TransferDataToWindow() {
    m_text->SetLabel(ToWx(ToControlLineBreaks(m_strMessage)));
    m_check->SetValue(m_bDontAskAgain != 0);
    return true;
}

bool CTipDialog::TransferDataFromWindow() {
    m_bDontAskAgain = m_check->GetValue() ? 1 : 0;
    return true;
}

void CTipDialog::Answer(int result, bool ok) {
    // Set before the dialog closes, since the caller reads it as soon as ShowModal returns.
    m_nResult = result;
    if (ok) TransferDataFromWindow();
    // Yes and No both end with wxID_OK: No gives result 7 with wxID_OK, while the Cancel button
    // gives 2 with wxID_CANCEL.
    if (IsModal()) EndModal(ok ? wxID_OK : wxID_CANCEL);
    else Hide();
}

CYesNoTipDialog::CYesNoTipDialog(wxWindow* parent)
    : wxDialog(parent, IDD, "Drag and Drop Assistant", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    Build(this, m_icon, m_text, m_check, IDC_ICON, wxSize(227, 29), 131, {{IDC_YES, "&Yes"}, {IDC_NO, "&No"}},
          wxSize(271, 70));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(1); }, IDC_YES);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(0); }, IDC_NO);
    BindCancel(this);
}

int CYesNoTipDialog::ShowModal() {
    TransferDataToWindow();
    // An empty caption keeps the title given in the constructor.
    if (!m_strCaption.empty()) SetTitle(ToWx(m_strCaption));
    CentreOnParent();
    return wxDialog::ShowModal();
}

bool CYesNoTipDialog::TransferDataToWindow() {
    m_text->SetLabel(ToWx(ToControlLineBreaks(m_strMessage)));
    m_check->SetValue(m_bDontAskAgain != 0);
    return true;
}

bool CYesNoTipDialog::TransferDataFromWindow() {
    m_bDontAskAgain = m_check->GetValue() ? 1 : 0;
    return true;
}

void CYesNoTipDialog::Answer(int result) {
    m_nResult = result;
    // This form has no Cancel button, so both answers keep the check, and No returns wxID_OK with
    // result 0.
    TransferDataFromWindow();
    if (IsModal()) EndModal(wxID_OK);
    else Hide();
}
