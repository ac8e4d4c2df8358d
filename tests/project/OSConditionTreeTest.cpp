/*
 * Drives the checkbox tree that shows and edits an operating system mask. Item states are 1 for
 * unchecked, 2 for checked, 3 for partly checked and 4 for a further state used in tri-state mode.
 * SetMask turns the Mask member into item states and GetMask turns the states back into Mask, so a
 * test sets one side, calls the method and looks at the other. Clicks pass a state down to the
 * children and recompute the parents above. The last tests cover the leaf state record and the
 * saved expansion bytes, which both depend on item order.
 */
#include "project/OSConditionTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A sized mask with nothing set. Sizing comes first because an empty mask has no words to clear.
OSConditionMask Cleared() {
    OSConditionMask m;
    EnsureOSMaskSize(m, 16);
    ClearOSMaskAll(m);
    return m;
}

class OSConditionTreeTest : public ::testing::Test {
protected:
    // The items exist after this call, so it must run before a test looks up or clicks anything.
    OSConditionTreeTest() { tree_.PreSubclassWindow(); }

    // Returns the first match in tree order. "Windows 98" is both a system and its own first
    // child, so the lookup finds the system. The child has to be reached through its parent.
    TreeItem Find(const std::string& text, TreeItem under = kTreeRoot) const {
        for (TreeItem i : tree_.GetPreOrder(under))
            if (tree_.GetItemText(i) == text) return i;
        return kTreeNull;
    }
    int State(const std::string& text) const { return tree_.GetCheckState(Find(text)); }
    // Every item's state in tree order, one digit each.
    std::string AllStates() const {
        std::string s;
        for (TreeItem i : tree_.GetPreOrder()) s += static_cast<char>('0' + tree_.GetCheckState(i));
        return s;
    }

    COSConditionTreeCtrl tree_;
};

// The 72 items are the root, its 19 children (18 systems and the future item) and 52 variants
// below the systems.
TEST_F(OSConditionTreeTest, SeventyTwoItemsInOrder) {
    const auto order = tree_.GetPreOrder();
    ASSERT_EQ(order.size(), kOSConditionItemCount);
    EXPECT_EQ(tree_.GetItemText(order[0]), "Any OS");
    EXPECT_EQ(tree_.GetItemText(order[1]), "Windows 95");
    EXPECT_EQ(tree_.GetItemText(order[2]), "Windows 95a");
    EXPECT_EQ(tree_.GetItemText(order[5]), "Windows 98");
    EXPECT_EQ(tree_.GetItemText(order[6]), "Windows 98");  // its first child
    EXPECT_EQ(tree_.GetItemText(order[7]), "Windows 98 SE");
    EXPECT_EQ(tree_.GetItemText(order[10]), "Windows NT 4.0");
    EXPECT_EQ(tree_.GetItemText(order[69]), "Windows Server 10 (No SP)");
    EXPECT_EQ(tree_.GetItemText(order[71]), "All Future OSs");
    EXPECT_EQ(tree_.GetChildren(order[0]).size(), 19u);
    EXPECT_EQ(tree_.GetChildren(kTreeRoot).size(), 1u);
    // A new tree starts with every item unchecked.
    EXPECT_EQ(AllStates(), std::string(72, '1'));
}

// The order of the leaves fixes the slots of the state record, so a change here would give stored
// states a new meaning. The 55 leaves are the 52 variants plus ME, NT 3.51 and the future item,
// which have no children. A leaf for later service packs carries a range of bits, such as 0xFFE0
// for Windows 2000.
TEST_F(OSConditionTreeTest, LeafRecordOrder) {
    const auto leaves = tree_.GetLeaves();
    ASSERT_EQ(leaves.size(), kOSConditionLeafCount);
    struct Case {
        size_t index;
        const char* text;
        uint16_t code, bits;
    } cases[] = {
        {0, "Windows 95a", 1, 0x1},         {4, "Windows 98 SE", 2, 0x20},
        {5, "Windows ME", 3, 0xFFFF},       {6, "Windows NT 3.51", 4, 0xFFFF},
        {7, "Windows NT 4.0 (No SP)", 5, 1}, {13, "Windows NT 4.0 SP 6", 5, 0x40},
        {19, "Windows 2000 (All Future SP)", 6, 0xFFE0}, {24, "Windows XP (All Future SP)", 7, 0xFF10},
        {25, "Windows Server 2003 (No SP)", 8, 1}, {33, "Windows Server 2008 (No SP)", 10, 1},
        {42, "Windows 8 (No SP)", 13, 1},   {53, "Windows Server 10 (All Future SP)", 18, 0xFFFE},
        {54, "All Future OSs", 0x8000, 0xFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tree_.GetItemText(leaves[c.index].item), c.text) << c.index;
        EXPECT_EQ(leaves[c.index].code, c.code) << c.index;
        EXPECT_EQ(leaves[c.index].bits, c.bits) << c.index;
    }
    COSConditionStates states;
    // 7 is no item state, so any slot that GetItemStates failed to write would show up.
    states.States.fill(7);
    tree_.GetItemStates(states);
    for (int32_t s : states.States) EXPECT_EQ(s, 1);
}

