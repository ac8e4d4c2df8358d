/*
 * Drives the check tree through its insert, set, click and space-key calls and checks the states,
 * selection and change notifications that follow. States are small integers: two-state mode swaps
 * 1 and 2, while TriStateMode goes from 1 to 2 to 4 and back to 1. A click on the box changes the
 * state and calls the hook; a click on the text only selects.
 */
#include "controls/TriStateCheckTree.h"

#include <gtest/gtest.h>

namespace {

// Keeps each notified item in call order, so a test sees how often the hook ran and for which
// item.
class CountingTree : public CSimpleCheckTree {
public:
    void OnCheckStateChanged(TreeItem item) override { hooks.push_back(item); }
    std::vector<TreeItem> hooks;
};

TEST(TriStateCheckTree, ClickCyclesInBothModes) {
    struct Case {
        bool tri;
        int from;
        int to;
    } cases[] = {
        {false, 1, 2}, {false, 2, 1}, {false, 3, 2}, {false, 4, 2}, {false, 0, 2},
        {true, 1, 2},  {true, 2, 4},  {true, 4, 1},  {true, 3, 2},  {true, 0, 4},
    };
    for (const auto& c : cases) {
        CountingTree tree;
        tree.TriStateMode = c.tri;
        const TreeItem item = tree.InsertCheckItem("x", 1);
        tree.SetCheckState(item, c.from);
        EXPECT_TRUE(tree.Click(item, true)) << c.tri << " " << c.from;
        EXPECT_EQ(tree.GetCheckState(item), c.to) << c.tri << " " << c.from;
        // One entry in all: SetCheckState above did not call the hook, only the click did.
        EXPECT_EQ(tree.hooks, std::vector<TreeItem>{item});
        EXPECT_EQ(tree.GetSelectedItem(), kTreeNull);  // a box click selects nothing
    }
}

TEST(TriStateCheckTree, FullCyclesAndTextClicks) {
    CountingTree tree;
    tree.TriStateMode = 1;
    const TreeItem item = tree.InsertCheckItem("x", 1);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        tree.Click(item, true);
        seen.push_back(tree.GetCheckState(item));
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 1}));
    EXPECT_EQ(tree.hooks.size(), 3u);

    EXPECT_FALSE(tree.Click(item, false));  // on the text
    EXPECT_EQ(tree.GetCheckState(item), 1);
    EXPECT_EQ(tree.GetSelectedItem(), item);
    EXPECT_EQ(tree.hooks.size(), 3u);

    // A double click in two-state mode: two click messages, two changes.
    tree.TriStateMode = 0;
    tree.Click(item, true);
    tree.Click(item, true);
    EXPECT_EQ(tree.GetCheckState(item), 1);
    EXPECT_EQ(tree.hooks.size(), 5u);
}

TEST(TriStateCheckTree, InsertionStates) {
    struct Case {
        int given;
        int twoState;
        int triState;
    } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 1, 4}, {7, 1, 4}, {15, 1, 4}};
    // Insertion maps 0 to 1 and keeps 1 to 3. From 4 up, two-state mode falls back to 1 and
    // three-state mode settles on 4.
    for (const auto& c : cases) {
        CSimpleCheckTree two, tri;
        tri.TriStateMode = 1;
        EXPECT_EQ(two.GetCheckState(two.InsertCheckItem("a", c.given)), c.twoState) << c.given;
        EXPECT_EQ(tri.GetCheckState(tri.InsertCheckItem("a", c.given)), c.triState) << c.given;
    }
}

TEST(TriStateCheckTree, InsertionOrderAndFailures) {
    CSimpleCheckTree tree;
    const TreeItem a = tree.InsertCheckItem("a", 1);
    const TreeItem c = tree.InsertCheckItem("c", 1);
    // Inserted after a although c is already there, so b lands between them.
    const TreeItem b = tree.InsertCheckItem("b", 1, kTreeRoot, a);
    const TreeItem z = tree.InsertCheckItem("z", 1, kTreeRoot, kTreeFirst);
    const TreeItem child = tree.InsertCheckItem("a1", 2, a);
    EXPECT_EQ(tree.GetChildren(kTreeRoot), (std::vector<TreeItem>{z, a, b, c}));
    EXPECT_EQ(tree.GetPreOrder(), (std::vector<TreeItem>{z, a, child, b, c}));
    EXPECT_EQ(tree.GetParent(child), a);
    // Item 99 does not exist. Both refused insertions return kTreeNull and add nothing, so the
    // count stays 5.
    EXPECT_EQ(tree.InsertCheckItem("bad", 1, 99), kTreeNull);
    EXPECT_EQ(tree.InsertCheckItem("bad", 1, a, c), kTreeNull);  // c is no child of a
    EXPECT_EQ(tree.GetCount(), 5u);
    EXPECT_FALSE(tree.PressSpace());  // the base gives the space key no meaning without a selection
}

} // namespace
