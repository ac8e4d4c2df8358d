/*
 * Drives the snapshot undo and redo of CSnapshotUndoBuffer through a small owner, a list of notes
 * that writes its whole state to an archive and reads it back. Tests usually take a baseline
 * snapshot and then one after each change, so the newest undo snapshot is the current state and n
 * changes give n + 1 snapshots. Undo and redo then load a neighbouring snapshot through the
 * owner's serialize method, and the notes are compared as text. Counters in the owner make a
 * chosen number of stores or loads fail, to show that the notes and both lists survive a failure.
 */
#include "controls/SnapshotUndoBuffer.h"
#include "controls/WaitCursor.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

class CUndoNote : public CArchivable {
    DECLARE_SERIAL(CUndoNote)
public:
    CUndoNote() = default;
    CUndoNote(std::string text, int32_t n) : m_text(std::move(text)), m_number(n) {}
    // One body serves storing and loading, so the order of the two calls is the stored layout and
    // must be the same for both.
    void Serialize(CArchive& ar) override {
        ar.Text(m_text);
        ar.Dword(m_number);
    }
    std::string m_text;
    int32_t m_number = 0;
};

IMPLEMENT_SERIAL(CUndoNote, CArchivable, 1)

// A list of notes whose whole state is snapshotted.
class NoteList : public CSnapshotUndoBuffer {
public:
    // Stores the note count followed by the notes. Loading appends to the list, so it relies on
    // ClearBeforeRestore having emptied it.
    void SerializeSnapshot(CArchive& ar) override {
        if (ar.IsStoring()) {
            // Refuses before anything is written, and counts down so that later stores work again.
            if (failStores > 0) {
                --failStores;
                ar.SetError(ArchiveError::WriteFailed, "store refused");
                return;
            }
            ar.WriteDword(static_cast<uint32_t>(notes.size()));
            for (const auto& n : notes) ar.WriteOwnedObject(n.get());
            return;
        }
        uint32_t count = ar.ReadDword();
        // The archive state is tested on each round, so a count larger than the data ends at the
        // first failed read.
        for (uint32_t i = 0; i < count && ar.IsOk(); ++i) {
            auto note = ar.ReadOwnedObject<CUndoNote>();
            // A null note is left out because State dereferences every element.
            if (note) notes.push_back(std::move(note));
            // Testing for the first note makes one load use up one failure. A snapshot without
            // notes skips the loop and cannot be made to fail this way.
            if (failLoads > 0 && i == 0) {  // half-loaded, then the archive fails
                --failLoads;
                ar.SetError(ArchiveError::BadData, "load refused");
            }
        }
    }
    void ClearBeforeRestore() override { notes.clear(); }

    void Add(const std::string& text) {
        // The number is the list size before the insert, so it equals the note's position: the
        // first note gets 0. Nothing is recorded until TakeSnapshot runs.
        notes.push_back(std::make_unique<CUndoNote>(text, static_cast<int32_t>(notes.size())));
    }
    // Makes a change and records it.
    void Change(const std::string& text) {
        Add(text);
        // A failing ASSERT_TRUE returns from this method alone; the calling test goes on.
        ASSERT_TRUE(TakeSnapshot());
    }
    std::string State() const {
        std::string s;
        for (const auto& n : notes) s += n->m_text + ":" + std::to_string(n->m_number) + ";";
        return s;
    }

    std::vector<std::unique_ptr<CUndoNote>> notes;
    int failLoads = 0;
    int failStores = 0;
};

// Baseline plus `changes` recorded changes named c1, c2, ...
void Build(NoteList& list, int changes) {
    // Without this first snapshot there would be no state to go back to before c1. Two changes
    // therefore give three snapshots.
    ASSERT_TRUE(list.TakeSnapshot());
    for (int i = 1; i <= changes; ++i) list.Change("c" + std::to_string(i));
}

TEST(SnapshotUndoBuffer, UndoAndRedoWalkThroughTheSnapshots) {
    NoteList list;
    list.Add("base");
    Build(list, 2);
    const std::string s2 = list.State();
    EXPECT_EQ(list.GetUndoCount(), 3u);

    // The snapshots are base, c1 and c2. Undo moves the newest to the redo list and loads the one
    // before it.
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(list.State(), "base:0;c1:1;");
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(list.State(), "base:0;");
    EXPECT_FALSE(list.CanUndo());
    EXPECT_FALSE(list.Undo());  // the baseline is as far as it goes
    EXPECT_EQ(list.State(), "base:0;");

    ASSERT_TRUE(list.Redo());
    ASSERT_TRUE(list.Redo());
    EXPECT_EQ(list.State(), s2);
    EXPECT_EQ(list.GetUndoCount(), 3u);
    EXPECT_FALSE(list.CanRedo());
    EXPECT_FALSE(list.Redo());
    EXPECT_EQ(list.State(), s2);
}

