// The single-entry property sheets' values and checks, the Edit Multiple
// Values dialogs' rules and the file Details texts, without windows.

#include "shell/EditMultipleValues.h"
#include "shell/FileInfo.h"
#include "shell/FileProperties.h"
#include "shell/MultiItemProperties.h"

#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "platform/Services.h"
#include "support/TestSupport.h"
#include "tests/shell/OneVersionDocFixture.h"

#include <gtest/gtest.h>

#include <ctime>

#include <memory>
#include <string>
#include <vector>

namespace {

// Gives a test a document with one version, and the temporary folder tmp when it needs real files
// on disk. Tests that only check values use plain TEST and need neither.
class FileProps : public shelltest::OneVersionDocTest {
protected:
    // The reference is to the entry in the document's version, so a test can set its fields
    // directly and afterwards read what a store wrote there. With reference set, name is a file
    // mask such as *.txt.
    CSetupFileData& Add(const std::string& folder, const std::string& name, bool reference = false) {
        return AddEntry(folder, name, reference);
    }
};

using namespace fileprops;

} // namespace

// ---------------------------------------------------------------- General pages

TEST(FileGeneralPage, ChecksInOrderAndKeepsTheFirstFailure) {
    // The rows show the order by what else is wrong in them. The first has an empty name, an empty
    // folder and a destination ending in a backslash, and expects only the name message; the
    // second gets the folder message, and the third reaches the destination. "C:\" passes although
    // it ends in a backslash, because a drive root is just the three characters needed, while "C:"
    // and an empty destination both get the length message.
    struct Case {
        const char* fileName;
        const char* localFolder;
        const char* installTo;
        const char* message;  // empty: the page may be left
        int field;
    } cases[] = {
        {"", "", "C:\\Temp\\", "The filename cannot be empty.", kFileNameEdit},
        {"a.txt", "", "C:\\Temp\\", "The local folder cannot be empty.", kLocalFolderEdit},
        {"a.txt", "C:\\Src", "C:\\Temp\\", "Destination path cannot end in a slash (\"\\\").", kInstallToEdit},
        {"a.txt", "C:\\Src", "C:", "Destination path must be at least three characters.", kInstallToEdit},
        {"a.txt", "C:\\Src", "", "Destination path must be at least three characters.", kInstallToEdit},
        {"a.txt", "C:\\Src", "C:\\", "", 0},
        {"a.txt", "C:\\Src", "%AppFolder%\\Data", "", 0},
        {"a.txt", "C:\\Src", "%AppFolder%", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fileName) + "|" + c.localFolder + "|" + c.installTo);
        FilePropertyValues v;
        v.FileName = c.fileName;
        v.LocalFolder = c.localFolder;
        v.InstallTo = c.installTo;
        // v is passed to be changed as well as read, since a pass may tidy the local folder in it.
        const PageCheck check = CheckFileGeneralPage(v);
        EXPECT_EQ(check.text, c.message);
        // A pass has an empty text. Caption, icon and field matter only after a failure, so the 0
        // in the passing rows is not compared.
        if (check.ok()) continue;
        EXPECT_EQ(check.caption, "Notice");
        EXPECT_EQ(check.icon, qv::platform::PromptIcon::Warning);
        EXPECT_EQ(check.field, c.field);
        EXPECT_EQ(v.LocalFolder, c.localFolder);  // a failure leaves the values as typed
    }
}

TEST(FileGeneralPage, PassingRemovesTheLocalFolderTrailingBackslashes) {
    // One trailing backslash, three and none must all end as the same folder, so that joining it
    // to the name with a backslash later does not double it.
    for (const char* typed : {"C:\\Src\\", "C:\\Src\\\\\\", "C:\\Src"}) {
        FilePropertyValues v;
        v.FileName = "a.txt";
        v.LocalFolder = typed;
        v.InstallTo = "%AppFolder%";
        ASSERT_TRUE(CheckFileGeneralPage(v).ok());
        EXPECT_EQ(v.LocalFolder, "C:\\Src") << typed;
    }
}

