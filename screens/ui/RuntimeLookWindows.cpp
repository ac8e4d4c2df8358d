/*
 * Runs the preview's controls as real windows, some painted here and others native wx controls
 * wired to the same kind of owner object. In a painted window the input handlers change stored
 * state and call Refresh, and the paint handler later turns that state into a look structure for
 * the painter routines. User actions leave as control messages sent through the owner, while the
 * setters only change state and repaint. In design mode mouse events go to the parent window
 * instead. The windows hold plain pointers to their owner and screen, so both must outlive them.
 */
#include "screens/ui/RuntimeLookWindows.h"

#include "controls/UxThemeLibrary.h"
#include "core/QXFont.h"
#include "platform/Services.h"
#include "screens/ControlTypes.h"
#include "screens/CtrlMessage.h"
#include "screens/KLNCtrlBase.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlListBox.h"
#include "screens/KLNCtrlProgressBar.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNScreenBase.h"
#include "screens/RuntimeLookGeometry.h"
#include "screens/TextExtentHelper.h"
#include "screens/ui/DrawnPreviewHost.h"
#include "screens/ui/RuntimeLookPainter.h"
#include "screens/ui/ThemedBackgroundCache.h"
#include "screens/ui/WxScreenCanvas.h"

#include <wx/combobox.h>
#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <set>

namespace {

// The set lives inside the function, so it is built on first use whatever the order of static
// initialisation. Its pointers serve for identity only and are not dereferenced.
std::set<const wxWindow*>& Registry() {
    static std::set<const wxWindow*> windows;
    return windows;
}

// The double-click timer uses the next id, kHoverTimerId + 1 = 2. Another timer in this window
// needs an id of its own, or its ticks would reach both handlers.
constexpr int kHoverTimerId = 1;
constexpr int kHoverPeriodMs = 15;
constexpr int kDoubleClickDelayMs = 50;
// Windows virtual-key codes of the arrows.
constexpr int32_t kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;

const std::string kButtonThemeClass = "BUTTON";
constexpr int kThemePartPushButton = 1, kThemePartRadio = 2, kThemePartCheckBox = 3;

// The rectangle starts at the window's own origin, so right and bottom equal the client width and
// height.
QVRect ClientOf(const wxWindow* w) {
    const wxSize s = w->GetClientSize();
    return {0, 0, s.x, s.y};
}

} // namespace

// A null pointer answers false. The pointer is only compared, so asking about a window that is
// already gone does no harm.
bool IsLivePreviewWindow(const wxWindow* window) { return window && Registry().count(window) != 0; }

// Destroy events travel up from child windows to their parents, hence the test of the event
// object: without it a dying child would remove its still living parent from the set. The event is
// skipped so that other handlers see it too.
void RegisterLivePreviewWindow(wxWindow* window) {
    Registry().insert(window);
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == window) Registry().erase(window);
        e.Skip();
    });
}

