// Apply mode: rebuild a target from a source and a diff.

#include "diff/DiffEngine.h"

#include "diff/DiffEngineFile.h"
#include "platform/HostFile.h"
#include "platform/MemoryStatus.h"
#include "platform/UnbufferedFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Runs a small state machine over the diff: state 1 looks at the first byte of a code word, 2
// collects and decodes the word, 3 copies bytes that follow it in the diff, 4 copies a range of
// the source. Here a is the position in the diff and produced the bytes written so far. The only
// successes are an empty target and an end byte met with exactly T bytes produced. ApplyDiff must
// have opened the files and prepared the region.
int CDiffEngine::DecodeDiff(CDiffEngineFile& source, CDiffEngineFile& output, CDiffEngineFile& diff) {
    if (m_progress) m_progress->Begin();
    const uint32_t S = source.GetSize32();
    const uint32_t D = diff.GetSize32();
    m_sourceSize = S;
    m_diffSize = D;
    m_source.AttachReader(&source);
    m_writer.AttachWriter(&output);
    // No target is read in apply mode, so the target window serves the diff; m_planTarget is
    // therefore the diff's window size.
    m_target.AttachReader(&diff);
    if (!Checkpoint(kCpDecodeStart)) return kDiffAborted;

    diff.Seek(0, SEEK_SET);
    switch (m_header.Read(diff)) {
    case 0: break;
    case 3: return kDiffBadMagic;
    default: return kDiffBadHeader;
    }
    const uint32_t T = m_header.GetTargetSize();
    m_targetSize = T;
    m_applyStats.headerTargetSize = m_header.GetTargetSize64();
    // An empty target needs no buffers and no codes, so this returns before any memory is
    // committed. The progress total becomes 1, not 0, so that Report(1) still reaches the end.
    if (T == 0) {
        if (m_progress) {
            m_progress->total = 1;
            m_progress->OnTotal();
        }
        Checkpoint(kCpBeforeCodes);
        if (!output.SetSize(0)) return kDiffSetOutputSize;
        if (m_progress) m_progress->Report(1);
        Checkpoint(kCpDecodeEnd);
        return kDiffOk;
    }
    if (m_progress) {
        m_progress->total = T;
        m_progress->OnTotal();
    }
    if (!Checkpoint(kCpOutputSizeKnown)) return kDiffAborted;
    // Pre-size the output to its real size: a size limit equal to it holds.
    if (!output.SetSize(T)) return kDiffSetOutputSize;
    m_writer.SetLogicalEnd(0);
    m_writer.ResetWriter();
    m_writer.SetLogicalEnd(0);

    PlanApplyBuffers(S, D, T);
    if (int rc = CommitApplyMemory()) return rc;
    // With the whole source in its window, copies come from memory; otherwise each one reads the
    // source file.
    const bool wholeSource = S > 0 && m_planSource >= S;
    if (wholeSource) {
        if (!Checkpoint(kCpApplyBeforeSourceLoad)) return kDiffAborted;
        // A short load must fail here, since later copies rely on all S bytes being in the window.
        if (!m_source.Load(0) || m_source.ValidBytes() < S) return kDiffSourceLoad;
    }
    if (!Checkpoint(kCpBeforeCodes)) return kDiffAborted;

    // 64 bits wide, so that adding a length near the 4 GiB limit cannot wrap below D.
    uint64_t a = kDiffHeaderSize;
    uint64_t produced = 0;
    int state = 1;
    uint32_t wordLen = 0, gathered = 0;
    DiffCodeWord op;
    while (a < D) {
        if (m_progress) {
            if (m_progress->IsDue(produced)) {
                if (!m_progress->Report(produced)) return kDiffAborted;
            } else {
                m_progress->position = produced;
            }
        }
        const uint8_t* p = m_target.DataAt(static_cast<uint32_t>(a));
        if (!p) return kDiffDiffRead;
        const uint64_t avail = m_target.End() - a;
        if (state == 1) {
            if (*p == kDiffEndByte) {
                // The end byte has to be the last byte: with D = 100 it is accepted at a = 99,
                // while at a = 98 one byte would be left over.
                if (a < uint64_t(D) - 1) return kDiffEndNotLast;
                if (produced != T) return kDiffSizeMismatch;
                if (!m_writer.Flush()) return kDiffSetOutputSize;
                // A buffered output keeps its pre-set size until cut here.
                if (output.GetSize() != T && !output.SetSize(T)) return kDiffSetOutputSize;
                if (m_progress) m_progress->Report(T);
                Checkpoint(kCpDecodeEnd);
                return kDiffOk;
            }
            wordLen = CodeWordLength(*p);
            if (wordLen == 0 || wordLen > kMaxCodeWordLength) return kDiffCodeTooLong;
            gathered = 0;
            state = 2;
            if (avail < wordLen) continue;
        }
        if (state == 2) {
            // A word that lies whole in the window is decoded in place. Otherwise its pieces are
            // joined in m_codeBuffer: a 5-byte word with 2 bytes left in the window gives k = 2,
            // then k = 3 on a later turn.
            if (gathered == 0 && avail >= wordLen) {
                if (!DecodeCodeWord(p, op)) return kDiffBadCode;
                a += wordLen;
            } else {
                uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(avail, wordLen - gathered));
                std::memcpy(m_codeBuffer + gathered, p, k);
                gathered += k;
                a += k;
                if (gathered < wordLen) continue;
                if (!DecodeCodeWord(m_codeBuffer, op)) return kDiffBadCode;
            }
            if (op.kind == 0)
                state = 3;
            else if (op.kind == 1)
                state = 4;
            else
                return kDiffBadKind;
            // Output past the header's size can never end well; stop here
            // instead of filling the disk.
            if (produced + op.length > T) return kDiffSizeMismatch;
            // The copy waits for the next turn, where the window is looked up again at the new a.
            // A source copy thus also needs at least one more diff byte after its word, which the
            // end byte provides.
            continue;
        }
        if (state == 3) {
            uint32_t copied = m_writer.CopyFromWindow(m_target, static_cast<uint32_t>(a), op.length, m_progress);
            // Tested before the short count, because an aborted copy may also be short and would
            // be reported as a damaged diff.
            if (m_progress && m_progress->aborted) return kDiffAborted;
            a += copied;
            produced += copied;
            if (copied < op.length) return kDiffShortAdd;
            state = 1;
            continue;
        }
        // state 4
        if (op.length > 0 && uint64_t(op.offset) + op.length > S) return kDiffShortSource;
        uint32_t copied = wholeSource ? m_writer.CopyFromWindow(m_source, op.offset, op.length, m_progress)
                                      : m_writer.CopyFromFile(source, op.offset, op.length, m_progress);
        if (m_progress && m_progress->aborted) return kDiffAborted;
        produced += copied;
        if (copied < op.length) return kDiffShortSource;
        state = 1;
    }
    // The diff ended without its end byte: the output is not complete.
    if (state == 3 && op.length > 0) return kDiffShortAdd;
    // Also reached when the diff stops inside a code word or right after a source copy's word,
    // whose copy then never runs.
    return kDiffSizeMismatch;
}

