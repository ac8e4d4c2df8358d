#include "screens/ui/DrawnPreviewHost.h"

#include "controls/ui/WxDrawing.h"
#include "core/QXFont.h"
#include "platform/Services.h"
#include "screens/CtrlMessage.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlGroupBox.h"
#include "screens/KLNCtrlListBox.h"
#include "screens/KLNCtrlProgressBar.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/KLNScreenBase.h"
#include "screens/TextExtentHelper.h"
#include "screens/ui/RuntimeLookPainter.h"
#include "screens/ui/WxScreenCanvas.h"

#include <algorithm>

// With custom colours each entry comes from the style's table, the edge sharing the 3-D shadow's
// colour; without them the whole set is the system's.
RuntimeLookColors ColorsOf(const CKLNScreenBase& screen) {
    if (!screen.StyleData.CstClrs) return SystemRuntimeLookColors();
    const auto& c = screen.StyleData.Colors;
    RuntimeLookColors r;
    r.background = c[kStyleCBG];
    r.text = c[kStyleCTEXT];
    r.body = c[kStyleBDYTXT];
    r.face = c[kStyleC3DFACE];
    r.highlight = c[kStyleC3DHLT];
    r.light = c[kStyleC3DLIT];
    r.shadow = c[kStyleC3DSH];
    r.darkShadow = c[kStyleC3DSHDK];
    r.buttonText = c[kStyleCBTNTXT];
    r.disabledText = c[kStyleCDISTXT];
    r.progress = c[kStyleCPRGRS];
    r.edge = c[kStyleC3DSH];
    return r;
}

// The control font of the style (custom fonts) or the default GUI font.
std::unique_ptr<CQXFontObject> ControlFont(const CKLNScreenBase& screen) {
    IFontServices* fonts = qv::platform::GetServices().Fonts();
    if (!fonts) return nullptr;
    std::unique_ptr<CQXFontObject> font = fonts->CreateFontObject();
    if (!font) return nullptr;
    // When the style's font cannot be created, the default GUI font below takes its place.
    if (screen.StyleData.CstFnts && screen.StyleData.Fonts[kStyleFontControls].CreateFont(font.get(), 0))
        return font;
    font->CreateAndKeep(fonts->GetDefaultGuiFont());
    return font;
}

namespace {

// Control types not tested here start with an empty text.
std::string InitialText(CKLNCtrlBase& control) {
    if (auto* b = dynamic_cast<CKLNCtrlButton*>(&control)) return b->Caption;
    if (auto* c = dynamic_cast<CKLNCtrlCheckBox*>(&control)) return c->Label;
    if (auto* r = dynamic_cast<CKLNCtrlRadioButton*>(&control)) return r->Label;
    if (auto* g = dynamic_cast<CKLNCtrlGroupBox*>(&control)) return g->DisplayText;
    if (auto* p = dynamic_cast<CKLNCtrlProgressBar*>(&control)) return p->Caption;
    return {};
}

} // namespace

// ---------------------------------------------------------------- host

CDrawnPreviewHost::CDrawnPreviewHost() = default;

CDrawnPreviewHost::~CDrawnPreviewHost() = default;

// The handle is the element's address. This relies on std::list, which does not move its elements
// when others are added or removed; a vector would break handles already given out.
void* CDrawnPreviewHost::AddSurface(int32_t width, int32_t height) {
    m_surfaces.push_back({width, height});
    return &m_surfaces.back();
}

// Compares addresses only, so an unknown or null handle removes nothing.
void CDrawnPreviewHost::RemoveSurface(void* surface) {
    m_surfaces.remove_if([&](const Surface& s) { return &s == surface; });
}

CDrawnPreviewHost::Surface* CDrawnPreviewHost::FindSurface(void* handle) {
    for (Surface& s : m_surfaces)
        if (&s == handle) return &s;
    return nullptr;
}

CDrawnPreviewWindow* CDrawnPreviewHost::FindWindow(void* handle) const {
    for (CDrawnPreviewWindow* w : m_windows)
        if (w == handle && w->Exists()) return w;
    return nullptr;
}

void CDrawnPreviewHost::Forget(CDrawnPreviewWindow* window) {
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
    if (m_focus == window) m_focus = nullptr;
}

