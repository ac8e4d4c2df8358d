/*
 * Builds and runs the property sheets of a single file or folder reference entry. The sheet loads
 * the entry into one Values object, and its General, Conditions and Notes pages all work on that
 * object by reference. Pages fill their controls from it when built and read them back in
 * OnValidatePage, where a failed check shows a prompt and names the control to focus. The entry
 * itself is written only after OK, by EditFileProperties or EditFolderReferenceProperties.
 * OnEditProperties chooses between these and the editor for several entries, then marks the
 * document as changed.
 */
#include "shell/ui/FilePropertyPages.h"

#include "controls/AutoCompleteModel.h"
#include "controls/ui/ContextMenuEdit.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/UiHelpers.h"
#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "document/DocumentHost.h"
#include "platform/Services.h"
#include "project/FolderPaths.h"
#include "project/SetupFileData.h"
#include "project/ui/BuildConfigWindows.h"
#include "project/ui/OSConditionTreeWnd.h"
#include "shell/ui/MultiPropertySheets.h"
#include "shell/ui/PropertyPageLayout.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace fileprops;
using qv::platform::GetServices;

// Shows the prompt without testing the check, so callers first make sure that it failed.
void ShowPageCheck(const PageCheck& check) {
    qv::platform::PromptRequest r;
    r.text = check.text;
    r.caption = check.caption;
    r.icon = check.icon;
    GetServices().Ask(r);
}

namespace {


// An edit with its label above it, added to a sizer; the edit widens.
wxTextCtrl* AddLabelledEdit(wxWindow* parent, wxSizer* sizer, int id, const char* label, long style = 0,
                            wxSizer* row = nullptr) {
    sizer->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxTOP, Gap(parent) / 2);
    auto* edit = new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);
    if (row) {
        // The row already holds its button, so the edit is inserted at position 0 to stand left of
        // it, and its proportion of 1 gives it the spare width.
        row->Insert(0, edit, 1, wxALIGN_CENTER_VERTICAL);
        sizer->Add(row, 0, wxEXPAND);
    } else {
        sizer->Add(edit, 0, wxEXPAND);
    }
    return edit;
}

// The image button draws its caption as it is, so the mnemonic's "&" is
// left out of what it shows.
std::string ButtonCaption(std::string caption) {
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    return caption;
}

CImageButton* MakeIconButton(wxWindow* parent, int id, const char* caption, int icon, const char* tip) {
    auto* b = new CImageButton(parent, id, ButtonCaption(caption));
    b->SetIcon(icon);
    if (tip) b->SetTooltipText(tip);
    // The size is in dialog units, so the buttons grow with the dialog font.
    b->SetMinSize(parent->ConvertDialogToPixels(wxSize(50, 14)));
    return b;
}

// The context menu of an edit: which Insert items it offers, spell
// checking off unless asked.
std::unique_ptr<CContextMenuEdit> AttachMenu(wxTextCtrl* edit, bool variable, bool folderPath, bool filePath,
                                             bool fileReference, bool spell,
                                             const std::vector<std::string>* variableNames) {
    auto m = std::make_unique<CContextMenuEdit>();
    m->m_bVariable = variable;
    m->m_bFolderPath = folderPath;
    m->m_bFilePath = filePath;
    m->m_bFileReference = fileReference;
    m->m_bSpellChecking = spell;
    if (variableNames) {
        // The lambda keeps its own copy of the names, so the menu doesn't depend on how long the
        // caller's vector lives; names added to that vector later aren't offered.
        const std::vector<std::string> names = *variableNames;
        m->SetVariableNameSource([names] { return names; });
    }
    m->Attach(edit);
    return m;
}

// The Install to edits complete from the built-in folder variables rather than from paths on the
// disk.
void ConfigureInstallTo(CContextMenuEdit& m) {
    std::vector<std::string> builtins;
    GetBuiltinFolderVariableNames(builtins);
    m.SetCompletionStrings(builtins);
}

// Completes paths but leaves files out, since these edits take a folder.
void ConfigureFolderCompletion(CContextMenuEdit& m) { m.SetMode(kAcPath | kAcSkipFiles); }

// Hands the failing control back through field. An id that isn't on the page leaves *field as the
// caller set it; the search also reaches controls nested in the group boxes.
void Focus(wxWindow* page, int id, wxWindow** field) {
    if (wxWindow* w = page->FindWindow(id)) *field = w;
}

} // namespace

// ---------------------------------------------------------------- file General

