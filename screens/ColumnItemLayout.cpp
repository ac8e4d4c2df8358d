/*
 * Arranges a screen's items in columns between a top and a bottom instruction text.
 * LayOutColumnScreen gets the texts and items ready, then passes its completed copy of the layout
 * to LayOutColumnItems. That function measures first, plans a rectangle for each item, and only
 * then writes to the controls. ColumnItemsHeight gives it the space wanted, which decides how far
 * the top text must yield.
 */
#include "screens/ColumnItemLayout.h"

#include "screens/KLNCtrlStaticText.h"
#include "screens/ScreenItemList.h"

#include <algorithm>
#include <vector>

namespace {

bool ValidIndex(const ColumnItemLayout& l, int32_t i) { return i >= 0 && i < l.slots; }

// One line of the item's text ("||") in its font, at least 10 pixels.
int32_t ItemLineHeight(const ColumnItemLayout& l, CKLNCtrlBase* item) {
    const int32_t h = WrappedTextHeight(l.parent, ScreenControlFont(item, l.screen), l.screen->ControlArea, "||");
    return std::max(h, 10);
}

} // namespace

// The layout comes by value so that the texts and the cut column count can be filled in here; cols
// is a reference, so the caller's own value is cut too.
void LayOutColumnScreen(ColumnItemLayout l, int32_t& cols, const std::function<void(int32_t item)>& showItem) {
    CKLNScreenBase& s = *l.screen;
    auto* topText = FindScreenControl<CKLNCtrlStaticText>(s, 203);
    if (!topText) return;
    topText->UsePrefix = 0;
    for (int32_t p = 0; p < l.count; ++p)
        if (ValidIndex(l, l.order[p])) showItem(l.order[p]);
    auto* bottomText = FindScreenControl<CKLNCtrlStaticText>(s, 204);
    if (!bottomText) return;
    bottomText->UsePrefix = 0;
    ShowInstructionTexts(s, *topText, *bottomText);
    if (cols > 4) cols = 4;
    l.cols = cols;
    l.topText = topText;
    l.bottomText = bottomText;
    LayOutColumnItems(l);
}

int32_t ColumnItemsHeight(const ColumnItemLayout& l) {
    if (l.count <= 0 || !CKLNScreenBase::IsLayoutWindow(l.parent)) return 0;
    const int32_t cols = std::max(1, l.cols);
    if (!ValidIndex(l, l.order[0])) return 0;
    CKLNCtrlBase* first = l.screen->FindControlById(l.firstId + l.order[0]);
    if (!first) return 0;
    // Rounds up so that a part-filled row counts: 5 items in 2 columns need 3 rows.
    const int32_t rows = (l.count + cols - 1) / cols;
    return ClampLayoutCoordinate((int64_t{ItemLineHeight(l, first)} + 7) * rows);
}

void LayOutColumnItems(const ColumnItemLayout& l) {
    const QVRect a = l.screen->ControlArea;
    const int32_t L = a.left, T = a.top, R = a.right, B = a.bottom;
    const int32_t cols = std::max(1, l.cols);
    // Takes the 5-pixel gaps between columns off the width first: 400 pixels in 4 columns give 385
    // / 4 = 96.
    const int32_t w = (R - L - 5 * cols + 5) / cols;
    auto colLeft = [&](int32_t c) { return ClampLayoutCoordinate(int64_t{L} + int64_t{c} * (int64_t{w} + 5)); };

    const int32_t hTop = WrappedTextHeight(l.parent, l.topText->GetFont(l.screen), a, l.topText->DisplayText);
    const int32_t hBottom = WrappedTextHeight(l.parent, l.bottomText->GetFont(l.screen), a, l.bottomText->DisplayText);
    const int32_t hItems = ColumnItemsHeight(l);
    int32_t yTop = T + hTop;
    // The 10 is the gap kept above the first item. With T 0, B 200, hTop 80, hItems 140 and no
    // margin, 80 is beyond 60, so the top text ends at 50 and the items at 200.
    if (yTop > B - hItems - l.topShrinkMargin) yTop = std::max(T, B - hItems - 10);
    // Room for the bottom text is kept only when the items fit above it; otherwise they may run
    // down to B.
    const int32_t yMax = (B - hBottom - yTop - 10 > hItems) ? B - hBottom : B;

    struct Placed {
        CKLNCtrlBase* control;
        QVRect rect;
    };
    std::vector<Placed> placed;
    std::vector<CKLNCtrlBase*> skipped;  // items the placement stopped before
    const int32_t y0 = yTop + 10;
    int32_t y = y0, c = 0;
    bool stopped = false;
    for (int32_t p = 0; p < l.count; ++p) {
        const int32_t i = l.order[p];
        CKLNCtrlBase* item = ValidIndex(l, i) ? l.screen->FindControlById(l.firstId + i) : nullptr;
        if (!item) continue;
        // Once set, this stays set, so no later item is placed after a skipped one.
        if (!stopped) stopped = l.distribute == 1 ? y >= yMax : c >= cols;
        if (stopped) {
            skipped.push_back(item);
            continue;
        }
        const int32_t h = ItemLineHeight(l, item);
        // The last column runs to R and so takes up the pixels lost in the division.
        QVRect r{colLeft(c), y + 5, c < cols - 1 ? colLeft(c + 1) - 5 : R, ClampLayoutCoordinate(int64_t{y} + 7 + h)};
        placed.push_back({item, r});
        if (l.distribute == 1) {
            if (++c == cols) {
                c = 0;
                y = r.bottom;
            }
        } else {
            y = r.bottom;
            if (y >= yMax) {
                y = y0;
                ++c;
            }
            // Looks ahead, taking the next item to be as tall as this one, and starts a new column
            // if it would pass yMax.
            if (p != l.count - 1 && int64_t{y} + h + 7 > yMax) {
                y = y0;
                ++c;
            }
        }
    }

    l.topText->Rect = {L, T, R, yTop};
    bool hidden = !skipped.empty();
    int32_t lowest = T;
    for (const Placed& it : placed) {
        it.control->Rect = it.rect;
        if (it.rect.bottom > B) {
            it.control->SetVisible(0);
            hidden = true;
        } else {
            lowest = std::max(lowest, it.rect.bottom);
        }
    }
    for (CKLNCtrlBase* item : skipped) item->SetVisible(0);

    if (l.count > 0) {
        // The bottom text moves down when items reach into its place: with B 200, hBottom 30 and
        // lowest 180 it starts at 185, not 170.
        if (hidden) l.bottomText->SetVisible(0);
        else l.bottomText->Rect = {L, std::max(B - hBottom, lowest + 5), R, B};
    } else {
        l.bottomText->Rect = {L, B - hBottom >= yTop ? B - hBottom : yTop + 5, R, B};
    }
}