// The size is raised to at least 1 x 1, so an empty rectangle still gives a valid window.
// wxWANTS_CHARS makes Tab and the arrow keys arrive in OnKeyDown instead of being used up by wx's
// own dialog navigation.
CRuntimeLookWindow::CRuntimeLookWindow(wxWindow* parent, Kind kind, CKLNCtrlBase* owner, CKLNScreenBase* screen,
                                       int id, const QVRect& r)
    : wxWindow(parent, id, wxPoint(r.left, r.top), wxSize(std::max(1, r.Width()), std::max(1, r.Height())),
               wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      m_kind(kind), m_owner(owner), m_screen(screen), m_hover(this, kHoverTimerId), m_doubleClick(this) {
    RegisterLivePreviewWindow(this);
    // wxAutoBufferedPaintDC in OnPaint requires this style. It also keeps the system from erasing
    // the background before each paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A bar starts at its own lower bound, which need not be 0. With a null owner the cast gives
    // null and the default position stays.
    if (auto* bar = dynamic_cast<CKLNCtrlProgressBar*>(owner)) m_position = bar->Min;
    Bind(wxEVT_PAINT, &CRuntimeLookWindow::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CRuntimeLookWindow::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CRuntimeLookWindow::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &CRuntimeLookWindow::OnDoubleClick, this);
    Bind(wxEVT_MOTION, &CRuntimeLookWindow::OnMotion, this);
    Bind(wxEVT_KEY_DOWN, &CRuntimeLookWindow::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &CRuntimeLookWindow::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CRuntimeLookWindow::OnFocus, this);
    m_hover.SetOwner(this, kHoverTimerId);
    Bind(wxEVT_TIMER, &CRuntimeLookWindow::OnHoverTimer, this, kHoverTimerId);
    m_doubleClick.SetOwner(this, kHoverTimerId + 1);
    // Carries out the click that OnDoubleClick put off for a check box.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Click(); }, kHoverTimerId + 1);
    for (const auto& type : {wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK})
        Bind(type, &CRuntimeLookWindow::OnOtherMouse, this);
    Bind(wxEVT_SIZE, &CRuntimeLookWindow::OnSize, this);
    // Only these three kinds draw parts of the theme's button class. For the others the pointer
    // stays null, which is why OnPaint tests it before use.
    if (kind == Kind::PushButton || kind == Kind::CheckBox || kind == Kind::Radio)
        m_themeCache = std::make_unique<CThemedBackgroundCache>(kButtonThemeClass, g_xpStyle);
}

// A check box writes its state back through m_owner, so a non-null owner must still be alive when
// the window is destroyed.
CRuntimeLookWindow::~CRuntimeLookWindow() {
    m_hover.Stop();
    m_doubleClick.Stop();
    // What the user checked stays with the screen.
    if (m_kind == Kind::CheckBox)
        if (auto* box = dynamic_cast<CKLNCtrlCheckBox*>(m_owner)) box->Checked = m_checked ? 1 : 0;
}

// OnLeftDown asks this as well before it takes the focus, so a click and keyboard navigation
// follow the same rule.
bool CRuntimeLookWindow::AcceptsFocus() const {
    return m_kind != Kind::GroupBox && m_kind != Kind::ProgressBar && IsEnabled() && IsShown() && !InDesignMode();
}

bool CRuntimeLookWindow::InDesignMode() const { return m_owner && m_owner->IsDesignMode(); }

// Mouse handlers call this first and stop when it answers true. A group box passes the mouse on
// even outside design mode, because it only frames other controls and has no click of its own. A
// window without an owner keeps its events.
bool CRuntimeLookWindow::ForwardedToParent(wxMouseEvent& e) {
    if (!m_owner || !(InDesignMode() || m_kind == Kind::GroupBox)) return false;
    ForwardMouseToParent(this, e);
    return true;
}

void CRuntimeLookWindow::OnOtherMouse(wxMouseEvent& e) {
    if (!ForwardedToParent(e)) e.Skip();
}

// The theme pictures were made for the old size. Clearing them makes Fits fail, and RepaintAll
// resets the progress state that PaintBar consults before building them again.
void CRuntimeLookWindow::OnSize(wxSizeEvent& e) {
    if (m_barThemes) m_barThemes->Clear();
    RepaintAll();
    e.Skip();
}

// Refresh alone would let PaintBar reuse the kept bar picture when the position is unchanged.
// Resetting the state makes the next plan start without a remembered paint.
void CRuntimeLookWindow::RepaintAll() {
    m_progressState = ProgressPaintState();
    Refresh();
}

void CRuntimeLookWindow::SetText(const std::string& text) {
    m_text = text;
    Refresh();
}

// Neither tells the owner nor sends a message; Click does both for the user's actions. That is why
// radios can be cleared through here without reporting a click.
void CRuntimeLookWindow::SetCheckedState(bool checked) {
    m_checked = checked;
    Refresh();
}

void CRuntimeLookWindow::SetDefault(bool isDefault) {
    m_default = isDefault;
    Refresh();
}

// An unchanged position returns early, so frequent progress updates with the same value cost no
// repaint. The value is stored as given, without being limited to the bar's range.
void CRuntimeLookWindow::SetPosition(int32_t position) {
    if (position == m_position) return;
    m_position = position;
    Refresh();
}

// Without reset the new items are appended to the old ones, so a list can be filled in several
// calls.
void CRuntimeLookWindow::SetItems(const std::vector<PreviewListItem>& items, bool reset) {
    if (reset) m_items.clear();
    m_items.insert(m_items.end(), items.begin(), items.end());
    Refresh();
}

// Exactly one row ends up selected, or none: with 3 items, index 3 or -1 sets m_current to -1 and
// clears every row. No message is sent here; OnLeftDown sends it after a user's choice.
void CRuntimeLookWindow::SelectItem(int32_t index) {
    m_current = index >= 0 && static_cast<size_t>(index) < m_items.size() ? index : -1;
    for (size_t i = 0; i < m_items.size(); ++i) m_items[i].selected = static_cast<int32_t>(i) == m_current;
    Refresh();
}

// The Checked detail is read from m_checked at this moment, so callers must change the state
// before they send.
void CRuntimeLookWindow::Send(int32_t msgId, bool withChecked) {
    if (!m_owner) return;
    CCtrlMessage message(m_owner->ID, msgId);
    if (withChecked) message.AddDetailAtHead(CCtrlMessageDetail::kBoolean, "Checked", m_checked ? "true" : "false");
    m_owner->SendCtrlMessage(message);
}

// The common end of a mouse release, the space key and the delayed double click. The enabled test
// is needed here because the window can be disabled between the press or timer start and this
// call.
void CRuntimeLookWindow::Click() {
    if (!IsEnabled()) return;
    switch (m_kind) {
    case Kind::PushButton: Send(kCtrlMsgClick, false); break;
    case Kind::CheckBox:
        // State and owner are updated before the message goes out, so whoever handles it already
        // finds the new value in both places.
        SetCheckedState(!m_checked);
        if (auto* box = dynamic_cast<CKLNCtrlCheckBox*>(m_owner)) box->Checked = m_checked ? 1 : 0;
        Send(kCtrlMsgClick, true);
        break;
    case Kind::Radio:
        // The group is the range of ids from StartID to EndID among the parent's children. With 10
        // to 12, a click on 11 clears 10 and 12 and then checks 11. If the owner is not a radio
        // button the range shrinks to this window's own id and no sibling changes.
        if (!m_checked) {
            auto* radio = dynamic_cast<CKLNCtrlRadioButton*>(m_owner);
            const int32_t first = radio ? radio->StartID : GetId(), last = radio ? radio->EndID : GetId();
            for (wxWindow* sibling : GetParent()->GetChildren()) {
                auto* r = dynamic_cast<CRuntimeLookWindow*>(sibling);
                if (r && r != this && r->m_kind == Kind::Radio && r->GetId() >= first && r->GetId() <= last)
                    r->SetCheckedState(false);
            }
            SetCheckedState(true);
        }
        // Sent even when the radio was already checked, so a repeated click is still reported
        // although nothing changes.
        Send(kCtrlMsgClick, true);
        break;
    default: break;
    }
}

// Two pixels more than the character height, but at least 16: a height of 13 gives 16, a height of
// 20 gives 22.
int32_t CRuntimeLookWindow::ItemHeight() const { return std::max(16, GetCharHeight() + 2); }

// The 2-pixel edge is left out at the top and the sides. With rows 16 high, y = 2 to 17 is row 0
// and y = 18 begins row 1. A point below the last item answers -1. No scroll offset is added, so
// the first item is taken to be at the top.
int32_t CRuntimeLookWindow::ItemAt(const wxPoint& at) const {
    if (at.y < 2 || at.x < 2 || at.x >= GetClientSize().x - 2) return -1;
    const int32_t i = (at.y - 2) / ItemHeight();
    return i >= 0 && static_cast<size_t>(i) < m_items.size() ? i : -1;
}

void CRuntimeLookWindow::OnLeftDown(wxMouseEvent& e) {
    if (ForwardedToParent(e)) return;
    if (AcceptsFocus()) SetFocus();
    if (m_kind == Kind::CheckList) {
        // A check list is handled entirely on the press and neither captures the mouse nor sets
        // m_pressed. Its box covers x from 2 to 18, since 2 + 17 = 19 is the first column beyond
        // it.
        const int32_t item = ItemAt(e.GetPosition());
        if (item < 0) return;
        // The box toggles the check; anywhere on the row selects.
        if (e.GetPosition().x < 2 + 17) m_items[static_cast<size_t>(item)].checked = !m_items[static_cast<size_t>(item)].checked;
        // Message 130 reports a changed selection, so a click on the row that is already current
        // sends nothing.
        if (item != m_current) {
            SelectItem(item);
            Send(130, false);
        }
        Refresh();
        return;
    }
    m_pressed = true;
    // With the capture the release arrives even when the pointer has left the window, so m_pressed
    // does not stay set. The test avoids capturing twice.
    if (!HasCapture()) CaptureMouse();
    Refresh();
}

// For a check list the row under the pointer at release is the one reported, which may differ from
// the row that was pressed.
void CRuntimeLookWindow::OnLeftUp(wxMouseEvent& e) {
    if (ForwardedToParent(e)) return;
    if (m_kind == Kind::CheckList) {
        const int32_t item = ItemAt(e.GetPosition());
        if (item >= 0)
            if (auto* list = dynamic_cast<CKLNCtrlListBox*>(m_owner)) list->SendItemMessage(item, kCtrlMsgClick);
        return;
    }
    if (HasCapture()) ReleaseMouse();
    // The pressed flag is saved and cleared before Click, so message handlers run with the button
    // already up. A release outside the window, or one without a press before it, does not click.
    const bool was = m_pressed;
    m_pressed = false;
    Refresh();
    if (was && wxRect(GetClientSize()).Contains(e.GetPosition())) Click();
}

// wx sends the double-click event in place of the second press. For push buttons and radios it is
// therefore treated as a press, and the release that follows makes the second click. For a check
// box m_pressed stays false, so that release does nothing and only the timer clicks.
void CRuntimeLookWindow::OnDoubleClick(wxMouseEvent& e) {
    if (ForwardedToParent(e)) return;
    // A double click on a check box is one more click, a moment later.
    if (m_kind == Kind::CheckBox) m_doubleClick.StartOnce(kDoubleClickDelayMs);
    else if (m_kind == Kind::PushButton || m_kind == Kind::Radio) OnLeftDown(e);
    else e.Skip();
}

// The first movement over the window turns the hot look on and starts the timer, which is what
// ends it again. Group boxes and progress bars have no hot look.
void CRuntimeLookWindow::OnMotion(wxMouseEvent& e) {
    if (ForwardedToParent(e)) return;
    e.Skip();
    if (m_kind == Kind::GroupBox || m_kind == Kind::ProgressBar) return;
    if (!m_hot) {
        m_hot = true;
        Refresh();
    }
    if (!m_hover.IsRunning()) m_hover.Start(kHoverPeriodMs);
}

// Polls the pointer's screen position, so the hot look ends even when no further mouse event
// reaches this window. While the pointer is inside, the timer simply keeps running.
void CRuntimeLookWindow::OnHoverTimer(wxTimerEvent&) {
    const wxPoint at = ScreenToClient(wxGetMousePosition());
    if (wxRect(GetClientSize()).Contains(at)) return;
    m_hover.Stop();
    m_hot = false;
    Refresh();
}

// Tab passes 1 to MoveFocus with Shift held and 0 without. Keys handled here are not skipped, so
// wx does not act on them a second time.
void CRuntimeLookWindow::OnKeyDown(wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    if (key == WXK_TAB && m_owner) {
        m_owner->MoveFocus(e.ShiftDown() ? 1 : 0, this);
        return;
    }
    // Arrow keys are translated from wx codes to virtual-key codes, because MoveRadioSelection is
    // given the latter. vk = 0 means that the key was no arrow.
    if (m_kind == Kind::Radio && m_owner) {
        const int32_t vk = key == WXK_LEFT ? kVkLeft : key == WXK_UP ? kVkUp : key == WXK_RIGHT ? kVkRight
                         : key == WXK_DOWN ? kVkDown : 0;
        if (vk) {
            m_owner->MoveRadioSelection(vk, this);
            return;
        }
    }
    if (key == WXK_SPACE && (m_kind == Kind::PushButton || m_kind == Kind::CheckBox || m_kind == Kind::Radio)) {
        Click();
        return;
    }
    // Toggles the check of the current row without sending a message, just as a click on the box
    // does not report the check itself.
    if (key == WXK_SPACE && m_kind == Kind::CheckList && m_current >= 0) {
        m_items[static_cast<size_t>(m_current)].checked = !m_items[static_cast<size_t>(m_current)].checked;
        Refresh();
        return;
    }
    e.Skip();
}

void CRuntimeLookWindow::OnFocus(wxFocusEvent& e) {
    // The editor's controls never take the focus.
    m_focused = e.GetEventType() == wxEVT_SET_FOCUS && !InDesignMode();
    Refresh();
    e.Skip();
}

// Called from the paint handler, since the font is at hand there. The window rectangle is given in
// the parent's coordinates and the label rectangle in the window's own, starting at 0, 0.
void CRuntimeLookWindow::FitToLabel(const CQXFontObject* font) {
    IFontServices* fonts = qv::platform::GetServices().Fonts();
    if (!fonts || !font || !m_screen || !GetParent()) return;
    const wxRect now = GetRect();
    CheckAutoSizeInput in;
    in.window = {now.x, now.y, now.x + now.width, now.y + now.height};
    in.rightToLeft = m_owner && m_owner->RTL;
    in.label = CheckBoxRects({0, 0, now.width, now.height}, kClassicGlyphs, in.rightToLeft).label;
    in.labelWidth = MeasureScreenTextLine(*fonts, font->GetLogFont(), m_text, kDtSingleLine);
    in.areaWidth = m_screen->GetControlArea().Width();
    const QVRect r = AutoSizeCheck(in).window;
    // Ends the cycle of paint and resize: once the size fits the label nothing more is queued.
    // Without this exit every paint would queue another SetSize.
    if (r == in.window) return;
    // Moved once the paint is over.
    CallAfter([this, r] { SetSize(r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height())); });
}

