/*
 * Builds the tabbed sheet that edits several file entries or folder references at once, and
 * carries the answers back to the model. The sheet collects one set of records from the selection,
 * and its pages keep references to those records, not copies. A text changes its record as soon as
 * its own dialog closes with OK, while check boxes, radio buttons and trees are copied over by
 * ReadControls. EditKind hands the records to the model's Apply only after the sheet itself was
 * closed with OK.
 */
#include "shell/ui/MultiPropertySheets.h"

#include "controls/ui/ImageButton.h"
#include "controls/ui/UiHelpers.h"
#include "core/ui/FileReferenceDlg.h"
#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "platform/Services.h"
#include "project/ui/BuildConfigWindows.h"
#include "project/ui/OSConditionTreeWnd.h"
#include "shell/FileProperties.h"
#include "shell/ui/EditMultipleValuesDlg.h"
#include "shell/ui/PropertyPageLayout.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace fileprops;
using qv::platform::GetServices;

namespace {

constexpr const char* kFilesTip = "Edit this value in all selected files";
constexpr const char* kFoldersTip = "Edit this value in all selected folder references";


// The label, the read-only description and its "..." button (and any
// further buttons after it) of one text record.
MultiTextField AddTextField(wxWindow* parent, wxSizer* sizer, int editId, int moreId, const char* label,
                            CModifyModeText& record, const char* tip, CImageButton* extra = nullptr) {
    // The field keeps a pointer to the caller's record, so the record must outlive both the
    // returned field and the button handler bound below.
    MultiTextField f;
    f.record = &record;
    const int gap = Gap(parent);
    sizer->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxTOP, gap / 2);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Read-only because it shows a description of the pending change and not a value to type over;
    // the record changes only through the dialog behind the button.
    f.edit = new wxTextCtrl(parent, editId, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    row->Add(f.edit, 1, wxALIGN_CENTER_VERTICAL);
    f.more = new CImageButton(parent, moreId);
    f.more->SetIcon(kMoreIcon);
    f.more->SetTooltipText(tip);
    f.more->SetMinSize(parent->ConvertDialogToPixels(wxSize(16, 14)));
    row->Add(f.more, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, gap / 2);
    // The extra button already exists as a child of the same parent, so here it only needs its
    // place in the row.
    if (extra) row->Add(extra, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, gap / 2);
    sizer->Add(row, 0, wxEXPAND);
    f.Show();
    // The handler needs its own copy, since f is a local that is gone by the time the button is
    // clicked. The copy holds the same pointers, so it changes the same record and refreshes the
    // same text box as the field the page keeps.
    const MultiTextField copy = f;
    f.more->Bind(wxEVT_BUTTON, [copy, parent](wxCommandEvent&) { copy.Edit(parent); });
    return f;
}

} // namespace

void MultiTextField::Show() const {
    // ChangeValue sets the text without sending a text event, which SetValue would do. The test
    // lets a field that was never filled in be shown without effect.
    if (edit && record) edit->ChangeValue(ToWx(record->Describe()));
}

void MultiTextField::Edit(wxWindow* parent) const {
    if (!record) return;
    EditMultipleValuesDlg dlg(parent, *record);
    if (dlg.ShowModal() != wxID_OK) return;
    *record = dlg.Record;
    Show();
}

wxCheckBox* MakeMultiCheck(wxWindow* parent, int id, const char* label, const CMultiCheckState& state) {
    // State is 0 for unchecked, 1 for checked and 2 when the entries differ. Only for 2 may the
    // user click back to the undetermined state, so a value that was the same everywhere cannot be
    // turned into a mixed one.
    const bool mixed = state.State == 2;
    auto* box = new wxCheckBox(parent, id, label, wxDefaultPosition, wxDefaultSize,
                               mixed ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : wxCHK_2STATE);
    // The third state may be set only on a box created with wxCHK_3STATE, so this has to follow
    // the same test that chose the style.
    if (mixed) box->Set3StateValue(wxCHK_UNDETERMINED);
    else box->SetValue(state.State == 1);
    return box;
}

void ReadMultiCheck(wxCheckBox* box, CMultiCheckState& state) {
    // The box's own style tells which getter applies, because MakeMultiCheck chose it from the
    // state at creation and not from the present one. A box that began mixed gives 2 again if left
    // alone, 1 once ticked and 0 once cleared.
    if (box->Is3State()) {
        const wxCheckBoxState s = box->Get3StateValue();
        state.State = s == wxCHK_UNDETERMINED ? 2 : s == wxCHK_CHECKED ? 1 : 0;
    } else {
        state.State = box->GetValue() ? 1 : 0;
    }
}