CFilePropInfo::CFilePropInfo(wxWindow* parent, CDesignDoc& doc, FilePropertyValues& values)
    : CQVPage(parent, IDD, kFileGeneralHelp), m_doc(doc), m_v(values) {
    const int gap = Gap(this);
    auto* source = new wxStaticBoxSizer(wxVERTICAL, this, "Source");
    source->GetStaticBox()->SetId(kSourceGroup);
    // The controls are children of the static box rather than of the page, as wxWidgets advises
    // for a wxStaticBoxSizer.
    wxWindow* sbox = source->GetStaticBox();
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    m_details = MakeIconButton(sbox, kDetailsButton, "De&tails", kDetailsIcon, "View file's properties");
    nameRow->Add(m_details, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, gap);
    m_fileName = AddLabelledEdit(sbox, source, kFileNameEdit, "&Filename:", 0, nameRow);
    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    m_browse = MakeIconButton(sbox, kBrowseButton, "Bro&wse", kBrowseIcon, "Browse for local folder");
    folderRow->Add(m_browse, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, gap);
    m_localFolder = AddLabelledEdit(sbox, source, kLocalFolderEdit, "&Local folder:", 0, folderRow);
    m_localFolder->SetMaxLength(kMaxLocalFolder);
    // The group's border runs below its last row, not through it.
    source->AddSpacer(gap / 2);

    auto* dest = new wxStaticBoxSizer(wxVERTICAL, this, "Destination");
    dest->GetStaticBox()->SetId(kDestinationGroup);
    wxWindow* dbox = dest->GetStaticBox();
    m_installTo = AddLabelledEdit(dbox, dest, kInstallToEdit, "&Install to:");
    m_key = new wxCheckBox(dbox, kKeyFileCheck, "&Key file");
    m_force = new wxCheckBox(dbox, kForceInstallCheck, "For&ce install");
    dest->Add(m_key, 0, wxTOP, gap / 2);
    dest->Add(m_force, 0, wxTOP | wxBOTTOM, gap / 2);

    LayOutSourceOverDestination(this, source, dest);

    // The file name gets no Insert items and no variable names, while the two folder edits below
    // offer variables and folder paths.
    m_fileNameMenu = AttachMenu(m_fileName, false, false, false, false, false, nullptr);
    m_folderMenu = AttachMenu(m_localFolder, true, true, false, false, false, &m_v.VariableNames);
    ConfigureFolderCompletion(*m_folderMenu);
    m_installMenu = AttachMenu(m_installTo, true, true, false, false, false, &m_v.VariableNames);
    ConfigureInstallTo(*m_installMenu);

    m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    m_details->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDetails(); });
    // Comes last because it writes to every control created above.
    ShowValues();
}

// Defaulted here, where CContextMenuEdit is a complete type, so that the menu members can be
// destroyed.
CFilePropInfo::~CFilePropInfo() = default;

void CFilePropInfo::ShowValues() {
    m_fileName->ChangeValue(ToWx(m_v.FileName));
    m_localFolder->ChangeValue(ToWx(m_v.LocalFolder));
    m_installTo->ChangeValue(ToWx(m_v.InstallTo));
    m_key->SetValue(m_v.KeyFile != 0);
    m_force->SetValue(m_v.ForceInstall != 0);
}

// Overwrites the shared values with whatever is typed, even if a check then refuses it. That
// doesn't touch the entry, which is stored only after OK.
void CFilePropInfo::ReadControls() {
    m_v.FileName = FromWx(m_fileName->GetValue());
    m_v.LocalFolder = FromWx(m_localFolder->GetValue());
    m_v.InstallTo = FromWx(m_installTo->GetValue());
    m_v.KeyFile = m_key->GetValue() ? 1 : 0;
    m_v.ForceInstall = m_force->GetValue() ? 1 : 0;
}

bool CFilePropInfo::OnValidatePage(wxWindow** field) {
    ReadControls();
    const PageCheck check = CheckFileGeneralPage(m_v);
    if (!check.ok()) {
        ShowPageCheck(check);
        Focus(this, check.field, field);
        return false;
    }
    // The check works on m_v and may have altered the folder, so the edit is written again to show
    // what will be stored.
    m_localFolder->ChangeValue(ToWx(m_v.LocalFolder));
    return true;
}

void CFilePropInfo::OnBrowse() {
    // Taken first so that the picker starts from the folder as typed and BrowseFileFolder works
    // with the current file name, not with the values from the last validation.
    ReadControls();
    const auto answer = GetServices().Pick(BrowseFolderRequest(m_v.LocalFolder));
    if (answer.cancelled) return;
    const PageCheck check = BrowseFileFolder(m_doc, m_v, answer.path);
    if (!check.ok()) {
        // A refused folder leaves the edit with its former text.
        ShowPageCheck(check);
        return;
    }
    m_localFolder->ChangeValue(ToWx(m_v.LocalFolder));
}