// Gives check boxes, radios and group boxes the look of transparency by drawing the screen's
// background first. The areas are shifted by minus the window's position: for a window at (40, 25)
// the offset is (-40, -25), so the screen's point (40, 25) falls on the window's corner.
void CRuntimeLookWindow::PaintScreenUnder(CWxScreenCanvas& canvas) {
    if (!m_screen) return;
    const wxPoint at = GetPosition();
    // Only the screen's areas: the other controls paint themselves.
    canvas.FillRect(ClientOf(this), m_screen->GetScreenBackgroundColor());
    m_screen->DrawAreas(GetParent(), &canvas, {-at.x, -at.y});
}

void CRuntimeLookWindow::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    CWxScreenCanvas canvas(dc);
    const QVRect client = ClientOf(this);
    // The look structures hold only a raw pointer to this font, so it must live until the painting
    // is done.
    std::unique_ptr<CQXFontObject> font = m_screen ? ControlFont(*m_screen) : nullptr;
    const RuntimeLookColors colors = m_screen ? ColorsOf(*m_screen) : SystemRuntimeLookColors();
    const bool custom = m_screen && m_screen->StyleData.CstClrs;
    switch (m_kind) {
    case Kind::PushButton: {
        PushButtonLook look;
        look.state.hot = m_hot;
        // Being pressed is not enough: once the hover timer finds the pointer outside, the button
        // is drawn raised although the mouse is still held.
        look.state.pressed = m_pressed && m_hot;
        look.state.focused = m_focused;
        look.state.disabled = !IsEnabled();
        look.state.isDefault = m_default;
        look.caption = m_text;
        look.font = font.get();
        look.colors = colors;
        // Custom colours rule out the theme. When Draw answers 0, themedBackground stays false and
        // PaintPushButton draws the classic face and edges.
        if (!custom && m_themeCache && g_xpStyle.IsAppThemed())
            look.themedBackground = m_themeCache->Draw(this, GetParent(), client, client, dc, kThemePartPushButton,
                                                       PushButtonThemeState(look.state)) != 0;
        PaintPushButton(canvas, client, look);
        break;
    }
    case Kind::CheckBox:
    case Kind::Radio: {
        PaintScreenUnder(canvas);
        CheckLook look;
        look.radio = m_kind == Kind::Radio;
        look.checked = m_checked;
        look.disabled = !IsEnabled();
        look.focused = m_focused;
        look.rightToLeft = m_owner && m_owner->RTL;
        look.customColors = custom;
        look.label = m_text;
        look.font = font.get();
        look.colors = colors;
        // The theme draws only the box, at the place CheckBoxRects gives for the classic glyph
        // size. If it fails, PaintCheck draws the glyph itself, so one of the two always has to
        // supply it.
        if (!custom && m_themeCache && g_xpStyle.IsAppThemed()) {
            const QVRect glyph = CheckBoxRects(client, kClassicGlyphs, look.rightToLeft).glyph;
            look.themedBox =
                m_themeCache->Draw(this, GetParent(), glyph, glyph, dc, look.radio ? kThemePartRadio : kThemePartCheckBox,
                                   CheckThemeState(look.checked, m_pressed && m_hot, look.disabled, m_hot)) != 0;
        }
        PaintCheck(canvas, client, look);
        FitToLabel(font.get());
        break;
    }
    case Kind::GroupBox:
        PaintScreenUnder(canvas);
        PaintGroupBox(canvas, client, m_text, font.get(), colors,
                      m_screen ? m_screen->GetScreenBackgroundColor() : colors.face);
        break;
    case Kind::CheckList: {
        ListLook look;
        for (const PreviewListItem& i : m_items) look.items.push_back({i.text, i.selected, i.checked});
        look.checkList = true;
        look.disabled = !IsEnabled();
        look.font = font.get();
        // Without custom colours the list is plain black on white; the system colours in colors
        // are not used for it.
        look.background = custom ? colors.background : 0xFFFFFF;
        look.textColor = custom ? colors.text : 0;
        PaintClassicList(canvas, client, look);
        break;
    }
    case Kind::ProgressBar: PaintBar(canvas, dc, client); break;
    }
}

