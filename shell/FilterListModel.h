#pragma once
// The Filters page without its window: rows over the user's filter list
// (the list itself, edited in place), the cells by column name, the
// buttons' states, adding, editing and removing filters. CFilterListEdit
// is the Filters Manager's bracket around the page: the list is saved
// before it runs, saved again on OK and read back on Cancel.

#include "controls/ObjectListAdapter.h"
#include "controls/ReportListModel.h"
#include "project/FilterList.h"

#include <functional>
#include <string>
#include <vector>

class CFilterListModel : public CReportListModel {
public:
    static constexpr const char* kProfileSection = "FiltersListCtrl";

    // list may be null: no rows and nothing to edit.
    explicit CFilterListModel(CFilterList* list);

    std::string GetItemText(CArchivable* object, int column, const std::string& heading) override;
    void OnListChanged() override;
    void OnItemDoubleClicked(int row, CArchivable* object) override;
    // What the window does on the two (tells its parent).
    std::function<void()> onListChanged;
    std::function<void(int, CArchivable*)> onItemDoubleClicked;

    CFilterList* GetList() const { return m_list; }
    CKLNFilesFilter* FilterAt(int row) const;

    struct Buttons {
        bool add = true, remove = false, edit = false;
        bool operator==(const Buttons&) const = default;
    };
    // Add always; Edit with exactly one selected row; Remove with one or
    // more.
    Buttons GetButtons() const;

    // Appends the filter to the list and its row at the end; the new row.
    // -1 without a list.
    int AddFilter(const CKLNFilesFilter& values);
    // The one selected filter; nullptr with none or several.
    CKLNFilesFilter* GetEditTarget() const;
    // The focused row among the selected ones, else the first selected;
    // -1 with none.
    int GetEditRow() const;

private:
    CFilterList* m_list;
    std::vector<std::unique_ptr<CKLNFilesFilter>> m_none;
    CObjectListAdapter<CKLNFilesFilter> m_adapter;
};

class CFilterListEdit {
public:
    // Saves the list to its own file (fallbackFile when it has none, as when
    // neither filter file could be read at start) and keeps a copy.
    CFilterListEdit(CFilterList& list, const std::string& fallbackFile);
    // OK: saves the list again; false when it could not be written.
    bool Commit();
    // Cancel: reads the list back from its file; when the first save
    // failed or the file cannot be read, the copy taken at the start comes
    // back.
    void Cancel();

private:
    CFilterList& m_list;
    std::vector<CKLNFilesFilter> m_copy;
    bool m_saved = false;
};
