#include "screens/KLNScreenStaticText.h"

#include "screens/KLNCtrlStaticText.h"
#include "screens/ScreenItemList.h"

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
    if (!body || !heading) return;
    body->UsePrefix = 0;
    heading->UsePrefix = 0;
    body->SetText(ScreenMessageText(*this, "IDS_CTRL_STATICTEXT_BODY"));
    heading->SetText(ScreenMessageText(*this, "IDS_CTRL_HEADINGTEXT_BODY"));
}
