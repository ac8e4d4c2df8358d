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
};
