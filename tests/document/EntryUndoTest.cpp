// Undo states after edits of file entries: each state keeps the records of
// the entries an edit did not touch, and undo and redo must still give the
// whole project exactly as it was after each edit, whatever else changed
// in between.

#include "DocumentTestSupport.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;
using doctest::RecordingHost;

std::string Snapshot(CDesignDoc& doc) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    doc.Serialize(ar);
    EXPECT_TRUE(ar.Close()) << ar.GetErrorText();
    return f.GetData();
}

class EntryUndo : public ::testing::Test {
protected:
    EntryUndo() {
        for (const char* name : {"1.0", "2.0", "3.0"}) {
            auto v = std::make_unique<CPatchVersion>();
            v->VersionName = name;
            doc.Versions.push_back(std::move(v));
        }
        for (const char* name : {"1.0", "2.0", "3.0"}) {
            CDesignViewModel model(doc, name);
            for (int i = 0; i < 6; ++i)
                model.AddFileToList(Make(std::string("v") + name + "/f" + std::to_string(i) + ".dll", name), false);
        }
        doc.SetHost(&host);
        doc.ResetUndoHistory();
        folders.services.prompts.clear();
    }
    ~EntryUndo() override { doc.SetHost(nullptr); }

    std::string Make(const std::string& rel, const std::string& bytes) {
        EXPECT_TRUE(qvtest::WriteHostFile(folders.tmp.hostPath(rel), bytes));
        return folders.tmp.winPath(rel);
    }
    // The file list of a version, its rows as the view shows them.
    std::unique_ptr<CDesignViewModel> List(const char* version) {
        auto model = std::make_unique<CDesignViewModel>(doc, version);
        model->ReloadList(false);
        return model;
    }
    CSetupFileData& Entry(const char* version, size_t i) { return *doc.FindVersion(version)->Files.at(i); }

    // The edits in order, each with the undo state it records; states[k] is
    // the whole project right after edit k (states[0] the start).
    void Run(const std::vector<std::pair<const char*, std::function<void()>>>& edits) {
        states.push_back(Snapshot(doc));
        for (const auto& [name, edit] : edits) {
            edit();
            states.push_back(Snapshot(doc));
            ASSERT_TRUE(states.back() != states[states.size() - 2]) << name << " changed nothing";
        }
    }

    // Back to the start one undo at a time, forward again, checking every
    // step against the whole project; each step rebuilds the views once.
    void UndoAndRedoAll() {
        const size_t n = states.size() - 1;
        for (size_t k = n; k > 0; --k) {
            host.refreshes.clear();
            ASSERT_TRUE(doc.Undo()) << "undo to " << k - 1;
            EXPECT_TRUE(Snapshot(doc) == states[k - 1]) << "undo to " << k - 1;
            EXPECT_EQ(host.refreshes, (std::vector<std::pair<bool, bool>>{{true, false}}));
        }
        EXPECT_FALSE(doc.CanUndo());
        for (size_t k = 1; k <= n; ++k) {
            ASSERT_TRUE(doc.Redo()) << "redo to " << k;
            EXPECT_TRUE(Snapshot(doc) == states[k]) << "redo to " << k;
        }
        EXPECT_FALSE(doc.CanRedo());
    }

    DocumentFolders folders{false};
    RecordingHost host;
    CDesignDoc doc;
    std::vector<std::string> states;
};

} // namespace

