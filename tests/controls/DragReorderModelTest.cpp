/*
 * Checks the arithmetic of dragging a list row to a new position. ApplyDragDrop reorders the rows
 * and reports the indexes, while ComputeDragScrollTimers and DragScrollTargetRow decide when the
 * list scrolls under a held cursor and which row must become visible.
 */
#include "controls/DragReorderModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& e : v) s += e;
    return s;
}

TEST(DragReorderDrop, IndexesAndEventValues) {
    // A drop on the row directly below inserts behind it, since inserting before it would change
    // nothing: 1 on 2 inserts at 3. Other rows are inserted before the row hit, and -1 means the
    // end of the list. When the insertion lies above the source, the old index is one higher, as
    // in 3 to 1 giving 4. The final index is one less than the insertion index when that lies
    // beyond the old one.
    struct Case {
        const char* name;
        int source, hit;
        DropTarget target;
        bool moved;
        int insertIndex, oldIndex, finalIndex;
        const char* order;
    } cases[] = {
        {"on the row below", 1, 2, DropTarget::ThisList, true, 3, 1, 2, "ACBDE"},
        {"on itself", 2, 2, DropTarget::ThisList, true, 2, 2, 2, "ABCDE"},
        {"below the last row", 1, -1, DropTarget::ThisList, true, 5, 1, 4, "ACDEB"},
        {"upward", 3, 1, DropTarget::ThisList, true, 1, 4, 1, "ADBCE"},
        {"to the top", 4, 0, DropTarget::ThisList, true, 0, 5, 0, "EABCD"},
        {"last row on the empty area", 4, -1, DropTarget::ThisList, true, 5, 4, 4, "ABCDE"},
        {"downward two rows", 0, 3, DropTarget::ThisList, true, 3, 0, 2, "BCADE"},
        {"over another list", 1, 3, DropTarget::OtherList, false, -1, -1, -1, "ABCDE"},
        {"outside any list", 1, 3, DropTarget::NotAList, false, -1, -1, -1, "ABCDE"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> rows{"A", "B", "C", "D", "E"};
        const DragDropResult r = ApplyDragDrop(rows, c.source, c.hit, c.target);
        EXPECT_EQ(r.moved, c.moved) << c.name;
        EXPECT_EQ(Join(rows), c.order) << c.name;
        if (!c.moved) continue;
        EXPECT_EQ(r.insertIndex, c.insertIndex) << c.name;
        EXPECT_EQ(r.oldIndex, c.oldIndex) << c.name;
        EXPECT_EQ(r.FinalIndex(), c.finalIndex) << c.name;
        // Row n starts out as the letter 'A' + n, so this proves that the final index points at
        // the dragged row itself.
        EXPECT_EQ(rows[static_cast<size_t>(r.FinalIndex())], std::string(1, static_cast<char>('A' + c.source)))
            << c.name;
    }
}

TEST(DragReorderScroll, TimersOverTheFirstAndLastVisibleRows) {
    // With top 5 and 10 rows per page the last visible row is 5 + 10 - 1 = 14. A timer is wanted
    // there only while rows remain below, and over the first visible row only while top is above
    // 0.
    struct Case {
        const char* name;
        int hover, top, perPage, count;
        bool up, down;
    } cases[] = {
        {"first visible of a scrolled list", 5, 5, 10, 40, true, false},
        {"first visible at the top", 0, 0, 10, 40, false, false},
        {"last visible with more below", 14, 5, 10, 40, false, true},
        {"last visible is the final row", 39, 30, 10, 40, false, false},
        {"a middle row", 8, 5, 10, 40, false, false},
        {"no row", -1, 5, 10, 40, false, false},
    };
    for (const auto& c : cases) {
        const DragScrollTimers t = ComputeDragScrollTimers(c.hover, c.top, c.perPage, c.count);
        EXPECT_EQ(t.scrollUp, c.up) << c.name;
        EXPECT_EQ(t.scrollDown, c.down) << c.name;
    }
    EXPECT_EQ(DragScrollTargetRow(kScrollUpTimer, 5, 10), 4);
    // Rows 5 to 14 are visible, so 15 is the first one below.
    EXPECT_EQ(DragScrollTargetRow(kScrollDownTimer, 5, 10), 15);
}

TEST(DragReorderScroll, HoldingOverTheFirstRowScrollsToTheTop) {
    int top = 6;
    // The limit of 100 ticks makes a timer that never stops fail the test instead of hanging it.
    int ticks = 0;
    // Each tick makes the row above visible, which moves the top up by one;
    // the row under the held cursor is the new top.
    while (ComputeDragScrollTimers(top, top, 10, 40).scrollUp && ticks < 100) {
        top = DragScrollTargetRow(kScrollUpTimer, top, 10);
        ++ticks;
    }
    EXPECT_EQ(top, 0);
    EXPECT_EQ(ticks, 6);
}

} // namespace