TEST(SnapshotUndoBuffer, DefaultDepthKeepsTwentyFiveSteps) {
    NoteList list;
    EXPECT_EQ(list.GetMaxDepth(), 25);
    Build(list, 30);
    // 31 snapshots were taken and 26 stay: the current state plus 25 steps. The baseline and c1 to
    // c4 were dropped, so 25 undos end at c5 with five notes.
    EXPECT_EQ(list.GetUndoCount(), 26u);
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(list.Undo()) << i;
    EXPECT_FALSE(list.Undo());
    EXPECT_EQ(list.notes.size(), 5u);
    EXPECT_EQ(list.notes.back()->m_text, "c5");
}

TEST(SnapshotUndoBuffer, NewChangeAfterUndoEmptiesRedo) {
    NoteList list;
    Build(list, 3);
    ASSERT_TRUE(list.Undo());
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(list.GetRedoCount(), 2u);
    // After two undos the list holds c1 alone, so the new note gets number 1, and recording it
    // discards c2 and c3 from redo.
    list.Change("branch");
    EXPECT_EQ(list.GetRedoCount(), 0u);
    EXPECT_FALSE(list.Redo());
    EXPECT_EQ(list.State(), "c1:0;branch:1;");
}

TEST(SnapshotUndoBuffer, SuspendedSnapshotsLeaveBothLists) {
    NoteList list;
    Build(list, 2);
    ASSERT_TRUE(list.Undo());
    {
        CSnapshotSuspender outer(list);
        CSnapshotSuspender inner(list);
        EXPECT_EQ(list.GetSuspendCount(), 2);
        list.Add("x");
        // A suspended call still reports success but records nothing, so callers need not test for
        // suspension.
        EXPECT_TRUE(list.TakeSnapshot());
        list.ResumeSnapshots();  // still suspended by one
        list.Add("y");
        EXPECT_TRUE(list.TakeSnapshot());
        EXPECT_EQ(list.GetUndoCount(), 2u);
        EXPECT_EQ(list.GetRedoCount(), 1u);
        // Makes up for the manual resume above, so that the two suspenders bring the count from 2
        // to exactly 0 when they go.
        list.SuspendSnapshots();
    }
    EXPECT_FALSE(list.IsSnapshotSuspended());
    list.ResumeSnapshots();  // never below 0
    EXPECT_EQ(list.GetSuspendCount(), 0);
    // The first snapshot after the suspension takes in both x and y as one step and empties redo.
    EXPECT_TRUE(list.TakeSnapshot());
    EXPECT_EQ(list.GetUndoCount(), 3u);
    EXPECT_EQ(list.GetRedoCount(), 0u);
}

TEST(SnapshotUndoBuffer, RedoOnAFullUndoListDropsTheOldest) {
    NoteList list;
    Build(list, 3);  // snapshots: base, c1, c2, c3
    ASSERT_TRUE(list.Undo());
    list.SetMaxDepth(2);  // three undo snapshots fit: none dropped
    EXPECT_EQ(list.GetUndoCount(), 3u);
    EXPECT_EQ(list.GetRedoCount(), 1u);
    // Redo would make four snapshots where depth 2 allows three, so base is dropped and c1, c2 and
    // c3 remain.
    ASSERT_TRUE(list.Redo());
    EXPECT_EQ(list.GetUndoCount(), 3u);  // the baseline went
    ASSERT_TRUE(list.Undo());
    ASSERT_TRUE(list.Undo());
    EXPECT_FALSE(list.Undo());
    EXPECT_EQ(list.State(), "c1:0;");
}

TEST(SnapshotUndoBuffer, PushSnapshotKeepsRedo) {
    NoteList list;
    Build(list, 2);
    ASSERT_TRUE(list.Undo());
    auto own = std::make_unique<CMemFile>();
    {
        CArchive ar(*own, CArchive::store);
        // Follows the layout of SerializeSnapshot, a count and then the notes, because the list
        // will load this file itself.
        ar.WriteDword(1);
        CUndoNote note("pushed", 7);
        ar.WriteOwnedObject(&note);
        ASSERT_TRUE(ar.Close());
    }
    list.PushSnapshot(std::move(own));
    // A null file is ignored: the count below is two snapshots plus the one pushed.
    list.PushSnapshot(nullptr);
    EXPECT_EQ(list.GetUndoCount(), 3u);
    EXPECT_EQ(list.GetRedoCount(), 1u);
    // The undo puts the pushed snapshot ahead of the kept c2, so the next redo loads it first.
    ASSERT_TRUE(list.Undo());  // back to what was current before the push
    EXPECT_EQ(list.State(), "c1:0;");
    ASSERT_TRUE(list.Redo());
    EXPECT_EQ(list.State(), "pushed:7;");
}

