/*
 * Builds real child windows for the controls of a screen preview and answers the preview's
 * questions about them, such as focus, tab order, checked radio button and visibility.
 * CreateControlWindow turns a control into a painted or native window and returns it hidden,
 * wrapped in an adapter that the control then drives. Windows travel through the interface as
 * untyped handles, and LiveWindow turns a handle back into a window or into null once the window
 * is gone, so late calls on a closed preview do nothing. The adapter makes the same check before
 * it touches its window, then picks the matching call by testing the window's dynamic type.
 */
#include "screens/ui/LivePreviewHost.h"

#include "controls/SystemColors.h"
#include "controls/ui/WxDrawing.h"
#include "platform/WinPath.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlGroupBox.h"
#include "screens/KLNCtrlListBox.h"
#include "screens/KLNCtrlProgressBar.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNScreenBase.h"
#include "screens/ui/DrawnPreviewHost.h"
#include "screens/ui/RuntimeLookWindows.h"
#include "screens/ui/ScreenPreviewSession.h"
#include "screens/ui/WxScreenCanvas.h"

#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/html/htmlwin.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

namespace {

constexpr uint32_t kWmClose = 0x0010;

// Control texts are UTF-8 in std::string. FromUTF8 gives an empty string for bytes that are not
// valid UTF-8, so a badly encoded text shows as blank.
wxString W(const std::string& s) { return wxString::FromUTF8(s); }

// The adapter the control objects hold.
class CLivePreviewWindow : public CPreviewWindow {
public:
    // The adapter keeps a plain pointer and does not delete the window in a destructor. The window
    // belongs to its wx parent, which can destroy it while the adapter still exists.
    explicit CLivePreviewWindow(wxWindow* window) : m_window(window) {}
    // Asks the live-window check about the stored pointer instead of calling into the window,
    // which may already be gone. Methods here that work on the window go through this or through
    // Painted().
    bool Exists() const override { return IsLivePreviewWindow(m_window); }
    void Destroy() override {
        if (Exists()) m_window->Destroy();
    }
    void Show(bool show) override {
        if (Exists()) m_window->Show(show);
    }
    void Enable(bool enable) override {
        if (Exists()) m_window->Enable(enable);
    }
    // The order of the tests matters: the masked field comes before the plain text control so that
    // its text passes through SetMaskedText. ChangeValue is used instead of SetValue because it
    // sends no text event, so a text set by the program does not come back as a user edit.
    void SetText(const std::string& text) override {
        if (!Exists()) return;
        if (auto* r = Painted()) r->SetText(text);
        else if (auto* m = dynamic_cast<CPreviewMaskedEdit*>(m_window)) m->SetMaskedText(text);
        else if (auto* t = dynamic_cast<wxTextCtrl*>(m_window)) t->ChangeValue(W(text));
        else if (auto* c = dynamic_cast<wxComboBox*>(m_window)) c->ChangeValue(W(text));
        else if (auto* h = dynamic_cast<wxHtmlWindow*>(m_window)) h->SetPage(W(text));
        else m_window->SetLabel(W(text));
    }
    std::string GetText() const override {
        if (!Exists()) return {};
        if (auto* r = Painted()) return r->GetText();
        if (auto* t = dynamic_cast<wxTextCtrl*>(m_window)) return t->GetValue().utf8_string();
        if (auto* c = dynamic_cast<wxComboBox*>(m_window)) return c->GetValue().utf8_string();
        return m_window->GetLabel().utf8_string();
    }
    // The size is held at 1 x 1 or more, because an empty or inverted rectangle would otherwise
    // pass zero or a negative size, and wx reads -1 as "use the default".
    void Move(const QVRect& r) override {
        if (!Exists()) return;
        m_window->SetSize(r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height()));
        m_window->Refresh();
    }
    void SetFocus() override {
        if (Exists()) m_window->SetFocus();
    }
    // The click runs from the event loop after the current handler has returned. Capturing the raw
    // pointer works because wx drops the pending calls of a window when that window is destroyed.
    void PostClick() override {
        if (auto* r = Painted()) r->CallAfter([r] { r->Click(); });
    }
    bool GetChecked() const override {
        auto* r = Painted();
        return r && r->IsChecked();
    }
    void SetChecked(bool checked) override {
        if (auto* r = Painted()) r->SetCheckedState(checked);
    }
    // Clears the other radio buttons whose ids lie in the inclusive range, then checks this one,
    // so two are not checked at the same moment. With first 10 and last 12, checking 11 clears 10
    // and 12. The siblings come from the shared parent, so a group cannot span two parents.
    void CheckInGroup(int32_t first, int32_t last) override {
        auto* r = Painted();
        if (!r) return;
        for (wxWindow* sibling : r->GetParent()->GetChildren()) {
            auto* o = dynamic_cast<CRuntimeLookWindow*>(sibling);
            if (o && o != r && o->GetKind() == CRuntimeLookWindow::Kind::Radio && o->GetId() >= first &&
                o->GetId() <= last)
                o->SetCheckedState(false);
        }
        r->SetCheckedState(true);
    }
    // The native list and combo box are given just the texts, so the complete items are kept in
    // m_items beside them. Row n of the control and m_items[n] must describe the same item, which
    // is why both are cleared together and appended to together. Without reset, the new items
    // follow the existing ones.
    void SetListItems(const std::vector<PreviewListItem>& items, bool reset) override {
        if (!Exists()) return;
        if (auto* r = Painted()) return r->SetItems(items, reset);
        if (auto* list = dynamic_cast<wxListBox*>(m_window)) {
            if (reset) list->Clear(), m_items.clear();
            for (const auto& i : items) {
                const int at = list->Append(W(i.text));
                if (i.selected) list->SetSelection(at);
                m_items.push_back(i);
            }
        } else if (auto* combo = dynamic_cast<wxComboBox*>(m_window)) {
            if (reset) combo->Clear(), m_items.clear();
            for (const auto& i : items) {
                combo->Append(W(i.text));
                m_items.push_back(i);
            }
        }
    }
    // Starts from the stored items and, for a list box, overwrites their selected flags with what
    // the user has selected now. The loop stops at the shorter of the two lengths. For a combo box
    // the flags come back as they were passed in.
    std::vector<PreviewListItem> GetListItems() const override {
        if (!Exists()) return {};
        if (auto* r = Painted()) return r->GetItems();
        std::vector<PreviewListItem> out = m_items;
        if (auto* list = dynamic_cast<wxListBox*>(m_window))
            for (size_t i = 0; i < out.size() && i < list->GetCount(); ++i)
                out[i].selected = list->IsSelected(static_cast<int>(i));
        return out;
    }
    // A negative index becomes wxNOT_FOUND, which clears the selection.
    void SelectItem(int32_t index) override {
        if (!Exists()) return;
        if (auto* r = Painted()) return r->SelectItem(index);
        if (auto* list = dynamic_cast<wxListBox*>(m_window)) list->SetSelection(index >= 0 ? index : wxNOT_FOUND);
        if (auto* combo = dynamic_cast<wxComboBox*>(m_window)) combo->SetSelection(index >= 0 ? index : wxNOT_FOUND);
    }
    void SetReadOnly(bool readOnly) override {
        if (auto* t = Exists() ? dynamic_cast<wxTextCtrl*>(m_window) : nullptr) {
            t->SetEditable(!readOnly);
            if (readOnly) t->SetBackgroundColour(WxColourOf(GetSystemColor(kSysColorButtonFace)));
        }
    }
    // The range is handed to wx as it is: 0 and 4 select the first four characters, and -1 with -1
    // selects the whole text. Windows that are not text controls just get the focus.
    void SetFocusAndSelect(int32_t start, int32_t end, bool) override {
        if (!Exists()) return;
        m_window->SetFocus();
        if (auto* t = dynamic_cast<wxTextCtrl*>(m_window)) t->SetSelection(start, end);
    }
    void ShowHtml(const std::string& html) override {
        if (auto* h = Exists() ? dynamic_cast<wxHtmlWindow*>(m_window) : nullptr) h->SetPage(W(html));
    }
    void Navigate(const std::string& target) override;
    int32_t GetSelectionFieldHeight() const override { return Exists() ? m_window->GetBestSize().y : 0; }
    int32_t GetListItemHeight() const override { return Exists() ? m_window->GetCharHeight() + 2 : 0; }
    int32_t GetClientWidth() const override { return Exists() ? m_window->GetSize().x : 0; }
    void Resize(int32_t width, int32_t height) override {
        if (!Exists()) return;
        // A combo box's window is its selection field; the list drops
        // down on its own.
        if (dynamic_cast<wxComboBox*>(m_window)) height = m_window->GetBestSize().y;
        m_window->SetSize(width, height);
    }
    void* Handle() const override { return m_window; }

private:
    CRuntimeLookWindow* Painted() const { return Exists() ? dynamic_cast<CRuntimeLookWindow*>(m_window) : nullptr; }
    wxWindow* m_window;
    std::vector<PreviewListItem> m_items;
};

