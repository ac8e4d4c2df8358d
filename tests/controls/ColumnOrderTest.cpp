/*
 * Checks CColumnOrder, which keeps the order in which a list's columns are shown apart from the
 * order in which they were inserted. Reset sets up the inserted order, Move and Set change it, and
 * InsertedAt and PlaceOf translate between the two numberings. The static functions work from the
 * column widths alone and turn a mouse position into a border or a new place.
 */
#include "controls/ColumnOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Order = std::vector<int>;

// Both arguments of Move are places, and the target is the place the column has afterwards. A move
// that changes nothing returns false, just as one out of range does.
TEST(ColumnOrder, MovesShiftTheColumnsBetween) {
    struct Case {
        const char* name;
        int from, to;
        bool moved;
        Order order;
    } cases[] = {
        {"first to last", 0, 3, true, {1, 2, 3, 0}},
        {"last to first", 3, 0, true, {3, 0, 1, 2}},
        {"to the right neighbour", 1, 2, true, {0, 2, 1, 3}},
        {"onto itself", 2, 2, false, {0, 1, 2, 3}},
        {"from beyond", 4, 0, false, {0, 1, 2, 3}},
        {"to beyond", 0, 4, false, {0, 1, 2, 3}},
        {"from before", -1, 0, false, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        CColumnOrder order;
        order.Reset(4);
        EXPECT_EQ(order.Move(c.from, c.to), c.moved) << c.name;
        EXPECT_EQ(order.Get(), c.order) << c.name;
    }
}

TEST(ColumnOrder, PlacesAndInsertedIndexesMapBothWays) {
    CColumnOrder order;
    order.Reset(3);
    ASSERT_TRUE(order.Move(2, 0));  // shows 2, 0, 1
    EXPECT_EQ(order.InsertedAt(0), 2);
    EXPECT_EQ(order.InsertedAt(2), 1);
    // PlaceOf is the inverse of InsertedAt: column 2 stands at place 0, and place 0 holds column
    // 2.
    EXPECT_EQ(order.PlaceOf(2), 0);
    EXPECT_EQ(order.PlaceOf(0), 1);
    for (int bad : {-1, 3}) {
        EXPECT_EQ(order.InsertedAt(bad), -1);
        EXPECT_EQ(order.PlaceOf(bad), -1);
    }
    // A reset shows the inserted order again.
    order.Reset(3);
    EXPECT_EQ(order.Get(), (Order{0, 1, 2}));
}

TEST(ColumnOrder, SetTakesOnlyAPermutationOfThePresentColumns) {
    struct Case {
        Order given;
        bool taken;
    } cases[] = {
        {{2, 0, 1}, true},
        {{0, 1}, false},        // too short
        {{0, 1, 2, 3}, false},  // too long
        {{0, 0, 1}, false},     // twice
        {{0, 1, 3}, false},     // beyond
        {{-1, 0, 1}, false},
    };
    for (const auto& c : cases) {
        CColumnOrder order;
        order.Reset(3);
        EXPECT_EQ(order.Set(c.given), c.taken);
        // A refused order must leave the previous one whole, not partly taken over.
        EXPECT_EQ(order.Get(), c.taken ? c.given : Order({0, 1, 2}));
    }
}

TEST(ColumnOrder, ADroppedHeadingGoesToTheNearestBorder) {
    // Borders at 0, 100, 150, 250.
    const std::vector<int> widths{100, 50, 100};
    // The nearest border is found first; if it lies right of the dragged column, one is subtracted
    // because that column leaves its old place. From 0 at x 130 the nearest border is number 2 at
    // 150, giving place 1; at 120 it is number 1 at 100, giving 0. An invalid source place is
    // returned unchanged.
    struct Case {
        const char* name;
        int from, x, place;
    } cases[] = {
        {"first dropped past the second's middle", 0, 130, 1},
        {"first dropped before the second's middle", 0, 120, 0},
        {"first dropped past the end", 0, 400, 2},
        {"last dropped left of everything", 2, -30, 0},
        {"last dropped near the first border", 2, 95, 1},
        {"middle dropped on its own left border", 1, 100, 1},
        {"middle dropped on its own right border", 1, 150, 1},
        {"middle dropped near the left edge", 1, 10, 0},
        {"from a place that is not there", 5, 10, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(CColumnOrder::DropPlace(c.from, c.x, widths), c.place) << c.name;
}

TEST(ColumnOrder, TheDropMarkerStandsAtTheNearestBorder) {
    // Borders at 0, 100, 150, 250.
    const std::vector<int> widths{100, 50, 100};
    // The changeover lies midway between borders: 50, 125 and 200. Exactly at 200 the left border
    // wins.
    struct Case {
        int x, border, borderX;
    } cases[] = {{-30, 0, 0},   {49, 0, 0},     {51, 1, 100},   {124, 1, 100}, {126, 2, 150},
                 {200, 2, 150}, {201, 3, 250},  {900, 3, 250}};
    for (const auto& c : cases) {
        EXPECT_EQ(CColumnOrder::NearestBorder(c.x, widths), c.border) << c.x;
        EXPECT_EQ(CColumnOrder::BorderX(c.border, widths), c.borderX) << c.x;
    }
    // Three columns have four borders, 0 to 3, so 4 is already out of range.
    EXPECT_EQ(CColumnOrder::BorderX(4, widths), -1);
    EXPECT_EQ(CColumnOrder::BorderX(-1, widths), -1);
    EXPECT_EQ(CColumnOrder::NearestBorder(40, {}), 0);
}

TEST(ColumnOrder, BordersWithinTheTolerance) {
    const std::vector<int> widths{100, 50};
    struct Case {
        int x;
        bool onBorder;
    } cases[] = {{97, true}, {103, true}, {96, false}, {150, true}, {153, true}, {154, false}, {0, false}, {50, false}};
    for (const auto& c : cases) EXPECT_EQ(CColumnOrder::IsOnBorder(c.x, widths, 3), c.onBorder) << c.x;
}

} // namespace
