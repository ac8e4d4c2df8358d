#pragma once
// Screens with the four standard wizard buttons in the footer (Help at the
// left; Back, Next and Cancel at the right) and the six standard events of
// a wizard page.

#include "screens/KLNScreenBase.h"

// IDs of the standard buttons.
enum : int32_t {
    kIdButtonNext = 100,
    kIdButtonBack = 101,
    kIdButtonCancel = 102,
    kIdButtonHelp = 103,
};

class CKLNScreenNavigateBtnsBase : public CKLNScreenBase {
    DECLARE_SERIAL(CKLNScreenNavigateBtnsBase)
public:
    CKLNScreenNavigateBtnsBase();

    // Base reset, then the buttons Help, Back, Next and Cancel.
    void InitNew() override;
    // A click on Next, Back or Cancel hands its event to the preview and
    // closes the preview window; Help only hands its event on.
    void OnCtrlMessage(CCtrlMessage* message) override;
    // The six navigate events are added when missing; any other is removed.
    void CreateDefaultEvents() override;
    void AddDefaultMessages(CKLNMessageList* list) override;

protected:
    // Appends a standard footer button with its text from the current language.
    void AddStandardButton(int32_t id, const char* messageId, int32_t tabOrder);
    // Hands the named event to the preview (empty argument prefix); true
    // when the screen has it.
    bool RunEventForPreview(const char* eventName);
    // Asks the preview window the screen was laid out in to close.
    void CloseParentWindow();
};

// The message ID of a standard button's text, or nullptr.
const char* StandardButtonMessageId(int32_t id);
