#pragma once
// The primer files page without its window: rows over the project's primer
// file list (file name, build configurations, delete on exit), Add and Edit
// with the properties dialog's replace choice, Remove, Cut, Copy and Paste as
// XML text, undo of whole-list snapshots, and the check on leaving the page
// that no two files share a file name.

#include "controls/ListHelpers.h"
#include "controls/ObjectListAdapter.h"
#include "controls/ReportListModel.h"
#include "project/ConfigNameSet.h"
#include "project/PrimerFile.h"

#include <cstdint>
#include <string>

// What the properties dialog hands back.
struct PrimerFileValues {
    std::string SourcePath;
    uint32_t DeleteOnExit = 1;
    ConfigNameSet BuildConfigs{kAllConfigs};
};

class CPrimerFilesModel : public CReportListModel {
public:
    static constexpr const char* kClipboardRoot = "KLN7_CB_PRIMER_FILES";
    static constexpr const char* kColumnSettings = "PrimerFilesList";

    explicit CPrimerFilesModel(CPrimerFileList& files);

    CPrimerFileList& Files() { return *m_files; }

    // Columns, rows in list order, an empty redo list and the first
    // snapshot.
    void Open();
    std::string GetItemText(CArchivable* object, int column, const std::string& heading) override;

    // The text after the last backslash of a path.
    static std::string FileNamePart(const std::string& path);
    // The first row at or after start whose file name part equals name,
    // letter case ignored; -1 when none.
    int FindRowByFileName(int start, const std::string& name) const;
    // The row of the entry at or after start; -1 when none.
    int FindRowOfEntry(int start, const CPrimerFile* entry) const;

    // The values a new entry starts with in the dialog.
    static PrimerFileValues NewEntryValues() { return PrimerFileValues{}; }
    static PrimerFileValues ValuesOf(const CPrimerFile& entry);

    // Add's OK: replace (the entry the user chose to overwrite) takes the
    // values, else a new entry is appended. Its row alone is selected and
    // focused, and a snapshot taken. Returns the row.
    int Add(const PrimerFileValues& values, CPrimerFile* replace);
    // The entry Edit works on: the one selected row's; nullptr otherwise.
    CPrimerFile* GetEditTarget() const;
    // Edit's OK: the entry takes the values; replace (another entry the user
    // chose to overwrite) is removed. Snapshot, rows rebuilt, the row that
    // was focused and selected selected again. False without an edit target.
    bool Edit(const PrimerFileValues& values, CPrimerFile* replace);
    // Deletes the selected rows with their entries; a snapshot when any went.
    int RemoveSelected();

    // The selected entries as clipboard XML; empty without any.
    std::string CopySelectedToText() const;
    bool Copy(IClipboard& clip) const;
    // Copy, then Remove.
    int Cut(IClipboard& clip);
    bool CanPaste(IClipboard& clip) const { return ClipboardHasXmlRoot(clip, kClipboardRoot); }
    // Inserts the pasted entries at the focused selected row (appended
    // without one), each selected; entries without a path are skipped.
    // Returns the count pasted; text that is not such XML pastes nothing.
    int PasteFromText(const std::string& text);
    int Paste(IClipboard& clip);

    bool UndoStep();
    bool RedoStep();

    // Leaving the page: the selection is cleared, and the first file name
    // that more than one row holds has all of its rows selected, a message
    // shown and false returned.
    bool CheckLeave();

    // Enable rules.
    bool CanRemove() const { return Rows().GetSelectedCount() > 0; }
    bool CanEdit() const { return Rows().GetSelectedCount() == 1; }
    bool CanCopy() const { return Rows().GetSelectedCount() > 0; }
    bool CanSelectAll() const { return Rows().GetSelectedCount() < Rows().GetCount(); }
    bool CanDeselectAll() const { return Rows().GetSelectedCount() > 0; }

private:
    CPrimerFileList* m_files;
    CObjectListAdapter<CPrimerFile> m_adapter;
};
