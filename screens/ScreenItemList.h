#pragma once
// What the screen types share: making their fixed controls, and the list
// of shown items of the item screens (the item indexes in display order,
// -99 in an unused entry).

#include "screens/KLNScreenBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class CKLNCtrlStaticText;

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

// The top (203) and bottom (204) instruction texts, both with no prefix
// characters; false, with nothing changed, unless both are there.
bool FindInstructionTexts(const CKLNScreenBase& screen, CKLNCtrlStaticText*& topText,
                          CKLNCtrlStaticText*& bottomText);
// Shows their messages in the two texts.
void ShowInstructionTexts(const CKLNScreenBase& screen, CKLNCtrlStaticText& topText, CKLNCtrlStaticText& bottomText);

// The end of the stacked item screens' layout (combo boxes, edit fields)
// in the control area a, once the items are placed. With count items that
// all fit, the bottom text takes the area's last hBottom pixels but starts
// no higher than 5 below last (the lowest item's bottom); with some that
// do not fit it is hidden; without items it starts no higher than 5 below
// yTop. With no item left visible, the top text keeps at most hTop of the
// area and firstLabel (when given) takes the rest of it and is shown.
void FinishStackedItemLayout(CKLNCtrlStaticText& topText, CKLNCtrlStaticText& bottomText, const QVRect& a,
                             int32_t hTop, int32_t hBottom, int32_t yTop, int32_t count, bool allFit, int32_t last,
                             int32_t visibleLeft, CKLNCtrlBase* firstLabel);

// The pattern's first integer conversion ("%.2d") filled with the number
// and "%%" turned into "%" (FormatIdPattern); other conversions stay as
// they are, so no pattern reads a missing argument.
std::string FormatItemId(const char* pattern, int32_t number);

// The shown-items list of the item screens (check boxes, radio buttons,
// combo boxes, edit fields) and the tab counter their controls are
// numbered with. ItemOrder holds the item indexes in display order; the
// first ItemCount entries are shown, an unused entry is -99.
template <int32_t Slots>
class CShownItemList {
public:
    static constexpr int32_t kSlots = Slots;

    // Stores the index in entry ItemCount (no check for a repeat); false,
    // with nothing changed, when all Slots entries are taken.
    bool AddItem(int32_t item) { return ItemListAdd(ItemOrder.data(), Slots, ItemCount, item); }
    // Every entry -99; ItemCount is left.
    void ClearItems() { ItemListClear(ItemOrder.data(), Slots); }
    bool IsItemShown(int32_t item) const { return ItemListIsShown(ItemOrder.data(), Slots, ItemCount, item); }

    std::array<int32_t, Slots> ItemOrder{};
    int32_t ItemCount = 0;
    int32_t NextTabOrder = 0;

protected:
    // Every entry -99 and no item shown.
    void ResetItemList() {
        ItemListClear(ItemOrder.data(), Slots);
        ItemCount = 0;
    }
    // Takes the item out of the shown entries (ItemListRemove).
    bool TakeItemOut(int32_t item) { return ItemListRemove(ItemOrder.data(), Slots, ItemCount, item); }
    // ItemCount within 0..Slots.
    int32_t ShownItemCount() const { return ItemListCount(ItemCount, Slots); }
    // The list in the type XML and the archive (CKLNScreenBase's item-order
    // forms, every index below Slots).
    void ReadItemListXml(CXmlDocument& doc, const char* countName, const char* itemPattern) {
        CKLNScreenBase::ReadItemOrderXml(doc, countName, itemPattern, ItemOrder.data(), Slots, ItemCount, Slots - 1);
    }
    void WriteItemListXml(CXmlDocument& doc, const char* countName, const char* itemPattern) const {
        CKLNScreenBase::WriteItemOrderXml(doc, countName, itemPattern, ItemOrder.data(), Slots, ItemCount);
    }
    void SerializeItemList(CArchive& ar) {
        CKLNScreenBase::SerializeItemOrder(ar, ItemOrder.data(), Slots, ItemCount, Slots - 1);
    }
};

// A message that every item of a screen has: the ID pattern and the
// default text, the first "%.2d" of each filled with the item number.
struct CItemMessageDef {
    const char* idPattern;
    const char* defaultText;
};

// For item numbers 1..items, each message of the table with its default
// text, item by item in table order.
void AddItemDefaultMessages(CKLNMessageList* list, std::span<const CItemMessageDef> messages, int32_t items);
// The same messages added to every language of the screen that lacks them.
void AddItemMessagesToAllLanguages(CKLNScreenBase& screen, std::span<const CItemMessageDef> messages, int32_t items);
// For item indexes 0..items-1 that isShown rejects: the item's messages
// (filled with index + 1) taken out of every language.
template <class IsShown>
void RemoveHiddenItemMessages(CKLNScreenBase& screen, std::span<const CItemMessageDef> messages, int32_t items,
                              IsShown isShown) {
    for (int32_t i = 0; i < items; ++i) {
        if (isShown(i)) continue;
        for (const CItemMessageDef& m : messages) screen.RemoveMessageFromAllLanguages(FormatItemId(m.idPattern, i + 1));
    }
}

// Puts an item's control back as a fresh item has it: the text of its
// message, Visible as given and enabled; nothing without the control.
void ResetItemControl(const CKLNScreenBase& screen, CKLNCtrlBase* control, const std::string& messageId,
                      int32_t visible = 1);
// The same for an item's label, the static text of that ID, which is no
// heading.
void ResetItemLabel(const CKLNScreenBase& screen, int32_t id, const std::string& messageId);

// Appends a static text that is no heading and has no prefix characters,
// visible and enabled as on says (AppendScreenControl otherwise).
CKLNCtrlStaticText* AppendPlainText(CKLNScreenBase& screen, int32_t id, int32_t tabOrder, int32_t on,
                                    const std::string& messageId);

// ---- Measuring of the fixed-layout screens.

// The font a control gives for its screen (the control class's font rule);
// nullptr for a class without one or without font services.
CQXFontObject* ScreenControlFont(CKLNCtrlBase* control, const CKLNScreenBase* screen);

// The height of the text word-wrapped in the width of the rectangle, in
// the font, measured on the parent window; 0 when nothing can measure.
int32_t WrappedTextHeight(void* parent, const CQXFontObject* font, const QVRect& rect, const std::string& text,
                          uint32_t flags = 0);
