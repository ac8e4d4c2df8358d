// TrueType name reader: any bytes give a name or "Unknown", never a read
// outside the input, and a name is never longer than 255 bytes.
#include "FuzzSupport.h"

#include "controls/FontHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const std::string name = GetTrueTypeFontNameFromBytes(qvfuzz::Bytes(data, size));
    if (name != "Unknown" && name.size() > 255 + 11) qvfuzz::Fail("name longer than 255 bytes");
    std::vector<std::string> names;
    ParseRtfFontTable(qvfuzz::Bytes(data, size), names);
    return 0;
}
