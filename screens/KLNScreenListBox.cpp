#include "screens/KLNScreenListBox.h"

#include "screens/KLNCtrlListBox.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/ScreenItemList.h"

IMPLEMENT_SERIAL(CKLNScreenListBox, CKLNScreenNavigateBtnsBase, VERSIONABLE_SCHEMA | 1)

CKLNScreenListBox::CKLNScreenListBox() { CKLNScreenListBox::InitNew(); }

void CKLNScreenListBox::InitNew() {
    CKLNScreenNavigateBtnsBase::InitNew();
    Type = kScreenListBox;
    ParentWindow = nullptr;
    auto* top = AppendScreenControl<CKLNCtrlStaticText>(*this, 203, 1, 1, 1, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS");
    top->IsHeading = 0;
    top->UsePrefix = 0;
    auto* list = AppendScreenControl<CKLNCtrlListBox>(*this, 1400, 2, 1, 1, "");
    list->Sorted = 0;
    list->SetText(ScreenMessageText(*this, "IDS_CTRL_LISTBOX"));
    list->SetItemsFromText(ScreenMessageText(*this, "IDS_CTRL_LISTBOX"));
    auto* bottom =
        AppendScreenControl<CKLNCtrlStaticText>(*this, 204, 3, 1, 1, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS");
    bottom->IsHeading = 0;
    bottom->UsePrefix = 0;
}

void CKLNScreenListBox::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenNavigateBtnsBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "Please select one of the following options:");
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", "");
    SetOrAddMessage(list, "IDS_CTRL_LISTBOX", "");
}
