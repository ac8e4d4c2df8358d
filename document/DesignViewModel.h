#pragma once
// The file list of one version without its window: the rows (the entries
// that pass the current filter, in list order) with their selection and
// focus, and everything that adds, deletes, marks, copies and pastes the
// version's entries. The file list view draws these rows; the project
// wizard's Finish, the insert-file-reference dialog and qv-project add
// files through the same operations.
//
// The model never owns an entry: entries live in the version's file list
// inside the document, and rows point at them. Messages, pickers and the
// "Working..." window go through the services; the status bar and the
// other views through the document's host, when there is one.
//
// Folder walks never change the process's current folder. A walk lists a
// folder's files before its subfolders, in the listing order; subfolders
// whose names start with "." are skipped (such files are added), and so is
// a subfolder whose path passes 255 characters or that the walk is already
// inside (a link back up the tree).

#include "document/SourceFolderGroups.h"
#include "platform/FolderWalkGuard.h"
#include "platform/PathLimit.h"
#include "platform/Services.h"
#include "project/PatchVersion.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CDesignDoc;
class IClipboard;

class CDesignViewModel {
public:
    // One row: its entry and what its icon is looked up by.
    struct Row {
        CSetupFileData* entry = nullptr;
        std::string iconPath;  // the expanded FullName, or Source for a folder reference
        std::string iconExt;
        bool iconFolder = false;
        bool selected = false;
    };

    // The Drag and Drop Assistant's question about a dropped folder: the
    // answer (kIdYes, kIdNo or kIdCancel) and its "Don't ask me again" box.
    struct DropAnswer {
        int answer = qv::platform::kIdYes;
        bool dontAskAgain = false;
    };
    using DropAssistant = std::function<DropAnswer(const std::string& text)>;

    // What a drop did. A single project file is not added: the caller opens
    // projectToOpen and refreshes the rows.
    struct DropResult {
        bool cancelled = false;
        std::string projectToOpen;
    };

    static constexpr const char* kClipboardRoot = "KLN7_CB_FILES";
    static constexpr size_t kMaxWalkPath = 255;
    // The longest dropped path taken; a longer one is reported and skipped.
    static constexpr size_t kMaxDropPath = qv::platform::kMaxPathLength - 1;

    CDesignViewModel(CDesignDoc& doc, std::string versionName);
    virtual ~CDesignViewModel() = default;
    CDesignViewModel(const CDesignViewModel&) = delete;
    CDesignViewModel& operator=(const CDesignViewModel&) = delete;

    // The model of a version: the host's, else a new one in holder. With a
    // new one the caller asks the host for RefreshViews(false, true) after
    // its change (NotifyHost does).
    static CDesignViewModel* ForVersion(CDesignDoc& doc, const std::string& versionName,
                                        std::unique_ptr<CDesignViewModel>& holder);
    void NotifyHost() const;

    const std::string& GetVersionName() const { return m_versionName; }
    void SetVersionName(const std::string& name) { m_versionName = name; }
    CDesignDoc& GetDocument() const { return m_doc; }

    // ---- Rows.
    const std::vector<Row>& Rows() const { return m_rows; }
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    CSetupFileData* GetEntry(int row) const;
    int GetFocus() const { return m_focus; }
    void SetFocus(int row) { m_focus = row; }
    bool IsSelected(int row) const;
    void Select(int row, bool selected);
    void SelectAll();
    void SelectInverse();
    void DeselectAll();
    std::vector<int> GetSelectedRows() const;
    int GetSelectedCount() const;
    // Reorders the rows by a comparison (-1, 0, 1) that keeps equal rows in
    // their order.
    void SortRows(const std::function<int(const CSetupFileData&, const CSetupFileData&)>& compare);

    // ---- The version.
    CPatchVersion* GetVersion() const;
    // The version's file list; nullptr without such a version.
    CPatchVersion::FileList* GetFileList() const;
    std::string GetVersionBaseDir() const;
    void SetVersionBaseDir(const std::string& folder);
    CSourceFolderGroups& Groups() { return m_groups; }
    void RebuildGroups();

    // ---- Showing and refreshing.
    // Appends a row for the entry when it passes the current filter;
    // selected and focused when select is set, then read from disk when
    // refresh is set. The row's index, or -1 when it is filtered out.
    int InsertFileItem(CSetupFileData* entry, bool refresh, bool select);
    // Re-reads the row's entry from disk: the missing flag follows the
    // result; updateIcon recomputes the icon inputs.
    void RefreshItem(int row, bool redraw, bool updateIcon);
    // Every row in turn with the "Working..." window's text and Cancel;
    // nothing in an unattended build.
    void RefreshAllItems();
    void RefreshSelectedItems();
    // RefreshItem(row, true, true) for each of the rows, the constants made
    // once for all.
    void RefreshRows(const std::vector<int>& rows);
    // The rows again from the file list; the status text names each entry,
    // then shows "Ready". With refreshAll, RefreshAllItems.
    void ReloadList(bool refreshAll);

    // The selected rows whose entries exist, and the sum of their sizes.
    void GetSelectionStats(int32_t& count, uint64_t& totalSize) const;
    // The destination and run-time source of a new file from the groups
    // with the version's base folder; true when the folder lists the name.
    bool GetDefaultsForNewFile(const std::string& path, std::string& dest, std::string& rtSource);

