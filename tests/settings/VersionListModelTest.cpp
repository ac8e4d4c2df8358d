// The wizard's version rows: names, clipboard, undo, commands, the check
// made on Next and the properties checks.

#include "controls/ListHelpers.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "platform/Services.h"
#include "settings/VersionListModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using qv::platform::PromptIcon;

// Recursive defaults to 0 here, while a row made by the properties dialog has 1, so a test that
// cares about the flag passes it itself.
CVersionListObject Row(const std::string& name, const std::string& folder = "C:\\v",
                       const std::string& key = "app.exe", uint32_t recursive = 0) {
    CVersionListObject row;
    row.VersionName = name;
    row.BaseDirectory = folder;
    row.KeyFile = key;
    row.Recursive = recursive;
    return row;
}

// A list with rows of these names (folders C:\v0, C:\v1, ...).
void Fill(CVersionListModel& list, const std::vector<std::string>& names) {
    // The folders differ by index, so a pasted or moved row can be recognised by its folder even
    // after its name has changed.
    for (size_t i = 0; i < names.size(); ++i) list.AddRow(Row(names[i], "C:\\v" + std::to_string(i)));
}

std::vector<std::string> Names(const CVersionListModel& list) {
    std::vector<std::string> out;
    for (const auto& r : list.Versions()) out.push_back(r->VersionName);
    return out;
}

// The names the control's rows show, in row order.
std::vector<std::string> RowNames(CVersionListModel& list) {
    std::vector<std::string> out;
    // Goes through the cell text instead of the row objects, so comparing with Names shows whether
    // the control's rows still match the list after a change.
    for (int i = 0; i < list.Rows().GetCount(); ++i) out.push_back(list.GetCellText(i, 0));
    return out;
}

void SelectOnly(CVersionListModel& list, const std::vector<int>& rows, int focus = -1) {
    // Clears first, so the given rows end up as the whole selection; an empty list of rows just
    // deselects. A negative focus leaves the focus alone.
    list.DeselectAll();
    for (int r : rows) list.Rows().SetSelected(r, true);
    if (focus >= 0) list.Rows().SetFocused(focus, true);
}

} // namespace

TEST(VersionListObject, XmlAndArchiveFormsRoundTrip) {
    // The name and folder hold characters that XML has to escape, and the folder ends in a
    // backslash, so a lost or doubled escape would show up on reading back.
    CVersionListObject row = Row("1.0 <beta>", "C:\\A & B\\", "bin\\app.exe", 1);
    CXmlDocument doc;
    doc.SetDocument(nullptr);
    doc.AddElement("Root");
    ASSERT_TRUE(row.WriteXml(doc));
    const std::string text = doc.GetDocument();
    // Compares the exact text, because the order of the elements and the line breaks between them
    // are part of the written form.
    EXPECT_NE(text.find("<VersionListObject>\r\n<VersionName>1.0 &lt;beta&gt;</VersionName>\r\n"
                        "<BaseDirectory>C:\\A &amp; B\\</BaseDirectory>\r\n<KeyFile>bin\\app.exe</KeyFile>\r\n"
                        "<Recursive>1</Recursive>\r\n</VersionListObject>"),
              std::string::npos)
        << text;

    CXmlDocument back;
    ASSERT_TRUE(back.SetDocument(text));
    back.FindElement("Root");
    CVersionListObject read;
    ASSERT_TRUE(read.ReadXml(back));
    EXPECT_EQ(read.VersionName, row.VersionName);
    EXPECT_EQ(read.BaseDirectory, row.BaseDirectory);
    EXPECT_EQ(read.KeyFile, row.KeyFile);
    EXPECT_EQ(read.Recursive, 1u);

    CMemFile file;
    {
        // Closed before the data is fetched, since an archive buffers what it stores and the file
        // could otherwise be incomplete.
        CArchive ar(file, CArchive::store);
        row.Serialize(ar);
        ASSERT_TRUE(ar.Close());
    }
    const std::string bytes = file.GetData();
    // The length is given because a string built from the literal alone would stop at the first
    // zero byte. Recursive is written last, so its 1 fills the final four bytes, low byte first.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\x01\0\0\0", 4));
    // A second file made from the bytes, so that loading starts at their beginning and not where
    // storing left off.
    CMemFile in(bytes);
    CArchive ar(in, CArchive::load);
    CVersionListObject loaded;
    loaded.Serialize(ar);
    ASSERT_TRUE(ar.IsOk());
    EXPECT_EQ(loaded.VersionName, row.VersionName);
    EXPECT_EQ(loaded.BaseDirectory, row.BaseDirectory);
    EXPECT_EQ(loaded.KeyFile, row.KeyFile);
    EXPECT_EQ(loaded.Recursive, 1u);
}

