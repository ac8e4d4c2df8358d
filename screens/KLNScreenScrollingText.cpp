#include "screens/KLNScreenScrollingText.h"

#include "screens/KLNScreenLicenseAgreement.h"

IMPLEMENT_SERIAL(CKLNScreenScrollingText, CKLNScreenNavigateBtnsBase, VERSIONABLE_SCHEMA | 1)

CKLNScreenScrollingText::CKLNScreenScrollingText() { CKLNScreenScrollingText::InitNew(); }

void CKLNScreenScrollingText::InitNew() {
    CKLNScreenNavigateBtnsBase::InitNew();
    Type = kScreenScrollingText;
    AppendBodyScrollingText(*this);
}

void CKLNScreenScrollingText::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenNavigateBtnsBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_SCROLLTEXT_BODY", "Insert your text here...");
    SetOrAddMessage(list, "IDS_CTRL_SCROLLTEXT_FILE", "");
}
