/*
 * Computes the button first, from the client's bottom edge, and then gives the text the height
 * left above it; a 300 by 200 client at the origin with an 80 by 24 button puts the button at
 * 110,166 and makes the text 280 by 146.
 */
#include "controls/WorkingDialogLayout.h"

#include <algorithm>

WorkingDialogLayout LayoutWorkingDialog(const UiRect& client, int32_t buttonWidth, int32_t buttonHeight) {
    const int32_t left = client.x;
    const int32_t right = client.x + client.width;
    const int32_t bottom = client.y + client.height;
    WorkingDialogLayout l;
    l.button.width = buttonWidth;
    l.button.height = buttonHeight;
    l.button.x = (right - buttonWidth - left) / 2;
    l.button.y = bottom - 10 - buttonHeight;
    l.text.x = client.x + 10;
    l.text.y = client.y + 10;
    // A client smaller than the margins would give a negative size, so both sizes stop at 0.
    l.text.width = std::max(0, client.width - 20);
    l.text.height = std::max(0, l.button.y - client.y - 20);
    return l;
}