TEST(FolderGeneralPage, ChecksInstallToBeforeTheFolderThenTheMask) {
    // One character over the limit. The table also has a mask of exactly 260, which passes, so
    // both sides of the boundary are held.
    const std::string longMask(261, 'x');
    // The first two rows leave the local folder empty as well and still get the destination
    // message, so the destination is looked at first, the reverse of the file page. The mask comes
    // last, which is why the mask rows have a good folder and destination. An empty mask passes,
    // and so does a list joined by a single "|".
    struct Case {
        std::string localFolder, installTo, mask;
        std::string message;
        const char* caption;
        int field;
    } cases[] = {
        {"", "C:", "", "Destination path must be at least three characters.", "Notice", kInstallToEdit},
        {"", "C:\\Temp\\", "", "Destination path cannot end in a slash (\"\\\").", "Notice", kInstallToEdit},
        {"", "%AppFolder%", "", "Local folder field cannot be empty.", "Notice", kLocalFolderEdit},
        {"C:\\Src", "%AppFolder%", "|*.txt", "File mask cannot begin with a delimiting character (\"|\").",
         "Invalid File Mask", kFileMaskEdit},
        {"C:\\Src", "%AppFolder%", "*.txt|", "File mask cannot end with a delimiting character (\"|\").",
         "Invalid File Mask", kFileMaskEdit},
        {"C:\\Src", "%AppFolder%", "a:b", "File mask contains invalid characters (\"\\/:\"<>\").",
         "Invalid File Mask", kFileMaskEdit},
        {"C:\\Src", "%AppFolder%", "*.txt|" + longMask,
         "File mask too long. (Each file mask cannot be longer than 260 characters.)", "Invalid File Mask",
         kFileMaskEdit},
        {"C:\\Src", "%AppFolder%", std::string(260, 'x'), "", "", 0},
        {"C:\\Src", "%AppFolder%", "", "", "", 0},
        {"C:\\Src", "%AppFolder%\\Data", "*.txt|*.doc", "", "", 0},
    };
    for (const Case& c : cases) {
        // Only the first 20 characters of the mask go into the trace, or the long rows would flood
        // a failure report.
        SCOPED_TRACE(c.localFolder + "|" + c.installTo + "|" + c.mask.substr(0, 20));
        FilePropertyValues v;
        v.folderReference = true;
        v.LocalFolder = c.localFolder;
        v.InstallTo = c.installTo;
        // A folder reference keeps its mask in FileName, so the same struct serves both pages.
        v.FileName = c.mask;
        const PageCheck check = CheckFolderGeneralPage(v);
        EXPECT_EQ(check.text, c.message);
        if (check.ok()) continue;
        EXPECT_EQ(check.caption, c.caption);
        EXPECT_EQ(check.field, c.field);
        EXPECT_EQ(check.icon, qv::platform::PromptIcon::Warning);
    }
    // The trailing backslashes go before the mask is looked at, whatever it
    // says.
    FilePropertyValues v;
    v.LocalFolder = "C:\\Src\\\\";
    v.InstallTo = "%AppFolder%";
    v.FileName = "a|";
    EXPECT_FALSE(CheckFolderGeneralPage(v).ok());
    EXPECT_EQ(v.LocalFolder, "C:\\Src");
    // A code without a text of its own gets a general message, so a caller still has something to
    // show.
    EXPECT_EQ(MaskListMessage(99), "Invalid file mask.");
    EXPECT_EQ(DestinationPathMessage(99), "Invalid path.");
}

// ---------------------------------------------------------------- values in and out

