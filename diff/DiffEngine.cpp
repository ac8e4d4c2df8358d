// Construction, settings and the CreateDiff driver with its multipass rule.

#include "diff/DiffEngine.h"

#include "diff/DiffEngineConcurrentPasses.h"
#include "diff/DiffEngineFile.h"
#include "platform/HostFile.h"
#include "platform/MemoryStatus.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {
// Relaxed ordering is enough, since this is one number on its own and no other data is published
// through it. The start value is 4 << 20, or 4194304 bytes.
std::atomic<uint64_t> g_passInMemoryBytes{CDiffEngine::kPassInMemoryBytes};
} // namespace

void CDiffEngine::SetPassInMemoryBytes(uint64_t bytes) { g_passInMemoryBytes.store(bytes, std::memory_order_relaxed); }

uint64_t CDiffEngine::PassInMemoryBytes() { return g_passInMemoryBytes.load(std::memory_order_relaxed); }

uint64_t CDiffEngine::TickMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A span that does not fit 32 bits, about 49.7 days, is reported as 0xFFFFFFFF instead of wrapping
// round to a small time.
uint32_t CDiffEngine::Elapsed(uint64_t since) {
    uint64_t d = TickMs() - since;
    return d > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(d);
}

void CDiffEngine::InitDefaults() {
    m_pageSize = GetPageSize();
    // One core stays with the scan; the others look ahead for it.
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown, which gives no workers just as
    // one core does. 4 cores give 3 workers, and 8 or more give 7.
    m_scanWorkers = cores > 1 ? std::min(cores - 1, 7u) : 0;
    m_indexWorkers = m_scanWorkers;
    m_lastWritten = DiffOp{};
}

CDiffEngine::CDiffEngine(bool create, const DiffMemoryLimits* limits) : m_create(create) {
    // The page size and the caller's limits are set before InitMemory runs. A null limits pointer
    // leaves the defaults of DiffMemoryLimits.
    InitDefaults();
    if (limits) m_limits = *limits;
    InitMemory(create);
}

CDiffEngine::CDiffEngine(const DiffMemoryLimits* limits, const DiffCreateOptions& options,
                         const DiffCreateWindowSizes& windows)
    : m_createOptions(options), m_createWindows(windows), m_create(true) {
    InitDefaults();
    if (limits) m_limits = *limits;
    InitMemory(true);
}

CDiffEngine::CDiffEngine(const DiffMemoryLimits* limits, const DiffApplyOptions& options,
                         const DiffApplyWindowSizes& windows)
    : m_applyOptions(options), m_applyWindows(windows), m_create(false) {
    InitDefaults();
    if (limits) m_limits = *limits;
    InitMemory(false);
}

CDiffEngine::~CDiffEngine() {
    ReleaseRegion();
    DetachWindows();
}

// The count includes the first pass: 3 means the first and at most two further ones, while 0 and 1
// both mean the first alone. A count above 10 is refused with 1 and the old setting stays.
int CDiffEngine::SetMultipassPasses(uint32_t n) {
    if (n > 10) return 1;
    m_createOptions.passes = n;
    return 0;
}

// This also overwrites compactEntriesAllowed, whatever SetCreateOptions put there before: true for
// 0, false for any other value.
void CDiffEngine::SetLowMemoryMode(uint32_t v) {
    m_createOptions.lowMemoryMode = v;
    m_createOptions.compactEntriesAllowed = v == 0;
}

// The limit comes in two 32-bit halves, and a nonzero high half is refused with both options
// unchanged. A limit of 0 does not mean unlimited: CreateDiff would then take empty files only.
int CDiffEngine::SetMaxFileSize(uint32_t low, uint32_t high) {
    if (high != 0) return 2;
    m_createOptions.maxFileSize = low;
    m_applyOptions.maxFileSize = low;
    return 0;
}

// 0 succeeds and changes nothing, so a fixed size set earlier stays. Otherwise n must be a power
// of two from 8 up: 16 & 15 is 0 and passes, 12 & 11 is 8 and returns 3.
int CDiffEngine::SetFixedBlockSize(uint32_t n) {
    if (n == 0) return 0;
    if (n < 8 || (n & (n - 1)) != 0) return 3;
    m_createOptions.fixedBlockSize = n;
    return 0;
}

void CDiffEngine::SetScanWorkers(uint32_t workers, uint32_t minPositions, uint32_t chunk) {
    m_scanWorkers = workers;
    m_scanMinPositions = minPositions;
    m_scanChunk = chunk ? chunk : 1;
}

