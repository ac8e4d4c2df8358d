#pragma once
// The List Box screen (type 160): a top instruction text, one list box
// (1400) and a bottom instruction text. Its forms are the base's.

#include "screens/KLNScreenNavigateBtnsBase.h"

class CKLNScreenListBox : public CKLNScreenNavigateBtnsBase {
    DECLARE_SERIAL(CKLNScreenListBox)
public:
    CKLNScreenListBox();

    void InitNew() override;
    void AddDefaultMessages(CKLNMessageList* list) override;
    // The navigate layout, then the top text, the list box and the bottom
    // text; the texts give way so that the list keeps half the area.
    void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t extra) override;
};
