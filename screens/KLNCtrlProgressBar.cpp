/*
 * Holds the range, style and caption of a progress bar, stores them in the archive and XML, and
 * shows them in a preview window or through the host. Draw is the second way to the screen: it
 * hides the window and passes the control itself to the preview host for painting. SetText keeps
 * Caption and the window alike.
 */
#include "screens/KLNCtrlProgressBar.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "platform/Services.h"

IMPLEMENT_SERIAL(CKLNCtrlProgressBar, CKLNCtrlBase, VERSIONABLE_SCHEMA | 1)

CKLNCtrlProgressBar::~CKLNCtrlProgressBar() { CKLNCtrlProgressBar::DestroyControlWindow(); }

// Values are told apart by position alone, so these calls must keep their order for stored
// archives to load.
void CKLNCtrlProgressBar::Serialize(CArchive& ar) {
    CKLNCtrlBase::Serialize(ar);
    ar.Version();
    ar.Dword(Style);
    ar.Dword(Min);
    ar.Dword(Max);
    ar.Dword(XPStyleBars);
}

bool CKLNCtrlProgressBar::ReadXml(CXmlDocument& doc) {
    if (!CKLNCtrlBase::ReadXml(doc)) return false;
    XmlReadInt(doc, "Style", &Style);
    XmlReadInt(doc, "Min", &Min);
    XmlReadInt(doc, "Max", &Max);
    XmlReadInt(doc, "XPStyleBars", &XPStyleBars);
    return LeaveControl(doc);
}

bool CKLNCtrlProgressBar::WriteXml(CXmlDocument& doc, bool withRect) const {
    if (!CKLNCtrlBase::WriteXml(doc, withRect)) return false;
    XmlWriteInt(doc, "Style", Style);
    XmlWriteInt(doc, "Min", Min);
    XmlWriteInt(doc, "Max", Max);
    XmlWriteInt(doc, "XPStyleBars", XPStyleBars);
    return LeaveControl(doc);
}

bool CKLNCtrlProgressBar::CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset,
                                              QVPoint scrollOffset) {
    if (!SetUpControlWindow(parent, screen, areaOffset, scrollOffset)) return false;
    SetText(Caption);
    if (!Enabled) m_window->Enable(false);
    return true;
}

void CKLNCtrlProgressBar::DestroyControlWindow() { ReleaseWindowAndFont(); }

void CKLNCtrlProgressBar::Draw(void* window, IScreenCanvas* dc, QVPoint offset) {
    if (!Screen || !Visible) return;
    // Hidden before the host paints, so that the window does not cover the painted bar.
    if (CPreviewWindow* w = GetControlWindow()) w->Show(false);
    if (IPreviewHost* host = qv::platform::GetServices().PreviewHost()) host->DrawControl(*this, window, dc, offset);
}

void CKLNCtrlProgressBar::SetText(const std::string& text) {
    Caption = text;
    if (CPreviewWindow* w = GetControlWindow()) w->SetText(text);
}

// Each limit keeps its low 16 bits: 0 and 100 give 0x00640000, while a Max of 70000 would arrive
// as 4464. The casts to unsigned come first so that a negative limit is masked and shifted without
// signed overflow.
uint32_t CKLNCtrlProgressBar::GetWindowRange() const {
    return (static_cast<uint32_t>(Min) & 0xFFFFu) | ((static_cast<uint32_t>(Max) & 0xFFFFu) << 16);
}
