// Runs the fuzz entry point of the reader named first on the command line
// over every file of the folders (or the files) named after it, in name
// order, as libFuzzer would replay a corpus:
//   qv-fuzz-replay xml tests/fuzz/corpus/xml
// Every reader's entry point is in this one program, each under a name of
// its own (tests/fuzz/CMakeLists.txt). An unknown reader is an error. A sanitizer report or a failed check aborts; an empty corpus is
// an error, so a wrong path cannot pass.
//
// Under the sanitizers each input runs twice, and its second run must free
// every block it allocates: an entry point that keeps memory from one
// input to the next (a recorder that is never emptied) makes libFuzzer
// turn its leak check off, so it is an error here.
#include "FuzzSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The sanitizer runtime's allocation hooks; absent without it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));

namespace {

std::atomic<long> g_mallocs{0}, g_frees{0};
std::atomic<bool> g_counting{false};

void OnMalloc(const volatile void*, size_t) {
    if (g_counting.load(std::memory_order_relaxed)) g_mallocs.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void* p) {
    if (p && g_counting.load(std::memory_order_relaxed)) g_frees.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s READER FOLDER-OR-FILE...\n", argv[0]);
        return 2;
    }
    const qvfuzz::ReplayReader* reader = nullptr;
    for (size_t i = 0; i < qvfuzz::kReplayReaderCount; ++i)
        if (std::string(qvfuzz::kReplayReaders[i].name) == argv[1]) reader = &qvfuzz::kReplayReaders[i];
    if (!reader) {
        std::fprintf(stderr, "unknown reader: %s\n", argv[1]);
        return 2;
    }
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i) {
        fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            for (const auto& e : fs::directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (fs::is_regular_file(p)) {
            files.push_back(p);
        } else {
            std::fprintf(stderr, "not found: %s\n", argv[i]);
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no corpus files given\n");
        return 2;
    }
    const bool counted = __sanitizer_install_malloc_and_free_hooks &&
                         __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    int kept = 0;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("%s (%zu bytes)\n", f.filename().string().c_str(), bytes.size());
        std::fflush(stdout);
        reader->entry(bytes.data(), bytes.size());
        if (!counted) continue;
        g_mallocs = 0;
        g_frees = 0;
        g_counting = true;
        reader->entry(bytes.data(), bytes.size());
        g_counting = false;
        if (g_mallocs > g_frees) {
            std::fprintf(stderr, "%s: a second run keeps %ld of its %ld blocks\n", f.filename().string().c_str(),
                         g_mallocs - g_frees, g_mallocs.load());
            ++kept;
        }
    }
    if (kept) {
        std::fprintf(stderr, "%d inputs leave memory behind in the entry point\n", kept);
        return 1;
    }
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}
