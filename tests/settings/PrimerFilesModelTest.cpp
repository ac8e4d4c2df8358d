/*
 * Tests the model behind the primer files list: its column texts, searching, adding, editing,
 * cutting, pasting, undo and the check made on leaving. The fixture puts three entries into a
 * plain list and opens the model over it; each test then selects rows, runs a command and compares
 * list and rows. The rows carry pointers to the list's entries, so the two must keep in step, and
 * a change made directly to the list has to be followed by a rebuild.
 */
#include "controls/ListHelpers.h"
#include "platform/Services.h"
#include "settings/PrimerFilesModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using qv::platform::PromptIcon;
using qv::platform::RecordingServices;
using qv::platform::ScopedServices;

namespace {

std::unique_ptr<CPrimerFile> Primer(const std::string& path, uint32_t deleteOnExit = 1,
                                    ConfigNameSet configs = {"All"}) {
    auto p = std::make_unique<CPrimerFile>();
    p->SourcePath = path;
    p->DeleteOnExit = deleteOnExit;
    p->BuildConfigs = std::move(configs);
    return p;
}

std::vector<std::string> Paths(const CPrimerFileList& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p->SourcePath);
    return out;
}

class PrimerFixture : public ::testing::Test {
protected:
    // The entries go into the list before the model opens, so they show up as rows without leaving
    // an undo step. The tests rely on this order: setup.ini 0, tool.dll 1, readme.txt 2.
    void SetUp() override {
        files.push_back(Primer("C:\\A\\setup.ini"));
        files.push_back(Primer("C:\\A\\tool.dll", 0, {"Debug", "Release"}));
        files.push_back(Primer("%SrcFolder%\\readme.txt"));
        model.Open();
    }
    // Selection and focus are set apart from each other. The default of -1 asks for no focus
    // change, which is enough for commands that look at the selection alone.
    void Select(std::vector<int> rows, int focus = -1) {
        model.DeselectAll();
        for (int r : rows) model.Rows().SetSelected(r, true);
        if (focus >= 0) model.Rows().SetFocused(focus, true);
    }

    RecordingServices services;
    ScopedServices scoped{&services};
    CPrimerFileList files;
    // Must stay below the list, since members are built in the order of declaration and the model
    // is given that list.
    CPrimerFilesModel model{files};
};

} // namespace

TEST_F(PrimerFixture, ColumnTexts) {
    EXPECT_EQ(model.GetCellText(0, 0), "C:\\A\\setup.ini");
    EXPECT_EQ(model.GetCellText(0, 1), "All");
    EXPECT_EQ(model.GetCellText(0, 2), "True");
    EXPECT_EQ(model.GetCellText(1, 1), "Debug,Release");
    EXPECT_EQ(model.GetCellText(1, 2), "False");
    // A new entry shows the dialog's starting values.
    PrimerFileValues fresh = CPrimerFilesModel::NewEntryValues();
    fresh.SourcePath = "C:\\B\\new.bin";
    // Null means that no entry is to be replaced. The returned row is where the new entry went.
    const int row = model.Add(fresh, nullptr);
    EXPECT_EQ(model.GetCellText(row, 1), "All");
    EXPECT_EQ(model.GetCellText(row, 2), "True");
}

TEST_F(PrimerFixture, FileNameSearchIgnoresCaseAndFolders) {
    EXPECT_EQ(model.FindRowByFileName(0, "SETUP.INI"), 0);
    // The first argument is the starting row, and the search does not wrap round: from row 1 the
    // setup.ini at row 0 is not found.
    EXPECT_EQ(model.FindRowByFileName(1, "setup.ini"), -1);
    EXPECT_EQ(model.FindRowByFileName(0, "README.TXT"), 2);
    EXPECT_EQ(model.FindRowOfEntry(0, files[1].get()), 1);
    EXPECT_EQ(model.FindRowOfEntry(2, files[1].get()), -1);
}

