#include "screens/KLNScreenButtons.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/ScreenItemList.h"

IMPLEMENT_SERIAL(CKLNScreenButtons, CKLNScreenNavigateBtnsBase, VERSIONABLE_SCHEMA | 1)

namespace {

std::string ButtonMessageId(int32_t n) { return FormatItemId("IDS_CTRL_BUTTON_%.2d", n); }
std::string LabelMessageId(int32_t n) { return FormatItemId("IDS_CTRL_STATICTEXT_LABEL_%.2d", n); }
std::string ButtonDefault(int32_t n) { return FormatItemId("Button %.2d", n); }
std::string LabelDefault(int32_t n) {
    return FormatItemId("Use this text to describe what happens when you click on button %.2d.", n);
}

CKLNCtrlStaticText* AppendText(CKLNScreenBase& screen, int32_t id, int32_t tab, int32_t on, const std::string& msg) {
    auto* t = AppendScreenControl<CKLNCtrlStaticText>(screen, id, tab, on, on, msg);
    t->IsHeading = 0;
    t->UsePrefix = 0;
    return t;
}

} // namespace

CKLNScreenButtons::CKLNScreenButtons() {
    ItemListClear(ItemOrder.data(), kSlots);
    CKLNScreenButtons::InitNew();
}

void CKLNScreenButtons::InitNew() {
    CKLNScreenNavigateBtnsBase::InitNew();
    ItemListClear(ItemOrder.data(), kMaxItems);
    NumButtons = 0;
    SetItemMessageIds();
    Type = kScreenButtons;
    Height = 30;
    Width = 60;
    NextTabOrder = 0;
    ParentWindow = nullptr;
    AppendText(*this, 203, NextTabOrder++, 1, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS");
    for (int32_t k = 0; k < kMaxItems; ++k) {
        AppendScreenControl<CKLNCtrlButton>(*this, 121 + k, NextTabOrder++, 0, 0, Items[k].ButtonText);
        AppendText(*this, 211 + k, NextTabOrder++, 0, Items[k].StaticText);
    }
    AppendText(*this, 204, NextTabOrder, 1, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS");
}

void CKLNScreenButtons::SetItemMessageIds() {
    for (int32_t k = 0; k < kMaxItems; ++k) {
        Items[k].ButtonText = ButtonMessageId(k + 1);
        Items[k].StaticText = LabelMessageId(k + 1);
    }
}

void CKLNScreenButtons::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenNavigateBtnsBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "");
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", "");
    for (int32_t n = 1; n <= kMaxItems; ++n) {
        SetOrAddMessage(list, ButtonMessageId(n), ButtonDefault(n));
        SetOrAddMessage(list, LabelMessageId(n), LabelDefault(n));
    }
}

bool CKLNScreenButtons::AddItem(int32_t item) { return ItemListAdd(ItemOrder.data(), kMaxItems, NumButtons, item); }

void CKLNScreenButtons::ClearItems() { ItemListClear(ItemOrder.data(), kMaxItems); }

bool CKLNScreenButtons::IsItemShown(int32_t item) const {
    return ItemListIsShown(ItemOrder.data(), kMaxItems, NumButtons, item);
}

void CKLNScreenButtons::RemoveItem(int32_t item) {
    if (!IsItemShown(item)) return;
    if (auto* button = FindScreenControl<CKLNCtrlButton>(*this, 121 + item)) {
        if (item >= 0 && item < kMaxItems) button->SetText(ScreenMessageText(*this, Items[item].ButtonText));
        button->Visible = 1;
        button->Enabled = 1;
    }
    ItemListRemove(ItemOrder.data(), kMaxItems, NumButtons, item);
}

void CKLNScreenButtons::PruneItemMessages() {
    for (int32_t k = 0; k < kMaxItems; ++k) {
        if (IsItemShown(k)) continue;
        RemoveMessageFromAllLanguages(ButtonMessageId(k + 1));
        RemoveMessageFromAllLanguages(LabelMessageId(k + 1));
    }
}

void CKLNScreenButtons::EnsureItemMessages() {
    for (int32_t n = 1; n <= kMaxItems; ++n) {
        AddMessageToAllLanguages(ButtonMessageId(n), ButtonDefault(n));
        AddMessageToAllLanguages(LabelMessageId(n), LabelDefault(n));
    }
}

bool CKLNScreenButtons::ReadTypeXml(CXmlDocument& doc) {
    ReadItemOrderXml(doc, "NumButtons", "Button%d", ItemOrder.data(), kMaxItems, NumButtons, kMaxItems - 1);
    XmlReadInt(doc, "Height", &Height);
    XmlReadInt(doc, "Width", &Width);
    return true;
}

bool CKLNScreenButtons::WriteTypeXml(CXmlDocument& doc) const {
    WriteItemOrderXml(doc, "NumButtons", "Button%d", ItemOrder.data(), kMaxItems, NumButtons);
    XmlWriteInt(doc, "Height", Height);
    XmlWriteInt(doc, "Width", Width);
    return true;
}

void CKLNScreenButtons::Serialize(CArchive& ar) {
    CKLNScreenNavigateBtnsBase::Serialize(ar);
    ar.Version();
    SerializeItemOrder(ar, ItemOrder.data(), kMaxItems, NumButtons, kMaxItems - 1);
    ar.Dword(Height);
    ar.Dword(Width);
}
