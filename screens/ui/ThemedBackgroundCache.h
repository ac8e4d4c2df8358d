#pragma once
// Pre-drawn visual-style backgrounds of one theme class, one bitmap per
// state of a part, so that the runtime-look buttons repaint with a single
// copy. The slots are drawn lazily and all cleared when the control's
// rectangle changes. Without visual styles (or without a theme for the
// class) nothing is cached and Draw answers 0: the caller paints the
// classic look.

#include "screens/Geometry.h"

#include <wx/bitmap.h>

#include <array>
#include <memory>
#include <string>

class CUxThemeLibrary;
class wxDC;
class wxWindow;

class CThemedBackgroundCache {
public:
    static constexpr int kSlots = 38;

    // The class name is kept by reference.
    CThemedBackgroundCache(const std::string& themeClass, CUxThemeLibrary& theme);
    ~CThemedBackgroundCache();
    CThemedBackgroundCache(const CThemedBackgroundCache&) = delete;
    CThemedBackgroundCache& operator=(const CThemedBackgroundCache&) = delete;

    // Copies the state's background to the target at the target
    // rectangle's corner; non-zero when it did.
    int Draw(wxWindow* window, wxWindow* parent, const QVRect& target, const QVRect& drawRect, wxDC& dc, int part,
             int state);
    void Clear();
    // The state's slot holds a bitmap (for the owners' tests).
    bool HasSlot(int state) const;

private:
    const std::string& m_class;
    CUxThemeLibrary& m_theme;
    std::array<std::unique_ptr<wxBitmap>, kSlots> m_slots;
    QVRect m_rect;
};
