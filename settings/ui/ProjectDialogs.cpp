/*
 * Builds the small project dialogs: version name, value picker, about box, new screen, gallery
 * entry, build configurations and session variables. Apart from the about box they follow one
 * path. The caller fills public fields, OnInitDialog copies them into the controls, and TryOk
 * reads the controls and hands them to a Check function. If that accepts, the results are in the
 * public fields and EndQVDialog closes the dialog; an ordinary refusal leaves it open for another
 * try.
 */
#include "settings/ui/ProjectDialogs.h"

#include "controls/ui/ContextMenuEdit.h"
#include "controls/ui/UiHelpers.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "settings/SettingsDialogChecks.h"
#include "settings/VersionNameChecks.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace pf = qv::platform;

// EndModal may be called only while a modal loop is running. A dialog shown without one, or not
// shown at all, gets its return code set and is hidden, so the caller can read the result the same
// way. The dialog is not destroyed in either case; that stays with its owner.
void EndQVDialog(CQVDialog& dialog, int code) {
    if (dialog.IsModal()) {
        dialog.EndModal(code);
        return;
    }
    dialog.SetReturnCode(code);
    dialog.Hide();
}

// Moves the focus to the control that a failed check names by its id. An id of 0, or one with no
// matching child window, leaves the focus where it was.
void FocusAfterCheck(wxWindow& dialog, const DialogCheckResult& result) {
    if (!result.focusControl) return;
    wxWindow* control = dialog.FindWindow(result.focusControl);
    if (!control) return;
    control->SetFocus();
    // Only text controls can have their content selected; for other kinds the cast gives null and
    // the focus alone is set. Showing position 0 afterwards brings the start of a long text back
    // into view.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control); edit && result.selectAll) {
        edit->SelectAll();
        edit->ShowPosition(0);
    }
}

namespace {

// OK and Cancel (and Help when asked) at the right of a row.
wxSizer* OkCancelRow(wxWindow* parent, bool help) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    auto* ok = new wxButton(parent, wxID_OK, "OK");
    ok->SetDefault();
    row->Add(ok, 0, wxRIGHT, 4);
    // Without Help this is the last button, so its flag is 0 and the 4 pixel border applies to no
    // side.
    row->Add(new wxButton(parent, wxID_CANCEL, "Cancel"), 0, help ? wxRIGHT : 0, 4);
    if (help) row->Add(new wxButton(parent, wxID_HELP, "&Help"), 0);
    return row;
}

void SetSmallIcon(wxTopLevelWindow& window, int id) {
    const wxIcon icon = LoadUiIcon(id);
    // A missing icon resource is no error: the window keeps the icon it has.
    if (icon.IsOk()) window.SetIcon(icon);
}

// The caller owns the returned object and should keep it as long as the edit control is in use, as
// CSessionVarDlg does with its two members.
std::unique_ptr<CContextMenuEdit> MenuEdit(wxTextCtrl* edit) {
    auto menu = std::make_unique<CContextMenuEdit>();
    menu->m_bSpellChecking = 0;
    menu->Attach(edit);
    return menu;
}

// The screen types the new-screen dialog offers, with their codes.
constexpr std::pair<const char*, int> kScreenTypes[] = {
    {"Static Text", 100},      {"Scrolling Text", 105},        {"Install Folder", 110},
    {"Select Shortcut Folder", 115}, {"Edit Fields", 120},     {"License Agreement", 125},
    {"Progress Bars", 130},    {"Radio Buttons", 135},         {"Combo Boxes", 140},
    {"Select Packages", 145},  {"Check Boxes", 150},           {"Scrolling Text Progress", 155},
    {"List Box", 160},         {"Buttons", 165},
};

} // namespace

// ---------------------------------------------------------------- version name

