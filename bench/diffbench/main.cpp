// qv-diffbench SRC TGT [--passes N] [--time-limit S] [--low-memory]
//              [--mem-mb N | --mem-percent P] [--phases]
//              [--scan-workers N] [--scan-from N] [--index-workers N]
//
// Creates a diff from SRC to TGT with the engine, set up as a new
// project's build sets it up (multipass on, 180 s first-pass threshold, 2
// passes, low-memory mode off, default memory preferences), applies it,
// compares the result with TGT and prints one line of figures. With
// --phases it also prints, on standard error, the milliseconds between the
// engine's checkpoints; --scan-from sets the fewest target positions the
// scan workers start on.

#include "diff/DiffEngine.h"
#include "diff/DiffEngineFile.h"
#include "platform/WinPath.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

// Returns 2, so a bad command line can be told from a failed or unverified run, which ends with 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: qv-diffbench SRC TGT [--passes N] [--time-limit S] [--low-memory] "
                 "[--mem-mb N | --mem-percent P] [--phases] [--scan-workers N] [--scan-from N] [--index-workers N]\n");
    return 2;
}

bool ReadAll(const std::string& host, std::vector<unsigned char>& out) {
    FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return false;
    out.clear();
    unsigned char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

// Reads both files in 1 MiB blocks, so lengths need no separate check: with 1 MiB + 5 bytes
// against 1 MiB, the first round matches and the second reads 5 against 0 and fails. Two empty
// files count as the same; a file that cannot be opened makes the result false.
bool SameFiles(const std::string& a, const std::string& b) {
    FILE* fa = std::fopen(a.c_str(), "rb");
    FILE* fb = std::fopen(b.c_str(), "rb");
    bool same = fa && fb;
    std::vector<char> x(1 << 20), y(1 << 20);
    while (same) {
        size_t na = std::fread(x.data(), 1, x.size(), fa), nb = std::fread(y.data(), 1, y.size(), fb);
        if (na != nb || std::memcmp(x.data(), y.data(), na) != 0) same = false;
        if (na == 0) break;
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    return same;
}

// User plus system time of this process so far: on a shared machine a
// steadier figure than the wall clock.
double CpuSeconds() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return s(ru.ru_utime) + s(ru.ru_stime);
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Puts the working directory before a relative path, without resolving "." or "..". If the
// directory cannot be read, the path comes back as given.
std::string Absolute(const std::string& p) {
    if (!p.empty() && p[0] == '/') return p;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return p;
    return std::string(cwd) + "/" + p;
}

// Prints the time since the previous checkpoint at each checkpoint; one
// report at the end of each pass, so the engine's paths are those of a run
// without progress.
class CPhaseTimer : public CDiffProgress {
public:
    CPhaseTimer() { step = ~uint64_t(0); }
    bool OnCheckpoint(int id) override {
        const auto now = std::chrono::steady_clock::now();
        // The figure beside an id is the time that led up to that checkpoint, not the time spent
        // after it. A pass start or apply start opens a new line, so each pass reads as one row.
        std::fprintf(stderr, "%s%d:%.1f", id == kCpPassStart || id == kCpApplyStart ? "\n" : " ", id,
                     std::chrono::duration<double, std::milli>(now - m_last).count());
        if (id == kCpCreateEnd || id == kCpApplyEnd) std::fputc('\n', stderr);
        // Uses the time taken before printing, so the cost of the output falls into the next
        // interval.
        m_last = now;
        return true;
    }

private:
    // The first interval counts from the timer's construction, not from the start of the engine
    // call.
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::string srcHost = Absolute(argv[1]), tgtHost = Absolute(argv[2]);
    uint32_t passes = 2, timeLimitS = 180, lowMemory = 0;
    bool phases = false;
    // -1 means the option was not given, which leaves 0 usable as a real worker count; for
    // scanFrom, 0 itself means not given.
    int scanWorkers = -1, indexWorkers = -1;
    uint32_t scanFrom = 0;
    DiffMemoryLimits limits;  // MaxMemMode 0, MaxMemPercent 80, MinFreeMegabytes 8
    limits.limitPercent = 80;
    limits.minimumFree = 8u << 20;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the following argument by moving i forward. When none is left it returns false,
        // so the option's test fails and the chain below falls through to Usage. Text that is not
        // a number becomes 0.
        auto next = [&](uint32_t& v) {
            if (i + 1 >= argc) return false;
            v = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
            return true;
        };
        uint32_t v = 0;
        // Options are applied in order. --mem-percent clears an earlier byte limit, while --mem-mb
        // leaves the percentage as it stands.
        if (a == "--passes" && next(v)) passes = v;
        else if (a == "--time-limit" && next(v)) timeLimitS = v;
        else if (a == "--low-memory") lowMemory = 1;
        else if (a == "--phases") phases = true;
        else if (a == "--scan-workers" && next(v)) scanWorkers = static_cast<int>(v);
        else if (a == "--scan-from" && next(v)) scanFrom = v;
        else if (a == "--index-workers" && next(v)) indexWorkers = static_cast<int>(v);
        else if (a == "--mem-mb" && next(v)) limits.byteLimit = v << 20;
        else if (a == "--mem-percent" && next(v)) { limits.byteLimit = 0; limits.limitPercent = v; }
        else return Usage();
    }

    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-diffbench-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> dirBuf(tmpl.begin(), tmpl.end());
    dirBuf.push_back('\0');
    if (!mkdtemp(dirBuf.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = dirBuf.data();
    const std::string diffHost = dir + "/bench.dif", outHost = dir + "/bench.out";
    using qv::platform::HostToWinPath;
    const std::string src = HostToWinPath(srcHost), tgt = HostToWinPath(tgtHost);
    const std::string dif = HostToWinPath(diffHost), out = HostToWinPath(outHost);

    // Only feeds the io= figure. The probe lives in its own scope so that it is gone before the
    // engine opens the target.
    std::string io = "buffered";
    {
        CDiffEngineFile probe;
        if (probe.OpenForUnbufferedRead(tgt) && probe.IsUnbuffered()) io = "direct";
    }

    CDiffEngine engine(true);
    engine.SetMemoryLimits(limits);
    engine.SetMultipass(1);
    // The option is in seconds and the engine takes milliseconds: 180 becomes 180000.
    engine.SetMultipassTimeLimit(timeLimitS * 1000);
    if (engine.SetMultipassPasses(passes) != 0) return Usage();
    engine.SetLowMemoryMode(lowMemory);
    // Either option works alone: --scan-from keeps the engine's current worker count, and
    // --scan-workers uses the call that leaves the starting threshold to the engine.
    if (scanWorkers >= 0 || scanFrom) {
        const uint32_t workers = scanWorkers >= 0 ? static_cast<uint32_t>(scanWorkers) : engine.GetScanWorkers();
        if (scanFrom)
            engine.SetScanWorkers(workers, scanFrom);
        else
            engine.SetScanWorkers(workers);
    }
    if (indexWorkers >= 0) engine.SetIndexWorkers(static_cast<uint32_t>(indexWorkers));
    CPhaseTimer createTimer, applyTimer;
    if (phases) engine.SetProgress(&createTimer);

    // Both clocks are read right around the engine call, so setup is not counted. With several
    // workers, the processor time can exceed the wall time.
    double c0 = CpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    int rc = engine.CreateDiff(src, tgt, dif);
    double createS = Seconds(t0);
    double createCpu = CpuSeconds() - c0;
    if (rc != 0) {
        std::fprintf(stderr, "qv-diffbench: CreateDiff failed with %d\n", rc);
        return 1;
    }
    const auto& cs = engine.GetCreateStats();
    uint64_t committed = engine.GetPeakCommitted();

    // A second engine applies the diff. It gets the same memory limits but none of the multipass
    // or worker settings.
    CDiffEngine applier(false);
    applier.SetMemoryLimits(limits);
    if (phases) applier.SetProgress(&applyTimer);
    c0 = CpuSeconds();
    t0 = std::chrono::steady_clock::now();
    rc = applier.ApplyDiff(src, out, dif);
    double applyS = Seconds(t0);
    double applyCpu = CpuSeconds() - c0;
    if (rc != 0) {
        std::fprintf(stderr, "qv-diffbench: ApplyDiff failed with %d\n", rc);
        return 1;
    }
    // Keeps the larger of the two peaks, not their sum, since the runs follow each other.
    if (applier.GetPeakCommitted() > committed) committed = applier.GetPeakCommitted();
    struct rusage ru;
    // The peak covers the whole process, creation and application together. It is read here,
    // before the comparison and compression below, so their buffers do not raise it.
    getrusage(RUSAGE_SELF, &ru);
    const long peakKb = ru.ru_maxrss;

    const bool verified = SameFiles(outHost, tgtHost);
    std::vector<unsigned char> diff;
    ReadAll(diffHost, diff);
    // compressBound gives the worst-case size, so the buffer is large enough even for data that
    // does not shrink. compress2 then replaces the capacity in deflated with the real size; 0 in
    // the output marks a failed compression.
    uLongf deflated = compressBound(diff.size());
    std::vector<unsigned char> z(deflated);
    if (compress2(z.data(), &deflated, diff.data(), diff.size(), 9) != Z_OK) deflated = 0;

    std::string passMs;
    // Lists at most 11 passes, while passes= prints the full count. Two passes of 120 and 95 ms
    // give "120,95".
    for (uint32_t p = 0; p < cs.passesRun && p < 11; ++p)
    {
        if (p) passMs += ',';
        passMs += std::to_string(cs.passes[p].milliseconds);
    }
    std::printf("pass_ms=%s ", passMs.c_str());
    std::printf("raw_bytes=%zu deflated_bytes=%lu block=%u passes=%u io=%s create_seconds=%.3f "
                "apply_seconds=%.3f create_cpu_seconds=%.3f apply_cpu_seconds=%.3f peak_rss_kb=%ld committed_kb=%llu "
                "verified=%s\n",
                diff.size(), static_cast<unsigned long>(deflated), cs.passes[cs.bestPass].blockSize, cs.passesRun,
                io.c_str(), createS, applyS, createCpu, applyCpu, peakKb, static_cast<unsigned long long>(committed / 1024),
                verified ? "yes" : "no");
    // Both files must go first, because rmdir removes only an empty folder.
    std::remove(diffHost.c_str());
    std::remove(outHost.c_str());
    rmdir(dir.c_str());
    // A mismatch still prints its figures, with verified=no, but the exit code reports failure.
    return verified ? 0 : 1;
}
