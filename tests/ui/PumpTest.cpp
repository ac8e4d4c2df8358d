// The pumps: each mode's keep-list on real events, and a window closed
// during an operation deleted only after the operation.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiApplication.h"
#include "controls/ui/UiPump.h"
#include "controls/ui/WxServices.h"

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>
#include <map>

using namespace qv::platform;
using namespace qvtest;

namespace {

// Checks which queued events a pump dispatches or drops, and when a closed window is really
// deleted. The first test posts one event of eight kinds to a counting frame and compares what
// arrives under each pump mode. The others close a frame by an event, a handler or Destroy, run a
// loop, and watch a weak reference that turns null once the frame is deleted. The scope of a
// CUiOperation object marks the operation, so where its braces close decides when deletion may
// happen.
class PumpTest : public UiTest {};

// A frame that counts the events of each kind it gets.
class CountingFrame : public wxFrame {
public:
    CountingFrame() : wxFrame(nullptr, wxID_ANY, "Counting") {
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { ++seen["left down"]; });
        Bind(wxEVT_MOTION, [this](wxMouseEvent&) { ++seen["motion"]; });
        Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) { ++seen["right down"]; });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent&) { ++seen["key down"]; });
        Bind(wxEVT_CHAR, [this](wxKeyEvent&) { ++seen["char"]; });
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++seen["command"]; });
        // Unlike the other handlers, this one skips the event, so the toolkit's own activation
        // handling still runs after the count.
        Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
            ++seen["activate"];
            e.Skip();
        });
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ++seen["timer"]; });
    }
    void PostAll() {
        auto post = [this](wxEvent* e) {
            e->SetEventObject(this);
            // QueueEvent takes ownership, so the events must come from new and must not be deleted
            // here. Nothing is handled until a loop runs.
            GetEventHandler()->QueueEvent(e);
        };
        post(new wxMouseEvent(wxEVT_LEFT_DOWN));
        post(new wxMouseEvent(wxEVT_MOTION));
        post(new wxMouseEvent(wxEVT_RIGHT_DOWN));
        post(new wxKeyEvent(wxEVT_KEY_DOWN));
        post(new wxKeyEvent(wxEVT_CHAR));
        post(new wxCommandEvent(wxEVT_MENU));
        post(new wxActivateEvent(wxEVT_ACTIVATE, true));
        post(new wxTimerEvent(timer));
    }
    // A key appears only when its event arrives, so a dropped kind is missing rather than zero and
    // the maps compare directly.
    std::map<std::string, int> seen;
    // Never started: it only supplies the timer event that PostAll queues, so that count cannot
    // come from a real tick.
    wxTimer timer{this};
};

TEST_F(PumpTest, EachModeDispatchesItsKindsAndDropsTheRest) {
    using Seen = std::map<std::string, int>;
    struct {
        PumpMode mode;
        Seen seen;
    } cases[] = {
        {PumpMode::AllPending,
         {{"left down", 1}, {"motion", 1}, {"right down", 1}, {"key down", 1}, {"char", 1}, {"command", 1},
          {"activate", 1}, {"timer", 1}}},
        {PumpMode::OneMessage, {{"left down", 1}, {"motion", 1}, {"key down", 1}, {"command", 1}, {"activate", 1}}},
        {PumpMode::OutputIdle, {{"left down", 1}, {"motion", 1}, {"activate", 1}}},
        {PumpMode::LauncherIdle,
         {{"right down", 1}, {"key down", 1}, {"char", 1}, {"command", 1}, {"activate", 1}, {"timer", 1}}},
        {PumpMode::PaintOnly, {{"motion", 1}}},
    };
    auto* frame = new CountingFrame;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        frame->seen.clear();
        frame->PostAll();
        const long droppedBefore = GetDroppedEventCount();
        GetServices().Pump(c.mode);
        EXPECT_EQ(frame->seen, c.seen);
        // Eight events go in and a kind counts at most once, so the missing kinds give the least
        // number of drops: OutputIdle delivers 3, so at least 5. It is a lower bound because other
        // windows' events may be dropped too.
        EXPECT_EQ(GetDroppedEventCount() - droppedBefore >= static_cast<long>(8 - c.seen.size()), true);
        // What was dropped is gone, not queued for later.
        frame->seen.clear();
        // AllPending lets through the eight kinds, as its own row shows, so an event merely held
        // back would turn up here.
        GetServices().Pump(PumpMode::AllPending);
        EXPECT_TRUE(frame->seen.empty());
    }
    frame->Destroy();
}

// A shown frame with a button whose handler destroys the frame.
wxFrame* ShowFrame(const char* title) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, title);
    // The identifier is how the button handler case finds this button again through FindWindow.
    auto* button = new wxButton(frame, wxID_CLOSE, "Close");
    button->Bind(wxEVT_BUTTON, [frame](wxCommandEvent&) { frame->Destroy(); });
    frame->Show();
    // Let the mapping finish first: a late map would show it again.
    WaitFor([&] { return frame->IsShownOnScreen(); });
    PumpUi();
    return frame;
}

