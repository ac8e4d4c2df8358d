// The diff decoder: the input is a diff file applied to a small fixed
// source. Any result code is fine; the output may never exceed what the
// diff can describe.
//
// One engine applies every input, as one engine applies every diff of a
// patch: a new one per input would read the process's address space map and
// commit its windows afresh each time, and that, not the decoding, was what
// an input cost. It gets a fixed memory status and a small limit, which
// the diffs of a fuzzer never outgrow.
#include "FuzzSupport.h"

#include "diff/DiffEngine.h"
#include "platform/MemoryStatus.h"
#include "platform/Services.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string source = [] {
        qv::platform::MemoryStatus fixed;
        fixed.total = uint64_t(8) << 30;
        fixed.available = uint64_t(4) << 30;
        qv::platform::CMemoryStatus::SetOverride(fixed);
        return qvfuzz::WriteScratch("source.bin", "0123456789abcdefghijklmnopqrstuvwxyz"
                                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ-_");
    }();
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    const std::string diff = qvfuzz::WriteScratch("input.dif", qvfuzz::Bytes(data, size));
    const std::string output = qvfuzz::ScratchWinPath("output.bin");
    static CDiffEngine& engine = *[] {
        DiffMemoryLimits limits;
        limits.byteLimit = 16u << 20;
        return new CDiffEngine(false, &limits);
    }();
    engine.ApplyDiff(source, output, diff);
    std::error_code ec;
    std::filesystem::remove(qvfuzz::ScratchHostPath("output.bin"), ec);
    return 0;
}
