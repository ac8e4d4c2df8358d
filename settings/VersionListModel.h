#pragma once
// The version list of the project wizard without its window: the rows
// (oldest version at the top), their list model with selection and a
// 25-deep undo buffer of whole-list snapshots, the row commands with their
// enabling rules, the clipboard form, the free-name rule and the check made
// when the page is left with Next. The version properties checks sit here
// too, as they test a row against the others.
//
// Every command that changes rows (Add and Edit included) takes one undo
// snapshot, so one Undo takes back exactly one command and Redo brings it
// back. Questions and messages go through the services.

#include "controls/ReportListModel.h"
#include "controls/ObjectListAdapter.h"
#include "settings/VersionListObject.h"

#include <string>
#include <vector>

class IClipboard;

class CVersionListModel : public CReportListModel {
public:
    static constexpr const char* kClipboardRoot = "QV20_PROJ_WIZ_VERSIONS";
    static constexpr const char* kProfileSection = "ProjWizVersionList";
    static constexpr int kColumnWidth = 102;

    // Which commands are enabled for the current rows and selection.
    struct CommandStates {
        bool add = true, remove = false, properties = false, moveUp = false, moveDown = false;
        bool cut = false, copy = false, paste = false, selectAll = false, deselectAll = false;
        bool undo = false, redo = false;
    };

    CVersionListModel();
    ~CVersionListModel() override;

    // The page's start: the columns, the rows rebuilt and the undo history
    // beginning with the list as it is (empty unless rows were given).
    void Initialize();

    CVersionList& Versions() { return m_versions; }
    const CVersionList& Versions() const { return m_versions; }
    CVersionListObject* GetRow(int row) const;

    std::string GetItemText(CArchivable* object, int column, const std::string& heading) override;

    // A name no row has (case-sensitive). An empty name starts from the
    // last row's name, else "1.0"; a name in use counts its trailing digits
    // up, keeping their width ("R1.09" gives "R1.10"); a name without
    // trailing digits tries "name 1", then "name 2" and on.
    std::string NextVersionName(const std::string& name) const;
    // The name Add proposes: the next after the last row's, or after "1.0".
    std::string ProposedAddName() const;

    // ---- Row commands. Each changing command takes an undo snapshot.
    // Appends the row (the properties dialog's answer); selection unchanged.
    void AddRow(const CVersionListObject& row);
    // Copies the fields into the one selected row; false without one.
    bool EditSelected(const CVersionListObject& fields);
    // The number of rows removed.
    int RemoveSelected();
    bool MoveUp();
    bool MoveDown();
    // The clipboard text of the selected rows, top to bottom; empty when
    // none is selected.
    std::string CopyText() const;
    bool Copy(IClipboard& clip) const;
    void Cut(IClipboard& clip);
    // Inserts the rows of a clipboard text at the insert index, each under
    // a free name, selected; the number of rows pasted (0 for a text that
    // is not such a document, or holds no readable row).
    int PasteText(const std::string& text);
    int Paste(IClipboard& clip);
    bool CanPaste(IClipboard& clip) const;
    bool UndoRows();
    bool RedoRows();
    CommandStates GetCommandStates(IClipboard* clip) const;

    // ---- Leaving the page.
    // Next: with no rows asks whether to skip defining versions (Yes goes
    // on); with two rows sharing a source folder (letter case ignored)
    // warns, naming both, and stays. True when the wizard may go on.
    bool CheckBeforeNext() const;

    // The key files' common file name (letter case ignored), in the first
    // row's spelling; empty when they differ, one is missing, or there is
    // no key file at all.
    std::string ProposeCommonKeyFileName() const;

private:
    void Snapshot();

    CVersionList m_versions;
    CObjectListAdapter<CVersionListObject> m_adapter{m_versions};
};

// The Version Properties dialog without its window: its four fields, the
// folder last browsed, the owning list and the row being edited.
class CVersionPropertiesModel {
public:
    // The edits a failed check puts the focus on.
    static constexpr int kNameEdit = 1004;
    static constexpr int kFolderEdit = 1036;
    static constexpr int kKeyFileEdit = 1037;

    // The first failed check: its message and edit; 0 and empty when all
    // pass. Checks name, uniqueness among owner's rows (the edited row
    // itself excluded), source folder given and there, key file given and
    // there (as entered, or below the source folder).
    int Check(std::string& message) const;
    // Check, with a failure shown as an error ("Error"); true when the
    // dialog may close.
    bool OnOK(int* focus = nullptr) const;

    // Source-folder Browse: the folder picker from the last folder browsed
    // (the source folder when none); a choice becomes both. False when
    // cancelled.
    bool BrowseSourceFolder();
    // Key-file Browse: an existing file, from the source folder; false when
    // cancelled.
    bool BrowseKeyFile();

    // Loads the fields from a row being edited.
    void BeginEdit(const CVersionListObject* row);
    // The row the fields make.
    CVersionListObject MakeRow() const;

    std::string VersionName;
    std::string SourceFolder;
    std::string KeyFile;
    uint32_t Recursive = 1;
    std::string LastFolderBrowsed;
    const CVersionListModel* Owner = nullptr;
    bool Editing = false;
    const CVersionListObject* EditedRow = nullptr;
};

// The key file's path: below the folder (trailing backslashes of the
// folder and leading ones of the key file taken off) when a file is there,
// else the key file as entered.
std::string ResolveVersionKeyFile(const std::string& folder, const std::string& keyFile);
