// The filter list file: the input is the file. A failed load leaves the
// list as it was; a loaded list has no two filters of one name, saves, and
// the saved file loads with the same filters.
#include "FuzzSupport.h"

#include "platform/Services.h"
#include "project/FilterList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    const std::string path = qvfuzz::WriteScratch("filters.xml", qvfuzz::Bytes(data, size));
    CFilterList list;
    list.AddFilter("Kept", 0, 0, "*.txt");
    if (!list.LoadFromFile(path)) {
        if (list.Filters.size() != 1 || list.Filters[0]->Name != "Kept") qvfuzz::Fail("a failed load changed the list");
        return 0;
    }
    for (const auto& f : list.Filters)
        if (list.FindFilter(f->Name) != f.get()) qvfuzz::Fail("two filters of one name: " + f->Name);
    const std::string saved = qvfuzz::ScratchWinPath("saved.xml");
    if (!list.SaveToFile(saved)) qvfuzz::Fail("a loaded list does not save");
    CFilterList again;
    if (!again.LoadFromFile(saved)) qvfuzz::Fail("a saved list does not load");
    if (again.Filters.size() != list.Filters.size()) qvfuzz::Fail("a saved list loads with another count");
    for (size_t i = 0; i < list.Filters.size(); ++i) {
        const CKLNFilesFilter& a = *list.Filters[i];
        const CKLNFilesFilter& b = *again.Filters[i];
        if (a.Name != b.Name || a.Property != b.Property || a.Rule != b.Rule || a.Criteria != b.Criteria)
            qvfuzz::Fail("a saved filter loads differently: " + a.Name);
    }
    return 0;
}
