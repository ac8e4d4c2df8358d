/*
 * Draws a visual-style background once into an off-screen bitmap and answers later paints of the
 * same state by copying that bitmap. Draw compares the target with the rectangle the stored
 * bitmaps were made for, empties the slots when it differs, fills the wanted slot if it is empty,
 * and then blits. A result of 0 means that nothing reached the target, and a failed drawing leaves
 * its slot empty, so the next call tries again.
 */
#include "screens/ui/ThemedBackgroundCache.h"

#include "controls/SystemColors.h"
#include "controls/UxThemeLibrary.h"
#include "screens/ui/WxScreenCanvas.h"

#include <wx/dcmemory.h>

namespace {
UxRect ToUx(const QVRect& r) {
    UxRect u;
    u.left = r.left;
    u.top = r.top;
    u.right = r.right;
    u.bottom = r.bottom;
    return u;
}
} // namespace

CThemedBackgroundCache::CThemedBackgroundCache(const std::string& themeClass, CUxThemeLibrary& theme)
    : m_class(themeClass), m_theme(theme) {}

CThemedBackgroundCache::~CThemedBackgroundCache() { Clear(); }

void CThemedBackgroundCache::Clear() {
    for (auto& slot : m_slots) slot.reset();
}

bool CThemedBackgroundCache::HasSlot(int state) const {
    return state >= 0 && state < kSlots && m_slots[static_cast<size_t>(state)] != nullptr;
}

int CThemedBackgroundCache::Draw(wxWindow* window, wxWindow* parent, const QVRect& target, const QVRect& drawRect,
                                 wxDC& dc, int part, int state) {
    if (!(target == m_rect)) {
        Clear();
        m_rect = target;
    }
    if (state < 0 || state >= kSlots || target.Width() <= 0 || target.Height() <= 0) return 0;
    std::unique_ptr<wxBitmap>& slot = m_slots[static_cast<size_t>(state)];
    if (!slot) {
        void* theme = m_theme.OpenThemeData(window, m_class);
        if (!theme) return 0;
        auto bitmap = std::make_unique<wxBitmap>(target.Width(), target.Height(), 24);
        bool ok = bitmap->IsOk();
        if (ok) {
            wxMemoryDC memory(*bitmap);
            CWxScreenCanvas canvas(memory);
            const QVRect local{0, 0, target.Width(), target.Height()};
            canvas.FillRect(local, GetSystemColor(kSysColorButtonFace));
            m_theme.DrawThemeParentBackground(window, &memory, ToUx(local));
            // The bitmap's origin is the target's corner, so drawRect is moved into its
            // coordinates: with a target at 10,20, a drawRect starting at 12,23 is drawn at 2,3. A
            // negative result is a failure.
            ok = m_theme.DrawThemeBackground(theme, parent, &memory, part, state,
                                             ToUx(drawRect.Offset(-target.left, -target.top)), nullptr) >= 0;
            // A bitmap can be selected into only one device context at a time, and the copy below
            // selects it again.
            memory.SelectObject(wxNullBitmap);
        }
        m_theme.CloseThemeData(theme);
        if (!ok) return 0;
        slot = std::move(bitmap);
    }
    wxMemoryDC source(*slot);
    return dc.Blit(target.left, target.top, target.Width(), target.Height(), &source, 0, 0) ? 1 : 0;
}