std::unique_ptr<CPreviewWindow> CDrawnPreviewHost::CreateControlWindow(CKLNCtrlBase& control, CKLNScreenBase& screen,
                                                                       void* parent, QVPoint scrollOffset) {
    if (!FindSurface(parent)) return nullptr;
    auto w = std::make_unique<CDrawnPreviewWindow>(*this, control, screen, parent, control.GetWindowRect(scrollOffset));
    m_windows.push_back(w.get());
    return w;
}

void DrawWindowlessControl(CKLNCtrlBase& control, IScreenCanvas* dc, QVPoint offset) {
    if (!dc) return;
    // Static text paints through the canvas interface, so it works on whatever canvas is given;
    // the painters below need a CWxScreenCanvas and the control's screen.
    if (auto* text = dynamic_cast<CKLNCtrlStaticText*>(&control)) {
        text->PaintText(*dc, offset);
        return;
    }
    auto* canvas = dynamic_cast<CWxScreenCanvas*>(dc);
    CKLNScreenBase* screen = control.GetScreen();
    if (!canvas || !screen) return;
    if (auto* bar = dynamic_cast<CKLNCtrlProgressBar*>(&control)) {
        std::unique_ptr<CQXFontObject> font = ControlFont(*screen);
        ProgressLook look;
        look.lower = bar->Min;
        look.upper = bar->Max;
        look.position = bar->Min;
        const QVRect r = control.GetDisplayRect(offset);
        // Taller than wide means vertical: 20 x 100 is vertical, while a square bar is horizontal.
        look.vertical = r.Height() > r.Width();
        look.smooth = bar->Style == 1;
        look.xpStyle = bar->XPStyleBars != 0;
        look.caption = bar->Caption;
        look.font = font.get();
        look.colors = ProgressColorsOf(*screen);
        PaintProgressBar(*canvas, r, look);
        return;
    }
    // The HTML is not rendered: the control's DisplayText is painted as a multi-line edit field.
    if (auto* text = dynamic_cast<CKLNCtrlScrollingText*>(&control); text && text->IsHTML && control.IsDesignMode()) {
        std::unique_ptr<CQXFontObject> font = ControlFont(*screen);
        FieldLook look;
        look.text = text->DisplayText;
        look.multiLine = true;
        look.font = font.get();
        PaintClassicEdit(*canvas, control.GetDisplayRect(offset), look);
    }
}

RuntimeLookColors ProgressColorsOf(const CKLNScreenBase& screen) {
    RuntimeLookColors colors = ColorsOf(screen);
    // Only these four differ from the system set; the other colours stay as ColorsOf gave them.
    if (!screen.StyleData.CstClrs) {
        colors.background = 0xFFFFFF;
        colors.progress = 0x2BD228;
        colors.edge = 0x359971;
        colors.text = 0;
    }
    return colors;
}

void CDrawnPreviewHost::DrawControl(CKLNCtrlBase& control, void*, IScreenCanvas* dc, QVPoint offset) {
    DrawWindowlessControl(control, dc, offset);
}

void CDrawnPreviewHost::PaintSurface(void* surface, CKLNScreenBase& screen, wxDC& dc) {
    if (!FindSurface(surface)) return;
    CWxScreenCanvas canvas(dc);
    screen.DrawScreen(surface, &canvas, {0, 0});
    for (CDrawnPreviewWindow* w : m_windows)
        if (w->Exists() && w->Visible() && w->Parent() == surface) w->Paint(canvas);
}

bool CDrawnPreviewHost::IsWindow(void* window) {
    return window && (FindSurface(window) != nullptr || FindWindow(window) != nullptr);
}

QVRect CDrawnPreviewHost::GetClientRect(void* window) {
    if (Surface* s = FindSurface(window)) return {0, 0, s->width, s->height};
    if (CDrawnPreviewWindow* w = FindWindow(window)) return {0, 0, w->Rect().Width(), w->Rect().Height()};
    return {};
}

bool CDrawnPreviewHost::IsWindowVisible(void* window) {
    if (FindSurface(window)) return true;
    CDrawnPreviewWindow* w = FindWindow(window);
    return w && w->Visible();
}

bool CDrawnPreviewHost::IsWindowEnabled(void* window) {
    if (FindSurface(window)) return true;
    CDrawnPreviewWindow* w = FindWindow(window);
    return w && w->Enabled();
}

