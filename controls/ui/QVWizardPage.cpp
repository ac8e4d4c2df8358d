/*
 * Lets pages built at run time form a wizard whose order is decided by name. Each page registers
 * itself with its wizard on construction, GetNext looks the next name up there, and the shown
 * event keeps the trail of pages that GetPrev steps back along. The wizard holds the trail, and
 * the pages edit it as friends.
 */
#include "controls/ui/QVWizardPage.h"

#include "controls/ui/QVPage.h"
#include "controls/ui/UiHelpers.h"

#include <algorithm>

CQVWizardPage::CQVWizardPage(CQVWizard* wizard, std::string name, std::string helpTopic)
    : wxWizardPage(wizard), m_wizard(wizard), m_name(std::move(name)), m_helpTopic(std::move(helpTopic)) {
    wizard->Register(this);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, [this](wxWizardEvent& e) {
        // Direction is true going forward; going back skips validation, so a half-filled page can
        // be left that way.
        if (e.GetDirection()) {
            wxWindow* field = nullptr;
            if (!OnValidatePage(&field)) {
                if (field) field->SetFocus();
                e.Veto();
                return;
            }
        }
        e.Skip();
    });
    Bind(wxEVT_WIZARD_PAGE_SHOWN, [this](wxWizardEvent& e) {
        auto& path = m_wizard->m_path;
        auto it = std::find(path.begin(), path.end(), this);
        // A page already on the trail cuts it off after itself: with A, B, C taken, stepping back
        // to B leaves A, B, and GetPrev then gives A.
        if (it != path.end()) path.erase(it + 1, path.end());
        else path.push_back(this);
        OnFillPage();
        e.Skip();
    });
    Bind(wxEVT_WIZARD_HELP, [this](wxWizardEvent&) { ShowPageHelp(); });
}

bool CQVWizardPage::ShowPageHelp() { return !m_helpTopic.empty() && ShowHelpTopic(m_helpTopic); }

wxWizardPage* CQVWizardPage::GetPrev() const {
    const auto& path = m_wizard->m_path;
    auto it = std::find(path.begin(), path.end(), this);
    if (it == path.end() || it == path.begin()) return nullptr;
    return *(it - 1);
}

wxWizardPage* CQVWizardPage::GetNext() const {
    const std::string next = GetNextPageName();
    return next.empty() ? nullptr : m_wizard->FindPage(next);
}

CQVWizard::CQVWizard(wxWindow* parent, int id, const std::string& title)
    : wxWizard(parent, id, wxString::FromUTF8(title)) {
    BindHelp(this, [this] {
        if (auto* page = dynamic_cast<CQVWizardPage*>(GetCurrentPage())) page->ShowPageHelp();
    });
}

void CQVWizard::Register(CQVWizardPage* page) {
    m_pages[page->GetPageName()] = page;
    if (!m_first) m_first = page;
    GetPageAreaSizer()->Add(page);
}

CQVWizardPage* CQVWizard::FindPage(const std::string& name) const {
    auto it = m_pages.find(name);
    return it == m_pages.end() ? nullptr : it->second;
}

bool CQVWizard::RunWizard() { return m_first && wxWizard::RunWizard(m_first); }
