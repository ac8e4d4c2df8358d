// The include scripts page's rules over the document's list: cells, name
// searches, button states, add and replace, removal questions, copy and
// paste, the editor's arguments and the duplicate check.
#include "scripting/IncludeScriptListModel.h"

#include "core/XmlDocument.h"
#include "platform/Services.h"
#include "project/SessionVarManager.h"

#include <gtest/gtest.h>

using namespace qv::platform;

namespace {

class IncludeScriptListModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.AddDefaultScript();
        Add("C:\\Scripts\\a.lua", {"Debug", "Release"});
        Add("C:\\Scripts\\b.lua", {"All"});
        Add("C:\\Scripts\\c.lua", {});
        // The model was created over an empty list and the records went in without its knowledge,
        // so this comes last: rows and undo history start from the four records.
        model.StartHistory();
    }
    // Puts the record straight into the list, past the model. The rows do not follow until
    // StartHistory or RebuildItems is called.
    void Add(const std::string& name, ConfigNameSet configs) {
        auto r = std::make_unique<CGlobalIncludeLuaFile>();
        r->Filename = name;
        r->BuildConfigs = std::move(configs);
        list.Files.push_back(std::move(r));
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& r : list.Files) out.push_back(r->Filename);
        return out;
    }
    // Row names, so a row-list mismatch shows.
    std::vector<std::string> RowNames() {
        // Reads the names through the model's rows, whereas Names reads the list; comparing the
        // two shows whether both have the same order and length.
        std::vector<std::string> out;
        for (int row = 0; row < model.Rows().GetCount(); ++row) out.push_back(model.GetCellText(row, 0));
        return out;
    }
    // Replaces the selection. Without a focus argument the value -1 means that no row is given the
    // focus here.
    void Select(std::initializer_list<int> rows, int focus = -1) {
        model.DeselectAll();
        for (int r : rows) model.Rows().SetSelected(r, true);
        if (focus >= 0) model.Rows().SetFocused(focus, true);
    }

    static constexpr const char* kDefault = "#QVDIR#\\Includes\\Scripts\\_Global_Functions.lua";
    CGlobalIncludeScriptList list;
    // Keeps working on the list it is given, so the list is declared first and outlives it.
    CIncludeScriptListModel model{&list};
    RecordingServices rec;
    ScopedServices scope{&rec};
};

TEST_F(IncludeScriptListModelTest, CellsShowTheNameAndTheConfigurations) {
    EXPECT_EQ(model.ColumnNames, (std::vector<std::string>{"Filename", "Build Configurations"}));
    EXPECT_EQ(model.ProfileSection, "LuaIncludesList");
    ASSERT_EQ(model.Rows().GetCount(), 4);
    EXPECT_EQ(model.GetCellText(0, 0), kDefault);
    EXPECT_EQ(model.GetCellText(0, 1), "All");
    EXPECT_EQ(model.GetCellText(1, 1), "Debug,Release");
    EXPECT_EQ(model.GetCellText(3, 1), "");
    // A column title the model does not know gives an empty cell, as does a null record in the
    // next check.
    EXPECT_EQ(model.GetItemText(list.Files[1].get(), 0, "Other"), "");
    EXPECT_EQ(model.GetItemText(nullptr, 0, "Filename"), "");

    // Names compare ignoring case, from the row given.
    list.Files[3]->Filename = "c:\\SCRIPTS\\A.LUA";
    EXPECT_EQ(model.FindByFilename("C:\\Scripts\\a.lua", 0), 1);
    // The start row is included in the search. From row 2 the match in row 1 is passed over and
    // row 3 is found; row 4 lies behind the last row, so the search gives -1.
    EXPECT_EQ(model.FindByFilename("C:\\Scripts\\a.lua", 2), 3);
    EXPECT_EQ(model.FindByFilename("C:\\Scripts\\a.lua", 4), -1);
    EXPECT_EQ(model.CountByFilename("c:\\scripts\\a.lua", 0), 2);
    // The count starts at the given row too: rows 1 and 3 match, but only row 3 lies at or after
    // row 2.
    EXPECT_EQ(model.CountByFilename("c:\\scripts\\a.lua", 2), 1);
    EXPECT_EQ(model.FindItem(list.Files[2].get(), 0), 2);
    // Records are looked up by identity: the one in row 2 is not found when the search starts at
    // row 3.
    EXPECT_EQ(model.FindItem(list.Files[2].get(), 3), -1);

    // No list: no rows, nothing pasted or added.
    CIncludeScriptListModel none(nullptr);
    none.StartHistory();
    EXPECT_EQ(none.Rows().GetCount(), 0);
    EXPECT_EQ(none.AddRecord("x.lua", {"All"}, nullptr), -1);
    EXPECT_EQ(none.PasteFromText("<KLN7_CB_INCLUDE_FILES/>"), 0);
    // Even with something to paste, a model without a list does not offer it.
    EXPECT_FALSE(none.GetMenuStates(true).paste);
}