TEST_F(OSConditionTreeTest, WholeMasks) {
    OSConditionMask all;
    EnsureOSMaskSize(all, 16);
    tree_.Mask = all;
    tree_.SetMask();
    EXPECT_EQ(AllStates(), std::string(72, '2'));

    tree_.Mask = Cleared();
    tree_.Mask[0] &= static_cast<uint16_t>(~0x8000u);
    tree_.SetMask();
    EXPECT_EQ(AllStates(), std::string(72, '1'));

    tree_.Mask = Cleared();
    // The future flag alone checks its own item and leaves the root partly checked, while the
    // systems stay unchecked. GetOSItems doesn't include the future item.
    tree_.Mask[0] = 0x8000;
    tree_.SetMask();
    EXPECT_EQ(State("Any OS"), 3);
    EXPECT_EQ(State("All Future OSs"), 2);
    for (const auto& os : tree_.GetOSItems()) EXPECT_EQ(tree_.GetCheckState(os.item), 1);

    // Reading back a checked root gives all; an unchecked one clears.
    tree_.SetCheckState(tree_.GetRootItem(), 2);
    tree_.GetMask();
    EXPECT_TRUE(IsOSMaskAll(tree_.Mask));
    // A click toggles: the checked root becomes unchecked, and GetMask then gives none.
    tree_.Click(tree_.GetRootItem(), true);
    tree_.GetMask();
    EXPECT_TRUE(IsOSMaskNone(tree_.Mask));
}

TEST_F(OSConditionTreeTest, ChildClicksToMaskAndBack) {
    // The expected words follow from the bits of the clicked leaves plus the future bits that
    // setting adds: SP 6 gives 0x40 | 0xFF80 = 0xFFC0, 98 SE gives 0x20 | 0xC0 = 0xE0, and 95a
    // gives 0x1 | 0x8 = 0x9. Vista adds none, so SP 1 and SP 2 give 0x6. Checking every child
    // checks the system itself, hence state 2 and a full word.
    struct Case {
        const char* name;
        const char* os;
        std::vector<const char*> children;
        size_t word;
        uint16_t value;
        int osState;
    } cases[] = {
        {"NT 4.0 SP 6", "Windows NT 4.0", {"Windows NT 4.0 SP 6"}, 2, 0xFFC0, 3},
        {"98 SE", "Windows 98", {"Windows 98 SE"}, 1, 0xE0, 3},
        {"95a", "Windows 95", {"Windows 95a"}, 1, 0x9, 3},
        {"Vista SP 1 and 2", "Windows Vista", {"Windows Vista SP 1", "Windows Vista SP 2"}, 6, 0x6, 3},
        {"every 2000 child", "Windows 2000",
         {"Windows 2000 (No SP)", "Windows 2000 SP 1", "Windows 2000 SP 2", "Windows 2000 SP 3",
          "Windows 2000 SP 4", "Windows 2000 (All Future SP)"},
         3, 0xFFFF, 2},
    };
    for (const auto& c : cases) {
        COSConditionTreeCtrl tree;
        tree.PreSubclassWindow();
        tree.Mask = Cleared();
        tree.Mask[0] = 0;
        tree.SetMask();
        for (const char* child : c.children) {
            // The child is looked up under its own system, so an equal text elsewhere in the tree
            // can't be clicked by mistake.
            TreeItem item = kTreeNull;
            for (const auto& os : tree.GetOSItems())
                if (tree.GetItemText(os.item) == c.os)
                    for (const auto& ch : os.children)
                        if (tree.GetItemText(ch.item) == child) item = ch.item;
            ASSERT_NE(item, kTreeNull) << child;
            ASSERT_TRUE(tree.Click(item, true));
        }
        tree.GetMask();
        EXPECT_EQ(tree.Mask[c.word], c.value) << c.name;
        // Clicks inside one system must leave the words of all the others at zero.
        for (size_t w = 1; w < 16; ++w)
            if (w != c.word) {
                EXPECT_EQ(tree.Mask[w], 0) << c.name << " word " << w;
            }

        // A second tree gets just the mask, so its states can come from nowhere else. The added
        // future bits must not check further children: 0xFFC0 shows SP 6 alone.
        COSConditionTreeCtrl shown;
        shown.PreSubclassWindow();
        shown.Mask = tree.Mask;
        shown.SetMask();
        for (const auto& os : shown.GetOSItems()) {
            if (shown.GetItemText(os.item) != c.os) continue;
            EXPECT_EQ(shown.GetCheckState(os.item), c.osState) << c.name;
            for (const auto& ch : os.children) {
                bool picked = false;
                for (const char* child : c.children) picked |= shown.GetItemText(ch.item) == child;
                EXPECT_EQ(shown.GetCheckState(ch.item), picked ? 2 : 1) << c.name << " " << shown.GetItemText(ch.item);
            }
        }
    }
}

