/*
 * Wraps a build progress dialog, created with the object and destroyed with it, and passes texts
 * and range on to it; UTF-8 captions become its title.
 */
#include "controls/ui/ProgressWindow.h"

#include <wx/gauge.h>

CWxProgressWindow::CWxProgressWindow(wxWindow* parent, const std::string& caption)
    : m_dialog(new BuildProgressDialog()) {
    m_dialog->Create(parent);
    if (!caption.empty()) m_dialog->SetTitle(wxString::FromUTF8(caption));
}

// Destroy() rather than delete, as wxWidgets may still have events pending for a top-level window.
CWxProgressWindow::~CWxProgressWindow() { m_dialog->Destroy(); }

void CWxProgressWindow::SetStatus(const std::string& text) { m_dialog->SetStatus(text); }

void CWxProgressWindow::SetDetail(const std::string& text) { m_dialog->SetDetail(text); }

void CWxProgressWindow::SetCaption(const std::string& text) { m_dialog->SetTitle(wxString::FromUTF8(text)); }

void CWxProgressWindow::SetRange(int32_t lower, int32_t upper) { m_dialog->SetRange(lower, upper); }

int CWxProgressWindow::GetBarValue() const {
    // Looked up by id at each call; if no gauge is found, the value is 0.
    auto* gauge = dynamic_cast<wxGauge*>(m_dialog->FindWindow(BuildProgressDialog::IDC_BAR));
    return gauge ? gauge->GetValue() : 0;
}
