/*
 * Keeps a check tree of operating systems and their service packs in step with a condition mask.
 * PreSubclassWindow builds the items from a static table and has to run before a mask can be shown
 * or read, because the item handles it stores are what SetMask and GetMask work on. A changed
 * check mark or a restored record alters the marks alone, so Mask follows only once GetMask is
 * called. Among the check states, 1 is unchecked, 2 checked and 3 mixed.
 */
#include "project/OSConditionTree.h"

namespace {

// The bits are the child's share of its OS word. Each "All Future SP" entry includes bit 15, which
// COSConditionNames::DescribeOS reads as "or newer".
struct ChildDef {
    const char* text;
    uint16_t bits;
};
// Without children, as for Windows ME, the item stands for the whole word of its code.
struct OSDef {
    const char* text;
    uint16_t code;
    std::vector<ChildDef> children;
};

// Row and child order decides the index of each state in COSConditionStates, so an insertion in
// the middle shifts the meaning of records already taken. A changed number of items also needs the
// two count constants in the header changed. These labels are separate from COSConditionNames, so
// SetName does not affect them.
const std::vector<OSDef>& OSTable() {
    static const std::vector<OSDef> table = {
        {"Windows 95", 1, {{"Windows 95a", 0x1}, {"Windows 95b", 0x2}, {"Windows 95c", 0x4}}},
        {"Windows 98", 2, {{"Windows 98", 0x10}, {"Windows 98 SE", 0x20}}},
        {"Windows ME", 3, {}},
        {"Windows NT 3.51", 4, {}},
        {"Windows NT 4.0", 5,
         {{"Windows NT 4.0 (No SP)", 0x1}, {"Windows NT 4.0 SP 1", 0x2}, {"Windows NT 4.0 SP 2", 0x4},
          {"Windows NT 4.0 SP 3", 0x8}, {"Windows NT 4.0 SP 4", 0x10}, {"Windows NT 4.0 SP 5", 0x20},
          {"Windows NT 4.0 SP 6", 0x40}}},
        {"Windows 2000", 6,
         {{"Windows 2000 (No SP)", 0x1}, {"Windows 2000 SP 1", 0x2}, {"Windows 2000 SP 2", 0x4},
          {"Windows 2000 SP 3", 0x8}, {"Windows 2000 SP 4", 0x10}, {"Windows 2000 (All Future SP)", 0xFFE0}}},
        {"Windows XP", 7,
         {{"Windows XP (No SP)", 0x1}, {"Windows XP SP 1", 0x2}, {"Windows XP SP 2", 0x4},
          {"Windows XP SP 3", 0x8}, {"Windows XP (All Future SP)", 0xFF10}}},
        {"Windows Server 2003", 8,
         {{"Windows Server 2003 (No SP)", 0x1}, {"Windows Server 2003 SP 1", 0x2},
          {"Windows Server 2003 SP 2", 0x4}, {"Windows Server 2003 (All Future SP)", 0xFFF8}}},
        {"Windows Vista", 9,
         {{"Windows Vista (No SP)", 0x1}, {"Windows Vista SP 1", 0x2}, {"Windows Vista SP 2", 0x4},
          {"Windows Vista (All Future SP)", 0xFFF8}}},
        {"Windows Server 2008", 10,
         {{"Windows Server 2008 (No SP)", 0x1}, {"Windows Server 2008 SP 2", 0x2},
          {"Windows Server 2008 (All Future SP)", 0xFFFC}}},
        {"Windows 7", 11,
         {{"Windows 7 (No SP)", 0x1}, {"Windows 7 SP 1", 0x2}, {"Windows 7 (All Future SP)", 0xFFFC}}},
        {"Windows Server 2008 R2", 12,
         {{"Windows Server 2008 R2 (No SP)", 0x1}, {"Windows Server 2008 R2 SP 1", 0x2},
          {"Windows Server 2008 R2 (All Future SP)", 0xFFFC}}},
        {"Windows 8", 13, {{"Windows 8 (No SP)", 0x1}, {"Windows 8 (All Future SP)", 0xFFFE}}},
        {"Windows Server 2012", 14,
         {{"Windows Server 2012 (No SP)", 0x1}, {"Windows Server 2012 (All Future SP)", 0xFFFE}}},
        {"Windows 8.1", 15, {{"Windows 8.1 (No SP)", 0x1}, {"Windows 8.1 (All Future SP)", 0xFFFE}}},
        {"Windows Server 2012 R2", 16,
         {{"Windows Server 2012 R2 (No SP)", 0x1}, {"Windows Server 2012 R2 (All Future SP)", 0xFFFE}}},
        {"Windows 10", 17, {{"Windows 10 (No SP)", 0x1}, {"Windows 10 (All Future SP)", 0xFFFE}}},
        {"Windows Server 10", 18,
         {{"Windows Server 10 (No SP)", 0x1}, {"Windows Server 10 (All Future SP)", 0xFFFE}}},
    };
    return table;
}

} // namespace

