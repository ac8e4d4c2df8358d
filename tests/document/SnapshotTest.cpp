/*
 * Pins down the document snapshot that undo and redo are built on. A snapshot holds the project's
 * items in a fixed order, followed by a tail with values that the items cannot carry: the
 * privilege level, the compressed size and checksum of each file entry, and its full 64-bit size.
 * One test compares the whole layout byte by byte; others cut or patch those bytes to see how
 * restoring copes with a missing, older, later or damaged part. The rest run the undo history and
 * check what the views and the user are told.
 */
#include "DocumentTestSupport.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "document/DesignDoc.h"

#include "../project/TestContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using doctest::DocumentFolders;
using doctest::RecordingHost;
using qv::platform::PromptIcon;

// Works for any type with a Serialize that takes an archive. Closing comes before reading the
// buffer, so a failed write is reported with the archive's own error text.
template <class T> std::string Store(T& obj) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    obj.Serialize(ar);
    EXPECT_TRUE(ar.Close()) << ar.GetErrorText();
    return f.GetData();
}

std::string Snapshot(CDesignDoc& doc) { return Store(doc); }

// A small project with one thing of each kind the snapshot holds.
void FillProject(CDesignDoc& doc) {
    auto version = std::make_unique<CPatchVersion>();
    version->VersionName = "1.0";
    version->BaseDir = "C:\\v1";
    auto entry = std::make_unique<CSetupFileData>();
    entry->FullName = "C:\\v1\\app.exe";
    entry->FileName = "app.exe";
    entry->Size = 1000;
    entry->CompressedSize = 600;
    entry->CompressedMD5 = "0123456789abcdef0123456789abcdef";
    version->Files.push_back(std::move(entry));
    doc.Versions.push_back(std::move(version));

    doc.DuringScreens.Progresstype = CDuringInstallingScreenData::kMinimal;
    doc.SessionVars.Set("%ProductName%", "Widget", 10);

    CProjectData& p = doc.ProjectData;
    p.Filename = "log.txt";
    p.BackupFolder = "bk";
    p.ProjectTheme = "Theme";
    // These twelve texts are emptied so that the expected bytes further down do not depend on what
    // a new project puts into them.
    for (std::string* s : {&p.ProjFileDesc, &p.ProjFileAuthor, &p.ProjFileCompany, &p.ProjFileCopyright,
                           &p.ProjFileURL, &p.ProjFileEmail, &p.ProjFileNotes, &p.ProjFileCreatedVer,
                           &p.ProjFileSavedVer, &p.ReservedText, &p.BaseFolderArchive, &p.BaseFolderExternal})
        s->clear();
    p.CacheFolder = "C:\\c";
    p.ActionPlugins.clear();
    p.PrimerFiles.clear();
    p.Events.clear();
    p.Events.push_back(std::make_unique<CQXEvent>("On Startup", "", "x"));
    // Zero differs from the default of 2, so a restore that loses the level can be told from one
    // that keeps it.
    p.UserPrivilegeLevel = 0;

    auto script = std::make_unique<CGlobalIncludeLuaFile>();
    script->Filename = "g.lua";
    script->QXReq = 1;
    script->BuildConfigs = {"All"};
    doc.GlobalIncludes.Files.push_back(std::move(script));

    auto english = std::make_unique<CKLNLanguageMap>();
    english->Name = "English";
    english->Primary = 9;
    english->Default = 1;
    english->Secondary = {1};
    doc.ProjectLanguages.push_back(std::move(english));
}

} // namespace