TEST_F(FileProps, FileValuesGoInAndComeBackWithTheDerivedFields) {
    // The mixed-case extension and the two-line notes show what changes on the way and what does
    // not: the name keeps its letter case in both directions, while the derived Ext is lower case
    // after a store.
    CSetupFileData& e = Add("C:\\App", "Readme.TXT");
    e.Key = 1;
    e.ForceInstall = 0;
    e.Dest = "%AppFolder%\\Docs";
    e.OSCond = {1, 2, 3};
    e.BuildConfigs = {"A", "Unknown"};
    e.RTCond = "x == 1";
    e.Notes = "line 1\r\nline 2";
    // The version is passed by name and kept in the values, where browsing for a folder reference
    // can find it without the entry.
    FilePropertyValues v = LoadFileProperties(*doc, "1.0", e);
    EXPECT_FALSE(v.folderReference);
    EXPECT_EQ(v.VersionName, "1.0");
    EXPECT_EQ(v.FileName, "Readme.TXT");
    EXPECT_EQ(v.LocalFolder, "C:\\App");
    EXPECT_EQ(v.InstallTo, "%AppFolder%\\Docs");
    EXPECT_EQ(v.KeyFile, 1);
    // The outer parentheses keep the commas inside the braces from being read as separators of the
    // macro's arguments.
    EXPECT_EQ(v.OSCond, (OSConditionMask{1, 2, 3}));
    EXPECT_EQ(v.BuildConfigs, (ConfigNameSet{"A", "Unknown"}));
    EXPECT_EQ(v.ScriptCondition, "x == 1");
    EXPECT_EQ(v.Notes, "line 1\r\nline 2");
    // Has to be an ASSERT, as front() on an empty vector is undefined.
    ASSERT_FALSE(v.VariableNames.empty());
    EXPECT_EQ(v.VariableNames.front(), "%AppFolder%");

    v.FileName = "Setup.EXE";
    v.LocalFolder = "C:\\Other";
    v.KeyFile = 0;
    v.ForceInstall = 1;
    v.BuildConfigs = {"B"};
    v.OSCond = {7};
    v.ScriptCondition.clear();
    // Storing joins folder and name again and takes the extension from the name: "C:\Other" and
    // "Setup.EXE" give "C:\Other\Setup.EXE" and "exe", without the dot.
    StoreFileProperties(*doc, v, e);
    EXPECT_EQ(e.FullName, "C:\\Other\\Setup.EXE");
    EXPECT_EQ(e.Ext, "exe");
    EXPECT_EQ(e.Key, 0);
    EXPECT_EQ(e.ForceInstall, 1);
    EXPECT_EQ(e.BuildConfigs, (ConfigNameSet{"B"}));
    EXPECT_EQ(e.OSCond, (OSConditionMask{7}));
    // An emptied text is stored as empty and not taken for unchanged. The notes below were not
    // edited and keep their line break.
    EXPECT_EQ(e.RTCond, "");
    EXPECT_EQ(e.Notes, "line 1\r\nline 2");
}

TEST_F(FileProps, TheFileIsReadAgainOnlyWhenItsFullNameChanged) {
    // The two files have 5 and 3 bytes, and the entry starts with 99, which fits neither. The size
    // alone therefore tells whether a store read the disk, and which file it found.
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("new.bin"), "12345"));
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("old.bin"), "123"));
    CSetupFileData& e = Add(tmp.win(), "old.bin");
    e.Size = 99;  // what the last refresh found

    // Only the letter case of the name changed: not read.
    FilePropertyValues v = LoadFileProperties(*doc, "1.0", e);
    v.FileName = "OLD.BIN";
    // False means that no read was due. Full names are compared without regard to letter case, but
    // the new spelling is still stored.
    EXPECT_FALSE(StoreFileProperties(*doc, v, e));
    EXPECT_EQ(e.Size, 99u);
    EXPECT_EQ(e.FileName, "OLD.BIN");

    // Another file: read from disk.
    v.FileName = "new.bin";
    EXPECT_TRUE(StoreFileProperties(*doc, v, e));
    EXPECT_EQ(e.Size, 5u);

    // A name that is nowhere on disk: asked for, the entry keeps its values.
    v.FileName = "gone.bin";
    // The result says that the name changed and a read was due, not that the read worked: it is
    // true here too, with the 5 bytes of new.bin left in place.
    EXPECT_TRUE(StoreFileProperties(*doc, v, e));
    EXPECT_EQ(e.Size, 5u);
    EXPECT_EQ(e.FullName, tmp.win() + "\\gone.bin");
}

