#pragma once
// The Preferences dialog: a tree of twelve pages over copies of the
// preferences. A page is filled the first time it is shown; only shown
// pages are read back and checked on OK, the first failing page is shown
// with the focus in its field. OK then commits the copies to the document's
// preferences and saves them.

#include "controls/ui/QVDialog.h"
#include "document/PreferencesCommit.h"

#include <wx/panel.h>

#include <functional>
#include <string>
#include <vector>

class wxCheckBox;
class wxEditableListBox;
class wxRadioButton;
class wxSizer;
class wxTextCtrl;
class wxTreebook;
class CDesignDoc;
class CPreferencesLanguagesPage;

// One page: its controls bound to the values they edit.
class CPreferencesPage : public wxPanel {
public:
    CPreferencesPage(wxWindow* parent, int id, const std::string& title, const std::string& helpTopic,
                     PreferencesPageValues& values);

    const std::string& GetPageTitle() const { return m_title; }
    const std::string& GetHelpTopic() const { return m_helpTopic; }
    bool IsOpened() const { return m_opened; }
    // Fills the controls once, at the first showing.
    void OpenPage();
    // Reads the controls back; false (the focus in the field, the prompt
    // shown) when a field is refused.
    virtual bool StorePage();
    // The field the last StorePage refused; null when none.
    wxWindow* GetRefusedField() const { return m_refused; }
    // The page's own OK, after every page was read back.
    virtual void OnPageOk() {}
    // Applies the page's enable rules from its controls.
    void UpdateRules() {
        if (m_rules) m_rules();
    }

protected:
    virtual void LoadPage();

    // Builders that create a control, bind it to a value and return it.
    wxCheckBox* Check(wxSizer* sizer, int id, const char* label, int32_t PreferencesPageValues::*value);
    wxTextCtrl* Text(wxSizer* sizer, int id, const char* label, std::string PreferencesPageValues::*value,
                     bool browse = false, int browseId = 0);
    // A whole-number field; with a spin button (spinId) when lo < hi. ranged:
    // the field itself refuses numbers outside lo..hi.
    wxTextCtrl* Number(wxSizer* sizer, int id, const char* label, const char* unit, int32_t PreferencesPageValues::*value,
                       bool ranged, int lo, int hi, int spinId, int labelId = wxID_ANY, int unitId = wxID_ANY);
    std::vector<wxRadioButton*> Radios(wxSizer* sizer, const std::vector<std::pair<int, const char*>>& items,
                                      int32_t PreferencesPageValues::*value);
    template <typename T>
    void Choice(wxSizer* sizer, int id, const char* label, const std::vector<const char*>& items,
                T PreferencesPageValues::*value);
    void Colour(wxSizer* sizer, int id, const char* label, uint32_t PreferencesPageValues::*value);
    // A group box on the page.
    wxSizer* Group(wxSizer* parent, const char* label);

    PreferencesPageValues& m_values;
    std::function<void()> m_rules;
    std::vector<std::function<void()>> m_loads;
    std::vector<std::function<bool()>> m_stores;
    wxWindow* m_refused = nullptr;

private:
    std::string m_title;
    std::string m_helpTopic;
    bool m_opened = false;
};

class CPreferencesDialog : public CQVDialog {
public:
    enum { IDC_TREE = 1000 };
    CPreferencesDialog(wxWindow* parent, PreferencesPageValues& values, int startPage);

    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPreferencesPage* GetPage(int index) const { return m_pages[static_cast<size_t>(index)]; }
    CPreferencesPage* FindPage(const std::string& title) const;
    int GetSelectedPage() const;
    void SelectPage(int index);
    wxTreebook* GetTreebook() const { return m_book; }
    // What OK does; false when a page refused (that page shown).
    bool TryOk();

protected:
    void OnInitDialog() override;
    std::string GetHelpTopic() const override;

private:
    void AddPage(CPreferencesPage* page, int parent);

    PreferencesPageValues& m_values;
    int m_start;
    wxTreebook* m_book = nullptr;
    std::vector<CPreferencesPage*> m_pages;
};

// The Preferences command: the file read, the dialog shown on the start
// page and, after OK, the commit. The page to remember next time: the
// selected one after OK, the start page after Cancel.
int RunPreferencesDialog(wxWindow* frame, CDesignDoc& doc, int startPage,
                         const std::function<uint32_t()>& today = {});
