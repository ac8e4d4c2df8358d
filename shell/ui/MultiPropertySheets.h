#pragma once
// The sheets of several selected entries of one kind: the General page of
// files or of folder references and the Conditions page, over the records
// of shell/MultiItemProperties.h. Each text shows what will be done to it
// ("Use original values" until the user chooses otherwise) and its "..."
// button edits that in the Edit Multiple Values dialog.

#include "controls/ui/QVPage.h"
#include "controls/ui/QXResizePropSheet.h"
#include "shell/MultiItemProperties.h"

#include <memory>
#include <string>

class CBuildConfigCheckTreeWnd;
class CDesignViewModel;
class CImageButton;
class COSConditionTreeWnd;
class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

// A read-only description and the "..." button of one text record.
struct MultiTextField {
    CModifyModeText* record = nullptr;
    wxTextCtrl* edit = nullptr;
    CImageButton* more = nullptr;
    void Show() const;
    // The Edit Multiple Values dialog on a copy of the record; on OK the
    // record takes it and the description follows.
    void Edit(wxWindow* parent) const;
};

// A three-state box over a check record: the third state only while the
// entries differ.
wxCheckBox* MakeMultiCheck(wxWindow* parent, int id, const char* label, const CMultiCheckState& state);
void ReadMultiCheck(wxCheckBox* box, CMultiCheckState& state);

// The General page of either kind: Browse and the texts it sets (Local
// folder, Install to), and the page's own controls read on validation and
// OK.
class CMultiGeneralPage : public CQVPage {
public:
    bool OnValidatePage(wxWindow** field) override;
    void OnPageOK() override { ReadControls(); }
    // The folder picked becomes the local folder, and the Install to text
    // follows it.
    void OnBrowse();

    const MultiTextField& LocalFolder() const { return m_localFolder; }
    const MultiTextField& InstallTo() const { return m_installTo; }

protected:
    CMultiGeneralPage(wxWindow* parent, int id, const char* helpTopic, CMultiItemPropertiesModel& model,
                      MultiItemRecords& records);
    // The Browse button in the group, bound to OnBrowse.
    CImageButton* AddBrowse(wxWindow* group);
    virtual void ReadControls() = 0;
    CMultiItemPropertiesModel& m_model;
    MultiItemRecords& m_r;
    MultiTextField m_localFolder, m_installTo;
    CImageButton* m_browse = nullptr;
};

class CMultiFilePropInfo : public CMultiGeneralPage {
public:
    enum { IDD = 1358 };
    CMultiFilePropInfo(wxWindow* parent, CMultiItemPropertiesModel& model, MultiItemRecords& records);

    const MultiTextField& FileName() const { return m_fileName; }
    wxCheckBox* KeyFileCheck() const { return m_key; }
    wxCheckBox* ForceInstallCheck() const { return m_force; }

private:
    void ReadControls() override;
    MultiTextField m_fileName;
    wxCheckBox* m_key;
    wxCheckBox* m_force;
};

class CMultiFolderPropInfo : public CMultiGeneralPage {
public:
    enum { IDD = 1366 };
    CMultiFolderPropInfo(wxWindow* parent, CMultiItemPropertiesModel& model, MultiItemRecords& records);

    const MultiTextField& FileMask() const { return m_mask; }
    wxCheckBox* RecurseCheck() const { return m_recurse; }
    wxRadioButton* MatchRadio(int value) const { return m_match[value]; }

private:
    void ReadControls() override;
    MultiTextField m_mask;
    wxCheckBox* m_recurse;
    wxRadioButton* m_match[3];
};

class CMultiPropConditions : public CQVPage {
public:
    enum { IDD = 1365 };
    CMultiPropConditions(wxWindow* parent, MultiItemRecords& records);

    bool OnValidatePage(wxWindow** field) override;
    void OnPageOK() override { ReadControls(); }

    COSConditionTreeWnd* OSTree() const { return m_os; }
    CBuildConfigCheckTreeWnd* ConfigTree() const { return m_configs; }
    const MultiTextField& ScriptCondition() const { return m_script; }

private:
    void ReadControls();
    MultiItemRecords& m_r;
    CBuildConfigCheckTreeWnd* m_configs;
    COSConditionTreeWnd* m_os;
    MultiTextField m_script;
};

// The sheet of one kind with the records collected from the selection.
class CMultiPropertiesSheet : public CQXResizePropSheet {
public:
    CMultiPropertiesSheet(wxWindow* parent, CMultiItemPropertiesModel& model, bool folderReferences);

    MultiItemRecords Records;
    CMultiFilePropInfo* FileGeneral = nullptr;
    CMultiFolderPropInfo* FolderGeneral = nullptr;
    CMultiPropConditions* Conditions = nullptr;
};

// Runs the sheets for the selection of a version's list.
class MultiItemPropertiesEditor {
public:
    MultiItemPropertiesEditor(wxWindow* mainWindow, CDesignViewModel* list, int32_t destinationLock = 0);
    virtual ~MultiItemPropertiesEditor() = default;

    // Asks which kind to edit when the selection holds both; false without
    // a list.
    bool Run();
    // One sheet; kIdOk when it was closed with OK and applied, else
    // kIdCancel.
    int EditFiles();
    int EditFolderReferences();

private:
    int EditKind(bool folderReferences);
    wxWindow* m_mainWindow;
    CDesignViewModel* m_list;
    int32_t m_destinationLock;
};
