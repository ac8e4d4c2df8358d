#pragma once
// The Check Boxes screen (type 150): a top instruction text, the 32 check
// boxes of the items (1300 + item; the shown ones listed in ItemOrder) in up
// to four columns, and a bottom instruction text.
//
// Type XML: NumCheckBoxes, Check0.., Cols, Distribute. Archive form: the
// base form, version DWORD 1, ItemCount, the shown items, Cols, Distribute.

#include "screens/CheckBoxInfo.h"
#include "screens/KLNScreenNavigateBtnsBase.h"
#include "screens/ScreenItemList.h"

#include <array>

class CKLNScreenCheckBoxes : public CKLNScreenNavigateBtnsBase, public CShownItemList<32> {
    DECLARE_SERIAL(CKLNScreenCheckBoxes)
public:
    CKLNScreenCheckBoxes();

    void Serialize(CArchive& ar) override;
    void InitNew() override;
    void AddDefaultMessages(CKLNMessageList* list) override;
    bool ReadTypeXml(CXmlDocument& doc) override;
    bool WriteTypeXml(CXmlDocument& doc) const override;
    void PruneItemMessages() override;
    void EnsureItemMessages() override;
    // The navigate layout, then the texts and the shown items in Cols
    // columns (above 4 is set to 4); items that do not fit are hidden
    // (never shown again here), and the bottom text with them.
    void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t extra) override;
    int32_t GetItemsHeight(void* parent);

    // Takes the item out of the order; its check box gets its own caption
    // back and is shown and enabled.
    void RemoveItem(int32_t item);
    void ResetItemMessageIds();

    int32_t Cols = 4;
    int32_t Distribute = 1;
    std::array<CCheckBoxInfo, kSlots> CheckBoxInfo;
};
