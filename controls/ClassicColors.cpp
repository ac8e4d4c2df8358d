/*
 * Maps a system colour index to a fixed value through one switch, so the result depends on the
 * index alone and not on the user's colour scheme; an unlisted index gives 0, the same value as
 * black text.
 */
#include "controls/ClassicColors.h"

uint32_t ClassicSystemColor(int index) {
    switch (index) {
    case kColorWindow: return RgbColor(0xFF, 0xFF, 0xFF);
    case kColorWindowText: return RgbColor(0x00, 0x00, 0x00);
    case kColorHighlight: return RgbColor(0x0A, 0x24, 0x6A);
    case kColorHighlightText: return RgbColor(0xFF, 0xFF, 0xFF);
    case kColorBtnFace: return RgbColor(0xD4, 0xD0, 0xC8);
    case kColorBtnShadow: return RgbColor(0x80, 0x80, 0x80);
    case kColorGrayText: return RgbColor(0x80, 0x80, 0x80);
    case kColorBtnText: return RgbColor(0x00, 0x00, 0x00);
    case kColorBtnHighlight: return RgbColor(0xFF, 0xFF, 0xFF);
    case kColor3dDkShadow: return RgbColor(0x40, 0x40, 0x40);
    case kColor3dLight: return RgbColor(0xD4, 0xD0, 0xC8);
    default: return 0;
    }
}
