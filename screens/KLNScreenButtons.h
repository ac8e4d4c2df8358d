#pragma once
// The Buttons screen (type 165): a top instruction text, up to six item
// rows of a push button (121 + item) with a describing text (211 + item),
// and a bottom instruction text.
//
// Type XML: NumButtons, Button0.., Height, Width. Archive form: the base
// form, version DWORD 1, NumButtons, the shown item numbers, Height, Width.

#include "screens/ButtonTextInfo.h"
#include "screens/KLNScreenNavigateBtnsBase.h"

#include <array>

class CKLNScreenButtons : public CKLNScreenNavigateBtnsBase {
    DECLARE_SERIAL(CKLNScreenButtons)
public:
    static constexpr int32_t kSlots = 32;
    // Items that can be shown.
    static constexpr int32_t kMaxItems = 6;

    CKLNScreenButtons();

    void Serialize(CArchive& ar) override;
    void InitNew() override;
    void AddDefaultMessages(CKLNMessageList* list) override;
    bool ReadTypeXml(CXmlDocument& doc) override;
    bool WriteTypeXml(CXmlDocument& doc) const override;
    void PruneItemMessages() override;
    void EnsureItemMessages() override;
    // The navigate layout, then the instruction texts and the item rows in
    // the control area; rows that do not fit are hidden (never shown again
    // here), and the bottom text with them.
    void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t extra) override;
    // (Height + 5) per shown item; 0 without items or window.
    int32_t GetItemsHeight(void* parent);
    // The tallest of the first NumButtons item texts wrapped beside a button.
    int32_t GetMaxLabelHeight(void* parent);
    // Moves the rectangle's bottom up until height + its height is less than
    // the control area's; false when it cannot (or has no height).
    bool ShrinkTopToFit(QVRect& rect, int32_t height);

    bool AddItem(int32_t item);
    void ClearItems();
    // Takes the item out of the order; its button gets its own text back
    // and is shown and enabled.
    void RemoveItem(int32_t item);
    bool IsItemShown(int32_t item) const;
    void SetItemMessageIds();

    std::array<int32_t, kSlots> ItemOrder{};
    int32_t NumButtons = 0;
    int32_t Height = 30;
    int32_t Width = 60;
    int32_t NextTabOrder = 0;
    std::array<CButtonTextInfo, kSlots> Items;
};
