#pragma once
// A check box with a label (type 10).
//
// XML form: the Control element with Checked and Variable. Archive form:
// the base form, version DWORD 1, Checked, Variable. The label is a message.

#include "screens/KLNCtrlBase.h"

class CKLNCtrlCheckBox : public CKLNCtrlBase {
    DECLARE_SERIAL(CKLNCtrlCheckBox)
public:
    CKLNCtrlCheckBox() { Type = kCtrlCheckBox; }
    ~CKLNCtrlCheckBox() override;

    void Serialize(CArchive& ar) override;
    bool ReadXml(CXmlDocument& doc) override;
    bool WriteXml(CXmlDocument& doc, bool withRect) const override;
    bool CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset, QVPoint scrollOffset) override;
    void DestroyControlWindow() override;
    bool HandleMnemonic(char key) override;
    void SetText(const std::string& text) override;
    // The base messages; then a Variable "check%.2d" of the item number
    // when the control has none.
    void AddDefaultMessages(CKLNScreenBase* screen) override;

    // Nothing when the state is already the flag; else stores it and sets
    // the window's check state.
    void SetChecked(int32_t checked);
    CQXFontObject* EnsureFont(const CKLNScreenBase* screen) { return EnsureFontFrom(screen, kStyleFontControls); }
    CQXFontObject* GetFont(const CKLNScreenBase* screen) { return EnsureFont(screen); }

    std::string Label;
    int32_t Checked = 0;
    std::string Variable;
};
