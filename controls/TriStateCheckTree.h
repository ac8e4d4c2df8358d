#pragma once
// A tree of items with check boxes, without any window: the rules of the
// check-box trees (states, the click rule, insertion, the change hook). A
// window shows the items and forwards clicks and keys here.
//
// Check states: 0 no box, 1 unchecked, 2 checked, 3 mixed (set by derived
// trees on a parent whose children differ; a click takes it as 1), 4 the
// third state (reachable by clicks only in tri-state mode).
//
// Items are handles (1 and up); kTreeRoot (0) is the hidden root, so the
// top-level items are its children.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using TreeItem = uint32_t;
inline constexpr TreeItem kTreeRoot = 0;
inline constexpr TreeItem kTreeNull = 0xFFFFFFFFu;
// Insert-after values besides a sibling handle.
inline constexpr TreeItem kTreeFirst = 0xFFFF0001u;
inline constexpr TreeItem kTreeLast = 0xFFFF0002u;

class CTriStateCheckTree {
public:
    CTriStateCheckTree();
    virtual ~CTriStateCheckTree();
    CTriStateCheckTree(const CTriStateCheckTree&) = delete;
    CTriStateCheckTree& operator=(const CTriStateCheckTree&) = delete;

    // The state after a click (or a space key) on a box in state c.
    static int NextClickState(int c, bool triState);

    // Inserts an item with its text; state 0 becomes 1, 4 and above become
    // 4 in tri-state mode and 1 otherwise. kTreeNull when the parent or the
    // insert-after item is not valid (no state is set then).
    TreeItem InsertCheckItem(const std::string& text, int state, TreeItem parent = kTreeRoot,
                             TreeItem insertAfter = kTreeLast);
    void SetCheckState(TreeItem item, int state);  // state & 15
    int GetCheckState(TreeItem item) const;        // 0 for no item

    // A click on the item. On its state picture the click rule runs (the
    // hook is called when the state changed) and nothing is selected; on
    // the text the item is only selected. True when the state changed.
    bool Click(TreeItem item, bool onStateIcon);
    // The click cycle on the selected item, then the hook when it changed,
    // for derived trees that give the space key that meaning (the base
    // gives the key none). False when nothing is selected or nothing
    // changed.
    bool PressSpace();

    // Called after every change made by the user; empty here.
    virtual void OnCheckStateChanged(TreeItem item);

    // Structure.
    bool IsValid(TreeItem item) const { return item != kTreeRoot && item <= m_items.size(); }
    size_t GetCount() const { return m_items.size(); }
    TreeItem GetParent(TreeItem item) const;  // kTreeRoot for a top-level item
    const std::vector<TreeItem>& GetChildren(TreeItem item) const;
    bool HasChildren(TreeItem item) const { return !GetChildren(item).empty(); }
    TreeItem GetFirstChild(TreeItem item) const;  // kTreeNull when none
    std::string GetItemText(TreeItem item) const;
    // Every item below the given one in pre-order (item, its subtree, then
    // the next sibling); kTreeRoot gives the whole tree.
    std::vector<TreeItem> GetPreOrder(TreeItem item = kTreeRoot) const;
    // Sets every descendant of the item to the state.
    void SetDescendantStates(TreeItem item, int state);
    void DeleteAllItems();

    // Selection and expansion, as the window shows them.
    TreeItem GetSelectedItem() const { return m_selected; }
    void SelectItem(TreeItem item);
    bool IsExpanded(TreeItem item) const;
    void Expand(TreeItem item, bool expand = true);

    int32_t TriStateMode = 0;

private:
    struct Item {
        std::string text;
        TreeItem parent = kTreeRoot;
        std::vector<TreeItem> children;
        int state = 0;
        bool expanded = false;
    };
    Item* Find(TreeItem item);
    const Item* Find(TreeItem item) const;
    bool ApplyCycle(TreeItem item);

    std::vector<Item> m_items;          // handle n is m_items[n - 1]
    std::vector<TreeItem> m_topLevel;   // the hidden root's children
    TreeItem m_selected = kTreeNull;
};

// The plain check tree: nothing added to the base.
class CSimpleCheckTree : public CTriStateCheckTree {
public:
    ~CSimpleCheckTree() override;
};
