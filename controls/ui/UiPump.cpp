#include "controls/ui/UiPump.h"

#include "controls/ui/UiEvents.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <memory>
#include <vector>

namespace {

long g_dropped = 0;

// A control's command (a button's click, a tool's, a menu item's choice) is
// an event of its own here, sent by the control while it handles the input
// that made it. A pump that let that input reach the control lets the
// command through too, whatever its mode says of commands.
class CPumpFilter : public wxEventFilter {
public:
    using Keep = std::function<bool(const wxEvent&, UiEventKind)>;
    CPumpFilter(Keep keep, wxEventLoopBase* loop) : m_keep(std::move(keep)), m_loop(loop) {
        wxEvtHandler::AddFilter(this);
    }
    ~CPumpFilter() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override {
        // A modal loop opened by a handler (a prompt) gets all its events.
        if (wxEventLoopBase::GetActive() != m_loop) return Event_Skip;
        const UiEventKind kind = ClassifyUiEvent(event);
        if (m_keep(event, kind)) {
            if (!m_queued) NoteInput(event, kind);
            return Event_Skip;
        }
        if (kind == UiEventKind::Command && !m_queued && IsCommandOfReachedControl(event)) return Event_Skip;
        ++g_dropped;
        return Event_Processed;
    }

    // The events queued in the program itself run: they are no control's
    // answer to input, whatever they say.
    void RunQueuedEvents() {
        m_queued = true;
        m_reached = nullptr;
        wxTheApp->ProcessPendingEvents();
        m_queued = false;
    }

private:
    void NoteInput(const wxEvent& event, UiEventKind kind) {
        const bool click = kind == UiEventKind::LeftDown || kind == UiEventKind::LeftUp;
        const bool key = kind == UiEventKind::KeyDown || kind == UiEventKind::Char;
        if (!click && !key) return;
        if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject())) {
            m_reached = window;
            m_reachedByKey = key;
        }
    }

    bool IsCommandOfReachedControl(const wxEvent& event) {
        // Messages that windows post to each other are no control's command.
        if (event.GetEventType() == QV_EVT_WINDOW_MESSAGE) return false;
        wxObject* source = event.GetEventObject();
        // A menu takes its clicks and keys itself, past this filter: its
        // item's command passes where the mode lets a click or a key reach
        // a window.
        if (dynamic_cast<wxMenu*>(source))
            return m_keep(event, UiEventKind::LeftUp) || m_keep(event, UiEventKind::KeyDown);
        auto* control = dynamic_cast<wxWindow*>(source);
        wxWindow* reached = m_reached.get();
        if (!control || !reached) return false;
        // A key may press the dialog's default button, anywhere in the
        // window that got it.
        if (m_reachedByKey) return wxGetTopLevelParent(control) == wxGetTopLevelParent(reached);
        // A click: the control clicked, or the control it is a part of.
        for (wxWindow* w = reached; w; w = w->GetParent()) {
            if (w == control) return true;
            if (w->IsTopLevel()) break;
        }
        return false;
    }

    Keep m_keep;
    wxEventLoopBase* m_loop;
    wxWeakRef<wxWindow> m_reached;
    bool m_reachedByKey = false;
    bool m_queued = false;
};

// Runs body on the active loop, or on a temporary one when none runs.
template <typename F>
void WithLoop(F body) {
    if (!wxTheApp) return;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> temporary;
    std::unique_ptr<wxEventLoopActivator> activator;
    if (!loop) {
        temporary.reset(wxTheApp->GetTraits()->CreateEventLoop());
        activator = std::make_unique<wxEventLoopActivator>(temporary.get());
        loop = temporary.get();
    }
    if (loop->IsYielding()) return;  // a pump inside a pump does nothing more
    body(loop);
}

constexpr long kNoIdle = wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT | wxEVT_CATEGORY_TIMER |
                         wxEVT_CATEGORY_SOCKET | wxEVT_CATEGORY_CLIPBOARD;

} // namespace

void RunFilteredPump(const std::function<bool(const wxEvent&, UiEventKind)>& keep) {
    WithLoop([&](wxEventLoopBase* loop) {
        CPumpFilter filter(keep, loop);
        loop->YieldFor(kNoIdle);
        filter.RunQueuedEvents();
    });
}

