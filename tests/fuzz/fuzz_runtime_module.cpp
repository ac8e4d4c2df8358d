// Runtime module descriptions: the input is one description file of the
// modules folder, beside a valid one. The folder lists the valid module
// and at most one more, each found by its name.
#include "FuzzSupport.h"

#include "platform/Services.h"
#include "project/RuntimeModuleData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        qvfuzz::WriteScratch("Modules/a-valid.xml",
                             "<KLN70RTMODULE><Name>Valid</Name><Size>10</Size></KLN70RTMODULE>");
        return qvfuzz::ScratchWinPath("Modules");
    }();
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    const std::string path = qvfuzz::WriteScratch("Modules/input.xml", qvfuzz::Bytes(data, size));
    CKLN7RTMData one;
    const bool read = one.LoadFromFile(path);
    CRuntimeModuleList list;
    if (!list.LoadFolder(folder)) qvfuzz::Fail("the modules folder does not load");
    if (list.Modules.size() != (read ? 2u : 1u)) qvfuzz::Fail("the folder lists " + std::to_string(list.Modules.size()));
    if (!list.FindByName("Valid")) qvfuzz::Fail("the valid module is not found");
    for (const auto& m : list.Modules)
        if (!list.FindByName(m->Name)) qvfuzz::Fail("a module is not found by its name");
    return 0;
}