void CRuntimeLookWindow::PaintBar(CWxScreenCanvas& canvas, wxDC& dc, const QVRect& client) {
    auto* bar = dynamic_cast<CKLNCtrlProgressBar*>(m_owner);
    ProgressLook look;
    look.lower = bar ? bar->Min : 0;
    look.upper = bar ? bar->Max : 100;
    look.position = m_position;
    // The direction comes from the shape alone: 20 x 100 is vertical, while a square counts as
    // horizontal.
    look.vertical = client.Height() > client.Width();
    look.smooth = bar && bar->Style == 1;
    look.xpStyle = bar && bar->XPStyleBars;
    look.caption = m_text;
    std::unique_ptr<CQXFontObject> font = m_screen ? ControlFont(*m_screen) : nullptr;
    look.font = font.get();
    look.colors = m_screen ? ProgressColorsOf(*m_screen) : SystemRuntimeLookColors();
    if (client.Width() <= 0 || client.Height() <= 0) return;
    // Themed, the XP look of a horizontal bar is two pictures of the
    // theme's parts, made once.
    const bool custom = m_screen && m_screen->StyleData.CstClrs;
    if (!look.vertical && look.xpStyle && !custom && g_xpStyle.IsAppThemed()) {
        if (!m_barThemes) m_barThemes = std::make_unique<CProgressThemeCache>();
        // When the theme cannot draw a part nothing is kept, and the bar falls through to the
        // painting below. Tying Build to repaintAll keeps such a failure from being retried on
        // every paint.
        if (!m_barThemes->Fits(client) && m_progressState.repaintAll)
            m_barThemes->Build(client, [this](wxDC& into, int part, const QVRect& r) {
                // The handle is opened and closed for each part, on the failing path as well, so
                // none is left open. A zero result of DrawThemeBackground means success.
                HTHEME theme = g_xpStyle.OpenThemeData(this, "PROGRESS");
                if (!theme) return false;
                const bool drawn =
                    g_xpStyle.DrawThemeBackground(theme, nullptr, &into, part, 1, {r.left, r.top, r.right, r.bottom},
                                                  nullptr) == 0;
                g_xpStyle.CloseThemeData(theme);
                return drawn;
            });
        // Asked again because Build may just have failed; only pictures that match this client
        // area are composed.
        if (m_barThemes->Fits(client)) {
            m_barThemes->Compose(dc, client, ProgressFraction(look.position, look.lower, look.upper));
            PaintProgressCaption(canvas, client, look);
            return;
        }
    }
    // The bar's body is kept between paints; the caption is drawn over it
    // each time, so that it is never drawn twice over itself.
    if (!m_barBitmap.IsOk() || m_barBitmap.GetWidth() != client.Width() || m_barBitmap.GetHeight() != client.Height()) {
        // A new bitmap has undefined contents, so the state is reset with it. Otherwise the plan
        // could add chunks to, or leave untouched, a body that was never painted.
        m_barBitmap = wxBitmap(client.Width(), client.Height(), 24);
        m_progressState = ProgressPaintState();
    }
    const ProgressPaintPlan plan = PlanProgressPaint(m_progressState, client, look.position, look.lower, look.upper,
                                                     look.vertical, look.smooth, look.xpStyle);
    // With an unchanged bar the kept picture is reused. NewChunks adds only the chunks from
    // firstChunk on over the earlier body, and any other plan repaints the body whole.
    if (plan.kind != ProgressPaintPlan::Nothing) {
        wxMemoryDC memory(m_barBitmap);
        CWxScreenCanvas body(memory);
        if (plan.kind == ProgressPaintPlan::NewChunks) PaintProgressNewChunks(body, client, look, plan.firstChunk);
        else PaintProgressBody(body, client, look);
        // A bitmap must not be selected into a memory DC while it is drawn on another one, so it
        // is released before DrawBitmap below.
        memory.SelectObject(wxNullBitmap);
        ++m_barPaints;
    }
    dc.DrawBitmap(m_barBitmap, 0, 0);
    PaintProgressCaption(canvas, client, look);
}

