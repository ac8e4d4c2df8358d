#pragma once
// The rules of the drag-reorder list: where a dropped row goes, what the
// parent is told, and which scroll timer runs while a row is held over the
// first or last visible row.
#include <string>
#include <vector>

struct DragDropResult {
    bool moved = false;
    int insertIndex = -1;  // where the copy was inserted (the event's first value)
    int oldIndex = -1;     // the source row after that insertion (the second)
    // The row's final index: insertIndex - 1 when oldIndex < insertIndex,
    // else insertIndex.
    int FinalIndex() const { return oldIndex < insertIndex ? insertIndex - 1 : insertIndex; }
};

enum class DropTarget {
    ThisList,     // released over the list the row came from
    OtherList,    // over another list control
    NotAList,     // over any other window
};

// hitRow is the row of this list under the last cursor point (-1 none).
// Only a drop over this list moves anything: a drop over another list
// control counts as a drop outside any list.
DragDropResult ComputeDragDrop(int sourceRow, int hitRow, int rowCount, DropTarget target);

// Moves the element as the list does (insert a copy, delete the source).
template <class T>
DragDropResult ApplyDragDrop(std::vector<T>& rows, int sourceRow, int hitRow, DropTarget target) {
    DragDropResult r = ComputeDragDrop(sourceRow, hitRow, static_cast<int>(rows.size()), target);
    if (!r.moved) return r;
    T copy = rows[static_cast<size_t>(sourceRow)];
    rows.insert(rows.begin() + r.insertIndex, std::move(copy));
    rows.erase(rows.begin() + r.oldIndex);
    return r;
}

inline constexpr int kScrollUpTimer = 1;
inline constexpr int kScrollDownTimer = 3;
inline constexpr int kScrollTimerMs = 33;

struct DragScrollTimers {
    bool scrollUp = false;    // timer 1 runs
    bool scrollDown = false;  // timer 3 runs
};

// hoverRow: the row under the cursor (-1 none); topRow the first visible
// row; perPage the rows a page shows.
DragScrollTimers ComputeDragScrollTimers(int hoverRow, int topRow, int perPage, int rowCount);
// The row a timer tick makes visible.
int DragScrollTargetRow(int timerId, int topRow, int perPage);
