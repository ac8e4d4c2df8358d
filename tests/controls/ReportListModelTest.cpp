/*
 * Drives the report list model without a window, using a small page class over a vector of
 * records. The adapter links the model to the vector, so a deletion, a move or an undo made
 * through the list shows up in the vector, and the tests compare both sides. InitColumns comes
 * first in nearly every test, since it sets up the columns and makes the rows available for
 * selection. The width tests also go through the settings store, redirected to a temporary folder.
 * After Undo or Redo the rows have to be rebuilt before they are used again.
 */
#include "controls/ReportListModel.h"

#include "ListTestRecord.h"
#include "core/SettingsStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A page's list: the name in column 0, a fixed text in column 1.
class RecordList : public CReportListModel {
public:
    // ItemList points at this object's own adapter, which works on the caller's vector, so the
    // vector must outlive the list.
    explicit RecordList(RecordVector& v) : adapter(v) {
        ItemList = &adapter;
        ColumnNames = {"Name", "Note"};
    }
    std::string GetItemText(CArchivable* object, int column, const std::string& heading) override {
        // A non-empty cellText overrides every cell, letting a test feed raw text through the
        // model's formatting.
        if (!cellText.empty()) return cellText;
        auto* r = static_cast<CListTestRecord*>(object);
        // The mark added to the heading proves that the text came from this hook and that the
        // model passed the right column heading.
        return column == 0 ? r->Name : heading + "!";
    }
    void OnListChanged() override { ++changed; }
    void OnItemDoubleClicked(int row, CArchivable* object) override {
        doubleRow = row;
        doubleObject = object;
    }
    CObjectListAdapter<CListTestRecord> adapter;
    std::string cellText;
    int changed = 0;
    int doubleRow = -1;
    CArchivable* doubleObject = nullptr;
};

TEST(ReportListCellText, CutAndLineBreaks) {
    // 255 characters is the longest text kept whole. One more and the text is cut to 252, which
    // with the three dots makes 255 again.
    const std::string a300(300, 'a'), a255(255, 'a'), a256(256, 'a');
    // A carriage return and line feed together become one space, while either of them alone stays
    // as it is.
    struct Case {
        std::string in, out;
    } cases[] = {
        {a255, a255},
        {a256, std::string(252, 'a') + "..."},
        {a300, std::string(252, 'a') + "..."},
        {"one\r\ntwo\r\n", "one two "},
        {"lone\rcr\nlf", "lone\rcr\nlf"},
        // Characters, not bytes: 256 two-byte letters are cut after 252.
        {[] { std::string s; for (int i = 0; i < 256; ++i) s += "\xC3\xA9"; return s; }(),
         [] { std::string s; for (int i = 0; i < 252; ++i) s += "\xC3\xA9"; return s + "..."; }()},
    };
    for (const auto& c : cases) EXPECT_EQ(CReportListModel::FormatCellText(c.in), c.out) << c.in.substr(0, 20);
}

TEST(ReportListCellText, CellsComeFromTheOwnerWithTheHeading) {
    RecordVector v = MakeRecords(2);
    RecordList list(v);
    ASSERT_TRUE(list.InitColumns());
    EXPECT_EQ(list.GetCellText(1, 0), "r1");
    EXPECT_EQ(list.GetCellText(0, 1), "Note!");
    EXPECT_EQ(list.GetCellText(5, 0), "");  // no such row
    // Set after the first reads: the model asks the page again for each cell, so the new text
    // appears at once, with its line break turned into a space.
    list.cellText = "a\r\nb";
    EXPECT_EQ(list.GetCellText(0, 0), "a b");
}

struct SelectionCase {
    const char* name;
    int rows;
    std::vector<int> selected;
    int deleted;
    const char* remaining;
    int selectedAfter;  // -1: none
};

