/*
 * Shows a captioned frame in a preview window and reads and writes it as XML through the base
 * class alone. The caption is kept in DisplayText, so SetText also works before a window exists.
 */
#include "screens/KLNCtrlGroupBox.h"

IMPLEMENT_SERIAL(CKLNCtrlGroupBox, CKLNCtrlBase, VERSIONABLE_SCHEMA | 1)

CKLNCtrlGroupBox::~CKLNCtrlGroupBox() { CKLNCtrlGroupBox::DestroyControlWindow(); }

bool CKLNCtrlGroupBox::ReadXml(CXmlDocument& doc) {
    if (!CKLNCtrlBase::ReadXml(doc)) return false;
    return LeaveControl(doc);
}

// Unlike ReadXml it does not call LeaveControl, so the caller still has to step out of the
// element, and it reports success whatever the base returns.
bool CKLNCtrlGroupBox::ReadXmlLegacy(CXmlDocument& doc) {
    CKLNCtrlBase::ReadXml(doc);
    return true;
}

bool CKLNCtrlGroupBox::WriteXml(CXmlDocument& doc, bool withRect) const {
    if (!CKLNCtrlBase::WriteXml(doc, withRect)) return false;
    return LeaveControl(doc);
}

bool CKLNCtrlGroupBox::CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset,
                                           QVPoint scrollOffset) {
    if (!SetUpControlWindow(parent, screen, areaOffset, scrollOffset)) return false;
    SetEnabled(Enabled);
    return true;
}

void CKLNCtrlGroupBox::DestroyControlWindow() { ReleaseWindowAndFont(); }

void CKLNCtrlGroupBox::SetText(const std::string& text) {
    DisplayText = text;
    if (CPreviewWindow* w = GetControlWindow()) w->SetText(text);
}
