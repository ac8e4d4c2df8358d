#pragma once
// A text drawn straight into the screen (type 2), word-wrapped, optionally
// a heading. It has no window; its mnemonic moves the focus to the next
// visible control.
//
// XML form: the Control element with IsHeading. Archive form: the base
// form, version DWORD 1, IsHeading.

#include "screens/KLNCtrlBase.h"

class CKLNCtrlStaticText : public CKLNCtrlBase {
    DECLARE_SERIAL(CKLNCtrlStaticText)
public:
    CKLNCtrlStaticText() { Type = kCtrlStaticText; }
    ~CKLNCtrlStaticText() override;

    void Serialize(CArchive& ar) override;
    bool ReadXml(CXmlDocument& doc) override;
    bool WriteXml(CXmlDocument& doc, bool withRect) const override;
    // As the base, then the text's rectangle is redrawn.
    void SetVisible(int32_t visible) override;
    void SetEnabled(int32_t enabled) override;
    // Makes the font and remembers the window drawn into; no window.
    bool CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset, QVPoint scrollOffset) override;
    void DestroyControlWindow() override;
    void Draw(void* window, IScreenCanvas* dc, QVPoint offset) override;
    // Gives the focus to the first visible control after this one.
    bool HandleMnemonic(char key) override;
    void SetText(const std::string& text) override { DisplayText = text; }

    // Style font 2 (heading) or 3 with custom fonts; else the default GUI
    // font, bold at 14 points for a heading.
    CQXFontObject* EnsureFont(const CKLNScreenBase* screen);
    CQXFontObject* GetFont(const CKLNScreenBase* screen) { return EnsureFont(screen); }
    // Paints the text into the canvas at its display rectangle for the
    // offset, in its font and colour, with a transparent background; the
    // canvas's font, colour and mode are restored after. The preview host's
    // DrawControl calls it.
    void PaintText(IScreenCanvas& dc, QVPoint offset);
    // The text drawing flags (word break, tabs, right-to-left, no prefix).
    uint32_t GetDrawFlags() const;
    // The colour the text is drawn in.
    uint32_t GetTextColor() const;

    int32_t IsHeading = 0;
    std::string DisplayText;
    int32_t UsePrefix = 1;
    void* ParentWindow = nullptr;

private:
    void InvalidateText();
};