// Queues the close instead of calling Close, so that it is handled inside whichever loop the case
// runs.
void QueueClose(wxFrame* frame) {
    auto* close = new wxCloseEvent(wxEVT_CLOSE_WINDOW, frame->GetId());
    close->SetEventObject(frame);
    close->SetCanVeto(true);
    frame->GetEventHandler()->QueueEvent(close);
}

// Every way a window goes while an operation runs, and every loop that may
// run it: the window is hidden at once, kept while the operation runs, and
// deleted after it.
TEST_F(PumpTest, AWindowClosedDuringAnOperationGoesAfterIt) {
    struct {
        const char* name;
        std::function<void(wxFrame*)> close;
        std::function<void()> run;
    } cases[] = {
        {"close event, services' pump", QueueClose, [] { GetServices().Pump(PumpMode::AllPending); }},
        {"close event, the toolkit's yield and idle", QueueClose, [] { PumpUi(); }},
        {"close event, a yield of the active loop",
         QueueClose,
         [] {
             // The yield handles the queued close; the idle call after it is where the toolkit
             // deletes windows waiting to go, so a deletion that comes too early would show there.
             wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
             wxTheApp->ProcessIdle();
         }},
        {"own button handler destroys it",
         [](wxFrame* frame) {
             auto* click = new wxCommandEvent(wxEVT_BUTTON, wxID_CLOSE);
             wxWindow* button = frame->FindWindow(wxID_CLOSE);
             click->SetEventObject(button);
             button->GetEventHandler()->QueueEvent(click);
         },
         [] { GetServices().Pump(PumpMode::AllPending); }},
        {"destroyed by the operation, then idle", [](wxFrame* frame) { frame->Destroy(); },
         [] { wxTheApp->ProcessIdle(); }},
        {"own idle handler destroys it",
         [](wxFrame* frame) {
             // Stays bound while the frame is kept, so later idle passes can call Destroy again on
             // a window already waiting for deletion.
             frame->Bind(wxEVT_IDLE, [frame](wxIdleEvent& e) {
                 frame->Destroy();
                 e.Skip();
             });
         },
         [] { PumpUi(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxWeakRef<wxFrame> ref(ShowFrame(c.name));
        {
            CUiOperation operation;
            c.close(ref);
            // The predicate runs the loop itself before looking. It also stops on a null
            // reference, which keeps IsShown from being called on a deleted frame and leaves the
            // failure to the assertion below.
            EXPECT_TRUE(WaitFor([&] {
                c.run();
                return !ref || !ref->IsShown();
            }));
            ASSERT_TRUE(ref) << "deleted inside the operation";
            EXPECT_FALSE(ref->IsShown());
            ref->SetTitle("still usable");  // the operation may still touch it
            // Being kept through the first pass is not enough: further passes also find the window
            // waiting and must leave it.
            for (int i = 0; i < 3; ++i) c.run();
            PumpUi();
            EXPECT_TRUE(ref) << "deleted by a later pass inside the operation";
        }
        PumpUi();
        EXPECT_FALSE(ref) << "not deleted after the operation";
    }
}

TEST_F(PumpTest, ANestedOperationKeepsItsClosedWindowsForTheOutermost) {
    wxWeakRef<wxFrame> before(ShowFrame("Closed before the inner one"));
    wxWeakRef<wxFrame> inside(ShowFrame("Closed inside the inner one"));
    {
        CUiOperation outer;
        QueueClose(before);
        PumpUi();
        {
            // One window is already waiting when the inner operation starts and the other joins
            // during it; both must outlive its end.
            CUiOperation inner;
            QueueClose(inside);
            PumpUi();
            EXPECT_TRUE(inside);
        }
        PumpUi();
        ASSERT_TRUE(before) << "the inner operation's end deleted it";
        ASSERT_TRUE(inside) << "the inner operation's end deleted it";
        EXPECT_FALSE(before->IsShown());
        EXPECT_FALSE(inside->IsShown());
    }
    PumpUi();
    EXPECT_FALSE(before);
    EXPECT_FALSE(inside);
}

TEST_F(PumpTest, WindowsLetGoByAnOperationAreNotHeldByTheNextOne) {
    wxWeakRef<wxFrame> ref(ShowFrame("Let go"));
    {
        CUiOperation first;
        ref->Destroy();
        PumpUi();
        ASSERT_TRUE(ref);
    }
    // The next operation starts before any idle pass.
    CUiOperation second;
    // Runs while the second operation is still alive, so the deletion shows that a window is held
    // only by the operation it was closed in, not by whichever one is running.
    PumpUi();
    EXPECT_FALSE(ref);
}

TEST_F(PumpTest, APumpOutsideAnOperationClosesAtOnce) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Closed");
    wxWeakRef<wxFrame> ref(frame);
    frame->Show();
    auto* close = new wxCloseEvent(wxEVT_CLOSE_WINDOW, frame->GetId());
    close->SetEventObject(frame);
    frame->GetEventHandler()->QueueEvent(close);
    GetServices().Pump(PumpMode::AllPending);
    // The pump has delivered the close; this gives the toolkit's idle deletion its turn, so the
    // test does not tell which of the two calls deleted the frame.
    PumpUi();
    EXPECT_FALSE(ref);
}

} // namespace
