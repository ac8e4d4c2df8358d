#pragma once
// The column layout that the check-box and radio-button screens share: the
// top instruction text, the shown items in up to four columns (filled row
// by row or column by column), and the bottom instruction text.

#include "screens/KLNScreenBase.h"

class CKLNCtrlStaticText;

struct ColumnItemLayout {
    CKLNScreenBase* screen = nullptr;
    void* parent = nullptr;
    const int32_t* order = nullptr;  // the shown items' indexes
    int32_t count = 0;               // entries of order (0 to slots)
    int32_t slots = 32;
    int32_t firstId = 0;             // the control ID of item 0
    int32_t cols = 4;                // below 1 is taken as 1
    int32_t distribute = 1;          // 1: rows first
    int32_t topShrinkMargin = 0;     // the top text gives way once the items need more than B - this
    CKLNCtrlStaticText* topText = nullptr;
    CKLNCtrlStaticText* bottomText = nullptr;
};

// The height the shown items need: rows of one line (at least 10 pixels)
// plus 7, in the font of the first shown item; 0 without items, window or
// first item.
int32_t ColumnItemsHeight(const ColumnItemLayout& layout);

// Places the texts and items. An item that ends below the control area, or
// that the placement stops before, is hidden, and then the bottom text too;
// nothing is shown again.
void LayOutColumnItems(const ColumnItemLayout& layout);
