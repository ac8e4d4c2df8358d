/*
 * Shows the details of one file in a modal window of labelled, read-only rows. ShowFor reads the
 * details first and builds the window only if that succeeds. The constructor turns each text into
 * an edit and records it in m_rows, which ValueOf later searches by label.
 */
#include "shell/ui/FileInfoDlg.h"

#include "controls/ui/UiHelpers.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CFileInfoDlg::CFileInfoDlg(wxWindow* parent, const FileInfoTexts& texts)
    : CQVDialog(parent, wxID_ANY, texts.name + " Properties", false), m_texts(texts) {
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    auto* grid = new wxFlexGridSizer(2, gap / 2, gap);
    grid->AddGrowableCol(1);
    // The pointers go to the member copy in m_texts, and an empty detail still gets its row.
    const std::pair<const char*, const std::string*> rows[] = {
        {"Name:", &m_texts.name},           {"Folder:", &m_texts.folder},
        {"Size:", &m_texts.size},           {"Attributes:", &m_texts.attributes},
        {"Created:", &m_texts.created},     {"Modified:", &m_texts.modified},
        {"Accessed:", &m_texts.accessed},   {"File version:", &m_texts.fileVersion},
        {"Product version:", &m_texts.productVersion},
    };
    for (const auto& [label, value] : rows) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        // Read-only edits, so that a long folder can be scrolled and copied.
        auto* edit = new wxTextCtrl(this, wxID_ANY, ToWx(*value), wxDefaultPosition,
                                    ConvertDialogToPixels(wxSize(180, -1)), wxTE_READONLY | wxBORDER_NONE);
        // With the dialog's colour and no border the edits look like plain text.
        edit->SetBackgroundColour(GetBackgroundColour());
        grid->Add(edit, 1, wxEXPAND);
        // The label is kept with its colon, so ValueOf finds "Size:" but not "Size".
        m_rows.emplace_back(label, edit);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND | wxALL, gap);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizerAndFit(sizer);
    // There is no Cancel button, so Escape is tied to OK.
    SetEscapeId(wxID_OK);
}

std::string CFileInfoDlg::ValueOf(const std::string& label) const {
    for (const auto& [name, edit] : m_rows)
        if (name == label) return FromWx(edit->GetValue());
    return {};
}

bool CFileInfoDlg::ShowFor(wxWindow* parent, const std::string& winPath) {
    FileInfoTexts texts;
    if (!ReadFileInfoTexts(winPath, texts)) return false;
    CFileInfoDlg dlg(parent, texts);
    dlg.ShowModal();
    return true;
}
