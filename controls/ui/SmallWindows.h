#pragma once
// CUnderlinedStatic: a static text in its own font, underlined (the look of
// a link label). CQXTopBannerPropSheet: a resizable property sheet with a
// white banner across the top of its client area.

#include "controls/ui/QXResizePropSheet.h"

#include <wx/font.h>
#include <wx/stattext.h>

#include <string>

class CUnderlinedStatic : public wxStaticText {
public:
    CUnderlinedStatic(wxWindow* parent, int id, const std::string& label, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = 0);

private:
    wxFont m_font;
};

class CQXTopBannerPropSheet : public CQXResizePropSheet {
public:
    CQXTopBannerPropSheet(const std::string& caption, wxWindow* parent, int selectPage = 0);

    void SetBannerHeight(int height);
    int GetBannerHeight() const { return m_nBannerHeight; }
    // Lays out pages and buttons below the banner.
    void LayoutSheet();
    // What a paint draws, into any context of the client area.
    void PaintBanner(wxDC& dc) const;

private:
    int m_nBannerHeight = 60;
    wxSizerItem* m_spacer = nullptr;
};