TEST_F(FileProps, FolderReferenceValuesStoreAnyMatchModeAsOneAndReadNothing) {
    // A real file of 5 bytes that the reference is pointed at below, so a size still at 0 in the
    // end proves that nothing was read.
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("x.txt"), "12345"));
    CSetupFileData& e = Add("C:\\Refs", "*.txt", true);
    e.Recurse = 0;
    e.Size = 0;
    // A mode other than 0 counts as 1, both when loaded and when stored: 2 and 255 are shown as 1,
    // and storing the untouched values writes that 1 into the entry.
    for (int stored : {0, 1, 2, 255}) {
        e.MatchMode = uint8_t(stored);
        FilePropertyValues v = LoadFileProperties(*doc, "1.0", e);
        EXPECT_TRUE(v.folderReference);
        EXPECT_EQ(v.MatchMode, stored ? 1 : 0) << stored;
        StoreFolderReferenceProperties(v, e);
        EXPECT_EQ(e.MatchMode, stored ? 1 : 0) << stored;
    }
    FilePropertyValues v = LoadFileProperties(*doc, "1.0", e);
    v.LocalFolder = tmp.win();
    v.FileName = "x.txt";
    v.Recurse = 1;
    // An empty set is a value like others and has to replace the stored names.
    v.BuildConfigs.clear();
    // No document is passed, unlike in the store for files. The full name is still rebuilt, here
    // from the folder and the mask.
    StoreFolderReferenceProperties(v, e);
    EXPECT_EQ(e.FullName, tmp.win() + "\\x.txt");
    EXPECT_EQ(e.Recurse, 1);
    EXPECT_TRUE(e.BuildConfigs.empty());
    EXPECT_EQ(e.Size, 0u);
}

TEST_F(FileProps, OddEntriesGoInAndOutUnharmed) {
    CSetupFileData& e = Add("", "");
    e.FullName.clear();
    e.Dest.clear();
    e.Notes = std::string(100000, 'n');
    e.OSCond = OSConditionMask(300, 0xFFFF);
    e.BuildConfigs = {"Nowhere", "All", ""};
    // A version name that the document does not have must not stop the load, as the entry itself
    // is passed in.
    FilePropertyValues v = LoadFileProperties(*doc, "no such version", e);
    EXPECT_FALSE(CheckFileGeneralPage(v).ok());
    // The store does not run the page check that just failed, so a caller has to check first. An
    // empty folder and an empty name are joined as usual, which leaves the single backslash
    // expected below.
    StoreFileProperties(*doc, v, e);
    EXPECT_EQ(e.FullName, "\\");
    EXPECT_EQ(e.OSCond.size(), 300u);
    // Odd config names, even an empty one, are kept; dropping them would change an entry merely by
    // opening its sheet and confirming it.
    EXPECT_EQ(e.BuildConfigs, (ConfigNameSet{"Nowhere", "All", ""}));
    EXPECT_EQ(e.Notes.size(), 100000u);
}

// ---------------------------------------------------------------- Browse and Details

