/*
 * Builds the pages of a build settings sheet and moves their values between the controls and the
 * build configurations. Five pages share CBuildConfigPage, which adds a configuration selector on
 * top and uses a page data object as a halfway stop: controls to data to configuration when
 * storing, and the reverse when loading. The pages agree on one configuration through Current in
 * the shared run object, which a page reads when it is activated and writes when it is left.
 * OnSetActive has to come before OnValidatePage, since a page that is not active passes validation
 * without doing anything. The optimizations page stands apart: it has no selector, gets its values
 * in the constructor and checks its numbers before it lets go.
 */
#include "builder/ui/BuildSettingsPages.h"

#include "builder/BuildCacheCleaner.h"
#include "builder/BuildSettingsRun.h"
#include "controls/AutoCompleteModel.h"
#include "controls/ui/AutoCompleteEdit.h"
#include "controls/ui/DialogServices.h"
#include "controls/ui/GridItems.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/UiApplication.h"
#include "controls/ui/UiHelpers.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "project/ui/BuildConfigWindows.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

using qv::platform::GetServices;
using qv::platform::PickerKind;
using qv::platform::PickerRequest;
using qv::platform::PromptButtons;
using qv::platform::PromptIcon;

namespace {

// The image button draws its caption as it is, so the mnemonic's "&" goes.
std::string ButtonCaption(std::string caption) {
    // std::remove moves the kept characters to the front and returns the new end, and erase cuts
    // off the rest. "&Add" becomes "Add". A doubled "&&" goes completely too, so a caption cannot
    // show an ampersand this way.
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    return caption;
}

// The minimum size is given in dialog units, so 50 by 14 grows with the parent's font instead of
// being a fixed number of pixels. A null tip leaves the button without a tooltip. The parent
// window owns the button, so nobody deletes it by hand.
CImageButton* MakeIconButton(wxWindow* parent, int id, const char* caption, int icon, const char* tip) {
    auto* b = new CImageButton(parent, id, ButtonCaption(caption));
    b->SetIcon(icon);
    b->SetFlat(true);
    if (tip) b->SetTooltipText(tip);
    b->SetMinSize(parent->ConvertDialogToPixels(wxSize(50, 14)));
    return b;
}

// Seven horizontal dialog units as pixels. The layouts below take this as their one spacing
// measure and halve it inside groups, so a change here moves the borders of all the pages
// together.
int Gap(wxWindow* w) { return w->ConvertDialogToPixels(wxSize(7, 0)).x; }

// The field starts empty; its text arrives later through a load. As with the other controls, the
// parent window owns it.
wxTextCtrl* MakeEdit(wxWindow* parent, int id, long style = 0) {
    return new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);
}

// A label, its field and an optional button in a three-column grid.
void AddRow(wxFlexGridSizer* grid, wxWindow* parent, int labelId, const char* label, wxWindow* field,
            wxWindow* button = nullptr) {
    grid->Add(new wxStaticText(parent, labelId, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(field, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    // A row must fill all three cells. Without the spacer the label of the next row would slide
    // into the button column of this one.
    if (button) grid->Add(button, 0, wxALIGN_CENTER_VERTICAL);
    else grid->AddSpacer(0);
}

// The middle column takes the spare width, so fields stretch with the page while labels and
// buttons keep their size. AddRow relies on the three columns set here.
wxFlexGridSizer* MakeGrid(wxWindow* parent) {
    auto* grid = new wxFlexGridSizer(3, Gap(parent) / 2, Gap(parent));
    grid->AddGrowableCol(1, 1);
    return grid;
}

// The sizer creates its static box itself and offers no id argument for it, so the id is set
// afterwards. That makes the box reachable by FindWindow like the other controls.
wxStaticBoxSizer* MakeGroup(wxWindow* parent, int id, const char* title) {
    auto* group = new wxStaticBoxSizer(wxVERTICAL, parent, wxString::FromUTF8(title));
    group->GetStaticBox()->SetId(id);
    return group;
}

// The caller owns the helper while the window owns the edit, so the page has to keep the returned
// pointer for as long as completion should work.
std::unique_ptr<CAutoCompleteEdit> Complete(wxTextCtrl* edit, int32_t mode) {
    auto c = std::make_unique<CAutoCompleteEdit>();
    c->Attach(edit);
    c->SetMode(mode);
    return c;
}

// The cast gives null both when no window has the id and when the window is not a text control,
// and either case reads as an empty string. A mistyped id therefore shows up as a blank value, not
// as a crash.
std::string TextOf(wxWindow* page, int id) {
    auto* edit = dynamic_cast<wxTextCtrl*>(page->FindWindow(id));
    return edit ? FromWx(edit->GetValue()) : std::string();
}

// ChangeValue sends no text event, unlike SetValue, so loading a page does not look like typing.
// An id that matches no text control is ignored.
void SetTextOf(wxWindow* page, int id, const std::string& text) {
    if (auto* edit = dynamic_cast<wxTextCtrl*>(page->FindWindow(id))) edit->ChangeValue(ToWx(text));
}

// Gives 0 or 1, the form in which the page data holds its flags. A missing box counts as
// unchecked.
int CheckOf(wxWindow* page, int id) {
    auto* box = dynamic_cast<wxCheckBox*>(page->FindWindow(id));
    return box && box->GetValue() ? 1 : 0;
}

// Setting the box from code sends no checkbox event, so the handlers bound to it do not run. After
// a load the enabled state has to be refreshed separately, which is what AfterLoad does on the
// pages that need it.
void SetCheckOf(wxWindow* page, int id, int value) {
    if (auto* box = dynamic_cast<wxCheckBox*>(page->FindWindow(id))) box->SetValue(value != 0);
}

// Labels are listed along with their fields by the callers, so that a whole row turns grey
// together.
void EnableIds(wxWindow* page, std::initializer_list<int> ids, bool enable) {
    for (int id : ids) EnableDlgItem(page, id, enable);
}

// Null when there is no application object, so callers must test the result before they open a
// dialog.
IDialogServices* Dialogs() {
    CUiApplication* app = CUiApplication::Get();
    return app ? &app->GetDialogServices() : nullptr;
}

// Writes to folder when the user picks one and leaves it as it was on cancel, so the caller can go
// by the return value alone.
bool PickFolder(const std::string& current, std::string& folder) {
    PickerRequest request;
    request.kind = PickerKind::Folder;
    request.title = "Select Folder";
    request.initialFolder = current;
    const auto answer = GetServices().Pick(request);
    if (answer.cancelled) return false;
    folder = answer.path;
    return true;
}

} // namespace

// ---- CBuildConfigPage ---------------------------------------------------------------

CBuildConfigPage::CBuildConfigPage(wxWindow* parent, int idd, const std::string& helpTopic, CBuildSettingsRun& run)
    : CQVPage(parent, idd, helpTopic), m_run(run),
      m_selector(run.Document().BuildConfigs, run.Document().BuildConfigTransactions) {
    // Store runs in two steps whose order matters: the controls first fill the page's data, then
    // that data goes into the configuration. The other way round, the configuration would receive
    // the values from before the last edits. The callbacks are just set here and do not run during
    // construction.
    m_selector.Store = [this](CBuildConfig& config) {
        DataFromControls();
        ExchangeConfigData(&config, true);
    };
    // The mirror image of Store: configuration to page data, then data to controls. AfterLoad
    // comes last because the enabled state depends on the values that were just put into the
    // controls.
    m_selector.Load = [this](CBuildConfig& config) {
        ExchangeConfigData(&config, false);
        DataToControls();
        AfterLoad();
    };
    // Read-only, so a name cannot be typed over in the box; renaming goes through OnRenameConfig.
    m_combo = new wxComboBox(this, IDC_CONFIG_COMBO, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                             wxCB_READONLY | wxCB_DROPDOWN);
    m_add = MakeIconButton(this, IDC_ADD_CONFIG, "&Add", kAddIcon, "Add a new build configuration");
    m_remove = MakeIconButton(this, IDC_REMOVE_CONFIG, "&Remove", kRemoveIcon, "Remove the current build configuration");
    m_rename = MakeIconButton(this, IDC_RENAME_CONFIG, "&Edit", kRenameIcon, "Rename the current build configuration");
    // The finished row is kept but not placed, since the derived page sets the sizer. The derived
    // pages put it first in their layout through SelectorRow; one that forgot would have its
    // selector controls outside any sizer.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_STATIC, "&Build configuration:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
             Gap(this) / 2);
    row->Add(m_combo, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, Gap(this) / 2);
    for (CImageButton* b : {m_add, m_remove, m_rename}) row->Add(b, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    m_selectorRow = row;

    m_combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnConfigSelected(m_combo->GetSelection()); });
    // Opening the list is reported to the selector before the user can choose another entry. Skip
    // passes the event on, so the normal handling of the drop-down still happens.
    m_combo->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& e) {
        OnConfigSelecting();
        e.Skip();
    });
    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddConfig(); });
    m_remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveConfig(); });
    m_rename->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRenameConfig(); });
}