// ---------------------------------------------------------------- General, either kind

CMultiGeneralPage::CMultiGeneralPage(wxWindow* parent, int id, const char* helpTopic,
                                     CMultiItemPropertiesModel& model, MultiItemRecords& records)
    : CQVPage(parent, id, helpTopic), m_model(model), m_r(records) {}

CImageButton* CMultiGeneralPage::AddBrowse(wxWindow* group) {
    // The button is a child of the group's box but its handler calls the page, so the click
    // reaches OnBrowse whichever group holds it.
    m_browse = new CImageButton(group, kBrowseButton, "Browse");  // drawn as given: no mnemonic
    m_browse->SetIcon(kBrowseIcon);
    m_browse->SetTooltipText("Browse for local folder");
    m_browse->SetMinSize(group->ConvertDialogToPixels(wxSize(50, 14)));
    m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    return m_browse;
}

// Never refuses the page: it moves the controls into the records and leaves the field pointer
// untouched. The texts need no check here, since their dialog has already written them.
bool CMultiGeneralPage::OnValidatePage(wxWindow** field) {
    (void)field;
    ReadControls();
    return true;
}

void CMultiGeneralPage::OnBrowse() {
    // The records are brought up to date first, so that the model works from what the page shows
    // now. These values stay in the records even if the folder picker is then cancelled.
    ReadControls();
    const auto answer = GetServices().Pick(BrowseFolderRequest(m_model.BrowseStartFolder(m_r)));
    if (answer.cancelled) return;
    m_model.ApplyBrowsedFolder(m_r, answer.path);
    // The model changed the records and not the controls, so both descriptions have to be built
    // again or they would show the old choice.
    m_localFolder.Show();
    m_installTo.Show();
}

// ---------------------------------------------------------------- files, General

CMultiFilePropInfo::CMultiFilePropInfo(wxWindow* parent, CMultiItemPropertiesModel& model, MultiItemRecords& r)
    : CMultiGeneralPage(parent, IDD, "MULT_FILE_PROP_GENERAL", model, r) {
    const int gap = Gap(this);
    auto* source = new wxStaticBoxSizer(wxVERTICAL, this, "Source");
    source->GetStaticBox()->SetId(kSourceGroup);
    wxWindow* sbox = source->GetStaticBox();
    m_fileName = AddTextField(sbox, source, kFileNameEdit, kFileNameMore, "&Filename:", r.FileName, kFilesTip);
    // AddBrowse runs while the arguments are evaluated, so m_browse is set before AddTextField
    // places the button after the "..." one.
    m_localFolder = AddTextField(sbox, source, kLocalFolderEdit, kLocalFolderMore, "&Local folder:", r.LocalFolder,
                                 kFilesTip, AddBrowse(sbox));
    auto* details = new CImageButton(sbox, kDetailsButton, "Details");
    details->SetIcon(kDetailsIcon);
    details->Enable(false);
    source->Add(details, 0, wxALIGN_RIGHT | wxTOP | wxBOTTOM, gap / 2);

    auto* dest = new wxStaticBoxSizer(wxVERTICAL, this, "Destination");
    dest->GetStaticBox()->SetId(kDestinationGroup);
    wxWindow* dbox = dest->GetStaticBox();
    m_installTo = AddTextField(dbox, dest, kInstallToEdit, kInstallToMore, "&Install to:", r.InstallTo, kFilesTip);
    m_key = MakeMultiCheck(dbox, kKeyFileCheck, "&Key file", r.Key);
    m_force = MakeMultiCheck(dbox, kForceInstallCheck, "For&ce install", r.ForceInstall);
    dest->Add(m_key, 0, wxTOP, gap / 2);
    dest->Add(m_force, 0, wxTOP | wxBOTTOM, gap / 2);

    // Comes last because it pads the rows already in each group; a row added afterwards would miss
    // the side margins.
    LayOutSourceOverDestination(this, source, dest);
}

// Only the two check boxes are read. The three texts write to their records themselves, through
// AddTextField's handler.
void CMultiFilePropInfo::ReadControls() {
    ReadMultiCheck(m_key, m_r.Key);
    ReadMultiCheck(m_force, m_r.ForceInstall);
}

// ---------------------------------------------------------------- folder references, General

