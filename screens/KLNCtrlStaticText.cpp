/*
 * Draws a text directly into the parent window and stores the heading flag after the base
 * control's own data. CreateControlWindow prepares the font and remembers the parent, so that
 * later changes of visibility or enabling can invalidate the text's rectangle there. Draw only
 * hands the control to the preview host, while PaintText does the painting with the font, colour
 * and flags chosen by the helpers. HandleMnemonic passes the keyboard focus on to a later control
 * of the same screen.
 */
#include "screens/KLNCtrlStaticText.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "platform/Services.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlListBox.h"
#include "screens/KLNScreenBase.h"
#include "screens/ScreenCanvas.h"
#include "controls/SystemColors.h"

IMPLEMENT_SERIAL(CKLNCtrlStaticText, CKLNCtrlBase, VERSIONABLE_SCHEMA | 1)

CKLNCtrlStaticText::~CKLNCtrlStaticText() { CKLNCtrlStaticText::DestroyControlWindow(); }

void CKLNCtrlStaticText::Serialize(CArchive& ar) {
    CKLNCtrlBase::Serialize(ar);
    ar.Version();
    ar.Dword(IsHeading);
}

bool CKLNCtrlStaticText::ReadXml(CXmlDocument& doc) {
    if (!CKLNCtrlBase::ReadXml(doc)) return false;
    XmlReadInt(doc, "IsHeading", &IsHeading);
    return LeaveControl(doc);
}

bool CKLNCtrlStaticText::WriteXml(CXmlDocument& doc, bool withRect) const {
    if (!CKLNCtrlBase::WriteXml(doc, withRect)) return false;
    XmlWriteInt(doc, "IsHeading", IsHeading);
    return LeaveControl(doc);
}

void CKLNCtrlStaticText::InvalidateText() {
    // ParentWindow is null until CreateControlWindow has run, so property changes made before that
    // cause no redraw.
    if (!ParentWindow) return;
    if (IPreviewHost* host = qv::platform::GetServices().PreviewHost()) host->InvalidateRect(ParentWindow, GetDisplayRect({0, 0}), true);
}

void CKLNCtrlStaticText::SetVisible(int32_t visible) {
    CKLNCtrlBase::SetVisible(visible);
    InvalidateText();
}

void CKLNCtrlStaticText::SetEnabled(int32_t enabled) {
    CKLNCtrlBase::SetEnabled(enabled);
    InvalidateText();
}

bool CKLNCtrlStaticText::CreateControlWindow(void* parent, CKLNScreenBase* screen, QVPoint areaOffset, QVPoint) {
    if (!BeginWindow(screen, areaOffset)) return false;
    if (m_font) m_font->DeleteFont();
    EnsureFont(screen);
    ParentWindow = parent;
    return true;
}

void CKLNCtrlStaticText::DestroyControlWindow() {
    if (m_font) m_font->DeleteFont();
}

void CKLNCtrlStaticText::Draw(void* window, IScreenCanvas* dc, QVPoint offset) {
    if (!Screen || !Visible) return;
    if (IPreviewHost* host = qv::platform::GetServices().PreviewHost()) host->DrawControl(*this, window, dc, offset);
}

void CKLNCtrlStaticText::PaintText(IScreenCanvas& dc, QVPoint offset) {
    if (!Screen || !Visible) return;
    // Each setter returns the previous value, which is put back below in reverse order, so the
    // caller's canvas state survives.
    const CQXFontObject* oldFont = dc.SelectFont(EnsureFont(Screen));
    const uint32_t oldColor = dc.SetTextColor(GetTextColor());
    const bool oldMode = dc.SetTransparent(true);
    dc.DrawText(DisplayText, GetDisplayRect(offset), GetDrawFlags());
    dc.SetTransparent(oldMode);
    dc.SetTextColor(oldColor);
    dc.SelectFont(oldFont);
}

uint32_t CKLNCtrlStaticText::GetDrawFlags() const {
    // 0x50 is word break (0x10) plus tab expansion (0x40). The right-to-left value adds right
    // alignment (0x2) and right-to-left reading (0x20000). Without prefix handling 0x800 joins in,
    // so an RTL text then gives 0x20852.
    uint32_t flags = RTL ? 0x20052u : 0x50u;
    if (!UsePrefix) flags |= 0x800u;
    return flags;
}

uint32_t CKLNCtrlStaticText::GetTextColor() const {
    if (Screen && Screen->StyleData.CstClrs) return Screen->StyleData.Colors[kStyleBDYTXT];
    return GetSystemColor(kSysColorWindowText);
}

CQXFontObject* CKLNCtrlStaticText::EnsureFont(const CKLNScreenBase* screen) {
    return EnsureFontFrom(screen, IsHeading ? kStyleFontHeading : kStyleFontStaticText, IsHeading != 0);
}

bool CKLNCtrlStaticText::HandleMnemonic(char key) {
    if (!Screen || !Visible || !Enabled) return false;
    // Both sides are folded to upper case, so the key matches in either case.
    if (!MnemonicMatches(UpperAscii(DisplayText), UpperAscii(std::string(1, key))[0])) return false;
    bool past = false;
    for (const auto& c : Screen->Controls) {
        if (!c) continue;
        // Controls up to and including this one are skipped, found by ID. "Next" therefore means
        // the order of the Controls list; TabOrder is not looked at.
        if (!past) {
            if (c->ID == ID) past = true;
            continue;
        }
        // Hidden controls are passed over. Enabled is not tested here, so a disabled but visible
        // control also ends the search.
        if (!c->Visible) continue;
        CPreviewWindow* w = c->GetControlWindow();
        switch (c->Type) {
        case kCtrlButton:
        case kCtrlScrollingText:
        case kCtrlComboBox:
        case kCtrlRadioButton:
        case kCtrlProgressBar:
        case kCtrlSelectPackages:
        case kCtrlCheckBox:
            if (w) w->SetFocus();
            return true;
        case kCtrlEditField:
            static_cast<CKLNCtrlEditField*>(c.get())->SetFocusAndSelect(0, -1, false);
            return true;
        case kCtrlListBox:
            if (w) {
                w->SetFocus();
                // An existing selection is kept; the first row is selected only when no row is.
                bool any = false;
                for (const auto& item : w->GetListItems()) any = any || item.selected;
                if (!any) w->SelectItem(0);
            }
            return true;
        // A visible control of any other type, such as a second static text, ends the search with
        // the key unhandled.
        default: return false;
        }
    }
    return false;
}
