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
    // The progress layout, then the top text at the top of the control
    // area, the bottom text at its bottom and the scrolling text between,
    // keeping at least half the area's height.
    void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t extra) override;
    // Takes pixels from the taller of the two rectangles (from both when
    // equal) until their heights together are within the limit, or both
    // are empty.
    static void ShrinkToFit(QVRect& top, QVRect& bottom, int32_t limit);
};
