#pragma once
// The Scrolling Text Progress screen (type 155): a read-only scrolling text
// (400) between a top (203) and a bottom (204) instruction text.
//
// Archive form: the progress form, then version DWORD 1.

#include "screens/KLNProgressScreenBase.h"

class CKLNScreenScrollingTextProgress : public CKLNProgressScreenBase {
    DECLARE_SERIAL(CKLNScreenScrollingTextProgress)
public:
    CKLNScreenScrollingTextProgress();
    ~CKLNScreenScrollingTextProgress() override;

    void Serialize(CArchive& ar) override;
    void InitNew() override;
    void AddDefaultMessages(CKLNMessageList* list) override;
};