    // ---- Adding.
    // One file; nullptr when its folder lists it already, it is missing or
    // it is a folder.
    CSetupFileData* AddFileToList(const std::string& path, bool select);
    void AddFolderReferenceToList(std::unique_ptr<CSetupFileData> entry, bool select);
    // The files (not the subfolders) of a folder that ends with a backslash.
    void AddFolderFiles(const std::string& folder, bool toggleRedraw, bool rebuildGroups, bool select);
    // The files of every subfolder below the folder, depth first.
    void AddSubfolderFiles(const std::string& folder, bool rebuildGroups, bool select);
    // Source "folder", RTSource "Archive" and the destination of a folder
    // reference to it.
    void SetFolderReferenceFolder(CSetupFileData& entry, const std::string& folder) const;
    // The folder picker for a reference; on OK SetFolderReferenceFolder. The
    // picker's answer (false: cancelled).
    bool BrowseFolderReference(CSetupFileData& entry);
    // Add Reference: the folder picker, then AddFolderReference.
    bool OnEditAddFolderReference();
    // Add Reference after its folder dialog answered with the folder.
    void AddFolderReference(const std::string& folder);
    // The Add Files dialog's filter text.
    static std::string BuildAddFilesFilter(const std::string& programFolder);
    // Add Files after its dialog answered: the mode (0 the paths, 1 the
    // folder, 2 the tree) and the paths; in modes 1 and 2 only the folder of
    // the last path is used.
    void AddFilesFromDialog(int mode, const std::vector<std::string>& paths);
    // Dropped paths in order; the assistant answers the folder question
    // (without one the question takes its default, Yes).
    DropResult OnDropFiles(const std::vector<std::string>& paths, const DropAssistant& assistant = {});

    // ---- Deleting and key files.
    void DeleteSelected();
    // Marks (set) or clears the key-file flag of the selected files; true
    // when any changed.
    bool SetKeyfile(bool set);
    bool CanSetKeyfile() const;
    bool CanClearKeyfile() const;

    // ---- Opening and checksums.
    // The expanded path of the one selected row (#VERSIONTABNAME# set to the
    // version); empty unless exactly one row is selected.
    std::string GetOpenSelectedPath();
    // The one selected file's expanded FullName; empty otherwise.
    std::string GetChecksumPath();
    // Opens the selected file through the services; a failure is shown.
    void OnOpenSelectedFile();

    // ---- Clipboard.
    // The clipboard text of the selected rows; empty when nothing wrote.
    std::string CopySelectedToText() const;
    bool OnCopy(IClipboard& clip) const;
    void OnCut(IClipboard& clip);
    // Appends the entries of a clipboard text; false when the text is not
    // such a document (nothing changes).
    bool PasteFromText(const std::string& text);
    // True when a text is copied files as Paste takes them: "<KLN7_CB_FILES>"
    // (any case) within its first 72 characters. Paste's state and every
    // paste of a text ask this one test.
    static bool IsCopiedFilesText(const std::string& text);
    enum class PasteResult { NotCopiedFiles, Damaged, Pasted };
    // Paste of a text, as Paste takes the clipboard's: a text that fails the
    // test above is no paste and changes nothing; one that passes it but
    // does not read is damaged and changes nothing.
    PasteResult PasteText(const std::string& text);
    bool CanPaste(IClipboard& clip) const;
    void OnPaste(IClipboard& clip);
    void MakePastedNameUnique(CSetupFileData& entry);

    // The cancel flag of the long loops; the "Working..." window's Cancel
    // sets it.
    int32_t& CancelFlag() { return m_cancel; }

private:
    void ComputeIcon(Row& row) const;
    void ShowWorkingDialog(bool show);
    void SetWorkingText(const std::string& text);
    // Whether the working window's text was last set long enough ago to be
    // set again for the next of many items.
    bool WorkingTextDue() const;
    // An undo state unless suspended, then the modified flag. changed names
    // the entries the command changed in place, when it knows them all
    // (entries it added or removed need no naming); null: unknown.
    void CheckpointAndModify(const std::vector<const CSetupFileData*>* changed = nullptr);
    void WalkSubfolders(const std::string& folder, bool select, qv::platform::CFolderWalkGuard& guard);
    void AddFolderContents(const std::string& folder, const std::string& parent, bool select);
    std::string ExpandWithVersionName(const std::string& text);
    // MakePastedNameUnique with the design-time constants already built.
    void MakeNameUnique(CSetupFileData& entry);
    // The previous version's entry whose name and destination equal these,
    // ignoring case, first in its list; null when none.
    const CSetupFileData* FindPreviousSettings(const CPatchVersion& previous, const std::string& fileName,
                                               const std::string& dest) const;

    // While a batch of files is added, the previous version's entries by
    // folded destination and name, so that each file finds its settings at
    // once. Nothing changes the previous version during a batch.
    class AddBatch {
    public:
        explicit AddBatch(CDesignViewModel& model);
        ~AddBatch();
        AddBatch(const AddBatch&) = delete;
        AddBatch& operator=(const AddBatch&) = delete;

    private:
        CDesignViewModel& m_model;
    };
    int m_batchDepth = 0;
    const CPatchVersion* m_previousIndexed = nullptr;
    std::unordered_map<std::string, const CSetupFileData*> m_previousByDestAndName;

    int ShowMessage(const std::string& text, const std::string& caption, qv::platform::PromptIcon icon,
                    qv::platform::PromptButtons buttons = qv::platform::PromptButtons::Ok) const;

    CDesignDoc& m_doc;
    std::string m_versionName;
    CSourceFolderGroups m_groups;
    std::vector<Row> m_rows;
    int m_focus = -1;
    int32_t m_cancel = 0;
    std::unique_ptr<qv::platform::IWorkingWindow> m_working;
    std::chrono::steady_clock::time_point m_workingShown{};
};

// Where the files of a folder go: the folder with its Windows or System
// folder variable when it lies in one, else "%AppFolder%" followed by its
// place below the base folder ("%AppFolder%" alone for a folder outside it).
std::string DefaultFolderDestination(const CDesignDoc& doc, const std::string& folder,
                                     const std::string& baseFolder);