void CFilePropInfo::OnDetails() {
    // The path is made from what the edits hold now, checked or not. Without a host the button
    // does nothing.
    ReadControls();
    if (IDocumentHost* host = m_doc.GetHost()) host->ShowFileProperties(DetailsPath(m_doc, m_v));
}

// ---------------------------------------------------------------- folder General

CFolderPropInfo::CFolderPropInfo(wxWindow* parent, CDesignDoc& doc, FilePropertyValues& values)
    : CQVPage(parent, IDD, kFolderGeneralHelp), m_doc(doc), m_v(values) {
    const int gap = Gap(this);
    auto* source = new wxStaticBoxSizer(wxVERTICAL, this, "Source");
    source->GetStaticBox()->SetId(kSourceGroup);
    wxWindow* sbox = source->GetStaticBox();
    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    m_browse = MakeIconButton(sbox, kBrowseButton, "Bro&wse", kBrowseIcon, "Browse for local folder");
    folderRow->Add(m_browse, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, gap);
    m_localFolder = AddLabelledEdit(sbox, source, kLocalFolderEdit, "&Local folder:", 0, folderRow);
    m_recurse = new wxCheckBox(sbox, kRecurseCheck, "Recurse &subfolders");
    source->Add(m_recurse, 0, wxTOP, gap / 2);
    m_mask = AddLabelledEdit(sbox, source, kFileMaskEdit, "&File mask:");
    // wxRB_GROUP starts a new group here, so this button and the next exclude each other.
    m_match = new wxRadioButton(sbox, kMatchRadio, "Files that &match", wxDefaultPosition, wxDefaultSize,
                                wxRB_GROUP);
    m_notMatch = new wxRadioButton(sbox, kNotMatchRadio, "Files that do &not match");
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    radios->Add(m_match, 0, wxRIGHT, gap * 2);
    radios->Add(m_notMatch, 0);
    source->Add(radios, 0, wxTOP | wxBOTTOM, gap / 2);

    auto* dest = new wxStaticBoxSizer(wxVERTICAL, this, "Destination");
    dest->GetStaticBox()->SetId(kDestinationGroup);
    m_installTo = AddLabelledEdit(dest->GetStaticBox(), dest, kInstallToEdit, "&Install to:");
    dest->AddSpacer(gap / 2);

    LayOutSourceOverDestination(this, source, dest);

    m_installMenu = AttachMenu(m_installTo, true, true, true, true, true, &m_v.VariableNames);
    ConfigureInstallTo(*m_installMenu);
    m_maskMenu = AttachMenu(m_mask, true, true, true, true, true, &m_v.VariableNames);
    m_folderMenu = AttachMenu(m_localFolder, true, true, true, true, true, &m_v.VariableNames);
    ConfigureFolderCompletion(*m_folderMenu);
    m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    ShowValues();
}

CFolderPropInfo::~CFolderPropInfo() = default;

void CFolderPropInfo::ShowValues() {
    m_installTo->ChangeValue(ToWx(m_v.InstallTo));
    // A folder reference keeps its file mask in FileName, the field that holds the name on the
    // file page.
    m_mask->ChangeValue(ToWx(m_v.FileName));
    m_localFolder->ChangeValue(ToWx(m_v.LocalFolder));
    m_recurse->SetValue(m_v.Recurse != 0);
    // Mode 0 selects the first button and -1 touches neither; any other value counts as "do not
    // match", so a 2 would be read back as 1.
    if (m_v.MatchMode == 0) m_match->SetValue(true);
    else if (m_v.MatchMode != -1) m_notMatch->SetValue(true);
}

void CFolderPropInfo::ReadControls() {
    m_v.InstallTo = FromWx(m_installTo->GetValue());
    m_v.FileName = FromWx(m_mask->GetValue());
    m_v.LocalFolder = FromWx(m_localFolder->GetValue());
    m_v.Recurse = m_recurse->GetValue() ? 1 : 0;
    // With neither button set, MatchMode keeps its value, so a -1 that ShowValues left unshown
    // isn't turned into a real choice.
    if (m_match->GetValue()) m_v.MatchMode = 0;
    else if (m_notMatch->GetValue()) m_v.MatchMode = 1;
}

