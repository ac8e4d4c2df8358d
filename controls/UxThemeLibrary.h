#pragma once
// The visual-style calls that the program's own controls use. This platform
// has no visual-style library: the library never loads, so every call gives
// its harmless fallback and the controls draw their classic look.

#include <cstdint>
#include <string>

using HTHEME = void*;
using HRESULT = int32_t;
inline constexpr HRESULT kE_FAIL = static_cast<HRESULT>(0x80004005u);

struct UxRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const UxRect&) const = default;
};

class CUxThemeLibrary {
public:
    CUxThemeLibrary();
    virtual ~CUxThemeLibrary();
    CUxThemeLibrary(const CUxThemeLibrary&) = delete;
    CUxThemeLibrary& operator=(const CUxThemeLibrary&) = delete;

    // window and dc are the caller's window and device context, passed on
    // unchanged to the library.
    HTHEME OpenThemeData(void* window, const std::string& classList);
    HRESULT CloseThemeData(HTHEME theme);
    // With a parent window, the parent's background is drawn first.
    HRESULT DrawThemeBackground(HTHEME theme, void* parentWindow, void* dc, int part, int state,
                                const UxRect& rect, const UxRect* clip);
    HRESULT DrawThemeText(HTHEME theme, void* dc, int part, int state, const std::string& text, int length,
                          uint32_t flags, uint32_t flags2, const UxRect& rect);
    bool IsAppThemed();
    bool IsThemeActive();
    HRESULT GetThemeBackgroundContentRect(HTHEME theme, void* dc, int part, int state, const UxRect& bounds,
                                          UxRect* content);
    HRESULT DrawThemeParentBackground(void* window, void* dc, const UxRect& rect);
    uint32_t GetThemeSysColor(HTHEME theme, int colorIndex);
    // The out colour is written only by the library.
    HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, uint32_t* colour);
    // Frees the library and loads it again; the new handle.
    void* Reload();

    void* GetModule() const { return m_module; }

private:
    static void* Load();
    void* m_module = nullptr;
};

// The program-wide instance.
class CAppUxTheme : public CUxThemeLibrary {};
extern CAppUxTheme g_xpStyle;