CBuildConfigPage::~CBuildConfigPage() = default;

// Finds the configuration buttons by id and gives null for any other id, including the ids of a
// derived page's own buttons.
CImageButton* CBuildConfigPage::GetSelectorButton(int id) const {
    switch (id) {
    case IDC_ADD_CONFIG: return m_add;
    case IDC_REMOVE_CONFIG: return m_remove;
    case IDC_RENAME_CONFIG: return m_rename;
    default: return nullptr;
    }
}

// The list is rebuilt from nothing, which also drops the selection, so it has to be set again at
// the end. Entries go in the selector's order: a position in the box is the same position in the
// selector, and OnConfigSelected depends on that. A negative selector index becomes an empty
// selection.
void CBuildConfigPage::SyncCombo() {
    m_combo->Clear();
    for (const auto& item : m_selector.Items()) m_combo->Append(ToWx(item.text));
    m_combo->SetSelection(m_selector.GetCurSel() >= 0 ? m_selector.GetCurSel() : wxNOT_FOUND);
}

// Starts from the configuration the sheet last stood on, so a choice made on one page follows the
// user to the next. The combo is filled after Activate, because it mirrors the selector's items
// and selection. Setting the active flag is what makes the next OnValidatePage do its work.
void CBuildConfigPage::OnSetActive() {
    m_active = true;
    m_selector.Activate(m_run.Current);
    SyncCombo();
}

bool CBuildConfigPage::OnValidatePage(wxWindow** field) {
    // A page left before keeps its controls but stores nothing.
    if (!m_active) return true;
    // Current is updated before the page's own check, so it already holds the result of Leave even
    // if the check refuses. In that case the page stays active, and the next attempt to leave goes
    // through both steps again.
    m_run.Current = m_selector.Leave();
    if (!CheckOnLeave(field)) return false;
    m_active = false;
    return true;
}

// Page data is refreshed in every case, but it goes into the configuration only if the selected
// one is also the one the controls show. While the two differ, for example in the middle of a
// switch, writing would put one configuration's values into another. Update methods and browse
// handlers call this freely for that reason.
void CBuildConfigPage::StoreControls() {
    DataFromControls();
    CBuildConfig* selected = m_selector.GetSelectedConfig();
    if (selected && selected == m_selector.GetShownConfig()) ExchangeConfigData(selected, true);
}

// Unlike StoreControls, this takes the selected configuration without comparing it to the shown
// one. With none selected, the controls are filled from whatever the page data holds. Controls are
// overwritten, so edits that should survive must be stored first.
void CBuildConfigPage::LoadControls() {
    if (CBuildConfig* selected = m_selector.GetSelectedConfig()) ExchangeConfigData(selected, false);
    DataToControls();
    AfterLoad();
}

void CBuildConfigPage::OnConfigSelecting() { m_selector.DropDown(); }

// The selector has the last word on which entry ends up selected, so the combo is set from its
// answer and not from the index the user clicked.
void CBuildConfigPage::OnConfigSelected(int index) {
    m_selector.SelectIndex(index);
    m_combo->SetSelection(m_selector.GetCurSel() >= 0 ? m_selector.GetCurSel() : wxNOT_FOUND);
}

// The name and copyFrom go into the dialog as starting values and come back as the user's choice.
// Without a dialog service, on cancel, or when the selector refuses the new entry, the list stays
// as it is and the combo is not rebuilt.
void CBuildConfigPage::OnAddConfig() {
    IDialogServices* dialogs = Dialogs();
    if (!dialogs) return;
    const std::vector<std::string> names = m_selector.ConfigNamesInListOrder();
    std::string name = CBuildConfigSelector::kNewConfigName;
    int copyFrom = 0;
    if (!dialogs->NewBuildConfiguration(this, names, name, copyFrom)) return;
    if (m_selector.Add(name, copyFrom)) SyncCombo();
}

void CBuildConfigPage::OnRemoveConfig() {
    // Taken before Remove, since the selector may have a different selection afterwards. After the
    // removal this pointer is just compared and must not be dereferenced, as the configuration
    // behind it may be gone.
    CBuildConfig* doomed = m_selector.GetSelectedConfig();
    if (!m_selector.Remove()) return;
    // The sheet never keeps a deleted configuration as its current one.
    if (m_run.Current == doomed) m_run.Current = m_selector.GetSelectedConfig();
    SyncCombo();
}

// BeginRename gives the configuration to rename, or null when there is nothing to do. The dialog
// receives the whole collection besides the current name. The combo is rebuilt only when the
// selector accepts the new name, so a refused one leaves the old text in the list.
void CBuildConfigPage::OnRenameConfig() {
    CBuildConfig* config = m_selector.BeginRename();
    if (!config) return;
    CBuildConfigNameDialog dialog(this, &m_run.Document().BuildConfigs);
    dialog.Name = config->Name;
    if (dialog.ShowModal() != wxID_OK) return;
    if (m_selector.Rename(dialog.Name)) SyncCombo();
}

// Fixes the icon for the derived pages' browse buttons. The click is not bound here; each page
// binds it by id in its own constructor, after the button exists.
CImageButton* CBuildConfigPage::MakeBrowseButton(int id, const char* caption, const char* tip) {
    return MakeIconButton(this, id, caption, kBrowseIcon, tip);
}

bool CBuildConfigPage::PickFile(const char* filter, const std::string& current, std::string& path) {
    PickerRequest request;
    request.kind = PickerKind::Open;
    request.filter = filter;
    request.mustExist = true;
    // Splits the current text at its last backslash so the picker opens where the old file is:
    // "C:\art\app.ico" gives the folder "C:\art" and the name "app.ico". A text with no backslash,
    // such as "app.ico" or an empty one, goes completely into the name and leaves the folder
    // unset.
    const size_t slash = current.rfind('\\');
    if (slash != std::string::npos) {
        request.initialFolder = current.substr(0, slash);
        request.initialName = current.substr(slash + 1);
    } else {
        request.initialName = current;
    }
    const auto answer = GetServices().Pick(request);
    // On cancel, path is not touched and the caller keeps its old text.
    if (answer.cancelled) return false;
    path = answer.path;
    return true;
}

