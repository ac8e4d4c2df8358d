// The rules of the Columns and Filters pages without their windows: the
// check list over the column definitions, the filter rows, and the bracket
// of saves and reloads around the Filters Manager.

#include "shell/ColumnsPageModel.h"
#include "shell/FilterListModel.h"

#include "platform/HostFile.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Buttons = CColumnsPageModel::Buttons;

// Up needs a selected row other than the first, down one other than the last. Check all is on
// while some row is unchecked, uncheck all while some row is checked. Row 2 of checked, unchecked,
// checked can therefore move up but not down, and both check buttons are on.
TEST(ColumnsPageRules, ButtonStates) {
    struct Case {
        int selected;
        std::vector<bool> checks;
        Buttons expected;  // up, down, check all, uncheck all
    };
    const Case cases[] = {
        {-1, {true, false, true}, {false, false, true, true}},
        {0, {true, true, true}, {false, true, false, true}},
        {1, {false, false, false}, {true, true, true, false}},
        {2, {true, false, true}, {true, false, true, true}},
        {0, {true}, {false, false, false, true}},
        // A selection past the rows is none.
        {5, {true, false}, {false, false, true, true}},
        // No rows: every row has the same state both ways.
        {-1, {}, {false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CColumnsPageModel::GetButtons(c.selected, c.checks), c.expected) << "selected " << c.selected;
}

class ColumnsPageModelTest : public ::testing::Test {
protected:
    ColumnsPageModelTest() : m_scoped(&services) {
        columns.SetFiles(tmp.winPath("user.xml"), tmp.winPath("default.xml"));
        EXPECT_TRUE(qvtest::WriteHostFile(tmp.hostPath("default.xml"),
                                          "<Columns><ColumnData><Text>Filename</Text></ColumnData>"
                                          "<ColumnData><Text>Size</Text><Visible>0</Visible></ColumnData>"
                                          "<ColumnData><Text>Date</Text></ColumnData></Columns>"));
        // The recorder is already in place when the constructor body runs, so a prompt raised by
        // this load would be recorded as well.
        columns.Load();
    }
    // Writes one word per definition in list order, with + for visible and - for hidden. The file
    // above gives "Filename+ Size- Date+ ".
    std::string Order() const {
        std::string out;
        for (const auto& d : columns.Definitions) out += d->Text + (d->Visible ? "+" : "-") + " ";
        return out;
    }

    qvtest::TempDir tmp;
    qv::platform::RecordingServices services;
    CFileListColumnManager columns;
    // Keeps working on the manager above, which has to be declared before it. What the model
    // changes shows at once in columns.Definitions.
    CColumnsPageModel model{columns};

private:
    qv::platform::ScopedServices m_scoped;
};

TEST_F(ColumnsPageModelTest, RowsChecksAndMoves) {
    const auto rows = model.GetRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (CColumnsPageModel::Row{"Size", false, columns.Definitions[1].get()}));

    model.TakeChecks({false, true, true, true});  // the extra check is ignored
    EXPECT_EQ(Order(), "Filename- Size+ Date+ ");

    // The second argument is true for up. A move returns the row's new index, which lets the
    // caller keep it selected, or -1 when it is at the edge or nothing is selected.
    EXPECT_EQ(model.Move(0, true), -1);
    EXPECT_EQ(model.Move(2, false), -1);
    EXPECT_EQ(model.Move(-1, false), -1);
    EXPECT_EQ(model.Move(2, true), 1);
    EXPECT_EQ(Order(), "Filename- Date+ Size+ ");
    // Filename keeps its minus in the new place: the whole definition moves, not just its text.
    EXPECT_EQ(model.Move(0, false), 1);
    EXPECT_EQ(Order(), "Date+ Filename- Size+ ");

    model.SetAllVisible(false);
    EXPECT_EQ(Order(), "Date- Filename- Size- ");
    // Hidden columns stay in the file.
    ASSERT_TRUE(columns.Save());
    CFileListColumnManager again;
    again.SetFiles(columns.UserColumnFile, columns.DefaultColumnFile);
    again.Load();
    ASSERT_EQ(again.Definitions.size(), 3u);
    EXPECT_EQ(again.Definitions[0]->Text, "Date");
    EXPECT_EQ(again.Definitions[2]->Visible, 0);
}

TEST_F(ColumnsPageModelTest, DefaultsDeleteTheUserFileAndReadTheDefaults) {
    // Gives the user file an order that differs from the defaults, so that restoring them has a
    // visible effect.
    model.Move(0, false);
    ASSERT_TRUE(columns.Save());
    ASSERT_TRUE(qv::platform::PathExists(columns.UserColumnFile));
    // The user file has to go before the reload, because Load prefers it and would bring the moved
    // order back.
    model.RestoreDefaults();
    EXPECT_FALSE(qv::platform::PathExists(columns.UserColumnFile));
    EXPECT_EQ(Order(), "Filename+ Size- Date+ ");
    // Without a user file it does the same, quietly.
    model.RestoreDefaults();
    EXPECT_EQ(Order(), "Filename+ Size- Date+ ");
    EXPECT_TRUE(services.prompts.empty());
}

TEST_F(ColumnsPageModelTest, DefaultsWithADamagedDefaultFileLeaveAnEmptyListAndSayWhy) {
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("default.xml"), "<Columns><ColumnData>"));
    // There is no user file to turn to, and the three rows loaded by the fixture are not kept as a
    // substitute.
    model.RestoreDefaults();
    EXPECT_TRUE(model.GetRows().empty());
    ASSERT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.prompts[0].text, "Failed to load column defaults file: " + columns.DefaultColumnFile);
    EXPECT_EQ(CColumnsPageModel::GetButtons(-1, {}), Buttons{});
}