CMultiFolderPropInfo::CMultiFolderPropInfo(wxWindow* parent, CMultiItemPropertiesModel& model, MultiItemRecords& r)
    : CMultiGeneralPage(parent, IDD, "MULT_FOLDER_REF_PROP_GENERAL", model, r) {
    const int gap = Gap(this);
    auto* source = new wxStaticBoxSizer(wxVERTICAL, this, "Source");
    source->GetStaticBox()->SetId(kSourceGroup);
    wxWindow* sbox = source->GetStaticBox();
    m_localFolder = AddTextField(sbox, source, kLocalFolderEdit, kLocalFolderMore, "&Local folder:", r.LocalFolder,
                                 kFoldersTip, AddBrowse(sbox));
    m_recurse = MakeMultiCheck(sbox, kRecurseCheck, "Recurse &subfolders", r.Recurse);
    source->Add(m_recurse, 0, wxTOP, gap / 2);
    // A folder reference keeps its mask in the FileName record, which is why the mask field is
    // bound to it and its button has the id of the file name's button.
    m_mask = AddTextField(sbox, source, kFileMaskEdit, kFileNameMore, "&File mask:", r.FileName, kFoldersTip);
    // The index in m_match is the MatchMode value: 0 for match, 1 for not match, 2 for no change.
    // wxRB_GROUP on the first button starts the group and the next two join it, so the order of
    // creation matters.
    m_match[0] = new wxRadioButton(sbox, kMatchRadio, "Files that &match", wxDefaultPosition, wxDefaultSize,
                                   wxRB_GROUP);
    m_match[1] = new wxRadioButton(sbox, kNotMatchRadio, "Files that do &not match");
    m_match[2] = new wxRadioButton(sbox, kNoChangeRadio, "<<Don't &change>>");
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    for (wxRadioButton* b : m_match) radios->Add(b, 0, wxRIGHT, gap * 2);
    source->Add(radios, 0, wxTOP | wxBOTTOM, gap / 2);
    // The mode is used as an array index, so a value outside 0 to 2 is skipped.
    if (r.MatchMode >= 0 && r.MatchMode <= 2) m_match[r.MatchMode]->SetValue(true);

    auto* dest = new wxStaticBoxSizer(wxVERTICAL, this, "Destination");
    dest->GetStaticBox()->SetId(kDestinationGroup);
    m_installTo = AddTextField(dest->GetStaticBox(), dest, kInstallToEdit, kInstallToMore, "&Install to:",
                               r.InstallTo, kFoldersTip);
    dest->AddSpacer(gap / 2);

    LayOutSourceOverDestination(this, source, dest);
}

void CMultiFolderPropInfo::ReadControls() {
    ReadMultiCheck(m_recurse, m_r.Recurse);
    // With the third button set, MatchMode becomes 2. If no button is set, the record keeps the
    // mode it had.
    for (int i = 0; i < 3; ++i)
        if (m_match[i]->GetValue()) m_r.MatchMode = i;
}

// ---------------------------------------------------------------- Conditions

CMultiPropConditions::CMultiPropConditions(wxWindow* parent, MultiItemRecords& r)
    : CQVPage(parent, IDD, r.folderReferences ? "MULT_FOLDER_REF_PROP_CONDITIONS" : "MULT_FILE_PROP_CONDITIONS"),
      m_r(r) {
    // Both callbacks run before this call returns, so they can capture the constructor's locals by
    // reference. The call also sets m_configs and m_os, which the code below depends on.
    LayOutConditionsPage(
        this,
        [&](wxWindow* box) {
            return new CBuildConfigCheckTreeWnd(box, kBuildConfigTree, r.BuildConfigs.Configurations, {},
                                                wxDefaultPosition, ConvertDialogToPixels(wxSize(125, 90)));
        },
        [&](wxStaticBoxSizer* group) {
            // The label is empty because the group box around the field already bears the title
            // "Script Condition".
            m_script = AddTextField(group->GetStaticBox(), group, kScriptConditionEdit, kScriptConditionMore, "",
                                    r.ScriptCondition, r.folderReferences ? kFoldersTip : kFilesTip);
            group->AddSpacer(Gap(this) / 2);
        },
        m_configs, m_os);

    // The tree and the record have separate state types, so the values are copied one by one. The
    // target must have room for as many states as the source, as std::copy does not check.
    COSConditionStates states;
    std::copy(r.OperatingSystems.States.begin(), r.OperatingSystems.States.end(), states.States.begin());
    m_os->Tree().SetItemStates(states);
    m_os->ShowStates();
    // The three sets go over member by member, and ReadControls makes the same copy in reverse. A
    // set added to one side has to be added to both.
    BuildConfigMultiStates configStates;
    configStates.Checked = r.BuildConfigs.Checked;
    configStates.Mixed = r.BuildConfigs.Mixed;
    configStates.Unchecked = r.BuildConfigs.Unchecked;
    m_configs->SetMultiSelectionStates(configStates);
}

