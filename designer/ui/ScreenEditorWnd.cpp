#include "designer/ui/ScreenEditorWnd.h"

#include "controls/CommandItemIds.h"
#include "controls/ui/UiEvents.h"
#include "controls/ui/WxClipboard.h"
#include "designer/ui/ControlDialogs.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "screens/KLNCtrlBase.h"
#include "screens/KLNScreenCustom.h"
#include "screens/PreviewHost.h"
#include "screens/SystemMetrics.h"
#include "screens/ui/ScreenImageRenderer.h"
#include "screens/ui/WxScreenCanvas.h"

#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>

namespace pf = qv::platform;

// ---------------------------------------------------------------- host

// The drawn host of the editor: a control that becomes selected posts its
// notice to the screen's window, which is the editor's surface; the editor
// hands it on to its parent after what it posted itself.
class CScreenEditorWnd::EditorHost : public CDrawnPreviewHost {
public:
    // Runs while the editor is still being constructed, before its window exists, so it may store
    // the reference but must not call the editor.
    explicit EditorHost(CScreenEditorWnd& editor) : m_editor(editor) {}
    void PostWindowMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        // A message for another window, or with another number, is dropped here; nothing else the
        // controls post reaches the parent.
        if (window != m_editor.m_surface || message != kMsgControlSelected) return;
        wxWindow* editor = &m_editor;
        // CallAfter queues the step on the editor's event handler, and wx discards such pending
        // calls when that handler is destroyed. The parent is looked up when the step runs, not
        // when it is queued.
        editor->CallAfter([editor, wParam, lParam] {
            if (auto* parent = editor->GetParent())
                ::PostWindowMessage(parent, CScreenEditorWnd::kMsgSelectionChanged, wParam, lParam);
        });
    }

private:
    CScreenEditorWnd& m_editor;
};

class CScreenEditorWnd::HostScope {
public:
    explicit HostScope(CScreenEditorWnd& editor) : m_outer(&pf::GetServices()), m_scope(editor.m_host.get()) {
        // The controls post their selection to the screen's window.
        editor.m_screen->ParentWindow = editor.m_surface;
    }
    pf::Services* Outer() const { return m_outer; }

private:
    // Members are initialised in the order they are declared, so this one must stay above m_scope:
    // it has to read the current services before the preview host is put in place.
    pf::Services* m_outer;
    CScopedPreviewHost m_scope;
};

namespace {

// The document's current language, or its default one while none is chosen.
const CKLNLanguageMap* CurrentLanguageOf(CDesignDoc* doc) {
    // The result points into the document and is good only as long as its language data stays
    // unchanged. It is null without a document or when the language list is empty.
    if (!doc) return nullptr;
    // A Primary of 0 counts as no language chosen. The list is then searched for the first entry
    // marked Default, and its first entry serves if none is marked.
    if (doc->CurrentLanguage.Primary != 0) return &doc->CurrentLanguage;
    for (const auto& l : doc->ProjectLanguages)
        if (l && l->Default) return l.get();
    return doc->ProjectLanguages.empty() ? nullptr : doc->ProjectLanguages.front().get();
}

wxStockCursor StockCursorOf(CCustomScreenEditorModel::Cursor c) {
    using M = CCustomScreenEditorModel;
    switch (c) {
    case M::kCursorCross: return wxCURSOR_CROSS;
    case M::kCursorHand: return wxCURSOR_HAND;
    case M::kCursorMove:
    case M::kCursorSizeAll: return wxCURSOR_SIZING;
    case M::kCursorSizeNWSE: return wxCURSOR_SIZENWSE;
    case M::kCursorSizeNESW: return wxCURSOR_SIZENESW;
    case M::kCursorSizeNS: return wxCURSOR_SIZENS;
    case M::kCursorSizeWE: return wxCURSOR_SIZEWE;
    // Kinds without a case of their own get the arrow. OnSetCursor handles kCursorDefault before
    // it calls this function.
    default: return wxCURSOR_ARROW;
    }
}

QVPoint ToQV(const wxPoint& p) { return {p.x, p.y}; }

constexpr int32_t kFirstInsertCommand = 43092;
// Both ends belong to the range, which holds 22 numbers and ends just below kCmdForward, 43114.
// The menu offers ten of them, but RunCommand takes the whole range as insert commands.
constexpr int32_t kLastInsertCommand = 43113;

// The context menu's insert items, in menu order.
struct InsertItem {
    int32_t command;
    const char* text;
};
constexpr InsertItem kInsertItems[] = {
    {43106, "&Button"},      {43093, "&Check Box"},   {43094, "C&ombo Box"},       {43097, "&Edit"},
    {43098, "&Group Box"},   {43101, "Li&st Box"},    {43105, "Pro&gress Bar"},    {43108, "R&adio Button"},
    {43109, "&Scrollable Text"}, {43111, "Te&xt"},
};

// The classic dialog frame's colours.
const wxColour kFace(212, 208, 200);
const wxColour kLight(255, 255, 255);
const wxColour kShadow(128, 128, 128);
const wxColour kDarkShadow(64, 64, 64);
const wxColour kCaptionFrom(10, 36, 106);
const wxColour kCaptionTo(166, 202, 240);

} // namespace

