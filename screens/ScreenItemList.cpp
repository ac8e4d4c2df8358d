/*
 * Does the shared work of screens that show numbered items. Which items are shown is kept in the
 * caller's fixed array of slots plus a count: the first count slots hold item indices in order,
 * and freed slots get kNoItem. Item numbers put into patterns give the message IDs and default
 * texts, and controls take their texts from the screen's message store by ID. The layout helpers
 * measure texts and place the instruction texts around the stacked items.
 */
#include "screens/ScreenItemList.h"

#include "screens/ControlTypes.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlProgressBar.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/TextExtentHelper.h"

#include <algorithm>

std::string ScreenMessageText(const CKLNScreenBase& screen, const std::string& messageId) {
    return ExpandScreenText(screen.MsgStore.GetMessage(messageId));
}

// Makes any stored count usable as a loop bound: -3 gives 0, and 12 with 9 slots gives 9.
int32_t ItemListCount(int32_t count, int32_t slots) { return count < 0 ? 0 : (count > slots ? slots : count); }

// Adds at the end without looking for duplicates; ItemListIsShown can tell beforehand. A negative
// count is first repaired to 0, and a full list stays as it is.
bool ItemListAdd(int32_t* order, int32_t slots, int32_t& count, int32_t index) {
    if (count < 0) count = 0;
    if (count >= slots) return false;
    order[count++] = index;
    return true;
}

// The count is not passed in, so resetting it is left to the caller.
void ItemListClear(int32_t* order, int32_t slots) {
    for (int32_t i = 0; i < slots; ++i) order[i] = kNoItem;
}

bool ItemListIsShown(const int32_t* order, int32_t slots, int32_t count, int32_t index) {
    const int32_t n = ItemListCount(count, slots);
    for (int32_t i = 0; i < n; ++i)
        if (order[i] == index) return true;
    return false;
}

bool ItemListRemove(int32_t* order, int32_t slots, int32_t& count, int32_t index) {
    const int32_t n = ItemListCount(count, slots);
    for (int32_t p = 0; p < n; ++p) {
        if (order[p] != index) continue;
        // Shifts every later slot, not just the used ones. Removing 7 from {4, 7, 2, 9} in 4 slots
        // leaves {4, 2, 9, kNoItem} and count 3.
        for (int32_t i = p; i + 1 < slots; ++i) order[i] = order[i + 1];
        order[slots - 1] = kNoItem;
        // Taken from the clamped n, so a count above the slots is repaired too.
        count = n - 1;
        return true;
    }
    return false;
}

std::string FormatItemId(const char* pattern, int32_t number) {
    // Never a printf format: the pattern may come from a table or a caller.
    return pattern ? FormatIdPattern(pattern, number) : std::string();
}

// The default text is a pattern too, so the item number can appear in it. Numbers start at 1, and
// items of 0 or less adds nothing.
void AddItemDefaultMessages(CKLNMessageList* list, std::span<const CItemMessageDef> messages, int32_t items) {
    for (int32_t n = 1; n <= items; ++n)
        for (const CItemMessageDef& m : messages)
            SetOrAddMessage(list, FormatItemId(m.idPattern, n), FormatItemId(m.defaultText, n));
}

void AddItemMessagesToAllLanguages(CKLNScreenBase& screen, std::span<const CItemMessageDef> messages, int32_t items) {
    for (int32_t n = 1; n <= items; ++n)
        for (const CItemMessageDef& m : messages)
            screen.AddMessageToAllLanguages(FormatItemId(m.idPattern, n), FormatItemId(m.defaultText, n));
}

// Always enables the control, while visibility is the caller's choice. A null control is skipped,
// so a lookup result can be passed unchecked.
void ResetItemControl(const CKLNScreenBase& screen, CKLNCtrlBase* control, const std::string& messageId,
                      int32_t visible) {
    if (!control) return;
    control->SetText(ScreenMessageText(screen, messageId));
    control->Visible = visible;
    control->Enabled = 1;
}

void ResetItemLabel(const CKLNScreenBase& screen, int32_t id, const std::string& messageId) {
    auto* label = FindScreenControl<CKLNCtrlStaticText>(screen, id);
    if (!label) return;
    label->IsHeading = 0;
    ResetItemControl(screen, label, messageId);
}

