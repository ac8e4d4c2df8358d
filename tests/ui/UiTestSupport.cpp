#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiApplication.h"
#include "platform/Process.h"

namespace qvtest {

std::string ReadClipboardElsewhere() {
    namespace pf = qv::platform;
    pf::ChildProcess xclip;
    pf::ProcessStart start;
    start.program = "xclip";
    start.args = {"-o", "-selection", "clipboard"};
    start.captureOutput = true;
    if (xclip.Start(start) != pf::kProcessOk) return "(xclip did not start)";
    std::string out;
    auto take = [&](pf::ChildProcess::Stream stream, const std::string& chunk) {
        if (stream == pf::ChildProcess::kStdOut) out += chunk;
        return true;
    };
    for (int i = 0; i < 300 && !xclip.HasExited(); ++i) {
        PumpUi();
        xclip.ReadAvailable(take);
        xclip.WaitForActivity(10);
    }
    xclip.ReadAvailable(take);
    return out;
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

ScopedHelpTopics::~ScopedHelpTopics() { CUiApplication::Get()->GetHelpTopics().Topics.clear(); }

std::string ScopedHelpTopics::DisplayTextOf(const std::string& topic) {
    return "C:\\Program Files\\Quorvane\\QVHelp.chm::/Dialogs/" + topic + ".htm>Quorvane";
}

} // namespace qvtest
