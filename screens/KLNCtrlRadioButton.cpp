/*
 * Keeps one button of a radio group in step with its preview window and with the screen's preview
 * variable. CheckedState holds the state while there is no window; with one, GetChecked refreshes
 * it from there. SetChecked works the other way, from the member to the window and on to the
 * variable.
 */
#include "screens/KLNCtrlRadioButton.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNScreenBase.h"

IMPLEMENT_SERIAL(CKLNCtrlRadioButton, CKLNCtrlBase, VERSIONABLE_SCHEMA | 1)

CKLNCtrlRadioButton::~CKLNCtrlRadioButton() { CKLNCtrlRadioButton::DestroyControlWindow(); }

// StartID and EndID are stored as plain numbers by position, so the order of the calls must not
// change.
void CKLNCtrlRadioButton::Serialize(CArchive& ar) {
    CKLNCtrlBase::Serialize(ar);
    ar.Version();
    ar.Dword(Group);
    ar.Dword(StartID);
    ar.Dword(EndID);
}

bool CKLNCtrlRadioButton::ReadXml(CXmlDocument& doc) {
    if (!CKLNCtrlBase::ReadXml(doc)) return false;
    XmlReadInt(doc, "Group", &Group);
    XmlReadInt(doc, "StartID", &StartID);
    XmlReadInt(doc, "EndID", &EndID);
    return LeaveControl(doc);
}

bool CKLNCtrlRadioButton::WriteXml(CXmlDocument& doc, bool withRect) const {
    if (!CKLNCtrlBase::WriteXml(doc, withRect)) return false;
    XmlWriteInt(doc, "Group", Group);
    XmlWriteInt(doc, "StartID", StartID);
    XmlWriteInt(doc, "EndID", EndID);
    return LeaveControl(doc);
}

bool CKLNCtrlRadioButton::CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset,
                                              QVPoint scrollOffset) {
    if (!SetUpControlWindow(parent, screen, areaOffset, scrollOffset)) return false;
    if (!Enabled) m_window->Enable(false);
    // In design mode the window starts unchecked.
    m_window->SetChecked(!DesignMode && CheckedState);
    return true;
}

void CKLNCtrlRadioButton::DestroyControlWindow() { ReleaseWindowAndFont(); }

bool CKLNCtrlRadioButton::HandleMnemonic(char key) { return HandleWindowMnemonic(*this, GetControlWindow(), key); }

void CKLNCtrlRadioButton::SetText(const std::string& text) {
    Label = text;
    if (CPreviewWindow* w = GetControlWindow()) w->SetText(text);
}

int32_t CKLNCtrlRadioButton::GetChecked() {
    // The user may have clicked since the last call, so the window's state replaces the stored
    // one.
    if (CPreviewWindow* w = GetControlWindow()) CheckedState = w->GetChecked() ? 1 : 0;
    return CheckedState;
}

void CKLNCtrlRadioButton::SetChecked(int32_t checked) {
    CheckedState = checked;
    if (CPreviewWindow* w = GetControlWindow()) {
        // A button that is already checked is left alone; otherwise the whole range from StartID
        // to EndID is passed on.
        if (checked && !w->GetChecked()) w->CheckInGroup(StartID, EndID);
        else if (!checked) w->SetChecked(false);
    }
    std::string variable;
    // Only a checked button writes: ID 1003 stores "1003". Clearing a button leaves the variable
    // alone, so it cannot wipe the choice another button has written.
    if (CheckedState && Screen && Screen->GetPreviewVariableName(variable))
        Screen->SetPreviewVariable(variable, std::to_string(ID));
}
