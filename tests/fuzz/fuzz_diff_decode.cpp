// The diff decoder: the input is a diff file applied to a small fixed
// source. Any result code is fine; the output may never exceed what the
// diff can describe.
#include "FuzzSupport.h"

#include "diff/DiffEngine.h"
#include "platform/Services.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string source = qvfuzz::WriteScratch("source.bin", "0123456789abcdefghijklmnopqrstuvwxyz"
                                                                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ-_");
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    const std::string diff = qvfuzz::WriteScratch("input.dif", qvfuzz::Bytes(data, size));
    const std::string output = qvfuzz::ScratchWinPath("output.bin");
    CDiffEngine engine(false);
    engine.ApplyDiff(source, output, diff);
    std::error_code ec;
    std::filesystem::remove(qvfuzz::ScratchHostPath("output.bin"), ec);
    return 0;
}
