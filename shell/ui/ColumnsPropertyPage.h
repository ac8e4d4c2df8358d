#pragma once
// The Columns page: a check list of the column definitions of a column
// manager (checked: shown) with Check All, Uncheck All, Up, Down and
// Defaults. The page edits the manager it is given; its creator saves it.

#include "controls/ui/QVPage.h"
#include "shell/ColumnsPageModel.h"

#include <string>
#include <vector>

class CImageButton;
class wxCheckListBox;
class wxKeyEvent;
class wxMouseEvent;

class CColumnsPropertyPage : public CQVPage {
public:
    enum {
        IDD = 1368,
        IDC_DEFAULTS = 1022,
        IDC_CHECK_ALL = 1018,
        IDC_UP = 1020,
        IDC_DOWN = 1021,
        IDC_UNCHECK_ALL = 1019,
        IDC_LIST = 1028,
    };

    CColumnsPropertyPage(wxWindow* parent, CFileListColumnManager& columns, std::string helpTopic);

    void OnPageOK() override { TakeChecks(); }

    void FillList();
    void TakeChecks();
    void UpdateButtons();
    void OnCheckAll(bool check);
    void OnMove(bool up);
    void OnDefaults();

    wxCheckListBox* GetList() const { return m_list; }
    CImageButton* GetButton(int id) const;
    CColumnsPageModel& Model() { return m_model; }

private:
    std::vector<bool> ListChecks() const;
    void OnListKey(wxKeyEvent& e);
    void OnListDoubleClick(wxMouseEvent& e);

    CColumnsPageModel m_model;
    wxCheckListBox* m_list = nullptr;
    CImageButton* m_buttons[5] = {};
};
