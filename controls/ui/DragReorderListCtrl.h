#pragma once
// A report list whose rows the user moves by dragging them with the left
// button (controls/DragReorderModel.h holds the drop rules). The moved row
// keeps its texts, image, data and states; the parent then gets message
// kMsgDragReorder with the insert index and the old index after that
// insertion. While the row is held over the first or last visible row the
// list scrolls one row every 33 ms. A picture of the row follows the
// pointer while it is dragged; Escape or a lost capture ends the drag with
// nothing moved.

#include "controls/DragReorderModel.h"

#include <wx/listctrl.h>
#include <wx/timer.h>

#include <memory>

class CRowDragImage;

inline constexpr uint32_t kMsgDragReorder = 0x400 + 100;

class CDragReorderListCtrl : public wxListCtrl {
public:
    CDragReorderListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);
    ~CDragReorderListCtrl() override;

    bool IsDragging() const { return m_dragging; }
    bool IsScrollTimerRunning(int timerId) const;
    // The picture of the dragged row; null when no drag runs.
    const CRowDragImage* GetDragImage() const { return m_dragImage.get(); }

private:
    wxWindow* RowsWindow() const;
    // The row under a point of the rows window; -1 when none.
    int RowAt(const wxPoint& rowsPoint) const;
    void OnBeginDrag(wxListEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void EndDrag();
    void OnKeyDown(wxKeyEvent& event);
    DropTarget TargetAt(const wxPoint& screen) const;
    void MoveRow(const DragDropResult& r);

    std::unique_ptr<CRowDragImage> m_dragImage;
    bool m_dragging = false;
    int m_source = -1;
    int m_dropIndex = -1;
    wxPoint m_point;  // the last cursor point, in the rows window
    wxTimer m_scrollUp{this, kScrollUpTimer};
    wxTimer m_scrollDown{this, kScrollDownTimer};
};
