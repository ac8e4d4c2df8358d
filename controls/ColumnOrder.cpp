/*
 * Keeps a permutation of the inserted column indexes by place and turns x positions into places.
 * Reset fills it; Set and Move check their arguments before they touch it, so it stays a
 * permutation. The border functions use no member state: they add up the widths they are given,
 * and DropPlace answers in the form Move takes as its target.
 */
#include "controls/ColumnOrder.h"

#include <cstdlib>

void CColumnOrder::Reset(int count) {
    m_order.clear();
    for (int i = 0; i < count; ++i) m_order.push_back(i);
}

int CColumnOrder::InsertedAt(int place) const {
    return place >= 0 && place < GetCount() ? m_order[static_cast<size_t>(place)] : -1;
}

int CColumnOrder::PlaceOf(int inserted) const {
    for (int p = 0; p < GetCount(); ++p)
        if (m_order[static_cast<size_t>(p)] == inserted) return p;
    return -1;
}

bool CColumnOrder::Set(const std::vector<int>& order) {
    if (order.size() != m_order.size()) return false;
    std::vector<bool> seen(order.size(), false);
    for (int i : order) {
        // With the sizes equal, no index out of range and none repeated, every column must be
        // present.
        if (i < 0 || i >= GetCount() || seen[static_cast<size_t>(i)]) return false;
        seen[static_cast<size_t>(i)] = true;
    }
    m_order = order;
    return true;
}

bool CColumnOrder::Move(int from, int to) {
    if (from < 0 || from >= GetCount() || to < 0 || to >= GetCount() || from == to) return false;
    const int moved = m_order[static_cast<size_t>(from)];
    m_order.erase(m_order.begin() + from);
    // The target counts places after the removal: with 0 1 2 3, Move(0, 2) leaves 1 2 3 and then
    // gives 1 2 0 3.
    m_order.insert(m_order.begin() + to, moved);
    return true;
}

int CColumnOrder::DropPlace(int from, int x, const std::vector<int>& placeWidths) {
    const int count = static_cast<int>(placeWidths.size());
    if (from < 0 || from >= count) return from;
    const int gap = NearestBorder(x, placeWidths);
    // Borders are counted with the dragged column still there, so one to its right loses 1: from
    // 0, widths 50 50 50 and x 95 give border 2, place 1.
    return gap > from ? gap - 1 : gap;
}

int CColumnOrder::NearestBorder(int x, const std::vector<int>& placeWidths) {
    int gap = 0;
    int best = std::abs(x);
    int edge = 0;
    for (size_t i = 0; i < placeWidths.size(); ++i) {
        edge += placeWidths[i];
        const int d = std::abs(x - edge);
        // On a tie the earlier border stays.
        if (d < best) {
            best = d;
            gap = static_cast<int>(i) + 1;
        }
    }
    return gap;
}

int CColumnOrder::BorderX(int border, const std::vector<int>& placeWidths) {
    if (border < 0 || border > static_cast<int>(placeWidths.size())) return -1;
    int x = 0;
    for (int i = 0; i < border; ++i) x += placeWidths[static_cast<size_t>(i)];
    return x;
}

bool CColumnOrder::IsOnBorder(int x, const std::vector<int>& placeWidths, int tolerance) {
    int edge = 0;
    for (int w : placeWidths) {
        edge += w;
        if (std::abs(x - edge) <= tolerance) return true;
    }
    return false;
}