// ---------------------------------------------------------------- window

CScreenEditorWnd::CScreenEditorWnd(wxWindow* parent, CKLNScreenCustom* screen, CDesignDoc* doc, int32_t width,
                                   int32_t height)
    : m_screen(screen), m_doc(doc ? doc : GetDesignDoc()), m_host(std::make_unique<EditorHost>(*this)),
      m_model(*screen, width, height) {
    // wxAutoBufferedPaintDC in OnPaint needs this style. It is set before Create because the base
    // window was only default-constructed and the real window does not exist yet.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // wxWANTS_CHARS lets OnKeyDown see the arrow keys, which a parent dialog or panel could
    // otherwise use to move the focus between its children.
    Create(parent, kWindowId, wxDefaultPosition, wxDefaultSize,
           wxBORDER_SUNKEN | wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL | wxWANTS_CHARS, "ScreenEdit");
    m_surface = m_host->AddSurface(kMaxWindowExtent, kMaxWindowExtent);
    m_model.ParentWindow = m_surface;
    // The model calls this to put a message store into the document's language. When the document
    // yields no language, the store keeps the one it has.
    m_model.SelectCurrentLanguage = [this](MessageStore& store) {
        if (const CKLNLanguageMap* l = CurrentLanguageOf(m_doc)) store.SelectLanguage(l->Primary, l->Secondary, false);
    };
    // The scroller works through the IScrollTarget methods of this window, which read and set real
    // scroll bars, so it is attached after Create.
    m_scroller.Attach(this);

    Bind(wxEVT_PAINT, &CScreenEditorWnd::OnPaint, this);
    Bind(wxEVT_SIZE, &CScreenEditorWnd::OnSize, this);
    Bind(wxEVT_SET_CURSOR, &CScreenEditorWnd::OnSetCursor, this);
    Bind(wxEVT_LEFT_DOWN, &CScreenEditorWnd::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CScreenEditorWnd::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CScreenEditorWnd::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &CScreenEditorWnd::OnDoubleClick, this);
    Bind(wxEVT_RIGHT_DOWN, &CScreenEditorWnd::OnRightDown, this);
    Bind(wxEVT_CONTEXT_MENU, &CScreenEditorWnd::OnContextMenu, this);
    Bind(wxEVT_MENU, &CScreenEditorWnd::OnMenu, this);
    Bind(wxEVT_KEY_DOWN, &CScreenEditorWnd::OnKeyDown, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CScreenEditorWnd::OnCaptureLost, this);
    for (auto type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
                      wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
                      wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &CScreenEditorWnd::OnScrollWin, this);
    // OnPaint posts this after it finds a new frame. Handling it as a message keeps the change of
    // scroll bars out of the paint handler, where it could cause a resize in the middle of
    // drawing.
    BindWindowMessage(this, kMsgFrameReady, [this](CWindowMessageEvent&) { UpdateScrollSize(); });
    BindWindowMessage(this, kMsgSizeChanged, [this](CWindowMessageEvent& e) {
        UpdateScrollSize();
        // Refresh only marks the window as dirty; Update then paints it at once, without waiting
        // for the next paint event.
        if (e.GetWParam()) {
            Refresh();
            Update();
        }
    });
    // A control dialog may make the document's language another: the
    // screen shows it when the page asks.
    if (m_model.SelectCurrentLanguage) m_model.SelectCurrentLanguage(m_screen->MsgStore);
}

CScreenEditorWnd::~CScreenEditorWnd() {
    // wx requires that a window gives up the mouse capture before it is destroyed, and the editor
    // may be closed in the middle of a drag.
    if (HasCapture()) ReleaseMouse();
    // The scroller holds this window as its target, so the link is cut before the window's parts
    // go away.
    m_scroller.Detach();
    // The stand-ins belong to the controls, which outlive the editor; they
    // go now, with the host they live on.
    m_screen->DestroyControlWindows();
    // The surface belongs to m_host, which is freed after this body. The screen lives on and must
    // not keep a handle to it.
    m_screen->ParentWindow = nullptr;
}

const CDrawnPreviewHost& CScreenEditorWnd::DrawnHost() const { return *m_host; }

CCustomScreenEditorModel::DialogRunner CScreenEditorWnd::Runner() {
    // The lambda reads m_outerServices when the dialog opens, not when Runner is called. Callers
    // therefore set the field before the model call and clear it after; with a null field the
    // services current at that moment are used.
    return [this](CControlDialogModel& dialog) {
        // The dialog runs with the program's services, not the editor's host.
        pf::ScopedServices outer(m_outerServices ? m_outerServices : &pf::GetServices());
        return RunControlDialog(this, dialog, m_doc);
    };
}