// A free name comes back unchanged. A taken one has its trailing number raised until the result is
// free: "2.0" beside "2.1" and "2.2" gives "2.3". The number counts as a whole, so "1.0.9" becomes
// "1.0.10", and "R1.09" becomes "R1.10". Without a number " 1" is appended.
TEST(VersionListModel, NextVersionNameGivesAFreeName) {
    struct Case {
        std::vector<std::string> rows;
        std::string name, expected;
    } cases[] = {
        {{"2.0"}, "2.0", "2.1"},
        {{"1.0.9"}, "1.0.9", "1.0.10"},
        {{"R1.09"}, "R1.09", "R1.10"},
        {{"Build7"}, "Build7", "Build8"},
        {{"Build09"}, "Build09", "Build10"},
        {{"Build9"}, "Build9", "Build10"},
        {{"Beta"}, "Beta", "Beta 1"},
        // "name 1" is tested like every other candidate.
        {{"Beta", "Beta 1"}, "Beta", "Beta 2"},
        {{"Beta", "Beta 1", "Beta 2"}, "Beta", "Beta 3"},
        {{"2.0", "2.1", "2.2"}, "2.0", "2.3"},
        {{"2.0"}, "3.0", "3.0"},      // free: unchanged
        {{"beta"}, "Beta", "Beta"},   // names differ in letter case
        {{"Final"}, "", "Final 1"},   // empty: from the last row
        {{}, "", "1.0"},
        {{}, "Beta", "Beta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " over " + std::to_string(c.rows.size()) + " rows");
        CVersionListModel list;
        Fill(list, c.rows);
        // An empty name starts from the last row, or gives "1.0" when there are no rows.
        EXPECT_EQ(list.NextVersionName(c.name), c.expected);
    }
}

TEST(VersionListModel, AddProposesTheNameAfterTheLastRow) {
    CVersionListModel list;
    EXPECT_EQ(list.ProposedAddName(), "1.0");
    list.AddRow(Row("1.0"));
    EXPECT_EQ(list.ProposedAddName(), "1.1");
    list.AddRow(Row("Final"));
    // The last row decides, not the highest number: after "Final" the proposal no longer follows
    // from "1.0".
    EXPECT_EQ(list.ProposedAddName(), "Final 1");
}

TEST(VersionListModel, CopiedRowsPasteUnderFreeNames) {
    CVersionListModel list;
    Fill(list, {"1.0", "2.0"});
    list.Initialize();
    CMemoryClipboard clip;
    // Copy takes the selected rows, so without this there would be nothing to put on the
    // clipboard.
    list.SelectAll();
    ASSERT_TRUE(list.Copy(clip));
    const std::string text = GetClipboardText(clip);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The root has to come first because the paste command looks for it near the beginning of the
    // text.
    EXPECT_EQ(text.rfind("<QV20_PROJ_WIZ_VERSIONS>", 0), 0u) << text;
    EXPECT_EQ(text.find("<?xml"), std::string::npos);

    EXPECT_TRUE(list.GetCommandStates(&clip).paste);
    EXPECT_EQ(list.Paste(clip), 2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"1.0", "2.0", "1.1", "2.1"}));
    EXPECT_EQ(RowNames(list), Names(list));
    // The pasted rows replace the old selection, so a following Move or Remove would act on them
    // and not on the originals.
    EXPECT_EQ(list.Rows().GetSelectedRows(), (std::vector<int>{2, 3}));
    EXPECT_EQ(list.Versions()[3]->BaseDirectory, "C:\\v1");

    // Pasted before the focused selected row; a second round counts on.
    SelectOnly(list, {1}, 1);
    // The text still says "1.0" and "2.0", but 1.1 and 2.1 are taken by now, which leaves 1.2 and
    // 2.2. Both rows go in ahead of row 1 and keep their own order.
    EXPECT_EQ(list.PasteText(text), 2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"1.0", "1.2", "2.2", "2.0", "1.1", "2.1"}));

    // The mended case: "Beta" beside "Beta" and "Beta 1" becomes "Beta 2".
    CVersionListModel betas;
    Fill(betas, {"Beta", "Beta 1"});
    SelectOnly(betas, {0});
    const std::string beta = betas.CopyText();
    EXPECT_EQ(betas.PasteText(beta), 1);
    EXPECT_EQ(Names(betas), (std::vector<std::string>{"Beta", "Beta 1", "Beta 2"}));
}

