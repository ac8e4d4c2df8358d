#pragma once
// Undo and redo by whole-state snapshots. The owner derives from
// CSnapshotUndoBuffer, writes and reads its whole editable state in
// SerializeSnapshot and empties it in ClearBeforeRestore; after every change
// it calls TakeSnapshot.
//
// The head of the undo list always stands for the state the owner shows;
// the list holds it and up to the maximum depth of earlier states. A new
// snapshot empties the redo list. Undo is possible with two or more undo
// snapshots, redo with one or more redo snapshots.
//
// A state is by default a memory file of what SerializeSnapshot writes. An
// owner with a state of its own form (one that shares what did not change
// with the state before it) overrides CaptureState and LoadState; the list
// discipline is the same.
//
// Nothing throws. A snapshot that cannot be written is dropped and both
// lists stay as they were. A snapshot that cannot be loaded leaves the owner
// in the state it had before the step and the lists unchanged.

#include "core/Archive.h"
#include "core/MemFile.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

// One recorded state of an owner.
class CUndoState {
public:
    virtual ~CUndoState() = default;
};

// The default state: the owner's archive form in a memory file.
class CMemFileUndoState : public CUndoState {
public:
    explicit CMemFileUndoState(std::unique_ptr<CMemFile> file) : m_file(std::move(file)) {}
    CMemFile& File() { return *m_file; }

private:
    std::unique_ptr<CMemFile> m_file;
};

class CSnapshotUndoBuffer {
public:
    static constexpr int32_t kDefaultMaxDepth = 25;
    static constexpr int32_t kMaxDepthLimit = 1000;
    static constexpr int32_t kGrowSize = 32768;
    static constexpr size_t kArchiveBufferSize = 4096;

    CSnapshotUndoBuffer() = default;
    CSnapshotUndoBuffer(const CSnapshotUndoBuffer&) = delete;
    CSnapshotUndoBuffer& operator=(const CSnapshotUndoBuffer&) = delete;

    // Writes the owner's whole editable state when the archive stores, reads
    // it back when it loads. Errors go into the archive (ar.SetError).
    virtual void SerializeSnapshot(CArchive& ar) = 0;
    // Empties the owner's editable state so that a snapshot can be loaded.
    virtual void ClearBeforeRestore() = 0;
    virtual ~CSnapshotUndoBuffer() = default;

    // Records the current state as the newest snapshot and empties the redo
    // list; does nothing while suspended. False when the state could not be
    // written (nothing changed then).
    bool TakeSnapshot();
    // Puts a snapshot the owner built itself at the head of the undo list
    // (depth limit applies); the redo list is left alone. Null is ignored.
    void PushSnapshot(std::unique_ptr<CMemFile> snapshot);
    void PushState(std::unique_ptr<CUndoState> state);
    // Loads a snapshot into the owner; the snapshot stays where it is. On
    // failure the owner gets back the state it had before the call.
    bool RestoreSnapshot(CMemFile& snapshot);
    bool RestoreState(CUndoState& state);

    // One step back or forward; true when the owner now shows the other
    // state. False when there is nothing to undo or redo, or the snapshot
    // could not be loaded (owner and lists then stay as they were).
    bool Undo();
    bool Redo();

    void ClearRedo();
    // Deletes every undo snapshot (before a whole new state is taken as the
    // baseline with TakeSnapshot).
    void ClearUndo();

    // Depths outside 0..1000 are taken as the nearest end. Lowering the
    // depth drops the oldest undo snapshots beyond it; the redo list is kept.
    void SetMaxDepth(int32_t depth);
    int32_t GetMaxDepth() const { return m_maxDepth; }

    // While suspended (count above 0) no snapshot is taken.
    void SuspendSnapshots() {
        ++m_suspendCount;
        ++m_suspensions;
    }
    void ResumeSnapshots() { if (m_suspendCount > 0) --m_suspendCount; }
    bool IsSnapshotSuspended() const { return m_suspendCount > 0; }
    int32_t GetSuspendCount() const { return m_suspendCount; }

    bool CanUndo() const { return m_undoList.size() >= 2; }
    bool CanRedo() const { return !m_redoList.empty(); }
    size_t GetUndoCount() const { return m_undoList.size(); }
    size_t GetRedoCount() const { return m_redoList.size(); }

    // Why the last snapshot could not be written or loaded.
    const std::string& GetLastSnapshotError() const { return m_lastError; }

protected:
    // The owner's state as it is now; null, with the reason in
    // SetLastSnapshotError, when it cannot be written. The default writes
    // SerializeSnapshot into a memory file. forFallback is set for the copy
    // a restore keeps to fall back on.
    virtual std::unique_ptr<CUndoState> CaptureState(bool forFallback);
    // Empties the owner and loads the state into it; false, with the
    // reason set, when it cannot be read. The default takes memory-file
    // states.
    virtual bool LoadState(CUndoState& state);
    // Counts every suspension: an owner learns whether changes may have gone
    // unrecorded since it took a state.
    uint64_t GetSuspensionCount() const { return m_suspensions; }

    std::unique_ptr<CMemFile> WriteMemFile();
    bool LoadMemFile(CMemFile& snapshot);
    void SetLastSnapshotError(std::string text) { m_lastError = std::move(text); }

private:
    using SnapshotList = std::list<std::unique_ptr<CUndoState>>;

    SnapshotList m_undoList;  // front: the current state
    SnapshotList m_redoList;  // front: what the next redo loads
    int32_t m_maxDepth = kDefaultMaxDepth;
    int32_t m_suspendCount = 0;
    uint64_t m_suspensions = 0;
    std::string m_lastError;
};

// Suspends the snapshots of a buffer for the life of the object.
class CSnapshotSuspender {
public:
    explicit CSnapshotSuspender(CSnapshotUndoBuffer& buffer) : m_buffer(buffer) { m_buffer.SuspendSnapshots(); }
    ~CSnapshotSuspender() { m_buffer.ResumeSnapshots(); }
    CSnapshotSuspender(const CSnapshotSuspender&) = delete;
    CSnapshotSuspender& operator=(const CSnapshotSuspender&) = delete;

private:
    CSnapshotUndoBuffer& m_buffer;
};
