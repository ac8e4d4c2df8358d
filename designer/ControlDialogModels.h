#pragma once
// The data of the custom controls' property dialogs, without their
// windows. A dialog keeps copies of the control's settings, written back
// only by ApplyToControl after OK, and text fields whose contents are
// messages of the screen's message store in one language at a time (texts
// are never stored in controls).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKLNCtrlBase;
class CKLNScreenBase;
class MessageStore;

class CControlDialogModel {
public:
    struct TextField {
        std::string label;      // the field's label, with its mnemonic
        std::string messageId;  // the message the field edits
        bool multiLine = false;
        std::string text;       // what the field holds
    };

    CControlDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen);
    virtual ~CControlDialogModel() = default;
    CControlDialogModel(const CControlDialogModel&) = delete;
    CControlDialogModel& operator=(const CControlDialogModel&) = delete;

    // The control's type display name and " Properties".
    std::string GetTitle() const;
    virtual std::string GetHelpTopic() const = 0;

    // Makes the chosen language current in the screen's message store;
    // false when there is none (texts are then neither loaded nor saved).
    // Without a hook the store's current language is used.
    std::function<bool(MessageStore&)> SelectLanguage;

    // Each field takes its message in the chosen language (the message ID
    // itself when the language lacks it). False when no language.
    bool LoadTexts();
    // Each field's text is stored under its message. False when no language.
    bool SaveTexts();
    // The language list drops down: the texts go into the language still
    // shown. A new language chosen: the fields show it.
    void OnLanguageDropDown() { SaveTexts(); }
    void OnLanguageChanged() { LoadTexts(); }

    // Writes the dialog's copies into the control: exactly the settings the
    // dialog edits, nothing else.
    virtual void ApplyToControl(CKLNCtrlBase& control) const;

    TextField* FindText(const std::string& messageId);
    CKLNCtrlBase& GetControl() const { return m_control; }
    CKLNScreenBase& GetScreen() const { return m_screen; }
    std::vector<TextField> Texts;
    int32_t Visible = 1;
    int32_t Enabled = 1;
    bool HasEnabled = true;  // the static-text dialog has no Enabled box

protected:
    void AddText(const std::string& label, const std::string& messageId, bool multiLine = false);
    // The pattern filled with the control's item number.
    std::string ItemMessageId(const char* pattern) const;

    CKLNCtrlBase& m_control;
    CKLNScreenBase& m_screen;
};

// Push buttons, radio buttons and group boxes: the button text.
class CButtonDialogModel : public CControlDialogModel {
public:
    CButtonDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen);
    std::string GetHelpTopic() const override;
};

class CStaticTextDialogModel : public CControlDialogModel {
public:
    CStaticTextDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen);
    std::string GetHelpTopic() const override { return "CUSTOM_STATIC_TEXT_PROPERTIES"; }
    void ApplyToControl(CKLNCtrlBase& control) const override;
    int32_t IsHeading = 0;
};

class CScrollingTextDialogModel : public CControlDialogModel {
public:
    CScrollingTextDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen);
    std::string GetHelpTopic() const override { return "CUSTOM_SCROLLABLE_TEXT_PROPERTIES"; }
    void ApplyToControl(CKLNCtrlBase& control) const override;
    // "Load from file" enables the path and browse; "Specify now" the text
    // and import.
    bool FileFieldsEnabled() const { return SpecifyType == 0; }
    bool TextFieldsEnabled() const { return SpecifyType != 0; }
    // The file filter of the browse and import pickers for the text type.
    std::string FileFilter() const;
    // Reads a text file into the body text and saves the texts; on failure
    // the message for the user (the text stays as it was).
    std::string ImportFile(const std::string& winPath);
    // A browsed path becomes the file field's text and the texts are saved.
    void SetBrowsedPath(const std::string& winPath);
    TextField& Body() { return Texts[0]; }
    TextField& File() { return Texts[1]; }
    int32_t IsHTML = 0;
    int32_t SpecifyType = 1;
};

class CComboBoxDialogModel : public CControlDialogModel {
public:
    CComboBoxDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen);
    std::string GetHelpTopic() const override { return "CUSTOM_COMBO_BOX_PROPERTIES"; }
    void ApplyToControl(CKLNCtrlBase& control) const override;
    int32_t Sorted = 0;
    int32_t ComboType = 1;
    std::string Variable;
    int32_t Lines = 4;
};

class CEditFieldDialogModel : public CControlDialogModel {
public:
    CEditFieldDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen);
    std::string GetHelpTopic() const override { return "CUSTOM_EDIT_FIELD_PROPERTIES"; }
    void ApplyToControl(CKLNCtrlBase& control) const override;
    // The mask and placeholder fields take input only for the input mask.
    bool MaskFieldsEnabled() const { return Mode == 2; }
    std::string Variable;
    int32_t Mode = 0;
    bool MultiLine = false;
    int32_t TextAlign = 0;
};

class CProgressBarDialogModel : public CControlDialogModel {
public:
    CProgressBarDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen);
    std::string GetHelpTopic() const override { return "CUSTOM_PROGRESS_BAR_PROPERTIES"; }
    void ApplyToControl(CKLNCtrlBase& control) const override;
    int32_t Style = 0;
    int32_t XPStyleBars = 0;
};

class CCheckBoxDialogModel : public CControlDialogModel {
public:
    CCheckBoxDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen);
    std::string GetHelpTopic() const override { return "CUSTOM_CHECK_BOX_PROPERTIES"; }
    void ApplyToControl(CKLNCtrlBase& control) const override;
    int32_t Checked = 0;
    std::string Variable;
};

class CListBoxDialogModel : public CControlDialogModel {
public:
    CListBoxDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen);
    std::string GetHelpTopic() const override { return "CUSTOM_LIST_BOX_PROPERTIES"; }
    void ApplyToControl(CKLNCtrlBase& control) const override;
    int32_t Sorted = 0;
    int32_t MultiSelect = 0;
    int32_t ListType = 0;
};

// The dialog of the control's type; nullptr for a type without one (or a
// control whose object is not of its type's class).
std::unique_ptr<CControlDialogModel> CreateControlDialogModel(CKLNCtrlBase& control, CKLNScreenBase& screen);
