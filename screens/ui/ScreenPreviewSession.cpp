/*
 * Runs the live preview of a list of screens in one frame, with an event loop of its own nested in
 * the caller's. Run makes the canvas, shows the start screen and dispatches events until End is
 * called, the canvas is gone or the opener disappears. ShowScreen swaps screens on the same
 * canvas, and an application-wide event filter turns keys pressed inside it into preview actions.
 * Canvas and session can end in either order, so the session reaches the canvas through GetCanvas,
 * which checks the registry of live windows before the pointer is used.
 */
#include "screens/ui/ScreenPreviewSession.h"

#include "controls/ui/ModalAbove.h"
#include "platform/Services.h"
#include "screens/CtrlMessage.h"
#include "screens/KLNCtrlBase.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNScreenBase.h"
#include "screens/PreviewSessionRules.h"
#include "screens/SystemMetrics.h"
#include "screens/ui/LivePreviewHost.h"
#include "screens/ui/RuntimeLookWindows.h"
#include "screens/ui/WxScreenCanvas.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>

namespace {

constexpr int32_t kBillboardType = 13;

wxString W(const std::string& s) { return wxString::FromUTF8(s); }

// The wx key as a Windows virtual-key code, for the key table.
int32_t VirtualKeyOf(const wxKeyEvent& e) {
    const int k = e.GetKeyCode();
    if (k == WXK_RETURN || k == WXK_NUMPAD_ENTER) return 0x0D;
    if (k == WXK_ESCAPE) return 0x1B;
    // Letters are given as capitals, as virtual-key codes have them: 'a' (97) becomes 65. Keys
    // that wx numbers from 256 up, such as the function keys, give 0, which FilterEvent does not
    // offer as a mnemonic.
    if (k >= 'a' && k <= 'z') return k - 'a' + 'A';
    return k < 256 ? k : 0;
}

// True for top itself as well as for its descendants; a null window gives false, so an event whose
// source is no window is not taken for one of the preview's.
bool IsInside(const wxWindow* w, const wxWindow* top) {
    for (; w; w = w->GetParent())
        if (w == top) return true;
    return false;
}

// The sessions whose loops run, innermost last.
std::vector<CScreenPreviewSession*>& RunningSessions() {
    static std::vector<CScreenPreviewSession*> running;
    return running;
}

// The window that opened the preview is still up.
bool IsOpenerShown(wxWindow* opener) {
    wxWindow* top = opener ? wxGetTopLevelParent(opener) : nullptr;
    return top && !top->IsBeingDeleted() && top->IsShown();
}

} // namespace

// ---------------------------------------------------------------- canvas

CScreenPreviewCanvas::CScreenPreviewCanvas(CScreenPreviewSession& session, wxWindow* parent, const wxPoint& pos,
                                           const wxSize& size, const wxString& title)
    : wxFrame(parent, wxID_ANY, title, pos, size,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxCLIP_CHILDREN | wxFRAME_FLOAT_ON_PARENT |
                  wxTAB_TRAVERSAL),
      m_session(session) {
    // The preview's keys and commands are its own: none goes on to the
    // window that opened it (Escape would cancel a sheet below). And the
    // toolkit ignores the close box of a frame while a modal dialog is
    // open; the preview is closed by its box whatever opened it.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS | wxTOPLEVEL_EX_DIALOG);
    // GetCanvas relies on this entry to tell a live canvas from a stale pointer.
    RegisterLivePreviewWindow(this);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CScreenPreviewCanvas::OnPaint, this);
    Bind(wxEVT_CLOSE_WINDOW, &CScreenPreviewCanvas::OnClose, this);
    Bind(wxEVT_LEFT_DOWN, &CScreenPreviewCanvas::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CScreenPreviewCanvas::OnLeftUp, this);
}

CScreenPreviewCanvas::~CScreenPreviewCanvas() = default;

void CScreenPreviewCanvas::PaintScreen(wxDC& dc) {
    if (!m_screen) return;
    CWxScreenCanvas canvas(dc);
    m_screen->DrawScreen(this, &canvas, {0, 0});
}

