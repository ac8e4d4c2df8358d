#pragma once
// Layout pieces the file entries' property pages share.
#include <functional>

class wxWindow;
class wxStaticBoxSizer;
class CBuildConfigCheckTreeWnd;
class COSConditionTreeWnd;

namespace fileprops {

// The dialog-unit gap between groups, in pixels.
int Gap(wxWindow* w);

// Keeps a group's rows off its frame at the sides.
void PadGroup(wxStaticBoxSizer* group, int pad);

// The General pages: the source group over the destination group. Sets
// the page's sizer.
void LayOutSourceOverDestination(wxWindow* page, wxStaticBoxSizer* source, wxStaticBoxSizer* dest);

// The Conditions page: the build configurations and the operating systems
// side by side over the script condition. `makeConfigs` creates the
// configuration tree in its group's box; `fillScript` adds the script
// condition's field to its group. Sets the page's sizer.
void LayOutConditionsPage(wxWindow* page,
                          const std::function<CBuildConfigCheckTreeWnd*(wxWindow* box)>& makeConfigs,
                          const std::function<void(wxStaticBoxSizer* group)>& fillScript,
                          CBuildConfigCheckTreeWnd*& configs, COSConditionTreeWnd*& os);

} // namespace fileprops
