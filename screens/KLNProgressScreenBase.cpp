/*
 * Implements a progress screen with a Cancel button and an event set that depends on
 * IsWhileInstallingMode. Reading XML or changing the mode rebuilds that set, so events and mode
 * stay in step. A click on Cancel runs the "On Cancel" script and then asks the preview window to
 * close. Layout lets the base place its parts first and then puts the button into the resulting
 * footer.
 */
#include "screens/KLNProgressScreenBase.h"

#include "core/Archive.h"
#include "core/XmlValues.h"
#include "platform/Services.h"
#include "screens/CtrlMessage.h"
#include "screens/KLNCtrlButton.h"
#include "screens/PreviewHost.h"

IMPLEMENT_SERIAL(CKLNProgressScreenBase, CKLNScreenBase, VERSIONABLE_SCHEMA | 1)

namespace {
constexpr uint32_t kWmClose = 0x0010;
} // namespace

// The qualified call names this class's own version, which is also the one a virtual call would
// reach during construction.
CKLNProgressScreenBase::CKLNProgressScreenBase() { CKLNProgressScreenBase::InitNew(); }

void CKLNProgressScreenBase::InitNew() {
    CKLNScreenBase::InitNew();
    auto cancel = std::make_unique<CKLNCtrlButton>();
    cancel->ID = kIdButtonCancel;
    cancel->TabOrder = -10;
    cancel->Visible = 1;
    cancel->Enabled = 1;
    cancel->FTButton = 1;
    cancel->SetText(ExpandScreenText(MsgStore.GetMessage("IDS_CTRL_BUTTON_CANCEL")));
    Controls.push_back(std::move(cancel));
    IsWhileInstallingMode = 0;
}

// The defaults of the mode are added first, then every event outside its list is removed,
// including those of the other mode. Going from 0 to 1 drops "On Start" and "On Finish" and brings
// in "On Progress".
void CKLNProgressScreenBase::CreateDefaultEvents() {
    CKLNScreenBase::CreateDefaultEvents();
    if (IsWhileInstallingMode != 0) {
        AddDefaultEvent("On Preload", "", "");
        AddDefaultEvent("On Progress",
                        "number e_Stage, string e_CurrentItemText, number e_CurrentItemPct, number e_StagePct", "");
        AddDefaultEvent("On Cancel", "", "");
        RemoveEventsNotIn({"On Preload", "On Progress", "On Cancel"});
    } else {
        AddDefaultEvent("On Preload", "", "");
        AddDefaultEvent("On Start", "", "");
        AddDefaultEvent("On Finish", "", "");
        AddDefaultEvent("On Cancel", "", "");
        RemoveEventsNotIn({"On Preload", "On Start", "On Finish", "On Cancel"});
    }
}

void CKLNProgressScreenBase::SetWhileInstallingMode(int32_t value) {
    // An unchanged value returns early, leaving the event list untouched.
    if (value == IsWhileInstallingMode) return;
    IsWhileInstallingMode = value;
    CreateDefaultEvents();
}

void CKLNProgressScreenBase::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_BUTTON_CANCEL", "Cancel");
}

void CKLNProgressScreenBase::OnCtrlMessage(CCtrlMessage* message) {
    if (message && message->CtrlID == kIdButtonCancel) {
        // Every message from the Cancel button is marked handled, but only a click runs the
        // script. The base still receives the message afterwards.
        message->Handled = true;
        if (message->MsgID == kCtrlMsgClick) {
            if (const CQXEvent* ev = FindEvent("On Cancel")) {
                RunPreviewEventScript(Name + " > " + ev->Name, "", ev->Script);
                // The close message is posted rather than sent, so it is processed after this
                // handler has returned.
                if (ParentWindow)
                    if (IPreviewHost* host = qv::platform::GetServices().PreviewHost()) host->PostWindowMessage(ParentWindow, kWmClose, 0, 0);
            }
        }
    }
    CKLNScreenBase::OnCtrlMessage(message);
}

bool CKLNProgressScreenBase::ReadXml(CXmlDocument& doc, bool readLanguages) {
    const bool ok = CKLNScreenBase::ReadXml(doc, readLanguages);
    // The events are rebuilt after the base read because they depend on the mode stored in the
    // XML. This also happens when the read failed; the base's result is still what the caller
    // gets.
    CreateDefaultEvents();
    return ok;
}

bool CKLNProgressScreenBase::ReadTypeXml(CXmlDocument& doc) {
    XmlReadInt(doc, "IsWhileInstallingMode", &IsWhileInstallingMode);
    return true;
}

bool CKLNProgressScreenBase::WriteTypeXml(CXmlDocument& doc) const {
    XmlWriteInt(doc, "IsWhileInstallingMode", IsWhileInstallingMode);
    return true;
}

void CKLNProgressScreenBase::Serialize(CArchive& ar) {
    // Version and mode come before the base form here, and the same sequence serves loading and
    // storing, so changing it would make existing archives unreadable.
    ar.Version();
    ar.Dword(IsWhileInstallingMode);
    CKLNScreenBase::Serialize(ar);
}

void CKLNProgressScreenBase::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right,
                                          int32_t bottom, int32_t extra) {
    CKLNScreenBase::LayoutScreen(parent, useGivenRect, left, top, right, bottom, extra);
    if (!IsLayoutWindow(parent)) return;
    const QVRect f = FooterRect;
    const int32_t measured = MeasureStandardButton(*this, parent, kIdButtonCancel);
    if (measured < 0 && !FindControlById(kIdButtonCancel)) return;  // nothing to place
    const int32_t w = FooterButtonWidth(f, measured);
    // The button is 25 high, centred vertically and 15 from the footer's right edge. A footer with
    // top 300, height 45 and right 500 gives t = 310 and r = 485; with a width of 75 the button
    // spans 410 to 485.
    const int32_t t = f.top + (f.Height() - 25) / 2;
    const int32_t r = f.right - 15;
    PlaceStandardButton(*this, kIdButtonCancel, {r - w, t, r, t + 25});
}