void CScreenPreviewCanvas::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    PaintScreen(dc);
}

// A screen without an event of that name is left alone; nothing is reported.
void CScreenPreviewCanvas::FireEvent(const char* name) {
    if (!m_screen) return;
    if (const CQXEvent* ev = m_screen->FindEvent(name))
        RunPreviewEventScript(m_screen->Name + " > " + ev->Name, "", ev->Script);
}

// The session is not told. Its loop ends when GetCanvas no longer finds the canvas. The control
// windows go first, because the screen outlives the frame they sit on.
void CScreenPreviewCanvas::OnClose(wxCloseEvent&) {
    FireEvent("On Cancel");
    if (m_screen) m_screen->DestroyControlWindows();
    Destroy();
}

// Escape runs the same script as the close box, but leaves the canvas open; closing it is up to
// the script.
void CScreenPreviewCanvas::OnEscape() { FireEvent("On Cancel"); }

// The first hit in list order wins where controls overlap. Right and bottom edges are outside: a
// control from 10 to 20 takes the points 10 to 19.
CKLNCtrlBase* CScreenPreviewCanvas::ControlFromPoint(const wxPoint& at) const {
    if (!m_screen) return nullptr;
    for (auto& c : m_screen->Controls) {
        if (!c) continue;
        const QVRect r = c->GetDisplayRect({0, 0});
        if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) return c.get();
    }
    return nullptr;
}

void CScreenPreviewCanvas::OnLeftDown(wxMouseEvent& e) {
    // Forgets an earlier press first, so a press elsewhere cannot pair with a later release on a
    // billboard.
    m_pressedBillboard = -1;
    if (CKLNCtrlBase* c = ControlFromPoint(e.GetPosition()); c && c->Type == kBillboardType)
        m_pressedBillboard = c->ID;
    e.Skip();
}

void CScreenPreviewCanvas::OnLeftUp(wxMouseEvent& e) {
    CKLNCtrlBase* c = ControlFromPoint(e.GetPosition());
    // A click needs press and release on the same billboard; dragging off it or onto another one
    // sends nothing.
    if (c && c->Type == kBillboardType && c->ID == m_pressedBillboard) {
        CCtrlMessage message(c->ID, kCtrlMsgClick);
        c->SendCtrlMessage(message);
    }
    m_pressedBillboard = -1;
    e.Skip();
}

// Decides between the two uses of Enter. If the focus is in an edit field whose rules keep the
// key, nothing more happens here; otherwise the default push button is clicked as if by the user.
void CScreenPreviewCanvas::OnEnterKey() {
    if (!m_screen) return;
    wxWindow* focus = static_cast<wxWindow*>(CLivePreviewHost().GetFocusWindow());
    if (dynamic_cast<wxTextCtrl*>(focus)) {
        for (auto& c : m_screen->Controls) {
            auto* edit = dynamic_cast<CKLNCtrlEditField*>(c.get());
            CPreviewWindow* w = edit ? edit->GetControlWindow() : nullptr;
            if (w && w->Handle() == focus && EnterStaysInField(m_screen->Type, true, edit->Style == 1)) return;
        }
    }
    for (auto& c : m_screen->Controls) {
        if (!c || c->Type != kCtrlButton) continue;
        CPreviewWindow* w = c->GetControlWindow();
        auto* button = w ? dynamic_cast<CRuntimeLookWindow*>(static_cast<wxWindow*>(w->Handle())) : nullptr;
        // The default mark is read from the live window, not from the control's data, so it
        // follows the latest UpdateDefaultButton. Only the first such button is clicked.
        if (button && button->IsDefault()) {
            button->Click();
            return;
        }
    }
}

