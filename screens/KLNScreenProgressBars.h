#pragma once
// The Progress Bars screen (type 130): a top instruction text and two groups
// of two labels and a progress bar (900, 901).
//
// Archive form: the progress form, then version DWORD 1.

#include "screens/KLNProgressScreenBase.h"

#include <array>

class CKLNScreenProgressBars : public CKLNProgressScreenBase {
    DECLARE_SERIAL(CKLNScreenProgressBars)
public:
    CKLNScreenProgressBars();
    ~CKLNScreenProgressBars() override;

    void Serialize(CArchive& ar) override;
    void InitNew() override;
    void AddDefaultMessages(CKLNMessageList* list) override;
    // The progress layout, then the top text, the labels and the bars
    // stacked from the top of the control area; when they do not fit, the
    // gaps shrink, and then the stack is built up from the bottom. Controls
    // starting below the area are hidden (never shown again here).
    void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t extra) override;
    // Rounds of every gap above 5 losing a pixel, until the gaps and the
    // heights fit into the available height or no gap is above 5; true
    // when they fit.
    static bool ShrinkGapsToFit(std::array<int32_t, 6>& gaps, int32_t heights, int32_t available);
};