TEST(SnapshotUndoBuffer, DepthChangesAndClamping) {
    // The expected undo count is the smaller of changes + 1 and clamped depth + 1. For 25 changes
    // at depth 10 that is the smaller of 26 and 11.
    struct Case {
        int changes;
        int32_t depth;
        int32_t wantDepth;
        size_t wantUndo;
    } cases[] = {
        {5, 10, 10, 6},           // lowering with 6 snapshots removes none
        {25, 10, 10, 11},         // with 26 it leaves 11
        {25, 40, 40, 26},         // raising removes none
        {3, -5, 0, 1},            // a negative depth keeps the current state only
        {3, INT_MIN, 0, 1},
        {3, 1000000, 1000, 4},    // absurd depths stop at 1000
    };
    for (const Case& c : cases) {
        NoteList list;
        Build(list, c.changes);
        const std::string now = list.State();
        list.SetMaxDepth(c.depth);
        EXPECT_EQ(list.GetMaxDepth(), c.wantDepth) << c.depth;
        EXPECT_EQ(list.GetUndoCount(), c.wantUndo) << c.depth;
        EXPECT_EQ(list.State(), now);
        if (c.wantUndo > 1) {
            for (size_t i = 1; i < c.wantUndo; ++i) ASSERT_TRUE(list.Undo());
            EXPECT_FALSE(list.Undo());
            // The oldest snapshot left holds one note for each change dropped below it: 25 + 1 -
            // 11 = 15.
            EXPECT_EQ(list.notes.size(), static_cast<size_t>(c.changes) + 1 - c.wantUndo);
        }
    }
    // Depth 0 still records the current state, and offers no undo.
    NoteList list;
    list.SetMaxDepth(-1);
    Build(list, 4);
    EXPECT_EQ(list.GetUndoCount(), 1u);
    EXPECT_FALSE(list.Undo());
    EXPECT_EQ(list.notes.size(), 4u);
}

TEST(SnapshotUndoBuffer, FailedUndoOrRedoKeepsTheOwnerAndTheLists) {
    NoteList list;
    Build(list, 3);
    ASSERT_TRUE(list.Undo());
    const std::string shown = list.State();

    // A single failure hits the load of the target snapshot, so the earlier notes can still be put
    // back.
    list.failLoads = 1;
    EXPECT_FALSE(list.Undo());
    EXPECT_EQ(list.failLoads, 0);  // the load did run and fail half-way
    EXPECT_EQ(list.State(), shown);
    EXPECT_EQ(list.GetUndoCount(), 3u);
    EXPECT_EQ(list.GetRedoCount(), 1u);
    EXPECT_EQ(list.GetLastSnapshotError(), "load refused");

    list.failLoads = 1;
    EXPECT_FALSE(list.Redo());
    EXPECT_EQ(list.State(), shown);
    EXPECT_EQ(list.GetUndoCount(), 3u);
    EXPECT_EQ(list.GetRedoCount(), 1u);

    // Once loading works again both steps go through.
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(list.State(), "c1:0;");
    ASSERT_TRUE(list.Redo());
    ASSERT_TRUE(list.Redo());
    EXPECT_EQ(list.State(), "c1:0;c2:1;c3:2;");
}

TEST(SnapshotUndoBuffer, HostileSnapshotLeavesTheOwnerAsItWas) {
    NoteList list;
    Build(list, 2);
    const std::string shown = list.State();
    // A count far beyond the bytes that follow, then half an object tag.
    CMemFile bad(std::string("\xff\xff\xff\x7f\xff", 5));
    // The load loop would run 2147483647 times by that count, but reading the first note runs out
    // of bytes and ends it.
    EXPECT_FALSE(list.RestoreSnapshot(bad));
    EXPECT_EQ(list.State(), shown);
    EXPECT_FALSE(list.GetLastSnapshotError().empty());
}

TEST(SnapshotUndoBuffer, FailedSnapshotChangesNothing) {
    NoteList list;
    Build(list, 2);
    ASSERT_TRUE(list.Undo());
    list.Add("unsaved");
    list.failStores = 1;
    EXPECT_FALSE(list.TakeSnapshot());
    EXPECT_EQ(list.GetUndoCount(), 2u);
    EXPECT_EQ(list.GetRedoCount(), 1u);
    EXPECT_EQ(list.GetLastSnapshotError(), "store refused");

    // Without a copy of the present state a restore is not attempted.
    list.failStores = 1;
    EXPECT_FALSE(list.Undo());
    // The unrecorded note is still there, since a load would have replaced it.
    EXPECT_EQ(list.State(), "c1:0;unsaved:1;");
}

TEST(SnapshotUndoBuffer, UndoShowsTheWaitCursor) {
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope(&services);
    NoteList list;
    Build(list, 1);
    list.Undo();
    list.Redo();
    // One on-off pair for two calls: the redo adds no pair of its own.
    EXPECT_EQ(services.waitCursor, (std::vector<bool>{true, false}));

    // Nested waits show the cursor once, until the outer one ends.
    {
        CWaitCursor outer;
        list.Undo();
        // The outer wait added the third entry; the undo inside it added none.
        EXPECT_EQ(services.waitCursor.size(), 3u);
    }
    EXPECT_EQ(services.waitCursor, (std::vector<bool>{true, false, true, false}));
}

} // namespace
