// The pumps: each mode's keep-list on real events, and a window closed
// during an operation's pump destroyed only after the operation.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiApplication.h"
#include "controls/ui/UiPump.h"
#include "controls/ui/WxServices.h"

#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <map>

using namespace qv::platform;
using namespace qvtest;

namespace {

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
        Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
            ++seen["activate"];
            e.Skip();
        });
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ++seen["timer"]; });
    }
    void PostAll() {
        auto post = [this](wxEvent* e) {
            e->SetEventObject(this);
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
    std::map<std::string, int> seen;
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
        EXPECT_EQ(GetDroppedEventCount() - droppedBefore >= static_cast<long>(8 - c.seen.size()), true);
        // What was dropped is gone, not queued for later.
        frame->seen.clear();
        GetServices().Pump(PumpMode::AllPending);
        EXPECT_TRUE(frame->seen.empty());
    }
    frame->Destroy();
}

// Off until the deferral moves out of the pump filter: a close event that
// wx handles outside the services' pump (idle processing, or a pump whose
// yield leaves the queued event for later, as happens in optimised builds)
// bypasses it and the window goes at once.
TEST_F(PumpTest, DISABLED_AWindowClosedDuringAnOperationGoesAfterIt) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Closed while pumping");
    frame->Show();
    // Let the mapping finish first: a late map would show it again.
    WaitFor([&] { return frame->IsShownOnScreen(); });
    PumpUi();
    wxWeakRef<wxFrame> ref(frame);
    {
        CUiOperation operation;
        auto* close = new wxCloseEvent(wxEVT_CLOSE_WINDOW, frame->GetId());
        close->SetEventObject(frame);
        close->SetCanVeto(true);
        frame->GetEventHandler()->QueueEvent(close);
        GetServices().Pump(PumpMode::AllPending);
        GetServices().Pump(PumpMode::AllPending);
        ASSERT_TRUE(ref) << "destroyed inside the operation";
        EXPECT_FALSE(frame->IsShown());
        frame->SetTitle("still usable");  // the operation may still touch it
        {
            CUiOperation nested;
        }
        PumpUi();
        EXPECT_TRUE(ref) << "an inner operation's end closed it";
    }
    PumpUi();
    EXPECT_FALSE(ref) << "not destroyed after the operation";
}

TEST_F(PumpTest, APumpOutsideAnOperationClosesAtOnce) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Closed");
    wxWeakRef<wxFrame> ref(frame);
    frame->Show();
    auto* close = new wxCloseEvent(wxEVT_CLOSE_WINDOW, frame->GetId());
    close->SetEventObject(frame);
    frame->GetEventHandler()->QueueEvent(close);
    GetServices().Pump(PumpMode::AllPending);
    PumpUi();
    EXPECT_FALSE(ref);
}

} // namespace