void CScreenEditorWnd::FlushNotices() {
    wxWindow* parent = GetParent();
    // The notices are taken from the model even when there is no parent to receive them; they are
    // then dropped.
    for (const auto& n : m_model.TakeNotices()) {
        // A notice's kind is itself the message number, so the model's kinds must agree with the
        // kMsg constants the parent listens for. The control travels as a bare address, which
        // gives the parent no ownership of it.
        if (!parent) continue;
        ::PostWindowMessage(parent, static_cast<uint32_t>(n.kind), reinterpret_cast<uintptr_t>(n.control),
                            n.listChanged);
    }
}

wxPoint CScreenEditorWnd::WindowPointOf(int32_t x, int32_t y) const {
    // The area offset leads from the screen area to the document and the scroll position from
    // there to the window. With an offset of (20, 30) and a scroll of (0, 100), the point (10, 5)
    // lands at (30, -65), above the visible part.
    const QVPoint area = m_model.GetAreaOffset(), scroll = m_model.GetScrollPosition();
    return {x + area.x - scroll.x, y + area.y - scroll.y};
}

// ---------------------------------------------------------------- operations

void CScreenEditorWnd::SetInsertType(const std::string& name) { m_model.SetInsertType(name); }

CKLNCtrlBase* CScreenEditorWnd::InsertControl(const QVRect& rect, int32_t type) {
    HostScope scope(*this);
    CKLNCtrlBase* c = m_model.InsertControl(rect, type);
    FlushNotices();
    Refresh();
    return c;
}

bool CScreenEditorWnd::EditControlProperties(CKLNCtrlBase* control) {
    HostScope scope(*this);
    m_outerServices = scope.Outer();
    const bool ok = m_model.EditControlProperties(control, Runner());
    // Cleared as soon as the model returns, so that a later dialog cannot pick up services left
    // over from this call.
    m_outerServices = nullptr;
    FlushNotices();
    Refresh();
    Update();
    return ok;
}

bool CScreenEditorWnd::EditSelectedProperties() {
    CKLNCtrlBase* c = GetSelectedControl();
    // With nothing selected the second half is not evaluated, so EditControlProperties gets no
    // null pointer from here and the result is false.
    const bool ok = c && EditControlProperties(c);
    Refresh();
    return ok;
}

void CScreenEditorWnd::DeleteSelected() {
    HostScope scope(*this);
    // A repaint is needed only if something was removed, but the notices are sent either way.
    if (m_model.DeleteSelected()) Refresh();
    FlushNotices();
}

void CScreenEditorWnd::CopySelected() {
    HostScope scope(*this);
    // Copying leaves the screen as it is, so neither a repaint nor a notice follows.
    m_model.CopySelected(GetWxClipboard());
}

void CScreenEditorWnd::CutSelected() {
    HostScope scope(*this);
    if (m_model.CutSelected(GetWxClipboard())) Refresh();
    FlushNotices();
}

void CScreenEditorWnd::Paste(bool atRightClickPoint) {
    HostScope scope(*this);
    // The model returns how many controls it pasted. Zero, as with a clipboard it cannot use,
    // needs no repaint.
    if (m_model.Paste(GetWxClipboard(), atRightClickPoint) > 0) Refresh();
    FlushNotices();
}

void CScreenEditorWnd::DeselectAll() {
    m_model.DeselectAll();
    Refresh();
}

bool CScreenEditorWnd::SelectControlByName(const std::string& name) {
    HostScope scope(*this);
    const bool found = m_model.SelectControlByName(name);
    if (found) {
        Refresh();
        Update();
    }
    return found;
}

void CScreenEditorWnd::NudgeSelection(int32_t direction, int32_t step) {
    HostScope scope(*this);
    const QVRect r = m_model.NudgeSelection(direction, step);
    FlushNotices();
    // An empty rectangle means there is nothing to redraw. The rectangle goes to RefreshRect
    // without a scroll shift, so the model has to return it in window coordinates.
    if (r.Width() > 0 && r.Height() > 0) {
        RefreshRect(wxRect(r.left, r.top, r.Width(), r.Height()));
        Update();
    }
}

void CScreenEditorWnd::RefreshLanguage() {
    m_model.RefreshLanguage();
    // The title is the screen's own text in the new language.
    m_title.clear();
    Refresh();
    Update();
}

void CScreenEditorWnd::SetScreenSize(int32_t width, int32_t height) {
    HostScope scope(*this);
    // The model changes at once, but the scroll range and the repaint follow when the posted
    // message is handled. Until then the bars may still show the old size.
    m_model.SetScreenSize(width, height);
    ::PostWindowMessage(this, kMsgSizeChanged, 1, 0);
}

void CScreenEditorWnd::OnBrowserDocumentComplete(int32_t controlId) {
    HostScope scope(*this);
    if (m_model.OnBrowserDocumentComplete(controlId)) Refresh();
}

