#pragma once
// What the screen types share: making their fixed controls, and the list
// of shown items of the item screens (the item indexes in display order,
// -99 in an unused entry).

#include "screens/KLNScreenBase.h"

#include <cstdint>
#include <memory>
#include <string>

inline constexpr int32_t kNoItem = -99;

// The message's text in the screen's current language with the session
// variables expanded (the ID itself when there is no such message).
std::string ScreenMessageText(const CKLNScreenBase& screen, const std::string& messageId);

// Appends a control of class Ctrl with the ID, tab order, visible and
// enabled flags, and shows the text of a message (current language,
// session variables expanded) unless messageId is empty.
template <class Ctrl>
Ctrl* AppendScreenControl(CKLNScreenBase& screen, int32_t id, int32_t tabOrder, int32_t visible, int32_t enabled,
                          const std::string& messageId) {
    auto control = std::make_unique<Ctrl>();
    Ctrl* raw = control.get();
    raw->ID = id;
    raw->TabOrder = tabOrder;
    raw->Visible = visible;
    raw->Enabled = enabled;
    if (!messageId.empty()) raw->SetText(ScreenMessageText(screen, messageId));
    screen.Controls.push_back(std::move(control));
    return raw;
}


// The control of that ID and class, or nullptr.
template <class Ctrl>
Ctrl* FindScreenControl(const CKLNScreenBase& screen, int32_t id) {
    return dynamic_cast<Ctrl*>(screen.FindControlById(id));
}

// The shown-items list over slots entries. A count outside 0..slots (which
// the designer may write directly) counts as the nearest bound.
int32_t ItemListCount(int32_t count, int32_t slots);
// Stores the index in the next entry; false when the list is full.
bool ItemListAdd(int32_t* order, int32_t slots, int32_t& count, int32_t index);
// Every entry -99; the count is left.
void ItemListClear(int32_t* order, int32_t slots);
bool ItemListIsShown(const int32_t* order, int32_t slots, int32_t count, int32_t index);
// Takes the index out of the first count entries (the later ones move up,
// the last entry becomes -99, the count drops); false when it is not there.
bool ItemListRemove(int32_t* order, int32_t slots, int32_t& count, int32_t index);

// The pattern's first integer conversion ("%.2d") filled with the number
// and "%%" turned into "%" (FormatIdPattern); other conversions stay as
// they are, so no pattern reads a missing argument.
std::string FormatItemId(const char* pattern, int32_t number);

// ---- Measuring of the fixed-layout screens.

// The font a control gives for its screen (the control class's font rule);
// nullptr for a class without one or without font services.
CQXFontObject* ScreenControlFont(CKLNCtrlBase* control, const CKLNScreenBase* screen);

// The height of the text word-wrapped in the width of the rectangle, in
// the font, measured on the parent window; 0 when nothing can measure.
int32_t WrappedTextHeight(void* parent, const CQXFontObject* font, const QVRect& rect, const std::string& text,
                          uint32_t flags = 0);
