/*
 * Gives a wizard page its footer buttons, their default events and their preview behaviour.
 * InitNew creates the buttons, and LayoutScreen measures their texts, picks one shared width and
 * places them from the footer's edges. In a preview, OnCtrlMessage turns a button message into the
 * event of that button, runs its script through RunEventForPreview and, for the buttons that leave
 * the page, asks the window to close. The free functions take any CKLNScreenBase, so they look up
 * the button and check for it themselves.
 */
#include "screens/KLNScreenNavigateBtnsBase.h"

#include "platform/Services.h"
#include "screens/CtrlMessage.h"
#include "screens/KLNCtrlButton.h"
#include "screens/PreviewHost.h"
#include "screens/SystemMetrics.h"
#include "screens/TextExtentHelper.h"

#include <algorithm>

IMPLEMENT_SERIAL(CKLNScreenNavigateBtnsBase, CKLNScreenBase, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr uint32_t kWmClose = 0x0010;

// The events CreateDefaultEvents keeps. A default event added there but not listed here would be
// removed again at the end of that method.
const char* const kNavigateEvents[] = {"On Preload", "On Back", "On Next", "On Cancel", "On Help", "On Ctrl Message"};

} // namespace

const char* StandardButtonMessageId(int32_t id) {
    switch (id) {
    case kIdButtonNext: return "IDS_CTRL_BUTTON_NEXT";
    case kIdButtonBack: return "IDS_CTRL_BUTTON_BACK";
    case kIdButtonCancel: return "IDS_CTRL_BUTTON_CANCEL";
    case kIdButtonHelp: return "IDS_CTRL_BUTTON_HELP";
    // Callers take nullptr to mean that the ID is not a standard button.
    default: return nullptr;
    }
}

CKLNScreenNavigateBtnsBase::CKLNScreenNavigateBtnsBase() { CKLNScreenNavigateBtnsBase::InitNew(); }

void CKLNScreenNavigateBtnsBase::InitNew() {
    // The base reset comes first, then the buttons are appended. A derived screen that calls this
    // before adding its own controls has the buttons ahead of them in Controls.
    CKLNScreenBase::InitNew();
    AddStandardButton(kIdButtonHelp, "IDS_CTRL_BUTTON_HELP", 75);
    AddStandardButton(kIdButtonBack, "IDS_CTRL_BUTTON_BACK", 76);
    AddStandardButton(kIdButtonNext, "IDS_CTRL_BUTTON_NEXT", -10);
    AddStandardButton(kIdButtonCancel, "IDS_CTRL_BUTTON_CANCEL", -9);
}

void CKLNScreenNavigateBtnsBase::AddStandardButton(int32_t id, const char* messageId, int32_t tabOrder) {
    auto button = std::make_unique<CKLNCtrlButton>();
    button->ID = id;
    button->TabOrder = tabOrder;
    button->Visible = 1;
    button->Enabled = 1;
    button->FTButton = 1;
    // This text reflects the language at creation; PlaceStandardButton sets it again at each
    // layout.
    button->SetText(ExpandScreenText(MsgStore.GetMessage(messageId)));
    Controls.push_back(std::move(button));
}

void CKLNScreenNavigateBtnsBase::CreateDefaultEvents() {
    CKLNScreenBase::CreateDefaultEvents();
    AddDefaultEvent("On Preload", "", "");
    AddDefaultEvent("On Back", "", "Screen.Back();");
    AddDefaultEvent("On Next", "", "Screen.Next();");
    AddDefaultEvent("On Cancel", "", "if g_ConfirmSetupAbort() then\r\n\tApplication.Exit();\r\nend");
    AddDefaultEvent("On Help", "", "");
    AddDefaultEvent("On Ctrl Message", "number e_CtrlID, number e_MsgID, table e_Details", "");
    // Runs after the base and the additions above, so it also removes base events that are not in
    // the list.
    RemoveEventsNotIn(std::vector<std::string>(std::begin(kNavigateEvents), std::end(kNavigateEvents)));
}

void CKLNScreenNavigateBtnsBase::AddDefaultMessages(CKLNMessageList* list) {
    CKLNScreenBase::AddDefaultMessages(list);
    SetOrAddMessage(list, "IDS_CTRL_BUTTON_NEXT", "Next >");
    SetOrAddMessage(list, "IDS_CTRL_BUTTON_BACK", "< Back");
    SetOrAddMessage(list, "IDS_CTRL_BUTTON_CANCEL", "Cancel");
    SetOrAddMessage(list, "IDS_CTRL_BUTTON_HELP", "Help");
}

// The result tells only whether the event exists, not how its script ended; OnCtrlMessage closes
// the window on that basis.
bool CKLNScreenNavigateBtnsBase::RunEventForPreview(const char* eventName) {
    const CQXEvent* ev = FindEvent(eventName);
    if (!ev) return false;
    RunPreviewEventScript(Name + " > " + ev->Name, "", ev->Script);
    return true;
}

