#include "controls/ui/UiPump.h"

#include "controls/ui/UiEvents.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <memory>
#include <vector>

namespace {

int g_operationDepth = 0;
long g_dropped = 0;
std::vector<wxWeakRef<wxWindow>> g_closedDuringOperation;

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
        if (!m_keep(event, kind)) {
            ++g_dropped;
            return Event_Processed;
        }
        if (kind == UiEventKind::Close && g_operationDepth > 0) {
            auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
            if (window && window->IsTopLevel()) {
                window->Hide();
                g_closedDuringOperation.emplace_back(window);
                return Event_Processed;
            }
        }
        return Event_Skip;
    }

private:
    Keep m_keep;
    wxEventLoopBase* m_loop;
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
        wxTheApp->ProcessPendingEvents();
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
            wxTheApp->ProcessPendingEvents();
            break;
        default:
            loop->YieldFor(kNoIdle);
            wxTheApp->ProcessPendingEvents();
            break;
        }
    });
}

long GetDroppedEventCount() { return g_dropped; }

CUiOperation::CUiOperation() { ++g_operationDepth; }

CUiOperation::~CUiOperation() {
    if (--g_operationDepth > 0) return;
    std::vector<wxWeakRef<wxWindow>> closed;
    closed.swap(g_closedDuringOperation);
    for (auto& window : closed)
        if (window) window->Close(true);
}

bool CUiOperation::IsActive() { return g_operationDepth > 0; }