// True means that the command belongs to the editor, not that it changed something: Remove with
// nothing selected still returns true. OnMenu passes on only the commands that give false, such as
// 43119.
bool CScreenEditorWnd::RunCommand(int32_t command) {
    HostScope scope(*this);
    if (command >= kFirstInsertCommand && command <= kLastInsertCommand) {
        // Only the menu's kinds insert; a kind without a class inserts nothing.
        const std::string kind = InsertCommandKindName(command);
        // A menu number goes through two steps, first to a kind name and then to a control type.
        // Choosing Button, for example, sends 43106 through both, and the model places the result
        // where the right button was last pressed.
        if (m_model.InsertAtRightClickPoint(ControlTypeFromToolboxName(kind))) Refresh();
        FlushNotices();
        return true;
    }
    using S = CCustomScreenEditorModel;
    switch (command) {
    case kCmdForward:
    case kCmdBringToFront:
    case kCmdBackward:
    case kCmdSendToBack: {
        const S::Stacking s = command == kCmdForward        ? S::kForward
                              : command == kCmdBringToFront ? S::kBringToFront
                              : command == kCmdBackward     ? S::kBackward
                                                            : S::kSendToBack;
        if (m_model.ChangeStacking(s)) Refresh();
        return true;
    }
    case kCmdEdit: EditSelectedProperties(); return true;
    case kCmdCut: CutSelected(); return true;
    case kCmdCopy: CopySelected(); return true;
    // The menu pastes at the point of the right click that opened it, hence true. Ctrl+V does not
    // come through here but through HandleKey in OnKeyDown.
    case kCmdPaste: Paste(true); return true;
    case kCmdRemove: DeleteSelected(); return true;
    default: return false;
    }
}

std::unique_ptr<wxMenu> CScreenEditorWnd::MakeContextMenu() {
    // The selection is read once and splits the menu: the insert items are enabled only without a
    // selection, the arrange, edit, cut, copy and remove items only with one.
    const bool selected = m_model.HasSelection();
    auto menu = std::make_unique<wxMenu>();
    // AppendSubMenu makes the parent menu the owner of a submenu, so the plain new needs no
    // matching delete; freeing the returned menu frees both submenus.
    auto* add = new wxMenu;
    // ItemIdOfCommand gives the id the menu carries, and OnMenu turns it back with
    // CommandOfItemId. An item added with the raw command number would not survive that way back.
    for (const InsertItem& item : kInsertItems) add->Append(ItemIdOfCommand(item.command), item.text)->Enable(!selected);
    menu->AppendSubMenu(add, "&Add");
    auto* arrange = new wxMenu;
    const struct {
        int32_t command;
        const char* text;
    } arrangeItems[] = {{kCmdForward, "&Forward"}, {kCmdBringToFront, "&Bring to Front"},
                        {kCmdBackward, "&Backward"}, {kCmdSendToBack, "&Send to Back"}};
    for (const auto& item : arrangeItems) arrange->Append(ItemIdOfCommand(item.command), item.text)->Enable(selected);
    menu->AppendSubMenu(arrange, "Arra&nge");
    menu->AppendSeparator();
    menu->Append(ItemIdOfCommand(kCmdEdit), "&Edit...")->Enable(selected);
    menu->AppendSeparator();
    menu->Append(ItemIdOfCommand(kCmdCut), "Cu&t")->Enable(selected);
    menu->Append(ItemIdOfCommand(kCmdCopy), "Cop&y")->Enable(selected);
    // Paste is the one item that depends on the clipboard and not on the selection.
    menu->Append(ItemIdOfCommand(kCmdPaste), "&Paste")->Enable(CCustomScreenEditorModel::CanPaste(GetWxClipboard()));
    menu->AppendSeparator();
    menu->Append(ItemIdOfCommand(kCmdRemove), "&Remove")->Enable(selected);
    return menu;
}

// ---------------------------------------------------------------- painting

