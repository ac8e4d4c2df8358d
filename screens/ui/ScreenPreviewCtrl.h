#pragma once
// The thumbnail of one screen: the screen rendered once into a picture,
// scaled down to fit inside a sunken border and centred. Every rendered
// screen stays in a cache keyed by the screen object's serial (never its
// address, which a new screen may take after Undo), so switching between
// screens is cheap; owners clear the cache when screens may have changed
// and remove the current entry after an edit.

#include "core/ImageObject.h"
#include "screens/Geometry.h"

#include <wx/window.h>

#include <cstdint>
#include <list>
#include <memory>

class CKLNScreenBase;

// One cached thumbnail.
class CScreenPreviewImage {
public:
    virtual ~CScreenPreviewImage() = default;
    // Makes the scaled copy of that size, unless the last one is.
    void ScaleTo(int32_t width, int32_t height);

    uint64_t Serial = 0;
    CImageObject Image;
    int32_t Width = 0;
    int32_t Height = 0;
    CImageObject Scaled;
    QVSize ScaledFor;
};

class ScreenPreviewCtrl : public wxWindow {
public:
    ScreenPreviewCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);
    ~ScreenPreviewCtrl() override;

    // Shows the screen once the events now waiting are handled (null: the
    // border only). The screen must live until then.
    void PostShowScreen(const CKLNScreenBase* screen);
    // Shows it now: the cached picture, or a fresh rendering.
    void OnShowScreen(const CKLNScreenBase* screen);
    void ClearCache();
    void RemoveCurrent();
    static int32_t FitZoomPercent(const QVRect& image, const QVRect& target);

    // For the owners' tests: the entries cached, renderings made, and the
    // entry shown (null for none).
    size_t CacheSize() const { return m_cache.size(); }
    int RenderCount() const { return m_renders; }
    const CScreenPreviewImage* Current() const { return m_current; }
    // Paints a client area of that size as the window shows it.
    void PaintTo(wxDC& dc, const wxSize& client);

private:
    void OnPaint(wxPaintEvent& event);

    std::list<std::unique_ptr<CScreenPreviewImage>> m_cache;
    CScreenPreviewImage* m_current = nullptr;
    int m_renders = 0;
};
