#pragma once
// A report list whose rows the user moves by dragging them with the left
// button (controls/DragReorderModel.h holds the drop rules). The moved row
// keeps its texts, image, data and states; the parent then gets message
// kMsgDragReorder with the insert index and the old index after that
// insertion. While the row is held over the first or last visible row the
// list scrolls one row every 33 ms.

#include "controls/DragReorderModel.h"

#include <wx/listctrl.h>
#include <wx/timer.h>

inline constexpr uint32_t kMsgDragReorder = 0x400 + 100;

class CDragReorderListCtrl : public wxListCtrl {
public:
    CDragReorderListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);
    ~CDragReorderListCtrl() override;

    bool IsDragging() const { return m_dragging; }
    bool IsScrollTimerRunning(int timerId) const;

private:
    wxWindow* RowsWindow() const;
    // The row under a point of the rows window; -1 when none.
    int RowAt(const wxPoint& rowsPoint) const;
    void OnBeginDrag(wxListEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void EndDrag();
    DropTarget TargetAt(const wxPoint& screen) const;
    void MoveRow(const DragDropResult& r);

    bool m_dragging = false;
    int m_source = -1;
    int m_dropIndex = -1;
    wxPoint m_point;  // the last cursor point, in the rows window
    wxTimer m_scrollUp{this, kScrollUpTimer};
    wxTimer m_scrollDown{this, kScrollDownTimer};
};
