#pragma once
// The Project Wizard's sheet and its nine pages over the wizard model
// (settings/ProjectWizardModel.h): every page shows the model's answers
// when it is shown and takes them back whenever it is left; Next asks the
// model where to go (or whether to stay), Back follows the way taken. The
// Define Versions page edits the model's version list with the Version
// Properties dialog.

#include "controls/ListRows.h"
#include "controls/ui/ListCommandKeys.h"
#include "controls/ui/ObjectListCtrl.h"
#include "controls/ui/QVDialog.h"
#include "controls/ui/QVWizardPage.h"
#include "screens/KLNScreenBase.h"
#include "screens/ScreenListXml.h"
#include "settings/ProjectWizardModel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CContextMenuEdit;
class CDesignDoc;
class CImageButton;
class CProjectWizardPage;
class CSampleColorButton;
class CVersionListModel;
class CWizardSidePicture;
class IClipboard;
class ScreenPreviewCtrl;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxMenu;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CProjectWizardPropertySheet : public CQVWizard {
public:
    CProjectWizardPropertySheet(wxWindow* parent, CDesignDoc& doc, CProjectWizardModel& model);
    ~CProjectWizardPropertySheet() override;

    CDesignDoc& Doc() const { return m_doc; }
    CProjectWizardModel& Model() const { return m_model; }
    // The program folder's \Data\wiz.jpi.
    std::string GetPicturePath() const;

    // The page of a dialog id; null for none.
    CProjectWizardPage* PageById(int id) const;
    CProjectWizardPage* CurrentPage() const;
    int CurrentPageId() const;
    wxButton* GetButton(int id) const;
    // A click on one of the sheet's buttons (Back, Next/Finish, Cancel, Help).
    void Press(int id);

private:
    CDesignDoc& m_doc;
    CProjectWizardModel& m_model;
    std::vector<CProjectWizardPage*> m_pages;
};

// What the nine pages share: the side picture on the left, the caption in
// the sheet's title, the help topic, the answers shown and taken.
class CProjectWizardPage : public CQVWizardPage {
public:
    CProjectWizardPage(CProjectWizardPropertySheet* sheet, int id, const char* caption, const char* helpTopic,
                       int defaultNext);

    int GetPageId() const { return m_id; }
    const std::string& GetCaption() const { return m_caption; }
    CWizardSidePicture* GetPicture() const { return m_picture; }

    // The model's answers into the controls, and back.
    virtual void ShowAnswers() {}
    virtual void TakeAnswers() {}

    void OnFillPage() override;

protected:
    // The side picture and the page's column; the column is returned.
    wxSizer* MakeLayout();
    // A group box in the column, with its inner sizer.
    wxSizer* AddGroup(wxSizer* column, const char* title, int proportion = 1);
    wxWindow* GroupWindow() const { return m_group; }
    wxStaticText* AddText(wxSizer* sizer, wxWindow* parent, const char* text, int wrapDlu = 200);
    CProjectWizardModel& M() const { return m_sheet->Model(); }
    CProjectWizardPropertySheet& Sheet() const { return *m_sheet; }
    // A context-menu edit over a text control (fileReference: the File
    // Reference item kept).
    wxTextCtrl* AddEdit(wxWindow* parent, int id, bool fileReference, long style = 0);

    CProjectWizardPropertySheet* m_sheet;

private:
    int m_id;
    std::string m_caption;
    CWizardSidePicture* m_picture = nullptr;
    wxWindow* m_group = nullptr;
    std::vector<std::unique_ptr<CContextMenuEdit>> m_menus;
};

// 1: company, product and URL.
class CProjectWizardSessionVariables : public CProjectWizardPage {
public:
    enum { IDD = 1416, IDC_COMPANY = 1025, IDC_PRODUCT = 1171, IDC_URL = 1026 };
    explicit CProjectWizardSessionVariables(CProjectWizardPropertySheet* sheet);
    void ShowAnswers() override;
    void TakeAnswers() override;

private:
    wxTextCtrl* m_company;
    wxTextCtrl* m_product;
    wxTextCtrl* m_url;
};

// 2: wizard style, dialog style or silent.
class CProjectWizardGUIType : public CProjectWizardPage {
public:
    enum { IDD = 1438, IDC_WIZARD = 1949, IDC_DIALOG = 1948, IDC_SILENT = 1947 };
    explicit CProjectWizardGUIType(CProjectWizardPropertySheet* sheet);
    void ShowAnswers() override;
    void TakeAnswers() override;

private:
    wxRadioButton* m_types[3];
};

