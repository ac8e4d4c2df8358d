#pragma once
// A group-box frame with a caption (type 12). It has no persistent field
// of its own: its archive form is the base form, its XML form the base
// fields.

#include "screens/KLNCtrlBase.h"

class CKLNCtrlGroupBox : public CKLNCtrlBase {
    DECLARE_SERIAL(CKLNCtrlGroupBox)
public:
    CKLNCtrlGroupBox() {
        Type = kCtrlGroupBox;
        Rect = {0, 0, 100, 100};
    }
    ~CKLNCtrlGroupBox() override;

    bool ReadXml(CXmlDocument& doc) override;
    // The base fields only; stays inside the Control element.
    bool ReadXmlLegacy(CXmlDocument& doc) override;
    bool WriteXml(CXmlDocument& doc, bool withRect) const override;
    bool CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset, QVPoint scrollOffset) override;
    void DestroyControlWindow() override;
    bool HandleMnemonic(char) override { return false; }
    void SetText(const std::string& text) override;

    bool HasWindow() const { return GetControlWindow() != nullptr; }
    CQXFontObject* EnsureFont(const CKLNScreenBase* screen) { return EnsureFontFrom(screen, kStyleFontControls); }

    std::string DisplayText;
};
