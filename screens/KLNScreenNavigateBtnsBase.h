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
    // The base layout, then the four buttons in the footer, one width for
    // all: their widest text, at least 90 pixels (even in a footer too
    // narrow for four such buttons), else at most a quarter of the footer
    // less the gaps.
    void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t extra) override;
    // The widest of the standard buttons' measured widths; 0 without a
    // window or without any of them.
    int32_t GetStandardButtonWidth(void* parent);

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

// The width a standard button of the screen needs for its text in the
// current language (text width, the borders and 20 pixels); -1 when the
// screen has no such button or nothing could measure it.
int32_t MeasureStandardButton(CKLNScreenBase& screen, void* parent, int32_t id);

// The one width of the footer buttons: the measured width raised to 90,
// else limited to a quarter of the footer's width less 60.
int32_t FooterButtonWidth(const QVRect& footer, int32_t measured);

// Gives a standard button its footer rectangle (no window is moved) and
// its text in the current language; nothing when the screen lacks it.
void PlaceStandardButton(CKLNScreenBase& screen, int32_t id, const QVRect& rect);
