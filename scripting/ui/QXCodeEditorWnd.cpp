/*
 * Joins an editor control, the services it asks and the CQXCodeEditor model into one object, and
 * passes on window events the control does not handle itself. The control comes first, since the
 * services and the model are both built over it.
 */
#include "scripting/ui/QXCodeEditorWnd.h"

#include "scripting/CodeEditorHotKeys.h"
#include "scripting/ui/StcCodeEditorControl.h"
#include "scripting/ui/WxScriptEditorServices.h"

#include <wx/stc/stc.h>
#include <wx/weakref.h>

namespace {

uint8_t ModifiersOf(const wxKeyEvent& e) {
    uint8_t m = 0;
    if (e.ShiftDown()) m |= kHotKeyShift;
    if (e.ControlDown()) m |= kHotKeyCtrl;
    if (e.AltDown()) m |= kHotKeyAlt;
    return m;
}

} // namespace

CQXCodeEditorWnd::CQXCodeEditorWnd(wxWindow* parent, int id, CDesignDoc* document, IScriptEditorServices* services)
    : m_control(std::make_unique<CStcCodeEditorControl>(parent, id)) {
    // Only services made here are owned and follow SetDocument; a caller's own are left alone.
    if (!services) {
        m_ownServices = std::make_unique<CWxScriptEditorServices>(*m_control, document);
        services = m_ownServices.get();
    }
    m_editor = std::make_unique<CQXCodeEditor>(*m_control, *services);
    BindWindowEvents();
}

// The model goes first: the control's widget, destroyed last, reports
// nothing more to it.
CQXCodeEditorWnd::~CQXCodeEditorWnd() { m_editor.reset(); }

wxStyledTextCtrl* CQXCodeEditorWnd::GetWindow() const { return m_control ? m_control->GetWindow() : nullptr; }

void CQXCodeEditorWnd::SetDocument(CDesignDoc* document) {
    if (m_ownServices) m_ownServices->SetDocument(document);
}

void CQXCodeEditorWnd::BindWindowEvents() {
    wxStyledTextCtrl* w = GetWindow();
    if (!w) return;
    // The double click selects first; the edit follows once the widget is
    // done with it.
    w->Bind(wxEVT_STC_DOUBLECLICK, [this, w](wxStyledTextEvent& e) {
        e.Skip();
        const bool ctrl = (e.GetModifiers() & wxSTC_KEYMOD_CTRL) != 0 || wxGetKeyState(WXK_CONTROL);
        // The deferred call may run after the widget is gone, so it holds a weak reference and
        // compares it with the current window before touching the model.
        wxWeakRef<wxStyledTextCtrl> alive(w);
        w->CallAfter([this, alive, ctrl] {
            if (alive && GetWindow() == alive.get()) m_editor->OnDoubleClick(ctrl);
        });
    });
    w->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
        const uint32_t key = WxKeyToVirtualKey(e.GetKeyCode());
        // A key without a virtual key code gives 0 and is not reported, but the event is skipped
        // on either way.
        if (key) m_editor->OnKeyUp({ModifiersOf(e), key});
        e.Skip();
    });
    w->Bind(wxEVT_SET_FOCUS, [w](wxFocusEvent& e) {
        e.Skip();
        if (wxWindow* parent = w->GetParent()) parent->Refresh();
    });
}
