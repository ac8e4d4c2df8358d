#pragma once
// Reorders the project's versions: a list in the order of the version tabs,
// Move Up and Move Down (also Ctrl+Up, Ctrl+Down), and on OK the project's
// version list rewritten to agree with it.

#include "controls/ui/QVDialog.h"
#include "document/OrganizeVersionsModel.h"

#include <string>

class wxListBox;
class CImageButton;
class CDesignDoc;

class COrganizeVersionsDlg : public CQVDialog {
public:
    enum { IDD = 146, IDC_LIST = 1163, IDC_MOVE_UP = 1334, IDC_MOVE_DOWN = 1335, IDC_HELP = 1016 };
    COrganizeVersionsDlg(wxWindow* parent, CDesignDoc& doc);

    std::string SelectionName = COrganizeVersionsModel::kNoSelection;
    int Changed = 0;

    void MoveUp();
    void MoveDown();
    // What OK does: the project's list rewritten when something moved.
    bool TryOk();

    wxListBox* GetList() const { return m_list; }
    const COrganizeVersionsModel& GetModel() const { return m_model; }
    bool CanMoveUp() const;
    bool CanMoveDown() const;

protected:
    void OnInitDialog() override;

private:
    void FillList();
    void UpdateButtons();
    void OnKey(wxKeyEvent& event);

    CDesignDoc& m_doc;
    COrganizeVersionsModel m_model;
    wxListBox* m_list = nullptr;
    CImageButton* m_up = nullptr;
    CImageButton* m_down = nullptr;
};

// The Organize Versions command: the dialog over the document's versions
// with the current version selected; after OK with a change the version
// tabs are rebuilt and the change committed. True when the order changed.
bool RunOrganizeVersionsDialog(wxWindow* frame, CDesignDoc& doc, const std::string& currentVersion);