TEST(VersionListModel, BadClipboardTextsPasteNothingOrSkipTheRow) {
    struct Case {
        const char* text;
        int pasted;
    } cases[] = {
        {"", 0},
        {"<QV20_PROJ_WIZ_VERSIONS><VersionListObject>", 0},  // not well formed
        {"<KLN7_CB_FILES><VersionListObject><VersionName>9</VersionName></VersionListObject></KLN7_CB_FILES>", 0},
        {"<QV20_PROJ_WIZ_VERSIONS></QV20_PROJ_WIZ_VERSIONS>", 0},
        {"<QV20_PROJ_WIZ_VERSIONS><Other/><VersionListObject><VersionName>9</VersionName>"
         "</VersionListObject></QV20_PROJ_WIZ_VERSIONS>",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CVersionListModel list;
        Fill(list, {"1.0"});
        // Called after Fill, so the filled row becomes part of the first snapshot and CanUndo
        // answers for the paste alone.
        list.Initialize();
        EXPECT_EQ(list.PasteText(c.text), c.pasted);
        // An unknown element beside a version row is passed over, while a wrong root or broken XML
        // refuses the whole text.
        EXPECT_EQ(list.Versions().size(), 1u + c.pasted);
        // A paste that adds nothing must not leave a snapshot, or Undo would offer a step with no
        // visible effect.
        EXPECT_EQ(list.CanUndo(), c.pasted > 0);
    }

    // A row missing its children gets empty fields and a free name.
    CVersionListModel list;
    Fill(list, {"Final"});
    EXPECT_EQ(list.PasteText("<QV20_PROJ_WIZ_VERSIONS><VersionListObject/></QV20_PROJ_WIZ_VERSIONS>"), 1);
    ASSERT_EQ(list.Versions().size(), 2u);
    // The empty name is treated like an empty proposal: it continues from the last row, "Final".
    EXPECT_EQ(list.Versions()[1]->VersionName, "Final 1");
    EXPECT_EQ(list.Versions()[1]->BaseDirectory, "");
    EXPECT_EQ(list.Versions()[1]->Recursive, 0u);

    // The clipboard offers paste only with the root near its start.
    CMemoryClipboard clip;
    CopyTextToClipboard(clip, "<KLN7_CB_FILES/>", true);
    EXPECT_FALSE(list.GetCommandStates(&clip).paste);
    // Paste checks the root itself, so a call made despite the disabled command still changes
    // nothing.
    EXPECT_EQ(list.Paste(clip), 0);
}

// Every changing command is one undo step, Add and Edit included; Redo
// brings the step back.
TEST(VersionListModel, EachCommandIsOneUndoStep) {
    using Names3 = std::vector<std::string>;
    CMemoryClipboard clip;
    struct Case {
        const char* command;
        // Returns void because ASSERT_TRUE needs that inside a function. A failed one leaves the
        // lambda only, and the checks after it still run.
        std::function<void(CVersionListModel&)> run;
        Names3 after;
    } cases[] = {
        {"add", [](CVersionListModel& l) { l.AddRow(Row("4.0", "C:\\new")); }, {"1.0", "2.0", "3.0", "4.0"}},
        {"edit",
         [](CVersionListModel& l) {
             SelectOnly(l, {1});
             ASSERT_TRUE(l.EditSelected(Row("2.5", "C:\\x")));
         },
         {"1.0", "2.5", "3.0"}},
        {"remove",
         [](CVersionListModel& l) {
             // Two rows that are not neighbours, removed by one command, so a single Undo has to
             // bring both back to their own places.
             SelectOnly(l, {0, 2});
             EXPECT_EQ(l.RemoveSelected(), 2);
         },
         {"2.0"}},
        {"move up",
         [](CVersionListModel& l) {
             SelectOnly(l, {2});
             ASSERT_TRUE(l.MoveUp());
         },
         {"1.0", "3.0", "2.0"}},
        {"move down",
         [](CVersionListModel& l) {
             SelectOnly(l, {0});
             ASSERT_TRUE(l.MoveDown());
         },
         {"2.0", "1.0", "3.0"}},
        {"cut",
         [&clip](CVersionListModel& l) {
             SelectOnly(l, {1});
             l.Cut(clip);
         },
         {"1.0", "3.0"}},
        {"paste",
         [](CVersionListModel& l) {
             SelectOnly(l, {0});
             const std::string text = l.CopyText();
             // With no row selected the paste goes to the end, which is where "1.1" is expected.
             SelectOnly(l, {});
             EXPECT_EQ(l.PasteText(text), 1);
         },
         {"1.0", "2.0", "3.0", "1.1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CVersionListModel list;
        // Called before the rows are added, so the empty list is the first snapshot and each Add
        // after it is a step of its own.
        list.Initialize();
        Fill(list, {"1.0", "2.0"});
        // Kept as the last step before the command, so that the final check can take back exactly
        // this row.
        list.AddRow(Row("3.0", "C:\\v2"));
        const Names3 before = Names(list);
        c.run(list);
        EXPECT_EQ(Names(list), c.after);
        ASSERT_TRUE(list.UndoRows());
        EXPECT_EQ(Names(list), before);
        // Undo has to restore the control's rows as well as the list behind them.
        EXPECT_EQ(RowNames(list), before);
        ASSERT_TRUE(list.RedoRows());
        EXPECT_EQ(Names(list), c.after);
        EXPECT_EQ(RowNames(list), c.after);
        // One more Undo takes back the Add before the command, and no more.
        ASSERT_TRUE(list.UndoRows());
        // The Undo before this one takes back the redone command, this one the Add of "3.0". Had
        // the command left two snapshots, "3.0" would still be here.
        ASSERT_TRUE(list.UndoRows());
        EXPECT_EQ(Names(list), (Names3{"1.0", "2.0"}));
    }

    // Undo with only the first snapshot, and Redo with none, do nothing.
    CVersionListModel list;
    list.Initialize();
    EXPECT_FALSE(list.UndoRows());
    EXPECT_FALSE(list.RedoRows());
    // Moves that cannot happen take no snapshot.
    list.AddRow(Row("1.0"));
    SelectOnly(list, {0});
    // A lone row is first and last at once, so neither move has anywhere to go.
    EXPECT_FALSE(list.MoveUp());
    EXPECT_FALSE(list.MoveDown());
    // The first snapshot and the one Add; the refused moves must not appear in the count.
    EXPECT_EQ(list.GetUndoCount(), 2u);
}

// Remove, Cut and Copy need at least one selected row, Properties exactly one. The moves also need
// a neighbour on their side. Select All is offered while some row is unselected, Deselect All
// while one is selected.
TEST(VersionListModel, CommandsAreEnabledByRowsAndSelection) {
    struct Case {
        const char* what;
        int rows;
        std::vector<int> selected;
        bool remove, properties, up, down, selectAll, deselectAll;
    } cases[] = {
        {"empty", 0, {}, false, false, false, false, false, false},
        {"one row, none selected", 1, {}, false, false, false, false, true, false},
        {"the only row", 1, {0}, true, true, false, false, false, true},
        {"first of three", 3, {0}, true, true, false, true, true, true},
        {"middle of three", 3, {1}, true, true, true, true, true, true},
        {"last of three", 3, {2}, true, true, true, false, true, true},
        {"two of three", 3, {0, 1}, true, false, false, false, true, true},
        {"all", 3, {0, 1, 2}, true, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVersionListModel list;
        list.Initialize();
        for (int i = 0; i < c.rows; ++i) list.AddRow(Row(std::to_string(i) + ".0", "C:\\" + std::to_string(i)));
        SelectOnly(list, c.selected);
        // No clipboard is passed, so Paste has to be off in every case.
        const auto s = list.GetCommandStates(nullptr);
        EXPECT_TRUE(s.add);
        EXPECT_EQ(s.remove, c.remove);
        EXPECT_EQ(s.cut, c.remove);
        EXPECT_EQ(s.copy, c.remove);
        EXPECT_EQ(s.properties, c.properties);
        EXPECT_EQ(s.moveUp, c.up);
        EXPECT_EQ(s.moveDown, c.down);
        EXPECT_EQ(s.selectAll, c.selectAll);
        EXPECT_EQ(s.deselectAll, c.deselectAll);
        EXPECT_FALSE(s.paste);
        // Each Add after Initialize can be undone, so Undo is on as soon as there is a row.
        EXPECT_EQ(s.undo, c.rows > 0);
        EXPECT_FALSE(s.redo);
    }
}

TEST(VersionListModel, NextAsksWithoutRowsAndWarnsOfASharedFolder) {
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scoped(&services);
    {
        CVersionListModel list;
        // Taken in order: No keeps the user on the page, Yes lets the second call go on.
        services.answers = {qv::platform::kIdNo, qv::platform::kIdYes};
        EXPECT_FALSE(list.CheckBeforeNext());
        EXPECT_TRUE(list.CheckBeforeNext());
        ASSERT_EQ(services.prompts.size(), 2u);
        EXPECT_EQ(services.prompts[0].text,
                  "You have not defined any versions for your patch.\r\n"
                  "Do you want to skip this step and add your versions and files later?");
        EXPECT_EQ(services.prompts[0].caption, "Notice");
        EXPECT_EQ(services.prompts[0].icon, PromptIcon::Question);
        EXPECT_EQ(services.prompts[0].buttons, qv::platform::PromptButtons::YesNo);
    }
    services.prompts.clear();
    {
        CVersionListModel list;
        list.AddRow(Row("1.0", "C:\\Apps\\Old"));
        list.AddRow(Row("1.5", "C:\\Apps\\Mid"));
        // The same folder as the first row in other letter case, which counts as shared. The
        // message lists this later row before the one it matches and quotes the folder as written
        // here.
        list.AddRow(Row("2.0", "c:\\apps\\OLD"));
        // The warning leaves nothing to choose: Next stays blocked until the folders differ.
        EXPECT_FALSE(list.CheckBeforeNext());
        ASSERT_EQ(services.prompts.size(), 1u);
        EXPECT_EQ(services.prompts[0].text,
                  "The following versions use the same source folder:\r\n\r\n2.0\r\n1.0\r\n\r\n"
                  "(Source folder is: \"c:\\apps\\OLD\")\r\n\r\nThis will not create a proper patch for your software.");
        EXPECT_EQ(services.prompts[0].caption, "Notice");
        EXPECT_EQ(services.prompts[0].icon, PromptIcon::Warning);
        // Changes the row in place through the list's own pointer, without an Edit and so without
        // an undo step.
        list.Versions()[2]->BaseDirectory = "C:\\Apps\\New";
        EXPECT_TRUE(list.CheckBeforeNext());
        // The count from before is unchanged, so the accepted list raised no further prompt.
        EXPECT_EQ(services.prompts.size(), 1u);
    }
}

// Compares just the file names, ignoring folder and letter case, and returns the first spelling:
// "App.exe" for C:\\one\\App.exe and D:\\two\\app.EXE. One row that differs makes the result
// empty, so nothing is proposed.
TEST(VersionListModel, CommonKeyFileName) {
    struct Case {
        std::vector<std::string> keys;
        std::string expected;
    } cases[] = {
        {{"C:\\one\\App.exe", "D:\\two\\app.EXE"}, "App.exe"},
        {{"C:\\one\\Setup.exe", "C:\\two\\App.exe"}, ""},
        {{"", "C:\\two\\App.exe", "app.exe"}, "App.exe"},  // empty names before the first are skipped
        {{"C:\\one\\App.exe", ""}, ""},                    // after it they differ
        {{"bin\\App.exe"}, "App.exe"},
        {{"", ""}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CVersionListModel list;
        for (size_t i = 0; i < c.keys.size(); ++i) list.AddRow(Row(std::to_string(i), "C:\\" + std::to_string(i), c.keys[i]));
        EXPECT_EQ(list.ProposeCommonKeyFileName(), c.expected);
    }
}

TEST(VersionPropertiesModel, ChecksInOrderWithTheirEdits) {
    qvtest::TempDir tmp;
    ASSERT_EQ(mkdir(tmp.hostPath("v1").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(tmp.hostPath("v1/bin").c_str(), 0755), 0);
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("v1/bin/app.exe"), "x"));
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("outside.exe"), "x"));
    // The files are made under their host paths, but the dialog gets the Windows form of the path,
    // as a user would enter it.
    const std::string folder = tmp.winPath("v1");

    CVersionListModel owner;
    owner.AddRow(Row("1.0", folder, "bin\\app.exe"));
    // The second row is the one edited in the cases below, so "2.0" is its own name and "1.0"
    // belongs to another row.
    owner.AddRow(Row("2.0", folder, "bin\\app.exe"));

    struct Case {
        const char* what;
        std::string name, folder, key;
        bool editing;
        // What Check returns: 0 when everything passes, otherwise the field to go back to, 1004
        // for the name, 1036 for the folder and 1037 for the key file.
        int focus;
        const char* message;
    } cases[] = {
        {"empty name", "", folder, "bin\\app.exe", false, 1004, "Version name cannot be empty."},
        {"name in use", "1.0", folder, "bin\\app.exe", false, 1004, "Version name is not unique."},
        {"edited row keeps its name", "2.0", folder, "bin\\app.exe", true, 0, ""},
        {"edited row takes another's name", "1.0", folder, "bin\\app.exe", true, 1004, "Version name is not unique."},
        {"empty folder", "3.0", "", "bin\\app.exe", false, 1036, "Source folder cannot be empty."},
        {"missing folder", "3.0", folder + "\\nope", "bin\\app.exe", false, 1036, "Source folder does not exist."},
        {"empty key file", "3.0", folder, "", false, 1037, "Key file cannot be empty."},
        {"missing key file", "3.0", folder, "bin\\none.exe", false, 1037, "Key file does not exist."},
        {"key file below the folder", "3.0", folder + "\\", "\\\\bin\\app.exe", false, 0, ""},
        {"key file as a full path", "3.0", folder, tmp.winPath("outside.exe"), false, 0, ""},
    };
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scoped(&services);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVersionPropertiesModel dialog;
        dialog.Owner = &owner;
        // Comes before the assignments, so the case's values have the last word over those of the
        // row. It also tells the name check which row to leave out; otherwise "2.0" would clash
        // with itself.
        if (c.editing) dialog.BeginEdit(owner.Versions()[1].get());
        dialog.VersionName = c.name;
        dialog.SourceFolder = c.folder;
        dialog.KeyFile = c.key;
        std::string message;
        // A key file is looked up below the source folder, and extra backslashes where the two
        // meet do no harm. A full path is taken as it stands, even outside that folder.
        EXPECT_EQ(dialog.Check(message), c.focus);
        EXPECT_EQ(message, c.message);
        // Emptied so that the count below is that of OnOK alone.
        services.prompts.clear();
        // Neither 0 nor a field, so the comparison also proves that OnOK sets the value when all
        // checks pass.
        int focus = -1;
        EXPECT_EQ(dialog.OnOK(&focus), c.focus == 0);
        EXPECT_EQ(focus, c.focus);
        if (c.focus) {
            ASSERT_EQ(services.prompts.size(), 1u);
            EXPECT_EQ(services.prompts[0].caption, "Error");
            EXPECT_EQ(services.prompts[0].icon, PromptIcon::Error);
            EXPECT_EQ(services.prompts[0].text, c.message);
        } else {
            EXPECT_TRUE(services.prompts.empty());
        }
    }

    // Without an owner a name is never in use.
    CVersionPropertiesModel lone;
    lone.VersionName = "1.0";
    lone.SourceFolder = folder;
    lone.KeyFile = "bin\\app.exe";
    std::string message;
    EXPECT_EQ(lone.Check(message), 0);
    EXPECT_EQ(lone.MakeRow().Recursive, 1u);  // recursive unless cleared
}

TEST(VersionPropertiesModel, BrowsingRemembersTheFolder) {
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scoped(&services);
    CVersionPropertiesModel dialog;
    dialog.SourceFolder = "C:\\typed";
    // One answer for each browse in the order made: a cancelled one, a folder, then a file.
    services.pickerAnswers = {{true, ""}, {false, "C:\\picked"}, {false, "C:\\picked\\app.exe"}};
    EXPECT_FALSE(dialog.BrowseSourceFolder());
    EXPECT_EQ(dialog.SourceFolder, "C:\\typed");
    EXPECT_EQ(dialog.LastFolderBrowsed, "C:\\typed");  // the start, once there was none
    EXPECT_TRUE(dialog.BrowseSourceFolder());
    EXPECT_EQ(dialog.SourceFolder, "C:\\picked");
    EXPECT_EQ(dialog.LastFolderBrowsed, "C:\\picked");
    // The key file keeps its full path, and its picker opens in the folder chosen just before.
    EXPECT_TRUE(dialog.BrowseKeyFile());
    EXPECT_EQ(dialog.KeyFile, "C:\\picked\\app.exe");
    // The cancelled browse is counted too. Fatal, because entries 0 and 2 are read below.
    ASSERT_EQ(services.pickers.size(), 3u);
    EXPECT_EQ(services.pickers[0].kind, qv::platform::PickerKind::Folder);
    EXPECT_EQ(services.pickers[0].title, "Select Folder");
    EXPECT_EQ(services.pickers[0].initialFolder, "C:\\typed");
    EXPECT_EQ(services.pickers[2].kind, qv::platform::PickerKind::Open);
    EXPECT_TRUE(services.pickers[2].mustExist);
    EXPECT_EQ(services.pickers[2].filter, "All Files (*.*)|*.*||");
    EXPECT_EQ(services.pickers[2].initialFolder, "C:\\picked");
}
