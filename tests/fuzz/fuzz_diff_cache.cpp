// The diff cache index: the input is pc_arch.dat of an empty cache folder.
// A damaged index is set aside; a loaded one is looked through and saved,
// and the saved index must load again with the same entries.
#include "FuzzSupport.h"

#include "diff/DiffCache.h"
#include "platform/Services.h"

namespace {

size_t CountEntries(const CDiffCache& cache) {
    size_t n = cache.GetCompressedSizes().size();
    for (const auto& f : cache.GetFullFiles()) n += 1 + f->m_diffs.size();
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::platform::RecordingServices quiet;
    qv::platform::ScopedServices scoped(&quiet);
    qvfuzz::ClearScratch();
    qvfuzz::WriteScratch("cache/pc_arch.dat", qvfuzz::Bytes(data, size));
    const std::string folder = qvfuzz::ScratchWinPath("cache");
    size_t entries = 0;
    {
        CDiffCache cache;
        if (!cache.Load(folder)) qvfuzz::Fail("a damaged index turned the cache off: " + cache.GetLastError());
        for (const auto& c : cache.GetCompressedSizes()) {
            uint32_t s = 0;
            cache.FindCompressedSize(c->m_key, s);
        }
        for (const auto& f : cache.GetFullFiles()) {
            cache.FindFullFile(f->m_key);
            // Looking up diffs checks files; none of the named files exist
            // inside the folder, so entries may go, never elsewhere.
            for (const auto& d : f->m_diffs) (void)d->IsFullCopy();
        }
        entries = CountEntries(cache);
        if (!cache.Save()) qvfuzz::Fail("a loaded cache does not save: " + cache.GetLastError());
    }
    CDiffCache again;
    if (!again.Load(folder) || CountEntries(again) != entries) qvfuzz::Fail("a saved index reads back differently");
    return 0;
}
