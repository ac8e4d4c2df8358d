// One creation pass: index the source, scan the target with the rolling
// checksum, verify and extend hits, queue and write add and copy codes.

#include "diff/DiffEngine.h"

#include "diff/DiffEngineFile.h"
#include "diff/RunInParts.h"
#include "diff/ScanMatch.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

using qv::diff::MatchBackward;
using qv::diff::MatchForward;

namespace {

constexpr int kErrTarget = -110;
constexpr int kErrSource = -109;
constexpr int kErrAbort = -1;

} // namespace

bool CDiffEngine::Checkpoint(int id) {
    return !m_progress || m_progress->OnCheckpoint(id);
}

bool CDiffEngine::Report(uint64_t position) {
    return !m_progress || m_progress->Report(position);
}

void CDiffEngine::SwapTargetWindows() { m_target.Swap(m_target2); }

bool CDiffEngine::WriteHeader() {
    m_header.Reset();
    m_header.SetTargetSize(m_targetSize);
    m_header.SetBlockSize(m_blockSize);
    return m_header.Write(m_writer);
}

bool CDiffEngine::WriteEndMarker() {
    const uint8_t end = kDiffEndByte;
    bool ok = m_writer.Write(&end, 1) == 1;
    return m_writer.Flush() && ok;
}

void CDiffEngine::ReleaseLiteral(DiffOp& op) {
    if (!op.literal.empty()) m_ring.Release(op.literal);
    op.literal = RingSpan{};
}

void CDiffEngine::QueueAdd(uint32_t start, uint32_t n) {
    DiffOp op;
    op.kind = DiffOp::kAdd;
    op.codeSize = AddCodeSize(n);
    op.hit = op.start = start;
    op.end = start + n - 1;
    op.length = n;
    if (m_storeLiterals && m_planRing > 0 && m_ring.Buffer()) {
        const uint64_t end = uint64_t(start) + n;
        const uint8_t* p = nullptr;
        if (m_target.ItemAt(start) && end <= m_target.End())
            p = m_target.ItemAt(start);
        else if (m_target2.ItemAt(start) && end <= m_target2.End())
            p = m_target2.ItemAt(start);
        if (p) m_ring.Store(op.literal, p, n);
    }
    m_queue.Append(op);
}

bool CDiffEngine::QueueCopy(uint32_t hit, uint32_t o, uint32_t n, uint32_t s, uint32_t e) {
    bool removed = false;
    if (!m_queue.Empty()) {
        DiffOp& P0 = m_queue.Newest();
        if (P0.start == s && P0.end == e) return false;
        while (!m_queue.Empty()) {
            DiffOp& P = m_queue.Newest();
            if ((s < P.start && e >= P.end) || (s <= P.start && e > P.end)) {
                ReleaseLiteral(P);
                m_queue.RemoveNewest();
                removed = true;
                continue;
            }
            break;
        }
        if (!m_queue.Empty()) {
            DiffOp& P = m_queue.Newest();
            const uint32_t ps = P.start, pe = P.end, m = P.length;
            if (ps < s && pe >= e) return false;
            if (ps < s && s <= pe && pe < e) {
                const uint32_t h = pe - s + 1;
                bool cutNew = true;
                if (P.kind == DiffOp::kAdd) {
                    if (AddCodeSize(m - h) + (m - h) + CopyCodeSize(o, n) <
                        AddCodeSize(m) + m + CopyCodeSize(o + h, n - h)) {
                        P.length = m - h;
                        P.end = pe - h;
                        P.codeSize = AddCodeSize(m - h);
                        cutNew = false;
                    }
                } else if (P.kind == DiffOp::kCopy) {
                    const uint32_t p = P.offset;
                    if (CopyCodeSize(o, n) + CopyCodeSize(p, m - h) < CopyCodeSize(o + h, n - h) + CopyCodeSize(p, m)) {
                        P.length = m - h;
                        P.end = pe - h;
                        P.codeSize = CopyCodeSize(p, m - h);
                        cutNew = false;
                    }
                } else {
                    cutNew = false;
                }
                if (cutNew) {
                    s += h;
                    o += h;
                    n -= h;
                    if (!removed && CopyCodeSize(o, n) >= n) return false;
                }
            } else if (ps >= s && e < pe) {
                return false;
            }
            goto append;
        }
    }
    // Nothing queued before the new copy: it must still not re-cover bytes
    // already written.
    if (m_lastWritten.kind != DiffOp::kNone && m_lastWritten.end >= s) {
        const uint32_t t = m_lastWritten.end;
        if (t >= e) return false;
        const uint32_t h = t - s + 1;
        s += h;
        o += h;
        n -= h;
        if (!removed && CopyCodeSize(o, n) >= n) return false;
    }
append:
    DiffOp op;
    op.kind = DiffOp::kCopy;
    op.codeSize = CopyCodeSize(o, n);
    op.hit = hit;
    op.start = s;
    op.end = e;
    op.offset = o;
    op.length = n;
    m_queue.Append(op);
    return true;
}