// Only local files are shown: about:blank is an empty page, a Windows
// path (or file URL) is read through the drive map, anything else is left
// blank; no network is ever asked.
void CLivePreviewWindow::Navigate(const std::string& target) {
    auto* h = Exists() ? dynamic_cast<wxHtmlWindow*>(m_window) : nullptr;
    if (!h) return;
    std::string path = target;
    if (path.rfind("file:///", 0) == 0) path = path.substr(8);
    std::string host;
    // A path that the drive map cannot translate ends in the same empty page as a target without a
    // drive letter.
    if (target != "about:blank" && path.size() > 2 && path[1] == ':' && qv::platform::WinToHostPath(path, host))
        h->LoadFile(wxFileName(W(host)));
    else
        h->SetPage("<html><body></body></html>");
    // The page is complete: the canvas loads what waits for it.
    wxWindow* top = wxGetTopLevelParent(h);
    // The update is queued so that it runs after this call has returned, not from inside the
    // navigation. Under a top-level window of another type nothing is queued.
    if (auto* canvas = dynamic_cast<CScreenPreviewCanvas*>(top))
        canvas->CallAfter([canvas] { canvas->UpdateBrowserControls(145); });
}

} // namespace

// The cast from void* is valid only if the handle was made from a wxWindow*, as Handle() does. A
// pointer to a derived class turned directly into void* could have a different address.
wxWindow* CLivePreviewHost::LiveWindow(void* handle) {
    auto* w = static_cast<wxWindow*>(handle);
    return IsLivePreviewWindow(w) ? w : nullptr;
}