// ---------------------------------------------------------------- filters

void MakeFilters(CFilterList& list) {
    list.AddFilter("Libraries", CKLNFilesFilter::kPropExtension, CKLNFilesFilter::kRuleEqual, "dll");
    list.AddFilter("Missing", CKLNFilesFilter::kPropStatus, CKLNFilesFilter::kRuleEqual, "Missing");
    // Neither number is one of the named constants. The cells must still show a text for both,
    // here Status and Does Not Match Pattern.
    list.AddFilter("Odd", 99, -3, "x");
}

TEST(FilterListModel, CellsButtonsAndEdits) {
    CFilterList list;
    MakeFilters(list);
    CFilterListModel model(&list);
    ASSERT_TRUE(model.InitColumns());
    model.RebuildItems();
    ASSERT_EQ(model.Rows().GetCount(), 3);
    const std::vector<std::string> expected[] = {
        {"Libraries", "File Extension", "Equal To", "dll"},
        {"Missing", "Status", "Equal To", "Missing"},
        {"Odd", "Status", "Does Not Match Pattern", "x"},
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(model.GetCellText(row, column), expected[row][static_cast<size_t>(column)]) << row << column;

    using B = CFilterListModel::Buttons;
    // The first button is on in every state checked here, the second needs at least one selected
    // row and the third exactly one. With two rows selected there is no edit target, so the
    // pointer is null.
    EXPECT_EQ(model.GetButtons(), (B{true, false, false}));
    EXPECT_EQ(model.GetEditTarget(), nullptr);
    model.Rows().SetSelected(0, true);
    model.Rows().SetSelected(2, true);
    EXPECT_EQ(model.GetButtons(), (B{true, true, false}));
    EXPECT_EQ(model.GetEditTarget(), nullptr);
    model.Rows().SetSelected(0, false);
    EXPECT_EQ(model.GetButtons(), (B{true, true, true}));
    // This is the filter in the list itself and not a copy, so a change made through the pointer
    // changes the list.
    EXPECT_EQ(model.GetEditTarget(), list.Filters[2].get());
    EXPECT_EQ(model.GetEditRow(), 2);

    CKLNFilesFilter added;
    added.Name = "Big";
    // The new filter goes to the end, after rows 0 to 2, and its row is returned. With only a name
    // set, its property shows as Filename.
    EXPECT_EQ(model.AddFilter(added), 3);
    ASSERT_EQ(list.Filters.size(), 4u);
    EXPECT_EQ(model.FilterAt(3), list.Filters[3].get());
    EXPECT_EQ(model.GetCellText(3, 1), "Filename");

    // Removing deletes the selected filters from the list itself.
    model.Rows().SetSelected(0, true);
    // Row 2 is still selected from before the addition, so with row 0 two filters go: Libraries
    // and Odd.
    EXPECT_EQ(model.DeleteSelectedItems(), 2);
    ASSERT_EQ(list.Filters.size(), 2u);
    EXPECT_EQ(list.Filters[0]->Name, "Missing");
    EXPECT_EQ(list.Filters[1]->Name, "Big");
    model.SelectAll();
    model.DeleteSelectedItems();
    EXPECT_TRUE(list.Filters.empty());
    EXPECT_EQ(model.GetButtons(), (B{true, false, false}));

    // A model without a list has nowhere to put a filter and answers -1.
    CFilterListModel none(nullptr);
    EXPECT_EQ(none.AddFilter(added), -1);
}

class FilterListEditTest : public ::testing::Test {
protected:
    FilterListEditTest() : m_scoped(&services) { MakeFilters(list); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& f : list.Filters) out.push_back(f->Name);
        return out;
    }
    qvtest::TempDir tmp;
    qv::platform::RecordingServices services;
    CFilterList list;

private:
    qv::platform::ScopedServices m_scoped;
};

