#pragma once
// The Advanced page of the project settings: backup and rollback, the patch
// window's icon and behaviour, silent mode, the log file and the privilege
// level the patch asks for. It works on its own record of these settings
// (Options), which the sheet fills before the page is shown and reads
// after OK.
#include "controls/ui/ContextMenuEdit.h"
#include "controls/ui/QVPage.h"
#include "scripting/AdvancedOptionsModel.h"

class CImageButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;

class CGenDesignOptions : public CQVPage {
public:
    enum {
        IDD = 1352,
        IDC_BACKUP = 1013,
        IDC_BACKUP_FOLDER = 1568,
        IDC_ROLLBACK = 1020,
        IDC_DELETE_LEGACY = 1200,
        IDC_CUSTOM_ICON = 1565,
        IDC_ICON_PATH = 1566,
        IDC_BROWSE = 1019,
        IDC_HIDE_TASKBAR = 1567,
        IDC_ON_TOP = 1569,
        IDC_ENABLE_SILENT = 1552,
        IDC_START_SILENT = 1012,
        IDC_CREATE_LOG = 1560,
        IDC_LOG_LABEL = 1079,
        IDC_LOG_NAME = 1561,
        IDC_WRITE_LABEL = 1553,
        IDC_APPEND = 1554,
        IDC_OVERWRITE = 1555,
        IDC_DETAIL_LABEL = 1556,
        IDC_DETAIL = 1046,
        IDC_AS_INVOKER = 1964,
        IDC_HIGHEST = 1965,
        IDC_REQUIRE_ADMIN = 1966,
        IDC_OPTIONS_BOX = 1549,
        IDC_APP_BOX = 1562,
        IDC_LOG_BOX = 1550,
        IDC_PRIVILEGE_BOX = 1963,
    };
    CGenDesignOptions(wxWindow* parent);

    // The first showing puts the record into the controls.
    void OnFillPage() override;
    bool OnValidatePage(wxWindow** field) override;
    void OnPageOK() override { ReadControls(); }

    void WriteControls();
    void ReadControls();
    void UpdateEnables();
    void OnBrowse();
    void OnPrivilegeClicked();

    CAdvancedOptions Options;

private:
    wxCheckBox* Check(int id) const;

    bool m_filled = false;
    wxTextCtrl* m_backupFolder = nullptr;
    wxTextCtrl* m_iconPath = nullptr;
    wxTextCtrl* m_logName = nullptr;
    CImageButton* m_browse = nullptr;
    wxRadioButton* m_append = nullptr;
    wxRadioButton* m_overwrite = nullptr;
    wxChoice* m_detail = nullptr;
    wxRadioButton* m_privilege[3] = {};
    CContextMenuEdit m_edits[3];
};