// Returns null when the parent is gone or the control's type has no window here. The casts in the
// switch are unchecked, so control.Type must agree with the object's real class. The new window is
// a child of the parent and is owned by it, not by the returned adapter.
std::unique_ptr<CPreviewWindow> CLivePreviewHost::CreateControlWindow(CKLNCtrlBase& control, CKLNScreenBase& screen,
                                                                      void* parent, QVPoint scrollOffset) {
    wxWindow* p = LiveWindow(parent);
    if (!p) return nullptr;
    const QVRect r = control.GetWindowRect(scrollOffset);
    const wxPoint at(r.left, r.top);
    const wxSize size(std::max(1, r.Width()), std::max(1, r.Height()));
    using Kind = CRuntimeLookWindow::Kind;
    wxWindow* made = nullptr;
    const RuntimeLookColors colors = ColorsOf(screen);
    const bool custom = screen.StyleData.CstClrs != 0;
    std::unique_ptr<CQXFontObject> font = ControlFont(screen);
    // Null when the font object is of another kind, in which case the native control keeps its
    // default font. The object in font must stay alive until SetFont below has taken its wx font.
    auto* wxFontObject = dynamic_cast<CWxFontObject*>(font.get());
    switch (control.Type) {
    case kCtrlButton: {
        auto* w = new CRuntimeLookWindow(p, Kind::PushButton, &control, &screen, control.ID, r);
        w->SetText(static_cast<CKLNCtrlButton&>(control).Caption);
        made = w;
        break;
    }
    case kCtrlCheckBox: {
        auto* w = new CRuntimeLookWindow(p, Kind::CheckBox, &control, &screen, control.ID, r);
        w->SetText(static_cast<CKLNCtrlCheckBox&>(control).Label);
        made = w;
        break;
    }
    case kCtrlRadioButton: {
        auto* w = new CRuntimeLookWindow(p, Kind::Radio, &control, &screen, control.ID, r);
        w->SetText(static_cast<CKLNCtrlRadioButton&>(control).Label);
        made = w;
        break;
    }
    case kCtrlGroupBox: {
        auto* w = new CRuntimeLookWindow(p, Kind::GroupBox, &control, &screen, control.ID, r);
        w->SetText(static_cast<CKLNCtrlGroupBox&>(control).DisplayText);
        made = w;
        break;
    }
    case kCtrlProgressBar: made = new CPreviewProgressBar(p, &control, &screen, control.ID, r); break;
    case kCtrlListBox: {
        auto& list = static_cast<CKLNCtrlListBox&>(control);
        // A check list becomes a painted window, while a plain list is native and gets extended
        // selection if MultiSelect is set.
        if (list.IsCheckList()) {
            made = new CPreviewCheckListBox(p, &control, &screen, control.ID, r);
        } else {
            made = new CPreviewListBox(p, &control, control.ID, at, size, list.MultiSelect ? wxLB_EXTENDED : wxLB_SINGLE);
        }
        break;
    }
    case kCtrlComboBox: {
        auto& combo = static_cast<CKLNCtrlComboBox&>(control);
        // The height of -1 leaves the selection field at the control's own default height, so just
        // the width of the control's rectangle is used.
        made = new CPreviewComboBox(p, &control, control.ID, at, wxSize(size.x, -1),
                                    combo.ComboType == 1 ? wxCB_READONLY : 0);
        break;
    }
    case kCtrlEditField: {
        auto& edit = static_cast<CKLNCtrlEditField&>(control);
        // Style 1 means multi-line, and it rules out the password, Enter and mask handling below.
        // A password field with Style 1 therefore gets wxTE_MULTILINE and shows its text in the
        // clear.
        long style = edit.Style == 1 ? wxTE_MULTILINE : 0;
        if (edit.Mode == CKLNCtrlEditField::kModePassword && edit.Style != 1) style |= wxTE_PASSWORD;
        if (edit.ReadOnly) style |= wxTE_READONLY;
        if (edit.Style != 1) style |= wxTE_PROCESS_ENTER;
        // A field in masked mode with an empty mask is treated as an unmasked one: it is built
        // with no mask and its text is not set here.
        const bool masked = edit.Mode == CKLNCtrlEditField::kModeMasked && edit.Style != 1 && !edit.Mask.empty();
        auto* field = new CPreviewMaskedEdit(p, &control, control.ID, at, size, style, masked ? edit.Mask : "",
                                             edit.GetPromptChar());
        if (masked) field->SetMaskedText(edit.DisplayText);
        made = field;
        if (edit.ReadOnly) made->SetBackgroundColour(WxColourOf(GetSystemColor(kSysColorButtonFace)));
        break;
    }
    case kCtrlScrollingText: {
        auto& text = static_cast<CKLNCtrlScrollingText&>(control);
        if (text.IsHTML) {
            made = new wxHtmlWindow(p, control.ID, at, size);
            // This is a stock wx class, so it is registered by hand. An unregistered window would
            // fail the live check and the adapter would ignore it.
            RegisterLivePreviewWindow(made);
        } else {
            made = new wxTextCtrl(p, control.ID, "", at, size, wxTE_MULTILINE | wxTE_READONLY);
            WireNativePreviewControl(made, &control);
        }
        break;
    }
    default: return nullptr;
    }
    // Painted windows are left out because they were given the screen itself when they were built.
    // Native controls have to be told their colours and font here.
    if (!dynamic_cast<CRuntimeLookWindow*>(made)) {
        if (custom) {
            made->SetBackgroundColour(WxColourOf(colors.background));
            made->SetForegroundColour(WxColourOf(colors.text));
        }
        if (wxFontObject && wxFontObject->HasFont()) made->SetFont(wxFontObject->GetFont());
    }
    // wx shows a new child control at once, so it is hidden until the caller asks for it through
    // Show().
    made->Hide();
    return std::make_unique<CLivePreviewWindow>(made);
}