void RunUiPump(qv::platform::PumpMode mode) {
    using qv::platform::PumpMode;
    auto keep = [mode](const wxEvent&, UiEventKind kind) { return PumpKeeps(mode, kind); };
    WithLoop([&](wxEventLoopBase* loop) {
        CPumpFilter filter(keep, loop);
        switch (mode) {
        case PumpMode::AllPending:
            loop->YieldFor(wxEVT_CATEGORY_ALL);  // pending events, then idle
            break;
        case PumpMode::OneMessage:
            if (loop->Pending()) loop->Dispatch();
            filter.RunQueuedEvents();
            break;
        default:
            loop->YieldFor(kNoIdle);
            filter.RunQueuedEvents();
            break;
        }
    });
}

long GetDroppedEventCount() { return g_dropped; }

// Windows closed during an operation.
//
// A top-level window that is closed or destroyed goes into the toolkit's
// list of objects to delete, which every idle pass empties, whichever loop
// or yield runs it. While an operation runs, a marker object stands first in
// that list: deleting it, the first thing a pass does, takes the top-level
// windows out of the list, hides them and holds them until the outermost
// operation ends. The marker is put back before every idle pass and on every
// event the operation's filter sees; a held window shown again is hidden.
namespace {

int g_operationDepth = 0;
std::vector<wxWeakRef<wxWindow>> g_heldBack;
// Destroyed at the end of an operation: a later operation lets them go.
std::vector<wxWeakRef<wxWindow>> g_released;

bool Contains(const std::vector<wxWeakRef<wxWindow>>& list, const wxWindow* window) {
    for (const auto& w : list)
        if (w.get() == window) return true;
    return false;
}

void HoldBackPendingWindows() {
    std::vector<wxTopLevelWindow*> found;
    for (wxObject* object : wxPendingDelete)
        if (auto* window = wxDynamicCast(object, wxTopLevelWindow); window && !Contains(g_released, window))
            found.push_back(window);
    for (wxTopLevelWindow* window : found) {
        wxPendingDelete.DeleteObject(window);
        window->Hide();
        if (!Contains(g_heldBack, window)) g_heldBack.emplace_back(window);
    }
}

class CHoldBackMarker : public wxObject {
public:
    ~CHoldBackMarker() override;
};

CHoldBackMarker* g_marker = nullptr;

CHoldBackMarker::~CHoldBackMarker() {
    if (g_marker == this) g_marker = nullptr;
    if (g_operationDepth > 0) HoldBackPendingWindows();
}

void ArmMarker() {
    if (g_operationDepth == 0) return;
    if (g_marker) {
        if (wxPendingDelete.GetFirst() && wxPendingDelete.GetFirst()->GetData() == g_marker) return;
        wxPendingDelete.DeleteObject(g_marker);
    } else {
        g_marker = new CHoldBackMarker;
    }
    wxPendingDelete.Insert(g_marker);
}

void DisarmMarker() {
    if (!g_marker) return;
    CHoldBackMarker* marker = g_marker;
    g_marker = nullptr;
    wxPendingDelete.DeleteObject(marker);
    delete marker;
}

class COperationFilter : public wxEventFilter {
public:
    COperationFilter() { wxEvtHandler::AddFilter(this); }
    ~COperationFilter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        ArmMarker();
        // A late map from the window system shows a held window again.
        if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown())
            if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
                window && Contains(g_heldBack, window))
                window->Hide();
        return Event_Skip;
    }
};

std::unique_ptr<COperationFilter> g_operationFilter;

} // namespace

void BeforeUiIdle() {
    ArmMarker();
    for (auto& window : g_heldBack)
        if (window && window->IsShown()) window->Hide();
}

CUiOperation::CUiOperation() {
    if (g_operationDepth++ > 0) return;
    std::erase_if(g_released, [](const wxWeakRef<wxWindow>& w) { return !w; });
    g_operationFilter = std::make_unique<COperationFilter>();
    ArmMarker();
}

CUiOperation::~CUiOperation() {
    if (--g_operationDepth > 0) return;
    g_operationFilter.reset();
    DisarmMarker();
    std::vector<wxWeakRef<wxWindow>> held;
    held.swap(g_heldBack);
    for (auto& window : held) {
        if (!window) continue;
        g_released.push_back(window);
        window->Destroy();
    }
}

bool CUiOperation::IsActive() { return g_operationDepth > 0; }