// ---------------------------------------------------------------- masked edit field

CPreviewMaskedEdit::CPreviewMaskedEdit(wxWindow* parent, CKLNCtrlBase* owner, int id, const wxPoint& at,
                                       const wxSize& size, long style, const std::string& mask, char prompt)
    : wxTextCtrl(parent, id, "", at, size, style), m_mask(mask, prompt) {
    Bind(wxEVT_CHAR, &CPreviewMaskedEdit::OnChar, this);
    Bind(wxEVT_TEXT_PASTE, &CPreviewMaskedEdit::OnPaste, this);
    // ChangeValue sends no text event, so showing the empty mask is not reported as a change by
    // the user.
    if (!m_mask.IsEmpty()) ChangeValue(wxString::FromUTF8(m_mask.GetDisplayText()));
    WireNativePreviewControl(this, owner);
}

// Text set by the program goes through ChangeValue in both cases, so the owner gets no
// text-changed message for it, unlike typing, which ends in ShowMask.
void CPreviewMaskedEdit::SetMaskedText(const std::string& text) {
    if (!m_mask.IsEmpty()) {
        m_mask.SetText(text);
        ChangeValue(wxString::FromUTF8(m_mask.GetDisplayText()));
    } else {
        ChangeValue(wxString::FromUTF8(text));
    }
}

