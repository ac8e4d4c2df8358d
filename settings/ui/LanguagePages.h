#pragma once
// The language lists: the project's Languages page (alone in the Languages
// sheet), the default languages page of the preferences, their report
// lists with keys and context menu, and the Add New Language dialog.

#include "controls/EditMenuModel.h"
#include "controls/ui/QVDialog.h"
#include "controls/ui/QVPage.h"
#include "screens/ScreenLanguages.h"
#include "settings/LanguageListModel.h"
#include "settings/ui/PreferencesDialog.h"

#include <string>
#include <vector>

class wxListBox;
class CDesignDoc;
class CImageButton;
class CReportListCtrl;
class CKLNLanguageMap;
struct AddLanguageEntry;

class CAddLanguageDialog : public CQVDialog {
public:
    enum { IDD = 210, IDC_LIST = 1028, IDC_NOTE = 1927, IDC_HELP = 1016 };
    // map: the program's languages; project: those the project has.
    CAddLanguageDialog(wxWindow* parent, const std::vector<std::unique_ptr<CKLNLanguageMap>>& map,
                       const CKLNLanguageMapPtrList& project, bool showAll);
    ~CAddLanguageDialog() override;

    const CKLNLanguageMap* Chosen = nullptr;  // the map's own entry

    bool TryOk();
    wxListBox* GetList() const { return m_list; }

protected:
    void OnInitDialog() override;

private:
    const std::vector<std::unique_ptr<CKLNLanguageMap>>& m_map;
    const CKLNLanguageMapPtrList& m_project;
    bool m_showAll;
    std::vector<AddLanguageEntry> m_entries;
    wxListBox* m_list = nullptr;
};

// The controls both pages share: the list, the buttons, the commands.
class CLanguageListPanel {
public:
    // Command ids of the context menu.
    enum {
        ID_ADD = 33060,
        ID_REMOVE = 33061,
        ID_SET_DEFAULT = 33079,
        ID_UNDO = 32906,
        ID_REDO = 32907,
        ID_SELECT_ALL = 33058,
        ID_DESELECT_ALL = 33059,
        IDC_ADD = 1328,
        IDC_REMOVE = 1329,
        IDC_SET_DEFAULT = 1018,
    };

    CLanguageListPanel(wxWindow* page, int listId, CLanguageListModel::Kind kind, CKLNLanguageMapPtrList& languages);

    CReportListCtrl* GetList() const { return m_list; }
    CLanguageListModel& Model() const { return *m_model; }
    // The commands by menu id; false when disabled.
    bool IsEnabled(int command) const;
    bool RunCommand(int command);
    // The context menu's items with their states.
    std::vector<EditMenuItem> MenuItems() const;
    void UpdateButtons();
    // What the Add command asks: the chosen language, or null when cancelled.
    std::function<const CKLNLanguageMap*()> ChooseLanguage;

    wxSizer* ButtonRow() const { return m_buttons; }

private:
    void Add();
    void OnKey(wxKeyEvent& event);
    void ShowMenu(const wxPoint& at);

    wxWindow* m_page;
    CLanguageListModel* m_model = nullptr;  // owned by the list
    CReportListCtrl* m_list = nullptr;
    CImageButton* m_add = nullptr;
    CImageButton* m_remove = nullptr;
    CImageButton* m_setDefault = nullptr;
    wxSizer* m_buttons = nullptr;
};

// The project's Languages page: edits the document's list in place.
class CLanguageManager : public CQVPage {
public:
    enum { IDD = 1175, IDC_LIST = 1028, IDC_MORE = 1928 };
    CLanguageManager(wxWindow* parent, CDesignDoc& doc);
    ~CLanguageManager() override;

    CLanguageListPanel& Panel() { return *m_panel; }
    bool OnValidatePage(wxWindow** field) override;
    void MoreLanguages();

private:
    CDesignDoc& m_doc;
    std::unique_ptr<CLanguageListPanel> m_panel;
};

// The default languages of new projects, a preferences page.
class CPreferencesLanguagesPage : public CPreferencesPage {
public:
    enum { IDC_LIST = 1897 };
    CPreferencesLanguagesPage(wxWindow* parent, PreferencesPageValues& values);
    ~CPreferencesLanguagesPage() override;

    CLanguageListPanel& Panel() { return *m_panel; }

protected:
    void LoadPage() override;

private:
    std::unique_ptr<CLanguageListPanel> m_panel;
};

CPreferencesPage* MakePreferencesLanguagesPage(wxWindow* parent, PreferencesPageValues& values);

// The Languages command: the sheet over the document's languages; OK brings
// the screens in line and commits, Cancel restores the list. True after OK.
bool RunLanguagesSheet(wxWindow* frame, CDesignDoc& doc);
