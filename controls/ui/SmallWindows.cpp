/*
 * Implements an underlined label and a property sheet with a white strip above its pages. The
 * sheet reserves the strip with a spacer at the top of its sizer and paints the same height by
 * hand, so one height field drives both.
 */
#include "controls/ui/SmallWindows.h"

#include "controls/ui/UiHelpers.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

CUnderlinedStatic::CUnderlinedStatic(wxWindow* parent, int id, const std::string& label, const wxPoint& pos,
                                     const wxSize& size, long style)
    : wxStaticText(parent, id, ToWx(label), pos, size, style) {
    m_font = GetFont();
    m_font.SetUnderlined(true);
    SetFont(m_font);
    Refresh();
}

CQXTopBannerPropSheet::CQXTopBannerPropSheet(const std::string& caption, wxWindow* parent, int selectPage)
    : CQXResizePropSheet(caption, parent, selectPage) {
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        PaintBanner(dc);
    });
}

void CQXTopBannerPropSheet::SetBannerHeight(int height) {
    m_nBannerHeight = height;
    // Before the first LayoutSheet there is no spacer, so only the field changes and LayoutSheet
    // picks the height up later.
    if (m_spacer) {
        m_spacer->AssignSpacer(0, std::max(0, height));
        Layout();
    }
    Refresh(true);
}

void CQXTopBannerPropSheet::LayoutSheet() {
    CQXResizePropSheet::LayoutSheet();
    // Room for the banner above the pages.
    if (wxSizer* sizer = GetSizer(); sizer && !m_spacer) {
        // The null test on m_spacer lets this run once; repeated layouts would otherwise stack a
        // new gap each time.
        m_spacer = sizer->Insert(0, 0, std::max(0, m_nBannerHeight));
        sizer->SetSizeHints(this);
        Layout();
    }
}

void CQXTopBannerPropSheet::PaintBanner(wxDC& dc) const {
    if (m_nBannerHeight <= 0) return;
    const wxSize client = GetClientSize();
    dc.SetBrush(*wxWHITE_BRUSH);
    // White pen and brush: the fill covers the outline's pixels exactly.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, client.x, m_nBannerHeight);
}
