/*
 * Shows an OS mask as a check tree and reads it back, passing it through the model's Mask field
 * both ways.
 */
#include "project/ui/OSConditionTreeWnd.h"

namespace {
std::unique_ptr<COSConditionTreeCtrl> MakeTree() {
    auto tree = std::make_unique<COSConditionTreeCtrl>();
    tree->PreSubclassWindow();
    return tree;
}
} // namespace

COSConditionTreeWnd::COSConditionTreeWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : CTriStateCheckTreeWnd(parent, id, MakeTree(), pos, size) {}

void COSConditionTreeWnd::SetMask(const OSConditionMask& mask) {
    Tree().Mask = mask;
    Tree().SetMask();
    ShowStates();
}

// The marks are written over from, so it should be the mask being edited; the model's previous
// Mask is replaced.
OSConditionMask COSConditionTreeWnd::GetMask(const OSConditionMask& from) {
    Tree().Mask = from;
    Tree().GetMask();
    return Tree().Mask;
}

void COSConditionTreeWnd::SaveExpandedState(std::vector<uint8_t>& bytes) const {
    // Tree() has no const form, hence the cast.
    const_cast<COSConditionTreeWnd*>(this)->Tree().SaveExpandedState(bytes);
}

void COSConditionTreeWnd::RestoreExpandedState(const std::vector<uint8_t>& bytes) {
    Tree().RestoreExpandedState(bytes);
    Rebuild();
}