// ---- Output -------------------------------------------------------------------------

CBldSettingsSetupFile::CBldSettingsSetupFile(wxWindow* parent, CBuildSettingsRun& run)
    : CBuildConfigPage(parent, IDD, "OUTPUT", run) {
    SetName("Output");
    const int gap = Gap(this);
    auto* location = MakeGroup(this, IDC_LOCATION_GROUP, "Location");
    auto* grid = MakeGrid(this);
    m_folder = MakeEdit(this, IDC_OUTPUT_FOLDER);
    AddRow(grid, this, wxID_STATIC, "&Output folder:", m_folder,
           MakeBrowseButton(IDC_BROWSE, "Browse", "Browse for an output folder"));
    // This row has no browse button, so AddRow fills its third cell with a spacer.
    m_filename = MakeEdit(this, IDC_FILENAME);
    AddRow(grid, this, wxID_STATIC, "&Patch filename:", m_filename);
    location->Add(grid, 0, wxEXPAND | wxALL, gap / 2);
    m_encrypt = new wxCheckBox(this, IDC_ENCRYPT, "E&ncrypt patch archive data");
    location->Add(m_encrypt, 0, wxALL, gap / 2);

    auto* versions = MakeGroup(this, IDC_VERSIONS_GROUP, "Versions to Build");
    m_versions = new wxCheckListBox(this, IDC_VERSIONS);
    versions->Add(m_versions, 1, wxEXPAND | wxALL, gap / 2);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(SelectorRow(), 0, wxEXPAND | wxALL, gap);
    sizer->Add(location, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    // The version list has proportion 1 and takes the spare height of the page; the location group
    // above keeps its natural height.
    sizer->Add(versions, 1, wxEXPAND | wxALL, gap);
    SetSizer(sizer);

    // The field names a folder, so completion is told to leave files out.
    m_folderCompletion = Complete(m_folder, kAcPath | kAcSkipFiles);
    // Versions must be filled before the list is built from them. Row i of the list box then
    // stands for Versions[i] and Checked[i], and loading and storing match ticks by that position
    // alone. The rows are created once here; a later load changes the ticks and not the rows.
    m_data.FillVersions(run.Document().Versions);
    for (const std::string& name : m_data.Versions) m_versions->Append(ToWx(name));
    FindWindow(IDC_BROWSE)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
}

// The completion helper is a member, so it is destroyed before the base window deletes its child
// controls. The edit it is attached to still exists at that moment.
CBldSettingsSetupFile::~CBldSettingsSetupFile() = default;

void CBldSettingsSetupFile::DataFromControls() {
    m_data.OutputFolder = FromWx(m_folder->GetValue());
    m_data.Filename = FromWx(m_filename->GetValue());
    m_data.Encrypt = m_encrypt->GetValue() ? 1 : 0;
    // Reset to one false entry per version, so the vector has the right length whatever it held
    // before. With three versions and just the second ticked, the result is false, true, false.
    m_data.Checked.assign(m_data.Versions.size(), false);
    for (size_t i = 0; i < m_data.Versions.size() && i < m_versions->GetCount(); ++i)
        m_data.Checked[i] = m_versions->IsChecked(static_cast<unsigned>(i));
}

void CBldSettingsSetupFile::DataToControls() {
    m_folder->ChangeValue(ToWx(m_data.OutputFolder));
    m_filename->ChangeValue(ToWx(m_data.Filename));
    m_encrypt->SetValue(m_data.Encrypt != 0);
    // Bounded by both sizes, since the configuration's ticks and the rows of the list are separate
    // lists and an index past the end of either would be invalid.
    for (size_t i = 0; i < m_data.Checked.size() && i < m_versions->GetCount(); ++i)
        m_versions->Check(static_cast<unsigned>(i), m_data.Checked[i]);
}

// Stores first so that the picker starts at the text now in the field, even if it was just typed.
// The chosen folder goes into both the page data and the edit; the configuration receives it at
// the next store.
void CBldSettingsSetupFile::OnBrowse() {
    StoreControls();
    std::string folder;
    if (!PickFolder(m_data.OutputFolder, folder)) return;
    m_data.OutputFolder = folder;
    m_folder->ChangeValue(ToWx(folder));
}

// Judges the page data, not the controls, so that data must be current when it is called. The
// focus is set after the prompt, because the prompt takes the focus while it is open. The refused
// edit is also handed back through field when the caller passed one.
bool CBldSettingsSetupFile::CheckOnLeave(wxWindow** field) {
    const BuildPageCheck check = m_data.CheckOnLeave();
    if (check.ok) return true;
    qv::platform::ShowPrompt(check.text, check.caption, PromptButtons::Ok, PromptIcon::Warning);
    wxTextCtrl* edit = check.field == CBuildOutputPageData::kOutputFolderField ? m_folder : m_filename;
    edit->SetFocus();
    edit->SelectAll();
    if (field) *field = edit;
    return false;
}

// ---- Constants -----------------------------------------------------------------------

CBuildSettingsDTConstants::CBuildSettingsDTConstants(wxWindow* parent, CBuildSettingsRun& run)
    : CBuildConfigPage(parent, IDD, "CONSTANTS", run) {
    SetName("Constants");
    const int gap = Gap(this);
    const wxSize place = ConvertDialogToPixels(wxSize(280, 120));
    m_placeholder = new wxStaticText(this, IDC_PLACEHOLDER, wxEmptyString, wxDefaultPosition, place);
    m_add = MakeIconButton(this, IDC_ADD, "A&dd", kAddIcon, "Add a new constant");
    m_remove = MakeIconButton(this, IDC_REMOVE, "Re&move", kRemoveIcon, "Remove the selected constant");
    m_rename = MakeIconButton(this, IDC_RENAME, "Re&name", kRenameIcon, "Rename the selected constant");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (CImageButton* b : {m_add, m_remove, m_rename}) buttons->Add(b, 0, wxRIGHT, gap / 2);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(SelectorRow(), 0, wxEXPAND | wxALL, gap);
    sizer->Add(m_placeholder, 1, wxEXPAND | wxLEFT | wxRIGHT, gap);
    sizer->Add(buttons, 0, wxALL, gap);
    SetSizer(sizer);
    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddConstant(); });
    m_remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveConstant(); });
    m_rename->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRenameConstant(); });

    // The grid takes the placeholder's place.
    m_grid = new wxPropertyGrid(this, IDC_GRID, wxDefaultPosition, place,
                                wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER);
    // Replace swaps the window inside the existing sizer item, so the grid inherits the
    // proportion, the expand flag and the borders of the placeholder. It does not destroy the old
    // window, which is why that one is hidden next.
    sizer->Replace(m_placeholder, m_grid);
    m_placeholder->Hide();
    m_grid->Show();
}

CImageButton* CBuildSettingsDTConstants::GetButton(int id) const {
    switch (id) {
    case IDC_ADD: return m_add;
    case IDC_REMOVE: return m_remove;
    case IDC_RENAME: return m_rename;
    default: return nullptr;
    }
}

