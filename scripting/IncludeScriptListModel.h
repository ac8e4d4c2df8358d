#pragma once
// The rules of the global include scripts page over the document's list of
// include scripts: the list's cells, the name searches, which buttons and
// menu items are enabled, adding and editing records after the properties
// dialog, removal with its question for required files, copy and paste as
// XML, the external editor's arguments and the duplicate check on leaving.
// The page's list window shows these rows; each operation here works on
// the rows (selection pulled before, rows shown after, by the window).
#include "controls/ReportListModel.h"
#include "scripting/GlobalIncludeLuaFile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CSessionVarManager;

class CIncludeScriptListModel : public CReportListModel {
public:
    static constexpr const char* kClipboardRoot = "KLN7_CB_INCLUDE_FILES";
    static constexpr const char* kProfileSection = "LuaIncludesList";
    static constexpr const char* kFilenameHeading = "Filename";
    static constexpr const char* kConfigsHeading = "Build Configurations";

    // list may be null: no rows, and nothing to edit.
    explicit CIncludeScriptListModel(CGlobalIncludeScriptList* list);

    std::string GetItemText(CArchivable* object, int column, const std::string& heading) override;
    void OnListChanged() override;
    void OnItemDoubleClicked(int row, CArchivable* object) override;
    // What the window does on the two (tells its parent).
    std::function<void()> onListChanged;
    std::function<void(int, CArchivable*)> onItemDoubleClicked;

    CGlobalIncludeScriptList* GetList() const { return m_list; }
    CGlobalIncludeLuaFile* RecordAt(int row) const;
    // Searches from the row on; names compare ignoring ASCII case.
    int FindByFilename(const std::string& name, int first) const;
    int FindItem(const CArchivable* record, int first) const;
    int CountByFilename(const std::string& name, int first) const;

    struct Buttons {
        bool remove = false, edit = false, up = false, down = false, editScripts = false;
        bool operator==(const Buttons&) const = default;
    };
    Buttons GetButtons() const;
    struct MenuStates {
        bool undo = false, redo = false, cut = false, copy = false, paste = false, selectAll = false,
             deselectAll = false, add = true, remove = false, up = false, down = false, properties = false;
        bool operator==(const MenuStates&) const = default;
    };
    MenuStates GetMenuStates(bool clipboardHasRecords) const;

    // At the page's start: the rows, an empty redo list and the first
    // snapshot (so Undo needs a change first).
    void StartHistory();

    // After the dialog's OK on Add: the reused record (one of the same name
    // the user agreed to replace) or a new one at the end takes the name
    // and configurations, with QXReq 0; its row is selected alone and a
    // snapshot taken. The row.
    int AddRecord(const std::string& filename, const ConfigNameSet& configs, CGlobalIncludeLuaFile* reuse);
    // After the dialog's OK on Properties: the record takes the name and
    // configurations; the replaced record (another of that name) goes.
    void ApplyProperties(CGlobalIncludeLuaFile* record, const std::string& filename, const ConfigNameSet& configs,
                         CGlobalIncludeLuaFile* replaced);

    // Asks before the last row of a required file goes; false unless every
    // question was answered Yes.
    bool ConfirmRemoval() const;
    // The question, then the selected rows deleted and a snapshot; the count.
    int RemoveSelected();

    // The selected records as XML under kClipboardRoot, in row order; empty
    // without a selection.
    std::string CopySelectedToText() const;
    // Inserts the records of the text at the insert position, each selected
    // and snapshot; the count (0 for text that is not such XML).
    int PasteFromText(const std::string& text);

    // One argument per selected row, in row order: its name expanded
    // through the design-time constants.
    std::vector<std::string> EditScriptArguments(const CSessionVarManager& constants) const;

    // Leaving the page: true when no name appears twice. Otherwise the
    // first such name's rows are selected (all others deselected) and the
    // message shown.
    bool CheckDuplicates();

private:
    CGlobalIncludeScriptList* m_list;
    std::unique_ptr<CObjectListAdapter<CGlobalIncludeLuaFile>> m_adapter;
};

// The properties dialog's check on OK against the other records: the record
// (not the edited one) with the same name ignoring case, or nullptr.
CGlobalIncludeLuaFile* FindOtherIncludeByFilename(const CGlobalIncludeScriptList* list,
                                                  const CGlobalIncludeLuaFile* edited, const std::string& filename);
