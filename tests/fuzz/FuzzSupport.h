#pragma once
// What the fuzz entry points share: a scratch folder for the readers that
// take a file, and the way a broken invariant is reported (abort, so that
// both libFuzzer and the replay programs stop on it).

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvfuzz {

// The bytes as a string.
inline std::string Bytes(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder of this process, made at first use and removed at exit: in
// /dev/shm when there is one, or under $QVFUZZ_SCRATCH when that is set.
const std::string& ScratchHost();
// A name inside it, as a host and as a Windows-form path.
std::string ScratchHostPath(const std::string& name);
std::string ScratchWinPath(const std::string& name);
// Writes the bytes to the scratch file and returns its Windows-form path.
std::string WriteScratch(const std::string& name, const std::string& bytes);
// Removes everything inside the scratch folder.
void ClearScratch();

// Reports what went wrong and aborts.
[[noreturn]] void Fail(const std::string& what);

} // namespace qvfuzz

// The entry point every reader defines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