TEST_F(OSConditionTreeTest, XpWithItsFiveChildrenRoundTripsPartlyChecked) {
    // Clicking all five children would check "Windows XP" through the
    // cascade (a whole word); the mask 0xFF1F is one shown with the OS item
    // partly checked and every child checked.
    tree_.Mask = Cleared();
    // The five children own bits 0 to 3 and 0xFF10, together 0xFF1F. Bits 5 to 7 belong to no
    // child, so the word isn't full and the system shows as partly checked.
    tree_.Mask[4] = 0xFF1F;
    tree_.SetMask();
    const TreeItem xp = tree_.GetOSItem(7);
    EXPECT_EQ(tree_.GetCheckState(xp), 3);
    for (TreeItem c : tree_.GetChildren(xp)) EXPECT_EQ(tree_.GetCheckState(c), 2);
    tree_.GetMask();
    EXPECT_EQ(tree_.Mask[4], 0xFF1F);

    // Everything is unchecked before the clicks, because a click on a checked child would uncheck
    // it.
    for (TreeItem c : tree_.GetChildren(xp)) tree_.SetCheckState(c, 1);
    tree_.SetCheckState(xp, 1);
    for (TreeItem c : tree_.GetChildren(xp)) tree_.Click(c, true);
    EXPECT_EQ(tree_.GetCheckState(xp), 2);
    tree_.GetMask();
    // The checked parent now decides the word, so bits 5 to 7 are set as well, unlike in the mask
    // above.
    EXPECT_EQ(tree_.Mask[4], 0xFFFF);
}

TEST_F(OSConditionTreeTest, GroupItemsWithoutChildren) {
    // ME and NT 3.51 have no variants, so any bit of their nibble checks them: 0x100 and 0x800
    // both lie in the nibble of ME, and 0x1000 in that of NT 3.51.
    struct Case {
        uint16_t word1;
        int me, nt351;
    } cases[] = {{0x100, 2, 1}, {0x800, 2, 1}, {0x1000, 1, 2}, {0x0001, 1, 1}};
    for (const auto& c : cases) {
        tree_.Mask = Cleared();
        tree_.Mask[0] = 0;
        tree_.Mask[1] = c.word1;
        tree_.SetMask();
        EXPECT_EQ(State("Windows ME"), c.me) << c.word1;
        EXPECT_EQ(State("Windows NT 3.51"), c.nt351) << c.word1;
    }
    tree_.GetMask();  // ME and NT 3.51 unchecked, 95a checked
    // The last row put 0x0001 in the word, but reading back gives 0x0009, because setting 95a adds
    // the future bit of its nibble.
    EXPECT_EQ(tree_.Mask[1], 0x0009);
    tree_.Click(Find("Windows ME"), true);
    tree_.GetMask();
    // ME takes its full nibble, 0x0F00, next to the 0x0009 already there.
    EXPECT_EQ(tree_.Mask[1], 0x0F09);
}

