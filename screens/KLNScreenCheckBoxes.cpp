/*
 * Runs a screen of check boxes out of a fixed pool: InitNew creates one control per slot, with ID
 * 1300 + item, and the shown item list decides which of them are in use and in what order. Removal
 * and layout find the controls again by that ID, so the numbering must agree everywhere. Items
 * count from 0, while their message IDs and variables count from 1. XML and archive carry the item
 * list first, then Cols and Distribute.
 */
#include "screens/KLNScreenCheckBoxes.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/ColumnItemLayout.h"
#include "screens/ScreenItemList.h"

IMPLEMENT_SERIAL(CKLNScreenCheckBoxes, CKLNScreenNavigateBtnsBase, VERSIONABLE_SCHEMA | 1)

namespace {
const CItemMessageDef kItemMessages[] = {{"IDS_CTRL_CHECK_BOX_%.2d", "Option %.2d"}};
std::string CaptionId(int32_t n) { return FormatItemId(kItemMessages[0].idPattern, n); }
} // namespace

CKLNScreenCheckBoxes::CKLNScreenCheckBoxes() {
    // InitNew does not touch Cols or Distribute, so calling it again on an existing screen resets
    // the items but keeps the column settings.
    CKLNScreenCheckBoxes::InitNew();
    Cols = 4;
    Distribute = 1;
}

void CKLNScreenCheckBoxes::InitNew() {
    CKLNScreenNavigateBtnsBase::InitNew();
    ResetItemList();
    // Must run before the loop below, which hands each LocCaption to its new check box.
    ResetItemMessageIds();
    Type = kScreenCheckBoxes;
    ParentWindow = nullptr;
    NextTabOrder = 0;
    AppendPlainText(*this, 203, NextTabOrder, 1, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS");
    for (int32_t i = 0; i < kSlots; ++i) {
        auto* box =
            AppendScreenControl<CKLNCtrlCheckBox>(*this, 1300 + i, NextTabOrder++, 0, 0, CheckBoxInfo[i].LocCaption);
        box->Checked = 0;
        // Slot 0 gets the variable check01, slot 31 check32.
        box->Variable = FormatItemId("check%.2d", i + 1);
    }
    AppendPlainText(*this, 204, NextTabOrder, 1, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS");
}

void CKLNScreenCheckBoxes::ResetItemMessageIds() {
    for (int32_t i = 0; i < kSlots; ++i) CheckBoxInfo[i].LocCaption = CaptionId(i + 1);
}

void CKLNScreenCheckBoxes::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenNavigateBtnsBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "Please select from the following options: ");
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS",
                    "Note: You may select as many options as you want.\r\n");
    AddItemDefaultMessages(list, kItemMessages, kSlots);
}

void CKLNScreenCheckBoxes::RemoveItem(int32_t item) {
    if (!IsItemShown(item)) return;
    ResetItemControl(*this, FindScreenControl<CKLNCtrlCheckBox>(*this, 1300 + item), CaptionId(item + 1));
    TakeItemOut(item);
}

void CKLNScreenCheckBoxes::PruneItemMessages() {
    RemoveHiddenItemMessages(*this, kItemMessages, kSlots, [this](int32_t i) { return IsItemShown(i); });
}

void CKLNScreenCheckBoxes::EnsureItemMessages() { AddItemMessagesToAllLanguages(*this, kItemMessages, kSlots); }

bool CKLNScreenCheckBoxes::ReadTypeXml(CXmlDocument& doc) {
    ReadItemListXml(doc, "NumCheckBoxes", "Check%d");
    XmlReadInt(doc, "Cols", &Cols);
    XmlReadInt(doc, "Distribute", &Distribute);
    return true;
}

bool CKLNScreenCheckBoxes::WriteTypeXml(CXmlDocument& doc) const {
    WriteItemListXml(doc, "NumCheckBoxes", "Check%d");
    XmlWriteInt(doc, "Cols", Cols);
    XmlWriteInt(doc, "Distribute", Distribute);
    return true;
}

void CKLNScreenCheckBoxes::Serialize(CArchive& ar) {
    CKLNScreenNavigateBtnsBase::Serialize(ar);
    ar.Version();
    SerializeItemList(ar);
    // Archive values carry no names, so the order of these calls is the format, for loading and
    // storing alike.
    ar.Dword(Cols);
    ar.Dword(Distribute);
}

// ---------------------------------------------------------------- layout

int32_t CKLNScreenCheckBoxes::GetItemsHeight(void* parent) {
    // Passes the same ScreenColumns arguments as LayoutScreen, so height and layout start from the
    // same boxes.
    return ColumnItemsHeight(ScreenColumns(*this, parent, 1300, 0));
}

void CKLNScreenCheckBoxes::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right,
                                        int32_t bottom, int32_t extra) {
    CKLNScreenNavigateBtnsBase::LayoutScreen(parent, useGivenRect, left, top, right, bottom, extra);
    if (!IsLayoutWindow(parent)) return;
    ResetItemMessageIds();
    ParentWindow = parent;
    // Numbering restarts at 1 on each layout and advances only for a box that is found, so a
    // missing control leaves no gap.
    NextTabOrder = 1;
    LayOutColumnScreen(ScreenColumns(*this, parent, 1300, 0), Cols, [this](int32_t i) {
        if (CKLNCtrlBase* box = FindControlById(1300 + i)) {
            box->SetText(ScreenMessageText(*this, CheckBoxInfo[i].LocCaption));
            box->TabOrder = NextTabOrder++;
        }
    });
}
