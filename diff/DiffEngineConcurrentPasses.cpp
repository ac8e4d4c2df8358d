// The further passes of a small file at once: each in an engine of its own
// (region, index, windows, file handles, temporary file), started beside
// the first pass; the driver then takes their results in pass order with
// the sequential rules, and runs a pass itself wherever a result does not
// stand for the pass those rules would run.

#include "diff/DiffEngineConcurrentPasses.h"

#include "diff/DiffEngineFile.h"
#include "platform/HostFile.h"

#include <algorithm>
#include <system_error>

namespace {
constexpr uint32_t kMaxPassBlock = 8192;

unsigned Cores() {
    static const unsigned cores = std::thread::hardware_concurrency();
    return cores;
}

bool SameWindows(const CDiffEngine::PlannedWindows& a, const CDiffEngine::PlannedWindows& b) {
    return a.target == b.target && a.secondTarget == b.secondTarget && a.source == b.source && a.writer == b.writer &&
           a.ring == b.ring;
}
} // namespace

CDiffEngine::ConcurrentPasses::~ConcurrentPasses() {
    for (auto& p : passes) {
        if (p->thread.joinable()) p->thread.join();
        if (!p->taken && !p->tempName.empty()) qv::platform::RemoveFile(p->tempName);
    }
}

CDiffEngine::CDiffEngine(const PassSettings& s)
    : m_createOptions(s.options), m_createWindows(s.windows), m_create(true) {
    m_limits = s.limits;
    m_pageSize = s.pageSize;
    m_growthStep = s.growthStep;
    m_scanWorkers = s.scanWorkers;
    m_scanMinPositions = s.scanMinPositions;
    m_scanChunk = s.scanChunk;
    m_indexWorkers = s.indexWorkers;
    m_indexMinBlocks = s.indexMinBlocks;
    // Exactly the run's region size (it bounds the budgets): one try.
    m_region.requested = s.reservedSize;
    m_region.minimum = s.reservedSize;
    if (ReserveRegion()) {
        m_indexBudget = s.indexBudget;
        m_capFull = s.capFull;
        m_capCompact = s.capCompact;
    }
}

bool CDiffEngine::StartConcurrentPasses(ConcurrentPasses& run, CDiffEngineFile& src, CDiffEngineFile& tgt,
                                        CDiffEngineFile& out, const std::string& source, const std::string& target,
                                        const std::string& diff) {
    const DiffCreateOptions& opt = m_createOptions;
    if (m_progress || !m_concurrentPasses || !opt.multipass || opt.passes < 2 || Cores() < 2) return false;
    if (!m_region.reservedBase || m_region.committedBase) return false;

    // Plan every pass as it will plan itself: the block size it starts
    // with, what the index fit and the buffer plan make of it, the bytes
    // it commits. The first pass does all of this again.
    const uint32_t S = src.GetSize32(), T = tgt.GetSize32();
    if (uint64_t(S) + T < m_concurrentPassMinimum) return false;
    m_sourceSize = S;
    m_targetSize = T;
    m_target.AttachReader(&tgt);
    m_target2.AttachReader(&tgt);
    m_source.AttachReader(&src);
    m_writer.AttachWriter(&out);
    const uint32_t optimum = ChooseBlockSize(S);
    uint32_t block = opt.automaticBlockSize ? optimum : opt.fixedBlockSize;
    std::vector<std::unique_ptr<ConcurrentPasses::Pass>> plan;
    uint64_t budget = 0;
    for (uint32_t i = 0;; ++i) {
        if (i > 0 && (block > kMaxPassBlock || i >= opt.passes)) break;
        m_blockSize = block;
        if (!FitHashIndex() || HashIndexBytes() > m_region.reservedSize) break;
        PlanCreateBuffers(S, T);
        auto p = std::make_unique<ConcurrentPasses::Pass>();
        p->startBlock = block;
        p->block = m_blockSize;
        p->full = m_fullEntries;
        p->slots = m_slots;
        p->windows = GetPlannedWindows();
        p->need = PlannedCreateBytes();
        if (i == 0) budget = std::min(m_freeBudget, m_reserveBudget);
        plan.push_back(std::move(p));
        block = m_blockSize * 2;
    }
    if (plan.size() < 2) return false;

    // As many further passes as the cap, the cores and the budget allow,
    // the first pass's memory counted in.
    uint64_t extra = 0;
    size_t n = 0;
    while (n + 1 < plan.size() && n + 1 < Cores() && extra + plan[n + 1]->need <= kConcurrentPassBytes) {
        extra += plan[n + 1]->need;
        ++n;
    }
    if (n == 0 || plan[0]->need + extra > budget || plan[0]->need + extra > m_region.reservedSize) return false;

    PassSettings& s = run.settings;
    s.options = m_createOptions;
    s.windows = m_createWindows;
    s.limits = m_limits;
    s.pageSize = m_pageSize;
    s.growthStep = m_growthStep;
    // The cores are shared out between the passes that run at once.
    const unsigned share = Cores() / static_cast<unsigned>(n + 1);
    const uint32_t helpers = share > 1 ? share - 1 : 0;
    s.scanWorkers = std::min(m_scanWorkers, helpers);
    s.scanMinPositions = m_scanMinPositions;
    s.scanChunk = m_scanChunk;
    s.indexWorkers = std::min(m_indexWorkers, helpers);
    s.indexMinBlocks = m_indexMinBlocks;
    s.reservedSize = m_region.reservedSize;
    s.indexBudget = m_indexBudget;
    s.capFull = m_capFull;
    s.capCompact = m_capCompact;
    run.source = source;
    run.target = target;
    run.prefix = diff + "_temp";
    run.sourceSize = S;
    run.targetSize = T;
    for (size_t k = 1; k <= n; ++k) run.passes.push_back(std::move(plan[k]));
    for (size_t k = 0; k < n; ++k) {
        try {
            run.passes[k]->thread = std::thread(RunConcurrentPass, std::cref(run.settings), std::ref(run),
                                                static_cast<uint32_t>(k + 1));
        } catch (const std::system_error&) {
            break;  // the passes not started run here
        }
        ++m_passesAtOnce;
    }
    run.active = true;
    run.shared = true;
    run.scanWorkers = m_scanWorkers;
    run.indexWorkers = m_indexWorkers;
    m_scanWorkers = std::min(m_scanWorkers, helpers);
    m_indexWorkers = std::min(m_indexWorkers, helpers);
    return true;
}

