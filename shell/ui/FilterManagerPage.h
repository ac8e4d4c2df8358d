#pragma once
// The Filters page of the Filters Manager: the user's filters in a report
// list (Name, Property, Rule, Criteria) with Add, Remove and Edit; the page
// edits the list in place. CFilterPropertiesDlg edits one filter's name,
// property, rule and criteria.

#include "controls/ui/QVDialog.h"
#include "controls/ui/QVPage.h"
#include "controls/ui/ReportListCtrl.h"
#include "shell/FilterListModel.h"

#include <cstdint>
#include <string>

class CImageButton;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

inline constexpr uint32_t kMsgFilterItemDoubleClicked = 0x400 + 115;
inline constexpr uint32_t kMsgFilterListChanged = 0x400 + 116;

class CFilterListCtrl : public CReportListCtrl {
public:
    // Tells the parent of changes (kMsgFilterListChanged) and of a double
    // click on a row (kMsgFilterItemDoubleClicked: row, filter).
    CFilterListCtrl(wxWindow* parent, wxWindowID id, CFilterList* list);
    CFilterListModel& FilterModel() { return static_cast<CFilterListModel&>(Model()); }
};

class CFilterPropertiesDlg : public CQVDialog {
public:
    enum {
        IDD = 269,
        IDC_PROPERTY = 1046,
        IDC_RULE = 1047,
        IDC_NAME = 1277,
        IDC_CRITERIA = 1278,
        IDC_CRITERIA_LABEL = 1929,
        IDC_LINE = 1857,
        IDC_HELP = 1016,
    };
    explicit CFilterPropertiesDlg(wxWindow* parent);

    // The controls into the fields.
    void TakeData();
    // The criteria are greyed for the rules that need none.
    void UpdateCriteria();

    wxTextCtrl* GetNameEdit() const { return m_name; }
    wxTextCtrl* GetCriteriaEdit() const { return m_criteria; }
    wxStaticText* GetCriteriaLabel() const { return m_criteriaLabel; }
    wxChoice* GetPropertyBox() const { return m_property; }
    wxChoice* GetRuleBox() const { return m_rule; }

    std::string Criteria;
    std::string Name;
    int32_t PropertyIndex = -1;
    int32_t RuleIndex = -1;

protected:
    void OnInitDialog() override;

private:
    wxChoice* m_property = nullptr;
    wxChoice* m_rule = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_criteria = nullptr;
    wxStaticText* m_criteriaLabel = nullptr;
};

class CFilterManagerPage : public CQVPage {
public:
    enum { IDD = 1389, IDC_LIST = 1815, IDC_ADD = 1328, IDC_REMOVE = 1329, IDC_EDIT = 1331 };

    // list may be null: an empty page.
    CFilterManagerPage(wxWindow* parent, CFilterList* list);

    void UpdateButtons();
    void OnAdd();
    void OnRemove();
    void OnEdit();

    CFilterListCtrl* GetList() const { return m_list; }
    CImageButton* GetButton(int id) const;

private:
    CFilterListCtrl* m_list = nullptr;
    CImageButton* m_buttons[3] = {};
};