// Rebuilds the rows from the grid in display order, the label being the constant's name and the
// value its text. The old rows are cleared before the category is looked up, so before the first
// DataToControls, when the grid has no category yet, the result is an empty list.
void CBuildSettingsDTConstants::DataFromControls() {
    m_data.Rows.clear();
    wxPGProperty* category = m_grid->GetPropertyByName("category");
    if (!category) return;
    for (unsigned i = 0; i < category->GetChildCount(); ++i) {
        wxPGProperty* item = category->Item(i);
        m_data.Rows.push_back({FromWx(item->GetLabel()), FromWx(item->GetValueAsString())});
    }
}

void CBuildSettingsDTConstants::DataToControls() {
    // Clear deletes the properties, so any wxPGProperty pointer taken earlier is invalid from here
    // on. Callers that need a label or value must copy it before they reach LoadControls.
    m_grid->Clear();
    // The second argument is the internal name by which DataFromControls finds the category again;
    // the two strings have to stay the same.
    wxPGProperty* category =
        m_grid->Append(new wxPropertyCategory(CBuildConstantsPageData::kCategory, "category"));
    int serial = 0;
    for (const auto& row : m_data.Rows) {
        auto* item = new CKLNXTPPropertyGridItem(row.name, row.value);
        // Captions may repeat; the grid's names must not.
        item->SetName(wxString::Format("constant%d", ++serial));
        m_grid->AppendIn(category, item);
    }
    m_grid->Expand(category);
}

// Takes the first match in grid order, so with repeated captions the later ones cannot be reached
// this way. The walk covers the category row as well. False means nothing matched or the grid
// refused the selection.
bool CBuildSettingsDTConstants::SelectCaption(const std::string& caption) {
    for (auto it = m_grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        if (FromWx((*it)->GetLabel()) == caption) return m_grid->SelectProperty(*it, false);
    return false;
}

bool CBuildSettingsDTConstants::OnValidatePage(wxWindow** field) {
    // A value still being typed reaches its row first.
    if (m_grid->GetSelection()) m_grid->CommitChangesFromEditor();
    return CBuildConfigPage::OnValidatePage(field);
}

// Edits in the grid are stored first because LoadControls at the end rebuilds the grid from the
// configuration and would otherwise discard them. The new constant goes to all configurations at
// once, not just the selected one, so that the same names exist throughout. Nothing is added when
// no configuration is selected.
void CBuildSettingsDTConstants::OnAddConstant() {
    StoreControls();
    IDialogServices* dialogs = Dialogs();
    if (!dialogs) return;
    std::string name = CBuildConstantsPageData::kNewName;
    std::string value = CBuildConstantsPageData::kNewValue;
    if (!dialogs->EditSessionVariable(this, IDialogServices::SessionVariableMode::NewConstant, name, value)) return;
    if (!Selector().GetSelectedConfig()) return;
    CBuildConstantsPageData::AddToAll(m_run.Document().BuildConfigs, name, value);
    LoadControls();
}

void CBuildSettingsDTConstants::OnRemoveConstant() {
    // Order matters: the open editor is committed to its row, the rows are stored, and only then
    // are the configurations changed. LoadControls reads them back, so anything not stored by then
    // would vanish from the grid.
    if (m_grid->GetSelection()) m_grid->CommitChangesFromEditor();
    StoreControls();
    wxPGProperty* selected = m_grid->GetSelection();
    // The category row is no constant.
    if (!selected || selected->IsCategory()) return;
    // Removes by name from all configurations. The label is copied out of the row before
    // LoadControls deletes it.
    CBuildConstantsPageData::RemoveFromAll(m_run.Document().BuildConfigs, FromWx(selected->GetLabel()));
    LoadControls();
}

void CBuildSettingsDTConstants::OnRenameConstant() {
    if (m_grid->GetSelection()) m_grid->CommitChangesFromEditor();
    StoreControls();
    wxPGProperty* selected = m_grid->GetSelection();
    if (!selected || selected->IsCategory()) return;
    // The old name is copied twice, because the dialog works on name while RenameInAll still needs
    // to know what to look for.
    const std::string oldName = FromWx(selected->GetLabel());
    std::string name = oldName;
    std::string value = FromWx(selected->GetValueAsString());
    IDialogServices* dialogs = Dialogs();
    // The conditions are tested from left to right, so a missing dialog service is never called
    // and a cancelled dialog changes nothing. LoadControls runs in every one of these cases and
    // then merely redraws what was stored above.
    if (dialogs && dialogs->EditSessionVariable(this, IDialogServices::SessionVariableMode::RenameConstant, name, value) &&
        Selector().GetSelectedConfig())
        CBuildConstantsPageData::RenameInAll(m_run.Document().BuildConfigs, oldName, name, value);
    LoadControls();
}

// ---- Code Signing -------------------------------------------------------------------

CBuildSettingsCodeSigning::CBuildSettingsCodeSigning(wxWindow* parent, CBuildSettingsRun& run)
    : CBuildConfigPage(parent, IDD, "CODE_SIGNING", run) {
    SetName("Code Signing");
    const int gap = Gap(this);
    const char* tip = "Browse your system for a file";
    m_sign = new wxCheckBox(this, IDC_SIGN, "&CodeSign patches");
    auto* settings = MakeGroup(this, IDC_SETTINGS_GROUP, "Settings");
    auto* grid = MakeGrid(this);
    m_tool = new wxChoice(this, IDC_TOOL);
    // The position in this list is the very number stored as CodeSigningTool, so reordering the
    // names would change the meaning of configurations already saved.
    for (const char* name : CBuildCodeSigningPageData::kToolNames) m_tool->Append(name);
    AddRow(grid, this, IDC_TOOL_LABEL, "C&ode signing tool:", m_tool);
    auto* location = MakeEdit(this, IDC_LOCATION);
    AddRow(grid, this, IDC_LOCATION_LABEL, "Tool &location:", location,
           MakeBrowseButton(IDC_BROWSE_LOCATION, "Browse", tip));
    auto* certificate = MakeEdit(this, IDC_CERTIFICATE);
    AddRow(grid, this, IDC_CERTIFICATE_LABEL, "Certi&ficate filename:", certificate,
           MakeBrowseButton(IDC_BROWSE_CERTIFICATE, "Browse", tip));
    auto* key = MakeEdit(this, IDC_KEY);
    AddRow(grid, this, IDC_KEY_LABEL, "&Private key filename:", key, MakeBrowseButton(IDC_BROWSE_KEY, "Browse", tip));
    AddRow(grid, this, IDC_TIMESTAMP_LABEL, "&Timestamp URL:", MakeEdit(this, IDC_TIMESTAMP));
    AddRow(grid, this, IDC_DESCRIPTION_LABEL, "&Description:", MakeEdit(this, IDC_DESCRIPTION));
    AddRow(grid, this, IDC_DESCRIPTION_URL_LABEL, "Description &URL:", MakeEdit(this, IDC_DESCRIPTION_URL));
    AddRow(grid, this, IDC_ARGUMENTS_LABEL, "Other ar&guments:", MakeEdit(this, IDC_ARGUMENTS));
    settings->Add(grid, 0, wxEXPAND | wxALL, gap / 2);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(SelectorRow(), 0, wxEXPAND | wxALL, gap);
    sizer->Add(m_sign, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    sizer->Add(settings, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    SetSizer(sizer);

    m_completion[0] = Complete(location, kAcPath);
    m_completion[1] = Complete(certificate, kAcPath);
    m_completion[2] = Complete(key, kAcPath);
    // The check box affects both groups of controls, while a change of tool, bound next, refreshes
    // just the private key row.
    m_sign->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        UpdateKeyFileControls();
        UpdateSigningControls();
    });
    m_tool->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateKeyFileControls(); });
    // The id is captured by value because the loop variable is gone when a button is clicked. The
    // buttons must already exist here, since the result of FindWindow is used without a test.
    for (int id : {IDC_BROWSE_LOCATION, IDC_BROWSE_CERTIFICATE, IDC_BROWSE_KEY})
        FindWindow(id)->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { OnBrowse(id); });
    // Gives the controls their first enabled state from the empty page; loading a configuration
    // later sets it again.
    AfterLoad();
}

