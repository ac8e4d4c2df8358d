/*
 * Keeps a check box's label, state and variable name, and mirrors label and state in the preview
 * window while there is one. Loading only fills the fields; the stored state reaches the window
 * when it is created, and later changes go through SetChecked.
 */
#include "screens/KLNCtrlCheckBox.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "screens/KLNCtrlButton.h"

IMPLEMENT_SERIAL(CKLNCtrlCheckBox, CKLNCtrlBase, VERSIONABLE_SCHEMA | 1)

CKLNCtrlCheckBox::~CKLNCtrlCheckBox() { CKLNCtrlCheckBox::DestroyControlWindow(); }

void CKLNCtrlCheckBox::Serialize(CArchive& ar) {
    CKLNCtrlBase::Serialize(ar);
    ar.Version();
    ar.Dword(Checked);
    ar.Text(Variable);
}

bool CKLNCtrlCheckBox::ReadXml(CXmlDocument& doc) {
    if (!CKLNCtrlBase::ReadXml(doc)) return false;
    XmlReadInt(doc, "Checked", &Checked);
    XmlReadString(doc, "Variable", &Variable);
    return LeaveControl(doc);
}

bool CKLNCtrlCheckBox::WriteXml(CXmlDocument& doc, bool withRect) const {
    if (!CKLNCtrlBase::WriteXml(doc, withRect)) return false;
    XmlWriteInt(doc, "Checked", Checked);
    XmlWriteString(doc, "Variable", Variable);
    return LeaveControl(doc);
}

bool CKLNCtrlCheckBox::CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset,
                                           QVPoint scrollOffset) {
    if (!SetUpControlWindow(parent, screen, areaOffset, scrollOffset)) return false;
    SetEnabled(Enabled);
    // The member can be used without a null test, because the set-up returns true only when a
    // window was made.
    m_window->SetChecked(Checked != 0);
    return true;
}

void CKLNCtrlCheckBox::DestroyControlWindow() { ReleaseWindowAndFont(); }

bool CKLNCtrlCheckBox::HandleMnemonic(char key) { return HandleWindowMnemonic(*this, GetControlWindow(), key); }

void CKLNCtrlCheckBox::SetText(const std::string& text) {
    Label = text;
    if (CPreviewWindow* w = GetControlWindow()) w->SetText(text);
}

void CKLNCtrlCheckBox::AddDefaultMessages(CKLNScreenBase* screen) {
    CKLNCtrlBase::AddDefaultMessages(screen);
    // A name that is already set is kept. Item number 3 gives check03, even without a screen, when
    // the base call above does nothing.
    if (Variable.empty()) Variable = FormatIdPattern("check%.2d", GetItemNumber());
}

void CKLNCtrlCheckBox::SetChecked(int32_t checked) {
    if (checked == Checked) return;
    Checked = checked;
    if (CPreviewWindow* w = GetControlWindow()) w->SetChecked(checked != 0);
}
