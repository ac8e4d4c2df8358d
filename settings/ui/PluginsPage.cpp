/*
 * Lists the document's action plugins, lets the user tick those the project uses and shows
 * information about the selected one. m_items holds the plugins in the order of the list rows, so
 * a row number leads to its plugin for ticks and selection alike. FillList rebuilds both together
 * and reads the ticks from the project. Ticking a box changes only the window; the ticks reach the
 * project when OnValidatePage runs.
 */
#include "settings/ui/PluginsPage.h"

#include "controls/ControlText.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/UiHelpers.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "scripting/ActionPluginInfo.h"
#include "settings/ui/ProjectDialogs.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

constexpr const char* kMorePluginsPage = "https://www.quorvane.example/plugins/";

// Sizes are in dialog units, so the button follows the parent's font.
CImageButton* IconButton(wxWindow* parent, int id, const char* label, int icon, const char* tip) {
    auto* button = new CImageButton(parent, id, label);
    button->SetIcon(icon);
    button->SetToolTip(tip);
    button->SetMinSize(parent->ConvertDialogToPixels(wxSize(70, 14)));
    return button;
}

} // namespace

void OpenMorePluginsPage() { qv::platform::GetServices().ShellOpen(kMorePluginsPage, "open"); }

// ---------------------------------------------------------------- information dialog

CPluginAboutDialog::CPluginAboutDialog(wxWindow* parent, const std::string& header, const std::string& info,
                                       const CActionPluginInfo* plugin)
    : CQVDialog(parent, IDD, "About Plugin", true), m_header(header), m_info(info), m_plugin(plugin) {
    m_placementName = "PluginAboutDlg";
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, IDC_HEADER, wxEmptyString), 0, wxEXPAND | wxALL, 7);
    top->Add(new wxStaticText(this, wxID_STATIC, "Plugin Information:"), 0, wxLEFT | wxRIGHT, 7);
    top->Add(new wxTextCtrl(this, IDC_INFO, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(240, 80)),
                            wxTE_MULTILINE | wxTE_READONLY),
             1, wxEXPAND | wxALL, 7);
    auto* first = new wxStaticText(
        this, 1866,
        "Notice: Plugins are independently developed, published and distributed from Quorvane.  Please contact the "
        "Plugin's author directly with any technical support, distribution or licensing questions.");
    // Wrap takes pixels and breaks the label right away. It has to run before the dialog is
    // fitted, or the notice would be measured as one long line and stretch the dialog.
    first->Wrap(ConvertDialogToPixels(wxSize(240, 0)).x);
    top->Add(first, 0, wxEXPAND | wxLEFT | wxRIGHT, 7);
    auto* second = new wxStaticText(
        this, 1867, "The makers of Quorvane cannot answer support questions about plugins made by other parties.");
    second->Wrap(ConvertDialogToPixels(wxSize(240, 0)).x);
    top->Add(second, 0, wxEXPAND | wxALL, 7);
    top->Add(new wxStaticLine(this, 1857), 0, wxEXPAND | wxLEFT | wxRIGHT, 7);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* help = IconButton(this, IDC_PLUGIN_HELP, "&Plugin Help", 362, "View the plugin's help file");
    auto* more = IconButton(this, IDC_MORE, "&More Plugins", 675, "Get more plugins from the Web");
    buttons->Add(help, 0, wxRIGHT, 4);
    buttons->Add(more, 0, wxRIGHT, 4);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 7);
    SetSizerAndFit(top);
    help->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The dialog may be opened without a plugin, and the button then does nothing. The pointer
        // is only borrowed, so the plugin must outlive the dialog.
        if (m_plugin) m_plugin->ShowHelpForPlugin();
    });
    more->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { OpenMorePluginsPage(); });
}

void CPluginAboutDialog::OnInitDialog() {
    const wxIcon icon = LoadUiIcon(195);
    if (icon.IsOk()) SetIcon(icon);
    // The header comes from GetHeaderText with a carriage return and line feed between its three
    // lines, and is converted for the label here.
    FindWindow(IDC_HEADER)->SetLabel(ToWx(ToControlLineBreaks(m_header)));
    dynamic_cast<wxTextCtrl*>(FindWindow(IDC_INFO))->ChangeValue(ToWx(m_info));
    // The header was empty when the constructor fitted the dialog, so the controls are arranged
    // again for its real height.
    Layout();
}

// ---------------------------------------------------------------- page