TEST_F(IncludeScriptListModelTest, ButtonsFollowTheSelection) {
    using B = CIncludeScriptListModel::Buttons;
    struct Case {
        std::vector<int> selected;
        int focus;
        B want;
    };
    // The five flags are compared by position. The third is off in the first row and the fourth in
    // the last, as there is nowhere to move up or down. With two rows selected only the first and
    // fifth stay on.
    const Case cases[] = {
        {{}, -1, B{}},
        {{0}, 0, B{true, true, false, true, true}},
        {{2}, 2, B{true, true, true, true, true}},
        {{3}, 3, B{true, true, true, false, true}},
        {{3}, 1, B{true, true, true, false, true}},  // the focus on another row
        {{1, 2}, 2, B{true, false, false, false, true}},
    };
    for (const Case& c : cases) {
        model.DeselectAll();
        for (int r : c.selected) model.Rows().SetSelected(r, true);
        if (c.focus >= 0) model.Rows().SetFocused(c.focus, true);
        EXPECT_EQ(model.GetButtons(), c.want) << c.selected.size() << " focus " << c.focus;
    }
    // One row alone moves nowhere.
    list.Files.resize(1);
    // The list was cut behind the model's back, so the old history is dropped and a new one
    // started; the rows then match the single record.
    model.ClearUndo();
    model.StartHistory();
    Select({0}, 0);
    EXPECT_EQ(model.GetButtons(), (B{true, true, false, false, true}));

    // The menu: Undo only after a change; Select All while not all are.
    auto m = model.GetMenuStates(false);
    EXPECT_FALSE(m.undo);
    EXPECT_FALSE(m.redo);
    EXPECT_FALSE(m.paste);
    // The only row is already selected, so there is nothing more to select.
    EXPECT_FALSE(m.selectAll);
    EXPECT_TRUE(m.deselectAll && m.add && m.properties && m.copy && m.cut);
    model.AddRecord("new.lua", {"All"}, nullptr);
    m = model.GetMenuStates(true);
    EXPECT_TRUE(m.undo);
    EXPECT_TRUE(m.paste);
    // The added row is now the only one selected out of two, which makes Select All available
    // again.
    EXPECT_TRUE(m.selectAll);
    EXPECT_TRUE(model.Undo());
    EXPECT_TRUE(model.GetMenuStates(false).redo);
    EXPECT_EQ(list.Files.size(), 1u);
}

