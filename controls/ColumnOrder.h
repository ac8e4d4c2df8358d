#pragma once
// The display order of a report list's columns, which the user changes by
// dragging a heading. Every column keeps the index it was inserted with:
// cell texts, headings and stored widths go by that index, and the order
// only says which inserted column shows at each place. The order is not
// stored; a new window shows the inserted order.
#include <vector>

class CColumnOrder {
public:
    // The inserted order of count columns.
    void Reset(int count);
    int GetCount() const { return static_cast<int>(m_order.size()); }
    // The inserted column shown at a place; -1 out of range.
    int InsertedAt(int place) const;
    // The place of an inserted column; -1 out of range.
    int PlaceOf(int inserted) const;
    // Inserted indexes by place.
    const std::vector<int>& Get() const { return m_order; }
    // False (and nothing changed) unless order holds each of 0 .. count-1
    // once, count being the present column count.
    bool Set(const std::vector<int>& order);
    // Shows the column at place from at place to, the columns between
    // shifting by one. False when nothing moves or a place is out of range.
    bool Move(int from, int to);

    // The place a heading dragged from place from lands at when dropped at
    // x (header coordinates, scrolling undone), widths by place: the column
    // goes to the column border nearest to x. Equals from when nothing moves.
    static int DropPlace(int from, int x, const std::vector<int>& placeWidths);
    // The column border nearest to x: 0 the left edge, i the right border of
    // place i-1, the count the right end.
    static int NearestBorder(int x, const std::vector<int>& placeWidths);
    // The x of a border (header coordinates, scrolling undone); -1 for a
    // border that is not there.
    static int BorderX(int border, const std::vector<int>& placeWidths);
    // True when x is within tolerance pixels of a column's right border
    // (where the header resizes rather than drags).
    static bool IsOnBorder(int x, const std::vector<int>& placeWidths, int tolerance);

private:
    std::vector<int> m_order;
};