// The close is queued on the top-level window, so the code that posted the message finishes before
// the windows start to go away.
void CLivePreviewHost::PostWindowMessage(void* window, uint32_t message, uintptr_t, intptr_t) {
    wxWindow* w = LiveWindow(window);
    if (!w || message != kWmClose) return;
    wxWindow* top = wxGetTopLevelParent(w);
    if (top) top->CallAfter([top] { top->Close(); });
}

void CLivePreviewHost::InvalidateRect(void* window, const QVRect& r, bool erase) {
    if (wxWindow* w = LiveWindow(window)) w->RefreshRect(wxRect(r.left, r.top, r.Width(), r.Height()), erase);
}

void CLivePreviewHost::DrawControl(CKLNCtrlBase& control, void*, IScreenCanvas* dc, QVPoint offset) {
    DrawWindowlessControl(control, dc, offset);
}

void CLivePreviewHost::RunEventScript(const std::string& name, const std::string& prefix, const std::string& script) {
    if (m_scriptHook) m_scriptHook(name, prefix, script);
}

// A counter is used instead of a flag so that nested sessions work: it reads 2 inside the inner
// one and 1 after that ends, and IsSessionRunning stays true until the outer one returns.
void CLivePreviewHost::RunPreviewSession(const std::vector<CKLNScreenBase*>& screens, void* parent,
                                         const std::string& startScreen) {
    ++m_sessions;
    CScreenPreviewSession session;
    session.Run(&screens, static_cast<wxWindow*>(parent), startScreen, false);
    --m_sessions;
}