TEST_F(IncludeScriptListModelTest, AddAppendsOrReusesTheReplacedRecord) {
    // Without a record to replace, the new one goes to the end; the result is its row, 4 after
    // rows 0 to 3.
    const int row = model.AddRecord("D:\\new.lua", {"Debug"}, nullptr);
    EXPECT_EQ(row, 4);
    ASSERT_EQ(list.Files.size(), 5u);
    EXPECT_EQ(list.Files[4]->Filename, "D:\\new.lua");
    EXPECT_EQ(list.Files[4]->QXReq, 0);
    EXPECT_EQ(model.Rows().GetSelectedRows(), std::vector<int>{4});
    EXPECT_TRUE(model.Rows().IsFocused(4));

    // The same name in other letter case: the user agreed to replace, so
    // the default script's record takes the new name and loses its mark.
    CGlobalIncludeLuaFile* other = FindOtherIncludeByFilename(&list, nullptr, "#qvdir#\\INCLUDES\\scripts\\_global_functions.lua");
    ASSERT_EQ(other, list.Files[0].get());
    EXPECT_EQ(FindOtherIncludeByFilename(&list, other, other->Filename), nullptr);
    EXPECT_EQ(FindOtherIncludeByFilename(nullptr, nullptr, "x"), nullptr);
    // Writes into the existing record and returns its row, 0, so the list keeps its five entries.
    EXPECT_EQ(model.AddRecord("#qvdir#\\INCLUDES\\scripts\\_global_functions.lua", {"Release"}, other), 0);
    EXPECT_EQ(list.Files.size(), 5u);
    EXPECT_EQ(model.Rows().GetCount(), 5);
    EXPECT_EQ(list.Files[0]->QXReq, 0);
    EXPECT_EQ(list.Files[0]->BuildConfigs, ConfigNameSet{"Release"});
    EXPECT_EQ(model.Rows().GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(model.GetUndoCount(), 3u);
}

TEST_F(IncludeScriptListModelTest, PropertiesReplaceTheOtherRecordOfThatName) {
    Select({1}, 1);
    CGlobalIncludeLuaFile* edited = list.Files[1].get();
    CGlobalIncludeLuaFile* other = FindOtherIncludeByFilename(&list, edited, "c:\\scripts\\B.lua");
    ASSERT_EQ(other, list.Files[2].get());
    // Row 1 takes the name held by row 2, and the record in row 2 is removed, leaving three. The
    // pointer in other must not be used after this call.
    model.ApplyProperties(edited, "C:\\Scripts\\B.lua", {"All"}, other);
    EXPECT_EQ(Names(), (std::vector<std::string>{kDefault, "C:\\Scripts\\B.lua", "C:\\Scripts\\c.lua"}));
    EXPECT_EQ(RowNames(), Names());
    EXPECT_EQ(model.Rows().GetSelectedRows(), std::vector<int>{1});
    EXPECT_TRUE(model.CanUndo());
    // A single Undo brings the removed record back.
    EXPECT_TRUE(model.Undo());
    EXPECT_EQ(list.Files.size(), 4u);
}

TEST_F(IncludeScriptListModelTest, RemovingTheLastRowOfARequiredFileAsksFirst) {
    // No: nothing goes, also not the other selected rows.
    Select({0, 2});
    rec.answers = {kIdNo};
    // The result is the number of rows removed. One No cancels the whole removal, so the plain row
    // 2 stays as well.
    EXPECT_EQ(model.RemoveSelected(), 0);
    EXPECT_EQ(list.Files.size(), 4u);
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].text,
              std::string("The file '") + kDefault +
                  "'\r\nis an automatically included file which should usually not be removed from your "
                  "project.\r\nRemoving this file may cause your setup to not function properly.\r\n\r\nAre you "
                  "sure that you want to remove it from your project?");
    EXPECT_EQ(rec.prompts[0].caption, "Confirm");
    EXPECT_EQ(rec.prompts[0].buttons, PromptButtons::YesNo);

    // A second row of the same name: no question.
    Add(std::string("#qvdir#\\includes\\scripts\\_GLOBAL_FUNCTIONS.LUA"), {"All"});
    // Needed because Add bypasses the model; without it the new row would be missing.
    model.RebuildItems();
    Select({0});
    EXPECT_EQ(model.RemoveSelected(), 1);
    EXPECT_EQ(rec.prompts.size(), 1u);
    // Plain rows go without a question; Yes lets a required one go.
    list.Files[2]->QXReq = 1;
    Select({0, 2});
    rec.answers.push_back(kIdYes);
    EXPECT_EQ(model.RemoveSelected(), 2);
    EXPECT_EQ(rec.prompts.size(), 2u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"C:\\Scripts\\b.lua", "#qvdir#\\includes\\scripts\\_GLOBAL_FUNCTIONS.LUA"}));
    EXPECT_EQ(RowNames(), Names());
    Select({});
    EXPECT_EQ(model.RemoveSelected(), 0);
}

