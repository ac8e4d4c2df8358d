#pragma once
// The Primer Files page of the Resources sheet: the project's primer files
// in a report list with Add, Remove, Edit, the clipboard, undo, keys and
// context menu, and the Primer File Properties dialog.

#include "controls/EditMenuModel.h"
#include "controls/ui/QVDialog.h"
#include "controls/ui/QVPage.h"
#include "settings/PrimerFilesModel.h"

#include <memory>
#include <string>
#include <vector>

class wxCheckBox;
class wxTextCtrl;
class CBuildConfigCheckTreeWnd;
class CContextMenuEdit;
class CDesignDoc;
class CImageButton;
class CReportListCtrl;
class IClipboard;

class CPrimerFilePropsDlg : public CQVDialog {
public:
    enum { IDD = 1392, IDC_FILENAME = 1080, IDC_BROWSE = 1018, IDC_DELETE = 1012, IDC_TREE = 1637 };
    // list: the entries to check for duplicate names (may be null);
    // editing: the entry being edited (null when adding).
    CPrimerFilePropsDlg(wxWindow* parent, CDesignDoc& doc, const CPrimerFileList* list, const CPrimerFile* editing);
    ~CPrimerFilePropsDlg() override;

    PrimerFileValues Values;
    CPrimerFile* Replace = nullptr;  // the entry the user chose to overwrite

    bool TryOk();
    void Browse();

protected:
    void OnInitDialog() override;

private:
    CDesignDoc& m_doc;
    const CPrimerFileList* m_list;
    const CPrimerFile* m_editing;
    wxTextCtrl* m_edit = nullptr;
    wxCheckBox* m_delete = nullptr;
    CBuildConfigCheckTreeWnd* m_tree = nullptr;
    std::unique_ptr<CContextMenuEdit> m_menu;
};

class CPrimerFilesPage : public CQVPage {
public:
    enum { IDD = 1391, IDC_LIST = 1816, IDC_ADD = 1328, IDC_REMOVE = 1329, IDC_EDIT = 1331 };
    // Command ids of the keys and the context menu.
    enum {
        ID_UNDO = 32906,
        ID_REDO = 32907,
        ID_CUT = 57635,
        ID_COPY = 57634,
        ID_PASTE = 57637,
        ID_SELECT_ALL = 33058,
        ID_DESELECT_ALL = 33059,
        ID_ADD = 33060,
        ID_REMOVE = 33061,
        ID_PROPERTIES = 33062,
    };
    CPrimerFilesPage(wxWindow* parent, CDesignDoc& doc);
    ~CPrimerFilesPage() override;

    CPrimerFilesModel& Model() const { return *m_model; }
    CReportListCtrl* GetList() const { return m_list; }
    bool IsEnabled(int command);
    bool RunCommand(int command);
    // The context menu's items with their states.
    std::vector<EditMenuItem> MenuItems();
    void UpdateButtons();
    bool OnValidatePage(wxWindow** field) override;

    // What Add and Edit ask: the dialog unless set (a test's answers).
    std::function<bool(CPrimerFilePropsDlg&)> RunDialog;
    // The clipboard (the system's unless set).
    void SetClipboard(IClipboard* clip) { m_clip = clip; }

private:
    void Add();
    void Edit();
    IClipboard& Clipboard();
    void OnKey(wxKeyEvent& event);
    void ShowMenu(const wxPoint& at);

    CDesignDoc& m_doc;
    CPrimerFilesModel* m_model = nullptr;
    CReportListCtrl* m_list = nullptr;
    CImageButton* m_add = nullptr;
    CImageButton* m_remove = nullptr;
    CImageButton* m_edit = nullptr;
    IClipboard* m_clip = nullptr;
    std::unique_ptr<IClipboard> m_ownClip;
};
