#pragma once
// The report list: a virtual list over a report-list model (its rows, cell
// texts, widths and undo buffer). Pages give it their model, derived for
// their cell texts and reactions; the window owns the model. Every
// operation here reads the window's selection first and shows the rows
// afterwards.

#include "controls/ReportListModel.h"
#include "controls/ui/ObjectListCtrl.h"

#include <memory>

class CReportListCtrl : public CObjectListCtrl {
public:
    CReportListCtrl(wxWindow* parent, wxWindowID id, std::unique_ptr<CReportListModel> model,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    // Writes the column widths the window has now (by inserted index).
    ~CReportListCtrl() override;

    CReportListModel& Model() { return *m_model; }

    // The columns, once: the model's headings with their widths (stored
    // ones when the model names a section). False without headings.
    bool InitColumns();
    void RebuildItems();
    void InsertItemRow(CArchivable* object, int row);
    CArchivable* GetSingleSelection();
    int DeleteSelectedItems();
    bool MoveSelectedItemUp();
    bool MoveSelectedItemDown();
    void DeselectAll();
    void SelectAll();
    int GetInsertIndex();
    // The undo buffer's steps, the rows rebuilt after them.
    bool Undo();
    bool Redo();

protected:
    std::string GetRowText(int row, int column) const override;

private:
    void OnMouseOrKey(wxEvent& event);
    void OnDoubleClick(wxMouseEvent& event);

    std::unique_ptr<CReportListModel> m_model;
    int m_insertedColumns = 0;
};
