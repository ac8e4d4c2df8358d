/*
 * Keeps the undo and redo lists and moves the owner between recorded states. Capturing runs from
 * CaptureState through WriteMemFile into the owner's SerializeSnapshot; restoring runs from
 * LoadState through LoadMemFile, which clears the owner first and then reads through that same
 * SerializeSnapshot. Undo and Redo change the lists only after the load has succeeded, so the head
 * of the undo list keeps matching what the owner shows. The steps report failure by returning
 * false or null and leave the reason in m_lastError.
 */
#include "controls/SnapshotUndoBuffer.h"

#include "controls/WaitCursor.h"

#include <algorithm>
#include <exception>
#include <new>

std::unique_ptr<CMemFile> CSnapshotUndoBuffer::WriteMemFile() {
    std::unique_ptr<CMemFile> file;
    try {
        file = std::make_unique<CMemFile>(static_cast<size_t>(kGrowSize));
    } catch (const std::bad_alloc&) {
        m_lastError = "Out of memory while taking a snapshot.";
        return nullptr;
    }
    // The archive buffers its writes, so it has to be closed before the file is handed out. The
    // catch blocks put their error into the archive, so that the Close check below is the one
    // place where a failed write is reported.
    file->SeekToBegin();
    CArchive ar(*file, CArchive::store, kArchiveBufferSize);
    try {
        SerializeSnapshot(ar);
    } catch (const std::exception& e) {
        ar.SetError(ArchiveError::BadData, std::string("Snapshot could not be written: ") + e.what());
    } catch (...) {
        ar.SetError(ArchiveError::BadData, "Snapshot could not be written.");
    }
    if (!ar.Close()) {
        m_lastError = ar.GetErrorText();
        return nullptr;
    }
    return file;
}

bool CSnapshotUndoBuffer::LoadMemFile(CMemFile& snapshot) {
    try {
        ClearBeforeRestore();
    } catch (...) {
        m_lastError = "The current state could not be cleared.";
        return false;
    }
    // A snapshot may be loaded many times, and writing it or loading it earlier leaves the
    // position behind the data, so each load starts by rewinding.
    if (!snapshot.SeekToBegin()) {
        m_lastError = "Snapshot could not be read.";
        return false;
    }
    CArchive ar(snapshot, CArchive::load, kArchiveBufferSize);
    try {
        SerializeSnapshot(ar);
    } catch (const std::exception& e) {
        ar.SetError(ArchiveError::BadData, std::string("Snapshot could not be read: ") + e.what());
    } catch (...) {
        ar.SetError(ArchiveError::BadData, "Snapshot could not be read.");
    }
    if (!ar.Close()) {
        m_lastError = ar.GetErrorText();
        return false;
    }
    return true;
}

std::unique_ptr<CUndoState> CSnapshotUndoBuffer::CaptureState(bool) {
    std::unique_ptr<CMemFile> file = WriteMemFile();
    if (!file) return nullptr;
    try {
        return std::make_unique<CMemFileUndoState>(std::move(file));
    } catch (const std::bad_alloc&) {
        m_lastError = "Out of memory while taking a snapshot.";
        return nullptr;
    }
}

bool CSnapshotUndoBuffer::LoadState(CUndoState& state) {
    // An owner that overrides CaptureState with its own state type must override LoadState too; a
    // foreign state is turned down here before the owner is cleared.
    auto* file = dynamic_cast<CMemFileUndoState*>(&state);
    if (!file) {
        m_lastError = "Snapshot could not be read.";
        return false;
    }
    return LoadMemFile(file->File());
}

bool CSnapshotUndoBuffer::TakeSnapshot() {
    // Suspension counts as success, and the redo list survives because nothing was recorded.
    if (m_suspendCount > 0) return true;
    std::unique_ptr<CUndoState> state = CaptureState(false);
    if (!state) return false;
    PushState(std::move(state));
    ClearRedo();
    return true;
}

void CSnapshotUndoBuffer::PushSnapshot(std::unique_ptr<CMemFile> snapshot) {
    if (!snapshot) return;
    PushState(std::make_unique<CMemFileUndoState>(std::move(snapshot)));
}

void CSnapshotUndoBuffer::PushState(std::unique_ptr<CUndoState> state) {
    if (!state) return;
    // Trimming comes before the insertion, so the list ends with at most the depth plus one
    // entries: depth 25 gives 26, the current state and 25 earlier ones. Depth 0 leaves just the
    // current state, and CanUndo is then false.
    while (!m_undoList.empty() && m_undoList.size() > static_cast<size_t>(m_maxDepth))
        m_undoList.pop_back();
    m_undoList.push_front(std::move(state));
}

bool CSnapshotUndoBuffer::RestoreState(CUndoState& state) {
    // The state as it is now, to fall back on when the snapshot does not load.
    std::unique_ptr<CUndoState> before = CaptureState(true);
    // Without a copy to return to, the restore stops while the owner is still untouched.
    if (!before) return false;
    if (LoadState(state)) return true;
    // Loading the fallback can overwrite m_lastError, so the reason for the first failure is kept
    // and put back.
    std::string error = m_lastError;
    LoadState(*before);
    m_lastError = error;
    return false;
}

bool CSnapshotUndoBuffer::RestoreSnapshot(CMemFile& snapshot) {
    std::unique_ptr<CUndoState> before = CaptureState(true);
    if (!before) return false;
    if (LoadMemFile(snapshot)) return true;
    std::string error = m_lastError;
    LoadState(*before);
    m_lastError = error;
    return false;
}

bool CSnapshotUndoBuffer::Undo() {
    CWaitCursor wait;
    // The head is the state on screen, so the target is the second entry. After states A, B and C
    // the list reads C, B, A; one undo loads B and moves C to the redo list.
    if (m_undoList.size() < 2) return false;
    if (!RestoreState(**std::next(m_undoList.begin()))) return false;
    m_redoList.splice(m_redoList.begin(), m_undoList, m_undoList.begin());
    return true;
}

bool CSnapshotUndoBuffer::Redo() {
    if (m_redoList.empty()) return false;
    if (!RestoreState(*m_redoList.front())) return false;
    // The state goes back through PushState and not TakeSnapshot, which would empty the rest of
    // the redo list.
    std::unique_ptr<CUndoState> next = std::move(m_redoList.front());
    m_redoList.pop_front();
    PushState(std::move(next));
    return true;
}

void CSnapshotUndoBuffer::ClearRedo() { m_redoList.clear(); }

void CSnapshotUndoBuffer::ClearUndo() { m_undoList.clear(); }

void CSnapshotUndoBuffer::SetMaxDepth(int32_t depth) {
    // The early return for an unchanged depth works on the clamped value, so 5000 on a buffer
    // already at 1000 does nothing.
    depth = std::clamp(depth, 0, kMaxDepthLimit);
    if (depth == m_maxDepth) return;
    while (m_undoList.size() > static_cast<size_t>(depth) + 1) m_undoList.pop_back();
    m_maxDepth = depth;
}