TEST_F(FileProps, BrowseRefusesAFolderThatListsTheNameAlready) {
    Add("C:\\Other", "a.txt");
    // Both entries are called a.txt. This one is the edited one, so moving it to C:\Other would
    // give a path that is already listed.
    CSetupFileData& e = Add("C:\\App", "a.txt");
    FilePropertyValues v = LoadFileProperties(*doc, "1.0", e);

    // The path is built from the picked folder and the name in v, not from the entry, so a name
    // edited but not yet stored counts. A refusal leaves LocalFolder alone.
    const PageCheck refused = BrowseFileFolder(*doc, v, "C:\\Other");
    EXPECT_EQ(refused.text, "A file already exists in the project with the same path:\r\nC:\\Other\\a.txt");
    EXPECT_EQ(refused.caption, "Notice");
    EXPECT_EQ(refused.icon, qv::platform::PromptIcon::Error);
    EXPECT_EQ(v.LocalFolder, "C:\\App");

    // A folder without that name is taken, and asking twice does not make
    // the folder look taken afterwards.
    EXPECT_TRUE(BrowseFileFolder(*doc, v, "C:\\New").ok());
    EXPECT_EQ(v.LocalFolder, "C:\\New");
    EXPECT_TRUE(BrowseFileFolder(*doc, v, "C:\\New").ok());
    // Another name in the listed folder is fine too.
    v.FileName = "b.txt";
    EXPECT_TRUE(BrowseFileFolder(*doc, v, "C:\\Other").ok());
    EXPECT_EQ(v.LocalFolder, "C:\\Other");
    // Still the two entries from the start: asking must not add one.
    EXPECT_EQ(doc->Versions[0]->Files.size(), 2u);
}

TEST_F(FileProps, FolderBrowseDerivesInstallTo) {
    // A folder under a known one becomes its variable plus the rest of the path. System32 also
    // lies under C:\Windows, so the drivers row shows that the closer folder wins:
    // %SystemFolder%\drivers and not %WindowsFolder%\System32\drivers. D:\Elsewhere is under none
    // of them and gets plain %AppFolder%.
    struct Case {
        const char* folder;
        const char* installTo;
    } cases[] = {
        {"C:\\App\\Data\\Sub", "%AppFolder%\\Data\\Sub"},
        {"C:\\App", "%AppFolder%"},
        {"D:\\Elsewhere", "%AppFolder%"},
        {"C:\\Windows\\System32\\drivers", "%SystemFolder%\\drivers"},
        {"C:\\Windows\\Fonts", "%WindowsFolder%\\Fonts"},
    };
    for (const Case& c : cases) {
        // New values for each case, so that no folder or destination is left over from the one
        // before.
        FilePropertyValues v;
        v.VersionName = "1.0";
        BrowseFolderReferenceFolder(*doc, v, c.folder);
        EXPECT_EQ(v.LocalFolder, c.folder);
        EXPECT_EQ(v.InstallTo, c.installTo) << c.folder;
    }
    // The request is only built and handed back, so its kind, title and start folder can be
    // checked with no picker open.
    const auto request = BrowseFolderRequest("C:\\Start");
    EXPECT_EQ(request.kind, qv::platform::PickerKind::Folder);
    EXPECT_EQ(request.title, "Select Folder");
    EXPECT_EQ(request.initialFolder, "C:\\Start");
}

TEST_F(FileProps, DetailsNamesTheFileInTheEditedFolder) {
    FilePropertyValues v;
    v.FileName = "a.txt";
    // No entry is added in this test: the path comes from the edited values alone. Both trailing
    // backslashes go before the name is joined on, and the #WINDIR# below is replaced by the real
    // folder.
    v.LocalFolder = "C:\\Edited\\\\";
    EXPECT_EQ(DetailsPath(*doc, v), "C:\\Edited\\a.txt");
    v.LocalFolder = "#WINDIR#\\Temp";
    EXPECT_EQ(DetailsPath(*doc, v), "C:\\Windows\\Temp\\a.txt");
}

TEST_F(FileProps, BrowseOfSeveralFilesAsksTheListAsItIsAndLeavesNoNameBehind) {
    // This destination is one that could not be derived from the folder, so finding it below means
    // that it was taken over from the entry already in C:\Lib.
    Add("C:\\Lib", "x.dll").Dest = "%AppFolder%\\custom";
    Add("C:\\App", "app.exe");
    CDesignViewModel list(*doc, "1.0");
    list.ReloadList(false);
    list.Select(1, true);
    CMultiItemPropertiesModel editor(list);
    MultiItemRecords r = editor.Collect(false);
    editor.ApplyBrowsedFolder(r, "C:\\Lib");
    EXPECT_EQ(r.InstallTo.Text, "%AppFolder%\\custom");
    // app.exe is not in C:\Lib, and the question did not make it look so.
    std::string dest, rtSource;
    EXPECT_FALSE(list.GetDefaultsForNewFile("C:\\Lib\\app.exe", dest, rtSource));
}

