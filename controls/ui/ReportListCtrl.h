#pragma once
// The report list: a virtual list over a report-list model (its rows, cell
// texts, widths and undo buffer). Pages give it their model, derived for
// their cell texts and reactions; the window owns the model. Every
// operation here reads the window's selection first and shows the rows
// afterwards.
//
// The user reorders the columns by dragging a heading; every column keeps
// its inserted index for its cells, its heading and its stored width, and
// the order is not stored. The selection stays highlighted while the list
// has no focus (the generic list draws it so), and a single click on a row
// sends the list's item-activate event to the owner; the double-click hook
// stays with the double click.

#include "controls/ColumnOrder.h"
#include "controls/ReportListModel.h"
#include "controls/ui/ObjectListCtrl.h"

#include <wx/timer.h>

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

    // Column order, as the user dragged it, with the list's meaning: the
    // inserted indexes in the order shown. The list's other column calls
    // (widths, headings) address the places shown.
    int GetColumnOrder(int inserted) const override { return m_order.PlaceOf(inserted); }
    int GetColumnIndexFromOrder(int place) const override { return m_order.InsertedAt(place); }
    wxArrayInt GetColumnsOrder() const override;
    // False (nothing changed) unless a permutation of the columns.
    bool SetColumnsOrder(const wxArrayInt& order) override;
    // The width in pixels of a column by its inserted index.
    int GetInsertedColumnWidth(int inserted) const;
    bool IsDraggingHeading() const { return m_headDragging; }
    // While a heading is dragged, a line marks the border where it would
    // go: its x in the header window; -1 without a marker. Esc cancels
    // the drag.
    int GetDropMarkerX() const;

protected:
    std::string GetRowText(int row, int column) const override;

private:
    void OnMouseOrKey(wxEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnActivated(wxListEvent& event);
    // Heading drags.
    std::vector<int> PlaceWidths() const;
    // A header window x as a place in the unscrolled header.
    int HeaderX(int headerX) const;
    void OnHeaderLeftDown(wxMouseEvent& event);
    void OnHeaderMotion(wxMouseEvent& event);
    void OnHeaderLeftUp(wxMouseEvent& event);
    void EndHeadingDrag();
    // The marker on the border nearest a header window x.
    void ShowDropMarker(int headerX);
    void OnDragPoll(wxTimerEvent& event);
    bool ApplyColumnsOrder(const std::vector<int>& order);

    std::unique_ptr<CReportListModel> m_model;
    int m_insertedColumns = 0;
    CColumnOrder m_order;
    int m_headPress = -1;  // the place pressed in the header; -1 none
    wxPoint m_headPressPoint;
    bool m_headDragging = false;
    wxWindow* m_dropMarker = nullptr;  // a child of the header
    int m_dropMarkerX = -1;
    int m_dragPointerX = 0;  // the header x the marker was last put for
    wxTimer m_dragPoll;
    long m_activatedRow = -1;  // the row the last click landed on
    wxLongLong m_activatedAt = 0;
    bool m_sendingActivate = false;
    bool m_inDoubleClick = false;
};
