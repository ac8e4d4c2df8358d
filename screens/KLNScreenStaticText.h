#pragma once
// The Static Text screen (type 100): a heading (300) over a body text
// (200). Its forms are the base's.

#include "screens/KLNScreenNavigateBtnsBase.h"

class CKLNScreenStaticText : public CKLNScreenNavigateBtnsBase {
    DECLARE_SERIAL(CKLNScreenStaticText)
public:
    CKLNScreenStaticText();

    void InitNew() override;
    void AddDefaultMessages(CKLNMessageList* list) override;
    // The layout's model step: the body and heading texts from their
    // messages, without mnemonics.
    void LoadLayoutTexts();
    // The navigate layout and the texts; a visible heading takes its
    // wrapped height at the top (at most the area), the body the rest.
    void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t extra) override;
};