TEST_F(EntryUndo, MixedEditsUndoAndRedoToTheWholeProjectOfEachStep) {
    Run({
        {"one entry's properties",
         [&] {
             CSetupFileData& e = Entry("1.0", 2);
             e.Dest = "%AppFolder%\\bin";
             e.Notes = "moved";
             e.CompressedSize = 77;
             e.CompressedMD5 = "0123456789abcdef0123456789abcdef";
             e.Size = 5ull << 30;  // beyond the item form's 32 bits
             doc.CheckpointEntries({&e});
         }},
        {"many entries' properties",
         [&] {
             std::vector<const CSetupFileData*> changed;
             for (size_t i : {0, 3, 5}) {
                 CSetupFileData& e = Entry("2.0", i);
                 e.BuildConfigs = {"Beta"};
                 e.ForceInstall = 1;
                 changed.push_back(&e);
             }
             doc.CheckpointEntries(changed);
         }},
        {"something else in the project, whole",
         [&] {
             doc.SessionVars.Set("%ProductName%", "Gadget", 10);
             doc.ProjectData.UserPrivilegeLevel = 2;
             doc.Checkpoint();
         }},
        {"remove of rows",
         [&] {
             auto model = List("1.0");
             for (int row : {1, 2, 4}) model->Select(row, true);
             model->DeleteSelected();
         }},
        {"paste into another version",
         [&] {
             auto from = List("1.0");
             from->SelectAll();
             ASSERT_TRUE(List("3.0")->PasteFromText(from->CopySelectedToText()));
         }},
        {"key files",
         [&] {
             auto model = List("3.0");
             model->Select(0, true);
             model->Select(7, true);
             ASSERT_TRUE(model->SetKeyfile(true));
         }},
        {"entries' files grown, read again without a state, then another entry edited",
         [&] {
             Make("v2.0/f1.dll", "a longer file");
             List("2.0")->RefreshAllItems();
             Make("v1.0/f3.dll", "grown too");
             List("1.0")->RefreshItem(1, true, false);
             ASSERT_EQ(Entry("1.0", 1).Size, 9u);
             CSetupFileData& other = Entry("3.0", 1);
             other.Notes = "after the refresh";
             doc.CheckpointEntries({&other});
             ASSERT_EQ(Entry("2.0", 1).Size, 13u);
         }},
        {"an entry changed while snapshots were suspended, then another edited",
         [&] {
             {
                 CSnapshotSuspender quiet(doc);
                 Entry("2.0", 2).Desc = "changed quietly";
                 doc.Checkpoint();
             }
             CSetupFileData& other = Entry("1.0", 0);
             other.Notes = "after the suspension";
             doc.CheckpointEntries({&other});
         }},
        {"rows moved and one removed, nothing named",
         [&] {
             auto& files = doc.FindVersion("3.0")->Files;
             std::swap(files.front(), files.back());
             files.erase(files.begin() + 2);
             doc.CheckpointEntries({});
         }},
    });
    ASSERT_FALSE(HasFatalFailure());
    UndoAndRedoAll();

    // A new branch after two undos: the edit lands on the state undone to.
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    CSetupFileData& e = Entry("2.0", 4);
    e.Notes = "branch";
    doc.CheckpointEntries({&e});
    EXPECT_FALSE(doc.CanRedo());
    const std::string branch = Snapshot(doc);
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(Snapshot(doc) == states[states.size() - 3]);
    ASSERT_TRUE(doc.Redo());
    EXPECT_TRUE(Snapshot(doc) == branch);
}

TEST_F(EntryUndo, EntriesReadInFromASnapshotAreWrittenWholeAtTheNextEdit) {
    // The project of the start, kept as a snapshot file.
    CMemFile start(Snapshot(doc));
    for (size_t i = 0; i < 6; ++i) Entry("1.0", i).Notes = "later " + std::to_string(i);
    doc.Checkpoint();
    // Reading the file back replaces every entry (new entries may well take
    // the places of the old ones); an edit naming one of them must not take
    // the others' records from before the read.
    ASSERT_TRUE(doc.RestoreSnapshot(start));
    CSetupFileData& e = Entry("3.0", 0);
    e.Notes = "edited";
    doc.CheckpointEntries({&e});
    const std::string edited = Snapshot(doc);
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Redo());
    EXPECT_TRUE(Snapshot(doc) == edited);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Entry("1.0", i).Notes, "") << i;
}

TEST_F(EntryUndo, TheDepthLimitAndNewProjectsStillHold) {
    doc.SetMaxDepth(3);
    for (int i = 0; i < 6; ++i) {
        CSetupFileData& e = Entry("1.0", 0);
        e.InstallOrder = 2000 + i;
        doc.CheckpointEntries({&e});
    }
    EXPECT_EQ(doc.GetUndoCount(), 4u);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(doc.Undo());
    EXPECT_EQ(Entry("1.0", 0).InstallOrder, 2002);

    // A fresh history: the state the project now has is the only one.
    doc.ResetUndoHistory();
    EXPECT_EQ(doc.GetUndoCount(), 1u);
    EXPECT_EQ(doc.GetRedoCount(), 0u);
    const std::string now = Snapshot(doc);
    CSetupFileData& e = Entry("2.0", 5);
    e.Key = 1;
    doc.CheckpointEntries({&e});
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(Snapshot(doc) == now);
}