// ---------------------------------------------------------------- Edit Multiple Values

TEST(EditMultipleValues, EachModeRemembersItsTextWithOrWithoutPreview) {
    // Results only switches what ResultsText shows, so the same run of mode changes must give the
    // same remembered texts with either setting.
    for (int results : {0, 1}) {
        SCOPED_TRACE(results);
        CModifyModeText record;
        record.AddValue("a.txt");
        record.AddValue("b.txt");
        CEditMultipleValuesModel m(record);
        m.Results = results;
        EXPECT_EQ(m.Remembered(1), "");  // the values differ

        // ChangeMode takes the new mode and the text now in the edit, puts that text away under
        // the mode being left and returns the one to show. The second call stores "typed" under 1,
        // the third stores ".bak" under 2 and gets "typed" back, and the "x" handed over on
        // leaving 4 is what 4 returns later. Mode 0 hands the text straight back.
        EXPECT_EQ(m.ChangeMode(1, ""), "");
        EXPECT_EQ(m.ChangeMode(2, "typed"), "");  // the change-all text is kept
        EXPECT_EQ(m.ChangeMode(1, ".bak"), "typed");
        // The returned text also goes into the record, so the preview needs no further step: the
        // .bak in the last check of this loop got there this way.
        EXPECT_EQ(m.Record.Text, "typed");
        EXPECT_EQ(m.ChangeMode(2, "typed"), ".bak");
        EXPECT_EQ(m.ChangeMode(4, ".bak"), "");
        EXPECT_EQ(m.ChangeMode(0, "x"), "x");  // no text of its own
        EXPECT_EQ(m.ChangeMode(4, "x"), "x");
        EXPECT_EQ(m.ChangeMode(2, "a"), ".bak");
        EXPECT_EQ(m.Record.Mode, 2);
        EXPECT_EQ(m.ResultsText(), results ? "a.txt.bak\r\nb.txt.bak\r\n" : "a.txt\r\nb.txt\r\n");
    }
    // One common value is the change-all text.
    CModifyModeText one;
    // The two spellings differ in letter case only and count as one value, kept as first added.
    one.AddValue("Readme");
    one.AddValue("README");
    CEditMultipleValuesModel m(one);
    EXPECT_EQ(m.Remembered(1), "Readme");
    EXPECT_EQ(m.ChangeMode(1, ""), "Readme");
}

TEST(EditMultipleValues, ResultsShowTheOriginalsOrThePreview) {
    CModifyModeText record;
    record.AddValue("Anna");
    record.AddValue("Bob");
    CEditMultipleValuesModel m(record);
    m.ChangeMode(4, "");
    // Set after ChangeMode, which puts the text remembered for mode 4 into the record. Without
    // regard to case both ends of Anna match, giving bnnb; with it only the last letter does,
    // giving Annb. Bob has no a and stays.
    m.Record.Text = "a";
    m.Record.Replacement = "b";
    EXPECT_EQ(m.ResultsText(), "bnnb\r\nBob\r\n");
    m.Record.CaseSensitive = 1;
    EXPECT_EQ(m.ResultsText(), "Annb\r\nBob\r\n");
    m.Results = 0;
    EXPECT_EQ(m.ResultsText(), "Anna\r\nBob\r\n");
    // The rows each mode shows.
    EXPECT_EQ(CEditMultipleValuesModel::RowsFor(0).textLabel, "");
    // An empty label means that the mode does not have that row.
    EXPECT_EQ(CEditMultipleValuesModel::RowsFor(3).textLabel, "&Text to prepend:");
    EXPECT_EQ(CEditMultipleValuesModel::RowsFor(3).replaceLabel, "");
    EXPECT_TRUE(CEditMultipleValuesModel::RowsFor(4).caseBox);
    // For numbers mode 4 renumbers, so the row that takes the replacement for texts takes the step
    // size here.
    EXPECT_EQ(CEditMultipleNumbersModel::RowsFor(4).replaceLabel, "&Step size:");
}