bool CLivePreviewHost::IsWindow(void* window) { return LiveWindow(window) != nullptr; }

QVRect CLivePreviewHost::GetClientRect(void* window) {
    wxWindow* w = LiveWindow(window);
    if (!w) return {};
    const wxSize s = w->GetClientSize();
    return {0, 0, s.x, s.y};
}

// IsShown reports the window's own state, so a shown child of a hidden parent counts as visible.
bool CLivePreviewHost::IsWindowVisible(void* window) {
    wxWindow* w = LiveWindow(window);
    return w && w->IsShown();
}

// Unlike the visibility test, this one takes the parents into account: wx reports a child of a
// disabled window as disabled.
bool CLivePreviewHost::IsWindowEnabled(void* window) {
    wxWindow* w = LiveWindow(window);
    return w && w->IsEnabled();
}

// Gives null when nothing has the focus or when no live window is found on the way up.
void* CLivePreviewHost::GetFocusWindow() {
    wxWindow* f = wxWindow::FindFocus();
    // The inner window of a native control stands for the control.
    while (f && !IsLivePreviewWindow(f)) f = f->GetParent();
    return f;
}

void CLivePreviewHost::SetFocusWindow(void* window) {
    if (wxWindow* w = LiveWindow(window)) w->SetFocus();
}

// The tab order is the order of the parent's child list, limited to direct children that are live,
// shown, enabled and able to take the focus. A current window outside that set leads to the last
// stop when going back, or to the first otherwise.
void* CLivePreviewHost::GetNextTabItem(void* parent, void* current, bool previous) {
    wxWindow* p = LiveWindow(parent);
    if (!p) return nullptr;
    std::vector<wxWindow*> stops;
    for (wxWindow* c : p->GetChildren())
        if (IsLivePreviewWindow(c) && c->IsShown() && c->IsEnabled() && c->AcceptsFocus()) stops.push_back(c);
    if (stops.empty()) return nullptr;
    auto at = std::find(stops.begin(), stops.end(), static_cast<wxWindow*>(current));
    if (at == stops.end()) return previous ? stops.back() : stops.front();
    const size_t i = static_cast<size_t>(at - stops.begin());
    // Wraps at both ends. With three stops, going back from 0 gives (0 + 3 - 1) % 3 = 2, and going
    // on from 2 gives 3 % 3 = 0. The size is added before subtracting because the index is
    // unsigned and would otherwise run below zero.
    return stops[previous ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size()];
}

// Searches direct children only, and the first match wins if an id occurs twice.
void* CLivePreviewHost::GetDialogItem(void* parent, int32_t id) {
    wxWindow* p = LiveWindow(parent);
    if (!p) return nullptr;
    for (wxWindow* c : p->GetChildren())
        if (IsLivePreviewWindow(c) && c->GetId() == id) return c;
    return nullptr;
}

// Zero stands for "none checked" as well as for a parent that is gone.
int32_t CLivePreviewHost::GetCheckedRadioButton(void* parent, int32_t first, int32_t last) {
    wxWindow* p = LiveWindow(parent);
    if (!p) return 0;
    for (wxWindow* c : p->GetChildren()) {
        auto* r = dynamic_cast<CRuntimeLookWindow*>(c);
        if (r && r->GetKind() == CRuntimeLookWindow::Kind::Radio && r->GetId() >= first && r->GetId() <= last &&
            r->IsChecked())
            return r->GetId();
    }
    return 0;
}

bool CLivePreviewHost::IsPreviewRadioButton(void* window) {
    auto* r = dynamic_cast<CRuntimeLookWindow*>(LiveWindow(window));
    return r && r->GetKind() == CRuntimeLookWindow::Kind::Radio;
}

void CLivePreviewHost::SetDefaultButtonStyle(void* window, bool isDefault) {
    if (auto* r = dynamic_cast<CRuntimeLookWindow*>(LiveWindow(window))) r->SetDefault(isDefault);
}
