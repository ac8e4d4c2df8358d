/*
 * Builds a wizard page that shows an agreement above two radio buttons and remembers which button
 * is selected. InitNew creates the controls. LayoutScreen lets the base place its parts, calls
 * LoadLayoutTexts to fill the controls, then positions them in ControlArea. Checked carries the
 * choice from one preview to the next: LoadLayoutTexts puts it into the buttons and
 * DestroyControlWindows reads it back. The XML and archive forms store the same field.
 */
#include "screens/KLNScreenLicenseAgreement.h"

#include "core/Archive.h"
#include "core/TextFile.h"
#include "core/XmlValues.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/ScreenItemList.h"

#include <algorithm>

IMPLEMENT_SERIAL(CKLNScreenLicenseAgreement, CKLNScreenNavigateBtnsBase, VERSIONABLE_SCHEMA | 1)

CKLNCtrlScrollingText* AppendBodyScrollingText(CKLNScreenBase& screen) {
    auto* text = AppendScreenControl<CKLNCtrlScrollingText>(screen, 400, 1, 1, 1, "IDS_CTRL_SCROLLTEXT_BODY");
    text->TextAlign = 0;
    text->VertScroll = 1;
    text->HorizScroll = 0;
    text->RTLReadingOrder = 0;
    text->Style = 1;
    text->ReadOnly = 1;
    return text;
}

// A failed read returns the error text in place of the file's text, so the caller can show either
// in the same control. The error text leaves before the expansion step, so a path in it is never
// expanded.
std::string ReadScreenTextFile(const std::string& path, bool expand) {
    std::string text;
    const int rc = ReadTextFileLimited(path, text);
    if (rc != kTextFileRead) return CKLNCtrlScrollingText::FileErrorText(rc, path);
    return expand ? ExpandScreenText(text) : text;
}

// Checked starts at 0, the agree choice. It is set here because InitNew does not touch it.
CKLNScreenLicenseAgreement::CKLNScreenLicenseAgreement() {
    Checked = 0;
    CKLNScreenLicenseAgreement::InitNew();
}

void CKLNScreenLicenseAgreement::InitNew() {
    CKLNScreenNavigateBtnsBase::InitNew();
    Type = kScreenLicenseAgreement;
    AppendBodyScrollingText(*this);
    auto* agree = AppendScreenControl<CKLNCtrlRadioButton>(*this, 602, 2, 1, 1, "IDS_CTRL_RADIOBTN_AGREE");
    agree->Group = 1;
    // Both buttons name the same range, 602 to 603, and only the first has Group set, so the two
    // form one choice.
    agree->StartID = 602;
    agree->EndID = 603;
    auto* disagree = AppendScreenControl<CKLNCtrlRadioButton>(*this, 603, 3, 1, 1, "IDS_CTRL_RADIOBTN_DISAGREE");
    disagree->Group = 0;
    disagree->StartID = 602;
    disagree->EndID = 603;
}

void CKLNScreenLicenseAgreement::DestroyControlWindows() {
    // Only a shown preview holds a choice; without its window the button's
    // state is not the user's and Checked stays.
    auto* agree = FindScreenControl<CKLNCtrlRadioButton>(*this, 602);
    if (agree && agree->GetControlWindow()) Checked = agree->GetChecked() ? 0 : 1;
    // Runs last because the choice above is read through the button's window.
    CKLNScreenNavigateBtnsBase::DestroyControlWindows();
}

void CKLNScreenLicenseAgreement::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenNavigateBtnsBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_SCROLLTEXT_BODY", "Insert your license agreement text here...");
    SetOrAddMessage(list, "IDS_CTRL_SCROLLTEXT_FILE", "");
    SetOrAddMessage(list, "IDS_CTRL_RADIOBTN_AGREE", "I agree to the terms of this license agreement");
    SetOrAddMessage(list, "IDS_CTRL_RADIOBTN_DISAGREE", "I do not agree to the terms of this license agreement");
}

void CKLNScreenLicenseAgreement::LoadLayoutTexts() {
    auto* text = FindScreenControl<CKLNCtrlScrollingText>(*this, 400);
    if (!text) return;
    text->DisplayText = ScreenMessageText(*this, "IDS_CTRL_SCROLLTEXT_BODY");
    text->FilePath = ScreenMessageText(*this, "IDS_CTRL_SCROLLTEXT_FILE");
    // The agreement is shown as its file holds it: no variables expanded.
    if (text->SpecifyType == 0) text->SetText(ReadScreenTextFile(text->FilePath, false));

    auto* agree = FindScreenControl<CKLNCtrlRadioButton>(*this, 602);
    auto* disagree = FindScreenControl<CKLNCtrlRadioButton>(*this, 603);
    if (!agree || !disagree) return;
    agree->SetText(ScreenMessageText(*this, "IDS_CTRL_RADIOBTN_AGREE"));
    disagree->SetText(ScreenMessageText(*this, "IDS_CTRL_RADIOBTN_DISAGREE"));
    const bool agreed = Checked == 0;
    // The one to be checked goes last, so its window ends up checked.
    CKLNCtrlRadioButton* on = agreed ? agree : disagree;
    CKLNCtrlRadioButton* off = agreed ? disagree : agree;
    off->SetChecked(0);
    on->SetChecked(1);
}

bool CKLNScreenLicenseAgreement::ReadTypeXml(CXmlDocument& doc) {
    XmlReadInt(doc, "Checked", &Checked);
    return true;
}

bool CKLNScreenLicenseAgreement::WriteTypeXml(CXmlDocument& doc) const {
    XmlWriteInt(doc, "Checked", Checked);
    return true;
}

void CKLNScreenLicenseAgreement::Serialize(CArchive& ar) {
    // The order of these calls is the stored format, for reading as well as writing: base data,
    // version, then Checked.
    CKLNScreenNavigateBtnsBase::Serialize(ar);
    ar.Version();
    ar.Dword(Checked);
}

void CKLNScreenLicenseAgreement::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top,
                                              int32_t right, int32_t bottom, int32_t extra) {
    CKLNScreenNavigateBtnsBase::LayoutScreen(parent, useGivenRect, left, top, right, bottom, extra);
    if (!IsLayoutWindow(parent)) return;
    auto* text = FindScreenControl<CKLNCtrlScrollingText>(*this, 400);
    if (!text) return;
    LoadLayoutTexts();
    const QVRect a = ControlArea;
    // The text gets the whole area first, which stays its place if either button is missing and
    // the method returns below.
    text->Rect = a;
    auto* agree = FindScreenControl<CKLNCtrlRadioButton>(*this, 602);
    auto* disagree = FindScreenControl<CKLNCtrlRadioButton>(*this, 603);
    if (!agree || !disagree) return;
    // One line in the disagree button's font sets the row height for both buttons, at least 10.
    // With a.bottom 300 and h 16, disagree spans 287 to 305, agree 264 to 282, and the text ends
    // at 259, leaving 5 pixels between neighbours.
    const int32_t h = std::max(10, WrappedTextHeight(parent, disagree->GetFont(this), a, "||"));
    disagree->Rect = {a.left, a.bottom + 3 - h, a.right, a.bottom + 5};
    agree->Rect = {a.left, a.bottom - 2 * h - 4, a.right, a.bottom - h - 2};
    text->Rect = {a.left, a.top, a.right, a.bottom - 2 * h - 9};
}