TEST_F(PrimerFixture, AddWithReplaceOverwritesTheExistingEntry) {
    PrimerFileValues values{"D:\\B\\SETUP.INI", 0, {"Debug"}};
    CPrimerFile* existing = files[0].get();
    const int row = model.Add(values, existing);
    // Replacing reuses the row of the existing entry, so the count stays at three although this
    // was an add.
    EXPECT_EQ(row, 0);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0]->SourcePath, "D:\\B\\SETUP.INI");
    EXPECT_EQ(files[0]->DeleteOnExit, 0u);
    EXPECT_EQ(files[0]->BuildConfigs, (ConfigNameSet{"Debug"}));
    EXPECT_EQ(model.Rows().GetSelectedRows(), std::vector<int>{0});
    EXPECT_TRUE(model.CanUndo());
    EXPECT_TRUE(model.UndoStep());
    EXPECT_EQ(files[0]->SourcePath, "C:\\A\\setup.ini");
}

TEST_F(PrimerFixture, EditWithReplaceDeletesTheOtherEntry) {
    Select({0}, 0);
    ASSERT_EQ(model.GetEditTarget(), files[0].get());
    // The entry being edited is never the one replaced, even when named.
    PrimerFileValues same = CPrimerFilesModel::ValuesOf(*files[0]);
    same.DeleteOnExit = 0;
    // The edited entry is named as its own replacement. Deleting it would leave two entries; the
    // count of three shows that it is kept.
    EXPECT_TRUE(model.Edit(same, files[0].get()));
    EXPECT_EQ(files.size(), 3u);

    Select({0}, 0);
    CPrimerFile* edited = files[0].get();
    // Row 0 takes the name of tool.dll, and the old tool.dll entry at row 1 is deleted, so three
    // entries become two. The edited entry keeps its address, so it is changed in place.
    EXPECT_TRUE(model.Edit(PrimerFileValues{"E:\\x\\Tool.DLL", 1, {"All"}}, files[1].get()));
    EXPECT_EQ(Paths(files), (std::vector<std::string>{"E:\\x\\Tool.DLL", "%SrcFolder%\\readme.txt"}));
    EXPECT_EQ(files[0].get(), edited);
    EXPECT_EQ(model.Rows().GetCount(), 2);
    EXPECT_TRUE(model.Rows().IsSelected(0));

    Select({0, 1});
    EXPECT_FALSE(model.CanEdit());
    EXPECT_FALSE(model.Edit(PrimerFileValues{}, nullptr));
}

TEST_F(PrimerFixture, CutUndoAndRedo) {
    EXPECT_FALSE(model.CanUndo());  // one snapshot only
    CMemoryClipboard clip;
    Select({0, 2});
    // The two rows are not neighbours. One undo has to put them back at 0 and 2, around the
    // tool.dll that stayed.
    EXPECT_EQ(model.Cut(clip), 2);
    EXPECT_EQ(Paths(files), (std::vector<std::string>{"C:\\A\\tool.dll"}));
    EXPECT_TRUE(model.CanPaste(clip));
    EXPECT_TRUE(model.UndoStep());
    EXPECT_EQ(Paths(files),
              (std::vector<std::string>{"C:\\A\\setup.ini", "C:\\A\\tool.dll", "%SrcFolder%\\readme.txt"}));
    EXPECT_EQ(model.Rows().GetCount(), 3);
    EXPECT_TRUE(model.RedoStep());
    EXPECT_EQ(Paths(files), (std::vector<std::string>{"C:\\A\\tool.dll"}));
    EXPECT_FALSE(model.CanRedo());
}

