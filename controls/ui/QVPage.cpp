/*
 * Turns a page's validation result into a yes or no for leaving, focusing the offending control if
 * named, and looks up its help topic.
 */
#include "controls/ui/QVPage.h"

#include "controls/ui/UiHelpers.h"

CQVPage::CQVPage(wxWindow* parent, int id, std::string helpTopic)
    : wxPanel(parent, id), m_helpTopic(std::move(helpTopic)) {
    BindHelp(this, [this] { ShowPageHelp(); });
}

bool CQVPage::LeavePage() {
    wxWindow* field = nullptr;
    if (OnValidatePage(&field)) return true;
    if (field) field->SetFocus();
    return false;
}

bool CQVPage::ShowPageHelp() { return !m_helpTopic.empty() && ShowHelpTopic(m_helpTopic); }
