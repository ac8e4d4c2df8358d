#pragma once
// Wizard pages that name the page after them: a CQVWizard keeps its pages
// by name and follows the names forward, and the way taken backward.

#include <wx/wizard.h>

#include <map>
#include <string>
#include <vector>

class CQVWizard;

class CQVWizardPage : public wxWizardPage {
public:
    CQVWizardPage(CQVWizard* wizard, std::string name, std::string helpTopic = {});

    const std::string& GetPageName() const { return m_name; }
    // The page after this one; empty for the last page.
    virtual std::string GetNextPageName() const { return m_next; }
    void SetNextPageName(std::string next) { m_next = std::move(next); }

    virtual void OnFillPage() {}
    virtual bool OnValidatePage(wxWindow** field) {
        (void)field;
        return true;
    }
    bool ShowPageHelp();

    wxWizardPage* GetPrev() const override;
    wxWizardPage* GetNext() const override;

private:
    CQVWizard* m_wizard;
    std::string m_name;
    std::string m_next;
    std::string m_helpTopic;
};

class CQVWizard : public wxWizard {
public:
    CQVWizard(wxWindow* parent, int id, const std::string& title);

    CQVWizardPage* FindPage(const std::string& name) const;
    // Runs from the first page added.
    bool RunWizard();
    // The pages taken so far, the current one last.
    const std::vector<CQVWizardPage*>& GetPath() const { return m_path; }

private:
    friend class CQVWizardPage;
    void Register(CQVWizardPage* page);

    std::map<std::string, CQVWizardPage*> m_pages;
    CQVWizardPage* m_first = nullptr;
    std::vector<CQVWizardPage*> m_path;
};