CBuildSettingsCodeSigning::~CBuildSettingsCodeSigning() = default;

void CBuildSettingsCodeSigning::DataFromControls() {
    m_data.CodeSignSetups = m_sign->GetValue() ? 1 : 0;
    // A tool the list does not know stays as it was.
    if (m_tool->GetSelection() != wxNOT_FOUND) m_data.CodeSigningTool = m_tool->GetSelection();
    m_data.CodeSignLocation = TextOf(this, IDC_LOCATION);
    m_data.CodeSignSPCFile = TextOf(this, IDC_CERTIFICATE);
    m_data.CodeSignPVKFile = TextOf(this, IDC_KEY);
    m_data.CodeSignTimeStampURL = TextOf(this, IDC_TIMESTAMP);
    m_data.CodeSignDescription = TextOf(this, IDC_DESCRIPTION);
    m_data.CodeSignDescriptionURL = TextOf(this, IDC_DESCRIPTION_URL);
    m_data.Arguments = TextOf(this, IDC_ARGUMENTS);
}

void CBuildSettingsCodeSigning::DataToControls() {
    m_sign->SetValue(m_data.CodeSignSetups != 0);
    const int tool = m_data.CodeSigningTool;
    // A number outside the list shows as no selection instead of the wrong tool. With two names in
    // the list, a stored 5 selects nothing, and DataFromControls then leaves the 5 in place, so
    // opening and leaving the page does not lose it.
    m_tool->SetSelection(tool >= 0 && tool < static_cast<int>(m_tool->GetCount()) ? tool : wxNOT_FOUND);
    SetTextOf(this, IDC_LOCATION, m_data.CodeSignLocation);
    SetTextOf(this, IDC_CERTIFICATE, m_data.CodeSignSPCFile);
    SetTextOf(this, IDC_KEY, m_data.CodeSignPVKFile);
    SetTextOf(this, IDC_TIMESTAMP, m_data.CodeSignTimeStampURL);
    SetTextOf(this, IDC_DESCRIPTION, m_data.CodeSignDescription);
    SetTextOf(this, IDC_DESCRIPTION_URL, m_data.CodeSignDescriptionURL);
    SetTextOf(this, IDC_ARGUMENTS, m_data.Arguments);
}

void CBuildSettingsCodeSigning::AfterLoad() {
    UpdateKeyFileControls();
    UpdateSigningControls();
}

// SigningControlsEnabled answers from the page data, so the controls are stored first; otherwise a
// click on the check box would be judged by its previous state. The private key row is missing
// from this list because it follows a rule of its own in UpdateKeyFileControls.
void CBuildSettingsCodeSigning::UpdateSigningControls() {
    StoreControls();
    EnableIds(this,
              {IDC_TOOL, IDC_TOOL_LABEL, IDC_LOCATION, IDC_LOCATION_LABEL, IDC_CERTIFICATE, IDC_CERTIFICATE_LABEL,
               IDC_TIMESTAMP, IDC_TIMESTAMP_LABEL, IDC_DESCRIPTION, IDC_DESCRIPTION_LABEL, IDC_DESCRIPTION_URL,
               IDC_DESCRIPTION_URL_LABEL, IDC_ARGUMENTS, IDC_ARGUMENTS_LABEL, IDC_BROWSE_LOCATION,
               IDC_BROWSE_CERTIFICATE},
              m_data.SigningControlsEnabled());
}

// Needs the fresh store for the same reason, and runs after a change of either the check box or
// the tool.
void CBuildSettingsCodeSigning::UpdateKeyFileControls() {
    StoreControls();
    EnableIds(this, {IDC_KEY_LABEL, IDC_KEY, IDC_BROWSE_KEY}, m_data.KeyFileControlsEnabled());
}

// The certificate filter is asked from the page data at the time of the click, while the other two
// filters are constants. That data knows the current tool, as each change of tool stores the
// controls. Any id other than the certificate or key button means the tool location.
void CBuildSettingsCodeSigning::OnBrowse(int id) {
    const char* filter = CBuildCodeSigningPageData::kExeFilter;
    int field = IDC_LOCATION;
    if (id == IDC_BROWSE_CERTIFICATE) {
        filter = m_data.CertificateFilter();
        field = IDC_CERTIFICATE;
    } else if (id == IDC_BROWSE_KEY) {
        filter = CBuildCodeSigningPageData::kPvkFilter;
        field = IDC_KEY;
    }
    std::string path;
    if (!PickFile(filter, TextOf(this, field), path)) return;
    SetTextOf(this, field, path);
    // SetTextOf raises no event, so the picked path would stay in the control alone until the next
    // store without this call.
    StoreControls();
}

// ---- Resources ----------------------------------------------------------------------

const CBuildSettingsResources::VersionField CBuildSettingsResources::kVersionFields[10] = {
    {1570, 1407, "&File version:", &CBuildResourcesPageData::ResourceFileVersion},
    {1569, 1406, "Product &version:", &CBuildResourcesPageData::ResourceProductVersion},
    {1987, 1841, "&Company name:", &CBuildResourcesPageData::ResourceCompanyName},
    {1568, 1405, "Product &name:", &CBuildResourcesPageData::ResourceProductName},
    {1989, 1988, "&Internal name:", &CBuildResourcesPageData::ResourceInternalName},
    {1991, 1990, "File &description:", &CBuildResourcesPageData::ResourceFileDescription},
    {1005, 1486, "Cop&yright:", &CBuildResourcesPageData::ResourceCopyright},
    {1036, 1992, "&Trademarks:", &CBuildResourcesPageData::ResourceTrademarks},
    {1037, 1993, "Private b&uild:", &CBuildResourcesPageData::ResourcePrivateBuild},
    {1038, 1994, "Specia&l build:", &CBuildResourcesPageData::ResourceSpecialBuild},
};