// 3: the background window and its appearance.
class CProjectWizardWindowStyle : public CProjectWizardPage {
public:
    enum {
        IDD = 1418,
        IDC_STYLE_WIZARD = 1904,
        IDC_STYLE_BACKGROUND = 1905,
        IDC_ICON_WIZARD = 1906,
        IDC_ICON_BACKGROUND = 1907,
        IDC_APPEARANCE = 1571,
        IDC_SOLID = 1575,
        IDC_GRADIENT = 1576,
        IDC_IMAGE = 1577,
        IDC_SOLID_COLOUR = 1578,
        IDC_GRADIENT_BOTTOM = 1579,
        IDC_GRADIENT_TOP = 1580,
        IDC_IMAGE_FILE = 1036,
        IDC_BROWSE = 1020,
    };
    explicit CProjectWizardWindowStyle(CProjectWizardPropertySheet* sheet);
    void ShowAnswers() override;
    void TakeAnswers() override;
    // The controls taken in, then enabled for the style and appearance.
    void ApplyEnabling();
    void Browse();

private:
    wxRadioButton* m_styles[2];
    wxRadioButton* m_looks[3];
    CSampleColorButton* m_solid;
    CSampleColorButton* m_top;
    CSampleColorButton* m_bottom;
    wxTextCtrl* m_image;
    CImageButton* m_browse;
    wxWindow* m_appearance;
};

// 4: the project theme, with a sample screen in it.
class CProjectWizardThemePage : public CProjectWizardPage {
public:
    enum { IDD = 1419, IDC_THEMES = 1046, IDC_PREVIEW = 1069 };
    explicit CProjectWizardThemePage(CProjectWizardPropertySheet* sheet);
    ~CProjectWizardThemePage() override;
    void OnFillPage() override;
    void TakeAnswers() override;
    // The chosen theme: the page's name and the project's, the sample shown in it.
    void OnSelectionChanged();

    wxChoice* GetList() const { return m_list; }
    ScreenPreviewCtrl* GetPreview() const { return m_preview; }
    CKLNScreenBase* GetSample() const { return m_sample; }

private:
    void Initialise();

    wxChoice* m_list;
    ScreenPreviewCtrl* m_preview;
    std::vector<std::string> m_names;  // the list's themes, sorted
    CKLNScreenList m_screens;
    CKLNScreenBase* m_sample = nullptr;
    bool m_initialised = false;
};

// The version rows' list: the model's rows, its cell texts and widths.
class CVersionListCtrl : public CObjectListCtrl {
public:
    CVersionListCtrl(wxWindow* parent, int id, CVersionListModel& model);
    ~CVersionListCtrl() override;
    // The model's columns, once they are set up.
    void InsertModelColumns();
    // Widens each column without a stored width, that the user has not
    // sized either, to show its heading and its rows' texts whole.
    void FitColumns();
    // After clicks and keys (the page updates its buttons), and after a
    // double click on one selected row (the page edits it).
    std::function<void()> onChanged;
    std::function<void()> onEdit;

protected:
    std::string GetRowText(int row, int column) const override;

private:
    CVersionListModel& m_model;
    int m_inserted = 0;
    std::vector<bool> m_fitted;  // by column: the program sizes it
};

class CVersionPropertiesDlg;

// 5: the versions to patch, oldest first.
class CProjectWizardDefineVersions : public CProjectWizardPage, public CListCommandIds {
public:
    enum {
        IDD = 1439,
        IDC_LIST = 1028,
        IDC_ADD = 1001,
        IDC_REMOVE = 1002,
        IDC_EDIT = 1003,
        IDC_UP = 1004,
        IDC_DOWN = 1005,
    };

    explicit CProjectWizardDefineVersions(CProjectWizardPropertySheet* sheet);
    ~CProjectWizardDefineVersions() override;
    void OnFillPage() override;

    CVersionListCtrl* GetList() const { return m_list; }
    bool IsEnabled(int command);
    // A command of a key, a button or the menu; false when disabled.
    bool RunCommand(int command);
    void UpdateButtons();
    // The context menu as it is shown.
    std::unique_ptr<wxMenu> BuildContextMenu();

