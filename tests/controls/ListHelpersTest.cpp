/*
 * Checks the helpers that keep a list control's rows in step with an object list, and those that
 * carry text or serialized lists over a clipboard. Fixture joins a record vector, an adapter that
 * edits that same vector and the rows filled from it, so a test can compare both sides after each
 * step. The clipboard tests use an in-memory clipboard; mode 0 copies to it and mode 1 pastes from
 * it. Pasting appends to what the target already holds.
 */
#include "controls/ListHelpers.h"

#include "ListTestRecord.h"
#include "core/MemFile.h"

#include <gtest/gtest.h>

namespace {

struct Fixture {
    explicit Fixture(int n) : v(MakeRecords(n)), list(v) { ListCtrlRefill(rows, list); }
    // The order matters: members are built in declaration order, and list is constructed from v.
    RecordVector v;
    CObjectListAdapter<CListTestRecord> list;
    CListRows rows;
};

TEST(ListHelpers, RefillDeleteAndMove) {
    Fixture f(5);
    EXPECT_EQ(f.rows.GetCount(), 5);
    f.rows.SetSelected(3, true);
    f.rows.SetSelected(4, true);
    EXPECT_EQ(ListCtrlDeleteSelection(f.rows, f.list), 2);
    EXPECT_EQ(Names(f.v), "r0,r1,r2");
    EXPECT_EQ(f.rows.GetSelectedRows(), std::vector<int>{2});  // the new last row

    // With nothing selected the delete returns 0 and removes nothing, yet it leaves row 0
    // selected, which the moves below start from.
    ListCtrlDeselectAll(f.rows);
    EXPECT_EQ(ListCtrlDeleteSelection(f.rows, f.list), 0);
    EXPECT_EQ(f.rows.GetSelectedRows(), std::vector<int>{0});

    EXPECT_EQ(ListCtrlMoveSelectionUp(f.rows, f.list), 0);  // first row
    EXPECT_EQ(ListCtrlMoveSelectionDown(f.rows, f.list), 1);
    EXPECT_EQ(Names(f.v), "r1,r0,r2");
    // The row data moved along with the object, so row 1 still points at the record now at index
    // 1.
    EXPECT_EQ(f.rows.GetItemData(1), f.v[1].get());
    // Row 1 is still selected after its move, so this makes two, and moving works only for a
    // single selected row.
    f.rows.SetSelected(0, true);
    EXPECT_EQ(ListCtrlMoveSelectionDown(f.rows, f.list), 0);  // two selected
    EXPECT_EQ(Names(f.v), "r1,r0,r2");

    ListCtrlDeselectAll(f.rows);
    ListCtrlSelectObject(f.rows, f.v[2].get());
    EXPECT_EQ(f.rows.GetSelectedRows(), std::vector<int>{2});
    EXPECT_EQ(ListCtrlMoveSelectionDown(f.rows, f.list), 0);  // last row
}

TEST(ListHelpers, CloneMakesNewObjects) {
    Fixture f(3);
    RecordVector copy = MakeRecords(1);
    CObjectListAdapter<CListTestRecord> target(copy);
    ASSERT_TRUE(CloneObListBySerialize(&f.list, &target));
    // The record that was in the target is gone: cloning replaces, and appending would have given
    // r0,r0,r1,r2.
    EXPECT_EQ(Names(copy), "r0,r1,r2");
    // Different addresses prove that the records were rebuilt and are not shared between the
    // lists.
    EXPECT_NE(copy[0].get(), f.v[0].get());
    EXPECT_FALSE(CloneObListBySerialize(static_cast<IObjectList*>(nullptr), &target));
}

TEST(Clipboard, TextHeadAndRootTest) {
    CMemoryClipboard clip;
    const std::string pad58(58, ' ');  // "<KLN_SCREENS>" then ends at 71 characters
    // The bracketed root is 13 characters and has to end within the first 72: 59 blanks give 72
    // and match, 60 give 73 and do not. Case is ignored in both the text and the name.
    struct Case {
        const char* name;
        std::string text;
        const char* root;
        bool found;
    } cases[] = {
        {"at the start", "<KLN_SCREENS><Screen/>", "KLN_SCREENS", true},
        {"lower case text", "<kln_screens>", "KLN_SCREENS", true},
        {"lower case name", "<KLN_SCREENS>", "kln_screens", true},
        {"ends at 72", std::string(59, ' ') + "<KLN_SCREENS>", "KLN_SCREENS", true},
        {"ends at 73", std::string(60, ' ') + "<KLN_SCREENS>", "KLN_SCREENS", false},
        {"other root", "<KLN_BUTTONS>", "KLN_SCREENS", false},
        {"no brackets", "KLN_SCREENS", "KLN_SCREENS", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(CopyTextToClipboard(clip, c.text, true));
        EXPECT_EQ(ClipboardHasXmlRoot(clip, c.root), c.found) << c.name;
    }
    const std::string big(2000, 'x');
    ASSERT_TRUE(CopyTextToClipboard(clip, big, true));
    EXPECT_EQ(GetClipboardText(clip), big);
    EXPECT_EQ(GetClipboardTextHead(clip, 1024), std::string(1024, 'x'));
    // A head longer than 1024 is refused with an empty text, not shortened to 1024.
    EXPECT_EQ(GetClipboardTextHead(clip, 1025), "");
    EXPECT_EQ(GetClipboardTextHead(clip, 5), "xxxxx");
    // The helpers must close the clipboard after each use, or the next one could not open it.
    EXPECT_FALSE(clip.IsOpen());

    // From here on opening fails, and each helper has to report that as empty text or false.
    clip.failOpen = true;
    EXPECT_EQ(GetClipboardText(clip), "");
    EXPECT_FALSE(ClipboardHasXmlRoot(clip, "x"));
    EXPECT_FALSE(CopyTextToClipboard(clip, "a", true));
}

TEST(Clipboard, TextUnderAFormatAppendsOnPaste) {
    CMemoryClipboard clip;
    std::string text = "<A/>";
    // Modes other than 0 and 1 are refused, and so is an empty format name.
    EXPECT_FALSE(ClipboardTextWithFormat(clip, 2, text, "Fmt"));
    EXPECT_FALSE(ClipboardTextWithFormat(clip, 0, text, ""));
    std::string pasted = "head:";
    EXPECT_FALSE(ClipboardTextWithFormat(clip, 1, pasted, "Fmt"));  // not present
    ASSERT_TRUE(CopyTextToClipboard(clip, "plain", true));
    ASSERT_TRUE(ClipboardTextWithFormat(clip, 0, text, "Fmt"));
    EXPECT_EQ(GetClipboardText(clip), "");  // emptied first
    ASSERT_TRUE(ClipboardTextWithFormat(clip, 1, pasted, "Fmt"));
    EXPECT_EQ(pasted, "head:<A/>");
    std::string empty;
    EXPECT_FALSE(ClipboardTextWithFormat(clip, 0, empty, "Fmt"));
}

TEST(Clipboard, SerializedListsRoundTripAndAppend) {
    CMemoryClipboard clip;
    Fixture f(2);
    ASSERT_TRUE(CopyTextToClipboard(clip, "keep", true));
    // The last argument says whether to empty the clipboard first. With false the plain text stays
    // next to the new format.
    ASSERT_TRUE(ClipboardSerializeList(clip, 0, &f.list, "QvRecords", false));
    EXPECT_EQ(GetClipboardText(clip), "keep");  // not emptied
    EXPECT_TRUE(IsRegisteredFormatAvailable(clip, "QvRecords"));
    EXPECT_FALSE(IsRegisteredFormatAvailable(clip, "Other"));

    RecordVector target = MakeRecords(1);
    CObjectListAdapter<CListTestRecord> t(target);
    ASSERT_TRUE(ClipboardSerializeList(clip, 1, &t, "QvRecords", false));
    EXPECT_EQ(Names(target), "r0,r0,r1");

    ASSERT_TRUE(ClipboardSerializeListReplacing(clip, 0, &f.list, "QvRecords"));
    EXPECT_EQ(GetClipboardText(clip), "");
}

TEST(Clipboard, EmptyListCopyLeavesTheClipboard) {
    CMemoryClipboard clip;
    ASSERT_TRUE(CopyTextToClipboard(clip, "before", true));
    Fixture f(0);
    // Emptying is requested here, but the checks for an empty list, a null list and a bad mode
    // must come before it, or "before" would be lost.
    EXPECT_FALSE(ClipboardSerializeList(clip, 0, &f.list, "QvRecords", true));
    EXPECT_FALSE(ClipboardSerializeList(clip, 0, nullptr, "QvRecords", true));
    EXPECT_FALSE(ClipboardSerializeList(clip, 3, &f.list, "QvRecords", true));
    EXPECT_EQ(GetClipboardText(clip), "before");
    EXPECT_FALSE(IsRegisteredFormatAvailable(clip, "QvRecords"));
}

TEST(Clipboard, DamagedOrForeignDataAppendNothing) {
    // A good list of three, then the same bytes cut after the second
    // object, and a foreign class name.
    Fixture f(3);
    CMemoryClipboard clip;
    ASSERT_TRUE(ClipboardSerializeList(clip, 0, &f.list, "QvRecords", true));
    std::string good;
    ASSERT_TRUE(clip.GetData(clip.RegisterFormat("QvRecords"), good));
    std::string foreign = good;
    const size_t at = foreign.find("CListTestRecord");
    // Stops the test before the write below if the class name is absent, since npos is no valid
    // index.
    ASSERT_NE(at, std::string::npos);
    foreign[at] = 'X';

    for (const std::string& bytes : {good.substr(0, good.size() - 2), foreign, std::string("\x05", 1)}) {
        ASSERT_TRUE(clip.Open());
        // Replaces the good bytes under the same format, so the paste reads the damaged ones.
        clip.SetData(clip.RegisterFormat("QvRecords"), bytes);
        clip.Close();
        RecordVector target = MakeRecords(1);
        CObjectListAdapter<CListTestRecord> t(target);
        EXPECT_FALSE(ClipboardSerializeList(clip, 1, &t, "QvRecords", false));
        // Pasting is all or nothing: records read before the damage was met must not reach the
        // target.
        EXPECT_EQ(Names(target), "r0");
    }
}

} // namespace