CBuildSettingsResources::CBuildSettingsResources(wxWindow* parent, CBuildSettingsRun& run)
    : CBuildConfigPage(parent, IDD, "BUILD_RESOURCES", run) {
    SetName("Resources");
    const int gap = Gap(this);
    auto* icon = MakeGroup(this, IDC_ICON_GROUP, "Custom Icon");
    icon->Add(new wxCheckBox(this, IDC_USE_ICON, "Use custo&m icon"), 0, wxALL, gap / 2);
    auto* iconGrid = MakeGrid(this);
    auto* iconFile = MakeEdit(this, IDC_ICON_FILE);
    AddRow(iconGrid, this, IDC_ICON_LABEL, "Path to l&ocal icon file:", iconFile,
           MakeBrowseButton(IDC_BROWSE, "Bro&wse", "Browse for a local icon file"));
    icon->Add(iconGrid, 0, wxEXPAND | wxALL, gap / 2);

    auto* version = MakeGroup(this, IDC_VERSION_GROUP, "Custom Version Information");
    version->Add(new wxCheckBox(this, IDC_STAMP, "&Stamp executable with custom information"), 0, wxALL, gap / 2);
    // Two label and field pairs per line. The edits sit in columns 1 and 3, which share the spare
    // width equally, and the ten version fields fill five lines.
    auto* fields = new wxFlexGridSizer(4, gap / 2, gap);
    fields->AddGrowableCol(1, 1);
    fields->AddGrowableCol(3, 1);
    // The table drives the creation of the fields here and also storing, loading and enabling
    // further down. A new entry therefore reaches all four places, provided the size given at the
    // table's definition grows with it.
    for (const VersionField& f : kVersionFields) {
        fields->Add(new wxStaticText(this, f.labelId, wxString::FromUTF8(f.label)), 0, wxALIGN_CENTER_VERTICAL);
        fields->Add(MakeEdit(this, f.id), 1, wxEXPAND);
    }
    version->Add(fields, 0, wxEXPAND | wxALL, gap / 2);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(SelectorRow(), 0, wxEXPAND | wxALL, gap);
    sizer->Add(icon, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    sizer->Add(version, 0, wxEXPAND | wxALL, gap);
    SetSizer(sizer);

    m_iconCompletion = Complete(iconFile, kAcPath);
    FindWindow(IDC_STAMP)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateVersionInfoControls(); });
    FindWindow(IDC_USE_ICON)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateIconControls(); });
    FindWindow(IDC_BROWSE)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    // Sets the enabled state of an empty page. Both update methods look controls up by id, so this
    // has to come after all of them are created.
    AfterLoad();
}

CBuildSettingsResources::~CBuildSettingsResources() = default;

void CBuildSettingsResources::DataFromControls() {
    m_data.UseCustomIcon = CheckOf(this, IDC_USE_ICON);
    m_data.CustomIconFile = TextOf(this, IDC_ICON_FILE);
    m_data.StampResources = CheckOf(this, IDC_STAMP);
    // The table holds pointers to members: f.value names which string of the page data to use, and
    // the .* operator applies it to m_data. For the "&Company name:" entry, the text goes to
    // ResourceCompanyName.
    for (const VersionField& f : kVersionFields) m_data.*f.value = TextOf(this, f.id);
}

void CBuildSettingsResources::DataToControls() {
    SetCheckOf(this, IDC_USE_ICON, m_data.UseCustomIcon);
    SetTextOf(this, IDC_ICON_FILE, m_data.CustomIconFile);
    SetCheckOf(this, IDC_STAMP, m_data.StampResources);
    for (const VersionField& f : kVersionFields) SetTextOf(this, f.id, m_data.*f.value);
}

// Each of the two calls stores the controls, so both judge the values just loaded. They cover
// separate groups and could run in either order.
void CBuildSettingsResources::AfterLoad() {
    UpdateVersionInfoControls();
    UpdateIconControls();
}

// Stored first because the answer comes from the page data, which does not yet know about the
// click that led here.
void CBuildSettingsResources::UpdateVersionInfoControls() {
    StoreControls();
    const bool on = m_data.VersionInfoControlsEnabled();
    for (const VersionField& f : kVersionFields) EnableIds(this, {f.id, f.labelId}, on);
}

void CBuildSettingsResources::UpdateIconControls() {
    StoreControls();
    EnableIds(this, {IDC_ICON_LABEL, IDC_ICON_FILE, IDC_BROWSE}, m_data.IconControlsEnabled());
}

// A cancelled pick returns before anything is written. Otherwise the path is put into the edit,
// and the store that follows carries it into the page data and the shown configuration.
void CBuildSettingsResources::OnBrowse() {
    std::string path;
    if (!PickFile(CBuildResourcesPageData::kIconFilter, TextOf(this, IDC_ICON_FILE), path)) return;
    SetTextOf(this, IDC_ICON_FILE, path);
    StoreControls();
}

bool CBuildSettingsResources::CheckOnLeave(wxWindow** field) {
    (void)field;  // the focus stays where it is
    // The check works on the page data. On a refusal nothing is written through field, so the
    // caller must be ready for a false result without a window to go with it.
    const BuildPageCheck check = m_data.CheckOnLeave();
    if (check.ok) return true;
    qv::platform::ShowPrompt(check.text, check.caption, PromptButtons::Ok, PromptIcon::Information);
    return false;
}

// ---- Pre/Post Build ------------------------------------------------------------------

CBuildSettingsPrePostBuild::CBuildSettingsPrePostBuild(wxWindow* parent, CBuildSettingsRun& run)
    : CBuildConfigPage(parent, IDD, "PRE_POST_BUILD", run) {
    SetName("Pre/Post Build");
    const int gap = Gap(this);
    // The two boxes differ just in ids and texts, so one loop builds both from this description.
    // The mnemonics differ between them on purpose of access: "R&un program:" answers to U and
    // "Run &program:" to P, and two equal letters would compete for the same key.
    struct Group {
        int group;
        const char* title;
        int program, browse, args, wait;
        const char* programLabel;
        const char* argsLabel;
        const char* waitLabel;
        const char* tip;
    };
    const Group groups[2] = {
        {IDC_BEFORE_GROUP, "Run Before Build", IDC_PRE_PROGRAM, IDC_PRE_BROWSE, IDC_PRE_ARGS, IDC_PRE_WAIT,
         "R&un program:", "&Command line arguments:", "&Wait for program to finish running",
         "Browse for a file to run before building the patch"},
        {IDC_AFTER_GROUP, "Run After Build", IDC_POST_PROGRAM, IDC_POST_BROWSE, IDC_POST_ARGS, IDC_POST_WAIT,
         "Run &program:", "Command &line arguments:", "Wait for program to &finish running",
         "Browse for a file to run after building the patch"},
    };
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(SelectorRow(), 0, wxEXPAND | wxALL, gap);
    for (size_t i = 0; i < 2; ++i) {
        const Group& g = groups[i];
        auto* box = MakeGroup(this, g.group, g.title);
        auto* grid = MakeGrid(this);
        auto* program = MakeEdit(this, g.program);
        AddRow(grid, this, wxID_STATIC, g.programLabel, program, MakeBrowseButton(g.browse, "Browse", g.tip));
        AddRow(grid, this, wxID_STATIC, g.argsLabel, MakeEdit(this, g.args));
        box->Add(grid, 0, wxEXPAND | wxALL, gap / 2);
        box->Add(new wxCheckBox(this, g.wait, wxString::FromUTF8(g.waitLabel)), 0, wxALL, gap / 2);
        sizer->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
        m_completion[i] = Complete(program, kAcPath);
        // Copied into a plain int for the lambda. The groups array lives on the constructor's
        // stack, so capturing a reference to it would dangle by the time of the first click.
        const int browse = g.browse;
        FindWindow(browse)->Bind(wxEVT_BUTTON, [this, browse](wxCommandEvent&) { OnBrowse(browse); });
    }
    SetSizer(sizer);
}

CBuildSettingsPrePostBuild::~CBuildSettingsPrePostBuild() = default;

