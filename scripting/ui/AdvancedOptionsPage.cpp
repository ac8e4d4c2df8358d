/*
 * Builds the Advanced page in code and moves its settings between the controls and the Options
 * record. The first showing runs WriteControls, which copies the record out and ends with
 * UpdateEnables; clicks on the boxes that govern other fields run UpdateEnables again.
 * ReadControls copies everything back before browsing, on validation and on OK, so between those
 * moments the record can lag behind what the user sees. Which fields are enabled, what counts as
 * valid and the question about the privilege level are decided by CAdvancedOptionsModel.
 */
#include "scripting/ui/AdvancedOptionsPage.h"

#include "controls/ui/DialogServices.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/UiApplication.h"
#include "controls/ui/UiHelpers.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

} // namespace

CGenDesignOptions::CGenDesignOptions(wxWindow* parent) : CQVPage(parent, IDD, "ADVANCED") {
    SetName("Advanced");
    // Spacing starts from dialog units, so it follows the dialog's font. A gap of 15 pixels gives
    // a small of 7, the half being cut off, and an indent of 30.
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    const int indent = gap * 2;
    // Each group's controls are children of its box.
    auto box = [&](int id, const char* title) {
        return new wxStaticBoxSizer(new wxStaticBox(this, id, title), wxVERTICAL);
    };
    // Each box gets a row of its own so that left can push a dependent option in under the one
    // that governs it. Most callers drop the returned pointer, because Check finds the box again
    // by its id; the ids must therefore stay unique on the page.
    auto check = [&](wxStaticBoxSizer* into, int id, const char* text, int left = 0) {
        auto* c = new wxCheckBox(into->GetStaticBox(), id, text);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->AddSpacer(left);
        row->Add(c);
        into->Add(row, 0, wxLEFT | wxRIGHT | wxTOP, small);
        return c;
    };

    auto* options = box(IDC_OPTIONS_BOX, "Options");
    wxWindow* ob = options->GetStaticBox();
    check(options, IDC_BACKUP, "&Backup patched files");
    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    folderRow->Add(new wxStaticText(ob, wxID_STATIC, "Backu&p folder:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    m_backupFolder = new wxTextCtrl(ob, IDC_BACKUP_FOLDER);
    folderRow->Add(m_backupFolder, 1);
    options->Add(folderRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, small);
    check(options, IDC_ROLLBACK, "Enable file &rollback support");
    check(options, IDC_DELETE_LEGACY, "&Delete legacy files");
    options->AddSpacer(small);

    auto* app = box(IDC_APP_BOX, "Application Settings");
    wxWindow* ab = app->GetStaticBox();
    auto* iconRow = new wxBoxSizer(wxHORIZONTAL);
    iconRow->Add(new wxCheckBox(ab, IDC_CUSTOM_ICON, "&Use custom icon:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    m_iconPath = new wxTextCtrl(ab, IDC_ICON_PATH);
    iconRow->Add(m_iconPath, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    m_browse = new CImageButton(ab, IDC_BROWSE);
    m_browse->SetMinSize(ConvertDialogToPixels(wxSize(16, 14)));
    iconRow->Add(m_browse, 0, wxALIGN_CENTER_VERTICAL);
    app->Add(iconRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, small);
    check(app, IDC_HIDE_TASKBAR, "&Hide taskbar icon");
    check(app, IDC_ON_TOP, "Always on &top");
    check(app, IDC_ENABLE_SILENT, "&Enable silent mode");
    check(app, IDC_START_SILENT, "&Start in silent mode", indent);
    app->AddSpacer(small);

    auto* log = box(IDC_LOG_BOX, "Log File");
    wxWindow* lb = log->GetStaticBox();
    check(log, IDC_CREATE_LOG, "&Create log file");
    auto* logGrid = new wxFlexGridSizer(2, small, small);
    logGrid->AddGrowableCol(1);
    logGrid->Add(new wxStaticText(lb, IDC_LOG_LABEL, "&Filename:"), 0, wxALIGN_CENTER_VERTICAL);
    m_logName = new wxTextCtrl(lb, IDC_LOG_NAME);
    logGrid->Add(m_logName, 1, wxEXPAND);
    logGrid->Add(new wxStaticText(lb, IDC_WRITE_LABEL, "Write mode:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* modes = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a group and the button made next joins it, so the two must be created one
    // after the other in this order.
    m_append = new wxRadioButton(lb, IDC_APPEND, "&Append", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_overwrite = new wxRadioButton(lb, IDC_OVERWRITE, "&Overwrite");
    modes->Add(m_append, 0, wxRIGHT, gap);
    modes->Add(m_overwrite, 0);
    logGrid->Add(modes, 0);
    logGrid->Add(new wxStaticText(lb, IDC_DETAIL_LABEL, "Action detail:"), 0, wxALIGN_CENTER_VERTICAL);
    m_detail = new wxChoice(lb, IDC_DETAIL);
    // The position in this list is the stored ActionDetailLevel: "Errors" is 1. Reordering or
    // inserting entries would change the meaning of saved settings.
    for (const char* level : {"None", "Errors", "Extended Errors"}) m_detail->Append(level);
    logGrid->Add(m_detail, 0);
    log->Add(logGrid, 0, wxEXPAND | wxALL, small);

    auto* privilege = box(IDC_PRIVILEGE_BOX, "Requested User Privilege Level");
    wxWindow* pb = privilege->GetStaticBox();
    // The index in m_privilege is the stored PrivilegeLevel, 0 to 2, so the order of the buttons
    // is part of the data.
    m_privilege[0] = new wxRadioButton(pb, IDC_AS_INVOKER, "&As invoker", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_privilege[1] = new wxRadioButton(pb, IDC_HIGHEST, "&Highest available");
    m_privilege[2] = new wxRadioButton(pb, IDC_REQUIRE_ADMIN, "&Require administrator (default)");
    for (wxRadioButton* r : m_privilege) privilege->Add(r, 0, wxLEFT | wxRIGHT | wxTOP, small);
    privilege->AddSpacer(small);

    // Two columns: the options and the log on the left, the patch window
    // and the privilege level on the right.
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(options, 0, wxEXPAND);
    left->Add(log, 0, wxEXPAND | wxTOP, gap);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(app, 0, wxEXPAND);
    right->Add(privilege, 0, wxEXPAND | wxTOP, gap);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(left, 1, wxEXPAND | wxALL, gap);
    sizer->Add(right, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, gap);
    SetSizer(sizer);
    // The three paths with the program's edit menu.
    wxTextCtrl* paths[3] = {m_backupFolder, m_iconPath, m_logName};
    for (int i = 0; i < 3; ++i) {
        m_edits[i].m_bSpellChecking = 0;
        m_edits[i].Attach(paths[i]);
    }
    m_browse->SetIcon(kBrowseIcon);
    m_browse->SetTooltipText("Browse for an icon file");

    // These are the four boxes whose state UpdateEnables reads. A further box that governs other
    // fields has to be added both here and there.
    for (int id : {IDC_CUSTOM_ICON, IDC_CREATE_LOG, IDC_ENABLE_SILENT, IDC_BACKUP})
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateEnables(); }, id);
    m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    // The third level, the default, is left out, so going back to it asks nothing.
    for (int id : {IDC_AS_INVOKER, IDC_HIGHEST})
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnPrivilegeClicked(); }, id);
    BindHelp(this, [this] { ShowPageHelp(); });
}

// FindWindow searches the children's children too, which it must, since the boxes' parents are the
// group frames and not the page. The cast is unchecked: pass only the id of a check box on this
// page.
wxCheckBox* CGenDesignOptions::Check(int id) const { return static_cast<wxCheckBox*>(FindWindow(id)); }

void CGenDesignOptions::OnFillPage() {
    // Showing the page again must not put the old record over edits the user has made since. For
    // the same reason a change to Options after the first showing needs its own call to
    // WriteControls.
    if (m_filled) return;
    m_filled = true;
    WriteControls();
}

// SetValue on check boxes and radio buttons sends no click event, so neither the enabling nor the
// privilege question runs by itself while the controls are filled. The call to UpdateEnables at
// the end makes up for the first.
void CGenDesignOptions::WriteControls() {
    const CAdvancedOptions& o = Options;
    Check(IDC_BACKUP)->SetValue(o.BackupFiles != 0);
    SetControlText(m_backupFolder, o.BackupFolder);
    Check(IDC_ROLLBACK)->SetValue(o.Rollback != 0);
    Check(IDC_DELETE_LEGACY)->SetValue(o.DeleteLegacyFiles != 0);
    Check(IDC_CUSTOM_ICON)->SetValue(o.UseCustomIcon != 0);
    SetControlText(m_iconPath, o.IconPath);
    Check(IDC_HIDE_TASKBAR)->SetValue(o.HideTaskbarIcon != 0);
    Check(IDC_ON_TOP)->SetValue(o.AlwaysOnTop != 0);
    Check(IDC_ENABLE_SILENT)->SetValue(o.EnableSilentMode != 0);
    Check(IDC_START_SILENT)->SetValue(o.StartInSilentMode != 0);
    Check(IDC_CREATE_LOG)->SetValue(o.CreateLogFile != 0);
    SetControlText(m_logName, o.LogFileName);
    // A radio group with no choice (-1) shows neither button set.
    m_append->SetValue(o.WriteMode == 0);
    m_overwrite->SetValue(o.WriteMode == 1);
    if (o.WriteMode != 0 && o.WriteMode != 1) {
        m_append->SetValue(false);
        m_overwrite->SetValue(false);
    }
    // Only 0 to 2 are positions in the list; a level of 3 or -1 leaves the choice empty instead of
    // selecting outside it.
    m_detail->SetSelection(o.ActionDetailLevel >= 0 && o.ActionDetailLevel < 3 ? o.ActionDetailLevel : wxNOT_FOUND);
    // A level outside 0 to 2 matches no index, so no button is set.
    for (int i = 0; i < 3; ++i) m_privilege[i]->SetValue(o.PrivilegeLevel == i);
    UpdateEnables();
}

// Overwrites each option that has a control here, so the controls must have been filled by
// WriteControls first. Nothing is checked at this point; OnValidatePage does that afterwards.
void CGenDesignOptions::ReadControls() {
    CAdvancedOptions& o = Options;
    o.BackupFiles = Check(IDC_BACKUP)->GetValue();
    o.BackupFolder = GetControlText(m_backupFolder);
    o.Rollback = Check(IDC_ROLLBACK)->GetValue();
    o.DeleteLegacyFiles = Check(IDC_DELETE_LEGACY)->GetValue();
    o.UseCustomIcon = Check(IDC_CUSTOM_ICON)->GetValue();
    o.IconPath = GetControlText(m_iconPath);
    o.HideTaskbarIcon = Check(IDC_HIDE_TASKBAR)->GetValue();
    o.AlwaysOnTop = Check(IDC_ON_TOP)->GetValue();
    o.EnableSilentMode = Check(IDC_ENABLE_SILENT)->GetValue();
    o.StartInSilentMode = Check(IDC_START_SILENT)->GetValue();
    o.CreateLogFile = Check(IDC_CREATE_LOG)->GetValue();
    o.LogFileName = GetControlText(m_logName);
    // The reverse of WriteControls: append is 0, overwrite is 1, and neither button set gives -1.
    o.WriteMode = m_append->GetValue() ? 0 : m_overwrite->GetValue() ? 1 : -1;
    // With nothing chosen GetSelection returns wxNOT_FOUND, which is -1, so a level of 7 that
    // could not be shown is read back as -1.
    o.ActionDetailLevel = m_detail->GetSelection();
    // The -1 stays when no button is set.
    o.PrivilegeLevel = -1;
    for (int i = 0; i < 3; ++i)
        if (m_privilege[i]->GetValue()) o.PrivilegeLevel = i;
}

// Asks the model about a copy of the record that carries the live state of the four governing
// boxes. Options itself is not written, so ticking a box commits nothing until ReadControls runs.
void CGenDesignOptions::UpdateEnables() {
    CAdvancedOptions now = Options;
    now.BackupFiles = Check(IDC_BACKUP)->GetValue();
    now.UseCustomIcon = Check(IDC_CUSTOM_ICON)->GetValue();
    now.EnableSilentMode = Check(IDC_ENABLE_SILENT)->GetValue();
    now.CreateLogFile = Check(IDC_CREATE_LOG)->GetValue();
    const auto e = CAdvancedOptionsModel::EnablesOf(now);
    m_backupFolder->Enable(e.backupFolder);
    m_iconPath->Enable(e.iconPath);
    m_browse->Enable(e.iconPath);
    Check(IDC_START_SILENT)->Enable(e.startSilent);
    // The labels and both write mode buttons follow the log option along with the fields, so the
    // whole block greys together. The check box that governs them is not in the list, or it could
    // not be ticked again.
    for (int id : {IDC_LOG_LABEL, IDC_LOG_NAME, IDC_WRITE_LABEL, IDC_DETAIL_LABEL, IDC_APPEND, IDC_OVERWRITE, IDC_DETAIL})
        EnableDlgItem(this, id, e.logFile);
}

void CGenDesignOptions::OnBrowse() {
    // Brings in a path typed since the last read, so the file dialog starts from what the field
    // shows. The other options are refreshed in the record as well, even if the user then cancels.
    ReadControls();
    CUiApplication* app = CUiApplication::Get();
    if (!app) return;
    // The dialog services' entry takes the reference only; the request's
    // primer-file source and icon filter stay with the page's model.
    std::string reference = Options.IconPath;
    // A false result leaves both the record and the field as they were. On success both are set,
    // which keeps them equal.
    if (!app->GetDialogServices().InsertFileReference(this, reference)) return;
    Options.IconPath = reference;
    SetControlText(m_iconPath, reference);
}

// The answer only decides whether the help topic opens. The clicked button stays set either way,
// and ReadControls picks up the level later.
void CGenDesignOptions::OnPrivilegeClicked() {
    if (CAdvancedOptionsModel::AskPrivilegeChange()) ShowHelpTopic("WINDOWS_VISTA");
}

// The controls are read first, so the model judges what is on screen, and the record keeps those
// values even when the check fails. The field pointer is written only together with a false
// result, to name the control at fault; on success the caller's value is untouched.
bool CGenDesignOptions::OnValidatePage(wxWindow** field) {
    ReadControls();
    switch (CAdvancedOptionsModel::Validate(Options)) {
    case CAdvancedOptionsModel::Field::IconPath:
        *field = m_iconPath;
        return false;
    case CAdvancedOptionsModel::Field::LogFileName:
        *field = m_logName;
        return false;
    case CAdvancedOptionsModel::Field::None:
        break;
    }
    return true;
}
