#include "controls/ui/ProgressWindow.h"

#include "controls/ControlText.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

CWxProgressWindow::CWxProgressWindow(wxWindow* parent, const std::string& caption)
    : m_dialog(new wxDialog(parent, wxID_ANY, wxString::FromUTF8(caption), wxDefaultPosition, wxDefaultSize,
                            wxCAPTION | wxSYSTEM_MENU)) {
    m_status = new wxStaticText(m_dialog, wxID_ANY, wxEmptyString);
    m_detail = new wxStaticText(m_dialog, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxST_ELLIPSIZE_MIDDLE);
    m_gauge = new wxGauge(m_dialog, wxID_ANY, 100);
    m_cancel = new wxButton(m_dialog, wxID_CANCEL, "Cancel");
    const int gap = m_dialog->ConvertDialogToPixels(wxSize(7, 0)).x;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_gauge->SetMinSize(m_dialog->ConvertDialogToPixels(wxSize(220, 10)));
    sizer->Add(m_status, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(m_detail, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(m_gauge, 0, wxEXPAND | wxALL, gap);
    sizer->Add(m_cancel, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, gap);
    m_dialog->SetSizerAndFit(sizer);
    // Cancel only raises the flag; the window stays.
    m_dialog->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (m_cancelFlag) *m_cancelFlag = 1;
    }, wxID_CANCEL);
    m_dialog->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        if (e.CanVeto()) {
            e.Veto();
            if (m_cancelFlag) *m_cancelFlag = 1;
        } else {
            m_dialog->Destroy();
        }
    });
    m_dialog->CentreOnScreen();
    m_dialog->Show();
}

CWxProgressWindow::~CWxProgressWindow() { m_dialog->Destroy(); }

void CWxProgressWindow::SetStatus(const std::string& text) {
    m_status->SetLabel(wxString::FromUTF8(ToControlLineBreaks(text)));
}

void CWxProgressWindow::SetDetail(const std::string& text) {
    m_detail->SetLabel(wxString::FromUTF8(ToControlLineBreaks(text)));
}

void CWxProgressWindow::SetCaption(const std::string& text) { m_dialog->SetTitle(wxString::FromUTF8(text)); }

void CWxProgressWindow::SetRange(int32_t lower, int32_t upper) {
    m_lower = lower;
    m_upper = std::max(lower, upper);
    m_gauge->SetRange(std::max(1, m_upper - m_lower));
    SetPos(m_pos);
}

void CWxProgressWindow::SetPos(int32_t pos) {
    RunUiPump(qv::platform::PumpMode::AllPending);
    m_pos = std::clamp(pos, m_lower, m_upper);
    m_gauge->SetValue(m_pos - m_lower);
}

int CWxProgressWindow::GetBarValue() const { return m_gauge->GetValue(); }