CVersionNameDlg::CVersionNameDlg(wxWindow* parent) : CQVDialog(parent, IDD, "New Version", false) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, "Version name:"), 0, wxLEFT | wxRIGHT | wxTOP, 7);
    m_edit = new wxTextCtrl(this, IDC_NAME, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(172, -1)));
    // Limits what the user can type. Text set by the program, such as Name in OnInitDialog, is not
    // cut by it.
    m_edit->SetMaxLength(version_checks::kVersionNameMaxLength);
    top->Add(m_edit, 0, wxEXPAND | wxALL, 7);
    top->Add(OkCancelRow(this, false), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 7);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
}

void CVersionNameDlg::OnInitDialog() {
    SetTitle(Rename ? "Rename Version" : "New Version");
    m_edit->ChangeValue(ToWx(Name));
    // Selected after the text is set, so that the first key typed replaces the whole name.
    m_edit->SelectAll();
    m_edit->SetFocus();
}

// Has three outcomes: acceptance closes with wxID_OK, kCancel closes with wxID_CANCEL, and other
// refusals keep the dialog open with the focus in the field. A false result therefore does not
// tell whether the dialog is still open.
bool CVersionNameDlg::TryOk() {
    std::string name = FromWx(m_edit->GetValue());
    CDesignDoc* doc = GetDesignDoc();
    // Without a current document the lookup reports every name as unused, so the lambda can be
    // called with doc null.
    const DialogCheckResult result = CheckVersionName(
        name, Rename != 0, OldName, [doc](const std::string& n) { return doc && doc->FindVersion(n); });
    // Stored before the outcome is looked at, so Name changes on a refusal or cancel too. Callers
    // should go by the return code.
    Name = name;
    if (result.kind == DialogCheckResult::kCancel) {
        EndQVDialog(*this, wxID_CANCEL);
        return false;
    }
    if (!result.Accepted()) {
        m_edit->SetFocus();
        return false;
    }
    EndQVDialog(*this, wxID_OK);
    return true;
}

// ---------------------------------------------------------------- insert value

CInsertValueDlg::CInsertValueDlg(wxWindow* parent) : CQVDialog(parent, IDD, "Insert Value", true) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The box sorts its strings, so a row number here is not an index into Values. That is why
    // TryOk returns the string of the row.
    m_list = new wxListBox(this, IDC_LIST, wxDefaultPosition, ConvertDialogToPixels(wxSize(236, 130)), 0, nullptr,
                           wxLB_SINGLE | wxLB_SORT | wxLB_HSCROLL);
    top->Add(m_list, 1, wxEXPAND | wxALL, 7);
    top->Add(OkCancelRow(this, false), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 7);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { TryOk(); });
}

// Values is a pointer and may be null, which gives an empty list. The first row is selected only
// if there is one.
void CInsertValueDlg::OnInitDialog() {
    if (Values)
        for (const std::string& value : *Values) m_list->Append(ToWx(value));
    if (m_list->GetCount()) m_list->SetSelection(0);
    wxClientDC dc(m_list);
    dc.SetFont(m_list->GetFont());
    int widest = 0;
    for (unsigned i = 0; i < m_list->GetCount(); ++i) widest = std::max(widest, dc.GetTextExtent(m_list->GetString(i)).x);
    // GetMetric returns -1 for a metric the platform does not have; the lower bound of 0 keeps
    // that from shrinking the extent.
    const int border = std::max(0, wxSystemSettings::GetMetric(wxSYS_BORDER_X, m_list));
    // Widest text plus three borders. With a widest string of 120 pixels and a border of 1, the
    // extent is 123; with no border metric it stays 120, and an empty list gives just the borders.
    m_extent = widest + 3 * border;
    SetTitle(ToWx(Title));
    SetSmallIcon(*this, 197);
}

bool CInsertValueDlg::TryOk() {
    const int index = m_list->GetSelection();
    // The check has to refuse -1, because the index is converted to unsigned right after it.
    if (!CheckInsertValue(index == wxNOT_FOUND ? -1 : index).Accepted()) return false;
    Value = FromWx(m_list->GetString(static_cast<unsigned>(index)));
    EndQVDialog(*this, wxID_OK);
    return true;
}