// The reverse of what the constructor does with the two trees. The script condition is not read
// here, because its dialog writes it to the record directly.
void CMultiPropConditions::ReadControls() {
    COSConditionStates states;
    m_os->Tree().GetItemStates(states);
    std::copy(states.States.begin(), states.States.end(), m_r.OperatingSystems.States.begin());
    const BuildConfigMultiStates configStates = m_configs->GetMultiSelectionStates();
    m_r.BuildConfigs.Checked = configStates.Checked;
    m_r.BuildConfigs.Mixed = configStates.Mixed;
    m_r.BuildConfigs.Unchecked = configStates.Unchecked;
}

bool CMultiPropConditions::OnValidatePage(wxWindow** field) {
    (void)field;
    ReadControls();
    return true;
}

// ---------------------------------------------------------------- the sheets

CMultiPropertiesSheet::CMultiPropertiesSheet(wxWindow* parent, CMultiItemPropertiesModel& model,
                                             bool folderReferences)
    : CQXResizePropSheet(folderReferences ? "Multiple Folder Reference Properties" : "Multiple File Properties",
                         parent) {
    GetServices().ShowWaitCursor(true);
    // The records must be filled before a page is created: the page constructors set their
    // controls from them and keep references to them.
    Records = model.Collect(folderReferences);
    GetServices().ShowWaitCursor(false);
    m_nTabBitmap = kTabBitmap;
    m_crMask = kTabMask;
    wxWindow* book = GetBookCtrl();
    // Only one of the two General pointers is set, and the other stays null, so callers must test
    // the one they use.
    if (folderReferences) {
        FolderGeneral = new CMultiFolderPropInfo(book, model, Records);
        AddSheetPage(FolderGeneral, "General");
    } else {
        FileGeneral = new CMultiFilePropInfo(book, model, Records);
        AddSheetPage(FileGeneral, "General");
    }
    Conditions = new CMultiPropConditions(book, Records);
    AddSheetPage(Conditions, "Conditions");
    LayoutSheet();
    // The Apply button is hidden, so changes go to the model only after OK. The second Layout
    // closes the space the button took.
    if (wxWindow* apply = FindWindow(wxID_APPLY)) {
        apply->Hide();
        Layout();
    }
}

MultiItemPropertiesEditor::MultiItemPropertiesEditor(wxWindow* mainWindow, CDesignViewModel* list,
                                                     int32_t destinationLock)
    : m_mainWindow(mainWindow), m_list(list), m_destinationLock(destinationLock) {}

bool MultiItemPropertiesEditor::Run() {
    if (!m_list) return false;
    // This model only classifies the selection; EditKind builds its own for collecting and
    // applying.
    CMultiItemPropertiesModel model(*m_list, m_destinationLock);
    switch (model.Classify()) {
    case MultiSelectionKind::Files: EditFiles(); break;
    case MultiSelectionKind::FolderReferences: EditFolderReferences(); break;
    case MultiSelectionKind::Mixed: {
        CFileReferenceDlg ask(m_mainWindow);
        if (ask.ShowModal() != wxID_OK) break;
        // A selection of 1 means the folder references, and every other value means the files.
        if (ask.m_nSelection == 1) EditFolderReferences();
        else EditFiles();
        break;
    }
    case MultiSelectionKind::None: break;
    }
    // True says only that there was a list to work on. A cancelled question, a cancelled sheet and
    // an empty selection end here too.
    return true;
}

int MultiItemPropertiesEditor::EditFiles() { return EditKind(false); }

int MultiItemPropertiesEditor::EditFolderReferences() { return EditKind(true); }

int MultiItemPropertiesEditor::EditKind(bool folderReferences) {
    // Tested again although Run has done so, because EditFiles and EditFolderReferences can be
    // called directly.
    if (!m_list) return qv::platform::kIdCancel;
    CMultiItemPropertiesModel model(*m_list, m_destinationLock);
    CMultiPropertiesSheet sheet(m_mainWindow, model, folderReferences);
    if (sheet.ShowModal() != wxID_OK) return qv::platform::kIdCancel;
    GetServices().ShowWaitCursor(true);
    // The sheet is still in scope here, so its records can be read after the modal loop has ended.
    model.Apply(sheet.Records);
    GetServices().ShowWaitCursor(false);
    return qv::platform::kIdOk;
}
