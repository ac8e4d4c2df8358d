/*
 * Keeps a push button's flag and caption and runs its preview window through the shared set-up of
 * the base. The enabled state is applied once the window exists, and a mnemonic key ends as a
 * click posted to the window.
 */
#include "screens/KLNCtrlButton.h"

#include "core/Archive.h"
#include "core/XmlValues.h"

IMPLEMENT_SERIAL(CKLNCtrlButton, CKLNCtrlBase, VERSIONABLE_SCHEMA | 1)

CKLNCtrlButton::~CKLNCtrlButton() { CKLNCtrlButton::DestroyControlWindow(); }

void CKLNCtrlButton::Serialize(CArchive& ar) {
    CKLNCtrlBase::Serialize(ar);
    ar.Version();
    ar.Dword(FTButton);
}

bool CKLNCtrlButton::ReadXml(CXmlDocument& doc) {
    if (!CKLNCtrlBase::ReadXml(doc)) return false;
    XmlReadInt(doc, "FTButton", &FTButton);
    // The base reader stops inside the Control element, so it is left here, after the last child;
    // leaving sooner would look for FTButton in the parent.
    return LeaveControl(doc);
}

bool CKLNCtrlButton::WriteXml(CXmlDocument& doc, bool withRect) const {
    if (!CKLNCtrlBase::WriteXml(doc, withRect)) return false;
    XmlWriteInt(doc, "FTButton", FTButton);
    return LeaveControl(doc);
}

bool CKLNCtrlButton::CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset,
                                         QVPoint scrollOffset) {
    if (!SetUpControlWindow(parent, screen, areaOffset, scrollOffset)) return false;
    SetEnabled(Enabled);
    return true;
}

void CKLNCtrlButton::DestroyControlWindow() { ReleaseWindowAndFont(); }

bool CKLNCtrlButton::HandleMnemonic(char key) { return HandleWindowMnemonic(*this, GetControlWindow(), key); }

void CKLNCtrlButton::SetText(const std::string& text) {
    Caption = text;
    if (CPreviewWindow* w = GetControlWindow()) w->SetText(text);
}

QVRect CKLNCtrlButton::GetWindowRect(QVPoint scrollOffset) const {
    return FTButton ? Rect : GetDisplayRect(scrollOffset);
}

bool HandleWindowMnemonic(CKLNCtrlBase& control, CPreviewWindow* window, char key) {
    if (!window || !control.Visible || !control.Enabled) return false;
    // Key and text are both raised to upper case, so pressing n finds a marked N and the other way
    // round.
    char k = UpperAscii(std::string(1, key))[0];
    if (!MnemonicMatches(UpperAscii(window->GetText()), k)) return false;
    window->PostClick();
    return true;
}