// ---------------------------------------------------------------- about

CAboutDlg::CAboutDlg(wxWindow* parent) : CQVDialog(parent, IDD, "About Quorvane", false) {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    const wxIcon icon = LoadUiIcon(128);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    // The icon column is left out when the icon cannot be loaded, and the texts move to the left
    // edge.
    if (icon.IsOk()) top->Add(new wxStaticBitmap(this, 1404, icon), 0, wxALL, 10);
    auto* product = new wxStaticText(this, IDC_PRODUCT, "Quorvane");
    product->SetFont(product->GetFont().Bold());
    texts->Add(product, 0, wxBOTTOM, 4);
    m_version = new wxStaticText(this, IDC_VERSION, "Version: ");
    texts->Add(m_version, 0, wxBOTTOM, 8);
    texts->Add(new wxStaticText(this, 1486, "Copyright (C) The Quorvane developers. All rights reserved."), 0,
               wxBOTTOM, 4);
    texts->Add(new wxStaticText(this, 1998, "https://www.quorvane.example/"), 0);
    top->Add(texts, 1, wxEXPAND | wxTOP | wxBOTTOM, 10);
    auto* ok = new wxButton(this, 1018, "OK");
    ok->SetDefault();
    top->Add(ok, 0, wxALL, 10);
    SetSizerAndFit(top);
    // The only button has its own id instead of wxID_OK or wxID_CANCEL, so wxWidgets would not
    // find it for the Escape key by itself. For the same reason the button needs its own handler
    // to close the dialog.
    SetEscapeId(1018);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndQVDialog(*this, wxID_OK); }, 1018);
}

// Reads the label, not Version, so before OnInitDialog has run it gives only the bare "Version: "
// prefix.
std::string CAboutDlg::GetVersionLine() const { return FromWx(m_version->GetLabel()); }

void CAboutDlg::OnInitDialog() {
    m_version->SetLabel(ToWx("Version: " + Version));
    SetSmallIcon(*this, 128);
    // The constructor fitted the window to the label without a version, so it is fitted again to
    // the longer text.
    Fit();
}

// ---------------------------------------------------------------- new screen

CNewScreenDlg::CNewScreenDlg(wxWindow* parent) : CQVDialog(parent, IDD, "Create New Screen File", false) {
    m_helpTopic = "NEW_SCREEN";
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_STATIC, "Screen &type:"), 0, wxALIGN_CENTER_VERTICAL);
    m_type = new wxChoice(this, IDC_TYPE, wxDefaultPosition, ConvertDialogToPixels(wxSize(140, -1)), 0, nullptr,
                          wxCB_SORT);
    grid->Add(m_type, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_STATIC, "Screen &name:"), 0, wxALIGN_CENTER_VERTICAL);
    m_name = new wxTextCtrl(this, IDC_NAME);
    grid->Add(m_name, 1, wxEXPAND);
    top->Add(grid, 0, wxEXPAND | wxALL, 7);
    top->Add(OkCancelRow(this, true), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 7);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
    // Cancel is handled here as well so that the chosen type reaches TypeCode even when no screen
    // is created. Name is left alone on this path.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        StoreType();
        EndQVDialog(*this, wxID_CANCEL);
    }, wxID_CANCEL);
}

// The type choice can still be read here, since child windows are destroyed by the base class
// after this body has run.
CNewScreenDlg::~CNewScreenDlg() { StoreType(); }

void CNewScreenDlg::OnInitDialog() {
    // wxCB_SORT is not honoured by every port's choice: sort here.
    std::vector<std::pair<std::string, int>> types;
    for (const auto& [text, code] : kScreenTypes) types.emplace_back(text, code);
    // Pairs compare by text first, so the list becomes alphabetical: "Buttons" moves from last in
    // the table to index 0 and "Static Text" from first to index 13.
    std::sort(types.begin(), types.end());
    // Cleared first so that a second initialisation does not double the entries.
    m_type->Clear();
    for (const auto& [text, code] : types)
        m_type->Append(ToWx(text), reinterpret_cast<void*>(static_cast<intptr_t>(code)));
    // Starts on "Buttons", code 165, whatever TypeCode held before. The table is never empty, so
    // row 0 exists.
    m_type->SetSelection(0);
    m_name->ChangeValue(ToWx(Name));
}