TEST(ReportListDelete, SelectionAfterDeletion) {
    // The selection goes to the first deleted row's index, or to the new last row if that index is
    // gone: deleting 7 to 9 of ten rows leaves seven, so 7 becomes 6. With nothing selected, no
    // record is removed but row 0 still gets selected. An empty list ends without a selection.
    const SelectionCase cases[] = {
        {"last three", 10, {7, 8, 9}, 3, "r0,r1,r2,r3,r4,r5,r6", 6},
        {"nothing selected", 4, {}, 0, "r0,r1,r2,r3", 0},
        {"two in the middle", 5, {1, 3}, 2, "r0,r2,r4", 1},
        {"everything", 3, {0, 1, 2}, 3, "", -1},
        {"empty list", 0, {}, 0, "", -1},
    };
    for (const auto& c : cases) {
        RecordVector v = MakeRecords(c.rows);
        RecordList list(v);
        list.InitColumns();
        for (int r : c.selected) list.Rows().SetSelected(r, true);
        EXPECT_EQ(list.DeleteSelectedItems(), c.deleted) << c.name;
        EXPECT_EQ(Names(v), c.remaining) << c.name;
        // Rows and records must shrink together, or a row would refer to an object that no longer
        // exists.
        EXPECT_EQ(list.Rows().GetCount(), static_cast<int>(v.size())) << c.name;
        const auto sel = list.Rows().GetSelectedRows();
        if (c.selectedAfter < 0) {
            EXPECT_TRUE(sel.empty()) << c.name;
        } else {
            ASSERT_EQ(sel.size(), 1u) << c.name;
            EXPECT_EQ(sel[0], c.selectedAfter) << c.name;
            EXPECT_TRUE(list.Rows().IsFocused(c.selectedAfter)) << c.name;
            EXPECT_EQ(list.GetInsertIndex(), c.selectedAfter) << c.name;
        }
        // Rows still show their own objects.
        for (int i = 0; i < list.Rows().GetCount(); ++i) EXPECT_EQ(list.Rows().GetItemData(i), v[i].get());
    }
}

TEST(ReportListMove, BothEndsAndTwoSelected) {
    // A move needs exactly one selected row with a neighbour on that side; otherwise it returns
    // false and the order stays. selectedAfter is compared only in the cases that move.
    struct Case {
        const char* name;
        std::vector<int> selected;
        bool up;
        bool moved;
        const char* order;
        int selectedAfter;
    } cases[] = {
        {"first up", {0}, true, false, "r0,r1,r2,r3", 0},
        {"last down", {3}, false, false, "r0,r1,r2,r3", 3},
        {"two selected", {1, 2}, true, false, "r0,r1,r2,r3", -1},
        {"middle up", {2}, true, true, "r0,r2,r1,r3", 1},
        {"middle down", {1}, false, true, "r0,r2,r1,r3", 2},
        {"last up", {3}, true, true, "r0,r1,r3,r2", 2},
    };
    for (const auto& c : cases) {
        RecordVector v = MakeRecords(4);
        RecordList list(v);
        list.InitColumns();
        // Selecting a second row keeps the first one selected, which the two-row case depends on.
        for (int r : c.selected) list.Rows().SelectAndFocus(r);
        EXPECT_EQ(c.up ? list.MoveSelectedItemUp() : list.MoveSelectedItemDown(), c.moved) << c.name;
        EXPECT_EQ(Names(v), c.order) << c.name;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(list.GetCellText(i, 0), v[i]->Name) << c.name;
        if (c.moved) {
            EXPECT_EQ(list.Rows().GetSelectedRows(), std::vector<int>{c.selectedAfter}) << c.name;
            EXPECT_EQ(list.GetInsertIndex(), c.selectedAfter) << c.name;
            // The moved row must also be scrolled into view, so that it can be followed past the
            // edge of the list.
            EXPECT_EQ(list.Rows().GetLastEnsuredVisible(), c.selectedAfter) << c.name;
        }
    }
}

TEST(ReportListSelection, SingleSelectionAllAndInsertIndex) {
    RecordVector v = MakeRecords(3);
    RecordList list(v);
    list.InitColumns();
    EXPECT_EQ(list.GetSingleSelection(), nullptr);
    // Without a selection new items go to the end, so the index equals the row count.
    EXPECT_EQ(list.GetInsertIndex(), 3);
    list.Rows().SelectAndFocus(1);
    EXPECT_EQ(list.GetSingleSelection(), v[1].get());
    list.SelectAll();
    // Three selected rows count as no single selection, so nullptr does not mean that nothing is
    // selected.
    EXPECT_EQ(list.GetSingleSelection(), nullptr);
    EXPECT_EQ(list.GetInsertIndex(), 1);  // focused and selected
    list.DeselectAll();
    EXPECT_EQ(list.Rows().GetSelectedCount(), 0);
    EXPECT_EQ(list.GetInsertIndex(), 3);
}

TEST(ReportListSelection, DoubleClickHooks) {
    RecordVector v = MakeRecords(3);
    RecordList list(v);
    list.InitColumns();
    // The change hook runs on each double click, the item hook only when a row is selected.
    list.OnLeftDoubleClick();  // nothing selected: only the change hook
    EXPECT_EQ(list.doubleRow, -1);
    EXPECT_EQ(list.changed, 1);
    list.Rows().SelectAndFocus(2);
    list.OnLeftDoubleClick();
    EXPECT_EQ(list.doubleRow, 2);
    EXPECT_EQ(list.doubleObject, v[2].get());
    EXPECT_EQ(list.changed, 2);
}

