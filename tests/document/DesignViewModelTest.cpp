// The file list of one version without its window: adding by file, folder,
// tree, reference and drop, deleting, key files, the clipboard text.

#include "DocumentTestSupport.h"

#include "controls/ListHelpers.h"
#include "core/SettingsStore.h"
#include "document/DesignViewModel.h"
#include "platform/WinPath.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;
using qv::platform::kIdCancel;
using qv::platform::kIdNo;
using qv::platform::kIdYes;

// Gives each test a document with the versions "1.0" and "2.0", an empty program folder and one
// starting undo entry. A test makes real files below the temporary folder, works on a version
// through a view model and then compares the version's entries.
class FileList : public ::testing::Test {
protected:
    FileList() {
        for (const char* name : {"1.0", "2.0"}) {
            auto v = std::make_unique<CPatchVersion>();
            v->VersionName = name;
            doc.Versions.push_back(std::move(v));
        }
        // Called once both versions are in place, so they belong to the starting entry and a
        // single change later makes the count 2.
        doc.ResetUndoHistory();
        folders.services.prompts.clear();  // the empty program folder's notices
    }

    // A file below the temporary folder; its Windows path.
    std::string Make(const std::string& rel, const std::string& bytes = "x") {
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. If the
        // write fails, the path is still returned and the test goes on.
        EXPECT_TRUE(qvtest::WriteHostFile(folders.tmp.hostPath(rel), bytes));
        return folders.tmp.winPath(rel);
    }
    std::string Win(const std::string& rel) const { return folders.tmp.winPath(rel); }
    // The result is dereferenced unchecked, so the name must be that of an existing version.
    CPatchVersion& Version(const char* name) { return *doc.FindVersion(name); }

    // FileName and Dest of every entry, in list order.
    static std::vector<std::string> Listing(const CPatchVersion& v) {
        // Each entry is dereferenced, so the version must hold no null entries when this is used.
        std::vector<std::string> out;
        for (const auto& e : v.Files) out.push_back(e->FileName + " -> " + e->Dest);
        return out;
    }

    // Declared before the document, so the folders are there when its constructor reads them and
    // still there when its destructor saves the preferences.
    DocumentFolders folders{false};
    CDesignDoc doc;
};

// A small tree: two files, a subfolder with a deeper one, a dot folder and a
// dot file.
void MakeTree(FileList* t, const std::function<std::string(const std::string&)>& make) {
    (void)t;
    // Made before A.txt but expected after it, so the listing cannot simply follow the order of
    // creation.
    make("tree/b.txt");
    make("tree/A.txt");
    make("tree/.hidden");
    make("tree/sub/c.txt");
    make("tree/sub/deeper/d.txt");
    // A dot folder is skipped with its content, while the dot file above is listed like other
    // files.
    make("tree/.git/config");
}

} // namespace

