/*
 * Draws a list row once into a bitmap and shows it in a popup that follows the pointer. Move
 * stores the pointer position whether or not the popup exists, and Show creates the popup on first
 * use and places it from that position. Mouse events that land on the popup are passed on to the
 * window running the drag.
 */
#include "controls/ui/RowDragImage.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/popupwin.h>
#include <wx/settings.h>

namespace {

constexpr int kMargin = 2;
constexpr int kIconSize = 16;

wxBitmap MakeRowBitmap(const wxListCtrl& list, long row) {
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
    const bool found = const_cast<wxListCtrl&>(list).GetItem(item);
    // A row that cannot be read gives a small blank picture instead of a failure.
    const wxString text = found ? item.GetText() : wxString();
    wxImageList* images = list.GetImageList(wxIMAGE_LIST_SMALL);
    const bool hasIcon = found && images && item.GetImage() >= 0 && item.GetImage() < images->GetImageCount();

    wxMemoryDC dc;
    dc.SetFont(list.GetFont());
    // A space is measured for an empty text, so the picture keeps a text's height.
    const wxSize extent = dc.GetTextExtent(text.empty() ? wxString(" ") : text);
    const int iconWidth = hasIcon ? kIconSize + kMargin : 0;
    // With an icon and a text of 50 by 15, the width is 2 + 18 + 50 + 2 = 72 and the height 16 + 4
    // = 20.
    const int width = kMargin + iconWidth + extent.x + kMargin;
    const int height = std::max(kIconSize, extent.y) + 2 * kMargin;
    wxBitmap bitmap(width, height);
    dc.SelectObject(bitmap);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    dc.Clear();
    if (hasIcon)
        images->Draw(item.GetImage(), dc, kMargin, (height - kIconSize) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    dc.DrawText(text, kMargin + iconWidth, (height - extent.y) / 2);
    // The bitmap must be out of the DC before others draw it.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

CRowDragImage::CRowDragImage(const wxListCtrl& list, long row, const wxPoint& hotSpot)
    : m_bitmap(MakeRowBitmap(list, row)), m_hotSpot(hotSpot) {}

CRowDragImage::~CRowDragImage() {
    if (m_popup) m_popup->Destroy();
}

void CRowDragImage::Move(const wxPoint& screen) {
    m_position = screen;
    if (m_popup) m_popup->Move(GetScreenPosition());
}

// Both windows count only on the first call; later calls reuse the popup and its handlers. They
// must outlive the popup's use.
void CRowDragImage::Show(wxWindow* owner, wxWindow* mouseTarget) {
    if (!m_popup) {
        m_popup = new wxPopupWindow(owner, wxBORDER_NONE);
        m_popup->SetSize(GetScreenPosition().x, GetScreenPosition().y, m_bitmap.GetWidth(), m_bitmap.GetHeight());
        // The handler holds its own reference to the bitmap, so it does not depend on this object.
        m_popup->Bind(wxEVT_PAINT, [popup = m_popup, bitmap = m_bitmap](wxPaintEvent&) {
            wxPaintDC dc(popup);
            dc.DrawBitmap(bitmap, 0, 0);
        });
        auto forward = [popup = m_popup, mouseTarget](wxMouseEvent& e) {
            wxMouseEvent moved(e);
            // The position goes through screen coordinates, as popup and target have different
            // origins.
            moved.SetPosition(mouseTarget->ScreenToClient(popup->ClientToScreen(e.GetPosition())));
            moved.SetEventObject(mouseTarget);
            mouseTarget->GetEventHandler()->ProcessEvent(moved);
        };
        m_popup->Bind(wxEVT_MOTION, forward);
        m_popup->Bind(wxEVT_LEFT_UP, forward);
    }
    m_popup->Move(GetScreenPosition());
    m_popup->Show();
}

void CRowDragImage::Hide() {
    if (m_popup) m_popup->Hide();
}

bool CRowDragImage::IsShown() const { return m_popup && m_popup->IsShown(); }

wxWindow* CRowDragImage::GetWindow() const { return m_popup; }