CPluginsPage::CPluginsPage(wxWindow* parent, CDesignDoc& doc) : CQVPage(parent, IDD, "ACTION_PLUGINS"), m_doc(doc) {
    SetName("Plugins");
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, "&Available action plugins:"), 0, wxLEFT | wxRIGHT | wxTOP, 7);
    m_list = new wxCheckListBox(this, IDC_LIST, wxDefaultPosition, ConvertDialogToPixels(wxSize(260, 100)));
    top->Add(m_list, 1, wxEXPAND | wxALL, 7);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* more = IconButton(this, IDC_MORE, "&More Plugins", 675, "Get more plugins from the Web");
    auto* about = IconButton(this, IDC_ABOUT, "A&bout Plugin", 674, "Learn more about the selected plugin");
    buttons->Add(more, 0);
    buttons->AddStretchSpacer();
    buttons->Add(about, 0);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT, 7);
    top->Add(new wxStaticText(this, 1752, "&Plugin information:"), 0, wxLEFT | wxRIGHT | wxTOP, 7);
    m_info = new wxTextCtrl(this, IDC_INFO, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(-1, 40)),
                            wxTE_MULTILINE | wxTE_READONLY);
    top->Add(m_info, 0, wxEXPAND | wxALL, 7);
    SetSizer(top);
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowSelectedInfo(); });
    more->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { OpenMorePluginsPage(); });
    about->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAboutPlugin(); });
    BindHelp(this, [this] { ShowPageHelp(); });
    // Comes last because it fills the list and the information field, which must both exist by
    // then.
    FillList();
}

void CPluginsPage::FillList() {
    m_list->Clear();
    m_items.clear();
    for (const auto& plugin : m_doc.ActionPlugins.GetPlugins()) {
        // The pointers are borrowed from the document. If its set of plugins changes, FillList
        // must run again before a row is used.
        m_items.push_back(plugin.get());
        m_list->Append(ToWx(plugin->GetPluginName()));
    }
    ExchangeChecks(false);
    // Selecting from code sends no event, so the information is brought up to date by the call
    // below. With no plugins nothing is selected, and that call clears the field.
    if (m_list->GetCount()) m_list->SetSelection(0);
    ShowSelectedInfo();
}

// Copies the ticks one way or the other: false shows the project's choice in the list, true stores
// the list in the project. Plugins are matched by RelativePath and not by the name shown, so two
// plugins of the same name keep separate ticks.
void CPluginsPage::ExchangeChecks(bool toProject) {
    std::vector<std::string>& used = m_doc.ProjectData.ActionPlugins;
    if (!toProject) {
        for (size_t i = 0; i < m_items.size(); ++i)
            m_list->Check(static_cast<unsigned>(i), std::find(used.begin(), used.end(), m_items[i]->RelativePath) != used.end());
        return;
    }
    // The project's list is built anew in row order. With three rows and the first and third
    // ticked, it ends up with those two paths, whatever it held before.
    used.clear();
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_list->IsChecked(static_cast<unsigned>(i))) used.push_back(m_items[i]->RelativePath);
}

// Null when no row is selected, as in an empty list; the callers test for it.
const CActionPluginInfo* CPluginsPage::Selected() const {
    const int index = m_list->GetSelection();
    return index == wxNOT_FOUND ? nullptr : m_items[static_cast<size_t>(index)];
}

void CPluginsPage::ShowSelectedInfo() {
    const CActionPluginInfo* plugin = Selected();
    m_info->ChangeValue(plugin ? ToWx(plugin->GetAuthorInfo()) : wxString());
}

std::string CPluginsPage::GetHeaderText() const {
    const CActionPluginInfo* plugin = Selected();
    if (!plugin) return {};
    return "Plugin Name: " + plugin->GetPluginName() + "\r\nFile: " + plugin->RelativePath +
           "\r\nVersion: " + plugin->GetPluginVersion();
}

void CPluginsPage::OnAboutPlugin() {
    const CActionPluginInfo* plugin = Selected();
    if (!plugin) return;
    CPluginAboutDialog dlg(this, GetHeaderText(), plugin->GetAuthorInfo(), plugin);
    // RunDialog, when set, takes the place of the modal run. The dialog ends with this method, so
    // the callback must not keep a reference to it.
    if (RunDialog) RunDialog(dlg);
    else dlg.ShowModal();
}

// Never refuses to leave the page; the call serves as the moment to store the ticks.
bool CPluginsPage::OnValidatePage(wxWindow**) {
    ExchangeChecks(true);
    return true;
}
