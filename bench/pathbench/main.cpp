// qv-pathbench [Google Benchmark flags]
//
// The cost of one call of the path layer: the conversion of a Windows path
// to its host path (already normal, to be normalised, in another case than
// on the disk, not there at all), the file calls built on it, and a look in
// the build's status cache. It makes a product-like tree of 200 folders of
// 50 small files in a temporary folder mapped as C: and removes it at the
// end. "Cached" runs under the build's status cache, as a build's versions
// are read; the others look at the disk as the build's own folders do.
//
// The tree is made in QV_PATHBENCH_DIR (default ${TMPDIR:-/tmp}/qv-pathbench)
// when it is not there yet, and kept for the next run.

#include "platform/HostFile.h"
#include "platform/StatusCache.h"
#include "platform/WinPath.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace qv::platform;

constexpr int kFolders = 200;
constexpr int kFiles = 50;
std::string g_root;  // the host folder mapped as C:

std::string FolderName(int i) { return "Scripts" + std::to_string(i); }
std::string FileName(int j) { return "module_" + std::to_string(j) + ".lua"; }

// The Windows paths of the tree's files, spelled as asked.
std::vector<std::string> Paths(const char* folderPrefix, const char* filePrefix, const char* sep = "\\") {
    std::vector<std::string> paths;
    for (int i = 0; i < kFolders; ++i)
        for (int j = 0; j < kFiles; j += 7)
            paths.push_back(std::string("C:") + sep + "Product" + sep + folderPrefix + std::to_string(i) + sep +
                            filePrefix + std::to_string(j) + ".lua");
    return paths;
}

void MakeTree() {
    if (const char* dir = std::getenv("QV_PATHBENCH_DIR"); dir && *dir) {
        g_root = dir;
    } else {
        const char* tmp = std::getenv("TMPDIR");
        g_root = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-pathbench";
    }
    g_root = std::filesystem::absolute(g_root).lexically_normal().string();
    while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
    for (int i = 0; i < kFolders; ++i) {
        const std::string folder = g_root + "/Product/" + FolderName(i);
        std::filesystem::create_directories(folder);
        for (int j = 0; j < kFiles; ++j)
            if (FILE* f = std::fopen((folder + "/" + FileName(j)).c_str(), "rb")) {
                std::fclose(f);
            } else if (FILE* f = std::fopen((folder + "/" + FileName(j)).c_str(), "wb")) {
                std::fputs("return {}\n", f);
                std::fclose(f);
            }
    }
    setenv("QUORVANE_DRIVES", ("C=" + g_root).c_str(), 1);
    ReloadDriveMap();
}

// Converts each path in turn, round after round.
void Convert(benchmark::State& state, const std::vector<std::string>& paths) {
    std::string host;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WinToHostPath(paths[i], host));
        if (++i == paths.size()) i = 0;
    }
}

template <typename Call>
void EachPath(benchmark::State& state, const std::vector<std::string>& paths, Call call) {
    size_t i = 0;
    for (auto _ : state) {
        call(paths[i]);
        if (++i == paths.size()) i = 0;
    }
}

void BM_ConvertNormal(benchmark::State& state) { Convert(state, Paths("Scripts", "module_")); }
void BM_ConvertToNormalise(benchmark::State& state) {
    // "c:/Product//.\x\..\Scripts0/module_0.lua"
    std::vector<std::string> paths = Paths("Scripts", "module_", "/");
    for (auto& p : paths) p = "c:/Product//.\\x\\..\\" + p.substr(p.find("Scripts"));
    Convert(state, paths);
}
void BM_ConvertOtherCase(benchmark::State& state) { Convert(state, Paths("SCRIPTS", "Module_")); }
void BM_ConvertMissing(benchmark::State& state) { Convert(state, Paths("Scripts", "absent_")); }

void BM_FileSize(benchmark::State& state) {
    EachPath(state, Paths("Scripts", "module_"), [](const std::string& p) {
        uint64_t size = 0;
        benchmark::DoNotOptimize(GetFileSize64(p, size));
    });
}
void BM_OpenRead(benchmark::State& state) {
    EachPath(state, Paths("Scripts", "module_"), [](const std::string& p) {
        const int fd = OpenFd(p, O_RDONLY);
        if (fd >= 0) close(fd);
    });
}
void BM_OpenRegular(benchmark::State& state) {
    EachPath(state, Paths("Scripts", "module_"), [](const std::string& p) {
        const int fd = OpenRegularFileForReading(p);
        if (fd >= 0) close(fd);
    });
}

void BM_StatusLookup(benchmark::State& state) {
    std::vector<std::string> hosts;
    for (const auto& p : Paths("Scripts", "module_")) {
        std::string host;
        WinToHostPath(p, host);
        hosts.push_back(host);
    }
    EachPath(state, hosts, [](const std::string& h) {
        HostStatus st;
        benchmark::DoNotOptimize(status::Stat(h, st));
    });
}

// Runs a benchmark under the build's status cache, installed once for all
// its threads.
template <void (*Bench)(benchmark::State&)>
void Cached(benchmark::State& state) {
    static ScopedStatusCache* cache = nullptr;
    if (state.thread_index() == 0) cache = new ScopedStatusCache;
    Bench(state);
    if (state.thread_index() == 0) {
        delete cache;
        cache = nullptr;
    }
}

} // namespace

BENCHMARK(BM_ConvertNormal);
BENCHMARK(Cached<BM_ConvertNormal>)->Name("BM_ConvertNormal/cached")->ThreadRange(1, 8);
BENCHMARK(Cached<BM_ConvertToNormalise>)->Name("BM_ConvertToNormalise/cached");
BENCHMARK(BM_ConvertOtherCase);
BENCHMARK(Cached<BM_ConvertOtherCase>)->Name("BM_ConvertOtherCase/cached");
BENCHMARK(BM_ConvertMissing);
BENCHMARK(BM_FileSize);
BENCHMARK(Cached<BM_FileSize>)->Name("BM_FileSize/cached")->ThreadRange(1, 8);
BENCHMARK(BM_OpenRead);
BENCHMARK(BM_OpenRegular);
BENCHMARK(Cached<BM_OpenRegular>)->Name("BM_OpenRegular/cached");
BENCHMARK(Cached<BM_StatusLookup>)->Name("BM_StatusLookup/cached")->ThreadRange(1, 8);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MakeTree();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
