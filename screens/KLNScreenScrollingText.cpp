/*
 * Shows one scrolling text that fills the whole control area. Each layout in a real window fetches
 * the texts again before placing the control, so changed messages or a changed file show up at the
 * next layout.
 */
#include "screens/KLNScreenScrollingText.h"

#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNScreenLicenseAgreement.h"
#include "screens/ScreenItemList.h"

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

void CKLNScreenScrollingText::LoadLayoutTexts() {
    auto* text = FindScreenControl<CKLNCtrlScrollingText>(*this, 400);
    if (!text) return;
    text->DisplayText = ScreenMessageText(*this, "IDS_CTRL_SCROLLTEXT_BODY");
    // Any other SpecifyType keeps the message text as the body, and no file is read.
    if (text->SpecifyType != 0) return;
    text->FilePath = ScreenMessageText(*this, "IDS_CTRL_SCROLLTEXT_FILE");
    // Runs after DisplayText was set from the body message, so the file's content is what is set
    // last.
    text->SetText(ReadScreenTextFile(text->FilePath, true));
}

void CKLNScreenScrollingText::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right,
                                           int32_t bottom, int32_t extra) {
    CKLNScreenNavigateBtnsBase::LayoutScreen(parent, useGivenRect, left, top, right, bottom, extra);
    // Without a layout window only the base layout runs; the texts and the rectangle stay as they
    // were.
    if (!IsLayoutWindow(parent)) return;
    auto* text = FindScreenControl<CKLNCtrlScrollingText>(*this, 400);
    if (!text) return;
    LoadLayoutTexts();
    text->Rect = ControlArea;
}
