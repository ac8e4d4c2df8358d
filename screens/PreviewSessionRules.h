#pragma once
// The rules of the screen preview window that need no window: its client
// and frame size, where it is centred, what the preview loop does with a
// key before the focused window sees it, when Enter clicks the default
// button, and how a scrolling text's HTML is prepared for its browser.

#include "screens/Geometry.h"

#include <cstdint>
#include <string>

class CKLNScreenBase;

// A screen without a size shows at this client size.
inline constexpr int32_t kDefaultPreviewClientWidth = 497;
inline constexpr int32_t kDefaultPreviewClientHeight = 362;

// The client size the preview opens with for its start screen (null: the
// default size).
QVSize PreviewClientSize(const CKLNScreenBase* start);
// The window around a client area: dialog frame on both sides, caption on top.
QVSize PreviewWindowSize(QVSize client);
// The top-left corner that centres the window on a display (halves
// truncated toward zero).
QVPoint PreviewWindowOrigin(QVSize display, QVSize window);

// What the preview loop does with a key press.
enum class PreviewKeyAction {
    Dispatch,          // delivered normally
    EnterThenDispatch, // the canvas hears Enter, then the key is delivered
    SelectAll,         // the canvas selects the focused edit's text; dropped
    Escape,            // the canvas fires "On Cancel"; dropped
    OfferMnemonic,     // offered to the screen's controls; dropped when taken
};
// Windows virtual-key code; systemKey: pressed with Alt.
PreviewKeyAction ClassifyPreviewKey(int32_t virtualKey, bool control, bool systemKey);

// Enter stays in the focused field (no default-button click) only in a
// multi-line edit field of a custom screen.
bool EnterStaysInField(uint32_t screenType, bool focusIsEditField, bool focusIsMultiLine);

// A scrolling text's HTML as its browser is given it: unchanged when it
// holds an html tag in any letter case, else wrapped in an html element.
std::string PreparePreviewHtml(const std::string& text);