void CScreenEditorWnd::PaintFrame(wxDC& dc) {
    const QVPoint s = m_model.GetScrollPosition();
    // The frame is kept in document coordinates. With a scroll position of (0, 100), a frame whose
    // top is at 30 is drawn from -70, and the window cuts off the upper part.
    const QVRect f = m_model.GetFrameRect().Offset(-s.x, -s.y);
    if (f.Width() <= 0 || f.Height() <= 0) return;
    // An empty m_title means the caption must be looked up again; RefreshLanguage and a stale
    // frame clear it for this reason. A missing message is stored as one space and not as an empty
    // text, which would repeat the lookup at each paint.
    if (m_title.empty()) {
        // A screen without the message shows an empty caption, not the id.
        const std::string title = m_screen->MsgStore.GetMessage("IDS_WINDOW_TITLE");
        m_title = title == "IDS_WINDOW_TITLE" ? std::string(" ") : ExpandScreenText(title);
    }
    const wxRect outer(f.left, f.top, f.Width(), f.Height());
    // The classic dialog frame: three rings of 3-D edge, then the face.
    auto ring = [&dc](wxRect r, const wxColour& topLeft, const wxColour& bottomRight) {
        dc.SetPen(wxPen(topLeft));
        dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetRight(), r.GetTop());
        dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetLeft(), r.GetBottom());
        dc.SetPen(wxPen(bottomRight));
        // DrawLine leaves out its end point, so the bottom line runs one pixel further to paint
        // the corner. For a ring from x 10 with width 100, GetRight is 109 and the line must go to
        // 110.
        dc.DrawLine(r.GetLeft(), r.GetBottom(), r.GetRight() + 1, r.GetBottom());
        dc.DrawLine(r.GetRight(), r.GetTop(), r.GetRight(), r.GetBottom());
    };
    dc.SetBrush(wxBrush(kFace));
    // Without an outline pen the rectangle is filled to its exact size and the edges are left to
    // the rings.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(outer);
    ring(outer, kFace, kDarkShadow);
    wxRect inner = outer;
    inner.Deflate(1);
    ring(inner, kLight, kShadow);
    // The caption bar, left to right from dark to light blue.
    const wxRect caption(f.left + kMetricDialogFrame, f.top + kMetricDialogFrame, f.Width() - 2 * kMetricDialogFrame,
                         kMetricCaption - 1);
    // A frame no wider than its two side borders leaves no room for a caption, and the width may
    // even be negative.
    if (caption.width > 0) {
        dc.GradientFillLinear(caption, kCaptionFrom, kCaptionTo, wxEAST);
        wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        font.SetWeight(wxFONTWEIGHT_BOLD);
        dc.SetFont(font);
        dc.SetTextForeground(*wxWHITE);
        // The close box at the right end of the caption.
        const int box = kMetricCaption - 5;
        // The box ends on the caption's last column: with box 14 and a caption whose right edge is
        // 300, x is 285 and the width 16, which covers 285 to 300. Two rows of caption stay free
        // above it and two below.
        const wxRect close(caption.GetRight() - box - 1, caption.y + 2, box + 2, box);
        // The text keeps 4 pixels from the caption's left edge and 4 from the close box, which
        // together make the 8 taken off the width.
        wxRect text(caption.x + 4, caption.y, caption.width - 8 - close.width, caption.height);
        dc.DrawLabel(wxString::FromUTF8(m_title), text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
        // On a very narrow frame the close box would start at or before the caption's left edge,
        // so it is left out.
        if (close.x > caption.x) {
            dc.SetBrush(wxBrush(kFace));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(close);
            ring(close, kLight, kDarkShadow);
            dc.SetPen(wxPen(*wxBLACK, 2));
            const int m = 4;
            dc.DrawLine(close.x + m, close.y + m - 1, close.GetRight() - m + 1, close.GetBottom() - m + 1);
            dc.DrawLine(close.GetRight() - m + 1, close.y + m - 1, close.x + m, close.GetBottom() - m + 1);
        }
    }
}

void CScreenEditorWnd::PaintTracker(wxDC& dc, const CScreenEditorTracker& tracker) {
    const QVRect& r = tracker.Rect;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    // The outline lies one pixel outside the rectangle, so it covers none of the control. A
    // rectangle from 10 to 60 is outlined at columns 9 and 60.
    dc.DrawRectangle(r.left - 1, r.top - 1, r.Width() + 2, r.Height() + 2);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    // The loop counts through the handles by number, so the values from kHitTopLeft to kHitLeft
    // must stay consecutive in the enum. A handle with an empty rectangle is not drawn.
    for (int h = CScreenEditorTracker::kHitTopLeft; h <= CScreenEditorTracker::kHitLeft; ++h) {
        const QVRect box = tracker.HandleRect(static_cast<CScreenEditorTracker::Hit>(h));
        if (box.Width() > 0 && box.Height() > 0) dc.DrawRectangle(box.left, box.top, box.Width(), box.Height());
    }
}

void CScreenEditorWnd::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    HostScope scope(*this);
    // The class has its own GetClientSize with two output parameters, which hides the one of
    // wxWindow, so the base class must be named.
    const wxSize size = wxWindow::GetClientSize();
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, size.x + 2000, size.y + 2000);

    if (m_model.IsFrameStale()) {
        // The flag is cleared before the message is posted, so one new frame leads to one
        // kMsgFrameReady and later paints do not post it again.
        m_model.ClearFrameStale();
        m_title.clear();
        ::PostWindowMessage(this, kMsgFrameReady, 0, 0);
    }
    PaintFrame(dc);
    // Layout is put off until a paint needs it. It has to come before DrawScreen and the loop over
    // the host's windows, which draw the results.
    if (!m_model.IsLaidOut()) {
        if (!m_screen->ImagesLoaded) m_screen->LoadPreviewImages();
        m_model.LayOut(m_surface);
    }
    if (m_model.IsFrameSelected()) PaintTracker(dc, m_model.FrameTracker());

    {
        // The canvas draws on the same dc as the trackers. The block ends its life before the code
        // below sets pens and brushes on that dc again.
        const QVPoint offset = m_model.GetScrollOffset();
        CWxScreenCanvas canvas(dc);
        m_screen->DrawScreen(m_surface, &canvas, offset);
        // The stand-ins sit at their window places already, later ones on top.
        for (CDrawnPreviewWindow* w : m_host->Windows())
            if (w->Exists() && w->Visible() && w->Parent() == m_surface) w->Paint(canvas);
    }
    // The control being dragged is left out here because its tracker would still show the old
    // place. The live m_tracker is painted last instead, above everything else.
    for (const auto& c : m_screen->Controls)
        if (c && c->IsSelected() && c.get() != (m_drag == Drag::Control ? m_tracker.Control : nullptr))
            PaintTracker(dc, m_model.ControlTracker(*c));
    if (m_drag != Drag::None) PaintTracker(dc, m_tracker);
}

