/*
 * Arranges the groups of the property pages and gives them even margins. The two layout functions
 * pad their groups, stack them in a vertical sizer and hand that to the page. Padding changes only
 * rows that are already in a group, so a group has to be filled before it is padded.
 */
#include "shell/ui/PropertyPageLayout.h"

#include "project/ui/BuildConfigWindows.h"
#include "project/ui/OSConditionTreeWnd.h"
#include "shell/FileProperties.h"

#include <wx/sizer.h>
#include <wx/statbox.h>

namespace fileprops {

// Only the width is used. Dialog units follow the window's font, so 7 units give more pixels with
// a larger font.
int Gap(wxWindow* w) { return w->ConvertDialogToPixels(wxSize(7, 0)).x; }

void PadGroup(wxStaticBoxSizer* group, int pad) {
    for (wxSizerItem* item : group->GetChildren()) {
        // A sizer item has one border width for all its sides. A row that already has a top border
        // of 3 gets 3 at the sides as well, whatever the pad, while a row with 0 takes the pad.
        item->SetFlag(item->GetFlag() | wxLEFT | wxRIGHT);
        if (item->GetBorder() == 0) item->SetBorder(pad);
    }
}

void LayOutSourceOverDestination(wxWindow* page, wxStaticBoxSizer* source, wxStaticBoxSizer* dest) {
    const int gap = Gap(page);
    PadGroup(source, gap / 2);
    PadGroup(dest, gap / 2);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(source, 0, wxEXPAND | wxALL, gap);
    // There is no top border here, because the source group's bottom border already separates the
    // two; with both, the space would double.
    sizer->Add(dest, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    page->SetSizer(sizer);
}

void LayOutConditionsPage(wxWindow* page,
                          const std::function<CBuildConfigCheckTreeWnd*(wxWindow* box)>& makeConfigs,
                          const std::function<void(wxStaticBoxSizer* group)>& fillScript,
                          CBuildConfigCheckTreeWnd*& configs, COSConditionTreeWnd*& os) {
    const int gap = Gap(page);
    auto* configGroup = new wxStaticBoxSizer(wxVERTICAL, page, "&Build Configurations");
    configGroup->GetStaticBox()->SetId(kBuildConfigGroup);
    configs = makeConfigs(configGroup->GetStaticBox());
    configGroup->Add(configs, 1, wxEXPAND);
    auto* osGroup = new wxStaticBoxSizer(wxVERTICAL, page, "&Operating Systems");
    osGroup->GetStaticBox()->SetId(kOSGroup);
    os = new COSConditionTreeWnd(osGroup->GetStaticBox(), kOSTree, wxDefaultPosition,
                                 page->ConvertDialogToPixels(wxSize(120, 90)));
    osGroup->Add(os, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 0 keeps the configurations at their own width, so extra width goes to the
    // operating systems.
    top->Add(configGroup, 0, wxEXPAND | wxRIGHT, gap);
    top->Add(osGroup, 1, wxEXPAND);

    auto* script = new wxStaticBoxSizer(wxVERTICAL, page, "&Script Condition");
    // Must fill the group before PadGroup runs on it below.
    fillScript(script);

    PadGroup(configGroup, gap / 2);
    PadGroup(osGroup, gap / 2);
    PadGroup(script, gap / 2);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The trees take the extra height when the page grows, and the script condition keeps its own.
    sizer->Add(top, 1, wxEXPAND | wxALL, gap);
    sizer->Add(script, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    page->SetSizer(sizer);
}

} // namespace fileprops