void CBuildSettingsPrePostBuild::DataFromControls() {
    m_data.PreBuildProg = TextOf(this, IDC_PRE_PROGRAM);
    m_data.PreBuildCmdLine = TextOf(this, IDC_PRE_ARGS);
    m_data.PreBuildWait = CheckOf(this, IDC_PRE_WAIT);
    m_data.PostBuildProg = TextOf(this, IDC_POST_PROGRAM);
    m_data.PostBuildCmdLine = TextOf(this, IDC_POST_ARGS);
    m_data.PostBuildWait = CheckOf(this, IDC_POST_WAIT);
}

void CBuildSettingsPrePostBuild::DataToControls() {
    SetTextOf(this, IDC_PRE_PROGRAM, m_data.PreBuildProg);
    SetTextOf(this, IDC_PRE_ARGS, m_data.PreBuildCmdLine);
    SetCheckOf(this, IDC_PRE_WAIT, m_data.PreBuildWait);
    SetTextOf(this, IDC_POST_PROGRAM, m_data.PostBuildProg);
    SetTextOf(this, IDC_POST_ARGS, m_data.PostBuildCmdLine);
    SetCheckOf(this, IDC_POST_WAIT, m_data.PostBuildWait);
}

// Anything other than the first button's id is taken as the second one, which holds as long as
// just these two are bound to this handler. The text in the matching program field decides where
// the picker opens.
void CBuildSettingsPrePostBuild::OnBrowse(int id) {
    const int field = id == IDC_PRE_BROWSE ? IDC_PRE_PROGRAM : IDC_POST_PROGRAM;
    std::string path;
    if (!PickFile(CBuildPrePostPageData::kProgramFilter, TextOf(this, field), path)) return;
    SetTextOf(this, field, path);
    StoreControls();
}

// ---- Optimizations -------------------------------------------------------------------

CBldSettingsOptimizations::CBldSettingsOptimizations(wxWindow* parent, CBuildOptimizationsPageData& values)
    : CQVPage(parent, IDD, "OPTIMIZATIONS"), m_v(values) {
    SetName("Optimizations");
    const int gap = Gap(this);
    auto* cache = MakeGroup(this, IDC_CACHE_GROUP, "Build Cache");
    m_diffs = new wxCheckBox(this, IDC_CACHE_DIFFS, "Cache &diff files");
    m_sizes = new wxCheckBox(this, IDC_CACHE_SIZES, "Cache co&mpressed file sizes");
    cache->Add(m_diffs, 0, wxALL, gap / 2);
    cache->Add(m_sizes, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap / 2);
    auto* folderGrid = MakeGrid(this);
    m_folder = MakeEdit(this, IDC_CACHE_FOLDER);
    // MakeBrowseButton belongs to CBuildConfigPage, which this page does not derive from, so the
    // same icon, flat look and size are set here. A change to the common button style has to be
    // repeated in this place.
    auto* browse = new CImageButton(this, IDC_BROWSE, "Browse");
    browse->SetIcon(kBrowseIcon);
    browse->SetFlat(true);
    browse->SetTooltipText("Browse for a chache folder");
    browse->SetMinSize(ConvertDialogToPixels(wxSize(50, 14)));
    AddRow(folderGrid, this, IDC_CACHE_FOLDER_LABEL, "&Cache folder:", m_folder, browse);
    cache->Add(folderGrid, 0, wxEXPAND | wxALL, gap / 2);
    auto* clear = new wxButton(this, IDC_CLEAR_CACHE, "Clea&r Cache");
    clear->SetToolTip("Clear the chache folder");
    cache->Add(clear, 0, wxALL, gap / 2);

    auto* multipass = MakeGroup(this, wxID_ANY, "Multipass Diff Creation");
    m_multipass = new wxCheckBox(this, IDC_MULTIPASS, "&Enabled");
    multipass->Add(m_multipass, 0, wxALL, gap / 2);
    auto* numbers = new wxFlexGridSizer(4, gap / 2, gap / 2);
    // Swallows printable keys from the space up to, but not including, Delete unless they are
    // digits: "a" is 97 and is dropped, "7" is 55 and passes. A minus sign or a decimal point is
    // dropped too. Codes outside the range, such as Backspace at 8 or the arrow keys, go on
    // through Skip. Pasted text is not filtered here, so CheckInteger still has to judge the
    // content.
    auto digitsOnly = [](wxKeyEvent& e) {
        const int key = e.GetKeyCode();
        if (key >= WXK_SPACE && key < WXK_DELETE && (key < '0' || key > '9')) return;
        e.Skip();
    };
    m_threshold = MakeEdit(this, IDC_THRESHOLD);
    m_thresholdSpin = new wxSpinButton(this, IDC_THRESHOLD_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_thresholdSpin->SetRange(CBuildOptimizationsPageData::kThresholdMin, CBuildOptimizationsPageData::kThresholdMax);
    numbers->Add(new wxStaticText(this, IDC_THRESHOLD_LABEL, "&Initial pass time threshold:"), 0,
                 wxALIGN_CENTER_VERTICAL);
    numbers->Add(m_threshold, 0, wxALIGN_CENTER_VERTICAL);
    numbers->Add(m_thresholdSpin, 0, wxALIGN_CENTER_VERTICAL);
    numbers->Add(new wxStaticText(this, IDC_SECONDS_LABEL, "seconds"), 0, wxALIGN_CENTER_VERTICAL);
    m_passes = MakeEdit(this, IDC_PASSES);
    m_passesSpin = new wxSpinButton(this, IDC_PASSES_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_passesSpin->SetRange(CBuildOptimizationsPageData::kPassesMin, CBuildOptimizationsPageData::kPassesMax);
    numbers->Add(new wxStaticText(this, IDC_PASSES_LABEL, "&Maximum additional passes:"), 0, wxALIGN_CENTER_VERTICAL);
    numbers->Add(m_passes, 0, wxALIGN_CENTER_VERTICAL);
    numbers->Add(m_passesSpin, 0, wxALIGN_CENTER_VERTICAL);
    // The passes have no unit label, so a spacer fills the fourth cell and keeps both rows at
    // four.
    numbers->AddSpacer(0);
    multipass->Add(numbers, 0, wxALL, gap / 2);
    for (wxTextCtrl* edit : {m_threshold, m_passes}) edit->Bind(wxEVT_CHAR, digitsOnly);
    // Values go from the arrows into the edit, and StoreControls reads the edit alone. ChangeValue
    // writes the text without raising a text event.
    m_thresholdSpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) { m_threshold->ChangeValue(wxString::Format("%d", e.GetPosition())); });
    m_passesSpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) { m_passes->ChangeValue(wxString::Format("%d", e.GetPosition())); });

    auto* memory = MakeGroup(this, IDC_LOW_MEMORY_GROUP, "Low Memory Scenario");
    m_minimize = new wxRadioButton(this, IDC_MINIMIZE_SIZE, "Minimi&ze patch size", wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    // It follows the button that carries wxRB_GROUP and so joins its group, which makes the two
    // exclude each other. Another radio button created right after this one would join them as
    // well.
    m_maximize = new wxRadioButton(this, IDC_MAXIMIZE_SPEED, "Maximize build &speed");
    memory->Add(m_minimize, 0, wxALL, gap / 2);
    memory->Add(m_maximize, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap / 2);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(cache, 0, wxEXPAND | wxALL, gap);
    sizer->Add(multipass, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    sizer->Add(memory, 0, wxEXPAND | wxALL, gap);
    SetSizer(sizer);

    m_folderCompletion = Complete(m_folder, kAcPath | kAcSkipFiles);
    m_diffs->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateCacheControls(); });
    m_sizes->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateCacheControls(); });
    m_multipass->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateMultipassControls(); });
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClearCache(); });

    // Must come before the two update calls. Both begin with StoreControls, which would otherwise
    // copy the still empty controls over the values the page was given.
    LoadControls();
    // The flag is passed to AsksToClearCache, which can then tell the opening of the page from a
    // click by the user. It covers this one call and is cleared right after it.
    m_opening = true;
    UpdateCacheControls();
    m_opening = false;
    UpdateMultipassControls();
}