// ---------------------------------------------------------------- scrolling

void CScreenEditorWnd::UpdateScrollSize() {
    int32_t w = 0, h = 0;
    // When the model has no document size to give, the bars keep their range, but the position is
    // still copied.
    if (m_model.GetDocumentSize(w, h)) m_scroller.SetDocumentSize(w, h);
    SyncScrollPosition();
}

void CScreenEditorWnd::SyncScrollPosition() {
    // The model holds only a copy of the position. Whatever moves the scroller must call this
    // before the next paint or hit test, or the model works with the old place.
    m_model.SetScrollPosition({m_scroller.GetPos(CEditorScrollHelper::kHorz), m_scroller.GetPos(CEditorScrollHelper::kVert)});
}

void CScreenEditorWnd::OnSize(wxSizeEvent& event) {
    event.Skip();
    UpdateScrollSize();
    // The scroller fits its bars to the new client size and may move the position while doing so,
    // as when the window grows at the end of the document. That is why the position is copied a
    // second time.
    m_scroller.Refresh();
    SyncScrollPosition();
    Refresh();
}

void CScreenEditorWnd::GetClientSize(int32_t& width, int32_t& height) const {
    const wxSize s = wxWindow::GetClientSize();
    width = s.x;
    height = s.y;
}

bool CScreenEditorWnd::HasBar(CEditorScrollHelper::Axis axis) const {
    const int orient = axis == CEditorScrollHelper::kHorz ? wxHORIZONTAL : wxVERTICAL;
    // A bar counts as present only if it can scroll. A range of 500 with a thumb of 300 does,
    // while 300 with 300 does not, nor does a bar SetBar has hidden by setting zeros.
    return GetScrollRange(orient) > GetScrollThumb(orient) && GetScrollThumb(orient) > 0;
}

int32_t CScreenEditorWnd::BarExtent(CEditorScrollHelper::Axis axis) const {
    // The extent is measured along the axis: for the horizontal one it is the width of the
    // vertical bar, for the vertical one the height of the horizontal bar. GetMetric returns a
    // negative value where the platform has no answer, and kMetricScrollBar then stands in.
    const int v = wxSystemSettings::GetMetric(axis == CEditorScrollHelper::kHorz ? wxSYS_VSCROLL_X : wxSYS_HSCROLL_Y,
                                              this);
    return v > 0 ? v : kMetricScrollBar;
}

void CScreenEditorWnd::SetBar(CEditorScrollHelper::Axis axis, const CEditorScrollHelper::Bar& bar) {
    const int orient = axis == CEditorScrollHelper::kHorz ? wxHORIZONTAL : wxVERTICAL;
    // An empty page hides the bar. Otherwise the largest position is inclusive while wx wants a
    // count, so 0 to 499 becomes a range of 500.
    if (bar.page <= 0) SetScrollbar(orient, 0, 0, 0);
    else SetScrollbar(orient, bar.pos, bar.page, bar.max - bar.min + 1);
}

int32_t CScreenEditorWnd::GetBarPos(CEditorScrollHelper::Axis axis) const {
    return GetScrollPos(axis == CEditorScrollHelper::kHorz ? wxHORIZONTAL : wxVERTICAL);
}

void CScreenEditorWnd::ScrollContents(int32_t dx, int32_t dy) {
    // The stand-ins move with the contents, so they stay at their document
    // place minus the scroll position.
    for (CDrawnPreviewWindow* w : m_host->Windows())
        if (w->Parent() == m_surface) w->Move(w->Rect().Offset(dx, dy));
    SyncScrollPosition();
    Refresh();
}

void CScreenEditorWnd::OnScrollWin(wxScrollWinEvent& event) {
    const auto axis = event.GetOrientation() == wxHORIZONTAL ? CEditorScrollHelper::kHorz : CEditorScrollHelper::kVert;
    const wxEventType t = event.GetEventType();
    int32_t code = -1;
    if (t == wxEVT_SCROLLWIN_LINEUP) code = CEditorScrollHelper::kLineUp;
    else if (t == wxEVT_SCROLLWIN_LINEDOWN) code = CEditorScrollHelper::kLineDown;
    else if (t == wxEVT_SCROLLWIN_PAGEUP) code = CEditorScrollHelper::kPageUp;
    else if (t == wxEVT_SCROLLWIN_PAGEDOWN) code = CEditorScrollHelper::kPageDown;
    else if (t == wxEVT_SCROLLWIN_THUMBTRACK) code = CEditorScrollHelper::kThumbTrack;
    else if (t == wxEVT_SCROLLWIN_THUMBRELEASE) code = CEditorScrollHelper::kThumbPosition;
    if (code < 0) return;
    // The scroller fetches this value through GetTrackPos while it handles the call below, so it
    // has to be stored first.
    m_trackPos = event.GetPosition();
    m_scroller.OnScroll(axis, code);
    SyncScrollPosition();
}

