// The REG file importer: the input is a .reg file (either text form). Every
// line it writes is one registry call ending in CR LF, in UTF-8, with no
// line break of the file's inside it.
#include "FuzzSupport.h"

#include "core/TextEncoding.h"
#include "platform/Services.h"
#include "scripting/RegFileImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    const std::string path = qvfuzz::WriteScratch("input.reg", qvfuzz::Bytes(data, size));
    CRegFileImporter importer;
    const int ok = importer.Import(path);
    const std::string& out = importer.Output;
    if (!ok && !out.empty()) qvfuzz::Fail("a failed import wrote lines");
    if (!qv::text::IsValidUtf8(out)) qvfuzz::Fail("the lines are not UTF-8");
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find("\r\n", at);
        if (end == std::string::npos) qvfuzz::Fail("a line without its CR LF");
        const std::string line = out.substr(at, end - at);
        if (line.rfind("Registry.SetValue(", 0) != 0 && line.rfind("Registry.CreateKey(", 0) != 0)
            qvfuzz::Fail("not a registry call: " + line);
        if (line.find_first_of("\r\n") != std::string::npos) qvfuzz::Fail("a line break inside a call");
        at = end + 2;
    }
    return 0;
}
