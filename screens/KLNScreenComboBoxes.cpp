#include "screens/KLNScreenComboBoxes.h"

#include "core/Archive.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/ScreenItemList.h"

IMPLEMENT_SERIAL(CKLNScreenComboBoxes, CKLNScreenNavigateBtnsBase, VERSIONABLE_SCHEMA | 1)

namespace {

std::string LabelId(int32_t n) { return FormatItemId("IDS_CTRL_STATICTEXT_LABEL_%.2d", n); }
std::string DefaultId(int32_t n) { return FormatItemId("IDS_CTRL_COMBOBOX_%.2d_DEFAULT", n); }
std::string ItemsId(int32_t n) { return FormatItemId("IDS_CTRL_COMBOBOX_%.2d_ITEMS", n); }

} // namespace

CKLNScreenComboBoxes::CKLNScreenComboBoxes() { CKLNScreenComboBoxes::InitNew(); }

void CKLNScreenComboBoxes::ResetItemMessageIds() {
    for (int32_t i = 0; i < kSlots; ++i) ComboItemIds[i] = {LabelId(i + 1), DefaultId(i + 1), ItemsId(i + 1)};
}

void CKLNScreenComboBoxes::InitNew() {
    CKLNScreenNavigateBtnsBase::InitNew();
    ItemListClear(ItemOrder.data(), kSlots);
    ItemCount = 0;
    ResetItemMessageIds();
    Type = kScreenComboBoxes;
    ParentWindow = nullptr;
    NextTabOrder = 0;
    auto* top = AppendScreenControl<CKLNCtrlStaticText>(*this, 203, NextTabOrder++, 1, 1,
                                                        "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS");
    top->IsHeading = 0;
    top->UsePrefix = 0;
    for (int32_t i = 0; i < kSlots; ++i) {
        const CComboItemIds& ids = ComboItemIds[i];
        AppendScreenControl<CKLNCtrlStaticText>(*this, 211 + i, NextTabOrder++, 0, 0, ids.LabelId)->IsHeading = 0;
        auto* combo = AppendScreenControl<CKLNCtrlComboBox>(*this, 502 + i, NextTabOrder++, 0, 0, ids.DefaultId);
        combo->SetItemsFromText(ScreenMessageText(*this, ids.ItemsId));
        combo->ShowShortcutFolders = 0;
        combo->PerUser = 0;
        combo->Variable = FormatItemId("%%Combo%.2d%%", i + 1);
    }
    auto* bottom = AppendScreenControl<CKLNCtrlStaticText>(*this, 204, NextTabOrder, 1, 1,
                                                           "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS");
    bottom->IsHeading = 0;
    bottom->UsePrefix = 0;
}

void CKLNScreenComboBoxes::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenNavigateBtnsBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "");
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", "");
    for (int32_t n = 1; n <= kSlots; ++n) {
        SetOrAddMessage(list, LabelId(n), FormatItemId("Combo %.2d:", n));
        SetOrAddMessage(list, DefaultId(n), "");
        SetOrAddMessage(list, ItemsId(n), "");
    }
}

bool CKLNScreenComboBoxes::AddItem(int32_t item) { return ItemListAdd(ItemOrder.data(), kSlots, ItemCount, item); }
void CKLNScreenComboBoxes::ClearItems() { ItemListClear(ItemOrder.data(), kSlots); }
bool CKLNScreenComboBoxes::IsItemShown(int32_t item) const {
    return ItemListIsShown(ItemOrder.data(), kSlots, ItemCount, item);
}

void CKLNScreenComboBoxes::RemoveItem(int32_t item) {
    if (!IsItemShown(item)) return;
    if (item >= 0 && item < kSlots) {
        const CComboItemIds& ids = ComboItemIds[item];
        if (auto* label = FindScreenControl<CKLNCtrlStaticText>(*this, 211 + item)) {
            label->SetText(ScreenMessageText(*this, ids.LabelId));
            label->IsHeading = 0;
            label->Visible = 1;
            label->Enabled = 1;
        }
        if (auto* combo = FindScreenControl<CKLNCtrlComboBox>(*this, 502 + item)) {
            combo->SetText(ScreenMessageText(*this, ids.DefaultId));
            combo->SetItemsFromText(ScreenMessageText(*this, ids.ItemsId));
            combo->Visible = 1;
            combo->Enabled = 1;
        }
    }
    ItemListRemove(ItemOrder.data(), kSlots, ItemCount, item);
}

void CKLNScreenComboBoxes::PruneItemMessages() {
    for (int32_t i = 0; i < kSlots; ++i) {
        if (IsItemShown(i)) continue;
        RemoveMessageFromAllLanguages(LabelId(i + 1));
        RemoveMessageFromAllLanguages(DefaultId(i + 1));
        RemoveMessageFromAllLanguages(ItemsId(i + 1));
    }
}

void CKLNScreenComboBoxes::EnsureItemMessages() {
    for (int32_t n = 1; n <= kSlots; ++n) {
        AddMessageToAllLanguages(LabelId(n), FormatItemId("Combo %.2d", n));
        AddMessageToAllLanguages(DefaultId(n), "");
        AddMessageToAllLanguages(ItemsId(n), "");
    }
}

bool CKLNScreenComboBoxes::ReadTypeXml(CXmlDocument& doc) {
    ReadItemOrderXml(doc, "NumComboBoxes", "ComboBox%d", ItemOrder.data(), kSlots, ItemCount, kSlots - 1);
    return true;
}

bool CKLNScreenComboBoxes::WriteTypeXml(CXmlDocument& doc) const {
    WriteItemOrderXml(doc, "NumComboBoxes", "ComboBox%d", ItemOrder.data(), kSlots, ItemCount);
    return true;
}

void CKLNScreenComboBoxes::Serialize(CArchive& ar) {
    CKLNScreenNavigateBtnsBase::Serialize(ar);
    ar.Version();
    SerializeItemOrder(ar, ItemOrder.data(), kSlots, ItemCount, kSlots - 1);
}