// ---------------------------------------------------------------- mouse

void CScreenEditorWnd::OnSetCursor(wxSetCursorEvent& event) {
    const auto c = m_model.CursorAt({event.GetX(), event.GetY()});
    if (c == CCustomScreenEditorModel::kCursorDefault) {
        // Skipping leaves the choice of cursor to wx.
        event.Skip();
        return;
    }
    event.SetCursor(wxCursor(StockCursorOf(c)));
}

void CScreenEditorWnd::OnLeftDown(wxMouseEvent& event) {
    // A click must bring the keyboard focus here, or the nudge, delete and clipboard keys would go
    // to another window.
    SetFocus();
    m_rubberBand = false;
    // A press that comes during a drag must not replace its start point and tracker.
    if (m_drag != Drag::None) return;
    HostScope scope(*this);
    const wxPoint p = event.GetPosition();
    m_pressPoint = p;
    if (m_model.IsInsertMode()) {
        // The band is drawn from the press; the control goes in at the release.
        m_rubberBand = true;
        m_drag = Drag::Band;
        // The band starts with both corners at the press, so a click without movement still gives
        // FinishRubberBand a rectangle.
        m_tracker = CScreenEditorTracker(CScreenEditorTracker::Band(ToQV(p), ToQV(p)), QVRect{});
        m_tracker.SetRubberBand(true);
        // With the capture, moves and the release reach the editor even when the pointer leaves
        // the window.
        CaptureMouse();
        return;
    }
    // The hit test runs while the frame still has its selection, which the next line clears. The
    // frame branch below sets it again when a handle was pressed.
    const auto hit = m_model.HitTest(ToQV(p));
    m_model.SetFrameSelected(false);
    using M = CCustomScreenEditorModel;
    if ((hit.code == M::kHitControl || hit.code == M::kHitSelected) && hit.control) {
        m_model.SelectForTracking(hit.control);
        m_tracker = m_model.ControlTracker(*hit.control);
        m_part = m_tracker.HitTest(ToQV(p));
        // The model found the control at this point although its tracker reports no part there.
        // The press then counts as one on the middle.
        if (m_part == CScreenEditorTracker::kHitNothing) m_part = CScreenEditorTracker::kHitMiddle;
        m_startRect = m_tracker.Rect;
        m_drag = Drag::Control;
        CaptureMouse();
    } else if (hit.code == M::kHitFrameHandle && m_screen->OverrideProjTheme) {
        // The frame can be dragged only on a screen with OverrideProjTheme set; on others a press
        // on its handle starts no drag.
        m_model.SetFrameSelected(true);
        m_tracker = m_model.FrameTracker();
        m_part = m_tracker.HitTest(ToQV(p));
        m_startRect = m_tracker.Rect;
        m_drag = Drag::Frame;
        CaptureMouse();
    }
    Refresh();
}

void CScreenEditorWnd::OnMotion(wxMouseEvent& event) {
    if (m_drag == Drag::None) {
        event.Skip();
        return;
    }
    TrackTo(event.GetPosition());
    Refresh();
}

void CScreenEditorWnd::TrackTo(const wxPoint& p) {
    // The tracker is worked out afresh from the start rectangle and the whole distance from the
    // press, so rounding or limits do not add up over many moves. A press at (100, 100) and a
    // pointer at (130, 90) give 30 and -10, whatever came between.
    if (m_drag == Drag::Band) m_tracker.Rect = CScreenEditorTracker::Band(ToQV(m_pressPoint), ToQV(p));
    else m_tracker.Rect = m_tracker.Track(m_part, m_startRect, p.x - m_pressPoint.x, p.y - m_pressPoint.y);
}

void CScreenEditorWnd::EndTracking(bool cancelled) {
    const Drag drag = m_drag;
    // The drag is marked as over before the capture is released and the model is called, so an
    // event that arrives in between cannot end it twice.
    m_drag = Drag::None;
    // After a lost capture the window no longer has it, and wx does not allow a release then.
    if (HasCapture()) ReleaseMouse();
    HostScope scope(*this);
    switch (drag) {
    case Drag::Band: {
        // A cancelled band still inserts, at the press point.
        const QVRect band = cancelled ? CScreenEditorTracker::Band(ToQV(m_pressPoint), ToQV(m_pressPoint)) : m_tracker.Rect;
        m_model.FinishRubberBand(band);
        break;
    }
    case Drag::Control:
        // An unchanged rectangle means a plain click: the control stays selected, but the model is
        // not told of a move.
        if (!cancelled && m_tracker.Rect != m_startRect) m_model.FinishControlTrack(m_tracker.Control, m_tracker.Rect);
        break;
    case Drag::Frame:
        // The model may refuse the new frame size; only an accepted one leads to new scroll sizes
        // and a redraw.
        if (!cancelled && m_tracker.Rect != m_startRect && m_model.FinishFrameTrack(m_tracker.Rect))
            ::PostWindowMessage(this, kMsgSizeChanged, 1, 0);
        break;
    case Drag::None: break;
    }
    FlushNotices();
    Refresh();
}