// Each row carries its screen code as client data, put there by OnInitDialog, so the code is right
// whatever the order of the rows. For "List Box" it reads back 160. With no selection, as before
// initialisation, TypeCode keeps its value.
void CNewScreenDlg::StoreType() {
    if (!m_type) return;
    const int index = m_type->GetSelection();
    if (index != wxNOT_FOUND)
        TypeCode = static_cast<int>(reinterpret_cast<intptr_t>(m_type->GetClientData(static_cast<unsigned>(index))));
}

bool CNewScreenDlg::TryOk() {
    const std::string name = FromWx(m_name->GetValue());
    // A refusal returns before Name and TypeCode are touched, and the dialog stays open.
    if (!CheckNewScreenName(name, ExistingNames).Accepted()) return false;
    Name = name;
    StoreType();
    EndQVDialog(*this, wxID_OK);
    return true;
}

// ---------------------------------------------------------------- add to gallery

CAddToGalleryDlg::CAddToGalleryDlg(wxWindow* parent) : CQVDialog(parent, IDD, "Add to Gallery", true) {
    m_helpTopic = "ADD_TO_GALLERY";
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, "Screen &name:"), 0, wxLEFT | wxRIGHT | wxTOP, 7);
    m_name = new wxTextCtrl(this, IDC_NAME);
    top->Add(m_name, 0, wxEXPAND | wxALL, 7);
    top->Add(new wxStaticText(this, wxID_STATIC, "&Description:"), 0, wxLEFT | wxRIGHT, 7);
    m_description = new wxTextCtrl(this, IDC_DESCRIPTION, wxEmptyString, wxDefaultPosition,
                                   ConvertDialogToPixels(wxSize(200, 50)), wxTE_MULTILINE);
    top->Add(m_description, 1, wxEXPAND | wxALL, 7);
    auto* galleries = new wxStaticBoxSizer(wxHORIZONTAL, this, "Gallery");
    // The boxes are children of the static box, not of the dialog, as wxWidgets recommends for
    // controls inside a wxStaticBoxSizer.
    m_before = new wxCheckBox(galleries->GetStaticBox(), IDC_BEFORE, "&Before Patching");
    m_while = new wxCheckBox(galleries->GetStaticBox(), IDC_WHILE, "&While Patching");
    m_after = new wxCheckBox(galleries->GetStaticBox(), IDC_AFTER, "&After Patching");
    for (wxCheckBox* box : {m_before, m_while, m_after}) galleries->Add(box, 0, wxALL, 4);
    top->Add(galleries, 0, wxEXPAND | wxLEFT | wxRIGHT, 7);
    top->Add(OkCancelRow(this, true), 0, wxEXPAND | wxALL, 7);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
}

void CAddToGalleryDlg::OnInitDialog() {
    // A progress screen can go only into the While gallery. If the caller passes Before and While
    // both true, Before is cleared here and only While shows ticked; the other two boxes are
    // disabled below.
    if (ProgressScreen) BeforePatching = AfterPatching = false;
    m_name->ChangeValue(ToWx(Name));
    m_description->ChangeValue(ToWx(Description));
    m_before->SetValue(BeforePatching);
    m_while->SetValue(WhilePatching);
    m_after->SetValue(AfterPatching);
    m_before->Enable(!ProgressScreen);
    m_after->Enable(!ProgressScreen);
    SetSmallIcon(*this, 194);
}

