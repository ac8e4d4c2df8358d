// The help topic map: the input is the map file. It loads with at most one
// entry per Topic element, and asking for each entry's page shows nothing
// unsafe (the services answer, nothing is opened).
#include "FuzzSupport.h"

#include "platform/Services.h"
#include "scripting/HelpTopicMap.h"

#include <cctype>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    const std::string bytes = qvfuzz::Bytes(data, size);
    const std::string path = qvfuzz::WriteScratch("map.xml", bytes);
    HelpTopicMap map;
    const int ok = map.Load(path, "help.chm", qvfuzz::ScratchWinPath("help.chm"));
    if (!ok && !map.Topics.empty()) qvfuzz::Fail("a failed load kept entries");
    // The parser, like those it replaces, lets white space stand between
    // "<" and the name.
    size_t elements = 0;
    for (size_t at = bytes.find("Topic"); at != std::string::npos; at = bytes.find("Topic", at + 1)) {
        size_t before = at;
        while (before > 0 && std::isspace(static_cast<unsigned char>(bytes[before - 1]))) --before;
        if (before > 0 && bytes[before - 1] == '<') ++elements;
    }
    if (map.Topics.size() > elements) qvfuzz::Fail("more entries than Topic elements");
    int budget = 50;
    for (const auto& t : map.Topics) {
        if (--budget < 0) break;
        map.ShowHelpTopic(t->ID);
    }
    map.ShowTopicPath("/x.htm");
    if (!quiet.shellOpens.empty()) qvfuzz::Fail("a help request opened something");
    return 0;
}
