// 1.0 project files: the reader and the import into a document. A file the
// reader accepts must import; any other must fail cleanly.
#include "FuzzSupport.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "platform/Services.h"
#include "document/DesignDoc.h"
#include "document/LegacyProjectImporter.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every document writes its settings as it opens: into the scratch
    // folder, in memory, not the user's.
    // The settings store keeps the file it read for the whole process:
    // two documents made first bring it to what every later one finds, so
    // what an input leaves behind is the input's own.
    static const bool once = [] {
        setenv("XDG_CONFIG_HOME", qvfuzz::ScratchHostPath("config").c_str(), 1);
        for (int i = 0; i < 2; ++i) CDesignDoc warm;
        return true;
    }();
    (void)once;
    // A recorder of this input only: what it records goes with it.
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scoped(&services);
    const std::string bytes = qvfuzz::Bytes(data, size);
    bool readable = false;
    {
        CMemFile file(bytes);
        CArchive ar(file, CArchive::load, 4096);
        CLegacyProjectFile project;
        readable = project.Read(ar);
        if (!readable && project.ErrorText.empty()) qvfuzz::Fail("refused without an error text");
    }
    CDesignDoc doc;
    CLegacyProjectImporter importer(doc);
    const int result = importer.Import(qvfuzz::WriteScratch("in.qv1", bytes));
    if (result != (readable ? 0 : 2)) qvfuzz::Fail("import result " + std::to_string(result));
    std::error_code ec;
    std::filesystem::remove(qvfuzz::ScratchHostPath("in.qv1"), ec);
    return 0;
}