void CDiffEngine::SetIndexWorkers(uint32_t workers, uint32_t minBlocks) {
    m_indexWorkers = workers;
    m_indexMinBlocks = minBlocks;
}

void CDiffEngine::SetBlockSizeMode(bool automatic, bool grow) {
    m_createOptions.automaticBlockSize = automatic;
    m_createOptions.growBlockSize = grow;
}

// The figures are read from the engine's current fields, so this must run after the pass and
// before CreateDiff doubles m_blockSize for the next one. committedSize gets the peak, not what is
// committed at this moment.
DiffPassStats CDiffEngine::PassStats(int rc, uint64_t diffSize, uint32_t ms) const {
    DiffPassStats p;
    p.availablePhysical = m_available;
    p.reserveBudget = m_reserveBudget;
    p.freeBudget = m_freeBudget;
    p.reservedSize = m_region.reservedSize;
    p.committedSize = m_peakCommitted;
    p.blockSize = m_blockSize;
    p.slots = m_slots;
    p.targetWindow = m_planTarget;
    p.secondTargetWindow = m_planTarget2;
    p.sourceWindow = m_planSource;
    p.writer = m_planWriter;
    p.ring = m_planRing;
    p.diffSize = diffSize;
    p.milliseconds = ms;
    p.fullEntries = m_fullEntries;
    p.result = rc;
    return p;
}

