#pragma once
// The Scrolling Text screen (type 105): one scrolling text (400), typed
// into a message or read from the file another message names. Its forms
// are the base's.

#include "screens/KLNScreenNavigateBtnsBase.h"

class CKLNScreenScrollingText : public CKLNScreenNavigateBtnsBase {
    DECLARE_SERIAL(CKLNScreenScrollingText)
public:
    CKLNScreenScrollingText();

    void InitNew() override;
    void AddDefaultMessages(CKLNMessageList* list) override;
    // The layout's model step: the body's text from its message; with
    // SpecifyType 0 its file from the file message, read with the session
    // variables expanded (or the error text) and shown.
    void LoadLayoutTexts();
    // The navigate layout and the texts; the body fills the control area.
    void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t extra) override;
};
