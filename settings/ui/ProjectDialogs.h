#pragma once
// The small modal dialogs that other windows and commands open: a version
// name, a value from a list, the About box, and the name-or-choice dialogs
// of the screens, build configurations and session variables. Each checks
// its input on OK through the settings checks and closes only when it
// passes; TryOk is what OK does (also when a test drives a dialog that is
// shown without a modal loop).

#include "controls/ui/QVDialog.h"

#include <memory>
#include <string>
#include <vector>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxListBox;
class wxStaticText;
class wxTextCtrl;
class CContextMenuEdit;
struct DialogCheckResult;

// Ends the dialog with the code: the modal loop when it runs one, else the
// code is only kept and the dialog hidden.
void EndQVDialog(CQVDialog& dialog, int code);

class CVersionNameDlg : public CQVDialog {
public:
    enum { IDD = 285, IDC_NAME = 1277 };
    explicit CVersionNameDlg(wxWindow* parent);

    std::string Name;
    int Rename = 0;
    std::string OldName;

    bool TryOk();
    wxTextCtrl* GetEdit() const { return m_edit; }

protected:
    void OnInitDialog() override;

private:
    wxTextCtrl* m_edit = nullptr;
};

class CInsertValueDlg : public CQVDialog {
public:
    enum { IDD = 174, IDC_LIST = 1298 };
    explicit CInsertValueDlg(wxWindow* parent);

    const std::vector<std::string>* Values = nullptr;  // not owned
    std::string Value;
    std::string Title = "Insert Value";

    bool TryOk();
    wxListBox* GetList() const { return m_list; }
    // The horizontal extent set at initialisation, in pixels.
    int GetHorizontalExtent() const { return m_extent; }

protected:
    void OnInitDialog() override;

private:
    wxListBox* m_list = nullptr;
    int m_extent = 0;
};

class CAboutDlg : public CQVDialog {
public:
    enum { IDD = 1207, IDC_VERSION = 1308, IDC_PRODUCT = 1997 };
    explicit CAboutDlg(wxWindow* parent);

    std::string Version;
    std::string GetVersionLine() const;

protected:
    void OnInitDialog() override;

private:
    wxStaticText* m_version = nullptr;
};

class CNewScreenDlg : public CQVDialog {
public:
    enum { IDD = 187, IDC_TYPE = 1046, IDC_NAME = 1277 };
    explicit CNewScreenDlg(wxWindow* parent);
    ~CNewScreenDlg() override;

    int TypeCode = 0;
    std::string Name;
    std::vector<std::string> ExistingNames;

    bool TryOk();
    wxChoice* GetTypeCombo() const { return m_type; }

protected:
    void OnInitDialog() override;

private:
    void StoreType();
    wxChoice* m_type = nullptr;
    wxTextCtrl* m_name = nullptr;
};

class CAddToGalleryDlg : public CQVDialog {
public:
    enum {
        IDD = 212,
        IDC_NAME = 1360,
        IDC_DESCRIPTION = 1278,
        IDC_BEFORE = 1012,
        IDC_WHILE = 1013,
        IDC_AFTER = 1014,
    };
    explicit CAddToGalleryDlg(wxWindow* parent);

    std::string Name;
    std::string Description;
    bool BeforePatching = false;
    bool WhilePatching = false;
    bool AfterPatching = false;
    bool ProgressScreen = false;  // only the While Patching gallery
    std::string GalleryFolder;    // the per-user gallery, Windows form

    bool TryOk();

protected:
    void OnInitDialog() override;

private:
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_description = nullptr;
    wxCheckBox* m_before = nullptr;
    wxCheckBox* m_while = nullptr;
    wxCheckBox* m_after = nullptr;
};

class CNewBuildConfigDlg : public CQVDialog {
public:
    enum { IDD = 261, IDC_NAME = 1277, IDC_COPY_FROM = 1046 };
    // names: the project's configurations; CopyFrom is an index into them.
    CNewBuildConfigDlg(wxWindow* parent, std::vector<std::string> names);

    std::string Name;
    int CopyFrom = -1;

    bool TryOk();
    wxChoice* GetCombo() const { return m_combo; }

protected:
    void OnInitDialog() override;

private:
    std::vector<std::string> m_names;
    wxTextCtrl* m_name = nullptr;
    wxChoice* m_combo = nullptr;
};

class CSelectBuildConfigDlg : public CQVDialog {
public:
    enum { IDD = 262, IDC_CONFIG = 1046 };
    CSelectBuildConfigDlg(const std::string& initialName, std::vector<std::string> names, wxWindow* parent);

    int Chosen = -1;  // an index into the names

    bool TryOk();
    wxChoice* GetCombo() const { return m_combo; }

protected:
    void OnInitDialog() override;

private:
    std::string m_initial;
    std::vector<std::string> m_names;
    wxChoice* m_combo = nullptr;
};

class CSessionVarDlg : public CQVDialog {
public:
    enum { IDD = 218, IDC_NAME = 1277, IDC_VALUE = 1093, IDC_NAME_LABEL = 1901, IDC_VALUE_LABEL = 1902 };
    explicit CSessionVarDlg(wxWindow* parent);
    ~CSessionVarDlg() override;

    std::string Name;
    std::string Value;
    int ConstantMode = 0;
    int Rename = 0;

    bool TryOk();

protected:
    void OnInitDialog() override;

private:
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_value = nullptr;
    wxStaticText* m_nameLabel = nullptr;
    wxStaticText* m_valueLabel = nullptr;
    std::unique_ptr<CContextMenuEdit> m_nameMenu;
    std::unique_ptr<CContextMenuEdit> m_valueMenu;
};

// The focus (and selection) a check asks for when the dialog stays.
void FocusAfterCheck(wxWindow& dialog, const DialogCheckResult& result);
