// The XML document: parse, walk every element, edit, walk again (the
// checks of core/XmlFuzzCheck.h); then the parse of the written text must
// give the same document.
#include "FuzzSupport.h"
#include "core/XmlFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = qvfuzz::Bytes(data, size);
    const uint32_t seed = size ? data[0] * 2654435761u : 1;
    const std::string err = qvfuzz::XmlChecker(seed).Run(input);
    if (!err.empty()) qvfuzz::Fail(err);
    return 0;
}
