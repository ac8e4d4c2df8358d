/*
 * Gives the fuzz entry points one scratch folder per process and one way to stop on a broken
 * check. ScratchHost makes the folder on its first call, and the other path helpers build on the
 * path it returns. ClearScratch empties the folder but keeps it, so that path stays valid. Fail
 * ends in abort, which runs no exit handlers, so the folder and its files outlive a failed check.
 */
#include "FuzzSupport.h"

#include "platform/WinPath.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace qvfuzz {

namespace {

void RemoveScratch() {
    std::error_code ec;
    fs::remove_all(ScratchHost(), ec);
}

} // namespace

const std::string& ScratchHost() {
    static const std::string folder = [] {
        // In memory where the machine has it (QVFUZZ_SCRATCH names another
        // parent): the readers' saves sync every file they write, and a
        // synced write to a disk costs more than the reading that is fuzzed.
        std::error_code ec;
        const char* chosen = std::getenv("QVFUZZ_SCRATCH");
        const fs::path base = chosen && *chosen                        ? fs::path(chosen)
                              : fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                                 : fs::temp_directory_path();
        std::string tmpl = (base / "qvfuzz-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a writable, zero-terminated
        // copy.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) Fail("cannot make a scratch folder");
        return std::string(buf.data());
    }();
    // Registered once, after the string is built: exit work runs in reverse order, so
    // RemoveScratch still finds the string alive.
    static const bool registered = std::atexit(RemoveScratch) == 0;
    (void)registered;
    return folder;
}

std::string ScratchHostPath(const std::string& name) { return ScratchHost() + "/" + name; }

std::string ScratchWinPath(const std::string& name) {
    return qv::platform::HostToWinPath(ScratchHostPath(name));
}

std::string WriteScratch(const std::string& name, const std::string& bytes) {
    const std::string host = ScratchHostPath(name);
    std::error_code ec;
    // A name may hold a subfolder, as "Actions/actions.xml" does.
    fs::create_directories(fs::path(host).parent_path(), ec);
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("cannot write the scratch file " + host);
    return ScratchWinPath(name);
}

void ClearScratch() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(ScratchHost(), ec)) fs::remove_all(e.path(), ec);
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

} // namespace qvfuzz