void COSConditionTreeCtrl::PreSubclassWindow() {
    // Old items and handles go first, so a second call rebuilds the tree instead of doubling it.
    DeleteAllItems();
    m_osItems.clear();
    m_root = InsertCheckItem("Any OS", 1, kTreeRoot, kTreeLast);
    for (const OSDef& def : OSTable()) {
        OSItem os;
        os.code = def.code;
        os.item = InsertCheckItem(def.text, 1, m_root, kTreeLast);
        for (const ChildDef& c : def.children) os.children.push_back({c.bits, InsertCheckItem(c.text, 1, os.item)});
        m_osItems.push_back(std::move(os));
    }
    m_future = InsertCheckItem("All Future OSs", 1, m_root, kTreeLast);
}

TreeItem COSConditionTreeCtrl::GetOSItem(uint16_t code) const {
    for (const OSItem& os : m_osItems)
        if (os.code == code) return os.item;
    return kTreeNull;
}

void COSConditionTreeCtrl::SetMask() {
    if (!IsValid(m_root)) return;
    if (IsOSMaskAll(Mask)) {
        SetCheckState(m_root, 2);
        SetDescendantStates(m_root, 2);
        return;
    }
    if (!IsOSMaskAny(Mask)) {
        SetCheckState(m_root, 1);
        SetDescendantStates(m_root, 1);
        return;
    }
    // The mask is now neither full nor empty, so the root is mixed and each OS is settled from its
    // own word.
    SetCheckState(m_root, 3);
    for (const OSItem& os : m_osItems) {
        if (os.children.empty()) {
            // Any bit at all checks a childless item, and GetMask then writes it back as 0xFFFF,
            // so a partial word comes back widened.
            SetCheckState(os.item, HasAnyOSCondition(Mask, os.code, 0xFFFF) ? 2 : 1);
        } else if (HasOSCondition(Mask, os.code, 0xFFFF)) {
            SetCheckState(os.item, 2);
            SetDescendantStates(os.item, 2);
        } else if (HasAnyOSCondition(Mask, os.code, 0xFFFF)) {
            // For Windows 2000 with word 0x3, the OS item becomes mixed, the (No SP) and SP 1
            // children are checked and the others unchecked.
            SetCheckState(os.item, 3);
            for (const ChildItem& c : os.children)
                SetCheckState(c.item, HasOSCondition(Mask, os.code, c.bits) ? 2 : 1);
        } else {
            SetCheckState(os.item, 1);
            SetDescendantStates(os.item, 1);
        }
    }
    SetCheckState(m_future, !Mask.empty() && (Mask[0] & 0x8000) ? 2 : 1);
}

void COSConditionTreeCtrl::GetMask() {
    if (!IsValid(m_root)) return;
    // The mask has to have its full number of words before the conditions are written into it.
    if (Mask.size() < kOSMaskWords) EnsureOSMaskSize(Mask, kOSMaskWords);
    const int root = GetCheckState(m_root);
    if (root == 2) {
        SetOSMaskAll(Mask);
        return;
    }
    if (root == 1) ClearOSMaskAll(Mask);
    for (const OSItem& os : m_osItems) {
        if (GetCheckState(os.item) == 2) {
            // A checked OS gets the full word rather than the sum of its children, which can be
            // less: the seven children of Windows NT 4.0 add up to 0x7F only.
            SetOSCondition(Mask, os.code, 0xFFFF);
            continue;
        }
        // Clearing first drops the bits of children that are no longer checked. Windows 7 with SP
        // 1 and All Future SP checked then gets 0x2 | 0xFFFC = 0xFFFE.
        ClearOSCondition(Mask, os.code, 0xFFFF);
        uint16_t bits = 0;
        for (const ChildItem& c : os.children)
            if (GetCheckState(c.item) == 2) bits |= c.bits;
        if (bits) SetOSCondition(Mask, os.code, bits);
    }
    if (GetCheckState(m_future) == 2) SetOSCondition(Mask, kOSCodeFuture, 0xFFFF);
    else ClearOSCondition(Mask, kOSCodeFuture, 0xFFFF);
}