void CDrawnPreviewHost::SetFocusWindow(void* window) {
    // A null, unknown or surface handle leaves the focus as it was; Forget is what clears it.
    if (FindWindow(window)) m_focus = window;
}

void* CDrawnPreviewHost::GetNextTabItem(void* parent, void* current, bool previous) {
    std::vector<CDrawnPreviewWindow*> stops;
    for (CDrawnPreviewWindow* w : m_windows)
        if (w->Exists() && w->Parent() == parent && w->Visible() && w->Enabled() && w->Type() != kCtrlGroupBox)
            stops.push_back(w);
    if (stops.empty()) return nullptr;
    auto at = std::find(stops.begin(), stops.end(), current);
    // The current item may be null, hidden or disabled and so not among the stops; tabbing then
    // enters at the first stop, or at the last when going backwards.
    if (at == stops.end()) return previous ? stops.back() : stops.front();
    const size_t i = static_cast<size_t>(at - stops.begin());
    // The size is added before 1 is taken off because the index is unsigned: with three stops,
    // going back from 0 gives (0 + 3 - 1) % 3 = 2.
    return stops[previous ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size()];
}

void* CDrawnPreviewHost::GetDialogItem(void* parent, int32_t id) {
    // If an id occurs twice under the parent, the one created first is found.
    for (CDrawnPreviewWindow* w : m_windows)
        if (w->Exists() && w->Parent() == parent && w->Id() == id) return w;
    return nullptr;
}

// Both ends of the id range count. The first checked button in creation order is returned, and 0
// means that none is checked.
int32_t CDrawnPreviewHost::GetCheckedRadioButton(void* parent, int32_t first, int32_t last) {
    for (CDrawnPreviewWindow* w : m_windows)
        if (w->Exists() && w->Parent() == parent && w->Type() == kCtrlRadioButton && w->Id() >= first &&
            w->Id() <= last && w->GetChecked())
            return w->Id();
    return 0;
}

bool CDrawnPreviewHost::IsPreviewRadioButton(void* window) {
    CDrawnPreviewWindow* w = FindWindow(window);
    return w && w->Type() == kCtrlRadioButton;
}

void CDrawnPreviewHost::SetDefaultButtonStyle(void* window, bool isDefault) {
    if (CDrawnPreviewWindow* w = FindWindow(window)) w->SetDefault(isDefault);
}

// ---------------------------------------------------------------- stand-in

CDrawnPreviewWindow::CDrawnPreviewWindow(CDrawnPreviewHost& host, CKLNCtrlBase& owner, CKLNScreenBase& screen,
                                         void* parent, const QVRect& rect)
    : m_host(host), m_owner(owner), m_screen(screen), m_parent(parent), m_rect(rect), m_type(owner.Type),
      m_id(owner.ID), m_text(InitialText(owner)) {
    auto* bar = dynamic_cast<CKLNCtrlProgressBar*>(&owner);
    // Starts at the bar's lower bound, so that the position lies in the bar's range before
    // SetPosition is called.
    m_position = bar ? bar->Min : 0;
    if (auto* edit = dynamic_cast<CKLNCtrlEditField*>(&owner)) m_readOnly = edit->ReadOnly != 0;
}

CDrawnPreviewWindow::~CDrawnPreviewWindow() { m_host.Forget(this); }

// Ends the window but not the object, which its owner still holds. It leaves the host's list at
// once, so handle lookups, tabbing and painting no longer reach it.
void CDrawnPreviewWindow::Destroy() {
    m_exists = false;
    m_visible = false;
    m_host.Forget(this);
}

void CDrawnPreviewWindow::SetFocus() { m_host.SetFocusWindow(this); }

void CDrawnPreviewWindow::PostClick() {
    // A drawn surface takes no input; a click asked for by the model acts
    // at once, as the live window's would.
    if (!m_enabled) return;
    if (m_type == kCtrlCheckBox) m_checked = !m_checked;
    // A click only sets a radio button and never clears it; the others in the group are cleared by
    // CheckInGroup, not here.
    if (m_type == kCtrlRadioButton) m_checked = true;
    CCtrlMessage message(m_id, kCtrlMsgClick);
    if (m_type == kCtrlCheckBox || m_type == kCtrlRadioButton)
        message.AddDetailAtHead(CCtrlMessageDetail::kBoolean, "Checked", m_checked ? "true" : "false");
    // Sent last, so that the new check state is already in place when the control handles the
    // click.
    m_owner.SendCtrlMessage(message);
}