TEST(DocumentSnapshot, ItemsInTheirOrderThenTheTail) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    FillProject(doc);
    // The file entry: its fields in their archive order, defaults but for
    // the names and the size; every target system; the one configuration.
    ArchiveBytes entry;
    entry.D(1).B(0).T("C:\\v1\\app.exe").T("app.exe").T("").T("").T("").T("").T("");
    entry.B(0).B(1).B(0).D(1000).B(0);
    entry.D(0).D(0).D(0);                                  // times
    entry.B(0).D(0).D(0).D(0).D(0).D(0).D(0);              // no version resource
    entry.T("").B(0).D(1000);                              // destination, whole file, install order
    // A count of sixteen words, then the words themselves. The first is 0x8000 and is written
    // here, so the loop starts at 1 and adds the other fifteen.
    entry.W(16).W(0x8000);
    for (int i = 1; i < 16; ++i) entry.W(0xFFFF);
    entry.T("").W(1).T("All");
    entry.T("").D(0).D(0).B(0).D(0).W(0);                  // notes .. no updates
    const std::string entryBytes = entry.str();
    // The default main-window settings; colours hold blue, green, red.
    auto font = [](ArchiveBytes& a, int32_t height, uint32_t weight, uint8_t italic) {
        // Heights are negative and are stored as their 32-bit pattern: -37 becomes 0xFFFFFFDB.
        a.D(1).D(static_cast<uint32_t>(height)).D(weight).B(italic).B(0).B(0).B(0).T("Arial").D(1);
    };
    ArchiveBytes window;
    // With blue in the highest of the three bytes, 0xE3C2B4 is red 0xB4, green 0xC2 and blue 0xE3.
    window.D(1).B(0).D(0).D(1).D(0x808000).D(0xE3C2B4).D(0xB67159).T("").B(0).T("").B(0).B(0);
    window.T("%ProductName%");
    font(window, -37, 700, 1);
    window.D(0xFFFFFF).D(0).D(0).B(1).T("");
    font(window, -18, 700, 1);
    window.D(0xFFFFFF).D(0).D(0).B(1).T("%Copyright%. All rights reserved. %CompanyURL%");
    font(window, -16, 400, 0);
    window.D(0xFFFFFF).D(0).D(0).B(0);
    const std::string windowBytes = window.str();

    ArchiveBytes head;
    // The first two numbers are the format and its sub-version. Restoring accepts 3 and 0; the
    // test of refused formats below varies just these two.
    head.D(3).D(0).T("Quorvane");
    // A list starts with its count as a word. The first object of a class then brings the class
    // name with it, and the object's fields follow.
    head.W(1).NewClass("CPatchVersion").T("1.0").T("C:\\v1").W(1).NewClass("CSetupFileData");
    ArchiveBytes middle;
    middle.W(0);                                                     // before patching
    middle.D(1).D(1).W(0);                                           // while patching
    middle.W(0);                                                     // after patching
    middle.W(1).NewClass("CSessionVar").D(1).T("%ProductName%").T("Widget").D(10);
    middle.D(1).W(0);                                                // build configurations
    // The project settings at their defaults but for the texts set above.
    middle.D(1).B(1).T("log.txt").B(0).B(1).B(0).B(0).B(1).T("bk").B(1).B(0);
    ArchiveBytes settings;
    settings.T("Theme");
    for (int i = 0; i < 12; ++i) settings.T("");
    settings.B(0).B(0).T("C:\\c").D(1).D(180).D(2).D(0);
    settings.W(0).W(0).W(1).NewClass("CQXEvent").D(1).T("").T("On Startup").T("x");
    settings.W(1).NewClass("CGlobalIncludeLuaFile").D(1).D(1).T("g.lua").T("").W(1).T("All");
    // The entry ends with the default flag 1, the primary language 9, and the secondary list as a
    // count of one and a single byte.
    settings.W(1).NewClass("CKLNLanguageMap").D(1).T("English").T("").D(0).D(0).D(1).D(9).W(1).B(1);
    const std::string items = head.str() + entryBytes + middle.str() + windowBytes + settings.str();

    ArchiveBytes tail;
    // The tail is its version 2, the privilege level 0, the number of file entries, and for that
    // one entry the compressed size, the checksum and the full size as two halves, low half first.
    // 1000 therefore reads as 1000 and 0.
    tail.D(2).D(0).D(1).D(600).T("0123456789abcdef0123456789abcdef").D(1000).D(0);

    const std::string bytes = Snapshot(doc);
    // substr throws when its start lies beyond the end, so a snapshot that is too short must stop
    // the test here.
    ASSERT_GE(bytes.size(), items.size());
    EXPECT_EQ(bytes.substr(0, items.size()), items);
    EXPECT_EQ(bytes.substr(items.size()), tail.str());
}

TEST(DocumentSnapshot, UndoBringsBackThePrivilegeLevelAndTheCompressedFields) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    FillProject(doc);
    doc.ResetUndoHistory();
    // AddVersion takes an undo step by itself, while the plain assignment after it needs the
    // explicit Checkpoint. That makes two steps, hence the two Undo calls.
    ASSERT_NE(doc.AddVersion("2.0"), nullptr);
    doc.ProjectData.UserPrivilegeLevel = 1;
    ASSERT_TRUE(doc.Checkpoint());

    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    ASSERT_EQ(doc.Versions.size(), 1u);
    EXPECT_EQ(doc.ProjectData.UserPrivilegeLevel, 0);
    // The reference is taken after the undos because restoring reads the versions anew. It must
    // not be used past the Redo below for the same reason.
    const CSetupFileData& e = *doc.Versions[0]->Files[0];
    EXPECT_EQ(e.CompressedSize, 600u);
    EXPECT_EQ(e.CompressedMD5, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(e.Size, 1000u);
    EXPECT_EQ(doc.SessionVars.GetValue("%ProductName%"), "Widget");
    ASSERT_EQ(doc.ProjectLanguages.size(), 1u);
    EXPECT_EQ(doc.ProjectLanguages[0]->Name, "English");

    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(doc.Versions.size(), 2u);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(doc.ProjectData.UserPrivilegeLevel, 1);
}

