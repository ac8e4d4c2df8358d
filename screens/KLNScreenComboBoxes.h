#pragma once
// The Combo Boxes screen (type 140): a top instruction text, up to four
// items (a label 211 + item above a combo box 502 + item), and a bottom
// instruction text.
//
// Type XML: NumComboBoxes, ComboBox0... Archive form: the base form,
// version DWORD 1, ItemCount, the shown items.

#include "screens/KLNScreenNavigateBtnsBase.h"
#include "screens/ScreenItemList.h"

#include <array>

struct CComboItemIds {
    std::string LabelId;
    std::string DefaultId;
    std::string ItemsId;
};

class CKLNScreenComboBoxes : public CKLNScreenNavigateBtnsBase, public CShownItemList<4> {
    DECLARE_SERIAL(CKLNScreenComboBoxes)
public:
    CKLNScreenComboBoxes();

    void Serialize(CArchive& ar) override;
    void InitNew() override;
    void AddDefaultMessages(CKLNMessageList* list) override;
    bool ReadTypeXml(CXmlDocument& doc) override;
    bool WriteTypeXml(CXmlDocument& doc) const override;
    void PruneItemMessages() override;
    void EnsureItemMessages() override;
    // The navigate layout, then the texts and the items (a label above a
    // combo box, both the area's width) from the top; items that do not fit
    // are hidden, and the bottom text with them.
    void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t extra) override;
    int32_t GetItemsHeight(void* parent);

    // Takes the item out of the order; its label and combo box get their
    // texts back and are shown and enabled.
    void RemoveItem(int32_t item);
    void ResetItemMessageIds();

    std::array<CComboItemIds, kSlots> ComboItemIds;
};