TEST_F(FileList, AddingATreeInEachModeIntoAnEmptyVersion) {
    // Make is a protected member of the fixture, so the free function gets it wrapped in a lambda.
    auto make = [this](const std::string& rel) { return Make(rel); };
    MakeTree(this, make);
    struct Case {
        // Mode 1 takes the files directly in the folder; mode 2 also walks its subfolders and
        // repeats their path below %AppFolder%.
        int mode;
        std::vector<std::string> listing;
    } cases[] = {
        {1, {".hidden -> %AppFolder%", "A.txt -> %AppFolder%", "b.txt -> %AppFolder%"}},
        {2,
         {".hidden -> %AppFolder%", "A.txt -> %AppFolder%", "b.txt -> %AppFolder%", "c.txt -> %AppFolder%\\sub",
          "d.txt -> %AppFolder%\\sub\\deeper"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Both are emptied, because a version that has entries keeps its base folder and mode 2
        // has to start like mode 1.
        Version("1.0").Files.clear();
        Version("1.0").BaseDir.clear();
        CDesignViewModel model(doc, "1.0");
        // The last part of the path is no file on disk. It marks a choice of the whole folder, and
        // the part before it is what gets added.
        model.AddFilesFromDialog(c.mode, {Win("tree") + "\\All Files in Tree"});
        EXPECT_EQ(Listing(Version("1.0")), c.listing);
        EXPECT_EQ(Version("1.0").BaseDir, Win("tree"));
        for (const auto& e : Version("1.0").Files) {
            EXPECT_EQ(e->RTSource, "Archive");
            // Source is the folder without a closing backslash; the three fields must stay in
            // step.
            EXPECT_EQ(e->FullName, e->Source + "\\" + e->FileName);
            EXPECT_EQ(e->Missing, 0u);
        }
        // Added into an empty version: nothing selected.
        EXPECT_EQ(model.GetSelectedCount(), 0);
        EXPECT_TRUE(doc.IsModified());
        // The folder is remembered in the profile as the last one files were added from.
        EXPECT_EQ(GetSettingsStore().GetProfileString("Preferences", "LastFileAddDir", ""), Win("tree"));
    }
}

TEST_F(FileList, ATreeBesideAnotherBaseFolderKeepsThatBaseAndSelectsWhatItAdds) {
    const std::string first = Make("base/one.txt");
    Make("other/two.txt");
    Make("other/sub/three.txt");
    CDesignViewModel model(doc, "1.0");
    // Mode 0 takes the picked files as they are, and the first one's folder becomes the base of
    // the empty version.
    model.AddFilesFromDialog(0, {first});
    ASSERT_EQ(Version("1.0").BaseDir, Win("base"));

    model.AddFilesFromDialog(2, {Win("other") + "\\All Files in Tree"});
    // Destinations are worked out from the folder being added, not from the version's base:
    // two.txt lands directly in %AppFolder% although it lies outside the base folder.
    EXPECT_EQ(Listing(Version("1.0")), (std::vector<std::string>{"one.txt -> %AppFolder%", "two.txt -> %AppFolder%",
                                                                 "three.txt -> %AppFolder%\\sub"}));
    EXPECT_EQ(Version("1.0").BaseDir, Win("base"));
    // The version already had an entry, so the new rows 1 and 2 are selected and row 0 is not.
    EXPECT_EQ(model.GetSelectedRows(), (std::vector<int>{1, 2}));
}

TEST_F(FileList, OneFileAddedTwiceAlsoInAnotherCaseIsListedOnce) {
    const std::string path = Make("app/Setup.exe");
    CDesignViewModel model(doc, "1.0");
    model.AddFilesFromDialog(0, {path, path});
    std::string upper = path;
    // "Setup.exe" has nine characters, so just the file name changes case and the folder part
    // stays as it was.
    upper.replace(upper.size() - 9, 9, "SETUP.EXE");
    model.AddFilesFromDialog(0, {upper});
    EXPECT_EQ(Version("1.0").Files.size(), 1u);
    // Here a repeated file is passed over without a word; dropping it a second time is reported
    // instead.
    EXPECT_TRUE(folders.services.prompts.empty());
    // A null return is how the caller learns that nothing was added.
    EXPECT_EQ(model.AddFileToList(Win("app/missing.exe"), false), nullptr);
}

TEST_F(FileList, ALinkBackUpTheTreeAndAnOverLongPathAreNotWalked) {
    Make("loop/top.txt");
    Make("loop/sub/inner.txt");
    // The link leads from loop/sub back to loop. Following it would list top.txt again below
    // sub\back, and once more on each further round.
    ASSERT_EQ(symlink("..", folders.tmp.hostPath("loop/sub/back").c_str()), 0);
    // A folder whose path passes 255 characters.
    const std::string longName(std::max<int>(10, 256 - static_cast<int>(Win("loop").size())), 'n');
    Make("loop/" + longName + "/far.txt");
    // A name no Windows path can hold is left out with a warning.
    Make("loop/sub/bad:name.txt");

    CDesignViewModel model(doc, "1.0");
    model.AddFilesFromDialog(2, {Win("loop") + "\\All Files in Tree"});
    EXPECT_EQ(Listing(Version("1.0")),
              (std::vector<std::string>{"top.txt -> %AppFolder%", "inner.txt -> %AppFolder%\\sub"}));
    // A name left out goes to the warnings and not to a prompt, so nobody has to answer a message
    // in the middle of a walk.
    EXPECT_FALSE(folders.services.warnings.empty());
    EXPECT_TRUE(folders.services.prompts.empty());
}

TEST_F(FileList, AFolderThatCannotBeListedIsReportedAndTheWalkGoesOn) {
    const std::string file = Make("here/a.txt");
    CDesignViewModel model(doc, "1.0");
    // The folder does not exist. The report shows its path as the text, and the same model can
    // still add the next folder.
    model.AddFolderFiles(Win("gone") + "\\", false, true, false);
    ASSERT_EQ(folders.services.prompts.size(), 1u);
    EXPECT_EQ(folders.services.prompts[0].text, Win("gone") + "\\");
    EXPECT_EQ(folders.services.prompts[0].caption, "Could not set cur dir");
    model.AddFolderFiles(Win("here") + "\\", false, false, false);
    EXPECT_EQ(Version("1.0").Files.size(), 1u);
}

TEST_F(FileList, SettingsComeFromThePreviousVersionUnderBothOrders) {
    const std::string oldPath = Make("old/app.exe"), newPath = Make("new/app.exe");
    // Swaps the roles of the two versions: with order 0 the list runs from the oldest, so 1.0
    // comes before 2.0; with order 1 it is the reverse.
    for (int order : {0, 1}) {
        SCOPED_TRACE(order);
        doc.Preferences.VersionOrder = order;
        // The older version: 1.0 when the list runs oldest first, else 2.0.
        const char* older = order ? "2.0" : "1.0";
        const char* newer = order ? "1.0" : "2.0";
        // Both lists are emptied, or the entries of the first round would be found again in the
        // second.
        for (const char* v : {"1.0", "2.0"}) Version(v).Files.clear();
        CDesignViewModel oldModel(doc, older);
        CSetupFileData* previous = oldModel.AddFileToList(oldPath, false);
        ASSERT_NE(previous, nullptr);
        // Changed after the file was added, so neither value can come from the defaults of a new
        // entry.
        previous->Key = 1;
        previous->Notes = "keep me";
        CDesignViewModel newModel(doc, newer);
        CSetupFileData* added = newModel.AddFileToList(newPath, false);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->Key, 1);
        EXPECT_EQ(added->Notes, "keep me");
        // Key and Notes are inherited, but the path fields must keep pointing at the file just
        // added and not at the older version's file.
        EXPECT_EQ(added->FullName, newPath);
        EXPECT_EQ(added->Source, Win("new"));
    }
}

TEST_F(FileList, EachAddedFileFindsThePreviousEntryOfItsNameAndDestination) {
    // The older version lists app.exe three times: for another destination,
    // then twice for the application folder (the first of those counts), and
    // README.TXT in another case.
    auto entry = [](const char* name, const char* dest, const char* notes, const char* rtSource) {
        auto e = std::make_unique<CSetupFileData>();
        e->FileName = name;
        e->Dest = dest;
        e->Notes = notes;
        e->RTSource = rtSource;
        return e;
    };
    Version("1.0").Files.push_back(entry("app.exe", "%AppFolder%\\bin", "other folder", "Archive"));
    Version("1.0").Files.push_back(entry("APP.EXE", "%APPFOLDER%", "first", "Archive"));
    Version("1.0").Files.push_back(entry("app.exe", "%AppFolder%", "second", "Archive"));
    Version("1.0").Files.push_back(entry("README.TXT", "%AppFolder%", "readme", "Archive"));
    Make("pick/app.exe");
    Make("pick/readme.txt");
    Make("pick/new.dll");
    // Picking files one by one and adding their folder must find the same older entries.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Version("2.0").Files.clear();
        CDesignViewModel model(doc, "2.0");
        if (mode == 0) model.AddFilesFromDialog(0, {Win("pick") + "\\app.exe", Win("pick") + "\\new.dll", Win("pick") + "\\readme.txt"});
        else model.AddFilesFromDialog(1, {Win("pick") + "\\All Files in Folder"});
        std::vector<std::string> notes;
        for (const auto& e : Version("2.0").Files) notes.push_back(e->FileName + ": " + e->Notes);
        // Sorted, because the two modes may list the files in different orders and that is not the
        // point here.
        std::sort(notes.begin(), notes.end());
        // For app.exe, the first older entry has the right name but the destination
        // %AppFolder%\bin and is passed over. The second matches once case is ignored, so its note
        // "first" wins and the third is not used. new.dll has no older entry and keeps empty
        // notes.
        EXPECT_EQ(notes, (std::vector<std::string>{"app.exe: first", "new.dll: ", "readme.txt: readme"}));
    }
}

