#pragma once
// A virtual report-view list over list rows (controls/ListRows.h): the rows
// carry the objects and the selection, the window shows them and asks for
// every cell's text when it draws it. Before a rule runs on the rows the
// window's selection and focus are read into them (PullSelection); after
// it, the rows are shown again (PushRows).
//
// The list helpers below are the model helpers of controls/ListHelpers.h
// on such a window.

#include "controls/ListHelpers.h"
#include "controls/ListRows.h"

#include <wx/listctrl.h>

#include <functional>
#include <string>
#include <type_traits>

class CObjectListCtrl : public wxListCtrl {
public:
    using TextCallback = std::function<std::string(CArchivable* object, int row, int column)>;

    // rows: null for the window's own rows.
    CObjectListCtrl(wxWindow* parent, wxWindowID id, CListRows* rows = nullptr,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxLC_REPORT);

    CListRows& Rows() { return *m_rows; }
    // The owner's cell texts (for the window's own rows).
    void SetTextCallback(TextCallback callback) { m_textCallback = std::move(callback); }

    // The window's selection and focus into the rows.
    void PullSelection();
    // The rows' count, selection and focus into the window, the row last
    // scrolled into view made visible, and a redraw.
    void PushRows();
    // An edit of the rows between the two: the selection pulled, the edit
    // run on the rows, the rows pushed; gives the edit's result.
    template <class Edit>
    auto EditRows(Edit&& edit) {
        PullSelection();
        if constexpr (std::is_void_v<decltype(edit(Rows()))>) {
            edit(Rows());
            PushRows();
        } else {
            auto result = edit(Rows());
            PushRows();
            return result;
        }
    }

    // The row with the focus; -1 when none.
    long GetFocusedRow() const { return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED); }

    // The window that draws the rows and gets their mouse and key events.
    wxWindow* GetRowsWindow() const;
    // The window of the headings.
    wxWindow* GetHeaderWindow() const;

protected:
    wxString OnGetItemText(long item, long column) const override;
    // The text of a cell; the text callback here.
    virtual std::string GetRowText(int row, int column) const;

private:
    CListRows m_ownRows;
    CListRows* m_rows;
    TextCallback m_textCallback;
    int m_shownEnsured = -1;
};

// ---- The list helpers on a window.
void ListCtrlInsertRow(CObjectListCtrl& list, CArchivable* object, int index);
int ListCtrlRefill(CObjectListCtrl& list, const IObjectList& objects);
int ListCtrlMoveSelectionUp(CObjectListCtrl& list, IObjectList& objects);
int ListCtrlMoveSelectionDown(CObjectListCtrl& list, IObjectList& objects);
int ListCtrlDeleteSelection(CObjectListCtrl& list, IObjectList& objects);
void ListCtrlDeselectAll(CObjectListCtrl& list);
void ListCtrlSelectObject(CObjectListCtrl& list, const CArchivable* object);