    // What Add and Edit ask: the dialog unless set (a test's answers).
    std::function<bool(CVersionPropertiesDlg&)> RunDialog;
    // The clipboard (the system's unless set).
    void SetClipboard(IClipboard* clip) { m_clip = clip; }

private:
    IClipboard& Clipboard();
    void Add();
    void Edit();
    void OnKey(wxKeyEvent& event);

    CVersionListCtrl* m_list;
    CImageButton* m_buttons[5];
    IClipboard* m_clip = nullptr;
};

// "Version Properties": one row's name, folder, recursion and key file.
class CVersionPropertiesDlg : public CQVDialog {
public:
    enum {
        IDD = 1445,
        IDC_NAME = 1004,
        IDC_FOLDER = 1036,
        IDC_BROWSE_FOLDER = 1018,
        IDC_RECURSIVE = 1012,
        IDC_KEY_FILE = 1037,
        IDC_BROWSE_KEY = 1019,
        IDC_HELP = 1016,
    };
    CVersionPropertiesDlg(wxWindow* parent, CVersionPropertiesModel fields);
    ~CVersionPropertiesDlg() override;

    // The fields as the dialog holds them (after OK: as shown).
    CVersionPropertiesModel Fields;

    void TakeFields();
    void ShowFields();
    // The checks; a failure is shown, its edit focused with its text
    // selected, and the dialog stays. True when it closed with OK.
    bool TryOk();
    void BrowseFolder();
    void BrowseKeyFile();

protected:
    void OnInitDialog() override;

private:
    wxTextCtrl* m_name;
    wxTextCtrl* m_folder;
    wxCheckBox* m_recursive;
    wxTextCtrl* m_keyFile;
    std::vector<std::unique_ptr<CContextMenuEdit>> m_menus;
};

// 6: how the patch finds the installed software.
class CProjectWizardLocateAppFolder : public CProjectWizardPage {
public:
    enum { IDD = 1441, IDC_FILE_SEARCH = 1015, IDC_REGISTRY = 1012, IDC_CURRENT_FOLDER = 1013 };
    explicit CProjectWizardLocateAppFolder(CProjectWizardPropertySheet* sheet);
    void ShowAnswers() override;
    void TakeAnswers() override;

private:
    wxCheckBox* m_fileSearch;
    wxCheckBox* m_registry;
    wxCheckBox* m_current;
};

// 7: the registry value that holds the folder.
class CProjectWizardRegistrySettings : public CProjectWizardPage {
public:
    enum { IDD = 1442, IDC_MAIN_KEY = 1046, IDC_SUB_KEY = 1004, IDC_VALUE = 1005 };
    explicit CProjectWizardRegistrySettings(CProjectWizardPropertySheet* sheet);
    void ShowAnswers() override;
    void TakeAnswers() override;

private:
    wxChoice* m_mainKey;
    wxTextCtrl* m_subKey;
    wxTextCtrl* m_value;
};

// 8: the file to search for and where.
class CProjectWizardFileSearch : public CProjectWizardPage {
public:
    enum { IDD = 1444, IDC_FILE = 1004, IDC_FOLDERS = 1036, IDC_LOCAL = 1012, IDC_NETWORK = 1013 };
    explicit CProjectWizardFileSearch(CProjectWizardPropertySheet* sheet);
    void ShowAnswers() override;
    void TakeAnswers() override;

private:
    wxTextCtrl* m_file;
    wxTextCtrl* m_folders;
    wxCheckBox* m_local;
    wxCheckBox* m_network;
};

// 9: the options, and Finish.
class CProjectWizardOptionsPage : public CProjectWizardPage {
public:
    enum {
        IDD = 1422,
        IDC_LOG = 1304,
        IDC_ADMIN = 1012,
        IDC_BACKUP = 1014,
        IDC_ROLLBACK = 1020,
        IDC_REQUIRE_CLOSE = 1013,
        IDC_CLOSE_FILE = 1004,
        IDC_CLOSE_NAME = 1005,
        IDC_CLOSE_FILE_LABEL = 1079,
        IDC_CLOSE_NAME_LABEL = 1068,
    };
    explicit CProjectWizardOptionsPage(CProjectWizardPropertySheet* sheet);
    void ShowAnswers() override;
    void TakeAnswers() override;
    void ApplyEnabling();

private:
    wxCheckBox* m_log;
    wxCheckBox* m_admin;
    wxCheckBox* m_backup;
    wxCheckBox* m_rollback;
    wxCheckBox* m_requireClose;
    wxTextCtrl* m_closeFile;
    wxTextCtrl* m_closeName;
};
