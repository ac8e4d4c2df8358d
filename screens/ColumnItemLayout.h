#pragma once
// The column layout that the check-box and radio-button screens share: the
// top instruction text, the shown items in up to four columns (filled row
// by row or column by column), and the bottom instruction text.

#include "screens/KLNScreenBase.h"
#include "screens/ScreenItemList.h"

#include <functional>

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

// The layout of a screen with a shown-items list, Cols and Distribute,
// its item i being the control firstId + i (no texts set).
template <class Screen>
ColumnItemLayout ScreenColumns(Screen& s, void* parent, int32_t firstId, int32_t topShrinkMargin) {
    ColumnItemLayout l;
    l.screen = &s;
    l.parent = parent;
    l.order = s.ItemOrder.data();
    l.count = ItemListCount(s.ItemCount, Screen::kSlots);
    l.slots = Screen::kSlots;
    l.firstId = firstId;
    l.cols = s.Cols;
    l.distribute = s.Distribute;
    l.topShrinkMargin = topShrinkMargin;
    return l;
}

// The column screens' own part of LayoutScreen, on a layout window: the
// top text 203 (none: stop), showItem for each shown index below slots in
// display order (it sets the item's text and tab order), the bottom text
// 204 (none: stop), the two texts' messages, cols above 4 cut to 4, then
// LayOutColumnItems.
void LayOutColumnScreen(ColumnItemLayout layout, int32_t& cols, const std::function<void(int32_t item)>& showItem);

// The height the shown items need: rows of one line (at least 10 pixels)
// plus 7, in the font of the first shown item; 0 without items, window or
// first item.
int32_t ColumnItemsHeight(const ColumnItemLayout& layout);

// Places the texts and items. An item that ends below the control area, or
// that the placement stops before, is hidden, and then the bottom text too;
// nothing is shown again.
void LayOutColumnItems(const ColumnItemLayout& layout);