int CDiffEngine::WriteAddCode(DiffOp& op) {
    uint32_t len = EncodeAddCode(m_codeBuffer, op.length);
    if (len == 0 || m_writer.Write(m_codeBuffer, len) != len) return kDiffWriteAdd;
    if (!op.literal.empty() && op.literal.length >= op.length) {
        bool ok = m_ring.WriteTo(op.literal, m_writer, op.length);
        ReleaseLiteral(op);
        return ok ? kDiffOk : kDiffWriteAdd;
    }
    ReleaseLiteral(op);
    const bool mainHolds = m_target.ItemAt(op.start) && uint64_t(op.start) + op.length <= m_target.End();
    CDiffFileWindow& win = (m_planTarget2 > 0 && !mainHolds) ? m_target2 : m_target;
    if (m_writer.CopyFromWindow(win, op.start, op.length, nullptr) != op.length) return kDiffWriteAdd;
    return kDiffOk;
}

int CDiffEngine::WriteCopyCode(const DiffOp& op) {
    uint32_t len = EncodeCopyCode(m_codeBuffer, op.offset, op.length);
    if (len == 0 || m_writer.Write(m_codeBuffer, len) != len) return kDiffWriteCopy;
    return kDiffOk;
}

int CDiffEngine::FlushOp() {
    if (m_queue.Empty()) return kDiffOk;
    DiffOp op = m_queue.RemoveOldest();
    m_lastWritten = op;
    m_lastWritten.literal = RingSpan{};
    if (m_opPipe) return PipeOp(op);
    switch (op.kind) {
    case DiffOp::kAdd: return WriteAddCode(op);
    case DiffOp::kCopy: return WriteCopyCode(op);
    default: return kDiffBadOp;
    }
}

int CDiffEngine::FlushAllOps() {
    while (!m_queue.Empty())
        if (int rc = FlushOp()) return rc;
    return kDiffOk;
}

int CDiffEngine::DiffEmptyTarget() {
    if (m_progress) {
        m_progress->total = 1;
        m_progress->OnTotal();
    }
    if (!Checkpoint(kCpEmptyTarget)) return kDiffAborted;
    if (!WriteHeader()) return kDiffWriteAdd;
    if (!WriteEndMarker()) return kDiffWriteAdd;
    if (m_progress) m_progress->Report(1);
    if (!Checkpoint(kCpAfterEnd)) return kDiffAborted;
    return kDiffOk;
}

int CDiffEngine::DiffAsSingleAdd() {
    const uint32_t T = m_targetSize;
    if (m_progress) {
        m_progress->total = T;
        m_progress->OnTotal();
    }
    if (!Checkpoint(kCpSingleAdd)) return kDiffAborted;
    if (!WriteHeader()) return kDiffWriteAdd;
    uint32_t len = EncodeAddCode(m_codeBuffer, T);
    if (len == 0 || m_writer.Write(m_codeBuffer, len) != len) return kDiffWriteAdd;
    uint32_t copied = m_writer.CopyFromWindow(m_target, 0, T, m_progress);
    if (copied != T) return m_progress && m_progress->aborted ? kDiffAborted : kDiffWriteAdd;
    if (!WriteEndMarker()) return kDiffWriteAdd;
    if (m_progress) m_progress->position = T;
    if (!Checkpoint(kCpAfterEnd)) return kDiffAborted;
    return kDiffOk;
}