class ReportListWidths : public ::testing::Test {
protected:
    // The body runs after the members below are set up, so the temporary folder already exists
    // here.
    ReportListWidths() { std::filesystem::create_directories(dir_.hostPath("config/Zendrow/Quorvane/3.0")); }
    qvtest::TempDir dir_;
    // Keeps the settings file under the temporary folder. It takes its value from dir_, so it must
    // be declared after it.
    qvtest::ScopedEnv config_{"XDG_CONFIG_HOME", dir_.hostPath("config").c_str()};
    CSettingsStore& store_ = GetSettingsStore();
};

TEST_F(ReportListWidths, ReadByHeadingAndWrittenByInsertedIndex) {
    ASSERT_TRUE(store_.WriteProfileInt("RecordList", "Name", 240));
    ASSERT_TRUE(store_.WriteProfileInt("RecordList", "Note", 0));  // damaged: 100
    RecordVector v = MakeRecords(1);
    {
        RecordList list(v);
        list.ProfileSection = "RecordList";
        list.ColumnNames = {"Name", "Note", "Extra"};
        // A stored width wins over the page's: Name gets 240, not 50. Note's stored 0 is unusable
        // and becomes 100 without falling back to 60. Extra has nothing stored, and its own -3 is
        // unusable too, so it also gets 100.
        list.ColumnWidths = {50, 60, -3};
        ASSERT_TRUE(list.InitColumns());
        EXPECT_EQ(list.GetInsertedWidths(), (std::vector<int32_t>{240, 100, 100}));
        EXPECT_EQ(list.GetColumnCount(), 3);
        list.SaveColumnWidths({111, 222, 333});
    }
    // The default of -1 would show a heading that was not written.
    EXPECT_EQ(store_.GetProfileInt("RecordList", "Name", -1), 111);
    EXPECT_EQ(store_.GetProfileInt("RecordList", "Note", -1), 222);
    EXPECT_EQ(store_.GetProfileInt("RecordList", "Extra", -1), 333);
}

TEST_F(ReportListWidths, EmptySectionUsesThePageWidthsAndWritesNothing) {
    RecordVector v = MakeRecords(1);
    // The second round would start with 500 and 600 if the first had saved them. Getting 70 and
    // 100 again shows that an empty section stores nothing; 100 fills in for the width the page
    // did not give.
    for (int round = 0; round < 2; ++round) {
        RecordList list(v);
        list.ColumnWidths = {70};
        ASSERT_TRUE(list.InitColumns());
        EXPECT_EQ(list.GetInsertedWidths(), (std::vector<int32_t>{70, 100}));
        list.SaveColumnWidths({500, 600});
    }
    EXPECT_FALSE(qvtest::HostExists(dir_.hostPath("config/Zendrow/Quorvane/3.0/AppData.ini")));
}

TEST(ReportListColumns, SecondInitInsertsNothingAndNoHeadingsFail) {
    RecordVector v = MakeRecords(2);
    RecordList list(v);
    ASSERT_TRUE(list.InitColumns());
    // A heading added after the first InitColumns is ignored, although the second call still
    // returns true.
    list.ColumnNames.push_back("Late");
    EXPECT_TRUE(list.InitColumns());
    EXPECT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.GetInsertedWidths().size(), 2u);

    RecordList bare(v);
    bare.ColumnNames.clear();
    // The call fails for lack of headings but still counts as the initialisation, so the next one
    // returns true with no columns.
    EXPECT_FALSE(bare.InitColumns());
    EXPECT_TRUE(bare.InitColumns());  // already initialised
    EXPECT_EQ(bare.GetColumnCount(), 0);
}

TEST(ReportListUndo, UndoOfADeleteRestoresNewObjects) {
    RecordVector v = MakeRecords(4);
    RecordList list(v);
    list.InitColumns();
    ASSERT_TRUE(list.TakeSnapshot());
    list.Rows().SetSelected(1, true);
    list.Rows().SetSelected(2, true);
    ASSERT_EQ(list.DeleteSelectedItems(), 2);
    // A snapshot is taken on both sides of the change: the first is what Undo returns to, the
    // second is what Redo brings back.
    ASSERT_TRUE(list.TakeSnapshot());
    EXPECT_EQ(Names(v), "r0,r3");

    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(Names(v), "r0,r1,r2,r3");
    // Undo replaces the records with new objects, so rows holding the old pointers must go. They
    // stay empty until RebuildItems links them to the restored records.
    EXPECT_EQ(list.Rows().GetCount(), 0);  // the page rebuilds the rows
    list.RebuildItems();
    EXPECT_EQ(list.GetCellText(1, 0), "r1");
    EXPECT_NE(list.Rows().GetItemData(1), nullptr);

    ASSERT_TRUE(list.Redo());
    list.RebuildItems();
    EXPECT_EQ(Names(v), "r0,r3");
    EXPECT_EQ(list.Rows().GetCount(), 2);
}

} // namespace