TEST_F(FileList, PickedFilesTakeTheTypeThatTheFileBeforeThemLeftInTheirFolder) {
    // The first picked file takes its settings, a run-time source among
    // them, from the older version; the next file of its folder follows it.
    auto old = std::make_unique<CSetupFileData>();
    old->FileName = "a.dll";
    old->Dest = "%AppFolder%";
    // Differs from the "Archive" that new entries otherwise get, so an inherited value can be told
    // from a default.
    old->RTSource = "Original";
    Version("1.0").Files.push_back(std::move(old));
    const std::string a = Make("same/a.dll"), b = Make("same/b.dll");
    CDesignViewModel model(doc, "2.0");
    model.AddFilesFromDialog(0, {a, b});
    ASSERT_EQ(Version("2.0").Files.size(), 2u);
    EXPECT_EQ(Version("2.0").Files[0]->RTSource, "Original");
    // b.dll is not in the older version, so this value can only have come from a.dll, added just
    // before it from the same folder.
    EXPECT_EQ(Version("2.0").Files[1]->RTSource, "Original");
    EXPECT_EQ(Version("2.0").Files[1]->Dest, "%AppFolder%");
}

TEST_F(FileList, FolderReferencesOfTheDropAndOfAddReference) {
    Make("refs/x.txt");
    CDesignViewModel model(doc, "1.0");
    // One answer is queued. The second call below finds none left, which counts as a cancelled
    // picker.
    folders.services.pickerAnswers.push_back({false, Win("refs")});
    ASSERT_TRUE(model.OnEditAddFolderReference());
    ASSERT_EQ(folders.services.pickers.size(), 1u);
    EXPECT_EQ(folders.services.pickers[0].title, "Select Folder");
    const CSetupFileData& ref = *Version("1.0").Files.at(0);
    // A folder reference is a single entry: the folder stands in Source, the name is the pattern
    // *.*, and x.txt gets no entry of its own.
    EXPECT_EQ(ref.FldRef, 1);
    EXPECT_EQ(ref.FileName, "*.*");
    EXPECT_EQ(ref.Source, Win("refs"));
    EXPECT_EQ(ref.RTSource, "Archive");
    EXPECT_EQ(ref.Dest, "%AppFolder%");
    EXPECT_EQ(Version("1.0").BaseDir, Win("refs"));
    // The starting entry plus one step for the reference.
    EXPECT_EQ(doc.GetUndoCount(), 2u);

    // Cancelled: nothing.
    EXPECT_FALSE(model.OnEditAddFolderReference());
    EXPECT_EQ(Version("1.0").Files.size(), 1u);
}

