#pragma once
// One radio button of a group (type 5); the group is given by the IDs of
// its first and last button.
//
// XML form: the Control element with Group, StartID, EndID. Archive form:
// the base form, version DWORD 1, Group, StartID, EndID. Neither the label
// (a message) nor the checked state is stored.

#include "screens/KLNCtrlBase.h"

class CKLNCtrlRadioButton : public CKLNCtrlBase {
    DECLARE_SERIAL(CKLNCtrlRadioButton)
public:
    CKLNCtrlRadioButton() { Type = kCtrlRadioButton; }
    ~CKLNCtrlRadioButton() override;

    void Serialize(CArchive& ar) override;
    bool ReadXml(CXmlDocument& doc) override;
    bool WriteXml(CXmlDocument& doc, bool withRect) const override;
    bool CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset, QVPoint scrollOffset) override;
    void DestroyControlWindow() override;
    bool HandleMnemonic(char key) override;
    void SetText(const std::string& text) override;

    // The checked state, first taken from the window when it exists.
    int32_t GetChecked();
    // Stores the state and checks the window within its group (or clears
    // it); a checked button tells the screen's preview variable its ID.
    void SetChecked(int32_t checked);
    CQXFontObject* EnsureFont(const CKLNScreenBase* screen) { return EnsureFontFrom(screen, kStyleFontControls); }
    CQXFontObject* GetFont(const CKLNScreenBase* screen) { return EnsureFont(screen); }

    int32_t Group = 0;
    int32_t StartID = 0;
    int32_t EndID = 0;
    std::string Label;
    int32_t CheckedState = 0;
};
