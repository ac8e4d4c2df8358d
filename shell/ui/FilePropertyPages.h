#pragma once
// The property sheets of one file entry and of one folder reference: the
// General, Conditions and Notes pages over the values of shell/
// FileProperties.h, the two sheets, and the file list's Properties command
// that opens them (or the sheets of several entries) for its selection.

#include "controls/ui/QVPage.h"
#include "controls/ui/QXResizePropSheet.h"
#include "shell/FileProperties.h"

#include <memory>
#include <string>

class CBuildConfigCheckTreeWnd;
class CContextMenuEdit;
class CDesignDoc;
class CDesignViewModel;
class CImageButton;
class COSConditionTreeWnd;
class CSetupFileData;
class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

// Shows a page's message through the services' prompts.
void ShowPageCheck(const PageCheck& check);

class CFilePropInfo : public CQVPage {
public:
    enum { IDD = 108 };
    CFilePropInfo(wxWindow* parent, CDesignDoc& doc, FilePropertyValues& values);
    ~CFilePropInfo() override;

    bool OnValidatePage(wxWindow** field) override;
    void OnPageOK() override { ReadControls(); }
    void OnBrowse();
    void OnDetails();

    wxTextCtrl* FileNameEdit() const { return m_fileName; }
    wxTextCtrl* LocalFolderEdit() const { return m_localFolder; }
    wxTextCtrl* InstallToEdit() const { return m_installTo; }
    wxCheckBox* KeyFileCheck() const { return m_key; }
    wxCheckBox* ForceInstallCheck() const { return m_force; }
    CContextMenuEdit& FileNameMenu() { return *m_fileNameMenu; }
    CContextMenuEdit& LocalFolderMenu() { return *m_folderMenu; }
    CContextMenuEdit& InstallToMenu() { return *m_installMenu; }

private:
    void ReadControls();
    void ShowValues();

    CDesignDoc& m_doc;
    FilePropertyValues& m_v;
    wxTextCtrl* m_fileName;
    wxTextCtrl* m_localFolder;
    wxTextCtrl* m_installTo;
    wxCheckBox* m_key;
    wxCheckBox* m_force;
    CImageButton* m_browse;
    CImageButton* m_details;
    std::unique_ptr<CContextMenuEdit> m_fileNameMenu, m_folderMenu, m_installMenu;
};

class CFolderPropInfo : public CQVPage {
public:
    enum { IDD = 1345 };
    CFolderPropInfo(wxWindow* parent, CDesignDoc& doc, FilePropertyValues& values);
    ~CFolderPropInfo() override;

    bool OnValidatePage(wxWindow** field) override;
    void OnPageOK() override { ReadControls(); }
    void OnBrowse();

    wxTextCtrl* InstallToEdit() const { return m_installTo; }
    wxTextCtrl* FileMaskEdit() const { return m_mask; }
    wxTextCtrl* LocalFolderEdit() const { return m_localFolder; }
    wxCheckBox* RecurseCheck() const { return m_recurse; }
    wxRadioButton* MatchRadio() const { return m_match; }
    wxRadioButton* NotMatchRadio() const { return m_notMatch; }

private:
    void ReadControls();
    void ShowValues();

    CDesignDoc& m_doc;
    FilePropertyValues& m_v;
    wxTextCtrl* m_installTo;
    wxTextCtrl* m_mask;
    wxTextCtrl* m_localFolder;
    wxCheckBox* m_recurse;
    wxRadioButton* m_match;
    wxRadioButton* m_notMatch;
    CImageButton* m_browse;
    std::unique_ptr<CContextMenuEdit> m_installMenu, m_maskMenu, m_folderMenu;
};

class CFilePropConditions : public CQVPage {
public:
    enum { IDD = 1079 };
    CFilePropConditions(wxWindow* parent, CDesignDoc& doc, FilePropertyValues& values);
    ~CFilePropConditions() override;

    bool OnValidatePage(wxWindow** field) override;
    void OnPageOK() override { ReadControls(); }

    COSConditionTreeWnd* OSTree() const { return m_os; }
    CBuildConfigCheckTreeWnd* ConfigTree() const { return m_configs; }
    wxTextCtrl* ScriptConditionEdit() const { return m_script; }

private:
    void ReadControls();

    CDesignDoc& m_doc;
    FilePropertyValues& m_v;
    CBuildConfigCheckTreeWnd* m_configs;
    COSConditionTreeWnd* m_os;
    wxTextCtrl* m_script;
    std::unique_ptr<CContextMenuEdit> m_scriptMenu;
};

class CFilePropNotes : public CQVPage {
public:
    enum { IDD = 215 };
    CFilePropNotes(wxWindow* parent, FilePropertyValues& values);

    bool OnValidatePage(wxWindow** field) override;
    void OnPageOK() override;
    wxTextCtrl* NotesEdit() const { return m_notes; }

private:
    FilePropertyValues& m_v;
    wxTextCtrl* m_notes;
};

// The sheet of one entry, its values taken from it: General (the file's or
// the folder reference's), Conditions and Notes. Nothing is written back;
// EditFileProperties and EditFolderReferenceProperties do that after OK.
class CFilePropertiesSheet : public CQXResizePropSheet {
public:
    CFilePropertiesSheet(wxWindow* parent, CDesignDoc& doc, const std::string& versionName,
                         const CSetupFileData& entry);

    FilePropertyValues Values;
    CFilePropInfo* General = nullptr;
    CFolderPropInfo* FolderGeneral = nullptr;
    CFilePropConditions* Conditions = nullptr;
    CFilePropNotes* Notes = nullptr;
};

// Run a sheet of one entry and write it back after OK; the result is the
// prompt answer of the sheet (kIdOk or kIdCancel). A null entry is reported
// and answers kIdCancel.
int EditFileProperties(wxWindow* parent, CDesignDoc& doc, const std::string& versionName, CSetupFileData* entry);
int EditFolderReferenceProperties(wxWindow* parent, CDesignDoc& doc, const std::string& versionName,
                                  CSetupFileData* entry);

// The file list's Properties command on its selection: nothing for none,
// the sheets of several entries (owned by mainWindow) for two or more, else
// the entry's sheet (owned by view); after OK a checkpoint, the modified
// flag and the row read again with its icon.
void OnEditProperties(wxWindow* view, wxWindow* mainWindow, CDesignViewModel& list);