// Verifies an index hit at scan position i against source offset o, extends
// it both ways and queues it when it pays. jumped: the scan continues after
// the queued copy.
int CDiffEngine::TryCandidate(uint32_t i, uint32_t o, bool& jumped) {
    jumped = false;
    m_exchanged = false;
    const uint32_t S = m_sourceSize, T = m_targetSize;
    if (o >= S) return kDiffOk;
    const bool wholeSrc = WholeSource();
    const uint8_t* srcBase = m_source.Buffer();

    // Forward.
    uint32_t f = 0;
    {
        const uint32_t limit = std::min(S - o, T - i);
        while (f < limit) {
            const uint32_t tpos = i + f, spos = o + f;
            const uint8_t* tp = m_target.ItemAt(tpos);
            if (!tp) {
                if (!m_exchanged && m_planTarget2 > 0) {
                    SwapTargetWindows();
                    m_exchanged = true;
                }
                tp = m_target.DataAt(tpos);
                if (!tp) return kDiffTargetRead;
            }
            uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(m_target.End() - tpos, limit - f));
            const uint8_t* sp;
            if (wholeSrc) {
                sp = srcBase + spos;
            } else {
                sp = m_source.DataAt(spos);
                if (!sp) return kDiffSourceLoad;
                run = static_cast<uint32_t>(std::min<uint64_t>(run, m_source.End() - spos));
            }
            if (m_progress) {
                uint64_t due = m_progress->NextDue();
                uint64_t here = uint64_t(S) + tpos;
                if (due > here && due - here < run) run = static_cast<uint32_t>(due - here);
            }
            uint32_t k = MatchForward(sp, tp, run);
            f += k;
            if (m_progress && m_progress->IsDue(uint64_t(S) + i + f) && !m_progress->Report(uint64_t(S) + i + f))
                return kDiffAborted;
            if (k < run) break;
        }
    }
    if (f == 0) {
        if (m_exchanged) SwapTargetWindows();
        m_exchanged = false;
        return kDiffOk;
    }

    // Backward.
    uint32_t w = 0;
    {
        const uint32_t limit = std::min(o, i);
        while (w < limit) {
            const uint32_t tpos = i - 1 - w, spos = o - 1 - w;
            const uint8_t* tp = m_target.ItemAt(tpos);
            CDiffFileWindow* tw = &m_target;
            if (!tp) {
                if (m_planTarget2 == 0) break;
                tp = m_target2.ItemAt(tpos);
                if (!tp) tp = m_target2.DataBefore(tpos);
                if (!tp) return kDiffTargetRead;
                tw = &m_target2;
            }
            uint32_t run = std::min(tpos - tw->Start() + 1, limit - w);
            const uint8_t* sp;
            if (wholeSrc) {
                sp = srcBase + spos;
            } else {
                sp = m_source.ItemAt(spos);
                if (!sp) sp = m_source.DataBefore(spos);
                if (!sp) return kDiffSourceLoad;
                run = std::min(run, spos - m_source.Start() + 1);
            }
            uint32_t k = MatchBackward(sp + 1, tp + 1, run);
            w += k;
            if (k < run) break;
        }
    }

    if (!MatchPays(o, w, f)) {
        if (m_exchanged) SwapTargetWindows();
        m_exchanged = false;
        return kDiffOk;
    }
    return QueueMatch(i, o, w, f, jumped);
}

bool CDiffEngine::MatchPays(uint32_t o, uint32_t w, uint32_t f) {
    const uint32_t n = w + f;
    return n >= 4 && n >= CopyCodeSize(o - w, n);
}