TEST(EditMultipleNumbers, RemembersItsTextsAndStartsFromTheSingleValue) {
    // Two equal values count as one, which becomes the text for mode 1. Values that differ leave
    // that text at 1000, as the second record shows.
    CModifyModeNumber one;
    one.AddValue(7);
    one.AddValue(7);
    CEditMultipleNumbersModel m(one);
    EXPECT_EQ(m.Remembered(1), "7");
    EXPECT_EQ(m.Remembered(2), "");
    EXPECT_EQ(m.Remembered(4), "1000");
    // The starting mode keeps no text, so this "1000" is dropped. The "9" of the next call is
    // stored under mode 1 and comes back in the last one.
    EXPECT_EQ(m.ChangeMode(1, "1000"), "7");
    EXPECT_EQ(m.ChangeMode(2, "9"), "");
    EXPECT_EQ(m.ChangeMode(1, "5"), "9");

    CModifyModeNumber two;
    two.AddValue(1);
    two.AddValue(2);
    EXPECT_EQ(CEditMultipleNumbersModel(two).Remembered(1), "1000");
}

TEST(EditMultipleNumbers, ChecksTheTextsForTheMode) {
    const std::string maxMessage = "Maximum value exceeded by operation!\r\nResult(s) of operation must not exceed "
                                   "2147483647.";
    const std::string minMessage = "Minimum value exceeded by operation!\r\nResult(s) of operation must not exceed "
                                   "-2147483648.";
    using namespace editmulti;
    // Two range faults are kept apart. A text that does not fit in 32 bits is refused by itself;
    // one that fits can still push a result out of range: 2147483646 + 1 just fits, 2147483647 + 1
    // does not. Subtracting 10 from -2147483645 gives -2147483655, and renumbering three values
    // from 2147483000 by 500 would end at 2147484000. Mode 0 looks at neither text, so junk
    // passes.
    struct Case {
        int mode;
        std::vector<int32_t> originals;
        std::string value, step;
        std::string message;
        int field;
    } cases[] = {
        {0, {1}, "junk", "junk", "", 0},
        {1, {1}, "12a", "", "Please enter a numeric value.", kTextEdit},
        {1, {1}, "--1", "", "Please enter a numeric value.", kTextEdit},
        {1, {1}, "", "", "", 0},  // empty is 0
        {1, {1}, "+5", "", "", 0},
        {1, {1}, "2147483648", "", "Please enter a value below 2147483647.", kTextEdit},
        {1, {1}, "-2147483649", "", "Please enter a value above -2147483648.", kTextEdit},
        {1, {1}, "99999999999999999999999", "", "Please enter a value below 2147483647.", kTextEdit},
        {1, {1}, "-2147483648", "", "", 0},
        {2, {2147483647}, "1", "", maxMessage, kTextEdit},
        {2, {2147483646, 5}, "1", "", "", 0},
        {2, {-2147483647}, "-2", "", minMessage, kTextEdit},
        {3, {-2147483648}, "1", "", minMessage, kTextEdit},
        {3, {-2147483645, 100}, "10", "", minMessage, kTextEdit},  // the smallest value counts too
        {3, {0}, "-2147483647", "", "", 0},
        {4, {1, 2, 3}, "1000", "x", "Please enter a numeric value.", kReplaceEdit},
        {4, {1, 2, 3}, "1000", "2147483648", "Please enter a value below 2147483647.", kReplaceEdit},
        {4, {1, 2, 3}, "2147483000", "500", maxMessage, kReplaceEdit},
        {4, {1, 2, 3}, "-2147483000", "-500", minMessage, kReplaceEdit},
        {4, {1, 2, 3}, "1000", "500", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.value + " " + c.step);
        CModifyModeNumber record;
        for (int32_t v : c.originals) record.AddValue(v);
        CEditMultipleNumbersModel m(record);
        m.Record.Mode = c.mode;
        // The last argument names the edit changed last. It decides the field when a renumbering
        // leaves the range, which is why those rows expect kReplaceEdit, while adding and
        // subtracting still point to kTextEdit.
        const auto check = m.Validate(c.value, c.step, kReplaceEdit);
        EXPECT_EQ(check.message, c.message);
        if (!check.ok()) {
            EXPECT_EQ(check.field, c.field);
        }
    }
    // The edit that changed last takes the focus when a renumbering leaves
    // the range.
    CModifyModeNumber record;
    record.AddValue(1);
    CEditMultipleNumbersModel m(record);
    m.Record.Mode = 4;
    EXPECT_EQ(m.Validate("2147483647", "1", kTextEdit).field, kTextEdit);
    EXPECT_EQ(m.Validate("2147483647", "1", kReplaceEdit).field, kReplaceEdit);
}