void CScreenPreviewCanvas::OnSelectAll() {
    // The focus may be on a child inside a text control, so the search climbs through the parents
    // until it finds one or reaches the canvas.
    wxWindow* focus = wxWindow::FindFocus();
    while (focus && !dynamic_cast<wxTextCtrl*>(focus) && focus != this) focus = focus->GetParent();
    if (auto* text = dynamic_cast<wxTextCtrl*>(focus)) {
        text->SetSelection(-1, -1);
        // A single-line field's "show position" moves its caret and drops
        // the selection; it shows the selection's end by itself.
        if (text->IsMultiLine()) text->ShowPosition(text->GetLastPosition());
    }
}

void CScreenPreviewCanvas::UpdateBrowserControls(int32_t code) {
    if (!m_screen || code != 145) return;
    for (auto& c : m_screen->Controls) {
        auto* text = dynamic_cast<CKLNCtrlScrollingText*>(c.get());
        if (!text || !text->IsHTML) continue;
        // Pending HTML is loaded only at this point. The flag is cleared before the load, so the
        // same text is not loaded again by a later call.
        if (text->HtmlPending) {
            text->HtmlPending = 0;
            text->ShowHtml(PreparePreviewHtml(text->DisplayText));
            text->SetVisible(text->Visible);
        }
        if (CPreviewWindow* w = text->GetControlWindow()) static_cast<wxWindow*>(w->Handle())->Refresh();
        return;  // only the first one
    }
}

// ---------------------------------------------------------------- session

CScreenPreviewSession::CScreenPreviewSession() = default;

// Covers a session that ends without Close, such as one run with renderOnly, whose canvas is still
// up. The filter must go before the object does, or wx would call into freed memory.
CScreenPreviewSession::~CScreenPreviewSession() {
    auto& running = RunningSessions();
    running.erase(std::remove(running.begin(), running.end(), this), running.end());
    if (m_filtering) wxEvtHandler::RemoveFilter(this);
    if (CScreenPreviewCanvas* canvas = GetCanvas()) {
        if (m_current) m_current->DestroyControlWindows();
        canvas->Destroy();
    }
}

// The pointer is only looked up, not followed, so a canvas that was closed by its box and deleted
// simply gives null here.
CScreenPreviewCanvas* CScreenPreviewSession::GetCanvas() const {
    return IsLivePreviewWindow(m_canvas) ? m_canvas : nullptr;
}

CKLNScreenBase* CScreenPreviewSession::FindStartScreen() const {
    if (!m_screens || m_screens->empty()) return nullptr;
    if (!m_startName.empty())
        for (CKLNScreenBase* s : *m_screens)
            if (s && s->Name == m_startName) return s;
    // An empty or unknown start name falls back to the first screen in the list.
    return m_screens->front();
}

// Gives 1 without a list, 10 for an empty one, and otherwise the result of ShowScreen, where 0
// means shown.
int CScreenPreviewSession::ShowStartScreen() {
    if (!m_screens) return 1;
    if (m_screens->empty()) return 10;
    return ShowScreen(FindStartScreen());
}