void CPreviewMaskedEdit::ShowMask(size_t caret) {
    // SetValue, so that the change is reported like the user's typing.
    SetValue(wxString::FromUTF8(m_mask.GetDisplayText()));
    // Comes after SetValue, which moves the caret. The position is limited to the mask's length.
    SetInsertionPoint(static_cast<long>(std::min(caret, m_mask.GetLength())));
}

// The mask object holds the real contents and the control only displays them, so an edit is made
// in the mask first and then shown. Without a mask, or when read-only, the key is left to the
// native control.
void CPreviewMaskedEdit::OnChar(wxKeyEvent& e) {
    if (m_mask.IsEmpty() || !IsEditable()) return e.Skip();
    long from = 0, to = 0;
    GetSelection(&from, &to);
    size_t caret = static_cast<size_t>(std::max(0L, from));
    const int key = e.GetKeyCode();
    if (key == WXK_BACK || key == WXK_DELETE) {
        // With a selection, Backspace and Delete do the same: the range is cleared and the caret
        // stays at its start.
        if (to > from) m_mask.Clear(static_cast<size_t>(from), static_cast<size_t>(to));
        else if (key == WXK_BACK) m_mask.Backspace(caret);
        else m_mask.Delete(caret);
        ShowMask(caret);
        return;
    }
    const wxChar ch = e.GetUnicodeKey();
    // Control characters and combinations with Ctrl or Alt go on to the native control, which
    // keeps shortcuts such as copying working.
    if (ch == WXK_NONE || ch < 0x20 || e.ControlDown() || e.AltDown()) return e.Skip();
    const std::string typed = wxString(ch).utf8_string();
    // Works on a copy because the selection has to be cleared before typing. If the character does
    // not fit, the copy is dropped and the selected text survives; only a success replaces the
    // mask.
    CEditMask trial = m_mask;
    if (to > from) trial.Clear(static_cast<size_t>(from), static_cast<size_t>(to));
    if (!trial.Type(caret, typed)) {
        wxBell();
        return;
    }
    m_mask = trial;
    ShowMask(caret);
}

