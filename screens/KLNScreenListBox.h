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
};