TEST_F(FilterListEditTest, SavedFirstOkSavesCancelReads) {
    const std::string file = tmp.winPath("_filters.xml");
    // Saving also ties the list to this file, which the edits below then use.
    ASSERT_TRUE(list.SaveToFile(file));
    // The file still says Libraries, so the name found after Cancel tells which of the two states
    // was restored.
    list.Filters[0]->Name = "Changed before";
    {
        // The path given here serves only a list that has no file of its own. This one has, so
        // unused.xml must never appear.
        CFilterListEdit edit(list, tmp.winPath("unused.xml"));
        list.Filters.erase(list.Filters.begin());
        edit.Cancel();
    }
    // The list as it was when the sheet opened, not as the file had it.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Changed before", "Missing", "Odd"}));
    EXPECT_FALSE(qv::platform::PathExists(tmp.winPath("unused.xml")));
    {
        CFilterListEdit edit(list, {});
        list.AddFilter("New", 6, 1, "");
        // Commit writes to the list's own file: the three restored filters and the new one make
        // the four read back below.
        EXPECT_TRUE(edit.Commit());
    }
    CFilterList read;
    ASSERT_TRUE(read.LoadFromFile(file));
    EXPECT_EQ(read.Filters.size(), 4u);
}

TEST_F(FilterListEditTest, CancelBringsTheCopyBackWhenTheFileIsGoneOrNeverWritten) {
    // Neither filter file could be read at start: the list has no file of
    // its own and takes the user's.
    const std::string user = tmp.winPath("_filters.xml");
    {
        // The list is written to its new file as soon as the edit opens, before anything has
        // changed.
        CFilterListEdit edit(list, user);
        EXPECT_EQ(list.FileName, user);
        EXPECT_TRUE(qv::platform::PathExists(user));
        list.RemoveAll();
        // Damaged behind the sheet's back.
        ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("_filters.xml"), "<KLNListFilters><Filter>"));
        // By now the list is empty and the file unreadable, so the filters can only come from the
        // copy the edit holds.
        edit.Cancel();
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"Libraries", "Missing", "Odd"}));

    // A folder that does not exist: nothing can be written, Cancel still
    // restores and OK says it failed.
    list.FileName = tmp.winPath("no\\such\\folder\\f.xml");
    CFilterListEdit edit(list, {});
    list.Filters.pop_back();
    // A failed Commit does not use up the edit: the Cancel after it still brings back the filter
    // removed above.
    EXPECT_FALSE(edit.Commit());
    edit.Cancel();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Libraries", "Missing", "Odd"}));
}

} // namespace
