// Memory planning of the differencing engine: the reserved region, the
// budgets from physical memory, the window plans and the commit layout.

#include "diff/DiffEngine.h"

#include "diff/DiffEngineFile.h"
#include "platform/AddressSpace.h"
#include "platform/MemoryStatus.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

using qv::platform::CMemoryStatus;

namespace {

// One growth step of a window: towards max by step while the budget takes
// it; growing ends at max or when the budget refuses.
template <typename Fits>
void GrowStep(uint64_t& size, uint64_t max, uint64_t step, bool& growing, Fits& fits) {
    uint64_t next = std::min(size + step, max);
    if (fits(next - size)) {
        size = next;
        if (next >= max) growing = false;
    } else {
        growing = false;
    }
}
// Extra address space reserved beyond the planned size, so that windows
// can start on page boundaries.
constexpr uint64_t kLayoutSlackPages = 8;
constexpr uint64_t kPopulateMaxBytes = 64ull << 20;
// Pages a run leaves read-write for the next one: thousands of small files
// each paid for fresh pages and for giving them back.
constexpr uint64_t kKeptBetweenRuns = 4ull << 20;
constexpr uint64_t kHugePage = 2u << 20;

uint64_t RoundUp(uint64_t n, uint64_t a) { return a ? (n + a - 1) / a * a : n; }
} // namespace

uint32_t CDiffEngine::GetPageSize() const {
    return static_cast<uint32_t>(qv::platform::PageSize());
}

// A commitment of a huge page or more takes whole huge pages where the
// region has room for them: the system then backs all of it with huge
// pages, and a small page costs far more to fault in than its share of one.
uint64_t CDiffEngine::CommittedPages(uint64_t size) const {
    const uint64_t pages = RoundUp(size, GetPageSize());
    const uint64_t huge = RoundUp(pages, kHugePage);
    return pages >= kHugePage && huge <= m_region.mappedSize && OnHugePages(huge) ? huge : pages;
}

bool CDiffEngine::OnHugePages(uint64_t pages) const {
    return pages >= kHugePage && pages % kHugePage == 0 &&
           reinterpret_cast<uintptr_t>(m_region.reservedBase) % kHugePage == 0 &&
           qv::platform::HugePagesAvailable();
}

uint64_t CDiffEngine::LargestFreeBlock(uintptr_t* base) const {
    return qv::platform::LargestFreeRegion(base);
}

uint32_t CDiffEngine::DefaultCreateWindows() const {
    const auto& w = m_createWindows;
    bool large = w.useLargeSizes;
    uint64_t t = m_target.SizeFor(large ? w.targetLarge : w.targetSmall);
    uint64_t t2 = m_target2.SizeFor(large ? w.targetLarge : w.targetSmall);
    uint64_t s = m_source.SizeFor(w.sourceWindow);
    uint64_t wr = m_writer.SizeFor(large ? w.writerLarge : w.writerSmall);
    uint64_t r = m_ring.SizeFor(large ? w.ringLarge : w.ringSmall);
    uint64_t sum = t + t2 + s + wr + r + 16;
    return sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
}

uint32_t CDiffEngine::DefaultApplyWindows() const {
    const auto& w = m_applyWindows;
    bool large = w.useLargeSizes;
    uint64_t d = m_target.SizeFor(large ? w.diffLarge : w.diffSmall);
    uint64_t wr = m_writer.SizeFor(large ? w.writerLarge : w.writerSmall);
    uint64_t sum = d + wr + 16;
    return sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
}