TEST(DocumentSnapshot, ASnapshotWithoutTheTailKeepsWhatTheItemsGive) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    FillProject(doc);
    std::string bytes = Snapshot(doc);
    // Tail version, privilege level, entry count and compressed size take 4 bytes each, the
    // checksum takes a length byte and 32 characters, and the full size takes 8: 57 bytes in all.
    // The sum holds for exactly one entry with a checksum of that length.
    const size_t tail = 4 + 4 + 4 + 4 + 1 + 32 + 8;
    CMemFile cut(bytes.substr(0, bytes.size() - tail));
    ASSERT_TRUE(doc.RestoreSnapshot(cut));
    ASSERT_EQ(doc.Versions.size(), 1u);
    // The document had level 0 before, so the 2 shows that a restore starts from defaults instead
    // of keeping old values that the snapshot lacks.
    EXPECT_EQ(doc.ProjectData.UserPrivilegeLevel, 2);  // the default
    EXPECT_EQ(doc.Versions[0]->Files[0]->CompressedSize, 0u);
    EXPECT_EQ(doc.ProjectData.ProjectTheme, "Theme");

    // A tail of a later kind is passed over.
    doc.ProjectData.UserPrivilegeLevel = 0;
    // The restore above dropped these values. They are set again so that the new tail has the same
    // 57 bytes and the offset below still hits its start.
    doc.Versions[0]->Files[0]->CompressedSize = 600;
    doc.Versions[0]->Files[0]->CompressedMD5 = "0123456789abcdef0123456789abcdef";
    bytes = Snapshot(doc);
    // Numbers are stored low byte first, so changing this one byte turns tail version 2 into 3.
    bytes[bytes.size() - tail] = 3;
    CMemFile later(bytes);
    ASSERT_TRUE(doc.RestoreSnapshot(later));
    EXPECT_EQ(doc.ProjectData.UserPrivilegeLevel, 2);
    EXPECT_EQ(doc.Versions[0]->Files[0]->CompressedSize, 0u);
}

TEST(DocumentSnapshot, AFiveGibEntryKeepsItsSizeThroughUndo) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    FillProject(doc);
    // 5368709120 does not fit into 32 bits. In the tail it is split into 0x40000000 and 1.
    const uint64_t fiveGib = 5ull << 30;
    doc.Versions[0]->Files[0]->Size = fiveGib;
    // The reset comes after the large size is set, so that the base entry of the history holds it
    // and Undo has to bring it back from there.
    doc.ResetUndoHistory();
    doc.Versions[0]->Files[0]->Size = 7;
    ASSERT_TRUE(doc.Checkpoint());

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.Versions[0]->Files[0]->Size, fiveGib);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(doc.Versions[0]->Files[0]->Size, 7u);
}

TEST(DocumentSnapshot, AVersionOneTailIsStillRead) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    FillProject(doc);
    doc.Versions[0]->Files[0]->Size = 5ull << 30;
    std::string bytes = Snapshot(doc);
    // The same snapshot as version 1 wrote it: no whole sizes.
    const size_t v2Tail = 4 + 4 + 4 + 4 + 1 + 32 + 8;
    // Dropping the last 8 bytes removes the full size and leaves a tail of 49 bytes. Its version
    // byte is then patched from 2 to 1, or the reader would look for the missing size.
    bytes.resize(bytes.size() - 8);
    bytes[bytes.size() - (v2Tail - 8)] = 1;
    // The document gets values that differ from those in the snapshot, so the checks below can
    // pass only if the old tail was really read.
    doc.ProjectData.UserPrivilegeLevel = 1;
    doc.Versions[0]->Files[0]->CompressedSize = 1;
    CMemFile v1(bytes);
    ASSERT_TRUE(doc.RestoreSnapshot(v1));
    const CSetupFileData& e = *doc.Versions[0]->Files[0];
    EXPECT_EQ(doc.ProjectData.UserPrivilegeLevel, 0);
    EXPECT_EQ(e.CompressedSize, 600u);
    EXPECT_EQ(e.CompressedMD5, "0123456789abcdef0123456789abcdef");
    // The 32-bit size in the item is capped at its maximum. Cutting off the upper half would have
    // given 0x40000000, which looks like a valid size.
    EXPECT_EQ(e.Size, 0xFFFFFFFFu);  // what the item form holds of it
}