// Unchecks the other radio buttons of the same parent whose ids lie in the range, ends included.
// For 10 to 12 called on 11, 10 and 12 are cleared, and buttons outside the range keep their
// state.
void CDrawnPreviewWindow::CheckInGroup(int32_t first, int32_t last) {
    for (CDrawnPreviewWindow* w : m_host.Windows())
        if (w->m_parent == m_parent && w->m_type == kCtrlRadioButton && w->m_id >= first && w->m_id <= last)
            w->m_checked = w == this;
    // Set apart from the loop, so this one is checked even if its own id lies outside the range.
    m_checked = true;
}

// Without reset the items are added to those already there and an existing selection stays.
// Otherwise the first item marked as selected becomes the selection, and -1 remains if none is
// marked.
void CDrawnPreviewWindow::SetListItems(const std::vector<PreviewListItem>& items, bool reset) {
    if (reset) {
        m_items.clear();
        m_selected = -1;
    }
    m_items.insert(m_items.end(), items.begin(), items.end());
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].selected && m_selected < 0) m_selected = static_cast<int32_t>(i);
}

void CDrawnPreviewWindow::SelectItem(int32_t index) {
    // An index outside the list, negative ones included, clears the selection.
    m_selected = index >= 0 && static_cast<size_t>(index) < m_items.size() ? index : -1;
    // List boxes are painted from the items' own flags and combo boxes from m_selected, so only a
    // list box needs its flags brought in line. This leaves one item marked at most.
    if (m_type != kCtrlListBox) return;
    for (size_t i = 0; i < m_items.size(); ++i) m_items[i].selected = static_cast<int32_t>(i) == m_selected;
}

int32_t CDrawnPreviewWindow::GetSelectionFieldHeight() const {
    IFontServices* fonts = qv::platform::GetServices().Fonts();
    if (!fonts) return 0;
    std::unique_ptr<CQXFontObject> font = ControlFont(m_screen);
    const int32_t line = fonts->GetLineHeight(font ? font->GetLogFont() : fonts->GetDefaultGuiFont());
    // Three pixels are added above and below the line: a line height of 13 gives 19.
    return line + 2 * 3;
}

int32_t CDrawnPreviewWindow::GetListItemHeight() const {
    IFontServices* fonts = qv::platform::GetServices().Fonts();
    if (!fonts) return 0;
    std::unique_ptr<CQXFontObject> font = ControlFont(m_screen);
    return fonts->GetLineHeight(font ? font->GetLogFont() : fonts->GetDefaultGuiFont());
}

// The top-left corner stays: at 10,20 a size of 100 x 30 gives a right edge of 110 and a bottom of
// 50.
void CDrawnPreviewWindow::Resize(int32_t width, int32_t height) {
    m_rect.right = m_rect.left + width;
    m_rect.bottom = m_rect.top + height;
}

