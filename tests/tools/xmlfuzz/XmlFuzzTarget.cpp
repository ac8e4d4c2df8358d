/*
 * Hands each libFuzzer input to the XML checker and aborts when it reports an error, so that the
 * fuzzer keeps that input.
 */
#include "core/XmlFuzzCheck.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    // The first byte alone sets the seed, so a saved input replays with the same one; empty input
    // gets 1.
    uint32_t seed = size ? data[0] * 2654435761u : 1;
    std::string err = qvfuzz::XmlChecker(seed).Run(input);
    if (!err.empty()) {
        std::fprintf(stderr, "%s\n", err.c_str());
        std::abort();
    }
    return 0;
}