bool CFolderPropInfo::OnValidatePage(wxWindow** field) {
    ReadControls();
    // The check's field tells how far it got: a failure at Install to or at the local folder
    // leaves the folder edit as typed.
    const PageCheck check = CheckFolderGeneralPage(m_v);
    // The folder loses its trailing backslashes once it is checked, even
    // when the mask is refused after it.
    if (check.field != kInstallToEdit && check.field != kLocalFolderEdit)
        m_localFolder->ChangeValue(ToWx(m_v.LocalFolder));
    if (!check.ok()) {
        ShowPageCheck(check);
        Focus(this, check.field, field);
        return false;
    }
    return true;
}

void CFolderPropInfo::OnBrowse() {
    ReadControls();
    const auto answer = GetServices().Pick(BrowseFolderRequest(m_v.LocalFolder));
    if (answer.cancelled) return;
    // Works on both the local folder and Install to, so both edits are written again from the
    // values. Unlike on the file page, there is no check to report.
    BrowseFolderReferenceFolder(m_doc, m_v, answer.path);
    m_localFolder->ChangeValue(ToWx(m_v.LocalFolder));
    m_installTo->ChangeValue(ToWx(m_v.InstallTo));
}

// ---------------------------------------------------------------- Conditions

CFilePropConditions::CFilePropConditions(wxWindow* parent, CDesignDoc& doc, FilePropertyValues& values)
    : CQVPage(parent, IDD, ConditionsHelpTopic(values.folderReference)), m_doc(doc), m_v(values) {
    // The layout helper calls the two lambdas to create the configuration tree and the script edit
    // inside its groups, and sets m_configs and m_os. The controls exist only after this call, so
    // the menu and the values have to follow it.
    LayOutConditionsPage(
        this,
        [&](wxWindow* box) {
            return new CBuildConfigCheckTreeWnd(box, kBuildConfigTree, &doc.BuildConfigs, m_v.BuildConfigs,
                                                wxDefaultPosition, ConvertDialogToPixels(wxSize(125, 90)));
        },
        [&](wxStaticBoxSizer* group) {
            m_script = new wxTextCtrl(group->GetStaticBox(), kScriptConditionEdit, wxEmptyString);
            group->Add(m_script, 0, wxEXPAND | wxBOTTOM, Gap(this) / 2);
        },
        m_configs, m_os);

    m_scriptMenu = AttachMenu(m_script, true, true, true, true, false, &m_v.VariableNames);
    // The expanded branches are kept in the document, so the tree opens as the last sheet left it.
    // With nothing saved yet the tree keeps its own initial state.
    if (!m_doc.OSTreeExpandedState.empty()) m_os->RestoreExpandedState(m_doc.OSTreeExpandedState);
    m_os->SetMask(m_v.OSCond);
    m_configs->SetCheckedConfigs(m_v.BuildConfigs);
    m_script->ChangeValue(ToWx(m_v.ScriptCondition));
}

CFilePropConditions::~CFilePropConditions() = default;

void CFilePropConditions::ReadControls() {
    // The tree is given the previous mask and the result replaces it, so OSCond must still hold
    // the loaded value or the last one read.
    m_v.OSCond = m_os->GetMask(m_v.OSCond);
    m_v.BuildConfigs = m_configs->GetCheckedConfigs();
    // Goes straight to the document rather than through the shared values, so the branches stay
    // remembered even if the sheet is cancelled after this page was read.
    m_os->SaveExpandedState(m_doc.OSTreeExpandedState);
    m_v.ScriptCondition = FromWx(m_script->GetValue());
}

bool CFilePropConditions::OnValidatePage(wxWindow** field) {
    (void)field;
    // No input is refused here, so field is left alone and the page can always be left.
    ReadControls();
    return true;
}

// ---------------------------------------------------------------- Notes

CFilePropNotes::CFilePropNotes(wxWindow* parent, FilePropertyValues& values)
    : CQVPage(parent, IDD, NotesHelpTopic(values.folderReference)), m_v(values) {
    const int gap = Gap(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "&Notes:"), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    // Long lines aren't wrapped, so the notes show the line breaks they really contain.
    m_notes = new wxTextCtrl(this, kNotesEdit, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_DONTWRAP);
    sizer->Add(m_notes, 1, wxEXPAND | wxALL, gap);
    SetSizer(sizer);
    SetControlText(m_notes, m_v.Notes);
}

bool CFilePropNotes::OnValidatePage(wxWindow** field) {
    (void)field;
    m_v.Notes = GetControlText(m_notes);
    return true;
}

// Makes the same copy as OnValidatePage, so the shared values hold the current notes whichever of
// the two runs last.
void CFilePropNotes::OnPageOK() { m_v.Notes = GetControlText(m_notes); }

// ---------------------------------------------------------------- the sheets

