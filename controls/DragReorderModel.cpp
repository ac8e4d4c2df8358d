/*
 * Works out row drags as index arithmetic, with the copy inserted before the source is deleted,
 * and decides when a held row scrolls the list.
 */
#include "controls/DragReorderModel.h"

DragDropResult ComputeDragDrop(int sourceRow, int hitRow, int rowCount, DropTarget target) {
    DragDropResult r;
    if (target != DropTarget::ThisList) return r;
    if (sourceRow < 0 || sourceRow >= rowCount) return r;
    int drop = hitRow < 0 || hitRow >= rowCount ? rowCount : hitRow;
    if (drop == sourceRow + 1) drop = sourceRow + 2;  // below the row just under it
    // Dragging the last of 3 rows below the end takes drop from 3 to 4 and back to 3.
    if (drop > rowCount) drop = rowCount;
    int old = sourceRow;
    // Source 3 dropped on row 1: the copy takes 1, the source is now 4.
    if (old > drop) ++old;  // the insertion pushed it down
    r.moved = true;
    r.insertIndex = drop;
    r.oldIndex = old;
    return r;
}

DragScrollTimers ComputeDragScrollTimers(int hoverRow, int topRow, int perPage, int rowCount) {
    DragScrollTimers t;
    const int last = topRow + perPage - 1;
    t.scrollUp = hoverRow >= 0 && hoverRow == topRow && topRow != 0;
    t.scrollDown = hoverRow >= 0 && hoverRow == last && last != rowCount - 1 && last < rowCount;
    return t;
}

int DragScrollTargetRow(int timerId, int topRow, int perPage) {
    return timerId == kScrollUpTimer ? topRow - 1 : topRow + perPage;
}