TEST_F(IncludeScriptListModelTest, CopyWritesTheSelectedRecordsAndPasteInsertsThemAtTheFocusedRow) {
    Select({1, 2, 3});
    // The copied text is an XML document of its own, with one child element per selected record
    // under a fixed root that paste looks for.
    const std::string text = model.CopySelectedToText();
    CXmlDocument xml;
    ASSERT_TRUE(xml.SetDocument(text));
    ASSERT_TRUE(xml.FindElement("KLN7_CB_INCLUDE_FILES"));
    int children = 0;
    while (xml.FindChildElement("GlobalIncludeScriptFile")) ++children;
    EXPECT_EQ(children, 3);
    EXPECT_NE(text.find("<Cfg>Debug</Cfg>"), std::string::npos);
    Select({});
    EXPECT_EQ(model.CopySelectedToText(), "");

    // The second row selected and focused: the three go in before it.
    Select({1}, 1);
    const size_t undoBefore = model.GetUndoCount();
    // The three records take rows 1 to 3 and the old a.lua moves from row 1 to row 4. The pasted
    // rows become the selection, ready for a further action.
    EXPECT_EQ(model.PasteFromText(text), 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{kDefault, "C:\\Scripts\\a.lua", "C:\\Scripts\\b.lua",
                                                 "C:\\Scripts\\c.lua", "C:\\Scripts\\a.lua", "C:\\Scripts\\b.lua",
                                                 "C:\\Scripts\\c.lua"}));
    EXPECT_EQ(RowNames(), Names());
    EXPECT_EQ(model.Rows().GetSelectedRows(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.Files[1]->BuildConfigs, (ConfigNameSet{"Debug", "Release"}));
    EXPECT_EQ(model.GetUndoCount(), undoBefore + 3);  // one snapshot per record
    // The wait cursor is switched on once and off once for the whole paste, not per record.
    EXPECT_EQ(rec.waitCursor, (std::vector<bool>{true, false}));

    // Without a focused selection they go at the end.
    Select({});
    // Seven records are in the list by now, so the pasted ones become rows 7, 8 and 9.
    EXPECT_EQ(model.PasteFromText(text), 3);
    EXPECT_EQ(list.Files.size(), 10u);
    EXPECT_EQ(model.Rows().GetSelectedRows(), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(RowNames(), Names());
}

TEST_F(IncludeScriptListModelTest, PasteOfOtherTextChangesNothing) {
    // Nothing at all, no XML, a right child under a wrong root, an unfinished document, and a
    // right root without any known child.
    const char* texts[] = {
        "",
        "plain words",
        "<OTHER_ROOT><GlobalIncludeScriptFile><Filename>x</Filename></GlobalIncludeScriptFile></OTHER_ROOT>",
        "<KLN7_CB_INCLUDE_FILES><GlobalIncludeScriptFile>",  // broken
        "<KLN7_CB_INCLUDE_FILES><FileData/></KLN7_CB_INCLUDE_FILES>",
    };
    for (const char* t : texts) {
        EXPECT_EQ(model.PasteFromText(t), 0) << t;
        EXPECT_EQ(list.Files.size(), 4u) << t;
        EXPECT_EQ(model.Rows().GetCount(), 4) << t;
    }
    // A paste that adds nothing also leaves no undo step.
    EXPECT_FALSE(model.CanUndo());
}

TEST_F(IncludeScriptListModelTest, EditScriptsGivesOneExpandedArgumentPerSelectedRow) {
    CSessionVarManager constants;
    constants.Set("#QVDIR#", "C:\\Program Files\\Quorvane", 0);
    // Quotes and blanks inside a path come through unchanged, since each selected row gives one
    // whole argument and not a piece of a command line.
    list.Files[2]->Filename = "C:\\My \"odd\" scripts\\b.lua";
    // The default script's name holds the constant #QVDIR#, which is replaced by the folder set
    // above; the other row holds no constant and stays as it is.
    Select({0, 2});
    EXPECT_EQ(model.EditScriptArguments(constants),
              (std::vector<std::string>{"C:\\Program Files\\Quorvane\\Includes\\Scripts\\_Global_Functions.lua",
                                        "C:\\My \"odd\" scripts\\b.lua"}));
    Select({});
    EXPECT_TRUE(model.EditScriptArguments(constants).empty());
}

TEST_F(IncludeScriptListModelTest, LeavingIsRefusedWhileANameAppearsTwice) {
    EXPECT_TRUE(model.CheckDuplicates());
    EXPECT_TRUE(rec.prompts.empty());
    // Gives row 3 the name of row 1 in other letter case, which is enough to count as a duplicate.
    list.Files[3]->Filename = "c:\\SCRIPTS\\A.lua";
    // Selects a row that is no duplicate, to show that the check drops the old selection and marks
    // the clashing rows 1 and 3 instead.
    Select({2});
    EXPECT_FALSE(model.CheckDuplicates());
    EXPECT_EQ(model.Rows().GetSelectedRows(), (std::vector<int>{1, 3}));
    ASSERT_EQ(rec.prompts.size(), 1u);
    // The message spells the name as the first of the clashing rows does.
    EXPECT_EQ(rec.prompts[0].text,
              "The file 'C:\\Scripts\\a.lua'\r\nappears more than once in the list.\r\n\r\nPlease correct the "
              "selected items.");
    EXPECT_EQ(rec.prompts[0].caption, "Duplicates Are Not Allowed");
    EXPECT_EQ(rec.prompts[0].icon, PromptIcon::Warning);
}

} // namespace
