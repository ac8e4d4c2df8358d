#pragma once
// The model of the list-type screen pages (buttons, check boxes, combo
// boxes, edit fields, radio buttons): the records of the shown items in
// display order, their selection, the commands on them (add, properties,
// remove, move, cut, copy, paste, select, undo, redo), the exchange with
// the screen and the radio page's default-selection list. One class serves
// the five kinds through a table of each kind's constants.
//
// The page never owns screen data: it edits the screen it is given in
// place. Texts live in the screen's messages, never in the records.
// Every operation does nothing without a screen.

#include "controls/SnapshotUndoBuffer.h"
#include "core/RuntimeClass.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CKLNScreenBase;
class CXmlDocument;
class IClipboard;

enum class ListPageKind { Buttons, CheckBoxes, ComboBoxes, EditFields, RadioButtons };

struct ListPageColumn {
    std::string Name;
    int32_t Width = 100;
};

// The constants of one kind of list page.
struct ListPageTable {
    ListPageKind Kind;
    uint32_t ScreenType = 0;
    int32_t MaxItems = 0;
    // Control ID bases of the controls that must exist for an item to be
    // added or loaded; storing needs the same ones.
    std::vector<int32_t> RequiredBases;
    std::vector<ListPageColumn> Columns;
    std::string WidthSection;
    std::string IdFormat;
    // In the order in which paste hands them to the message copy.
    std::vector<std::string> MessagePatterns;
    std::string ClipboardRoot;
    std::string ItemElement;
    std::string HelpTopic;
};

const ListPageTable& GetListPageTable(ListPageKind kind);

// The values the item dialog edits. Fields a kind does not use stay as
// they are.
struct ListItemValues {
    int32_t Item = -99;
    int32_t Enabled = 1;
    int32_t Visible = 1;
    int32_t Checked = 0;
    std::string Variable;
    int32_t Sorted = 0;
    int32_t Lines = 0;
    int32_t ComboType = 0;
    int32_t ShowButton = 0;
    int32_t InputStyle = 0;
    int32_t Alignment = 0;
    int32_t StartNewRow = 0;
    int32_t Columns = 0;
};

class CScreenListPageModel : public CSnapshotUndoBuffer {
public:
    // The item dialog: edits the values (and the item's texts directly in
    // the screen's messages); true for OK.
    using ItemDialog = std::function<bool(CKLNScreenBase& screen, ListItemValues& values)>;
    using Record = std::unique_ptr<CArchivable>;

    static constexpr const char* kTopInstructions = "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS";
    static constexpr const char* kBottomInstructions = "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS";

    // The screen must be of the kind's type; another screen counts as none.
    CScreenListPageModel(ListPageKind kind, CKLNScreenBase* screen, IClipboard* clipboard);
    ~CScreenListPageModel() override;

    const ListPageTable& Table() const { return *m_table; }
    CKLNScreenBase* Screen() const { return m_screen; }

    // The document's current language; selected in the screen's store
    // before any text is exchanged.
    void SetCurrentLanguage(int32_t primary, std::vector<uint8_t> secondary);
    void SetItemDialog(ItemDialog dialog) { m_dialog = std::move(dialog); }

    // Loads the page from the screen and takes the first snapshot.
    void Initialize();
    // Screen to page: records, options, instruction texts.
    void Load();
    // Page to screen. False (nothing written) when an option is out of its
    // range; problem then holds the prompt.
    bool Save(std::string* problem = nullptr);
    void SelectCurrentLanguage();

    // ---- Records and rows.
    int32_t GetRowCount() const { return static_cast<int32_t>(m_records.size()); }
    CArchivable* GetRecord(int32_t row) const;
    int32_t GetRecordItem(int32_t row) const;
    ListItemValues GetRecordValues(int32_t row) const;
    // "ID", "Label" and the kind's third column.
    std::string GetCellText(int32_t row, int32_t column) const;
    // The columns' widths when the settings keep none, for a list whose
    // rows are listWidth wide; cellWidth is the width a cell needs for a
    // text, its margins included. Each column holds its heading whole, and
    // at least its table width; the ID column every ID of the kind, the
    // others their rows' texts, or when the list cannot hold them all, the
    // texts up to their share of the list. What is left of the list is
    // shared out in the table widths' proportions, so the columns fill it.
    std::vector<int32_t> FitColumnWidths(int32_t listWidth,
                                         const std::function<int32_t(const std::string&)>& cellWidth) const;