TEST(DocumentSnapshot, ThirtyCheckpointsAtDepthTwentyFive) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.ResetUndoHistory();
    EXPECT_EQ(doc.GetUndoCount(), 1u);
    EXPECT_FALSE(doc.CanUndo());
    for (int i = 0; i < 30; ++i) ASSERT_NE(doc.AddVersion("v" + std::to_string(i)), nullptr);
    // The history keeps the current state and 25 earlier ones. Thirty additions on top of the base
    // make 31 states, so the oldest five, with 0 to 4 versions, are gone. Undoing all the way
    // therefore ends at 5 versions.
    EXPECT_EQ(doc.GetUndoCount(), 26u);
    int undone = 0;
    while (doc.Undo()) ++undone;
    EXPECT_EQ(undone, 25);
    EXPECT_EQ(doc.Versions.size(), 5u);
    int redone = 0;
    while (doc.Redo()) ++redone;
    EXPECT_EQ(redone, 25);
    EXPECT_EQ(doc.Versions.size(), 30u);

    // A new history starts from the project as it is.
    doc.ResetUndoHistory();
    EXPECT_EQ(doc.GetUndoCount(), 1u);
    EXPECT_FALSE(doc.CanRedo());
}

TEST(DocumentSnapshot, OtherFormatsAreRefusedAndLeaveTheDocumentEmpty) {
    struct Case {
        uint32_t format, subVersion;
        const char* message;
    };
    const Case cases[] = {
        {2, 0, "This is not a valid Quorvane project file.\nUse the Project Converter to update your project."},
        {4, 0, "This is not a valid Quorvane project file.\nUse the Project Converter to update your project."},
        {3, 1, "Unrecognized project file version."},
    };
    for (const Case& c : cases) {
        DocumentFolders folders(false);
        RecordingHost host;
        CDesignDoc doc;
        doc.SetHost(&host);
        FillProject(doc);
        folders.services.prompts.clear();
        ArchiveBytes b;
        // The bytes go on with a version 9.9 and then break off. As the document ends up empty,
        // the refusal must come before the items are read.
        b.D(c.format).D(c.subVersion).T("Quorvane").W(1).NewClass("CPatchVersion").T("9.9");
        CMemFile file(b.str());
        // A refused format still returns true and empties the document, unlike damaged data, which
        // returns false and keeps the project. The message box is what tells the user.
        EXPECT_TRUE(doc.RestoreSnapshot(file));
        EXPECT_TRUE(doc.Versions.empty());
        EXPECT_TRUE(doc.ProjectLanguages.empty());
        ASSERT_EQ(folders.services.prompts.size(), 1u);
        const auto& prompt = folders.services.prompts[0];
        EXPECT_EQ(prompt.text, c.message);
        EXPECT_EQ(prompt.caption, "Error");
        EXPECT_EQ(prompt.icon, PromptIcon::Error);
        EXPECT_TRUE(prompt.ownedByMainWindow);
        EXPECT_EQ(host.refreshes, (std::vector<std::pair<bool, bool>>{{true, false}}));
        doc.SetHost(nullptr);
    }
}

TEST(DocumentSnapshot, ReadingRebuildsTheViewsAndDamageKeepsTheProject) {
    DocumentFolders folders(false);
    RecordingHost host;
    CDesignDoc doc;
    doc.SetHost(&host);
    FillProject(doc);
    folders.services.prompts.clear();
    const std::string good = Snapshot(doc);
    EXPECT_TRUE(host.refreshes.empty()) << "writing leaves the views alone";

    CMemFile file(good);
    ASSERT_TRUE(doc.RestoreSnapshot(file));
    EXPECT_EQ(host.refreshes, (std::vector<std::pair<bool, bool>>{{true, false}}));
    // Storing the restored document again gives the same bytes, so a chain of undo and redo does
    // not alter the project bit by bit.
    EXPECT_EQ(Snapshot(doc), good);

    // Every cut of the items fails and the project stays as it was.
    for (size_t n : {size_t(0), size_t(6), good.size() / 2, good.size() - 60}) {
        CMemFile cut(good.substr(0, n));
        EXPECT_FALSE(doc.RestoreSnapshot(cut)) << n;
        EXPECT_EQ(Snapshot(doc), good) << n;
    }
    // Damage is reported through the return value alone, with no message box.
    EXPECT_TRUE(folders.services.prompts.empty());
    doc.SetHost(nullptr);
}