// Asking for the screen already shown succeeds at once, with no new layout and no second On
// Preload.
int CScreenPreviewSession::ShowScreen(CKLNScreenBase* screen) {
    if (!screen) return 1;
    if (screen == m_current) return 0;
    CScreenPreviewCanvas* canvas = GetCanvas();
    if (!canvas) return 1;
    // The old screen's control windows go before the new screen builds its own on the same canvas.
    if (m_current) m_current->DestroyControlWindows();
    m_current = screen;
    canvas->SetScreen(screen);
    if (!screen->ImagesLoaded) screen->LoadPreviewImages();
    screen->LayoutScreen(canvas, false, 0, 0, 0, 0, 0);
    screen->CreateControlWindows(canvas, {}, {});
    const wxSize client = canvas->GetClientSize();
    // A style size of 0 means the screen sets none, and then the canvas keeps its size. With a
    // ScreenW of 500 and a client width of 497, dx is 3 and the client grows to 500. Both sizes
    // must be positive for any change.
    const int dx = screen->StyleData.ScreenW ? screen->StyleData.ScreenW - client.x : 0;
    const int dy = screen->StyleData.ScreenH ? screen->StyleData.ScreenH - client.y : 0;
    if ((dx || dy) && screen->StyleData.ScreenW > 0 && screen->StyleData.ScreenH > 0)
        canvas->SetClientSize(client.x + dx, client.y + dy);
    canvas->SetTitle(W(ExpandScreenText(screen->MsgStore.GetMessage("IDS_WINDOW_TITLE"))));
    // The script runs after the controls exist but before the canvas is first shown and visibility
    // is applied, so what it changes in the controls' Visible flags is taken up below.
    if (const CQXEvent* ev = screen->FindEvent("On Preload"))
        RunPreviewEventScript(screen->Name + " > " + ev->Name, "", ev->Script);
    wxTopLevelWindow* main = wxTheApp ? dynamic_cast<wxTopLevelWindow*>(wxTheApp->GetTopWindow()) : nullptr;
    // With the program's main window minimised, the preview neither appears nor takes the focus
    // for a newly chosen control.
    const bool minimised = main && main != canvas && main->IsIconized();
    if (!canvas->IsShown() && !Hidden && !minimised) canvas->Show();
    for (auto& c : screen->Controls)
        if (c) c->SetVisible(c->Visible);
    IPreviewHost* host = qv::platform::GetServices().PreviewHost();
    // The focus window kept in the screen is used only if the host still knows it. Otherwise the
    // host's tab order picks one, and it is stored for later.
    if (host && screen->FocusWindow && host->IsWindow(screen->FocusWindow)) {
        host->SetFocusWindow(screen->FocusWindow);
    } else if (host) {
        screen->FocusWindow = host->GetNextTabItem(canvas, nullptr, false);
        if (screen->FocusWindow && !minimised) host->SetFocusWindow(screen->FocusWindow);
    }
    // Comes after the focus is settled and the controls have their windows.
    screen->UpdateDefaultButton();
    canvas->Refresh();
    return 0;
}

int CScreenPreviewSession::OfferMnemonic(char key) {
    if (!GetCanvas() || !m_current) return 0;
    // Controls are asked in list order, and the first that accepts the key ends the search.
    for (auto& c : m_current->Controls)
        if (c && c->HandleMnemonic(key)) return 1;
    return 0;
}

void CScreenPreviewSession::Close() {
    if (CScreenPreviewCanvas* canvas = GetCanvas()) {
        if (m_current) m_current->DestroyControlWindows();
        // Hidden at once, because wx may delete a top-level window only later, when the program is
        // idle.
        canvas->Hide();
        canvas->Destroy();
    }
    // From here GetCanvas gives null, which also ends the loop in Run.
    m_canvas = nullptr;
}

void CScreenPreviewSession::End(int result) {
    // A negative result keeps the one already stored, so End(-1) leaves the 0 set by Run if
    // nothing else was given.
    if (result >= 0) m_result = result;
    Close();
    m_ended = true;
}

// The filter sees the events of the whole program, so everything but key presses from the canvas
// or its children is passed on untouched.
int CScreenPreviewSession::FilterEvent(wxEvent& event) {
    CScreenPreviewCanvas* canvas = GetCanvas();
    if (!canvas || event.GetEventType() != wxEVT_KEY_DOWN) return Event_Skip;
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!IsInside(window, canvas)) return Event_Skip;
    auto& key = static_cast<wxKeyEvent&>(event);
    switch (ClassifyPreviewKey(VirtualKeyOf(key), key.ControlDown(), key.AltDown())) {
    case PreviewKeyAction::EnterThenDispatch:
        // Enter is both queued and passed on: the focused control still gets the key, and
        // OnEnterKey runs after this event. Queuing on the canvas also means that the call is
        // dropped if the canvas is deleted first.
        canvas->CallAfter([canvas] { canvas->OnEnterKey(); });
        return Event_Skip;
    case PreviewKeyAction::SelectAll:
        canvas->CallAfter([canvas] { canvas->OnSelectAll(); });
        // Processed stops the key here, so the focused control does not handle it a second time.
        return Event_Processed;
    case PreviewKeyAction::Escape:
        canvas->CallAfter([canvas] { canvas->OnEscape(); });
        return Event_Processed;
    case PreviewKeyAction::OfferMnemonic: {
        const int32_t vk = VirtualKeyOf(key);
        return vk && OfferMnemonic(static_cast<char>(vk)) ? Event_Processed : Event_Skip;
    }
    case PreviewKeyAction::Dispatch: break;
    }
    return Event_Skip;
}

