/*
 * Shows one screen as a thumbnail and keeps earlier renderings for reuse. OnShowScreen finds the
 * entry by serial or renders a new one, and points m_current at it; painting then scales that
 * entry to the window and draws it centred. The list owns the entries and m_current only borrows
 * one, so whatever removes an entry must also reset m_current.
 */
#include "screens/ui/ScreenPreviewCtrl.h"

#include "controls/SystemColors.h"
#include "controls/ui/WxDrawing.h"
#include "screens/KLNScreenBase.h"
#include "screens/ThumbnailGeometry.h"
#include "screens/ui/ScreenImageRenderer.h"
#include "screens/ui/WxScreenCanvas.h"

#include <wx/dcbuffer.h>

namespace {
constexpr uint32_t kResampleCatmullRom = 6;
} // namespace

void CScreenPreviewImage::ScaleTo(int32_t width, int32_t height) {
    if (Serial == 0 || Image.IsEmpty()) return;
    const QVSize want{width, height};
    // Repeated paints at one window size end here and reuse the scaled copy.
    if (want == ScaledFor && !Scaled.IsEmpty()) return;
    if (Scaled.IsEmpty() || static_cast<int32_t>(Scaled.GetWidth()) != width ||
        static_cast<int32_t>(Scaled.GetHeight()) != height) {
        if (width <= 0 || height <= 0) {
            Scaled.Clear();
        } else if (width == Width && height == Height) {
            // At the picture's own size a plain copy does, with no resampling.
            Scaled.CopyFrom(Image);
        } else {
            Scaled.ResizeFrom(Image, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                              kResampleCatmullRom);
        }
    }
    ScaledFor = want;
}

ScreenPreviewCtrl::ScreenPreviewCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE) {
    // wxAutoBufferedPaintDC needs this style, since OnPaint covers the whole client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ScreenPreviewCtrl::OnPaint, this);
}

ScreenPreviewCtrl::~ScreenPreviewCtrl() { ClearCache(); }

void ScreenPreviewCtrl::PostShowScreen(const CKLNScreenBase* screen) {
    // The call is queued on this window, so it is dropped if the window is destroyed first.
    CallAfter([this, screen] { OnShowScreen(screen); });
}

void ScreenPreviewCtrl::OnShowScreen(const CKLNScreenBase* screen) {
    m_current = nullptr;
    if (screen) {
        for (auto& entry : m_cache)
            if (entry->Serial == screen->GetSerial()) m_current = entry.get();
        if (!m_current) {
            auto entry = std::make_unique<CScreenPreviewImage>();
            entry->Serial = screen->GetSerial();
            ++m_renders;
            RenderScreenImage(this, screen, entry->Image);
            // An empty rendering is not cached: the border is shown alone, and the next request
            // for the screen renders it again.
            if (!entry->Image.IsEmpty()) {
                entry->Width = static_cast<int32_t>(entry->Image.GetWidth());
                entry->Height = static_cast<int32_t>(entry->Image.GetHeight());
                m_current = entry.get();
                // Moving the pointer into the list leaves the entry where it is in memory, so
                // m_current stays valid.
                m_cache.push_back(std::move(entry));
            }
        }
    }
    Refresh();
}

// Nothing is repainted here; the old picture stays on the window until the next paint or
// OnShowScreen.
void ScreenPreviewCtrl::ClearCache() {
    m_cache.clear();
    m_current = nullptr;
}

void ScreenPreviewCtrl::RemoveCurrent() {
    if (!m_current) return;
    // The entry is compared by address, so m_current is reset only after the removal.
    m_cache.remove_if([&](const auto& e) { return e.get() == m_current; });
    m_current = nullptr;
    Refresh();
}

int32_t ScreenPreviewCtrl::FitZoomPercent(const QVRect& image, const QVRect& target) {
    return ThumbnailZoomPercent(image, target);
}

void ScreenPreviewCtrl::PaintTo(wxDC& dc, const wxSize& client) {
    const QVRect r{0, 0, client.x, client.y};
    CWxScreenCanvas canvas(dc);
    canvas.FillRect(r, GetSystemColor(kSysColorWindow));
    canvas.Draw3dRect(r, GetSystemColor(kSysColorButtonShadow), GetSystemColor(kSysColorButtonHighlight));
    if (!m_current) return;
    // The placement is worked out at each paint, so a resized window gets a new scaled copy from
    // the full picture, not from the previous copy.
    const ThumbnailPlacement p = PlaceThumbnail({m_current->Width, m_current->Height}, r);
    m_current->ScaleTo(p.scaled.cx, p.scaled.cy);
    if (m_current->Scaled.IsEmpty()) return;
    const wxImage image = ImageObjectToWxImage(m_current->Scaled);
    if (image.IsOk()) dc.DrawBitmap(wxBitmap(image), p.origin.x, p.origin.y);
}

void ScreenPreviewCtrl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc, GetClientSize());
}