// Builds a look for the control type from the state kept here and from the owner's settings, then
// calls the matching painter. The font is null when there are no font services. A type without a
// case paints nothing.
void CDrawnPreviewWindow::Paint(CWxScreenCanvas& dc) {
    std::unique_ptr<CQXFontObject> font = ControlFont(m_screen);
    const RuntimeLookColors colors = ColorsOf(m_screen);
    const bool custom = m_screen.StyleData.CstClrs != 0;
    const bool focused = m_host.GetFocusWindow() == this;
    switch (m_type) {
    case kCtrlButton: {
        PushButtonLook look;
        look.state.disabled = !m_enabled;
        look.state.isDefault = m_default;
        look.state.focused = focused;
        look.caption = m_text;
        look.font = font.get();
        look.colors = colors;
        PaintPushButton(dc, m_rect, look);
        break;
    }
    case kCtrlCheckBox:
    case kCtrlRadioButton: {
        CheckLook look;
        look.radio = m_type == kCtrlRadioButton;
        look.checked = m_checked;
        look.disabled = !m_enabled;
        look.focused = focused;
        look.rightToLeft = m_owner.RTL != 0;
        look.customColors = custom;
        look.label = m_text;
        look.font = font.get();
        look.colors = colors;
        // The window sizes itself to its label first.
        const QVRect client{0, 0, m_rect.Width(), m_rect.Height()};
        // The label rectangle is worked out in client coordinates, while the window rectangle is
        // in those of the surface. If fonts are missing, the label width keeps its default.
        CheckAutoSizeInput in;
        in.window = m_rect;
        in.label = CheckBoxRects(client, kClassicGlyphs, look.rightToLeft).label;
        IFontServices* fonts = qv::platform::GetServices().Fonts();
        if (fonts && font)
            in.labelWidth = MeasureScreenTextLine(*fonts, font->GetLogFont(), m_text, kDtSingleLine);
        in.areaWidth = m_screen.GetControlArea().Width();
        in.rightToLeft = look.rightToLeft;
        // The new size is stored, not just used for this painting, so Rect and the client size can
        // differ once a check box or radio button has been painted.
        m_rect = AutoSizeCheck(in).window;
        PaintCheck(dc, m_rect, look);
        break;
    }
    case kCtrlGroupBox:
        PaintGroupBox(dc, m_rect, m_text, font.get(), colors, m_screen.GetScreenBackgroundColor());
        break;
    case kCtrlProgressBar: {
        ProgressLook look;
        // The cast is unchecked: it relies on controls of this type being CKLNCtrlProgressBar
        // objects.
        auto& bar = static_cast<CKLNCtrlProgressBar&>(m_owner);
        look.lower = bar.Min;
        look.upper = bar.Max;
        look.position = m_position;
        look.vertical = m_rect.Height() > m_rect.Width();
        look.smooth = bar.Style == 1;
        look.xpStyle = bar.XPStyleBars != 0;
        look.caption = m_text;
        look.font = font.get();
        look.colors = ProgressColorsOf(m_screen);
        PaintProgressBar(dc, m_rect, look);
        break;
    }
    case kCtrlEditField:
    case kCtrlScrollingText: {
        FieldLook look;
        look.text = m_text;
        look.readOnly = m_readOnly;
        look.disabled = !m_enabled;
        // Null for a scrolling text, which is therefore multi-line and never masked.
        auto* edit = dynamic_cast<CKLNCtrlEditField*>(&m_owner);
        // Masking applies to single-line fields only. It changes the look and not m_text, so
        // GetText still returns what was entered.
        if (edit && edit->Mode == CKLNCtrlEditField::kModePassword && edit->Style != 1)
            look.text.assign(m_text.size(), '*');
        look.multiLine = edit ? edit->Style == 1 : true;
        look.rightToLeft = m_owner.RTL != 0;
        look.font = font.get();
        // Fields and lists take the style's colours only when custom colours are on; otherwise
        // they are black on white, not the system set in colors.
        look.background = custom ? colors.background : 0xFFFFFF;
        look.textColor = custom ? colors.text : 0;
        PaintClassicEdit(dc, m_rect, look);
        break;
    }
    case kCtrlListBox: {
        ListLook look;
        for (const PreviewListItem& i : m_items) look.items.push_back({i.text, i.selected, i.checked});
        auto* list = dynamic_cast<CKLNCtrlListBox*>(&m_owner);
        look.checkList = list && list->IsCheckList();
        look.disabled = !m_enabled;
        look.font = font.get();
        look.background = custom ? colors.background : 0xFFFFFF;
        look.textColor = custom ? colors.text : 0;
        PaintClassicList(dc, m_rect, look);
        break;
    }
    case kCtrlComboBox: {
        FieldLook look;
        // With no selection the field is drawn empty. The index is checked again here before it is
        // used on the items.
        if (m_selected >= 0 && static_cast<size_t>(m_selected) < m_items.size())
            look.text = m_items[static_cast<size_t>(m_selected)].text;
        look.disabled = !m_enabled;
        look.font = font.get();
        look.background = custom ? colors.background : 0xFFFFFF;
        look.textColor = custom ? colors.text : 0;
        // The selection field's height comes from the font, so it is passed apart from the
        // control's full rectangle.
        PaintClassicCombo(dc, m_rect, GetSelectionFieldHeight(), look);
        break;
    }
    default: break;
    }
}