// Queues the copy of a match that pays (w bytes before target position i
// and source offset o, f from there), after the add data before it.
int CDiffEngine::QueueMatch(uint32_t i, uint32_t o, uint32_t w, uint32_t f, bool& jumped) {
    const uint32_t so = o - w, s = i - w, n = w + f, e = i + f - 1;
    if (m_pendingAdd < s) {
        QueueAdd(m_pendingAdd, s - m_pendingAdd);
        m_pendingAdd = s;
        if (m_queue.Full())
            if (int rc = FlushOp()) return rc;
    }
    if (QueueCopy(i, so, n, s, e)) {
        if (m_queue.Full())
            if (int rc = FlushOp()) return rc;
        m_pendingAdd = e + 1;
        jumped = true;
    }
    return kDiffOk;
}

int CDiffEngine::ScanTarget() {
    if (m_scanWorkers > 0 && WholeTarget() && WholeSource() && m_targetSize > m_blockSize &&
        m_targetSize - m_blockSize + 1 >= m_scanMinPositions)
        return m_fullEntries ? ScanTargetAlongPaths<true>() : ScanTargetAlongPaths<false>();
    return m_fullEntries ? ScanTargetWith<true>() : ScanTargetWith<false>();
}

// The scan: at each target position the rolling checksum is looked up in
// the index and a hit is tried; a copy moves the scan past it.
//
// The checksums are rolled up to kAhead positions ahead of the scan (inside
// the current target window) into a small ring, and the index slot of each
// is fetched as soon as it is known, so that the cache and TLB misses of
// many positions overlap. The positions, lookups, candidates and reports
// are those of a scan rolling one position at a time.
template <bool Full>
int CDiffEngine::ScanTargetWith() {
    const uint32_t B = m_blockSize, T = m_targetSize, S = m_sourceSize;
    const uint32_t D = T - B;
    const uint16_t* tab = CRollingChecksum::Table();
    const uint64_t noReport = ~uint64_t(0);

    uint32_t i = 0;
    const uint8_t* tp = m_target.BlockAt(0, B);
    if (!tp || m_target.End() < B) return kDiffTargetRead;
    m_checksum.Compute(tp, B);
    uint64_t wEnd = m_target.End();
    uint64_t reportAt = m_progress ? m_progress->NextDue() : noReport;

    const auto index = Reader<Full>();
    // After a copy the ahead state starts kStart positions ahead and gains
    // one position per step up to kAhead: a copy often follows a few
    // positions later, and sums rolled past it would be thrown away.
    constexpr uint32_t kAhead = 32, kRing = 64, kStart = 4;
    struct Sums {
        uint32_t s1, s2;
    };
    Sums ring[kRing];
    // The ahead state: sums (a1, a2) of position aPos, whose block starts
    // at ap; positions up to aLimit can be rolled in this window.
    uint32_t a1 = 0, a2 = 0, aPos = 0;
    uint64_t aLimit = 0;
    const uint8_t* ap = tp;
    auto advance = [&] {
        const uint32_t out = tab[ap[0]];
        a1 = a1 + tab[ap[B]] - out;
        a2 = a2 + a1 - B * out - 1;
        ++ap;
        ++aPos;
        ring[aPos % kRing] = Sums{a1, a2};
        index.Fetch((a2 << 16) | (a1 & 0xFFFF));
    };
    // Starts the ahead state at the scan position with its sums.
    auto restart = [&](uint32_t s1, uint32_t s2) {
        a1 = s1;
        a2 = s2;
        ap = tp;
        aPos = i;
        ring[i % kRing] = Sums{s1, s2};
        aLimit = std::min<uint64_t>(D, wEnd - B);
        while (aPos < aLimit && aPos < i + kStart) advance();
    };
    restart(m_checksum.s1, m_checksum.s2);

    for (;;) {
        const Sums cur = ring[i % kRing];
        const uint32_t c = (cur.s2 << 16) | (cur.s1 & 0xFFFF);
        if (uint64_t(S) + i >= reportAt) {
            if (!m_progress->Report(uint64_t(S) + i)) return kDiffAborted;
            reportAt = m_progress->NextDue();
        }
        for (int n = 0; n < 2 && aPos < aLimit && aPos < i + kAhead; ++n) advance();
        uint32_t o = 0;
        if (index.Find(c, o)) {
            bool jumped = false;
            if (int rc = TryCandidate(i, o, jumped)) return rc;
            if (jumped) {
                i = m_pendingAdd;
                if (i >= D) return kDiffOk;
                tp = m_target.BlockAt(i, B);
                if (!tp || m_target.End() < uint64_t(i) + B) return kDiffTargetRead;
                m_checksum.Compute(tp, B);
                wEnd = m_target.End();
                reportAt = m_progress ? m_progress->NextDue() : noReport;
                restart(m_checksum.s1, m_checksum.s2);
                continue;
            }
            // The windows may have moved.
            tp = m_target.BlockAt(i, B);
            if (!tp || m_target.End() < uint64_t(i) + B) return kDiffTargetRead;
            wEnd = m_target.End();
            reportAt = m_progress ? m_progress->NextDue() : noReport;
            // Ahead sums rolled over other memory: roll them again from here.
            if (reinterpret_cast<uintptr_t>(ap) - aPos != reinterpret_cast<uintptr_t>(tp) - i) restart(cur.s1, cur.s2);
        }
        // Roll.
        ++i;
        if (i > D) return kDiffOk;
        if (i <= aPos) {
            ++tp;
            continue;
        }
        // Past the ahead state: the end of the window.
        const uint32_t out = tab[*tp];
        if (uint64_t(i) + B > wEnd) {
            tp = m_target.BlockAt(i, B);
            if (!tp || m_target.End() < uint64_t(i) + B) return kDiffTargetRead;
            wEnd = m_target.End();
        } else {
            ++tp;
        }
        const uint32_t s1 = cur.s1 + tab[tp[B - 1]] - out;
        const uint32_t s2 = cur.s2 + s1 - B * out - 1;
        restart(s1, s2);
    }
}

