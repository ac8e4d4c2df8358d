/*
 * Builds, lays out and stores a screen whose items are one group of radio buttons, each tied to
 * its slot by a control ID (604 + slot) and a caption message numbered from 1. InitNew creates a
 * control for every slot up front, and the inherited item list then tells which items are shown.
 * DefaultSelection carries the choice: a click stores a control ID in it, and the next layout
 * checks the button with that ID.
 */
#include "screens/KLNScreenRadioButtons.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "screens/CtrlMessage.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/ColumnItemLayout.h"
#include "screens/ScreenItemList.h"

IMPLEMENT_SERIAL(CKLNScreenRadioButtons, CKLNScreenNavigateBtnsBase, VERSIONABLE_SCHEMA | 1)

namespace {
const CItemMessageDef kItemMessages[] = {{"IDS_CTRL_RADIO_BUTTON_%.2d", "Option %.2d"}};
// Numbers are padded to two digits: slot 0 is passed as 1 and gives IDS_CTRL_RADIO_BUTTON_01.
std::string CaptionId(int32_t n) { return FormatItemId(kItemMessages[0].idPattern, n); }
} // namespace

CKLNScreenRadioButtons::CKLNScreenRadioButtons() {
    CKLNScreenRadioButtons::InitNew();
    // Set after InitNew, which does not touch these four fields; calling InitNew again on a used
    // screen keeps their values.
    Cols = 4;
    Distribute = 1;
    DefaultSelection = -99;
    Variable = "%RadioSelection%";
}

void CKLNScreenRadioButtons::InitNew() {
    CKLNScreenNavigateBtnsBase::InitNew();
    ResetItemList();
    // Must run before the loop below, which hands each caption ID to its new control.
    ResetItemMessageIds();
    Type = kScreenRadioButtons;
    ParentWindow = nullptr;
    // The top text gets tab order 0, the 32 buttons 1 to 32 and the bottom text 33.
    NextTabOrder = 0;
    AppendPlainText(*this, 203, NextTabOrder++, 1, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS");
    for (int32_t i = 0; i < kSlots; ++i) {
        auto* radio = AppendScreenControl<CKLNCtrlRadioButton>(*this, kFirstId + i, NextTabOrder++, 0, 0, CaptionIds[i]);
        radio->SetChecked(0);
        radio->Group = 1;
        radio->StartID = kFirstId;
        radio->EndID = kLastId;
    }
    AppendPlainText(*this, 204, NextTabOrder, 1, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS");
}

void CKLNScreenRadioButtons::ResetItemMessageIds() {
    for (int32_t i = 0; i < kSlots; ++i) CaptionIds[i] = CaptionId(i + 1);
}

void CKLNScreenRadioButtons::OnCtrlMessage(CCtrlMessage* message) {
    if (message && message->MsgID == kCtrlMsgClick && message->CtrlID >= kFirstId && message->CtrlID <= kLastId) {
        auto* radio = FindScreenControl<CKLNCtrlRadioButton>(*this, message->CtrlID);
        // The variable receives the control ID as decimal text, not the item number: the third
        // button gives "606".
        if (radio && radio->Enabled && radio->GetChecked())
            SetPreviewVariable(Variable, std::to_string(message->CtrlID));
        // Stored for any click in the ID range, even when the button is disabled or not checked.
        DefaultSelection = message->CtrlID;
    }
    CKLNScreenNavigateBtnsBase::OnCtrlMessage(message);
}

bool CKLNScreenRadioButtons::GetPreviewVariableName(std::string& name) const {
    name = Variable;
    return true;
}

void CKLNScreenRadioButtons::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenNavigateBtnsBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "Please select one of the following options:");
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", "");
    AddItemDefaultMessages(list, kItemMessages, kSlots);
}

// The item is a slot counted from 0: item 2 means control 606 and caption number 03. An item that
// is not shown is left alone.
void CKLNScreenRadioButtons::RemoveItem(int32_t item) {
    if (!IsItemShown(item)) return;
    ResetItemControl(*this, FindScreenControl<CKLNCtrlRadioButton>(*this, kFirstId + item), CaptionId(item + 1));
    TakeItemOut(item);
}

void CKLNScreenRadioButtons::PruneItemMessages() {
    RemoveHiddenItemMessages(*this, kItemMessages, kSlots, [this](int32_t i) { return IsItemShown(i); });
}

void CKLNScreenRadioButtons::EnsureItemMessages() { AddItemMessagesToAllLanguages(*this, kItemMessages, kSlots); }

bool CKLNScreenRadioButtons::ReadTypeXml(CXmlDocument& doc) {
    ReadItemListXml(doc, "NumRadioButtons", "Radio%d");
    XmlReadInt(doc, "Cols", &Cols);
    XmlReadInt(doc, "Distribute", &Distribute);
    XmlReadInt(doc, "DefaultSelection", &DefaultSelection);
    XmlReadString(doc, "Variable", &Variable);
    return true;
}

bool CKLNScreenRadioButtons::WriteTypeXml(CXmlDocument& doc) const {
    WriteItemListXml(doc, "NumRadioButtons", "Radio%d");
    XmlWriteInt(doc, "Cols", Cols);
    XmlWriteInt(doc, "Distribute", Distribute);
    XmlWriteInt(doc, "DefaultSelection", DefaultSelection);
    XmlWriteString(doc, "Variable", Variable);
    return true;
}

void CKLNScreenRadioButtons::Serialize(CArchive& ar) {
    CKLNScreenNavigateBtnsBase::Serialize(ar);
    ar.Version();
    // The order of these calls is the stored form, so moving or inserting one makes existing
    // archives unreadable.
    SerializeItemList(ar);
    ar.Dword(Cols);
    ar.Dword(Distribute);
    ar.Dword(DefaultSelection);
    ar.Text(Variable);
}

// ---------------------------------------------------------------- layout

int32_t CKLNScreenRadioButtons::GetItemsHeight(void* parent) {
    // Passes the same first ID and the same 10 as LayoutScreen, so that both work on the same
    // columns.
    return ColumnItemsHeight(ScreenColumns(*this, parent, kFirstId, 10));
}

void CKLNScreenRadioButtons::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right,
                                          int32_t bottom, int32_t extra) {
    CKLNScreenNavigateBtnsBase::LayoutScreen(parent, useGivenRect, left, top, right, bottom, extra);
    if (!IsLayoutWindow(parent)) return;
    ResetItemMessageIds();
    ParentWindow = parent;
    // Tab orders are dealt out again from 1, in the order in which the layout calls back for the
    // items.
    NextTabOrder = 1;
    LayOutColumnScreen(ScreenColumns(*this, parent, kFirstId, 10), Cols, [this](int32_t i) {
        if (auto* radio = FindScreenControl<CKLNCtrlRadioButton>(*this, kFirstId + i)) {
            radio->SetText(ScreenMessageText(*this, CaptionIds[i]));
            radio->TabOrder = NextTabOrder++;
            // The initial -99 equals no button ID, so nothing is checked until a selection is made
            // or loaded.
            radio->SetChecked(radio->ID == DefaultSelection ? 1 : 0);
        }
    });
}