    // ---- Selection.
    bool IsSelected(int32_t row) const;
    void SetSelected(int32_t row, bool selected);
    int32_t GetFocusedRow() const { return m_focus; }
    void SetFocusedRow(int32_t row);
    void SelectOnly(int32_t row);
    int32_t GetSelectedCount() const;
    std::vector<int32_t> GetSelectedRows() const;

    // ---- Items of the screen.
    int32_t FindFreeItemNumber() const;
    // False for numbers outside the pool and for shown numbers.
    bool IsItemNumberFree(int32_t item) const;
    bool HasRequiredControls(int32_t item) const;

    // ---- Commands.
    void OnAddItem();
    void OnItemProperties();
    void OnRemoveItems();
    void OnMoveItemUp();
    void OnMoveItemDown();
    void OnSelectAllItems();
    void OnDeselectAllItems();
    void OnCopyItems();
    void OnCutItems();
    void OnPasteItems();
    void OnUndo();
    void OnRedo();

    bool CanAdd() const;
    bool CanRemove() const { return GetSelectedCount() > 0; }
    bool CanEdit() const { return GetSelectedCount() == 1; }
    bool CanMoveUp() const;
    bool CanMoveDown() const;
    bool CanCopy() const { return GetSelectedCount() > 0; }
    bool CanCut() const { return GetSelectedCount() > 0; }
    bool CanPaste() const;
    bool CanSelectAll() const { return GetSelectedCount() != GetRowCount(); }
    bool CanDeselectAll() const { return GetSelectedCount() > 0; }
    bool CanUndoPage() const { return CanUndo(); }
    bool CanRedoPage() const { return CanRedo(); }

    // ---- Page fields (the options of the kind and the instruction texts).
    std::string TopText;
    std::string BottomText;
    int32_t ButtonHeight = 0;  // buttons
    int32_t ButtonWidth = 0;
    int32_t Cols = 0;  // check boxes, radio buttons
    int32_t Distribute = 0;
    std::string ResultVariable;  // radio buttons
    int32_t DefaultSelection = -99;

    // ---- Radio page: the default-selection list ("NONE" first, then one
    // entry per record in item-number order) and its selected entry (-1
    // for none).
    const std::vector<std::pair<std::string, int32_t>>& GetDefaultEntries() const { return m_defaultEntries; }
    int32_t GetDefaultEntryIndex() const;
    void OnDefaultSelectionChanged(int32_t entryIndex);

    void SerializeSnapshot(CArchive& ar) override;
    void ClearBeforeRestore() override;

private:
    Record MakeRecord() const;
    Record RecordFromControls(int32_t item) const;
    void RecordToControls(const CArchivable& record) const;
    void SetRecordItem(CArchivable& record, int32_t item) const;
    void ApplyValues(CArchivable& record, const ListItemValues& values) const;
    std::string LabelMessageId(const CArchivable& record) const;
    bool ReadRecordXml(CArchivable& record, CXmlDocument& doc) const;
    bool WriteRecordXml(const CArchivable& record, CXmlDocument& doc) const;
    ListItemValues AddDialogValues(int32_t item) const;

    // The screen's shown-items order.
    const int32_t* Order() const;
    int32_t OrderCount() const;
    bool ScreenAddItem(int32_t item);
    void ScreenClearItems();
    void ScreenRemoveItem(int32_t item);

    void LoadItemsFromScreen();
    void StoreItemsToScreen();
    void ResetSelection();
    void AddDefaultEntry(int32_t item);
    void RemoveDefaultEntry(int32_t item);
    void RebuildDefaultEntries();
    void RestoreDefaultEntries();
    int32_t ItemOf(const CArchivable& record) const;
    ListItemValues ValuesOf(const CArchivable& record) const;

    const ListPageTable* m_table;
    CKLNScreenBase* m_screen;
    IClipboard* m_clipboard;
    ItemDialog m_dialog;
    int32_t m_primary = -1;
    std::vector<uint8_t> m_secondary;
    std::vector<Record> m_records;
    std::vector<bool> m_selected;
    int32_t m_focus = -1;
    std::vector<std::pair<std::string, int32_t>> m_defaultEntries;
};