CFilePropertiesSheet::CFilePropertiesSheet(wxWindow* parent, CDesignDoc& doc, const std::string& versionName,
                                           const CSetupFileData& entry)
    : CQXResizePropSheet(entry.FldRef ? std::string(kFolderReferenceSheetCaption) : FileSheetCaption(entry),
                         parent),
      Values(LoadFileProperties(doc, versionName, entry)) {
    // The placement is kept under the sheet's own caption, not the file's.
    if (!Values.folderReference) m_strPlacementName = "Properties";
    m_nTabBitmap = kTabBitmap;
    m_crMask = kTabMask;
    wxWindow* book = GetBookCtrl();
    // Only one of FolderGeneral and General is created, so code using them has to go by
    // Values.folderReference. The pages receive Values itself, not a copy, and the caller finds
    // their changes there after OK.
    if (Values.folderReference) {
        FolderGeneral = new CFolderPropInfo(book, doc, Values);
        AddSheetPage(FolderGeneral, "General");
    } else {
        General = new CFilePropInfo(book, doc, Values);
        AddSheetPage(General, "General");
    }
    Conditions = new CFilePropConditions(book, doc, Values);
    AddSheetPage(Conditions, "Conditions");
    Notes = new CFilePropNotes(book, Values);
    AddSheetPage(Notes, "Notes");
    LayoutSheet();
    // The sheets of entries have no Apply.
    if (wxWindow* apply = FindWindow(wxID_APPLY)) {
        apply->Hide();
        // Laid out again so that the remaining buttons close the gap left by Apply.
        Layout();
    }
}

namespace {

// Answers kIdCancel, so a caller can return the result directly and missing data looks like a
// cancelled sheet.
int ReportMissing(const char* text, const char* caption) {
    qv::platform::PromptRequest r;
    r.text = text;
    r.caption = caption;
    r.icon = qv::platform::PromptIcon::Warning;
    GetServices().Ask(r);
    return qv::platform::kIdCancel;
}

} // namespace

// Returns kIdOk only after the values were stored in the entry. A null entry is reported before
// the sheet is built, since the sheet takes it by reference.
int EditFileProperties(wxWindow* parent, CDesignDoc& doc, const std::string& versionName, CSetupFileData* entry) {
    if (!entry) return ReportMissing(kNoFileDataText, kNoFileDataCaption);
    CFilePropertiesSheet sheet(parent, doc, versionName, *entry);
    if (sheet.ShowModal() != wxID_OK) return qv::platform::kIdCancel;
    StoreFileProperties(doc, sheet.Values, *entry);
    return qv::platform::kIdOk;
}

// The sheet picks its General page from the loaded values, not from the function that opened it,
// so this one belongs to entries with FldRef set, as OnEditProperties sorts them.
int EditFolderReferenceProperties(wxWindow* parent, CDesignDoc& doc, const std::string& versionName,
                                  CSetupFileData* entry) {
    if (!entry) return ReportMissing(kNoFileDataText, kNoFileDataCaption);
    CFilePropertiesSheet sheet(parent, doc, versionName, *entry);
    if (sheet.ShowModal() != wxID_OK) return qv::platform::kIdCancel;
    StoreFolderReferenceProperties(sheet.Values, *entry);
    return qv::platform::kIdOk;
}

void OnEditProperties(wxWindow* view, wxWindow* mainWindow, CDesignViewModel& list) {
    const std::vector<int> rows = list.GetSelectedRows();
    if (rows.empty()) return;
    // Two or more rows go to the editor for several entries; the steps below handle exactly one
    // row, so rows.front() is the whole selection there.
    if (rows.size() >= 2) {
        MultiItemPropertiesEditor editor(mainWindow, &list);
        editor.Run();
        return;
    }
    CSetupFileData* entry = list.GetEntry(rows.front());
    // A selected row may have no entry behind it, and FldRef is read from the entry next.
    if (!entry) {
        ReportMissing(kNoItemDataText, kNoItemDataCaption);
        return;
    }
    CDesignDoc& doc = list.GetDocument();
    const int result = entry->FldRef ? EditFolderReferenceProperties(view, doc, list.GetVersionName(), entry)
                                     : EditFileProperties(view, doc, list.GetVersionName(), entry);
    // A cancelled sheet adds no checkpoint and doesn't mark the document as modified.
    if (result != qv::platform::kIdOk) return;
    // Runs after the entry was stored, so the checkpoint and the refreshed row both see the new
    // values.
    doc.CheckpointEntries({entry});
    doc.SetModifiedFlag(true);
    list.RefreshItem(rows.front(), true, true);
}
