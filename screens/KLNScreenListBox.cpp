/*
 * Builds a wizard page with a list box between two instruction texts. InitNew creates the three
 * controls after the base's buttons, and LayoutScreen reloads their contents from the messages at
 * each layout before it measures and places them. The list's items come from a single message, so
 * they have no storage of their own here.
 */
#include "screens/KLNScreenListBox.h"

#include "screens/KLNCtrlListBox.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/ScreenItemList.h"

IMPLEMENT_SERIAL(CKLNScreenListBox, CKLNScreenNavigateBtnsBase, VERSIONABLE_SCHEMA | 1)

CKLNScreenListBox::CKLNScreenListBox() { CKLNScreenListBox::InitNew(); }

void CKLNScreenListBox::InitNew() {
    CKLNScreenNavigateBtnsBase::InitNew();
    Type = kScreenListBox;
    // CloseParentWindow does nothing while this is null; LayoutScreen sets it again.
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

void CKLNScreenListBox::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right,
                                     int32_t bottom, int32_t extra) {
    CKLNScreenNavigateBtnsBase::LayoutScreen(parent, useGivenRect, left, top, right, bottom, extra);
    if (!IsLayoutWindow(parent)) return;
    ParentWindow = parent;
    auto* topText = FindScreenControl<CKLNCtrlStaticText>(*this, 203);
    auto* bottomText = FindScreenControl<CKLNCtrlStaticText>(*this, 204);
    auto* list = FindScreenControl<CKLNCtrlListBox>(*this, 1400);
    // All three controls are needed; if one is missing, only the base's layout has been done.
    if (!topText || !bottomText || !list) return;
    topText->UsePrefix = 0;
    bottomText->UsePrefix = 0;
    const std::string items = ScreenMessageText(*this, "IDS_CTRL_LISTBOX");
    list->SetText(items);
    list->SetItemsFromText(items);
    // The texts are set before the measuring below, which works from DisplayText.
    topText->SetText(ScreenMessageText(*this, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS"));
    bottomText->SetText(ScreenMessageText(*this, "IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS"));

    const QVRect a = ControlArea;
    const int32_t height = a.bottom - a.top;
    const int32_t half = static_cast<int32_t>(height * 0.5);
    int32_t hTop = WrappedTextHeight(parent, topText->GetFont(this), a, topText->DisplayText);
    int32_t hBottom = WrappedTextHeight(parent, bottomText->GetFont(this), a, bottomText->DisplayText);
    if (int64_t{hTop} + hBottom + half + 10 > height) {
        // The taller text shrinks first, then both together, until the list can have half the
        // area. With height 200 the texts may take 90: heights 80 and 60 first become 60 and 60,
        // then 45 and 45. The test for a height above 0 ends the loop in an area too small for the
        // list's half and the gaps. The sums are 64-bit so that large heights cannot overflow.
        while (int64_t{hTop} + hBottom > int64_t{height} - half - 10 && (hTop > 0 || hBottom > 0)) {
            if (hTop > hBottom) --hTop;
            else if (hBottom > hTop) --hBottom;
            else {
                --hTop;
                --hBottom;
            }
        }
    }
    topText->Rect = {a.left, a.top, a.right, a.top + hTop};
    bottomText->Rect = {a.left, a.bottom - hBottom, a.right, a.bottom};
    // The two 5-pixel gaps are the 10 reserved above; in the example the list gets 200 - 45 - 45 -
    // 10 = 100.
    list->Rect = {a.left, a.top + hTop + 5, a.right, a.bottom - hBottom - 5};
}