// A whole source of 16 MiB or more is read by several threads at once,
// each into its own huge pages of the window (faulting them in as well);
// false when it is not, or a part came short: the window is then loaded
// in one read as before.
bool CDiffEngine::LoadSourceInParts(CDiffEngineFile& file, uint32_t size) {
    constexpr uint32_t kMinBytes = 16u << 20, kPage = 2u << 20;
    uint8_t* buffer = m_source.Buffer();
    if (size < kMinBytes || m_indexWorkers == 0 || file.IsUnbuffered() || !buffer || m_source.Capacity() < size)
        return false;
    const uint32_t parts = std::min<uint32_t>(m_indexWorkers + 1, 4);
    std::atomic<bool> whole{true};
    qv::diff::RunInParts(parts, [&](uint32_t k) {
        const uint32_t from = static_cast<uint32_t>(uint64_t(size) * k / parts) / kPage * kPage;
        const uint32_t to = k + 1 == parts ? size : static_cast<uint32_t>(uint64_t(size) * (k + 1) / parts) / kPage * kPage;
        if (file.ReadAt(buffer + from, to - from, from) != to - from) whole.store(false);
    });
    return whole.load() && m_source.SetLoaded(0, size);
}

int CDiffEngine::CreateDiffPass(CDiffEngineFile& source, CDiffEngineFile& target, CDiffEngineFile& diff,
                                uint32_t pass) {
    struct Cleanup {
        CDiffEngine* e;
        ~Cleanup() {
            e->m_queue.Clear();
            e->m_ring.Reset();
        }
    } cleanup{this};
    m_queue = CDiffOpList(m_createOptions.opQueueLength);
    m_lastWritten = DiffOp{};
    m_pendingAdd = 0;
    m_exchanged = false;
    m_sourceFile = &source;

    if (m_progress) m_progress->Begin();
    if (!Checkpoint(kCpPassStart)) return kDiffAborted;
    m_sourceSize = source.GetSize32();
    m_targetSize = target.GetSize32();
    const uint32_t S = m_sourceSize, T = m_targetSize;
    if (pass == 0) {
        uint32_t optimum = m_createOptions.multipass ? ChooseBlockSize(S) : ChooseBlockSizeSinglePass(S);
        m_createStats.optimumBlockSize = optimum;
        m_blockSize = m_createOptions.automaticBlockSize ? optimum : m_createOptions.fixedBlockSize;
    }
    m_target.AttachReader(&target);
    m_target2.AttachReader(&target);
    m_source.AttachReader(&source);
    m_writer.AttachWriter(&diff);
    if (!FitHashIndex()) return kDiffNoIndexLayout;
    if (HashIndexBytes() > m_region.reservedSize) return kDiffIndexTooLarge;
    PlanCreateBuffers(S, T);
    if (int rc = CommitCreateMemory()) return rc;
    m_writer.ResetWriter();
    if (T == 0) return DiffEmptyTarget();
    if (m_blockSize >= S || m_blockSize >= T) return DiffAsSingleAdd();
    if (m_progress) {
        m_progress->total = uint64_t(S) + T;
        m_progress->OnTotal();
    }
    // With the source whole in memory, the index is cleared and a whole
    // target read while the source loads: the index memory, the target and
    // the source are apart, and the source is indexed from memory. The
    // target read is the scan's own first one, made earlier.
    // A whole source or target the last pass left in place (taken at the
    // commit) is not read again.
    const bool sourceHeld = WholeSource() && m_source.Start() == 0 && m_source.ValidBytes() >= S;
    const bool targetHeld = WholeTarget() && m_target.Start() == 0 && m_target.End() >= T;
    std::thread clearer, loader;
    struct Join {
        std::thread &a, &b;
        ~Join() {
            if (a.joinable()) a.join();
            if (b.joinable()) b.join();
        }
    } join{clearer, loader};
    bool cleared = false;
    if (WholeSource() && m_indexWorkers > 0 && S / m_blockSize >= std::min(m_indexMinBlocks, kOverlapMinBlocks)) {
        try {
            clearer = std::thread([this] { ClearIndex(); });
            cleared = true;
        } catch (const std::system_error&) {
        }
        if (WholeTarget() && !targetHeld) {
            try {
                loader = std::thread([this] { m_target.BlockAt(0, m_blockSize); });
            } catch (const std::system_error&) {
            }
        }
    }
    if (WholeSource()) {
        if (!Checkpoint(kCpBeforeSourceLoad)) return kDiffAborted;
        if (!sourceHeld && !LoadSourceInParts(source, S) && (!m_source.Load(0) || m_source.ValidBytes() < S))
            return kDiffSourceLoad;
    }
    if (clearer.joinable()) clearer.join();
    if (!Checkpoint(kCpBeforeIndex)) return kDiffAborted;
    if (!IndexSource(source, S, cleared))
        return m_progress && m_progress->aborted ? kDiffAborted : kDiffIndexSource;
    if (!WholeSource()) m_source.Invalidate();
    if (!Checkpoint(kCpBeforeHeader)) return kDiffAborted;
    if (!WriteHeader()) return kDiffWriteAdd;
    if (!Checkpoint(kCpBeforeScan)) return kDiffAborted;
    if (loader.joinable()) loader.join();
    if (int rc = ScanTarget()) return rc;
    if (m_pendingAdd < T) {
        QueueAdd(m_pendingAdd, T - m_pendingAdd);
        m_pendingAdd = T;
    }
    if (!Checkpoint(kCpBeforeFlush)) return kDiffAborted;
    if (int rc = FlushAllOps()) return rc;
    if (!WriteEndMarker()) return kDiffWriteAdd;
    if (m_progress) m_progress->Report(uint64_t(S) + T);
    if (!Checkpoint(kCpAfterEnd)) return kDiffAborted;
    if (m_region.committedBase) {
        if (!Checkpoint(kCpBeforeDecommit)) return kDiffAborted;
        RetireCommitment();
    }
    if (!Checkpoint(kCpPassEnd)) return kDiffAborted;
    return kDiffOk;
}

template int CDiffEngine::ScanTargetWith<true>();
template int CDiffEngine::ScanTargetWith<false>();