// The event is not skipped, so the native paste does not insert the raw text past the mask. If the
// clipboard cannot be opened the text stays empty and the mask is just shown again.
void CPreviewMaskedEdit::OnPaste(wxClipboardTextEvent&) {
    // Pasted text is typed character by character from the caret; what
    // does not fit is left out.
    wxString text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) text = data.GetText();
        wxTheClipboard->Close();
    }
    size_t caret = static_cast<size_t>(std::max(0L, GetInsertionPoint()));
    for (const wxUniChar c : text) m_mask.Type(caret, wxString(c).utf8_string());
    ShowMask(caret);
}

// ---------------------------------------------------------------- design mode

void ForwardMouseToParent(wxWindow* window, const wxMouseEvent& e) {
    wxWindow* parent = window ? window->GetParent() : nullptr;
    if (!parent) return;
    // The position is translated by way of screen coordinates: for a borderless window at (40, 25)
    // the point (3, 4) becomes (43, 29). Object and id are replaced too, so the parent sees the
    // event as its own. It is posted and so handled after the current event has returned.
    wxMouseEvent copy(e);
    const wxPoint at = parent->ScreenToClient(window->ClientToScreen(e.GetPosition()));
    copy.SetPosition(at);
    copy.SetEventObject(parent);
    copy.SetId(parent->GetId());
    wxPostEvent(parent->GetEventHandler(), copy);
}

// ---------------------------------------------------------------- native controls