TEST(EditMultipleNumbers, ThePreviewShowsErrorForTextsThatDoNotPass) {
    CModifyModeNumber record;
    // The second 5 is counted but not shown twice: adding 10 gives two rows in rising order, 13
    // and 15, while renumbering gives one row for each value added, 1000, 1500 and 2000.
    for (int32_t v : {5, 3, 5}) record.AddValue(v);
    CEditMultipleNumbersModel m(record);
    m.Record.Mode = 4;
    EXPECT_EQ(m.ResultsText("1000", "500"), "1000\r\n1500\r\n2000\r\n");
    EXPECT_EQ(m.Record.Value, 1000);
    EXPECT_EQ(m.ResultsText("10", "abc"), "Error!\r\n");
    EXPECT_EQ(m.Record.Step, 500);  // a refused text leaves the record
    m.Record.Mode = 2;
    EXPECT_EQ(m.ResultsText("10", ""), "13\r\n15\r\n");
    // The text itself fits in 32 bits, but 5 + 2147483647 does not.
    EXPECT_EQ(m.ResultsText("2147483647", ""), "Error!\r\n");
    m.Results = 0;
    // With the originals shown the texts are not looked at, so junk gives no error.
    EXPECT_EQ(m.ResultsText("junk", ""), "3\r\n5\r\n");
}

// ---------------------------------------------------------------- Details texts

TEST_F(FileProps, DetailsTextsOfAFile) {
    // Long enough to need two thousands separators in the size text.
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("info.dat"), std::string(1234567, 'x')));
    FileInfoTexts t;
    ASSERT_TRUE(ReadFileInfoTexts(tmp.winPath("info.dat"), t));
    EXPECT_EQ(t.name, "info.dat");
    EXPECT_EQ(t.folder, tmp.win());
    EXPECT_EQ(t.size, "1,234,567 bytes");
    EXPECT_EQ(t.attributes, "A");
    // Only checked for being there, as it is the time of the test run.
    EXPECT_FALSE(t.modified.empty());
    EXPECT_EQ(t.fileVersion, "");

    FileInfoTexts untouched;
    // A marker: each refused path must leave the texts as they came in.
    untouched.name = "kept";
    EXPECT_FALSE(ReadFileInfoTexts("", untouched));
    EXPECT_FALSE(ReadFileInfoTexts(tmp.winPath("missing.dat"), untouched));
    EXPECT_FALSE(ReadFileInfoTexts(tmp.win(), untouched));  // a folder
    EXPECT_EQ(untouched.name, "kept");

}

TEST(FileInfoTime, IsWrittenInTheCLocale) {
    {
        // The expected texts hold in one time zone only, so it is fixed here; tzset makes the C
        // library take up the changed TZ.
        qvtest::ScopedEnv tz("TZ", "UTC");
        tzset();
        EXPECT_EQ(FormatFileInfoTime(0), "Thursday, January 01, 1970 - 00:00:00");
        EXPECT_EQ(FormatFileInfoTime(1700000000), "Tuesday, November 14, 2023 - 22:13:20");
    }
    // Runs after the block, when the changed TZ is gone, so that later tests do not go on in UTC.
    tzset();
}
