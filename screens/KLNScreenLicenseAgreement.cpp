#include "screens/KLNScreenLicenseAgreement.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/ScreenItemList.h"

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
    CKLNScreenNavigateBtnsBase::DestroyControlWindows();
}

void CKLNScreenLicenseAgreement::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenNavigateBtnsBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_SCROLLTEXT_BODY", "Insert your license agreement text here...");
    SetOrAddMessage(list, "IDS_CTRL_SCROLLTEXT_FILE", "");
    SetOrAddMessage(list, "IDS_CTRL_RADIOBTN_AGREE", "I agree to the terms of this license agreement");
    SetOrAddMessage(list, "IDS_CTRL_RADIOBTN_DISAGREE", "I do not agree to the terms of this license agreement");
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
    CKLNScreenNavigateBtnsBase::Serialize(ar);
    ar.Version();
    ar.Dword(Checked);
}