void CKLNScreenNavigateBtnsBase::CloseParentWindow() {
    if (!ParentWindow) return;
    // Without a preview host the request is dropped.
    if (IPreviewHost* host = qv::platform::GetServices().PreviewHost()) host->PostWindowMessage(ParentWindow, kWmClose, 0, 0);
}

// Next and Back are marked handled only for a click, while Cancel and Help are marked handled for
// every message they send. A missing event leaves the window open. The base gets the message in
// each case, even when it is handled or null.
void CKLNScreenNavigateBtnsBase::OnCtrlMessage(CCtrlMessage* message) {
    if (message) {
        const bool click = message->MsgID == kCtrlMsgClick;
        if (message->CtrlID == kIdButtonNext && click) {
            message->Handled = true;
            if (RunEventForPreview("On Next")) CloseParentWindow();
        }
        if (message->CtrlID == kIdButtonBack && click) {
            message->Handled = true;
            if (RunEventForPreview("On Back")) CloseParentWindow();
        }
        if (message->CtrlID == kIdButtonCancel) {
            message->Handled = true;
            if (click && RunEventForPreview("On Cancel")) CloseParentWindow();
        }
        if (message->CtrlID == kIdButtonHelp) {
            message->Handled = true;
            if (click) RunEventForPreview("On Help");
        }
    }
    CKLNScreenBase::OnCtrlMessage(message);
}

// ---------------------------------------------------------------- layout

int32_t MeasureStandardButton(CKLNScreenBase& screen, void* parent, int32_t id) {
    auto* button = dynamic_cast<CKLNCtrlButton*>(screen.FindControlById(id));
    const char* messageId = StandardButtonMessageId(id);
    if (!button || !messageId) return -1;
    // The footer rectangle is the starting area for the measurement, which replaces it with the
    // text's own extent.
    QVRect r = screen.FooterRect;
    const std::string text = ExpandScreenText(screen.MsgStore.GetMessage(messageId));
    if (CTextExtentHelper::CalcTextRect(parent, button->GetFont(&screen), r, text, 0) < 0) return -1;
    return r.Width() + 2 * kMetricBorder + 20;
}

int32_t FooterButtonWidth(const QVRect& footer, int32_t measured) {
    // The 60 pixels are the two outer margins of 15 and three gaps of 10 used in LayoutScreen. In
    // a footer 500 wide the limit is 110, so a measured 130 becomes 110, 100 stays, and 70 or a
    // failed -1 becomes 90.
    const int32_t most = (footer.Width() - 60) / 4;
    if (measured < 90) return 90;
    return std::min(measured, most);
}

void PlaceStandardButton(CKLNScreenBase& screen, int32_t id, const QVRect& rect) {
    CKLNCtrlBase* button = screen.FindControlById(id);
    const char* messageId = StandardButtonMessageId(id);
    if (!button || !messageId) return;
    button->Rect = rect;
    button->SetText(ExpandScreenText(screen.MsgStore.GetMessage(messageId)));
}

int32_t CKLNScreenNavigateBtnsBase::GetStandardButtonWidth(void* parent) {
    if (!IsLayoutWindow(parent)) return 0;
    // Starting at 0 drops the -1 of a button that is absent or could not be measured.
    int32_t widest = 0;
    for (int32_t id : {kIdButtonCancel, kIdButtonNext, kIdButtonBack, kIdButtonHelp})
        widest = std::max(widest, MeasureStandardButton(*this, parent, id));
    return widest;
}

void CKLNScreenNavigateBtnsBase::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top,
                                              int32_t right, int32_t bottom, int32_t extra) {
    CKLNScreenBase::LayoutScreen(parent, useGivenRect, left, top, right, bottom, extra);
    if (!IsLayoutWindow(parent)) return;
    const QVRect f = FooterRect;
    const int32_t w = FooterButtonWidth(f, GetStandardButtonWidth(parent));
    // Centres the 25-pixel buttons vertically. For a footer from 0 to 500 and w 90, Cancel spans
    // 395 to 485, Next 295 to 385, Back 195 to 285 and Help 15 to 105.
    const int32_t t = f.top + (f.Height() - 25) / 2;
    const int32_t r = f.right - 15;
    PlaceStandardButton(*this, kIdButtonCancel, {r - w, t, r, t + 25});
    PlaceStandardButton(*this, kIdButtonNext, {r - 2 * w - 10, t, r - w - 10, t + 25});
    PlaceStandardButton(*this, kIdButtonBack, {r - 3 * w - 20, t, r - 2 * w - 20, t + 25});
    PlaceStandardButton(*this, kIdButtonHelp, {f.left + 15, t, f.left + 15 + w, t + 25});
}
