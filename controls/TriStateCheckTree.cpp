/*
 * Keeps a check-box tree as one flat vector of items, where a handle is the item's index plus one
 * and child lists hold handles, not pointers. Items are appended to that vector and their place
 * among siblings lives in the parent's list. Clicks and the space key both go through ApplyCycle,
 * which stores the new state before it calls the virtual change hook. States set by code through
 * SetCheckState or SetDescendantStates don't reach the hook.
 */
#include "controls/TriStateCheckTree.h"

#include <algorithm>

namespace {
// GetChildren returns a reference, so an invalid handle needs a list that outlives the call.
const std::vector<TreeItem> kNoChildren;
}

CTriStateCheckTree::CTriStateCheckTree() = default;
CTriStateCheckTree::~CTriStateCheckTree() = default;
CSimpleCheckTree::~CSimpleCheckTree() = default;

// Two-state mode swaps 1 and 2, and any other state goes to 2. Tri-state mode runs 1, 2, 4, 1.
// Mixed counts as 1, so a click on it gives 2 in both modes.
int CTriStateCheckTree::NextClickState(int c, bool triState) {
    if (c == 3) c = 1;
    if (triState) {
        if (c == 1) return 2;
        if (c == 4) return 1;
        return 4;
    }
    return c == 2 ? 1 : 2;
}

CTriStateCheckTree::Item* CTriStateCheckTree::Find(TreeItem item) {
    return IsValid(item) ? &m_items[item - 1] : nullptr;
}

const CTriStateCheckTree::Item* CTriStateCheckTree::Find(TreeItem item) const {
    return IsValid(item) ? &m_items[item - 1] : nullptr;
}

TreeItem CTriStateCheckTree::InsertCheckItem(const std::string& text, int state, TreeItem parent,
                                             TreeItem insertAfter) {
    // Both handles are checked before anything is stored, so a refused insert leaves the tree as
    // it was.
    if (parent != kTreeRoot && !IsValid(parent)) return kTreeNull;
    std::vector<TreeItem>& siblings = parent == kTreeRoot ? m_topLevel : m_items[parent - 1].children;
    size_t pos = siblings.size();
    if (insertAfter == kTreeFirst) {
        pos = 0;
    } else if (insertAfter != kTreeLast) {
        auto it = std::find(siblings.begin(), siblings.end(), insertAfter);
        if (it == siblings.end()) return kTreeNull;
        pos = static_cast<size_t>(it - siblings.begin()) + 1;
    }
    Item item;
    item.text = text;
    item.parent = parent;
    m_items.push_back(std::move(item));
    const TreeItem handle = static_cast<TreeItem>(m_items.size());
    // siblings may refer into m_items, which just grew.
    std::vector<TreeItem>& list = parent == kTreeRoot ? m_topLevel : m_items[parent - 1].children;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), handle);
    // States 2 and 3 pass unchanged; with TriStateMode off a 4 becomes 1, and a negative state
    // becomes 1 too.
    if (state == 0) state = 1;
    else if (state >= 4) state = TriStateMode ? 4 : 1;
    else if (state < 0) state = 1;
    SetCheckState(handle, state);
    return handle;
}

void CTriStateCheckTree::SetCheckState(TreeItem item, int state) {
    // The mask keeps the low four bits, so 16 is stored as 0. An invalid handle is ignored.
    if (Item* p = Find(item)) p->state = state & 15;
}

int CTriStateCheckTree::GetCheckState(TreeItem item) const {
    const Item* p = Find(item);
    return p ? p->state : 0;
}

bool CTriStateCheckTree::ApplyCycle(TreeItem item) {
    int c = GetCheckState(item);
    if (c == 3) c = 1;
    const int d = NextClickState(c, TriStateMode != 0);
    SetCheckState(item, d);
    if (d == c) return false;
    // The state is already stored, so an override that calls GetCheckState sees the new one.
    OnCheckStateChanged(item);
    return true;
}

bool CTriStateCheckTree::Click(TreeItem item, bool onStateIcon) {
    if (!IsValid(item)) return false;
    if (!onStateIcon) {
        SelectItem(item);
        return false;
    }
    return ApplyCycle(item);
}

bool CTriStateCheckTree::PressSpace() {
    if (!IsValid(m_selected)) return false;
    return ApplyCycle(m_selected);
}

void CTriStateCheckTree::OnCheckStateChanged(TreeItem) {}

TreeItem CTriStateCheckTree::GetParent(TreeItem item) const {
    const Item* p = Find(item);
    return p ? p->parent : kTreeNull;
}

// The reference points into the tree's own vectors, so don't hold it across an insert or
// DeleteAllItems.
const std::vector<TreeItem>& CTriStateCheckTree::GetChildren(TreeItem item) const {
    if (item == kTreeRoot) return m_topLevel;
    const Item* p = Find(item);
    return p ? p->children : kNoChildren;
}

TreeItem CTriStateCheckTree::GetFirstChild(TreeItem item) const {
    const auto& c = GetChildren(item);
    return c.empty() ? kTreeNull : c.front();
}

std::string CTriStateCheckTree::GetItemText(TreeItem item) const {
    const Item* p = Find(item);
    return p ? p->text : std::string();
}

std::vector<TreeItem> CTriStateCheckTree::GetPreOrder(TreeItem item) const {
    std::vector<TreeItem> out;
    std::vector<TreeItem> stack;
    const auto& top = GetChildren(item);
    // Children are pushed in reverse so that the first is popped first. With top-level items 1 and
    // 2, and 3 under 1, the stack goes 2,1 then 2,3 and the result is 1,3,2.
    for (auto it = top.rbegin(); it != top.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        const TreeItem cur = stack.back();
        stack.pop_back();
        out.push_back(cur);
        const auto& ch = GetChildren(cur);
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

void CTriStateCheckTree::SetDescendantStates(TreeItem item, int state) {
    for (TreeItem d : GetPreOrder(item)) SetCheckState(d, state);
}

void CTriStateCheckTree::DeleteAllItems() {
    m_items.clear();
    m_topLevel.clear();
    // Handles start at 1 again after the clear, so a kept selection would come to mean a
    // different, newer item.
    m_selected = kTreeNull;
}

void CTriStateCheckTree::SelectItem(TreeItem item) {
    m_selected = IsValid(item) ? item : kTreeNull;
}

bool CTriStateCheckTree::IsExpanded(TreeItem item) const {
    const Item* p = Find(item);
    return p && p->expanded;
}

void CTriStateCheckTree::Expand(TreeItem item, bool expand) {
    if (Item* p = Find(item)) p->expanded = expand;
}
