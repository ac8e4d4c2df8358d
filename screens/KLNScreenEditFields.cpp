#include "screens/KLNScreenEditFields.h"

#include "core/Archive.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/ScreenItemList.h"

IMPLEMENT_SERIAL(CKLNScreenEditFields, CKLNScreenNavigateBtnsBase, VERSIONABLE_SCHEMA | 1)

namespace {

struct ItemMessage {
    const char* pattern;
    const char* defaultText;
};
// The five messages of an item, with their default texts ("%.2d" filled
// with the item number).
const ItemMessage kItemMessages[] = {
    {"IDS_CTRL_STATICTEXT_LABEL_%.2d", "Prompt %.2d:"},
    {"IDS_CTRL_EDIT_%.2d", ""},
    {"IDS_CTRL_BUTTON_%.2d", "..."},
    {"IDS_CTRL_EDIT_MASK_%.2d", ""},
    {"IDS_CTRL_EDIT_MASK_PLACE_HOLDER_%.2d", ""},
};

} // namespace

CKLNScreenEditFields::CKLNScreenEditFields() { CKLNScreenEditFields::InitNew(); }

void CKLNScreenEditFields::ResetItemMessageIds() {
    for (int32_t i = 0; i < kSlots; ++i) {
        CEditItemIds& ids = EditItems[i];
        ids.LabelId = FormatItemId("IDS_CTRL_STATICTEXT_LABEL_%.2d", i + 1);
        ids.EditId = FormatItemId("IDS_CTRL_EDIT_%.2d", i + 1);
        ids.ButtonId = FormatItemId("IDS_CTRL_BUTTON_%.2d", i + 1);
        ids.Variable = FormatItemId("%%EditVar%.2d%%", i + 1);
        ids.MaskId = FormatItemId("IDS_CTRL_EDIT_MASK_%.2d", i + 1);
        ids.PlaceholderId = FormatItemId("IDS_CTRL_EDIT_MASK_PLACE_HOLDER_%.2d", i + 1);
    }
}

void CKLNScreenEditFields::SetFreshEditField(CKLNCtrlEditField& edit, int32_t item) {
    const CEditItemIds& ids = EditItems[item];
    edit.TextAlign = 0;
    edit.VertScroll = 0;
    edit.HorizScroll = 0;
    edit.RTLReadingOrder = 0;
    edit.Style = 0;
    edit.Mode = 0;
    edit.Mask = ScreenMessageText(*this, ids.MaskId);
    edit.PlaceHolder = ScreenMessageText(*this, ids.PlaceholderId);
    edit.MaskReturnMode = 1;
    edit.ReadOnly = 0;
    edit.StartNewRow = 1;
    edit.SizeColumns = 4;
    edit.Variable = ids.Variable;
}

void CKLNScreenEditFields::InitNew() {
    CKLNScreenNavigateBtnsBase::InitNew();
    ItemListClear(ItemOrder.data(), kSlots);
    ItemCount = 0;
    ResetItemMessageIds();
    Type = kScreenEditFields;
    NextTabOrder = 0;
    ParentWindow = nullptr;
    auto* top = AppendScreenControl<CKLNCtrlStaticText>(*this, 203, NextTabOrder++, 1, 1,
                                                        "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS");
    top->IsHeading = 0;
    top->UsePrefix = 0;
    for (int32_t i = 0; i < kSlots; ++i) {
        const CEditItemIds& ids = EditItems[i];
        AppendScreenControl<CKLNCtrlStaticText>(*this, 211 + i, NextTabOrder++, 0, 0, ids.LabelId)->IsHeading = 0;
        SetFreshEditField(*AppendScreenControl<CKLNCtrlEditField>(*this, 821 + i, NextTabOrder++, 0, 0, ids.EditId),
                          i);
        AppendScreenControl<CKLNCtrlButton>(*this, 121 + i, NextTabOrder++, 0, 1, ids.ButtonId);
    }
    auto* bottom = AppendScreenControl<CKLNCtrlStaticText>(*this, 204, NextTabOrder, 1, 1,
                                                           "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS");
    bottom->IsHeading = 0;
    bottom->UsePrefix = 0;
}

void CKLNScreenEditFields::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenNavigateBtnsBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "Please provide the following information: ");
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", "");
    for (int32_t n = 1; n <= kSlots; ++n)
        for (const ItemMessage& m : kItemMessages)
            SetOrAddMessage(list, FormatItemId(m.pattern, n), FormatItemId(m.defaultText, n));
}

bool CKLNScreenEditFields::AddItem(int32_t item) { return ItemListAdd(ItemOrder.data(), kSlots, ItemCount, item); }
void CKLNScreenEditFields::ClearItems() { ItemListClear(ItemOrder.data(), kSlots); }
bool CKLNScreenEditFields::IsItemShown(int32_t item) const {
    return ItemListIsShown(ItemOrder.data(), kSlots, ItemCount, item);
}

void CKLNScreenEditFields::RemoveItem(int32_t item) {
    if (item < 0 || item >= kSlots || !IsItemShown(item)) return;
    const CEditItemIds& ids = EditItems[item];
    if (auto* label = FindScreenControl<CKLNCtrlStaticText>(*this, 211 + item)) {
        label->SetText(ScreenMessageText(*this, ids.LabelId));
        label->IsHeading = 0;
        label->Visible = 1;
        label->Enabled = 1;
    }
    if (auto* edit = FindScreenControl<CKLNCtrlEditField>(*this, 821 + item)) {
        edit->SetText(ScreenMessageText(*this, ids.EditId));
        edit->Visible = 1;
        edit->Enabled = 1;
        SetFreshEditField(*edit, item);
    }
    if (auto* button = FindScreenControl<CKLNCtrlButton>(*this, 121 + item)) {
        button->SetText(ScreenMessageText(*this, ids.ButtonId));
        button->Visible = 0;
        button->Enabled = 1;
    }
    ItemListRemove(ItemOrder.data(), kSlots, ItemCount, item);
}

void CKLNScreenEditFields::PruneItemMessages() {
    for (int32_t i = 0; i < kSlots; ++i)
        if (!IsItemShown(i))
            for (const ItemMessage& m : kItemMessages) RemoveMessageFromAllLanguages(FormatItemId(m.pattern, i + 1));
}

void CKLNScreenEditFields::EnsureItemMessages() {
    for (int32_t n = 1; n <= kSlots; ++n)
        for (const ItemMessage& m : kItemMessages)
            AddMessageToAllLanguages(FormatItemId(m.pattern, n), FormatItemId(m.defaultText, n));
}

bool CKLNScreenEditFields::ReadTypeXml(CXmlDocument& doc) {
    ReadItemOrderXml(doc, "NumEditFields", "Edit%d", ItemOrder.data(), kSlots, ItemCount, kSlots - 1);
    return true;
}

bool CKLNScreenEditFields::WriteTypeXml(CXmlDocument& doc) const {
    WriteItemOrderXml(doc, "NumEditFields", "Edit%d", ItemOrder.data(), kSlots, ItemCount);
    return true;
}

void CKLNScreenEditFields::Serialize(CArchive& ar) {
    CKLNScreenNavigateBtnsBase::Serialize(ar);
    ar.Version();
    SerializeItemOrder(ar, ItemOrder.data(), kSlots, ItemCount, kSlots - 1);
}
