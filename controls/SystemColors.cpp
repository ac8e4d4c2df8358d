/*
 * Answers colour lookups from a fixed switch, so the same index gives the same value on each call.
 */
#include "controls/SystemColors.h"

uint32_t GetSystemColor(int index) {
    switch (index) {
    case kSysColorWindow: return MakeRgb(0xFF, 0xFF, 0xFF);
    case kSysColorWindowText: return MakeRgb(0x00, 0x00, 0x00);
    case kSysColorHighlight: return MakeRgb(0x0A, 0x24, 0x6A);
    case kSysColorHighlightText: return MakeRgb(0xFF, 0xFF, 0xFF);
    case kSysColorButtonFace: return MakeRgb(0xD4, 0xD0, 0xC8);
    case kSysColorButtonShadow: return MakeRgb(0x80, 0x80, 0x80);
    case kSysColorGrayText: return MakeRgb(0x80, 0x80, 0x80);
    case kSysColorButtonText: return MakeRgb(0x00, 0x00, 0x00);
    case kSysColorButtonHighlight: return MakeRgb(0xFF, 0xFF, 0xFF);
    case kSys3dDarkShadow: return MakeRgb(0x40, 0x40, 0x40);
    case kSys3dLight: return MakeRgb(0xD4, 0xD0, 0xC8);
    // Black is also the real value of the window and button texts, so 0 alone doesn't tell a
    // caller the index was unknown.
    default: return 0;
    }
}