namespace {

// A control message of the owner with its details in this order.
void SendToOwner(CKLNCtrlBase* owner, int32_t msgId, const std::vector<CCtrlMessageDetail>& details) {
    if (!owner) return;
    CCtrlMessage message(owner->ID, msgId);
    // Each detail is added at the head, so the vector is walked backwards: for Text, CurSel first
    // CurSel goes in and then Text before it, which restores the given order.
    for (auto it = details.rbegin(); it != details.rend(); ++it) message.AddDetailAtHead(it->Kind, it->Name, it->Value);
    owner->SendCtrlMessage(message);
}

void SendTextChanged(CKLNCtrlBase* owner, const wxString& text) {
    SendToOwner(owner, kCtrlMsgTextChanged, {{CCtrlMessageDetail::kText, "Text", EscapeLuaString(text.utf8_string())}});
}

} // namespace

// The window is registered even without an owner; the event wiring needs one. The handlers keep
// the raw owner pointer for as long as the window lives.
void WireNativePreviewControl(wxWindow* window, CKLNCtrlBase* owner) {
    RegisterLivePreviewWindow(window);
    if (!owner) return;
    window->Bind(wxEVT_KEY_DOWN, [owner, window](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_TAB) {
            owner->MoveFocus(e.ShiftDown() ? 1 : 0, window);
            return;
        }
        e.Skip();
    });
    // In the editor the mouse belongs to the editor window.
    for (const auto& type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                             wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK})
        window->Bind(type, [owner, window](wxMouseEvent& e) {
            if (owner->IsDesignMode()) ForwardMouseToParent(window, e);
            else e.Skip();
        });
    // Only text controls get these handlers. A combo box is not a wxTextCtrl, so its text changes
    // are wired in CPreviewComboEdit::Attach.
    if (auto* text = dynamic_cast<wxTextCtrl*>(window)) {
        text->Bind(wxEVT_TEXT, [owner, text](wxCommandEvent&) { SendTextChanged(owner, text->GetValue()); });
        text->Bind(wxEVT_SET_FOCUS, [text, owner](wxFocusEvent& e) {
            e.Skip();
            // Put off until the focus event is over, because the native control may still set its
            // own caret or selection while it is taking the focus.
            if (!owner->IsDesignMode()) text->CallAfter([text] { text->SelectAll(); });
        });
    }
}

CPreviewListBox::CPreviewListBox(wxWindow* parent, CKLNCtrlBase* owner, int id, const wxPoint& at, const wxSize& size,
                                 long style)
    : wxListBox(parent, id, at, size, 0, nullptr, style) {
    WireNativePreviewControl(this, owner);
    if (!owner) return;
    Bind(wxEVT_LISTBOX, [owner](wxCommandEvent&) { SendToOwner(owner, 130, {}); });
    // The event is skipped first so that the list box does its own work, and the item message
    // follows through CallAfter. The row is found now and captured by value, counted from 0; a
    // click below the last row sends nothing.
    Bind(wxEVT_LEFT_UP, [this, owner](wxMouseEvent& e) {
        e.Skip();
        if (owner->IsDesignMode()) return;
        const int item = HitTest(e.GetPosition());
        if (item == wxNOT_FOUND) return;
        CallAfter([owner, item] {
            if (auto* l = dynamic_cast<CKLNCtrlListBox*>(owner)) l->SendItemMessage(item, kCtrlMsgClick);
        });
    });
}

void CPreviewComboEdit::Attach(wxComboBox* combo, CKLNCtrlBase* owner) {
    m_owner = owner;
    if (!owner) return;
    combo->Bind(wxEVT_TEXT, [owner, combo](wxCommandEvent&) { SendTextChanged(owner, combo->GetValue()); });
}

CPreviewComboBox::CPreviewComboBox(wxWindow* parent, CKLNCtrlBase* owner, int id, const wxPoint& at,
                                   const wxSize& size, long style)
    : wxComboBox(parent, id, "", at, size, 0, nullptr, style) {
    WireNativePreviewControl(this, owner);
    m_edit.Attach(this, owner);
    if (!owner) return;
    // CurSel counts from 1, so the first row is sent as 1; with no selection it is -1 and Text is
    // empty.
    Bind(wxEVT_COMBOBOX, [this, owner](wxCommandEvent&) {
        const int sel = GetSelection();
        const std::string text = sel >= 0 ? GetString(static_cast<unsigned>(sel)).utf8_string() : "";
        SendToOwner(owner, 130,
                    {{CCtrlMessageDetail::kText, "Text", EscapeLuaString(text)},
                     {CCtrlMessageDetail::kNumber, "CurSel", std::to_string(sel >= 0 ? sel + 1 : -1)}});
    });
}
