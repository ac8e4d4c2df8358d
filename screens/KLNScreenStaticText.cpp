/*
 * Shows a heading above a body text, both reloaded from their messages at each layout in a real
 * window. The heading is measured with the text just loaded and the body takes the remaining
 * height, so the texts must be set before the rectangles are worked out.
 */
#include "screens/KLNScreenStaticText.h"

#include "screens/KLNCtrlStaticText.h"
#include "screens/ScreenCanvas.h"
#include "screens/ScreenItemList.h"

#include <algorithm>

IMPLEMENT_SERIAL(CKLNScreenStaticText, CKLNScreenNavigateBtnsBase, VERSIONABLE_SCHEMA | 1)

CKLNScreenStaticText::CKLNScreenStaticText() { CKLNScreenStaticText::InitNew(); }

void CKLNScreenStaticText::InitNew() {
    CKLNScreenNavigateBtnsBase::InitNew();
    Type = kScreenStaticText;
    auto* body = AppendScreenControl<CKLNCtrlStaticText>(*this, 200, 1, 1, 1, "IDS_CTRL_STATICTEXT_BODY");
    body->IsHeading = 0;
    body->UsePrefix = 0;
    auto* heading = AppendScreenControl<CKLNCtrlStaticText>(*this, 300, 2, 1, 1, "IDS_CTRL_HEADINGTEXT_BODY");
    heading->IsHeading = 1;
    heading->UsePrefix = 0;
}

void CKLNScreenStaticText::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenNavigateBtnsBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_STATICTEXT_BODY", "Your text goes here.");
    SetOrAddMessage(list, "IDS_CTRL_HEADINGTEXT_BODY", "Title");
}

void CKLNScreenStaticText::LoadLayoutTexts() {
    auto* body = FindScreenControl<CKLNCtrlStaticText>(*this, 200);
    auto* heading = FindScreenControl<CKLNCtrlStaticText>(*this, 300);
    // Both controls are needed; with one missing, neither is changed.
    if (!body || !heading) return;
    body->UsePrefix = 0;
    heading->UsePrefix = 0;
    body->SetText(ScreenMessageText(*this, "IDS_CTRL_STATICTEXT_BODY"));
    heading->SetText(ScreenMessageText(*this, "IDS_CTRL_HEADINGTEXT_BODY"));
}

void CKLNScreenStaticText::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right,
                                        int32_t bottom, int32_t extra) {
    CKLNScreenNavigateBtnsBase::LayoutScreen(parent, useGivenRect, left, top, right, bottom, extra);
    if (!IsLayoutWindow(parent)) return;
    auto* body = FindScreenControl<CKLNCtrlStaticText>(*this, 200);
    auto* heading = FindScreenControl<CKLNCtrlStaticText>(*this, 300);
    if (!body || !heading) return;
    LoadLayoutTexts();
    const QVRect a = ControlArea;
    if (heading->Visible) {
        // For a right-to-left screen the heading is measured with the matching reading order and
        // alignment.
        const uint32_t flags = RTL ? (kDtRtlReading | kDtRight) : 0u;
        const int32_t h = WrappedTextHeight(parent, heading->GetFont(this), a, heading->DisplayText, flags);
        // The sum is formed in 64 bits so that a large height cannot overflow before it is cut at
        // the area's bottom. In an area from 0 to 100, a heading 30 high takes 0 to 30 and the
        // body 35 to 100.
        heading->Rect = {a.left, a.top, a.right, SaturateToInt32(std::min<int64_t>(int64_t{a.top} + h, a.bottom))};
        body->Rect = {a.left, heading->Rect.bottom + 5, a.right, a.bottom};
    } else {
        // A hidden heading gives up its space and the gap, so the body starts at the area's top.
        heading->Rect = {};
        body->Rect = a;
    }
}