void CDiffEngine::RunConcurrentPass(const PassSettings& settings, ConcurrentPasses& run, uint32_t pass) {
    ConcurrentPasses::Pass& p = *run.passes[pass - 1];
    // A pass that throws (no memory for its engine's tables) counts as not
    // run: the engine runs it again itself, where a failure is its own.
    // Nothing throws once the result is out.
    try {
        CDiffEngine e(settings);
        CDiffEngineFile src, tgt, tmp;
        if (e.m_region.reservedBase && e.m_region.reservedSize == settings.reservedSize &&
            src.OpenForSequentialRead(run.source) && src.GetSize() == run.sourceSize &&
            tgt.OpenForUnbufferedRead(run.target) && tgt.GetSize() == run.targetSize &&
            tmp.CreateUniqueForUnbufferedWrite(run.prefix, p.tempName, run.targetSize)) {
            e.m_blockSize = p.startBlock;
            const uint64_t t0 = TickMs();
            p.rc = e.CreateDiffPass(src, tgt, tmp, pass);
            p.ms = Elapsed(t0);
            p.size = p.rc == kDiffOk ? tmp.GetSize() : 0;
            tmp.Close();
            p.stats = e.PassStats(p.rc, p.size, p.ms);
            p.peak = e.m_peakCommitted;
            p.bits = e.m_bits;
            p.shift = e.m_shift;
            p.total = e.m_total;
            p.ran = true;
        }
        // The result is out; the engine and the files go after it.
        p.done.store(true, std::memory_order_release);
        p.done.notify_all();
    } catch (...) {
        p.ran = false;
        p.done.store(true, std::memory_order_release);
        p.done.notify_all();
    }
}

bool CDiffEngine::TakeConcurrentPass(ConcurrentPasses& run, uint32_t pass, std::string& tempName, int& rc,
                                     uint64_t& size, uint32_t& ms, DiffPassStats& stats) {
    if (!run.active || pass == 0 || pass > run.passes.size()) return false;
    ConcurrentPasses::Pass& p = *run.passes[pass - 1];
    if (!p.thread.joinable()) {
        EndConcurrentPasses(run);
        return false;
    }
    p.done.wait(false, std::memory_order_acquire);
    // A failed pass runs here again, so that its failure is this engine's
    // own and not one of running beside others.
    const bool stands = p.ran && p.rc == kDiffOk && p.startBlock == m_blockSize && p.stats.blockSize == p.block &&
                        p.stats.fullEntries == p.full && p.stats.slots == p.slots &&
                        SameWindows(PlannedWindows{p.stats.targetWindow, p.stats.secondTargetWindow,
                                                   p.stats.sourceWindow, p.stats.writer, p.stats.ring},
                                    p.windows);
    if (!stands) {
        EndConcurrentPasses(run);
        return false;
    }
    p.taken = true;
    tempName = p.tempName;
    rc = p.rc;
    size = p.size;
    ms = p.ms;
    // The engine's state is that of the pass, as if it had run here.
    m_blockSize = p.stats.blockSize;
    m_fullEntries = p.stats.fullEntries;
    m_slots = p.stats.slots;
    m_bits = p.bits;
    m_shift = p.shift;
    m_planTarget = p.stats.targetWindow;
    m_planTarget2 = p.stats.secondTargetWindow;
    m_planSource = p.stats.sourceWindow;
    m_planWriter = p.stats.writer;
    m_planRing = p.stats.ring;
    m_available = p.stats.availablePhysical;
    m_total = p.total;
    m_freeBudget = p.stats.freeBudget;
    m_reserveBudget = p.stats.reserveBudget;
    m_peakCommitted = std::max(m_peakCommitted, p.peak);
    stats = p.stats;
    stats.committedSize = m_peakCommitted;
    return true;
}

void CDiffEngine::EndConcurrentPasses(ConcurrentPasses& run) {
    if (!run.active) return;
    run.active = false;
    uint64_t peak = run.firstPeak;
    for (auto& p : run.passes) {
        if (p->thread.joinable()) p->thread.join();
        if (!p->taken && !p->tempName.empty()) qv::platform::RemoveFile(p->tempName);
        p->tempName.clear();
        if (p->ran) peak += p->peak;
    }
    run.peak = peak;
}