TEST_F(OSConditionTreeTest, SpaceAndCascade) {
    tree_.Mask = Cleared();
    tree_.Mask[0] = 0;
    tree_.Mask[2] = 0xFFC0;
    tree_.SetMask();
    const TreeItem nt4 = tree_.GetOSItem(5);
    ASSERT_EQ(tree_.GetCheckState(nt4), 3);
    // The space key acts on the selected item, so the selection has to be made first. From partly
    // checked it goes to checked and takes all children along.
    tree_.SelectItem(nt4);
    EXPECT_TRUE(tree_.PreTranslateSpace());
    EXPECT_EQ(tree_.GetCheckState(nt4), 2);
    for (TreeItem c : tree_.GetChildren(nt4)) EXPECT_EQ(tree_.GetCheckState(c), 2);
    EXPECT_EQ(State("Any OS"), 3);

    // Tri-state space: 2 -> 4 everywhere below.
    tree_.TriStateMode = 1;
    // The selection is still on NT 4.0. In tri-state mode the step from 2 leads to 4, and the
    // children follow.
    tree_.PreTranslateSpace();
    for (TreeItem c : tree_.GetChildren(nt4)) EXPECT_EQ(tree_.GetCheckState(c), 4);

    // The root checks everything; then every item checked by itself makes
    // the root checked again through AllChildrenSame.
    tree_.TriStateMode = 0;
    tree_.Click(tree_.GetRootItem(), true);
    EXPECT_EQ(AllStates(), std::string(72, '2'));
    // Unchecking one item under a checked root makes the root partly checked. Checking it again
    // makes all children equal, and the root returns to checked.
    tree_.Click(Find("All Future OSs"), true);
    EXPECT_EQ(State("Any OS"), 3);
    tree_.Click(Find("All Future OSs"), true);
    EXPECT_EQ(State("Any OS"), 2);
}

TEST_F(OSConditionTreeTest, MixedStateChangesNoDescendant) {
    const TreeItem vista = tree_.GetOSItem(9);
    tree_.SetCheckState(tree_.GetChildren(vista)[0], 2);
    tree_.SetCheckState(vista, 3);
    // State 3 only says that the children differ, so it must not be copied down to them: the first
    // child keeps 2 and the second keeps 1. The way up still runs, and the root becomes partly
    // checked.
    tree_.OnCheckStateChanged(vista);
    EXPECT_EQ(tree_.GetCheckState(tree_.GetChildren(vista)[0]), 2);
    EXPECT_EQ(tree_.GetCheckState(tree_.GetChildren(vista)[1]), 1);
    EXPECT_EQ(State("Any OS"), 3);
    // A grandchild that differs makes its grandparent differ too.
    EXPECT_FALSE(tree_.AllChildrenSame(tree_.GetRootItem()));
}

TEST_F(OSConditionTreeTest, ItemStatesRecord) {
    // The record holds one state per leaf and none for parents, which are worked out from their
    // leaves. Windows 95 has leaves 2, 4 and 4, so it shows 3. Both leaves of Windows 98 are 4, so
    // the parent is 4 too.
    COSConditionStates states;
    states.States.fill(4);
    states.States[0] = 2;  // Windows 95a
    tree_.SetItemStates(states);
    EXPECT_EQ(State("Windows 95"), 3);
    EXPECT_EQ(tree_.GetCheckState(tree_.GetOSItem(2)), 4);
    EXPECT_EQ(State("Any OS"), 3);
    COSConditionStates back;
    tree_.GetItemStates(back);
    EXPECT_EQ(back.States, states.States);

    states.States.fill(2);
    tree_.SetItemStates(states);
    EXPECT_EQ(AllStates(), std::string(72, '2'));
}

TEST_F(OSConditionTreeTest, ExpandedStateBytes) {
    const auto order = tree_.GetPreOrder();
    tree_.Expand(order[0]);
    tree_.Expand(tree_.GetOSItem(5));
    // The two old bytes must be replaced by one byte for each of the 72 items, in tree order.
    std::vector<uint8_t> bytes{9, 9};
    tree_.SaveExpandedState(bytes);
    ASSERT_EQ(bytes.size(), 72u);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const bool open = order[i] == order[0] || order[i] == tree_.GetOSItem(5);
        EXPECT_EQ(bytes[i], open ? 0x20 : 0) << i;
    }

    // Position 10 is NT 4.0, the item expanded above. A shorter list leaves the remaining items
    // closed, and bytes past the last item, such as index 90, are ignored. Only 0x20 opens an
    // item, so the bytes with 0x01 have no effect.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<size_t> expanded;  // positions in tree order
    } cases[] = {
        {"full", bytes, {0, 10}},
        {"shorter", {0x20, 0x20}, {0, 1}},
        {"longer, any value but 0x20 ignored", [] { std::vector<uint8_t> b(100, 0x01); b[71] = 0x20; b[90] = 0x20; return b; }(), {71}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        // A new tree for each row, so that no item is still open from the row before.
        COSConditionTreeCtrl tree;
        tree.PreSubclassWindow();
        tree.RestoreExpandedState(c.bytes);
        const auto o = tree.GetPreOrder();
        for (size_t i = 0; i < o.size(); ++i) {
            const bool want = std::find(c.expanded.begin(), c.expanded.end(), i) != c.expanded.end();
            EXPECT_EQ(tree.IsExpanded(o[i]), want) << c.name << " " << i;
        }
    }
}

} // namespace
