// The language map file: the input is the map, read and then completed by
// a Languages folder holding one messages file. A failed read keeps the
// entries and names its reason.
#include "FuzzSupport.h"

#include "platform/Services.h"
#include "screens/LanguageMapList.h"

namespace {
const char kMessages[] = "<KLN70Messages><Language><Name>English</Name><Primary>9</Primary>"
                         "<Secondary><ID>1</ID></Secondary></Language>"
                         "<Messages><IDS_A>a</IDS_A></Messages></KLN70Messages>";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string languages = [] {
        qvfuzz::WriteScratch("Languages/English.xml", kMessages);
        return qvfuzz::ScratchWinPath("Languages");
    }();
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    const std::string path = qvfuzz::WriteScratch("map.xml", qvfuzz::Bytes(data, size));
    LanguageMapList list;
    list.Entries.push_back(std::make_unique<CKLNLanguageMap>());
    list.Entries[0]->Name = "Kept";
    if (!list.ReadLanguageMapFile(path)) {
        const std::string& e = list.ErrorText;
        if (e != "File not found" && e != "Invalid XML file" && e != "Invalid language map file")
            qvfuzz::Fail("a failed read says \"" + e + "\"");
        if (list.Entries.size() != 1 || list.Entries[0]->Name != "Kept") qvfuzz::Fail("a failed read lost the entries");
        return 0;
    }
    list.ScanLanguageFiles(languages);
    for (const auto& entry : list.Entries) list.FindLanguage(entry->Primary, entry->Secondary);
    list.FindLanguage(9, {1});
    return 0;
}
