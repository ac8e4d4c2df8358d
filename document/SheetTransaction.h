#pragma once
// The two rules every sheet that edits the project follows.
//
// Commit: after OK, one undo snapshot of the document (unless its undo
// buffer is suspended), then the project is marked modified.
//
// Cancel: a sheet that edits lists of objects in place archives them into
// memory before it runs; after Cancel their objects are deleted and read
// back from that archive, so the lists are exactly what they were.

#include "controls/ObjectListAdapter.h"
#include "core/MemFile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CDesignDoc;

// Takes the document's undo snapshot unless snapshots are suspended, then
// marks the document modified. True when a snapshot was taken.
bool CommitSheetChanges(CDesignDoc& doc);

class CSheetCancelSnapshot {
public:
    static constexpr size_t kGrowSize = 32768;
    static constexpr size_t kArchiveBufferSize = 4096;

    // One part of what the sheet edits: how it is written and read back
    // (serialize) and how its current objects are deleted (clear).
    struct Part {
        std::function<void(CArchive&)> serialize;
        std::function<void()> clear;
    };

    // Parts are archived in the order they are added and read back in the
    // same order. The caller keeps the lists.
    void AddList(IObjectList& list);
    void AddPart(std::function<void(CArchive&)> serialize, std::function<void()> clear);

    // Archives every part now. False when the archive could not be
    // written (Restore then does nothing).
    bool Take();
    bool IsTaken() const { return m_taken; }
    // Deletes the parts' current objects and reads them back. False when
    // nothing was taken or the archive did not read back whole.
    bool Restore();
    // The archive bytes (for tests and diagnostics).
    const std::string& GetBytes() const;
    const std::string& GetLastError() const { return m_error; }

private:
    std::vector<Part> m_parts;
    std::unique_ptr<CMemFile> m_file;
    bool m_taken = false;
    std::string m_error;
};
