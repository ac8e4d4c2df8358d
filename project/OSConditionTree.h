#pragma once
// The model of the target-OS check tree: the 72 items, the mapping between
// their check marks and an OS condition mask, the record of the 55 items
// without children, the expanded-state bytes and the cascade of a change.
#include "controls/TriStateCheckTree.h"
#include "project/OSConditionMask.h"
#include "project/OSConditionNames.h"

#include <array>
#include <cstdint>
#include <vector>

inline constexpr size_t kOSConditionItemCount = 72;
inline constexpr size_t kOSConditionLeafCount = 55;

// The states of the items without children, in tree order.
struct COSConditionStates {
    std::array<int32_t, kOSConditionLeafCount> States{};
};

class COSConditionTreeCtrl : public CTriStateCheckTree {
public:
    struct ChildItem {
        uint16_t bits = 0;
        TreeItem item = kTreeNull;
    };
    struct OSItem {
        uint16_t code = 0;
        TreeItem item = kTreeNull;
        std::vector<ChildItem> children;  // empty: the item is the whole group
    };

    // Inserts the 72 items.
    void PreSubclassWindow();
    void SetMask();
    void GetMask();
    void GetItemStates(COSConditionStates& states) const;
    void SetItemStates(const COSConditionStates& states);
    void SaveExpandedState(std::vector<uint8_t>& bytes) const;
    void RestoreExpandedState(const std::vector<uint8_t>& bytes);
    void OnCheckStateChanged(TreeItem item) override;
    bool AllChildrenSame(TreeItem item) const;
    // The space key: the click cycle on the selected item; true when the
    // key was taken.
    bool PreTranslateSpace();

    // The items without children in tree order, with their code and bits.
    struct Leaf {
        uint16_t code;
        uint16_t bits;
        TreeItem item;
    };
    std::vector<Leaf> GetLeaves() const;

    TreeItem GetRootItem() const { return m_root; }
    TreeItem GetFutureItem() const { return m_future; }
    const std::vector<OSItem>& GetOSItems() const { return m_osItems; }
    // The OS item of a code 1 to 18 (kTreeNull for others).
    TreeItem GetOSItem(uint16_t code) const;

    OSConditionMask Mask;
    COSConditionNames Names;

private:
    TreeItem m_root = kTreeNull;
    TreeItem m_future = kTreeNull;
    std::vector<OSItem> m_osItems;
};
