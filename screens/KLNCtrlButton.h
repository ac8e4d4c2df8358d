#pragma once
// A push button (type 1): the standard navigation buttons, the item
// buttons of the Buttons screen and free buttons on custom screens.
//
// XML form: the Control element with FTButton. Archive form: the base form,
// version DWORD 1, FTButton. The caption is a message.

#include "screens/KLNCtrlBase.h"

class CKLNCtrlButton : public CKLNCtrlBase {
    DECLARE_SERIAL(CKLNCtrlButton)
public:
    CKLNCtrlButton() { Type = kCtrlButton; }
    ~CKLNCtrlButton() override;

    void Serialize(CArchive& ar) override;
    bool ReadXml(CXmlDocument& doc) override;
    bool WriteXml(CXmlDocument& doc, bool withRect) const override;
    bool CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset, QVPoint scrollOffset) override;
    void DestroyControlWindow() override;
    bool HandleMnemonic(char key) override;
    void SetText(const std::string& text) override;
    // A footer button sits at Rect itself, whatever the offsets.
    QVRect GetWindowRect(QVPoint scrollOffset) const override;

    CQXFontObject* EnsureFont(const CKLNScreenBase* screen) { return EnsureFontFrom(screen, kStyleFontControls); }
    CQXFontObject* GetFont(const CKLNScreenBase* screen) { return EnsureFont(screen); }
    bool HasWindow() const { return GetControlWindow() != nullptr; }
    // The Next button of the navigation screens is the default button.
    bool IsDefaultButton() const { return ID == 100; }

    int32_t FTButton = 0;
    std::string Caption;
};

// The mnemonic rule of the push button, check box and radio button: a
// click posted to the window when its text marks the key.
bool HandleWindowMnemonic(CKLNCtrlBase& control, CPreviewWindow* window, char key);
