#pragma once
// The Progress Bars screen (type 130): a top instruction text and two groups
// of two labels and a progress bar (900, 901).
//
// Archive form: the progress form, then version DWORD 1.

#include "screens/KLNProgressScreenBase.h"

class CKLNScreenProgressBars : public CKLNProgressScreenBase {
    DECLARE_SERIAL(CKLNScreenProgressBars)
public:
    CKLNScreenProgressBars();
    ~CKLNScreenProgressBars() override;

    void Serialize(CArchive& ar) override;
    void InitNew() override;
    void AddDefaultMessages(CKLNMessageList* list) override;
};