TEST_F(PrimerFixture, CopyAndPasteAsXmlText) {
    CMemoryClipboard clip;
    EXPECT_FALSE(model.Copy(clip));  // nothing selected
    Select({1});
    ASSERT_TRUE(model.Copy(clip));
    const std::string text = GetClipboardText(clip);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the root element.
    EXPECT_EQ(text.rfind("<KLN7_CB_PRIMER_FILES>", 0), 0u) << text;
    EXPECT_NE(text.find("<Cfg>Release</Cfg>"), std::string::npos);

    // Before the focused selected row.
    Select({0}, 0);
    EXPECT_EQ(model.Paste(clip), 1);
    EXPECT_EQ(Paths(files), (std::vector<std::string>{"C:\\A\\tool.dll", "C:\\A\\setup.ini", "C:\\A\\tool.dll",
                                                        "%SrcFolder%\\readme.txt"}));
    EXPECT_EQ(files[0]->DeleteOnExit, 0u);
    EXPECT_EQ(files[0]->BuildConfigs, (ConfigNameSet{"Debug", "Release"}));
    EXPECT_EQ(model.Rows().GetSelectedRows(), std::vector<int>{0});

    // Without a selection: appended.
    model.DeselectAll();
    // The clipboard text can be pasted again. The list held four entries after the first paste, so
    // this one goes to index 4.
    EXPECT_EQ(model.Paste(clip), 1);
    EXPECT_EQ(files.back()->SourcePath, "C:\\A\\tool.dll");
    EXPECT_EQ(model.Rows().GetItemData(4), files[4].get());
}

TEST_F(PrimerFixture, BadClipboardTextsPasteNothingOrSkipTheElement) {
    struct Case {
        const char* name;
        std::string text;
        int pasted;
    };
    const Case cases[] = {
        {"not xml", "<KLN7_CB_PRIMER_FILES><PrimerFile>", 0},
        {"another root", "<KLN7_CB_BUTTONS><PrimerFile><SourcePath>C:\\x</SourcePath></PrimerFile></KLN7_CB_BUTTONS>",
         0},
        {"an element without a path is skipped",
         "<KLN7_CB_PRIMER_FILES><PrimerFile><DeleteOnExit>0</DeleteOnExit></PrimerFile>"
         "<PrimerFile><SourcePath>C:\\y\\b.txt</SourcePath></PrimerFile></KLN7_CB_PRIMER_FILES>",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is not reset between the cases, so the growth is measured from the size at the
        // start of each.
        const size_t before = files.size();
        EXPECT_EQ(model.PasteFromText(c.text), c.pasted);
        EXPECT_EQ(files.size(), before + c.pasted);
        EXPECT_EQ(model.Rows().GetCount(), static_cast<int>(files.size()));
    }
    // Only the last case pasted anything. Its text names no configurations, and the entry ends up
    // with an empty set, not with the "All" of a new entry.
    EXPECT_EQ(files.back()->SourcePath, "C:\\y\\b.txt");
    EXPECT_EQ(files.back()->BuildConfigs, ConfigNameSet{});
}

TEST_F(PrimerFixture, LeavingSelectsEveryCopyOfADuplicateName) {
    EXPECT_TRUE(model.CheckLeave());
    EXPECT_TRUE(services.prompts.empty());

    files.push_back(Primer("D:\\other\\README.TXT"));
    files.push_back(Primer("E:\\Setup.ini"));
    files.push_back(Primer("F:\\x\\readme.txt"));
    // The entries above were added behind the model's back; without this their rows would not
    // exist to be selected.
    model.RebuildItems();
    Select({1});
    EXPECT_FALSE(model.CheckLeave());
    // The first name held twice: setup.ini at rows 0 and 4; the readme
    // copies wait for the next try.
    EXPECT_EQ(model.Rows().GetSelectedRows(), (std::vector<int>{0, 4}));
    ASSERT_EQ(services.prompts.size(), 1u);
    // The prompt spells the name as the copy at row 0 does, although row 4 has "Setup.ini".
    EXPECT_EQ(services.prompts[0].text,
              "There is more than one file named 'setup.ini' in this list.\r\n\r\nPlease correct the selected items.");
    EXPECT_EQ(services.prompts[0].caption, "Duplicate Filenames Are Not Allowed");
    EXPECT_EQ(services.prompts[0].icon, PromptIcon::Warning);

    Select({4});
    model.RemoveSelected();
    EXPECT_FALSE(model.CheckLeave());
    // With row 4 gone setup.ini is held once, and the last readme has moved up from 5 to 4. The
    // check now reports the readme copies, all three of them.
    EXPECT_EQ(model.Rows().GetSelectedRows(), (std::vector<int>{2, 3, 4}));
}
