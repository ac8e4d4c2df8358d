/*
 * Builds four labelled lists from one table and ties each to one theme field of the document's
 * preferences. Filling the page copies the preferences into Indexes and the lists; a choice goes
 * the other way, and the preferences are saved before the host applies them. A list has the same
 * position in kLists, m_lists and Indexes, so the three must keep one order.
 */
#include "settings/ui/CustomizeThemePage.h"

#include "document/DesignDoc.h"
#include "document/DocumentHost.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <vector>

namespace {

struct ThemeList {
    int id;
    const char* label;
    std::vector<const char*> items;
};

// An item's place in its list is the number kept in the preferences: GUI theme 3 is "Office 2003".
// Inserting or reordering items would change what saved numbers mean.
const ThemeList kLists[4] = {
    {CCustomizeThemePage::IDC_GUI, "&GUI theme:", {"Default", "Office 2000", "Office XP", "Office 2003", "Whidbey"}},
    {CCustomizeThemePage::IDC_DOCKING,
     "&Docking pane theme:",
     {"Default", "Office", "Office 2003", "Grippered", "Visio", "Whidbey", "Shortcut Bar 2003", "Explorer",
      "Visual Studio 2003"}},
    {CCustomizeThemePage::IDC_TASK_PANEL,
     "&Task panel theme:",
     {"Default", "Office 2000", "Office 2000 Plain", "Office XP", "Office 2003", "Office 2003 Plain", "Toolbox",
      "Toolbox Whidbey", "ListView", "ListView Office XP", "ListView Office 2003", "ShortcutBar Office 2003"}},
    {CCustomizeThemePage::IDC_ANIMATION, "Task panel &animation:", {"System Default", "On", "Off"}},
};

} // namespace

CCustomizeThemePage::CCustomizeThemePage(wxWindow* parent, CDesignDoc& doc)
    : CQVPage(parent, IDD), m_doc(doc) {
    SetName("Themes");
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    for (size_t i = 0; i < 4; ++i) {
        grid->Add(new wxStaticText(this, wxID_STATIC, kLists[i].label), 0, wxALIGN_CENTER_VERTICAL);
        m_lists[i] = new wxChoice(this, kLists[i].id);
        for (const char* item : kLists[i].items) m_lists[i]->Append(item);
        grid->Add(m_lists[i], 1, wxEXPAND);
        m_lists[i]->Bind(wxEVT_CHOICE, [this, id = kLists[i].id](wxCommandEvent&) { OnThemeChanged(id); });
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, 10);
    SetSizer(top);
}

void CCustomizeThemePage::OnFillPage() {
    const PreferencesData& p = m_doc.Preferences;
    Indexes = {p.GUIPaintTheme, p.DockingPaneTheme, p.TaskPanelTheme, static_cast<int>(p.TaskPanelAnimation)};
    for (size_t i = 0; i < 4; ++i) {
        const int index = Indexes[i];
        // A stored number outside the list selects nothing: 5 in the five-item GUI list gives
        // wxNOT_FOUND, while Indexes still holds 5.
        m_lists[i]->SetSelection(index >= 0 && index < static_cast<int>(m_lists[i]->GetCount()) ? index : wxNOT_FOUND);
    }
}

void CCustomizeThemePage::OnThemeChanged(int id) {
    for (size_t i = 0; i < 4; ++i) Indexes[i] = m_lists[i]->GetSelection();
    PreferencesData& p = m_doc.Preferences;
    // Only the changed list's field is written, so a list without a selection does not put its -1
    // over another stored number.
    switch (id) {
    case IDC_GUI: p.GUIPaintTheme = Indexes[0]; break;
    case IDC_DOCKING: p.DockingPaneTheme = Indexes[1]; break;
    case IDC_TASK_PANEL: p.TaskPanelTheme = Indexes[2]; break;
    case IDC_ANIMATION: p.TaskPanelAnimation = static_cast<uint32_t>(Indexes[3]); break;
    default: return;
    }
    p.Save();
    if (IDocumentHost* host = m_doc.GetHost()) host->ApplyThemes();
}
