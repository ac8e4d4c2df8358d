#pragma once
// The Edit Fields screen (type 120): a top instruction text, up to 32 input
// items (a label 211 + item above an edit field 821 + item with a button
// 121 + item at its right end), and a bottom instruction text.
//
// Type XML: NumEditFields, Edit0... Archive form: the base form, version
// DWORD 1, ItemCount, the shown items.

#include "screens/KLNScreenNavigateBtnsBase.h"
#include "screens/ScreenItemList.h"

#include <array>

class CKLNCtrlEditField;

// The message IDs and the default variable of one edit item.
struct CEditItemIds {
    std::string LabelId;
    std::string EditId;
    std::string ButtonId;
    std::string Variable;
    std::string MaskId;
    std::string PlaceholderId;
};

class CKLNScreenEditFields : public CKLNScreenNavigateBtnsBase, public CShownItemList<32> {
    DECLARE_SERIAL(CKLNScreenEditFields)
public:
    CKLNScreenEditFields();

    void Serialize(CArchive& ar) override;
    void InitNew() override;
    void AddDefaultMessages(CKLNMessageList* list) override;
    bool ReadTypeXml(CXmlDocument& doc) override;
    bool WriteTypeXml(CXmlDocument& doc) const override;
    void PruneItemMessages() override;
    void EnsureItemMessages() override;
    // The navigate layout, then the texts and the items on a grid of four
    // columns (each edit field spans SizeColumns of them, StartNewRow
    // begins a row); items that do not fit are hidden, and the bottom text
    // with them; with none left the first item's label is shown.
    void LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t extra) override;
    // Label, edit field and gap heights of the shown items' rows.
    int32_t GetItemsHeight(void* parent);

    // Takes the item out of the order; its three controls are set back to
    // those of a fresh item, shown (the button stays hidden).
    void RemoveItem(int32_t item);
    void ResetItemMessageIds();

    std::array<CEditItemIds, kSlots> EditItems;

private:
    // The settings of a fresh item's edit field.
    void SetFreshEditField(CKLNCtrlEditField& edit, int32_t item);
};