bool CAddToGalleryDlg::TryOk() {
    const std::string name = FromWx(m_name->GetValue());
    // ProgressScreen is applied again on reading, so Before and After stay false for a progress
    // screen even if a box was ticked by code.
    const bool before = m_before->GetValue() && !ProgressScreen;
    const bool during = m_while->GetValue();
    const bool after = m_after->GetValue() && !ProgressScreen;
    const DialogCheckResult result = CheckAddToGallery(name, before, during, after, GalleryFolder);
    if (!result.Accepted()) {
        FocusAfterCheck(*this, result);
        return false;
    }
    // The fields are written only after the check has accepted, so a refused OK leaves all five as
    // the caller set them.
    Name = name;
    Description = FromWx(m_description->GetValue());
    BeforePatching = before;
    WhilePatching = during;
    AfterPatching = after;
    EndQVDialog(*this, wxID_OK);
    return true;
}

// ---------------------------------------------------------------- new build configuration

CNewBuildConfigDlg::CNewBuildConfigDlg(wxWindow* parent, std::vector<std::string> names)
    : CQVDialog(parent, IDD, "New Build Configuration", false), m_names(std::move(names)) {
    m_helpTopic = "NEW_BUILD_CONFIGURATION";
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, "&Name:"), 0, wxLEFT | wxRIGHT | wxTOP, 7);
    m_name = new wxTextCtrl(this, IDC_NAME, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(170, -1)));
    top->Add(m_name, 0, wxEXPAND | wxALL, 7);
    top->Add(new wxStaticText(this, wxID_STATIC, "&Copy defaults from:"), 0, wxLEFT | wxRIGHT, 7);
    m_combo = new wxChoice(this, IDC_COPY_FROM);
    top->Add(m_combo, 0, wxEXPAND | wxALL, 7);
    top->Add(OkCancelRow(this, true), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 7);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
}

void CNewBuildConfigDlg::OnInitDialog() {
    // Sorts positions instead of the names, so that m_names keeps the caller's order. With names
    // {"Release", "Debug"} the order becomes {1, 0}: "Debug" is shown first and carries 1 as its
    // client data.
    std::vector<size_t> order(m_names.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The comparison is by character code, so upper case comes before lower case. Being stable,
    // the sort keeps equal names in the caller's order.
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return m_names[a] < m_names[b]; });
    for (size_t i : order) m_combo->Append(ToWx(m_names[i]), reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    if (m_combo->GetCount()) m_combo->SetSelection(0);
    m_name->ChangeValue(ToWx(Name));
}

bool CNewBuildConfigDlg::TryOk() {
    const std::string name = FromWx(m_name->GetValue());
    const int index = m_combo->GetSelection();
    // The check also learns whether a source is selected. It has to refuse when none is, because
    // the client data is read with that index below.
    const DialogCheckResult result = CheckNewBuildConfig(name, m_names, index != wxNOT_FOUND);
    if (!result.Accepted()) {
        FocusAfterCheck(*this, result);
        return false;
    }
    Name = name;
    // This is the position in the names given to the constructor, not the row in the sorted list.
    // In the example from OnInitDialog, choosing the first row, "Debug", gives 1.
    CopyFrom = static_cast<int>(reinterpret_cast<intptr_t>(m_combo->GetClientData(static_cast<unsigned>(index))));
    EndQVDialog(*this, wxID_OK);
    return true;
}

// ---------------------------------------------------------------- select build configuration

CSelectBuildConfigDlg::CSelectBuildConfigDlg(const std::string& initialName, std::vector<std::string> names,
                                             wxWindow* parent)
    : CQVDialog(parent, IDD, "Select Build Configuration", false), m_initial(initialName), m_names(std::move(names)) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, "Build &configuration:"), 0, wxLEFT | wxRIGHT | wxTOP, 7);
    m_combo = new wxChoice(this, IDC_CONFIG, wxDefaultPosition, ConvertDialogToPixels(wxSize(170, -1)));
    top->Add(m_combo, 0, wxEXPAND | wxALL, 7);
    top->Add(OkCancelRow(this, false), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 7);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
}

