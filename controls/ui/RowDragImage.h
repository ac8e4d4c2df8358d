#pragma once
// The picture of a list row being dragged: the row's small icon and its
// first-column text, in a borderless popup that follows the pointer with
// its hot spot under it. A separate window, so the list repaints beneath it
// freely (drawing straight on the screen does not show over other windows
// on GTK 3).

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class wxListCtrl;
class wxPopupWindow;
class wxWindow;

class CRowDragImage {
public:
    // The picture of a row; the popup is made on the first Show.
    CRowDragImage(const wxListCtrl& list, long row, const wxPoint& hotSpot);
    ~CRowDragImage();
    CRowDragImage(const CRowDragImage&) = delete;
    CRowDragImage& operator=(const CRowDragImage&) = delete;

    // Places the picture so that its hot spot is at a screen point.
    void Move(const wxPoint& screen);
    // The popup is made a child of owner on the first Show; pointer events
    // that reach it (the pointer sits on the picture's hot spot) go on to
    // owner's window of mouse events, in that window's coordinates.
    void Show(wxWindow* owner, wxWindow* mouseTarget);
    void Hide();

    bool IsShown() const;
    const wxBitmap& GetBitmap() const { return m_bitmap; }
    // The picture's top-left corner on the screen.
    wxPoint GetScreenPosition() const { return m_position - m_hotSpot; }
    // The popup; null before the first Show.
    wxWindow* GetWindow() const;

private:
    wxBitmap m_bitmap;
    wxPoint m_hotSpot;
    wxPoint m_position;
    wxPopupWindow* m_popup = nullptr;
};