uint32_t CDiffEngine::ResolveByteLimit(const DiffMemoryLimits& limits) const {
    if (limits.byteLimit != 0) return limits.byteLimit;
    qv::platform::MemoryStatus ms;
    CMemoryStatus::Query(ms);
    uint64_t v = ms.total / 100 * limits.limitPercent + ms.total % 100 * limits.limitPercent / 100;
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

bool CDiffEngine::ReserveRegion() {
    if (m_region.reservedBase) return true;
    if (m_region.requested == 0) return false;
    const uint64_t page = GetPageSize();
    uint64_t size = std::max<uint64_t>(m_region.requested, 0x10000);
    const uint64_t low = std::max<uint64_t>(m_region.minimum, 0x10000);
    const uint64_t slack = kLayoutSlackPages * page;
    while (size >= low) {
        uint64_t mapped = RoundUp(size, page) + slack;
        if (void* p = qv::platform::ReserveAddressSpace(mapped)) {
            m_region.reservedBase = static_cast<uint8_t*>(p);
            m_region.reservedSize = size;
            m_region.mappedSize = mapped;
            m_region.committedBase = nullptr;
            m_region.committedSize = 0;
            return true;
        }
        if (size < low + page) break;
        size -= page;
    }
    return false;
}

void CDiffEngine::DetachWindows() {
    m_target.Detach();
    m_target2.Detach();
    m_source.Detach();
    m_writer.Detach();
    m_ring.Detach();
    m_fullIndex = nullptr;
    m_compactIndex = nullptr;
    m_codeBuffer = nullptr;
    m_codeBufferSize = 0;
}

bool CDiffEngine::Decommit() {
    bool ok = DropRetained();
    if (!m_region.committedBase) return ok;
    DetachWindows();
    ok = qv::platform::DecommitMemory(m_region.committedBase, CommittedPages(m_region.committedSize)) && ok;
    m_region.committedBase = nullptr;
    m_region.committedSize = 0;
    return ok;
}

// The end of a creation pass: the commitment ends as far as every caller
// can see, but the pages stay, so that the next pass of the same run finds
// them ready instead of having the system clear them again.
void CDiffEngine::RetireCommitment() {
    if (!m_region.committedBase) return;
    KeepLoaded();
    DetachWindows();
    m_region.retainedSize = CommittedPages(m_region.committedSize);
    m_region.committedBase = nullptr;
    m_region.committedSize = 0;
}

// The end of a run: a few pages stay for the next run, more go back.
void CDiffEngine::EndRunMemory() {
    if (m_region.retainedSize > kKeptBetweenRuns)
        DropRetained();
    else
        ForgetKept();
}

bool CDiffEngine::DropRetained() {
    ForgetKept();
    if (m_region.retainedSize == 0) return true;
    bool ok = qv::platform::DecommitMemory(m_region.reservedBase, m_region.retainedSize);
    m_region.retainedSize = 0;
    return ok;
}

// Notes the whole source and the whole target the windows hold, at the end
// of a pass, before its commitment retires.
void CDiffEngine::KeepLoaded() {
    ForgetKept();
    const uint8_t* base = m_region.committedBase;
    const uint64_t pages = RoundUp(m_region.committedSize, GetPageSize());
    auto keep = [&](KeptBytes& kept, const CDiffFileWindow& w, uint32_t size) {
        const CDiffEngineFile* f = w.File();
        if (!f || !base || size == 0 || w.OwnsMemory() || !w.Buffer()) return;
        if (w.Start() != 0 || w.ValidBytes() < size || w.FileSize() != size) return;
        if (w.Buffer() < base || uint64_t(w.Buffer() - base) + w.ValidBytes() > pages) return;
        kept = KeptBytes{f, f->HandleId(), uint64_t(w.Buffer() - base), size, w.ValidBytes()};
    };
    if (WholeSource()) keep(m_keptSource, m_source, m_sourceSize);
    keep(m_keptTarget, m_target, m_targetSize);
}

// Once, right after the layout of the next pass: the window takes the kept
// bytes when it reads the same file, still open and of the same size. The
// pages between the passes kept their contents, and nothing was written
// into them since. Bytes elsewhere in the pages are moved to the window (a
// move costs less than a read) unless the move would overwrite the other
// kept bytes or a chunked index build will overwrite the windows anyway.
bool CDiffEngine::TakeKept(KeptBytes& k, CDiffFileWindow& w, const KeptBytes& other) {
    const KeptBytes kept = k;
    k = KeptBytes{};
    const CDiffEngineFile* f = w.File();
    if (!kept.file || kept.file != f || !f->IsOpen() || f->HandleId() != kept.handleId) return false;
    if (w.FileSize() != kept.fileSize || f->GetSize() != kept.fileSize) return false;
    if (!m_region.committedBase || w.OwnsMemory() || !w.Buffer() || w.Capacity() < kept.valid) return false;
    uint8_t* const base = m_region.committedBase;
    if (w.Buffer() != base + kept.offset) {
        const uint64_t pages = RoundUp(m_region.committedSize, GetPageSize());
        const uint64_t to = uint64_t(w.Buffer() - base);
        if (!WholeSource() || kept.offset + kept.valid > pages || to + kept.valid > pages) return false;
        if (other.file && to < other.offset + other.valid && other.offset < to + kept.valid) return false;
        std::memmove(w.Buffer(), base + kept.offset, kept.valid);
    }
    return w.SetLoaded(0, kept.valid);
}

bool CDiffEngine::ReleaseRegion() {
    if (!m_region.reservedBase) return true;
    Decommit();
    bool ok = qv::platform::ReleaseAddressSpace(m_region.reservedBase, m_region.mappedSize);
    m_region.reservedBase = nullptr;
    m_region.reservedSize = 0;
    m_region.mappedSize = 0;
    return ok;
}

bool CDiffEngine::PrepareRegion(bool create) {
    uint32_t limit = ResolveByteLimit(m_limits);
    if (m_region.reservedBase && m_region.requested > limit) ReleaseRegion();
    m_region.requested = limit;
    m_region.minimum = create ? uint64_t(2) * GetPageSize() + DefaultCreateWindows() : DefaultApplyWindows();
    if (!m_region.reservedBase) {
        if (!ReserveRegion()) return false;
        if (create) SetIndexCapacity();
    }
    return true;
}

bool CDiffEngine::InitMemory(bool create) {
    m_pageSize = GetPageSize();
    uint32_t limit = ResolveByteLimit(m_limits);
    m_region.requested = std::min<uint64_t>(limit, LargestFreeBlock());
    m_region.minimum = create ? uint64_t(2) * m_pageSize + DefaultCreateWindows() : DefaultApplyWindows();
    if (!ReserveRegion()) return false;
    if (create) SetIndexCapacity();
    return true;
}

int CDiffEngine::SetMemoryLimits(const DiffMemoryLimits& limits) {
    bool same = (limits.byteLimit != 0 ? limits.byteLimit == m_limits.byteLimit
                                       : m_limits.byteLimit == 0 && limits.limitPercent == m_limits.limitPercent) &&
                limits.minimumFree == m_limits.minimumFree && limits.reservePercent == m_limits.reservePercent;
    if (same) return 0;
    m_region.requested = ResolveByteLimit(limits);
    ReleaseRegion();
    m_limits = limits;
    return 0;
}

int CDiffEngine::CheckCreateLimits(const DiffMemoryLimits& limits) {
    uint64_t limit = ResolveByteLimit(limits);
    return limit < uint64_t(2) * GetPageSize() + DefaultCreateWindows() ? 1 : 0;
}

int CDiffEngine::CheckApplyLimits(const DiffMemoryLimits& limits) {
    uint64_t limit = ResolveByteLimit(limits);
    return limit < DefaultApplyWindows() ? 1 : 0;
}

void CDiffEngine::MemoryBudget(uint64_t size) {
    qv::platform::MemoryStatus ms;
    CMemoryStatus::Query(ms);
    // Pages kept from the last pass count as free, as they were when each
    // pass gave its memory back.
    m_available = ms.available + m_region.retainedSize;
    m_total = ms.total;
    const uint64_t minFree = m_limits.minimumFree;
    m_freeBudget = m_available > minFree ? m_available - minFree : 0;
    if (m_region.reservedBase) m_freeBudget = std::min(m_freeBudget, m_region.reservedSize);
    uint64_t reserve = m_total / 100 * m_limits.reservePercent + m_total % 100 * m_limits.reservePercent / 100;
    reserve = std::min(reserve, size);
    reserve = std::max(reserve, minFree);
    m_reserveBudget = m_available > reserve ? m_available - reserve : 0;
    if (m_region.reservedBase) m_reserveBudget = std::min(m_reserveBudget, m_region.reservedSize);
    if (m_region.committedBase && m_freeBudget < m_region.committedSize) {
        m_freeBudget = m_region.committedSize;
        m_reserveBudget = m_region.committedSize;
    }
}

void CDiffEngine::PlanCreateBuffers(uint32_t S, uint32_t T) {
    const auto& w = m_createWindows;
    MemoryBudget(S);
    const bool large = w.useLargeSizes;
    uint64_t tw = large ? w.targetLarge : w.targetSmall;
    uint64_t tw2 = tw;
    uint64_t wr = large ? w.writerLarge : w.writerSmall;
    uint64_t src = w.sourceWindow;
    uint64_t ring = large ? w.ringLarge : w.ringSmall;
    auto commitPlan = [&] {
        m_planTarget = static_cast<uint32_t>(tw);
        m_planTarget2 = static_cast<uint32_t>(tw2);
        m_planWriter = static_cast<uint32_t>(wr);
        m_planSource = static_cast<uint32_t>(src);
        m_planRing = static_cast<uint32_t>(ring);
    };
    commitPlan();

    if (HashIndexBytes() > m_available) {
        if (m_createOptions.lowMemoryMode != 1) return;
        uint32_t b = m_blockSize;
        while (b < 8192) {
            uint64_t need = HashIndexBytesFor(S, b);
            if (need != 0 && need <= m_available) break;
            b *= 2;
        }
        if (b > 8192) b = 8192;
        m_blockSize = b;
        FitHashIndex();
    }

    auto rounded = [](const CEngineBuffer& buf, uint64_t n) -> uint64_t {
        return buf.SizeFor(static_cast<uint32_t>(std::min<uint64_t>(n, 0xFFFFFFFFull)));
    };
    uint64_t starting = rounded(m_target, tw) + rounded(m_target2, tw2) + rounded(m_writer, wr) +
                        rounded(m_source, src) + rounded(m_ring, ring);
    uint64_t used0 = HashIndexBytes() + starting + 16;
    if (m_freeBudget <= used0) return;
    uint64_t remaining = m_freeBudget - used0;
    auto fits = [&](uint64_t extra) {
        if (remaining > extra) {
            remaining -= extra;
            return true;
        }
        return false;
    };

    if (tw < w.targetLarge && fits(2 * (uint64_t(w.targetLarge) - tw))) tw = tw2 = w.targetLarge;
    if (wr < w.writerLarge && fits(uint64_t(w.writerLarge) - wr)) wr = w.writerLarge;
    if (w.tryWholeSource && src < S) {
        uint64_t whole = RoundUp(S, m_blockSize ? m_blockSize : 1);
        if (fits(whole - src)) src = S;
    }
    if (src < S || m_createOptions.limitToReserveBudget) {
        uint64_t used = m_freeBudget - remaining;
        if (used >= m_reserveBudget) {
            commitPlan();
            return;
        }
        remaining = m_reserveBudget - used;
    }
    bool whole = false;
    auto goWhole = [&] {
        uint64_t freed = tw + tw2 + ring + remaining;
        tw = T;
        tw2 = 0;
        ring = 0;
        remaining = freed - T;
        whole = true;
    };
    if (w.tryWholeTarget && 2 * tw + ring + remaining >= T) goWhole();

    if (w.growWindows) {
        auto maxOf = [&](uint32_t m) -> uint64_t { return m == 0xFFFFFFFFu ? T : std::min<uint64_t>(m, T); };
        const uint64_t tMax = maxOf(w.targetMax), rMax = maxOf(w.ringMax), wMax = maxOf(w.writerMax);
        const uint64_t step = m_growthStep;
        bool growT = !whole && tw < tMax, growR = !whole && ring < rMax, growW = wr < wMax;
        while (growT || growR || growW) {
            if (remaining <= step) break;
            if (growT) {
                if (tw + tw2 + ring >= T) {
                    goWhole();
                    growT = growR = false;
                } else {
                    uint64_t next = std::min(tw + step, tMax);
                    if (fits(2 * (next - tw))) {
                        tw = tw2 = next;
                        if (next >= tMax) growT = false;
                    } else {
                        growT = false;
                    }
                }
            }
            if (growR) GrowStep(ring, rMax, step, growR, fits);
            if (growW) GrowStep(wr, wMax, step, growW, fits);
        }
    }
    commitPlan();
}

void CDiffEngine::PlanApplyBuffers(uint32_t S, uint32_t D, uint32_t T) {
    const auto& w = m_applyWindows;
    MemoryBudget(S);
    uint64_t dw = w.useLargeSizes ? std::min<uint64_t>(w.diffLarge, D) : std::min<uint64_t>(D, w.diffSmall);
    uint64_t wr = w.useLargeSizes ? std::min<uint64_t>(w.writerLarge, T) : std::min<uint64_t>(T, w.writerSmall);
    uint64_t src = 0;
    auto commitPlan = [&] {
        m_planTarget = static_cast<uint32_t>(dw);
        m_planWriter = static_cast<uint32_t>(wr);
        m_planSource = static_cast<uint32_t>(src);
        m_planTarget2 = 0;
        m_planRing = 0;
    };
    commitPlan();
    uint64_t starting = dw + wr;
    if (m_freeBudget <= starting) return;
    uint64_t remaining = m_freeBudget - starting;
    auto fits = [&](uint64_t extra) {
        if (remaining > extra) {
            remaining -= extra;
            return true;
        }
        return false;
    };
    uint64_t wrLarge = std::min<uint64_t>(w.writerLarge, T), dwLarge = std::min<uint64_t>(w.diffLarge, D);
    if (wr < wrLarge && fits(wrLarge - wr)) wr = wrLarge;
    if (dw < dwLarge && fits(dwLarge - dw)) dw = dwLarge;
    if (w.tryWholeSource && S > 0 && fits(S)) src = S;
    if (src < S) src = 0;
    if (src < S || m_applyOptions.limitToReserveBudget) {
        uint64_t used = m_freeBudget - remaining;
        if (used >= m_reserveBudget) {
            commitPlan();
            return;
        }
        remaining = m_reserveBudget - used;
    }
    if (w.tryWholeDiff && dw < D && fits(D - dw)) dw = D;
    if (w.tryWholeOutput && wr < T && fits(T - wr)) wr = T;
    if (w.growWindows) {
        const uint64_t dMax = w.diffMax == 0xFFFFFFFFu ? D : std::min<uint64_t>(w.diffMax, D);
        const uint64_t wMax = w.writerMax == 0xFFFFFFFFu ? T : std::min<uint64_t>(w.writerMax, T);
        const uint64_t step = m_growthStep;
        bool growW = wr < wMax, growD = dw < dMax;
        while (growW || growD) {
            if (remaining <= step) break;
            if (growW) GrowStep(wr, wMax, step, growW, fits);
            if (growD) GrowStep(dw, dMax, step, growD, fits);
        }
    }
    commitPlan();
}

// Create: the index first, then the target windows, writer, source and
// ring; apply: the diff window, writer and source. Each window starts on a
// page boundary, the code buffer follows. Returns the bytes needed.
//
// A creation pass with the source whole in memory (indexed from there, so
// nothing is read into the memory after the index) puts the source and the
// target first and the index last, in the same pages: the windows then sit
// at the same places in every pass while the index halves, and a pass can
// take the bytes the one before left (see TakeKept).
uint64_t CDiffEngine::Layout(bool create, bool attach) {
    const uint64_t page = GetPageSize();
    enum { kTarget, kTarget2, kWriter, kSource, kRing, kWindows };
    CEngineBuffer* const wins[kWindows] = {&m_target, &m_target2, &m_writer, &m_source, &m_ring};
    const uint32_t planned[kWindows] = {m_planTarget, create ? m_planTarget2 : 0u, m_planWriter, m_planSource,
                                        create ? m_planRing : 0u};
    const uint64_t indexBytes = create ? HashIndexBytes() : 0;
    struct Places {
        uint64_t window[kWindows] = {};
        uint64_t index = 0, code = 0, end = 0;
    };

    Places standard;
    uint64_t pos = RoundUp(indexBytes, page);
    for (int w : {kTarget, kTarget2, kWriter, kSource, kRing}) {
        if (planned[w] == 0) continue;
        pos = RoundUp(pos, page);
        standard.window[w] = pos;
        pos += wins[w]->Capacity();
    }
    standard.code = RoundUp(pos, 16);
    standard.end = standard.code + 16;
    const Places* chosen = &standard;

    Places fixed;
    if (create && m_sourceSize > 0 && WholeSource()) {
        uint64_t at = 0;
        bool code = false;
        for (int w : {kSource, kTarget, kTarget2, kWriter, kRing}) {
            if (planned[w] == 0) continue;
            at = RoundUp(at, page);
            fixed.window[w] = at;
            at += wins[w]->Capacity();
            // The code buffer in the rest of the window's last page.
            if (!code && RoundUp(at, 16) + 16 <= RoundUp(at, page)) {
                fixed.code = RoundUp(at, 16);
                code = true;
            }
        }
        fixed.index = RoundUp(at, page);
        at = fixed.index + indexBytes;
        if (!code) {
            fixed.code = RoundUp(at, 16);
            at = fixed.code + 16;
        }
        fixed.end = at;
        if (fixed.end <= RoundUp(standard.end, page)) chosen = &fixed;
    }

    if (attach) {
        uint8_t* base = m_region.committedBase;
        for (int w = 0; w < kWindows; ++w) {
            if (!create && (w == kTarget2 || w == kRing)) continue;
            if (planned[w] == 0)
                wins[w]->Detach();
            else
                wins[w]->Attach(base + chosen->window[w]);
        }
        if (create) {
            uint8_t* index = base + chosen->index;
            m_fullIndex = m_fullEntries ? reinterpret_cast<FullSlot*>(index) : nullptr;
            m_compactIndex = m_fullEntries ? nullptr : reinterpret_cast<uint32_t*>(index);
        }
        m_codeBuffer = base + chosen->code;
        m_codeBufferSize = 16;
    }
    return standard.end;
}

// Sizes the windows for the plan; returns the layout's length.
uint64_t CDiffEngine::PlannedCreateBytes() {
    m_target.SetSize(m_planTarget);
    m_target2.SetSize(m_planTarget2);
    m_writer.SetSize(m_planWriter);
    uint32_t srcSize = m_planSource;
    if (srcSize >= m_sourceSize && m_blockSize) {
        uint64_t r = RoundUp(srcSize, m_blockSize);
        srcSize = r > 0xFFFFFFFFull ? srcSize : static_cast<uint32_t>(r);
    }
    m_source.SetSize(srcSize);
    m_ring.SetSize(m_planRing);
    return Layout(true, false);
}

int CDiffEngine::CommitCreateMemory() {
    // Own memory is given up: everything lives in the committed block.
    const uint64_t need = PlannedCreateBytes();
    if (int rc = CommitRegion(need, m_createOptions.commitExactly, kCpBeforeDecommit, kCpBeforeCommit); rc != kDiffOk)
        return rc;
    Layout(true, true);
    m_reusedSource = TakeKept(m_keptSource, m_source, m_keptTarget);
    m_reusedTarget = TakeKept(m_keptTarget, m_target, KeptBytes{});
    m_ring.Reset();
    return kDiffOk;
}

// Commits `need` bytes at the start of the reserved region, first giving up
// a commitment of another size (or a smaller one unless exactly is set).
int CDiffEngine::CommitRegion(uint64_t need, bool exactly, int cpDecommit, int cpCommit) {
    if (m_region.committedBase) {
        bool differs = exactly ? m_region.committedSize != need : m_region.committedSize < need;
        if (differs) {
            if (!Checkpoint(cpDecommit)) return kDiffAborted;
            Decommit();
        }
    }
    if (!m_region.committedBase) {
        if (!Checkpoint(cpCommit)) return kDiffAborted;
        const uint64_t pages = CommittedPages(need);
        if (!m_region.reservedBase || need > m_region.mappedSize) {
            DropRetained();
            return kDiffCommit;
        }
        if (m_region.retainedSize > pages) {
            // Pages kept from the last pass: hand back what this one does not need.
            qv::platform::DecommitMemory(m_region.reservedBase + pages, m_region.retainedSize - pages);
            m_region.retainedSize = pages;
        }
        if (m_region.retainedSize < pages && !qv::platform::CommitMemory(m_region.reservedBase, pages)) {
            DropRetained();
            return kDiffCommit;
        }
#ifdef MADV_POPULATE_WRITE
        // A small region is faulted in by one call instead of page by page
        // (huge pages fault in faster on first touch).
        if (m_region.retainedSize < pages && pages <= kPopulateMaxBytes && !OnHugePages(pages))
            madvise(m_region.reservedBase, pages, MADV_POPULATE_WRITE);
#endif
        m_region.retainedSize = 0;
        m_region.committedBase = m_region.reservedBase;
        m_region.committedSize = need;
    }
    m_peakCommitted = std::max(m_peakCommitted, m_region.committedSize);
    return kDiffOk;
}

int CDiffEngine::CommitApplyMemory() {
    m_target.SetSize(m_planTarget);
    m_writer.SetSize(m_planWriter);
    m_source.SetSize(m_planSource);
    m_target2.SetSize(0);
    m_ring.SetSize(0);
    uint64_t need = Layout(false, false);
    if (int rc = CommitRegion(need, m_applyOptions.commitExactly, kCpApplyBeforeDecommit, kCpApplyBeforeCommit);
        rc != kDiffOk)
        return rc;
    DetachWindows();
    Layout(false, true);
    return kDiffOk;
}

int CDiffEngine::CheckMemory(uint64_t size, double* needMiB, double* availMiB) {
    if (!m_region.reservedBase && !InitMemory(m_create)) return 3;
    if (size > 0xFFFFFFFFull) size = 0xFFFFFFFFull;
    uint32_t b = ChooseBlockSize(size);
    bool compact = !m_fullEntries;
    uint64_t idx = HashIndexBytesFor(size, b);
    if (idx == 0) return 4;
    uint64_t need = uint64_t(DefaultCreateWindows()) + idx + m_limits.minimumFree;
    if (needMiB) *needMiB = static_cast<double>(need) / 1048576.0;
    qv::platform::MemoryStatus ms;
    CMemoryStatus::Query(ms);
    if (availMiB) *availMiB = static_cast<double>(ms.available) / 1048576.0;
    if (ms.available < need) return 2;
    if (compact) return 1;
    if ((size >= 0x40000000ull && b > 32) || (size >= 0x20000000ull && b > 16) || (size >= 0x4000000ull && b > 8))
        return 1;
    return 0;
}
