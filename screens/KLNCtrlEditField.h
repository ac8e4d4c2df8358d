#pragma once
// A text input (type 6): single-line, multi-line, password or masked. Its
// text, mask and placeholder are messages: "IDS_CTRL_EDIT_%02d",
// "IDS_CTRL_EDIT_MASK_%.2d" and "IDS_CTRL_EDIT_MASK_PLACE_HOLDER_%.2d".
//
// XML form: the Control element with TextAlign, VertScroll, HorizScroll,
// RTLReadingOrder, Style, Mode, MaskReturnMode, ReadOnly, StartNewRow,
// SizeColumns, Variable. Archive form: the base form, version DWORD 1, the
// ten numbers, Variable.

#include "screens/KLNCtrlBase.h"

class CKLNCtrlEditField : public CKLNCtrlBase {
    DECLARE_SERIAL(CKLNCtrlEditField)
public:
    enum : int32_t { kModePlain = 0, kModePassword = 1, kModeMasked = 2 };

    CKLNCtrlEditField() { Type = kCtrlEditField; }
    ~CKLNCtrlEditField() override;

    void Serialize(CArchive& ar) override;
    bool ReadXml(CXmlDocument& doc) override;
    bool WriteXml(CXmlDocument& doc, bool withRect) const override;
    // As the base, then the window is read-only exactly while disabled.
    void SetEnabled(int32_t enabled) override;
    bool CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset, QVPoint scrollOffset) override;
    void DestroyControlWindow() override;
    void LoadTexts(const MessageStore& store) override;
    void SetText(const std::string& text) override;
    void AddDefaultMessages(CKLNScreenBase* screen) override;
    void RemoveMessages(CKLNScreenBase* screen) override;

    std::string GetMaskMessageId() const;
    std::string GetPlaceHolderMessageId() const;
    // The prompt character of a masked input: the placeholder's first
    // character, a space when it is empty.
    char GetPromptChar() const { return PlaceHolder.empty() ? ' ' : PlaceHolder[0]; }
    CQXFontObject* EnsureFont(const CKLNScreenBase* screen) { return EnsureFontFrom(screen, kStyleFontControls); }
    CQXFontObject* GetFont(const CKLNScreenBase* screen) { return EnsureFont(screen); }
    bool HasWindow() const { return GetControlWindow() != nullptr; }
    void SetFocusAndSelect(int32_t first, int32_t last, bool keepScroll);

    int32_t TextAlign = 0;
    int32_t VertScroll = 1;
    int32_t HorizScroll = 0;
    int32_t RTLReadingOrder = 0;
    int32_t Style = 0;
    int32_t Mode = kModePlain;
    std::string Mask;
    std::string PlaceHolder;
    int32_t MaskReturnMode = 0;
    int32_t ReadOnly = 0;
    int32_t StartNewRow = 1;
    int32_t SizeColumns = 4;
    std::string DisplayText;
    std::string Variable;
    int32_t MaskApplied = 0;
};