TEST_F(FileList, DroppedFoldersByModeAndAnswer) {
    Make("drop/f.txt");
    Make("drop/sub/g.txt");
    struct Case {
        const char* name;
        // The preference before the drop: 0 adds a reference and 1 the contents, both without
        // asking, and 2 asks.
        int mode;
        int answer;
        // With this set, the answer becomes the new preference: yes turns 2 into 0 and no turns it
        // into 1. A cancelled question leaves 2, since there is no choice to remember.
        bool dontAsk;
        const char* result;  // R reference, C contents, X cancelled
        int modeAfter;
        // The notice is a prompt that appears when the preference was changed by the answer, so
        // not for a cancelled question.
        bool asked, notice;
    } cases[] = {
        {"mode 0", 0, 0, false, "R", 0, false, false},
        {"mode 1", 1, 0, false, "C", 1, false, false},
        {"ask, yes", 2, kIdYes, false, "R", 2, true, false},
        {"ask, no", 2, kIdNo, false, "C", 2, true, false},
        {"ask, cancel", 2, kIdCancel, false, "X", 2, true, false},
        {"ask, yes, never again", 2, kIdYes, true, "R", 0, true, true},
        {"ask, no, never again", 2, kIdNo, true, "C", 1, true, true},
        {"ask, cancel, never again", 2, kIdCancel, true, "X", 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Version("1.0").Files.clear();
        Version("1.0").BaseDir.clear();
        folders.services.prompts.clear();
        doc.Preferences.DropFolderMode = c.mode;
        std::vector<std::string> questions;
        CDesignViewModel model(doc, "1.0");
        // Stands in for the question window. It records the text, which lets the test count the
        // questions, and returns the answer of the case.
        const auto result = model.OnDropFiles({Win("drop")}, [&](const std::string& text) {
            questions.push_back(text);
            return CDesignViewModel::DropAnswer{c.answer, c.dontAsk};
        });
        EXPECT_EQ(questions.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(questions[0],
                      "Would you like to add this folder as a folder reference?\r\n\r\n" + Win("drop") + "\\");
        }
        EXPECT_EQ(folders.services.prompts.size(), c.notice ? 1u : 0u);
        EXPECT_EQ(doc.Preferences.DropFolderMode, c.modeAfter);
        EXPECT_EQ(result.cancelled, std::string(c.result) == "X");
        const auto& files = Version("1.0").Files;
        if (std::string(c.result) == "R") {
            ASSERT_EQ(files.size(), 1u);
            EXPECT_EQ(files[0]->FldRef, 1);
            EXPECT_EQ(files[0]->Source, Win("drop"));
            // The base is the parent of the dropped folder, so the folder's own name stays in the
            // destination. A folder picked through Add Folder Reference becomes the base itself
            // and goes straight to %AppFolder%.
            EXPECT_EQ(files[0]->Dest, "%AppFolder%\\drop");
        } else if (std::string(c.result) == "C") {
            EXPECT_EQ(Listing(Version("1.0")),
                      (std::vector<std::string>{"f.txt -> %AppFolder%\\drop", "g.txt -> %AppFolder%\\drop\\sub"}));
        } else {
            EXPECT_TRUE(files.empty());
        }
        // The parent of the first dropped item is the base folder.
        EXPECT_EQ(Version("1.0").BaseDir, folders.tmp.win());
    }
}

TEST_F(FileList, DroppedFilesAndProjectFiles) {
    // The extension is in capitals, so a project file must be recognised whatever its case.
    const std::string a = Make("d/a.txt"), project = Make("d/p.QV2");
    CDesignViewModel model(doc, "1.0");
    // A project file dropped alone is handed back for the caller to open, and the list stays as it
    // was.
    auto result = model.OnDropFiles({project});
    EXPECT_EQ(result.projectToOpen, project);
    EXPECT_TRUE(Version("1.0").Files.empty());

    // Together with another file, the project file is an ordinary entry and nothing is to be
    // opened.
    result = model.OnDropFiles({a, project});
    EXPECT_EQ(result.projectToOpen, "");
    EXPECT_EQ(Version("1.0").Files.size(), 2u);
    EXPECT_TRUE(folders.services.prompts.empty());

    // The same file again is reported.
    model.OnDropFiles({a});
    ASSERT_EQ(folders.services.prompts.size(), 1u);
    EXPECT_EQ(folders.services.prompts[0].text, "Failed to add file to list: " + a);
    EXPECT_EQ(folders.services.prompts[0].caption, "Add File Failed");
    EXPECT_EQ(Version("1.0").Files.size(), 2u);
}

TEST(AddFilesFilter, FromTheDataFileAndBuiltIn) {
    DocumentFolders folders(false);
    const std::string program = qv::platform::HostToWinPath(folders.programHost);
    // The built-in text has six tabs before each filter but the first, and again before the
    // closing bar.
    const std::string tabs(6, '\t');
    EXPECT_EQ(CDesignViewModel::BuildAddFilesFilter(program),
              "All Files (*.*)|*.*|" + tabs + "Executable Files (.exe;.dll;.ocx)|*.exe;*.dll;*.ocx|" + tabs +
                  "Document Files (.doc;.txt;.wri;.xls;.pdf)|*.doc;*.txt;*.wri;*.xls;*.pdf|" + tabs +
                  "Graphic Files (.bmp;.gif;.jpg;.pcx;.tga;.tif)|*.bmp;*.gif;*.jpg;*.pcx;*.tga;*.tif|" + tabs +
                  "Web Files (.htm;.html;.htx;.asp;.alx;.stm;.shtml)|*.htm;*.html;*.htx;*.asp;*.alx;*.stm;*.shtml|" +
                  tabs + "|");

    ASSERT_TRUE(qvtest::WriteHostFile(folders.programHost + "/Data/_add_files_filters.txt",
                                      "Programs|*.exe||\r\n\r\nAll|*.*|\r\n"));
    // Each line's closing bars shrink to one, the blank line and the line ends disappear, and one
    // more bar closes the whole text. So "Programs|*.exe||" gives "Programs|*.exe|", the next line
    // follows directly, and the text ends in two bars.
    EXPECT_EQ(CDesignViewModel::BuildAddFilesFilter(program), "Programs|*.exe|All|*.*||");
    // A file without a filter line falls back to the built-in text.
    for (const char* text : {"", "\r\n\r\n"}) {
        ASSERT_TRUE(qvtest::WriteHostFile(folders.programHost + "/Data/_add_files_filters.txt", text));
        // Finding the text at position 0 means that the result begins with it.
        EXPECT_EQ(CDesignViewModel::BuildAddFilesFilter(program).rfind("All Files (*.*)|*.*|", 0), 0u);
    }
}

TEST_F(FileList, DeletingKeepsASelectionAndTheLastEntryClearsTheBaseFolder) {
    CDesignViewModel model(doc, "1.0");
    for (const char* n : {"a", "b", "c", "d"}) model.AddFileToList(Make(std::string("del/") + n), false);
    Version("1.0").BaseDir = Win("del");
    const size_t undo = doc.GetUndoCount();

    // Of a, b, c, d the entry b goes, c moves up into row 1 and is selected there.
    model.Select(1, true);  // from the middle: the row that moved up is selected
    model.DeleteSelected();
    EXPECT_EQ(Listing(Version("1.0")).size(), 3u);
    EXPECT_EQ(model.GetSelectedRows(), std::vector<int>{1});
    EXPECT_EQ(model.GetEntry(1)->FileName, "c");
    EXPECT_EQ(doc.GetUndoCount(), undo + 1);

    // Row 1 is still selected from the deletion before, so the selection starts afresh. Rows 1 and
    // 2 are then c and d, and a is left as row 0.
    model.DeselectAll();
    model.Select(1, true);
    model.Select(2, true);  // at the end: the new last row
    model.DeleteSelected();
    EXPECT_EQ(model.GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(Version("1.0").BaseDir, Win("del"));

    // No Select call is needed, since the last deletion left row 0 selected. Deleting repeatedly
    // can therefore empty the list.
    model.DeleteSelected();
    EXPECT_TRUE(Version("1.0").Files.empty());
    // A base left behind would still be kept for the next files, which might come from somewhere
    // else.
    EXPECT_EQ(Version("1.0").BaseDir, "");
    // The next folder added becomes the base.
    Make("next/n.txt");
    model.AddFilesFromDialog(1, {Win("next") + "\\All Files in Folder"});
    EXPECT_EQ(Version("1.0").BaseDir, Win("next"));
    // The folder became the base, so its files go directly into %AppFolder% without its name.
    EXPECT_EQ(Version("1.0").Files.at(0)->Dest, "%AppFolder%");
}

TEST_F(FileList, KeyFilesAndStatsCountFilesOnly) {
    CDesignViewModel model(doc, "1.0");
    CSetupFileData* file = model.AddFileToList(Make("k/a.bin", "12345"), false);
    ASSERT_NE(file, nullptr);
    model.AddFolderReference(Win("k"));
    // Cleared here so that the refused call below can be seen to leave the document unmodified.
    doc.SetModifiedFlag(false);
    // Row 1 is the folder reference, which cannot be a key file; alone in the selection it makes
    // the command unavailable.
    model.Select(1, true);
    EXPECT_FALSE(model.CanSetKeyfile());
    EXPECT_FALSE(model.SetKeyfile(true));
    EXPECT_FALSE(doc.IsModified());

    // A mixed selection is enough for the command to work, and the file in it gets the mark.
    model.SelectAll();
    EXPECT_TRUE(model.SetKeyfile(true));
    EXPECT_EQ(file->Key, 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(model.CanClearKeyfile());

    // 5 << 30 is 5,368,709,120, more than 32 bits can hold, so a sum kept in 32 bits would come
    // out too small.
    file->Size = 5ull << 30;
    int32_t count = 0;
    uint64_t total = 0;
    model.GetSelectionStats(count, total);
    // The reference counts as a selected row, and its own Size goes into the total.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(total, (5ull << 30) + Version("1.0").Files[1]->Size);
    model.DeselectAll();
    // Both variables still hold the earlier results, so this shows that an empty selection writes
    // zeros and does not leave them alone.
    model.GetSelectionStats(count, total);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(total, 0u);
}

TEST_F(FileList, OpenAndChecksumPathsAreExpandedForOneRow) {
    CDesignViewModel model(doc, "2.0");
    auto entry = std::make_unique<CSetupFileData>();
    entry->FullName = "C:\\#VERSIONTABNAME#\\a.exe";
    entry->FileName = "a.exe";
    Version("2.0").Files.push_back(std::move(entry));
    // The entry was put into the version behind the model's back, so the model must rebuild its
    // rows before row 0 can be selected.
    model.ReloadList(false);
    EXPECT_EQ(model.GetOpenSelectedPath(), "");
    model.Select(0, true);
    // The constant takes the name of the model's version, here "2.0".
    EXPECT_EQ(model.GetOpenSelectedPath(), "C:\\2.0\\a.exe");
    // The constant exists just for the expansion and must not stay in the document's list, where
    // it would hold one version's name for all of them.
    EXPECT_EQ(doc.DesignTimeConstants.Find("#VERSIONTABNAME#"), nullptr);
    // The checksum path comes back as it is stored, with the constant still in it.
    EXPECT_EQ(model.GetChecksumPath(), "C:\\#VERSIONTABNAME#\\a.exe");
}

TEST_F(FileList, CopyThenPasteIntoAnotherVersionTwiceAndIntoTheSameOne) {
    CDesignViewModel one(doc, "1.0");
    one.AddFileToList(Make("c/setup.exe"), false);
    one.AddFolderReference(Win("c"));
    // Adding may leave rows selected, and this check needs none.
    one.DeselectAll();
    EXPECT_EQ(one.CopySelectedToText(), "") << "nothing selected, nothing copied";
    one.SelectAll();
    const std::string text = one.CopySelectedToText();
    ASSERT_EQ(text.rfind("<KLN7_CB_FILES>", 0), 0u) << text;

    CDesignViewModel two(doc, "2.0");
    // The first paste finds 2.0 empty and keeps the names. The second meets the same names at the
    // same destination, so each new entry gets [1] after its whole name, extension included.
    ASSERT_TRUE(two.PasteFromText(text));
    ASSERT_TRUE(two.PasteFromText(text));
    EXPECT_EQ(Listing(Version("2.0")),
              (std::vector<std::string>{"setup.exe -> %AppFolder%", "*.* -> %AppFolder%",
                                        "setup.exe[1] -> %AppFolder%", "*.*[1] -> %AppFolder%"}));
    // The text carries the reference flag, so a pasted reference does not become a plain file.
    EXPECT_EQ(Version("2.0").Files[1]->FldRef, 1);
    // FullName follows the changed name, which keeps it equal to Source, a backslash and FileName.
    EXPECT_EQ(Version("2.0").Files[2]->FullName, Win("c") + "\\setup.exe[1]");
    // After a paste just the last pasted row is selected, not the whole group.
    EXPECT_EQ(two.GetSelectedRows(), std::vector<int>{3});

    // Pasting into the version the text came from meets its own originals, so the first paste
    // already needs the suffix.
    ASSERT_TRUE(one.PasteFromText(text));
    EXPECT_EQ(Version("1.0").Files[2]->FileName, "setup.exe[1]");
    EXPECT_EQ(Version("1.0").Files[3]->FileName, "*.*[1]");
}

TEST_F(FileList, CutThenPasteRestoresTheNames) {
    CDesignViewModel model(doc, "1.0");
    model.AddFileToList(Make("cut/a.txt"), false);
    model.AddFileToList(Make("cut/b.txt"), false);
    CMemoryClipboard clip;
    model.Select(0, true);
    // Cutting puts the text on the clipboard and removes the entry. With the original gone, the
    // paste meets no equal name, adds no [1] and puts a.txt at the end of the list.
    model.OnCut(clip);
    EXPECT_EQ(Version("1.0").Files.size(), 1u);
    ASSERT_TRUE(model.CanPaste(clip));
    model.OnPaste(clip);
    EXPECT_EQ(Listing(Version("1.0")),
              (std::vector<std::string>{"b.txt -> %AppFolder%", "a.txt -> %AppFolder%"}));
}

TEST_F(FileList, ClipboardTextsThatAreNotCopiedFiles) {
    CDesignViewModel model(doc, "1.0");
    CMemoryClipboard clip;
    struct Case {
        const char* name;
        std::string text;
        // The two answers differ on purpose. CanPaste looks for the root within the first 72
        // characters and does not parse, while PasteFromText reads the whole text. Eighty blanks
        // before the root therefore give false and true, and an unfinished element gives true and
        // false.
        bool canPaste, parses;
        size_t added;
    } cases[] = {
        {"empty", "", false, false, 0},
        {"plain text", "hello", false, false, 0},
        {"claims the root but does not parse", "<KLN7_CB_FILES><FileData>", true, false, 0},
        {"root past the first 72 characters", std::string(80, ' ') + "<KLN7_CB_FILES></KLN7_CB_FILES>", false, true, 0},
        {"a file past the first 72 characters",
         std::string(80, ' ') + "<KLN7_CB_FILES><FileData><FileName>late.txt</FileName></FileData></KLN7_CB_FILES>",
         false, true, 1},
        {"one element without a name is skipped",
         "<KLN7_CB_FILES><FileData><Source>C:\\a</Source></FileData>"
         "<FileData><FileName>ok.txt</FileName><Source>C:\\a</Source></FileData></KLN7_CB_FILES>",
         true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Version("1.0").Files.clear();
        CopyTextToClipboard(clip, c.text, true);
        EXPECT_EQ(model.CanPaste(clip), c.canPaste);
        // A text with the root but no files still counts as parsed, so true does not mean that
        // something was added.
        EXPECT_EQ(model.PasteFromText(c.text), c.parses);
        EXPECT_EQ(Version("1.0").Files.size(), c.added);
        // Paste takes the clipboard only where it may paste.
        Version("1.0").Files.clear();
        // Unlike PasteFromText, this asks CanPaste first, so late.txt behind the eighty blanks is
        // added above but not here.
        model.OnPaste(clip);
        EXPECT_EQ(Version("1.0").Files.size(), c.canPaste ? c.added : 0u);
    }
    // The list still holds the last case's paste. Its text gave a name and a source, so FullName
    // was put together from them and RTSource filled with "Archive".
    EXPECT_EQ(Version("1.0").Files.at(0)->FullName, "C:\\a\\ok.txt");
    EXPECT_EQ(Version("1.0").Files.at(0)->RTSource, "Archive");
}

TEST_F(FileList, ReloadShowsWhatPassesTheFilterAndEndsReady) {
    // Keeps each status text, so the test can look at the first and last one and count them.
    struct StatusHost : doctest::RecordingHost {
        void SetStatusText(const std::string& text) override { texts.push_back(text); }
        std::vector<std::string> texts;
    } status;
    doc.SetHost(&status);
    CDesignViewModel model(doc, "1.0");
    model.AddFileToList(Make("f/a.dll"), false);
    model.AddFileToList(Make("f/b.txt"), false);
    doc.Filters.AddFilter("dlls", CKLNFilesFilter::kPropExtension, CKLNFilesFilter::kRuleEqual, "dll");
    doc.CurrentFilter = "dlls";
    doc.FilterOn = 1;
    // The filter was set after the files were added, so the rows must be rebuilt before it shows.
    // It hides rows and leaves the version's entries alone.
    model.ReloadList(true);
    ASSERT_EQ(model.GetRowCount(), 1);
    EXPECT_EQ(model.GetEntry(0)->FileName, "a.dll");
    EXPECT_EQ(Version("1.0").Files.size(), 2u);
    ASSERT_FALSE(status.texts.empty());
    EXPECT_EQ(status.texts.front(), "Adding to file list: " + Win("f/a.dll"));
    EXPECT_EQ(status.texts.back(), "Ready");

    // Many entries: the status line is not redrawn for each one.
    doc.FilterOn = 0;
    // With the two files from before, 1002 rows are expected once the filter is off.
    for (int i = 0; i < 1000; ++i) model.AddFileToList(Make("g/" + std::to_string(i) + ".dll"), false);
    status.texts.clear();
    model.ReloadList(false);
    EXPECT_EQ(model.GetRowCount(), 1002);
    EXPECT_EQ(status.texts.front(), "Adding to file list: " + Win("f/a.dll"));
    EXPECT_EQ(status.texts.back(), "Ready");
    // Far fewer texts than rows, yet the first entry and the closing "Ready" must both be among
    // them.
    EXPECT_LT(status.texts.size(), 100u);
    // The fixture's document outlives this local host, so it has to let go of it here.
    doc.SetHost(nullptr);
}

TEST_F(FileList, ACallerWithoutTheHostsModelAsksForTheViewsToReload) {
    doctest::RecordingHost host;
    doc.SetHost(&host);
    // Owns the model if ForVersion has to create one, so it must live as long as the returned
    // pointer is used. The two being equal shows that the host had no model of its own to offer.
    std::unique_ptr<CDesignViewModel> holder;
    CDesignViewModel* model = CDesignViewModel::ForVersion(doc, "1.0", holder);
    ASSERT_EQ(model, holder.get());
    model->AddFileToList(Make("h/a.txt"), false);
    // The host has no model to update directly, so it receives exactly one request to refresh its
    // views.
    model->NotifyHost();
    ASSERT_EQ(host.refreshes.size(), 1u);
    EXPECT_EQ(host.refreshes[0], std::make_pair(false, true));
    doc.SetHost(nullptr);
}

namespace {

// A "Working..." window whose Cancel is pressed after a number of texts.
class CancellingServices : public qv::platform::RecordingServices {
public:
    // Writes its texts to the services object, because the caller owns the window and may destroy
    // it before the test reads them.
    class Window : public qv::platform::IWorkingWindow {
    public:
        explicit Window(CancellingServices& owner) : m_owner(owner) {}
        void SetText(const std::string& text) override {
            // The text is stored before the count is compared, so with cancelAfter at 2 the flag
            // is set during the second text itself.
            m_owner.texts.push_back(text);
            if (m_flag && static_cast<int>(m_owner.texts.size()) == m_owner.cancelAfter) *m_flag = 1;
        }
        void PumpMessages() override {}
        // The flag belongs to the caller and is kept as a plain pointer, so it must stay valid
        // while the window is in use.
        void SetCancelFlag(int32_t* flag) override { m_flag = flag; }
        bool IsCancelled() const override { return m_flag && *m_flag; }
        void ResizeTo(int32_t, int32_t) override {}

    private:
        CancellingServices& m_owner;
        int32_t* m_flag = nullptr;
    };
    std::unique_ptr<qv::platform::IWorkingWindow> OpenWorkingWindow(const qv::platform::WorkingRequest&) override {
        ++opened;
        return std::make_unique<Window>(*this);
    }
    std::vector<std::string> texts;
    // The count of texts is at least 1 when it is compared, so -1 means no cancelling.
    int cancelAfter = -1;
    int opened = 0;
};

} // namespace

TEST_F(FileList, RefreshingEveryRowShowsProgressAndStopsOnCancel) {
    CDesignViewModel model(doc, "1.0");
    for (const char* n : {"a", "b", "c"}) model.AddFileToList(Make(std::string("r/") + n), false);
    // The files go after they were listed, so a row whose Missing turns to 1 must have been
    // refreshed, and a row still at 0 was not reached.
    for (const char* n : {"a", "b", "c"}) ASSERT_EQ(unlink(folders.tmp.hostPath(std::string("r/") + n).c_str()), 0);

    CancellingServices services;
    // Puts these services in the place of the fixture's until the end of the test.
    qv::platform::ScopedServices scoped(&services);
    services.cancelAfter = 2;  // the window's own text, then row 1's
    model.RefreshAllItems();
    EXPECT_EQ(services.texts, (std::vector<std::string>{"Adding files to project...", "Refreshing \"1.0\" - File 1 of 3..."}));
    // Cancel came with row 1's own text, yet that row is finished; the flag is looked at before
    // the next row starts.
    EXPECT_EQ(model.GetEntry(0)->Missing, 1u);
    EXPECT_EQ(model.GetEntry(1)->Missing, 0u);  // cancelled before its turn
    // The flag is back at 0, or the next run would stop before its first row.
    EXPECT_EQ(model.CancelFlag(), 0);

    services.texts.clear();
    // The second run goes through to the end, so row 3, skipped before, is now marked as missing.
    services.cancelAfter = -1;
    model.RefreshAllItems();
    EXPECT_EQ(services.texts.back(), "Refreshing \"1.0\" - File 3 of 3...");
    EXPECT_EQ(model.GetEntry(2)->Missing, 1u);

    // An unattended build refreshes nothing.
    doc.SetUnattendedBuild(true);
    services.texts.clear();
    model.RefreshAllItems();
    EXPECT_TRUE(services.texts.empty());
}
