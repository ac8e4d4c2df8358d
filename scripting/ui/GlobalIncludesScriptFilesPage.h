#pragma once
// The global include scripts page: the document's list of Lua files that
// every patch includes, with add, properties, remove, reorder, copy, cut
// and paste, undo and redo, the duplicate check on leaving and the external
// script editor for the selected files. CGlobalScriptFilePropDlg edits one
// entry: its file name and the build configurations that include it.
#include "controls/ui/ContextMenuEdit.h"
#include "controls/ui/ListCommandKeys.h"
#include "controls/ui/QVDialog.h"
#include "controls/ui/QVPage.h"
#include "controls/ui/ReportListCtrl.h"
#include "scripting/IncludeScriptListModel.h"

#include <memory>
#include <string>

class CBuildConfigCheckTreeWnd;
class CBuildConfigList;
class CDesignDoc;
class CImageButton;
class wxMenu;
class wxTextCtrl;

inline constexpr uint32_t kMsgIncludeItemDoubleClicked = 0x473;
inline constexpr uint32_t kMsgIncludeListChanged = 0x474;

class CIncludeScriptListCtrl : public CReportListCtrl {
public:
    // Tells the parent of changes (kMsgIncludeListChanged) and of a double
    // click on a row (kMsgIncludeItemDoubleClicked: row, record).
    CIncludeScriptListCtrl(wxWindow* parent, wxWindowID id, CGlobalIncludeScriptList* list);

    CIncludeScriptListModel& IncludeModel() { return static_cast<CIncludeScriptListModel&>(Model()); }
    int FindByFilename(const std::string& name, int first) { return IncludeModel().FindByFilename(name, first); }
    int FindItem(const CArchivable* record, int first) { return IncludeModel().FindItem(record, first); }
    int CountByFilename(const std::string& name, int first) { return IncludeModel().CountByFilename(name, first); }
};

class CGlobalScriptFilePropDlg : public CQVDialog {
public:
    enum { IDD = 1377, IDC_FILENAME = 1080, IDC_BROWSE = 1018, IDC_TREE = 1637, IDC_LINE = 1088 };
    // doc: checks the name and gives the configurations and the program
    // folder; may be null.
    CGlobalScriptFilePropDlg(wxWindow* parent, CDesignDoc* doc);

    // The checks of OK; true when the dialog may close with OK.
    bool CheckOK();
    void OnBrowse();

    wxTextCtrl* GetFilenameEdit() const { return m_edit; }
    CBuildConfigCheckTreeWnd* GetTree() const { return m_tree; }

    std::string Filename;
    ConfigNameSet Configs;
    CGlobalIncludeScriptList* IncludeList = nullptr;
    const CGlobalIncludeLuaFile* EditedRecord = nullptr;
    // Out: the record of the same name the user agreed to replace.
    CGlobalIncludeLuaFile* ReplaceRecord = nullptr;

protected:
    void OnInitDialog() override;

private:
    CDesignDoc* m_doc;
    wxTextCtrl* m_edit = nullptr;
    CImageButton* m_browse = nullptr;
    CBuildConfigCheckTreeWnd* m_tree = nullptr;
    CContextMenuEdit m_menuEdit;
};

class CGlobalIncludesScriptFilesPage : public CQVPage, public CListCommandIds {
public:
    enum {
        IDD = 1376,
        IDC_LIST = 1028,
        IDC_ADD = 1328,
        IDC_REMOVE = 1329,
        IDC_EDIT = 1331,
        IDC_UP = 1334,
        IDC_DOWN = 1335,
        IDC_EDIT_SCRIPTS = 1332,
    };
    CGlobalIncludesScriptFilesPage(wxWindow* parent, CDesignDoc* doc);

    bool OnValidatePage(wxWindow** field) override;

    void UpdateButtons();
    // Whether a command of the menu or a key may run now.
    bool IsEnabled(int id);
    // A command of the menu or a key; false for an unknown one or one that
    // is disabled now.
    bool RunCommand(int id);
    void OnAdd();
    void OnProperties();
    void OnRemove();
    void OnMove(bool up);
    void OnCopy();
    void OnPaste();
    void OnEditScripts();

    // The menu of a right click with its items enabled as now.
    std::unique_ptr<wxMenu> BuildContextMenu();

    CIncludeScriptListCtrl* GetList() const { return m_list; }
    CImageButton* GetButton(int id) const;

protected:
    // Shows the menu at a point of the list; tests replace it.
    virtual void TrackPopup(wxMenu& menu, const wxPoint& at);

private:
    void OnKeyDown(wxKeyEvent& e);
    void ShowContextMenu(const wxPoint& at);

    CDesignDoc* m_doc;
    CIncludeScriptListCtrl* m_list = nullptr;
    CImageButton* m_buttons[6] = {};
};