// Checks the paths first, then opens the files, decodes and fills m_applyStats. A return before
// DecodeDiff leaves the statistics at their defaults, result included, except that an abort at the
// first checkpoint keeps those of the previous call.
int CDiffEngine::ApplyDiff(const std::string& source, const std::string& output, const std::string& diff) {
    if (!Checkpoint(kCpApplyStart)) return kDiffAborted;
    const uint64_t start = TickMs();
    m_applyStats = DiffApplyStats{};
    // Memory still committed from earlier work counts towards this run's peak.
    m_peakCommitted = m_region.committedSize;
    if (!qv::platform::PathExists(source)) return kDiffSourceMissing;
    if (!qv::platform::PathExists(diff)) return kDiffDiffMissing;
    if (!Checkpoint(kCpApplyPathsExist)) return kDiffAborted;

    // An output naming the source or the diff (also through another spelling
    // or a link) would be emptied before it is read.
    if (qv::platform::IsSameFile(output, source) || qv::platform::IsSameFile(output, diff)) return kDiffTargetOpen;

    CDiffEngineFile src, out, dif;
    if (!src.OpenForSequentialRead(source)) return kDiffSourceOpen;
    // The second limit holds whatever maxFileSize says, because DecodeDiff keeps sizes and
    // positions in 32 bits.
    if (src.GetSize() > m_applyOptions.maxFileSize || src.GetSize() > 0xFFFFFFFFull) return kDiffSourceTooLarge;
    const bool readOnly = src.IsReadOnly();
    if (!qv::platform::UnbufferedFile::MakeWritable(output)) return kDiffTargetOpen;
    if (!out.CreateForUnbufferedWrite(output)) return kDiffTargetOpen;
    if (!dif.OpenForUnbufferedRead(diff)) return kDiffDiffOpen;
    if (dif.GetSize() > m_applyOptions.maxFileSize || dif.GetSize() > 0xFFFFFFFFull) return kDiffDiffTooLarge;
    if (!PrepareRegion(false)) return kDiffReserve;

    const uint64_t t0 = TickMs();
    // The code is kept, not returned at once, so that a failed decode also records its statistics,
    // closes the files and detaches the windows.
    int rc = DecodeDiff(src, out, dif);
    m_applyStats.decodeMilliseconds = Elapsed(t0);
    m_applyStats.totalPhysical = m_total;
    m_applyStats.availablePhysical = m_available;
    m_applyStats.reserveBudget = m_reserveBudget;
    m_applyStats.freeBudget = m_freeBudget;
    m_applyStats.reservedSize = m_region.reservedSize;
    m_applyStats.committedSize = m_peakCommitted;
    m_applyStats.sourceSize = src.GetSize();
    m_applyStats.diffSize = dif.GetSize();
    m_applyStats.targetSize = out.GetSize();
    m_applyStats.diffWindow = m_planTarget;
    m_applyStats.writer = m_planWriter;
    m_applyStats.sourceWindow = m_planSource;
    m_applyStats.result = rc;
    // The output takes over the source's read-only state, set only now that all writing is done.
    if (readOnly) out.SetReadOnly(true);
    src.Close();
    out.Close();
    dif.Close();
    // The file objects are locals while the windows are members, so the windows must let go of
    // them before this returns.
    m_source.DetachReader();
    m_target.DetachReader();
    m_writer.DetachWriter();
    Checkpoint(kCpApplyEnd);
    m_applyStats.totalMilliseconds = Elapsed(start);
    return rc;
}