CKLNCtrlStaticText* AppendPlainText(CKLNScreenBase& screen, int32_t id, int32_t tabOrder, int32_t on,
                                    const std::string& messageId) {
    auto* text = AppendScreenControl<CKLNCtrlStaticText>(screen, id, tabOrder, on, on, messageId);
    text->IsHeading = 0;
    text->UsePrefix = 0;
    return text;
}

bool FindInstructionTexts(const CKLNScreenBase& screen, CKLNCtrlStaticText*& topText,
                          CKLNCtrlStaticText*& bottomText) {
    // Both pointers are assigned before the test, so after a false answer either may be null;
    // UsePrefix changes only when both exist.
    topText = FindScreenControl<CKLNCtrlStaticText>(screen, 203);
    bottomText = FindScreenControl<CKLNCtrlStaticText>(screen, 204);
    if (!topText || !bottomText) return false;
    topText->UsePrefix = 0;
    bottomText->UsePrefix = 0;
    return true;
}

void ShowInstructionTexts(const CKLNScreenBase& screen, CKLNCtrlStaticText& topText, CKLNCtrlStaticText& bottomText) {
    topText.SetText(ScreenMessageText(screen, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS"));
    bottomText.SetText(ScreenMessageText(screen, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS"));
}

void FinishStackedItemLayout(CKLNCtrlStaticText& topText, CKLNCtrlStaticText& bottomText, const QVRect& a,
                             int32_t hTop, int32_t hBottom, int32_t yTop, int32_t count, bool allFit, int32_t last,
                             int32_t visibleLeft, CKLNCtrlBase* firstLabel) {
    const int32_t L = a.left, T = a.top, R = a.right, B = a.bottom;
    // The bottom text sits at the area's bottom unless it would start above last: with B 300 and
    // hBottom 40, last 250 gives top 260, but last 270 gives 275.
    if (count > 0 && allFit) bottomText.Rect = {L, B - hBottom >= last ? B - hBottom : last + 5, R, B};
    else if (count > 0) bottomText.SetVisible(0);
    else bottomText.Rect = {L, B - hBottom >= yTop ? B - hBottom : yTop + 5, R, B};
    if (visibleLeft != 0) return;
    // The top text is cut to the area's height, and the first label takes what remains from 5
    // pixels below it.
    topText.Rect = {L, T, R, T + std::min(hTop, B - T)};
    if (firstLabel) {
        firstLabel->Rect = {L, topText.Rect.bottom + 5, R, B};
        firstLabel->SetVisible(1);
    }
}

// The font is reached through the concrete class, so a control class not listed here gets null.
// Scrolling texts go through EnsureFont instead of GetFont.
CQXFontObject* ScreenControlFont(CKLNCtrlBase* control, const CKLNScreenBase* screen) {
    if (!control) return nullptr;
    if (auto* c = dynamic_cast<CKLNCtrlStaticText*>(control)) return c->GetFont(screen);
    if (auto* c = dynamic_cast<CKLNCtrlButton*>(control)) return c->GetFont(screen);
    if (auto* c = dynamic_cast<CKLNCtrlCheckBox*>(control)) return c->GetFont(screen);
    if (auto* c = dynamic_cast<CKLNCtrlRadioButton*>(control)) return c->GetFont(screen);
    if (auto* c = dynamic_cast<CKLNCtrlComboBox*>(control)) return c->GetFont(screen);
    if (auto* c = dynamic_cast<CKLNCtrlEditField*>(control)) return c->GetFont(screen);
    if (auto* c = dynamic_cast<CKLNCtrlProgressBar*>(control)) return c->GetFont(screen);
    if (auto* c = dynamic_cast<CKLNCtrlScrollingText*>(control)) return c->EnsureFont(screen);
    return nullptr;
}

int32_t WrappedTextHeight(void* parent, const CQXFontObject* font, const QVRect& rect, const std::string& text,
                          uint32_t flags) {
    // A negative measurement counts as 0, so it cannot pull a layout upwards.
    return std::max(0, CTextExtentHelper::GetTextHeight(parent, font, rect, text, flags));
}
