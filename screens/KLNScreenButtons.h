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