CBldSettingsOptimizations::~CBldSettingsOptimizations() = default;

void CBldSettingsOptimizations::LoadControls() {
    m_diffs->SetValue(m_v.CacheDiffFiles != 0);
    m_sizes->SetValue(m_v.CacheCompFileSizes != 0);
    m_folder->ChangeValue(ToWx(m_v.CacheFolder));
    m_multipass->SetValue(m_v.MPEnabled != 0);
    m_threshold->ChangeValue(wxString::Format("%lld", static_cast<long long>(m_v.MPThreshold)));
    m_passes->ChangeValue(wxString::Format("%lld", static_cast<long long>(m_v.MPPasses)));
    // The edit shows the stored number as it is, while the arrows need a position within their
    // range. A threshold of 5000 puts the arrows at 3600, and a pass count of 0 puts them at 1,
    // but the text still says 5000 or 0.
    m_thresholdSpin->SetValue(static_cast<int>(std::clamp<int64_t>(m_v.MPThreshold, 0, 3600)));
    m_passesSpin->SetValue(static_cast<int>(std::clamp<int64_t>(m_v.MPPasses, 1, 10)));
    m_minimize->SetValue(m_v.LMOptimization == 0);
    m_maximize->SetValue(m_v.LMOptimization == 1);
}

// Works in two modes. With a field, the first refused number brings up a prompt, takes the focus
// and makes the call return false; without one, refused numbers are skipped quietly and the result
// is true. The flags, the folder and the memory choice are written before any number is checked,
// so they are stored even when the call fails.
bool CBldSettingsOptimizations::StoreControls(wxWindow** field) {
    m_v.CacheDiffFiles = m_diffs->GetValue() ? 1 : 0;
    m_v.CacheCompFileSizes = m_sizes->GetValue() ? 1 : 0;
    m_v.CacheFolder = FromWx(m_folder->GetValue());
    m_v.MPEnabled = m_multipass->GetValue() ? 1 : 0;
    // With neither button on, which a stored value other than 0 or 1 can lead to, the value is
    // left alone instead of being forced to one of the two.
    if (m_minimize->GetValue()) m_v.LMOptimization = 0;
    else if (m_maximize->GetValue()) m_v.LMOptimization = 1;
    // The numbers in the order of the page; the first refused one stops.
    struct Number {
        wxTextCtrl* edit;
        int low, high;
        int64_t* value;
    };
    // The passes are checked before the threshold. If both are wrong, the user hears about the
    // passes first and about the threshold on the next attempt; if just the threshold is wrong,
    // the passes have already been stored.
    const Number numbers[] = {
        {m_passes, CBuildOptimizationsPageData::kPassesMin, CBuildOptimizationsPageData::kPassesMax, &m_v.MPPasses},
        {m_threshold, CBuildOptimizationsPageData::kThresholdMin, CBuildOptimizationsPageData::kThresholdMax,
         &m_v.MPThreshold},
    };
    for (const Number& n : numbers) {
        int value = 0;
        const std::string message =
            CBuildOptimizationsPageData::CheckInteger(FromWx(n.edit->GetValue()), n.low, n.high, &value);
        // An empty message means the text was accepted, and just then is value written to the
        // setting. Text that is refused never changes the stored number.
        if (message.empty()) {
            *n.value = value;
            continue;
        }
        // Without a field to report to, a refused number is left as it was.
        if (!field) continue;
        qv::platform::ShowPrompt(message, "Quorvane", PromptButtons::Ok, PromptIcon::Warning);
        n.edit->SetFocus();
        n.edit->SelectAll();
        *field = n.edit;
        return false;
    }
    return true;
}

// Nothing is loaded here, unlike on the configuration pages: the controls were filled in the
// constructor and keep their state while another page is shown.
void CBldSettingsOptimizations::OnSetActive() { m_active = true; }

bool CBldSettingsOptimizations::OnValidatePage(wxWindow** field) {
    if (!m_active) return true;
    // A local pointer is passed instead of field, because StoreControls checks strictly only when
    // it gets one. A caller that passes null still has wrong numbers refused. On a refusal the
    // page stays active, so the next attempt checks again.
    wxWindow* refused = nullptr;
    if (!StoreControls(&refused)) {
        if (field) *field = refused;
        return false;
    }
    m_active = false;
    return true;
}

// Stores without a field, so a half-typed number elsewhere on the page does not bring up a prompt
// when a cache box is clicked. The question about clearing comes after the controls are switched,
// and m_v decides from the values just stored whether to ask at all.
void CBldSettingsOptimizations::UpdateCacheControls() {
    StoreControls();
    const bool on = m_v.CacheControlsEnabled();
    EnableIds(this, {IDC_CACHE_FOLDER, IDC_CACHE_FOLDER_LABEL, IDC_BROWSE}, on);
    if (m_v.AsksToClearCache(m_opening))
        ClearCache(CBuildOptimizationsPageData::kAskOnUncheck, CBuildOptimizationsPageData::kAskCaption);
}

// The store lets the decision see the new state of the check box. It also takes over the numbers
// while they are valid; refused ones stay in the edits and are reported when the page is left.
void CBldSettingsOptimizations::UpdateMultipassControls() {
    StoreControls();
    EnableIds(this,
              {IDC_THRESHOLD, IDC_THRESHOLD_LABEL, IDC_SECONDS_LABEL, IDC_THRESHOLD_SPIN, IDC_PASSES,
               IDC_PASSES_LABEL, IDC_PASSES_SPIN},
              m_v.MultipassControlsEnabled());
}

// Stores first so that the picker opens at the folder now in the edit. After a pick, the value and
// the control are set together and agree without another store.
void CBldSettingsOptimizations::OnBrowse() {
    StoreControls();
    std::string folder;
    if (!PickFolder(m_v.CacheFolder, folder)) return;
    m_v.CacheFolder = folder;
    m_folder->ChangeValue(ToWx(folder));
}

void CBldSettingsOptimizations::OnClearCache() {
    ClearCache(CBuildOptimizationsPageData::kAskOnClear, CBuildOptimizationsPageData::kAskCaption);
}

// Shared by the button and by the question asked after unchecking, which differ in the wording
// they pass. Any answer other than Yes returns before a value is stored or a file touched.
void CBldSettingsOptimizations::ClearCache(const char* question, const char* caption) {
    if (qv::platform::ShowPrompt(question, caption, PromptButtons::YesNo, PromptIcon::Question,
                                 qv::platform::kIdNo) != qv::platform::kIdYes)
        return;
    // The folder may have been typed since the last store. Without this call the cleaner would
    // work on the earlier folder and not on the one the page shows.
    StoreControls();
    CBuildCacheCleaner().ClearAndReport(m_v.CacheFolder);
}
