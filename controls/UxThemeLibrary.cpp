/*
 * Answers the visual-style calls with fixed fallbacks. The module handle is null after
 * construction and after Reload, and the drawing calls report failure so that a caller can paint
 * its own look. Only the system colour query gives a real value, taken from GetSystemColor.
 */
#include "controls/UxThemeLibrary.h"

#include "controls/SystemColors.h"

CAppUxTheme g_xpStyle;

// Nothing on this platform provides the library, so the handle stays null
// and each call takes its fallback.
void* CUxThemeLibrary::Load() { return nullptr; }

CUxThemeLibrary::CUxThemeLibrary() : m_module(Load()) {}

CUxThemeLibrary::~CUxThemeLibrary() { m_module = nullptr; }

HTHEME CUxThemeLibrary::OpenThemeData(void*, const std::string&) { return nullptr; }

HRESULT CUxThemeLibrary::CloseThemeData(HTHEME) { return kE_FAIL; }

HRESULT CUxThemeLibrary::DrawThemeBackground(HTHEME, void* parentWindow, void* dc, int, int, const UxRect& rect,
                                             const UxRect*) {
    // The parent's part runs first, but the result is still a failure, so the caller goes on to
    // draw the background itself.
    if (parentWindow) DrawThemeParentBackground(parentWindow, dc, rect);
    return kE_FAIL;
}

HRESULT CUxThemeLibrary::DrawThemeText(HTHEME, void*, int, int, const std::string&, int, uint32_t, uint32_t,
                                       const UxRect&) {
    return kE_FAIL;
}

bool CUxThemeLibrary::IsAppThemed() { return false; }

bool CUxThemeLibrary::IsThemeActive() { return false; }

HRESULT CUxThemeLibrary::GetThemeBackgroundContentRect(HTHEME, void*, int, int, const UxRect&, UxRect*) {
    // The value 1 isn't negative, so a sign test doesn't see a failure as it does with kE_FAIL;
    // content isn't written.
    return 1;
}

HRESULT CUxThemeLibrary::DrawThemeParentBackground(void*, void*, const UxRect&) { return 1; }

uint32_t CUxThemeLibrary::GetThemeSysColor(HTHEME, int colorIndex) { return GetSystemColor(colorIndex); }

HRESULT CUxThemeLibrary::GetThemeColor(HTHEME, int, int, int, uint32_t*) { return kE_FAIL; }

void* CUxThemeLibrary::Reload() {
    m_module = nullptr;
    m_module = Load();
    return m_module;
}