void CSelectBuildConfigDlg::OnInitDialog() {
    // The rows are sorted but each keeps its position in m_names as client data, in the same way
    // as in CNewBuildConfigDlg.
    std::vector<size_t> order(m_names.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return m_names[a] < m_names[b]; });
    for (size_t i : order) m_combo->Append(ToWx(m_names[i]), reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    if (!m_combo->GetCount()) return;
    // The first row is the fallback when no name equals m_initial. With "Debug" and "debug" in the
    // list and "DEBUG" as the initial name, both match and the loop ends on row 1.
    m_combo->SetSelection(0);
    // Letter case ignored; of several matches the last one wins.
    for (unsigned i = 0; i < m_combo->GetCount(); ++i)
        if (pf::EqualsNoCase(FromWx(m_combo->GetString(i)), m_initial)) m_combo->SetSelection(static_cast<int>(i));
}

bool CSelectBuildConfigDlg::TryOk() {
    const int index = m_combo->GetSelection();
    // Nothing selected, as with an empty list, must be refused here, since the index is converted
    // to unsigned for reading the client data.
    if (!CheckSelectBuildConfig(index != wxNOT_FOUND).Accepted()) return false;
    // Gives the position in the caller's own list of names, so the caller can index that list
    // directly.
    Chosen = static_cast<int>(reinterpret_cast<intptr_t>(m_combo->GetClientData(static_cast<unsigned>(index))));
    EndQVDialog(*this, wxID_OK);
    return true;
}

// ---------------------------------------------------------------- session variable

CSessionVarDlg::CSessionVarDlg(wxWindow* parent) : CQVDialog(parent, IDD, "New Session Variable", false) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_nameLabel = new wxStaticText(this, IDC_NAME_LABEL, "Variable &name:");
    top->Add(m_nameLabel, 0, wxLEFT | wxRIGHT | wxTOP, 7);
    m_name = new wxTextCtrl(this, IDC_NAME, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(200, -1)));
    top->Add(m_name, 0, wxEXPAND | wxALL, 7);
    m_valueLabel = new wxStaticText(this, IDC_VALUE_LABEL, "Variable &value:");
    top->Add(m_valueLabel, 0, wxLEFT | wxRIGHT, 7);
    m_value = new wxTextCtrl(this, IDC_VALUE);
    top->Add(m_value, 0, wxEXPAND | wxALL, 7);
    top->Add(OkCancelRow(this, false), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 7);
    SetSizerAndFit(top);
    // Attached once the edit controls exist; the members keep the menus for the life of the
    // dialog.
    m_nameMenu = MenuEdit(m_name);
    m_valueMenu = MenuEdit(m_value);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
}

// Placed in this file, where CContextMenuEdit is a complete type, so that the menu members can be
// deleted.
CSessionVarDlg::~CSessionVarDlg() = default;

void CSessionVarDlg::OnInitDialog() {
    // The constructor's texts are those for session variables, so only constant mode has to
    // replace labels and title.
    if (ConstantMode) {
        m_nameLabel->SetLabel("Constant &name:");
        m_valueLabel->SetLabel("Constant &value:");
        SetTitle(Rename ? "Rename Constant" : "New Constant");
    }
    m_name->ChangeValue(ToWx(Name));
    m_value->ChangeValue(ToWx(Value));
}

bool CSessionVarDlg::TryOk() {
    const std::string name = FromWx(m_name->GetValue());
    CDesignDoc* doc = GetDesignDoc();
    // The check is told separately whether a document exists, because the lookup cannot show it:
    // with no document it just reports that the name was not found. The lookup searches
    // SessionVars in constant mode too.
    const DialogCheckResult result = CheckSessionVarDialog(
        doc != nullptr, ConstantMode != 0, name,
        [doc](const std::string& n) { return doc && doc->SessionVars.Find(n) != nullptr; });
    if (!result.Accepted()) {
        FocusAfterCheck(*this, result);
        return false;
    }
    Name = name;
    // The value is not passed to the check, so it is taken exactly as typed, even when empty.
    Value = FromWx(m_value->GetValue());
    EndQVDialog(*this, wxID_OK);
    return true;
}