int CDiffEngine::CreateDiff(const std::string& source, const std::string& target, const std::string& diff) {
    if (!Checkpoint(kCpCreateStart)) return kDiffAborted;
    const uint64_t start = TickMs();
    m_createStats = DiffCreateStats{};
    m_passesAtOnce = 0;
    // Pages can stay committed from an earlier run, so the peak starts from them and not from
    // zero.
    m_peakCommitted = m_region.committedSize;
    // The physical memory is the one the passes' budgets read; a run that
    // ends before any budget asks for it.
    m_total = 0;
    // The destructor fills in totalPhysical on each return below, the early errors included. It
    // has to be declared after m_createStats is reset, or the reset would wipe its result.
    struct TotalPhysical {
        CDiffEngine* e;
        ~TotalPhysical() {
            uint64_t total = e->m_total;
            if (total == 0) {
                qv::platform::MemoryStatus ms;
                qv::platform::CMemoryStatus::Query(ms);
                total = ms.total;
            }
            e->m_createStats.totalPhysical = total;
        }
    } totalPhysical{this};
    if (!qv::platform::PathExists(source)) return kDiffSourceMissing;
    if (!qv::platform::PathExists(target)) return kDiffTargetMissing;
    if (!Checkpoint(kCpPathsExist)) return kDiffAborted;

    CDiffEngineFile src, tgt, out;
    // Both inputs are opened and measured before the diff file is created, so a missing or
    // oversized input returns without touching an existing diff. The 32-bit bound holds whatever
    // maxFileSize says, because the engine keeps file sizes in uint32_t.
    if (!src.OpenForSequentialRead(source)) return kDiffSourceOpen;
    if (src.GetSize() > m_createOptions.maxFileSize || src.GetSize() > 0xFFFFFFFFull) return kDiffSourceTooLarge;
    if (!tgt.OpenForUnbufferedRead(target)) return kDiffTargetOpen;
    if (tgt.GetSize() > m_createOptions.maxFileSize || tgt.GetSize() > 0xFFFFFFFFull) return kDiffTargetTooLarge;
    // A diff is about as large as its target at most.
    if (!out.CreateForUnbufferedWrite(diff, tgt.GetSize())) return kDiffDiffOpen;
    m_createStats.sourceSize = src.GetSize();
    m_createStats.targetSize = tgt.GetSize();

    if (!PrepareRegion(true)) return kDiffReserve;

    // passesRun becomes the last recorded index plus one, so passes must be recorded in ascending
    // order. A further pass that ran and failed is recorded and counted too.
    auto record = [&](uint32_t pass, const DiffPassStats& p) {
        if (pass >= 11) return;
        m_createStats.passes[pass] = p;
        m_createStats.passesRun = pass + 1;
    };

    ConcurrentPasses run;
    // From here on there is no early return: the loop below leaves by break, so that
    // EndConcurrentPasses is reached and can wait for the passes started here.
    StartConcurrentPasses(run, src, tgt, out, source, target, diff);
    uint64_t t0 = TickMs();
    int result = CreateDiffPass(src, tgt, out, 0);
    uint32_t ms0 = Elapsed(t0);
    // The worker counts held in run come back as soon as the first pass is over, so passes made
    // here below and later runs of this engine use them.
    if (run.shared) {
        m_scanWorkers = run.scanWorkers;
        m_indexWorkers = run.indexWorkers;
    }
    run.firstPeak = m_peakCommitted;
    uint64_t best = out.GetSize();
    // Closed before the loop, since a better pass is renamed over this path.
    out.Close();
    record(0, PassStats(result, best, ms0));
    m_createStats.bestPass = 0;

    const auto& opt = m_createOptions;
    // The time limit is compared with the first pass alone: with a limit of 1000 ms, a first pass
    // of 1000 ms goes on and one of 1001 ms stops. Further passes are not timed against it.
    if (opt.multipass && opt.passes != 0 && result == kDiffOk &&
        (opt.multipassTimeLimit == 0 || opt.multipassTimeLimit >= ms0)) {
        const std::string prefix = diff + "_temp";
        m_blockSize *= 2;
        if (opt.passes > 1) {
            bool largerMark = false, equalMark = false;
            // Starting from a first pass at 16, the further ones use 32, 64 and so on; the tenth
            // pass reaches 8192, the largest size tried.
            for (uint32_t i = 1; m_blockSize <= 8192; ++i) {
                std::string tmpName;
                int t = kDiffOk;
                uint64_t v = 0;
                uint32_t msi = 0;
                DiffPassStats stats;
                if (!TakeConcurrentPass(run, i, tmpName, t, v, msi, stats)) {
                    CDiffEngineFile tmp;
                    // A small target's pass is made in memory and written
                    // out only when it is the better diff: most are not.
                    const bool inMemory = tgt.GetSize() < PassInMemoryBytes();
                    // tmpName stays empty for a pass in memory until its diff is written out. If
                    // the temporary file cannot be created, the loop ends without a record and the
                    // best diff so far stands.
                    if (inMemory)
                        tmp.CreateInMemory(prefix);
                    else if (!tmp.CreateUniqueForUnbufferedWrite(prefix, tmpName, tgt.GetSize()))
                        break;
                    uint64_t ti = TickMs();
                    t = CreateDiffPass(src, tgt, tmp, i);
                    msi = Elapsed(ti);
                    v = t == kDiffOk ? tmp.GetSize() : 0;
                    // The same strict test as the one before the rename, so a winning diff has a
                    // named file by then. A failed or short write turns the pass into a failure,
                    // and the branch below removes the partial file.
                    if (inMemory && t == kDiffOk && v < best) {
                        CDiffEngineFile named;
                        const std::string& bytes = tmp.Bytes();
                        if (!named.CreateUniqueForUnbufferedWrite(prefix, tmpName, bytes.size()) ||
                            named.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size())
                            t = kDiffRenameTemp;
                        named.Close();
                    }
                    tmp.Close();
                    stats = PassStats(t, v, msi);
                }
                if (t != kDiffOk) {
                    // Other failures of a further pass leave the result as it was, because the
                    // diff already in place is still good.
                    if (t == kDiffAborted) result = kDiffAborted;
                    qv::platform::RemoveFile(tmpName);
                    record(i, stats);
                    break;
                }
                record(i, stats);
                if (v < best) {
                    // One step: the better diff replaces the old one or nothing changes.
                    if (!qv::platform::RenamePath(tmpName, diff)) {
                        qv::platform::RemoveFile(tmpName);
                        result = kDiffRenameTemp;
                        break;
                    }
                    best = v;
                    m_createStats.bestPass = i;
                    largerMark = equalMark = false;
                } else {
                    // Each kind of miss is forgiven once since the last improvement. With a best
                    // of 1000, sizes 1100 and then 1000 set both marks and 1050 ends the loop; a
                    // 900 in between would have cleared them.
                    bool& mark = v > best ? largerMark : equalMark;
                    qv::platform::RemoveFile(tmpName);
                    if (mark) break;
                    mark = true;
                }
                m_blockSize *= 2;
                if (i + 1 >= opt.passes) break;
            }
        }
    }
    src.Close();
    tgt.Close();
    EndRunMemory();
    // Passes the rules did not run or keep are dropped with their files
    // (their engines go while this one gives its pages back).
    EndConcurrentPasses(run);
    // run.peak is complete only once EndConcurrentPasses has waited for the other engines, so it
    // is merged after that call.
    m_peakCommitted = std::max(m_peakCommitted, run.peak);
    // The answer is ignored: the diff is already in place, so a stop asked for here no longer
    // changes the result.
    Checkpoint(kCpCreateEnd);
    m_createStats.totalMilliseconds = Elapsed(start);
    return result;
}
