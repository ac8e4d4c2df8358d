#pragma once
// The target-OS check tree window over its model (project/
// OSConditionTree.h): the 72 items, the mask both ways, the expanded
// state and the space-bar cycle.

#include "controls/ui/CheckTreeCtrl.h"
#include "project/OSConditionTree.h"

class COSConditionTreeWnd : public CTriStateCheckTreeWnd {
public:
    COSConditionTreeWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize);

    COSConditionTreeCtrl& Tree() { return static_cast<COSConditionTreeCtrl&>(Model()); }
    void SetMask(const OSConditionMask& mask);
    // The marks written into the given mask (16 words).
    OSConditionMask GetMask(const OSConditionMask& from);
    void SaveExpandedState(std::vector<uint8_t>& bytes) const;
    void RestoreExpandedState(const std::vector<uint8_t>& bytes);

protected:
    bool OnSpaceKey() override { return Tree().PreTranslateSpace(); }
};