void CScreenEditorWnd::OnLeftUp(wxMouseEvent& event) {
    if (m_drag != Drag::None) {
        m_rubberBand = false;
        // The release's own place ends the drag: the last moves may not
        // have come in before it.
        TrackTo(event.GetPosition());
        EndTracking(false);
        return;
    }
    // Escape can end a band while the button is still down. The later release finds no drag but
    // m_rubberBand still set, and is used up here so that it does not count as a click that
    // changes the selection.
    if (m_model.IsInsertMode() || m_rubberBand) {
        m_rubberBand = false;
        return;
    }
    HostScope scope(*this);
    CKLNCtrlBase* before = m_model.GetSelectedControl();
    // This is reached when the press started no drag, as on an empty place. A press on a control
    // has gone through EndTracking above.
    m_model.ClickSelect(ToQV(event.GetPosition()));
    // A click that leaves nothing selected tells the page too, so that its
    // list and buttons do not keep a control that is no longer selected.
    if (before && !m_model.GetSelectedControl() && GetParent())
        ::PostWindowMessage(GetParent(), kMsgSelectionChanged, 0, 0);
    Refresh();
}

void CScreenEditorWnd::OnDoubleClick(wxMouseEvent& event) {
    // A drag still open is closed without applying its move before the model gets the double
    // click. A band is the exception, as it inserts even when cancelled.
    if (m_drag != Drag::None) EndTracking(true);
    HostScope scope(*this);
    m_outerServices = scope.Outer();
    m_model.DoubleClick(ToQV(event.GetPosition()), Runner());
    m_outerServices = nullptr;
    FlushNotices();
    Refresh();
    Update();
}

void CScreenEditorWnd::OnRightDown(wxMouseEvent& event) {
    if (m_drag != Drag::None) EndTracking(true);
    SetFocus();
    HostScope scope(*this);
    CKLNCtrlBase* before = m_model.GetSelectedControl();
    // The model learns the point before the menu opens, and the menu's insert and paste commands
    // later ask it for that point.
    m_model.RightButtonDown(ToQV(event.GetPosition()));
    if (before && !m_model.GetSelectedControl() && GetParent())
        ::PostWindowMessage(GetParent(), kMsgSelectionChanged, 0, 0);
    Refresh();
    event.Skip();  // the context menu follows
}

void CScreenEditorWnd::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // wx expects a window that captures the mouse to handle this event. A loss from outside, such
    // as another window taking over, drops the drag instead of leaving it open.
    if (m_drag != Drag::None) EndTracking(true);
}

void CScreenEditorWnd::OnContextMenu(wxContextMenuEvent& event) {
    wxPoint p = event.GetPosition();
    // A menu opened from the keyboard has no pointer position, so it appears at the origin of the
    // screen area. Otherwise the event gives display coordinates, which must be converted for
    // PopupMenu.
    p = p == wxDefaultPosition ? WindowPointOf(0, 0) : ScreenToClient(p);
    std::unique_ptr<wxMenu> menu = MakeContextMenu();
    // The menu must live until PopupMenu returns; the unique_ptr then frees it together with its
    // submenus.
    PopupMenu(menu.get(), p);
}

void CScreenEditorWnd::OnMenu(wxCommandEvent& event) {
    // An unknown command is skipped, so wx goes on to look for a handler further up, such as in
    // the parent.
    if (!RunCommand(CommandOfItemId(event.GetId()))) event.Skip();
}

// ---------------------------------------------------------------- keys

void CScreenEditorWnd::OnKeyDown(wxKeyEvent& event) {
    using M = CCustomScreenEditorModel;
    M::Key key = M::kKeyOther;
    switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_NUMPAD_UP: key = M::kKeyUp; break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: key = M::kKeyRight; break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: key = M::kKeyDown; break;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: key = M::kKeyLeft; break;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE: key = M::kKeyDelete; break;
    case 'C': key = M::kKeyC; break;
    case 'V': key = M::kKeyV; break;
    case 'X': key = M::kKeyX; break;
    case WXK_ESCAPE:
        // Escape belongs to the editor only during a drag. At other times it stays kKeyOther and
        // is passed on, so that a dialog around the editor can use it.
        if (m_drag != Drag::None) {
            EndTracking(true);
            return;
        }
        break;
    default: break;
    }
    const bool ctrl = event.ControlDown();
    // Delete goes to the model even when TakesKey turns it down; the other keys need its consent
    // for the current state of Ctrl.
    if (key == M::kKeyOther || (!M::TakesKey(key, ctrl) && key != M::kKeyDelete)) {
        event.Skip();
        return;
    }
    HostScope scope(*this);
    const bool handled = m_model.HandleKey(key, event.ShiftDown(), ctrl, true, GetWxClipboard());
    FlushNotices();
    Refresh();
    // A key the model did not use is passed on, although the notices and the repaint have already
    // been done.
    if (!handled) event.Skip();
}
