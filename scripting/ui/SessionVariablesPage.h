#pragma once
// The Session Variables page: the product-information and custom variables
// of the project in a property grid, values edited in place, and Add,
// Remove and Rename for custom variables. It edits the project's list
// directly; the sheet's command restores the list on Cancel. The rename
// dialog asks for a variable's new name.
#include "controls/ui/ContextMenuEdit.h"
#include "controls/ui/QVDialog.h"
#include "controls/ui/QVPage.h"
#include "scripting/SessionVariablesModel.h"

#include <optional>
#include <string>

class CImageButton;
class wxPGProperty;
class wxPropertyCategory;
class wxPropertyGrid;
class wxStaticText;
class wxTextCtrl;

class CRenameSessionVarDlg : public CQVDialog {
public:
    enum { IDD = 1436, IDC_NAME = 1523 };
    CRenameSessionVarDlg(wxWindow* parent, const std::string& name);

    // After OK, the text entered.
    int ShowModal() override;
    wxTextCtrl* GetNameEdit() const { return m_edit; }

    std::string Name;

protected:
    void OnInitDialog() override;

private:
    wxTextCtrl* m_edit = nullptr;
    CContextMenuEdit m_menuEdit;
};

class CGenDesignSessionVariablesPg : public CQVPage {
public:
    enum {
        IDD = 1348,
        IDC_GRID = 9999,
        IDC_PLACEHOLDER = 1524,
        IDC_ADD = 1328,
        IDC_REMOVE = 1329,
        IDC_RENAME = 1330,
    };
    // vars: the project's list (not owned); null leaves the page empty.
    CGenDesignSessionVariablesPg(wxWindow* parent, CSessionVarManager* vars);

    // Leaving the page trims every name and value.
    bool OnValidatePage(wxWindow** field) override;

    void FillGrid();
    void UpdateButtons();
    void OnAdd();
    void OnRemove();
    void OnRename();

    wxPropertyGrid* GetGrid() const { return m_grid; }
    CImageButton* GetButton(int id) const;
    // The caption of the selected row; none without a selection.
    std::optional<std::string> SelectedCaption() const;
    // Selects the row of a variable (its caption), or a category.
    bool SelectCaption(const std::string& caption);

private:
    wxPGProperty* AppendRow(CSessionVar* var);
    void OnSelectionChanged();

    CSessionVariablesModel m_model;
    wxStaticText* m_placeholder = nullptr;
    wxPropertyGrid* m_grid = nullptr;
    wxPropertyCategory* m_product = nullptr;
    wxPropertyCategory* m_custom = nullptr;
    CImageButton* m_add = nullptr;
    CImageButton* m_remove = nullptr;
    CImageButton* m_rename = nullptr;
    int m_rowSerial = 0;
};