// Gives the one order that GetItemStates and SetItemStates share: table order, with the future
// item last. Before the tree is built the list is empty, so neither of them changes anything.
std::vector<COSConditionTreeCtrl::Leaf> COSConditionTreeCtrl::GetLeaves() const {
    std::vector<Leaf> leaves;
    for (const OSItem& os : m_osItems) {
        if (os.children.empty()) leaves.push_back({os.code, 0xFFFF, os.item});
        for (const ChildItem& c : os.children) leaves.push_back({os.code, c.bits, c.item});
    }
    if (IsValid(m_future)) leaves.push_back({kOSCodeFuture, 0xFFFF, m_future});
    return leaves;
}

void COSConditionTreeCtrl::GetItemStates(COSConditionStates& states) const {
    const auto leaves = GetLeaves();
    for (size_t i = 0; i < leaves.size() && i < states.States.size(); ++i)
        states.States[i] = GetCheckState(leaves[i].item);
}

void COSConditionTreeCtrl::SetItemStates(const COSConditionStates& states) {
    const auto leaves = GetLeaves();
    // The root line below reads the first OS item, and this check ensures that there is one.
    if (leaves.size() != kOSConditionLeafCount) return;
    for (size_t i = 0; i < leaves.size(); ++i) SetCheckState(leaves[i].item, states.States[i]);
    // The record holds no parent states, so they are worked out from the bottom up: OS items
    // first, because the root's state is read from theirs.
    for (const OSItem& os : m_osItems) {
        if (os.children.empty()) continue;
        SetCheckState(os.item, AllChildrenSame(os.item) ? GetCheckState(os.children.front().item) : 3);
    }
    SetCheckState(m_root, AllChildrenSame(m_root) ? GetCheckState(m_osItems.front().item) : 3);
}

void COSConditionTreeCtrl::SaveExpandedState(std::vector<uint8_t>& bytes) const {
    // Items without children get a byte too, so a byte's position is the item's place in the
    // pre-order walk.
    bytes.clear();
    for (TreeItem item : GetPreOrder()) bytes.push_back(IsExpanded(item) ? 0x20 : 0);
}

void COSConditionTreeCtrl::RestoreExpandedState(const std::vector<uint8_t>& bytes) {
    size_t pos = 0;
    for (TreeItem item : GetPreOrder()) {
        // A record shorter than the tree leaves the remaining items as they are. Restoring only
        // expands; it does not collapse an item that is already open.
        if (pos >= bytes.size()) break;
        if (bytes[pos++] == 0x20) Expand(item);
    }
}

bool COSConditionTreeCtrl::AllChildrenSame(TreeItem item) const {
    const auto& children = GetChildren(item);
    if (children.empty()) return true;
    const int first = GetCheckState(children.front());
    for (TreeItem c : children) {
        if (GetCheckState(c) != first) return false;
        // Equal states among the direct children are not enough: two mixed OS items both have
        // state 3, yet what lies below them differs. Without this descent, a parent of mixed items
        // would count as uniform.
        if (HasChildren(c) && !AllChildrenSame(c)) return false;
    }
    return true;
}

// Pushes a definite state down to all descendants, then corrects the ancestors. A mixed state is
// not pushed down, as it says nothing about a single child.
void COSConditionTreeCtrl::OnCheckStateChanged(TreeItem item) {
    const int state = GetCheckState(item);
    if (state == 1 || state == 2 || state == 4) SetDescendantStates(item, state);
    // Goes from the nearest parent upwards, because each ancestor is judged by the states just set
    // below it. Checking the last open child of Windows 7 turns that item to 2, while the root
    // becomes 3 if another OS is still unchecked.
    for (TreeItem up = GetParent(item); up != kTreeRoot && up != kTreeNull; up = GetParent(up))
        SetCheckState(up, AllChildrenSame(up) ? state : 3);
}

bool COSConditionTreeCtrl::PreTranslateSpace() {
    // With nothing selected the key is reported as not taken, leaving it to the caller.
    if (GetSelectedItem() == kTreeNull) return false;
    PressSpace();
    return true;
}
