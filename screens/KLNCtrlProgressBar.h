#pragma once
// A progress bar with an optional caption (type 7). When the screen is
// drawn into a device context the control paints the bar itself and hides
// its window.
//
// XML form: the Control element with Style, Min, Max, XPStyleBars.
// Archive form: the base form, version DWORD 1, Style, Min, Max, XPStyleBars.

#include "screens/KLNCtrlBase.h"

class CKLNCtrlProgressBar : public CKLNCtrlBase {
    DECLARE_SERIAL(CKLNCtrlProgressBar)
public:
    CKLNCtrlProgressBar() { Type = kCtrlProgressBar; }
    ~CKLNCtrlProgressBar() override;

    void Serialize(CArchive& ar) override;
    bool ReadXml(CXmlDocument& doc) override;
    bool WriteXml(CXmlDocument& doc, bool withRect) const override;
    bool CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset, QVPoint scrollOffset) override;
    void DestroyControlWindow() override;
    // Nothing without a screen or when not visible; else hides the window
    // and lets the host paint the bar.
    void Draw(void* window, IScreenCanvas* dc, QVPoint offset) override;
    void SetText(const std::string& text) override;

    // The window's 16-bit range: Min in the low word, Max in the high word.
    uint32_t GetWindowRange() const;
    CQXFontObject* EnsureFont(const CKLNScreenBase* screen) { return EnsureFontFrom(screen, kStyleFontControls); }
    CQXFontObject* GetFont(const CKLNScreenBase* screen) { return EnsureFont(screen); }

    int32_t Style = 0;
    int32_t Min = 0;
    int32_t Max = 100;
    int32_t XPStyleBars = 0;
    std::string Caption;
};
