/*
 * Checks how a settings sheet's edits are committed or taken back. A sheet changes the document's
 * lists in place, so a cancel snapshot is taken before the edits and read back on Cancel, while OK
 * goes through the commit, which marks the document modified and adds an undo step. The language
 * sheet run joins both paths and also brings the screens' texts into line with the project's
 * languages. Lists are compared through their archived bytes.
 */
#include "DocumentTestSupport.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "document/DesignDoc.h"
#include "document/LanguagesSheetRun.h"
#include "document/SheetTransaction.h"
#include "screens/KLNScreenBase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using doctest::DocumentFolders;

// Two lists count as equal here when they archive to the same bytes, which covers each stored
// field without comparing them one by one. The archive is closed before the data is taken, so a
// write error fails the test.
std::string StoreList(IObjectList& list) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    list.Serialize(ar);
    EXPECT_TRUE(ar.Close()) << ar.GetErrorText();
    return f.GetData();
}

std::unique_ptr<CPrimerFile> Primer(const std::string& path, ConfigNameSet configs = {"All"}) {
    auto p = std::make_unique<CPrimerFile>();
    p->SourcePath = path;
    p->BuildConfigs = std::move(configs);
    return p;
}

// The secondary list is fixed to 1, which is why the lookups further down ask for a language with
// {1}.
std::unique_ptr<CKLNLanguageMap> Lang(const std::string& name, int32_t primary, int32_t isDefault) {
    auto l = std::make_unique<CKLNLanguageMap>();
    l->Name = name;
    l->Primary = primary;
    l->Secondary = {1};
    l->Default = isDefault;
    return l;
}

} // namespace

TEST(SheetCommit, SnapshotUnlessSuspendedThenModified) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    // The reset records the current state as the first entry of the history. Without that base the
    // Undo below would have nothing to go back to.
    doc.ResetUndoHistory();
    doc.SetModifiedFlag(false);
    const size_t before = doc.GetUndoCount();
    doc.ProjectData.PrimerFiles.push_back(Primer("C:\\a.txt"));
    EXPECT_TRUE(CommitSheetChanges(doc));
    EXPECT_EQ(doc.GetUndoCount(), before + 1);
    EXPECT_TRUE(doc.IsModified());
    // The step undoes as one.
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.ProjectData.PrimerFiles.empty());

    doc.SetModifiedFlag(false);
    const size_t undoCount = doc.GetUndoCount();
    {
        CSnapshotSuspender suspended(doc);
        // False means that no undo step was taken. The document still becomes modified, since
        // suspending snapshots must not hide an edit from the save question.
        EXPECT_FALSE(CommitSheetChanges(doc));
    }
    EXPECT_EQ(doc.GetUndoCount(), undoCount);
    EXPECT_TRUE(doc.IsModified());
}

TEST(SheetCancel, RestoresEveryListByteForByte) {
    CPrimerFileList primers;
    primers.push_back(Primer("C:\\a\\one.ini", {"Debug", "Release"}));
    primers.push_back(Primer("%SrcFolder%\\two.txt"));
    CKLNLanguageMapPtrList languages;
    languages.push_back(Lang("English", 9, 1));
    languages.push_back(Lang("German", 7, 0));
    CObjectListAdapter<CPrimerFile> primerList(primers);
    CObjectListAdapter<CKLNLanguageMap> languageList(languages);
    const std::string primerBytes = StoreList(primerList);
    const std::string languageBytes = StoreList(languageList);

    CSheetCancelSnapshot snapshot;
    // Restore before Take has to report failure and leave the lists alone, as there are no bytes
    // to read.
    EXPECT_FALSE(snapshot.Restore());  // nothing taken yet
    snapshot.AddList(primerList);
    snapshot.AddList(languageList);
    ASSERT_TRUE(snapshot.Take());

    // What a sheet does in place: change, delete, add.
    primers[0]->BuildConfigs = {"All"};
    primers.erase(primers.begin() + 1);
    primers.push_back(Primer("D:\\three.bin"));
    languages.clear();
    languages.push_back(Lang("French", 12, 1));

    ASSERT_TRUE(snapshot.Restore()) << snapshot.GetLastError();
    EXPECT_EQ(StoreList(primerList), primerBytes);
    EXPECT_EQ(StoreList(languageList), languageBytes);
    // A second Cancel of the same run reads the same again.
    primers.clear();
    // Restoring does not use up the snapshot, so it can be repeated after further edits.
    ASSERT_TRUE(snapshot.Restore());
    EXPECT_EQ(StoreList(primerList), primerBytes);
}

TEST(SheetCancel, PartsOfTheirOwnAreReadBackInOrder) {
    std::string name = "before";
    int32_t flag = 7;
    CSheetCancelSnapshot snapshot;
    // One function serves both directions, as the archive decides whether the value is written or
    // read. The second function resets the value. The parts follow each other in one stream, so
    // the text must be read before the number, just as it was written.
    snapshot.AddPart([&](CArchive& ar) { ar.Text(name); }, [&] { name.clear(); });
    snapshot.AddPart([&](CArchive& ar) { ar.Dword(flag); }, [&] { flag = 0; });
    ASSERT_TRUE(snapshot.Take());
    name = "after";
    flag = 9;
    ASSERT_TRUE(snapshot.Restore());
    EXPECT_EQ(name, "before");
    EXPECT_EQ(flag, 7);
}

TEST(LanguagesSheet, CancelPutsTheListBackAndOkSynchronisesTheScreens) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.ProjectLanguages.clear();
    doc.ProjectLanguages.push_back(Lang("English", 9, 1));
    auto screen = CreateScreenByType(100);
    ASSERT_TRUE(screen);
    doc.BeforeScreens.push_back(std::move(screen));
    doc.SyncScreenLanguages();
    // This reference points into the document's own screen, so the later checks rely on neither
    // Cancel nor Ok replacing that object.
    CKLNScreenBase& shown = *doc.BeforeScreens.front();
    ASSERT_NE(shown.MsgStore.FindLanguage(9, {1}), nullptr);

    CObjectListAdapter<CKLNLanguageMap> list(doc.ProjectLanguages);
    const std::string bytes = StoreList(list);
    doc.SetModifiedFlag(false);
    const size_t undoCount = doc.GetUndoCount();
    {
        // The run has to be created before the edits, because it captures the list that Cancel
        // brings back.
        CLanguagesSheetRun run(doc);
        doc.ProjectLanguages.push_back(Lang("German", 7, 0));
        doc.ProjectLanguages.front()->Default = 0;
        ASSERT_TRUE(run.Cancel());
    }
    EXPECT_EQ(StoreList(list), bytes);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetUndoCount(), undoCount);
    EXPECT_EQ(shown.MsgStore.FindLanguage(7, {1}), nullptr);

    {
        CLanguagesSheetRun run(doc);
        doc.ProjectLanguages.push_back(Lang("German", 7, 0));
        run.Ok();
    }
    EXPECT_NE(shown.MsgStore.FindLanguage(7, {1}), nullptr);
    EXPECT_TRUE(doc.IsModified());
    // Adding the language and updating the screens together cost one undo step.
    EXPECT_EQ(doc.GetUndoCount(), undoCount + 1);
}