// Blocks until the preview ends and returns the result given to End, or 0. It returns 1 without
// screens or a parent. The list is kept by pointer, so it must outlive the session's use of it.
int CScreenPreviewSession::Run(const std::vector<CKLNScreenBase*>* screens, wxWindow* parent, std::string startName,
                               bool renderOnly) {
    if (!screens || !parent) return 1;
    m_screens = screens;
    m_startName = std::move(startName);
    m_parent = parent;
    m_current = nullptr;
    m_ended = false;
    m_result = 0;

    // The frame is placed by an estimated outer size; the SetClientSize below then sets the exact
    // client area, whatever the real borders are.
    const QVSize client = PreviewClientSize(FindStartScreen());
    const QVSize window = PreviewWindowSize(client);
    const wxRect display = wxDisplay(0u).GetGeometry();
    const QVPoint at = PreviewWindowOrigin({display.width, display.height}, window);
    m_canvas = new CScreenPreviewCanvas(*this, parent, wxPoint(at.x, at.y), wxSize(window.cx, window.cy),
                                        W(ExpandScreenText("%ProductName% Setup")));
    m_canvas->SetClientSize(client.cx, client.cy);
    // If no screen can be shown the canvas is closed, and the loop below ends at its first test.
    if (ShowStartScreen() != 0) Close();
    // The canvas stays up after this return, with no filter and no loop; Close, End or the
    // destructor takes it down.
    if (renderOnly) return 0;

    wxEvtHandler::AddFilter(this);
    m_filtering = true;
    // The loop runs on the stack of the window that opened the preview
    // (often a modal sheet): the preview takes the input of the whole
    // program while it runs, so neither a key pressed in it nor a click
    // elsewhere can end that window under it.
    if (CScreenPreviewCanvas* canvas = GetCanvas()) SetToolkitModal(canvas, true);
    RunningSessions().push_back(this);
    // The weak reference turns null when the opener is destroyed, and IsOpenerShown takes null as
    // gone.
    wxWeakRef<wxWindow> opener(parent);
    wxGUIEventLoop loop;
    // Makes this loop the active one and gives the former loop its place back when Run returns.
    wxEventLoopActivator activate(&loop);
    while (!m_ended && GetCanvas()) {
        // The window that opened the preview went or was hidden: the
        // preview goes with it, so the loops below return.
        if (!IsOpenerShown(opener.get())) {
            Close();
            break;
        }
        // One event at a time, so the end of the session and the state of the opener are checked
        // again after each.
        if (loop.Pending()) {
            loop.Dispatch();
            continue;
        }
        // Runs the queued CallAfter calls, among them the key actions from FilterEvent, which this
        // hand-made loop would otherwise leave waiting.
        if (wxTheApp) wxTheApp->ProcessPendingEvents();
        if (!loop.Pending()) {
            // Idle processing lets wx delete windows waiting for it, such as a canvas closed by
            // its box. The short sleep keeps an idle preview from using a whole processor core.
            loop.ProcessIdle();
            wxMilliSleep(10);
        }
    }
    auto& running = RunningSessions();
    // Removed by value and not by popping the last entry; the destructor does the same, and
    // finding nothing there does no harm.
    running.erase(std::remove(running.begin(), running.end(), this), running.end());
    wxEvtHandler::RemoveFilter(this);
    m_filtering = false;
    // Lets calls queued by the last events run before control goes back to the opener.
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
    return m_result;
}

bool CScreenPreviewSession::EndInnermostSession() {
    auto& running = RunningSessions();
    if (running.empty()) return false;
    // The result is left as it was. The session takes itself off the list later, when its loop in
    // Run returns, so a second call before that reaches the same session.
    running.back()->End(-1);
    return true;
}
