#pragma once
// The model of the report list: rows over the owner's object list, the
// column headings and widths (kept in the settings store), the cell rule,
// deletion, moves and selection, and an undo buffer whose snapshot is the
// object list in its archive form. The window asks GetCellText for every
// cell it draws and forwards clicks, keys and its destruction.
//
// The owner keeps the object list; the model deletes objects only on row
// deletion and snapshot restore.
#include "controls/ListRows.h"
#include "controls/ObjectListAdapter.h"
#include "controls/SnapshotUndoBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

class CSettingsStore;

class CReportListModel : public CSnapshotUndoBuffer {
public:
    static constexpr int kDefaultColumnWidth = 100;
    static constexpr size_t kMaxCellText = 255;

    CReportListModel();
    ~CReportListModel() override;

    // The undo buffer.
    void SerializeSnapshot(CArchive& ar) override;
    void ClearBeforeRestore() override;
    void Serialize(CArchive& ar) { SerializeSnapshot(ar); }

    // Set up once: true when done or already done, false without headings.
    virtual bool InitColumns();
    // The text of a cell; empty here, pages supply theirs.
    virtual std::string GetItemText(CArchivable* object, int column, const std::string& heading);
    // After clicks, double clicks and keys; nothing here.
    virtual void OnListChanged();
    // Double click on the single selected row; nothing here.
    virtual void OnItemDoubleClicked(int row, CArchivable* object);

    // The text shown for a row and column (the cell rule); empty for a row
    // without an object.
    std::string GetCellText(int row, int column);
    // CR LF pairs become one blank; above 255 characters, the first 252 and
    // "...".
    static std::string FormatCellText(std::string text);

    void RebuildItems();
    void InsertItemRow(CArchivable* object, int row);
    CArchivable* GetSingleSelection() const;
    CArchivable* DeleteItemObject(CArchivable* object);
    int DeleteSelectedItems();
    bool MoveSelectedItemUp();
    bool MoveSelectedItemDown();
    void DeselectAll();
    void SelectAll();
    // The focused and selected row, else the row count.
    int GetInsertIndex() const;

    // Window events.
    void OnLeftDoubleClick();
    void OnClickOrKey() { OnListChanged(); }
    // At window destruction: the widths the columns have now, by inserted
    // index; written under the profile section with each heading as key.
    void SaveColumnWidths(const std::vector<int32_t>& currentWidths);

    // The settings store used for widths (the process's store unless set).
    void SetSettingsStore(CSettingsStore* store) { m_store = store; }

    IObjectList* ItemList = nullptr;           // the owner's list
    std::vector<std::string> ColumnNames;      // headings, set before InitColumns
    std::string ProfileSection;                // empty: widths neither read nor written
    std::vector<int32_t> ColumnWidths;         // below 1: 100

    int32_t GetColumnCount() const { return m_columnCount; }
    bool AreColumnsInitialised() const { return m_columnsInitialised; }
    // The widths the columns were inserted with.
    const std::vector<int32_t>& GetInsertedWidths() const { return m_insertedWidths; }
    CListRows& Rows() { return m_rows; }
    const CListRows& Rows() const { return m_rows; }

private:
    CSettingsStore& Store() const;

    CListRows m_rows;
    std::vector<int32_t> m_insertedWidths;
    int32_t m_columnCount = 0;
    bool m_columnsInitialised = false;
    CSettingsStore* m_store = nullptr;
};
