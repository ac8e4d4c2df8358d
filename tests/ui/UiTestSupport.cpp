/*
 * Drives what lies outside a test's own windows: clipboard text exchanged with an xclip process,
 * the application's help topic map, and popup menus opened by a real right click. The clipboard
 * functions start the child and then alternate pumping this program's events with short waits, so
 * this process can still serve or request the selection meanwhile. For menus, an event filter
 * records the items and queues a key while a ModalGuard stands by. The waits in these functions
 * are bounded by rounds, so a silent partner ends in a result the test can check.
 */
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiApplication.h"
#include "platform/Process.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace qvtest {

std::string ReadClipboardElsewhere(const char* selection) {
    namespace pf = qv::platform;
    pf::ChildProcess xclip;
    pf::ProcessStart start;
    start.program = "xclip";
    start.args = {"-o", "-selection", selection};
    start.captureOutput = true;
    if (xclip.Start(start) != pf::kProcessOk) return "(xclip did not start)";
    std::string out;
    auto take = [&](pf::ChildProcess::Stream stream, const std::string& chunk) {
        if (stream == pf::ChildProcess::kStdOut) out += chunk;
        return true;
    };
    // When this process owns the selection, xclip gets its data only while events are pumped here,
    // so a plain blocking wait would starve it. Reading in each round also keeps a long text from
    // filling the pipe and stalling the child.
    for (int i = 0; i < 300 && !xclip.HasExited(); ++i) {
        PumpUi();
        xclip.ReadAvailable(take);
        xclip.WaitForActivity(10);
    }
    // Takes what arrived between the last read in the loop and the child's exit.
    xclip.ReadAvailable(take);
    return out;
}

namespace {
// Gives an empty string both when the clipboard cannot be opened and when it holds no text.
std::string ClipboardTextHere() {
    std::string out;
    if (!wxTheClipboard->Open()) return out;
    wxTextDataObject data;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
        out = data.GetText().utf8_string();
    wxTheClipboard->Close();
    return out;
}
} // namespace

bool PutFileOnClipboardElsewhere(const std::string& hostFile) {
    namespace pf = qv::platform;
    std::ifstream in(hostFile, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    pf::ChildProcess xclip;
    pf::ProcessStart start;
    start.program = "xclip";
    start.args = {"-i", "-selection", "clipboard", "-t", "UTF8_STRING", hostFile};
    if (xclip.Start(start) != pf::kProcessOk) return false;
    for (int i = 0; i < 300 && !xclip.HasExited(); ++i) {
        PumpUi();
        xclip.WaitForActivity(10);
    }
    if (!xclip.HasExited()) return false;
    // The new owner may not answer at once, so the text is compared up to 100 times, 50 ms apart.
    for (int i = 0; i < 100; ++i) {
        if (ClipboardTextHere() == text) return true;
        PumpUi();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

ScopedHelpTopics::ScopedHelpTopics(std::initializer_list<const char*> topics) {
    HelpTopicMap& map = CUiApplication::Get()->GetHelpTopics();
    // Only these: a session's start fills the map with the program's.
    map.Topics.clear();
    map.HelpFileName = "QVHelp.chm";
    map.HelpFilePath = "C:\\Program Files\\Quorvane\\QVHelp.chm";
    for (const char* t : topics) {
        auto topic = std::make_unique<CHelpTopic>();
        topic->ID = t;
        topic->Path = std::string("/Dialogs/") + t + ".htm";
        map.Topics.push_back(std::move(topic));
    }
}

// Leaves the map empty; topics it held before construction do not come back.
ScopedHelpTopics::~ScopedHelpTopics() { CUiApplication::Get()->GetHelpTopics().Topics.clear(); }

std::string ScopedHelpTopics::DisplayTextOf(const std::string& topic) {
    return "C:\\Program Files\\Quorvane\\QVHelp.chm::/Dialogs/" + topic + ".htm>Quorvane";
}

namespace {

// Reads the first menu that opens and types the key into it.
class MenuOpenFilter : public wxEventFilter {
public:
    explicit MenuOpenFilter(int key) : m_key(key) { wxEvtHandler::AddFilter(this); }
    ~MenuOpenFilter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_MENU_OPEN || opened) return Event_Skip;
        wxMenu* menu = static_cast<wxMenuEvent&>(event).GetMenu();
        if (!menu || menu->GetParent()) return Event_Skip;  // a submenu
        opened = true;
        for (wxMenuItem* item : menu->GetMenuItems())
            shown.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string());
        const int key = m_key ? m_key : WXK_ESCAPE;
        // Queued so that the key is typed after this event has been handled, not while the menu is
        // still opening. The lambda holds its own copy of the key and does not depend on the
        // filter.
        wxTheApp->CallAfter([key] { wxUIActionSimulator().Char(key); });
        return Event_Skip;
    }
    bool opened = false;
    std::vector<std::string> shown;

private:
    int m_key;
};

} // namespace

std::vector<std::string> RightClickMenu(wxWindow* window, const wxPoint& at, int key) {
    MenuOpenFilter filter(key);
    // A loaded machine may take a while; the guard only ends a menu that
    // never took its key.
    ModalGuard guard([] { wxUIActionSimulator().Char(WXK_ESCAPE); }, 20000);
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(at));
    PumpUi();
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    // Five waits of about two seconds each stay below the guard's 20 seconds.
    for (int i = 0; i < 5 && !filter.opened; ++i) WaitFor([&] { return filter.opened; });
    PumpUi();
    EXPECT_FALSE(guard.Fired()) << "the menu did not take the key";
    return filter.shown;
}

} // namespace qvtest
