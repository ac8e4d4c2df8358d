// The PE reader: the input is an executable image. Headers, sections and
// the resource tree are read; every resource found must lie in the file,
// and a version resource is parsed.
#include "FuzzSupport.h"

#include "platform/PeImage.h"
#include "platform/PeVersionInfo.h"

#include <vector>

using namespace qv::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PeImage image;
    // The version block alone, as the version reader meets it.
    {
        PeVersionInfo info;
        if (info.Parse(data, size)) (void)info.Build();
    }
    if (!image.Parse(data, size)) return 0;
    for (const PeSection& s : image.Sections()) {
        uint32_t offset = 0;
        if (image.RvaToOffset(s.virtualAddress, 1, offset) && offset >= size) qvfuzz::Fail("section outside the file");
    }
    (void)image.EndOfSectionData();
    (void)PeImage::ComputeChecksum(data, size, image.ChecksumOffset());
    std::vector<PeResourceEntry> resources;
    if (!image.ReadResources(resources)) return 0;
    for (const PeResourceEntry& r : resources) {
        if (static_cast<uint64_t>(r.fileOffset) + r.size > size) qvfuzz::Fail("resource outside the file");
        if (r.type.IsName() || r.type.id != 16) continue;
        PeVersionInfo info;
        if (info.Parse(data + r.fileOffset, r.size)) (void)info.Build();
    }
    return 0;
}
