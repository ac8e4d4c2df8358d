// Picture headers: the input is the start of a picture file. Its magic is
// looked up, the guesses for the formats without magic are asked, and the
// header is read as every format. A header that reads has a size, but for
// the metafiles, which are only recognised: their size is not in the part
// of the header read here.
#include "FuzzSupport.h"

#include "core/ImageProbe.h"

using qv::imageprobe::Format;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Format magic = qv::imageprobe::DetectMagic(data, size);
    if (magic == Format::Tga || magic == Format::Wbmp) qvfuzz::Fail("a format without magic answered by magic");
    qv::imageprobe::LooksLikeTga(data, size);
    qv::imageprobe::LooksLikeWbmp(data, size);
    for (int f = static_cast<int>(Format::Unknown); f <= static_cast<int>(Format::Gif); ++f) {
        qv::imageprobe::HeaderInfo info;
        const Format format = static_cast<Format>(f);
        if (!qv::imageprobe::ReadHeader(format, data, size, info)) continue;
        if (format == Format::Wmf || format == Format::Emf) continue;
        if (info.width == 0 || info.height == 0) qvfuzz::Fail("a header read without a size");
    }
    return 0;
}
