#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiApplication.h"

namespace qvtest {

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
