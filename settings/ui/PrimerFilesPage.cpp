/*
 * Shows the project's primer files as a page with a list, buttons, keys and a context menu, and
 * asks for one entry's data in a modal dialog. Buttons, double clicks, keys and menu picks end in
 * RunCommand, which pulls the list's selection into the model, checks that the command is enabled,
 * runs it and pushes the rows back to the window. Add and Edit fill the dialog's Values before it
 * is shown and use Values and Replace only after it was accepted. The page and the dialog both
 * refer to the document, which must outlive them.
 */
#include "settings/ui/PrimerFilesPage.h"

#include "controls/WaitCursor.h"
#include "controls/ui/ContextMenuEdit.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/ListContextMenu.h"
#include "controls/ui/ReportListCtrl.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WxClipboard.h"
#include "document/DesignDoc.h"
#include "document/PrimerFileChecks.h"
#include "platform/Services.h"
#include "project/ui/BuildConfigWindows.h"
#include "settings/ui/ProjectDialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace pf = qv::platform;

namespace {

// The primer list reporting each click and double click to the page.
class CPrimerFilesListModel : public CPrimerFilesModel {
public:
    using CPrimerFilesModel::CPrimerFilesModel;
    // Either callback may be empty: it is tested before the call, so the model also works with no
    // page listening.
    std::function<void()> onChanged;
    std::function<void()> onDoubleClick;
    void OnListChanged() override {
        if (onChanged) onChanged();
    }
    // The row and the item are ignored. The page answers with ID_PROPERTIES, and RunCommand takes
    // the entry from the selection it has just pulled.
    void OnItemDoubleClicked(int, CArchivable*) override {
        if (onDoubleClick) onDoubleClick();
    }
};

// The parent window owns the button, so the raw pointer needs no delete. The minimum size is given
// in dialog units and so scales with the parent's font.
CImageButton* PageButton(wxWindow* parent, int id, const char* label, int icon, const char* tip) {
    auto* button = new CImageButton(parent, id, label);
    button->SetIcon(icon);
    button->SetToolTip(tip);
    button->SetMinSize(parent->ConvertDialogToPixels(wxSize(50, 14)));
    return button;
}

} // namespace

// ---------------------------------------------------------------- dialog

CPrimerFilePropsDlg::CPrimerFilePropsDlg(wxWindow* parent, CDesignDoc& doc, const CPrimerFileList* list,
                                         const CPrimerFile* editing)
    : CQVDialog(parent, IDD, "Primer File Properties", true), m_doc(doc), m_list(list), m_editing(editing) {
    m_helpTopic = "PRIMER_FILE_PROPERTIES";
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, "&Filename:"), 0, wxLEFT | wxRIGHT | wxTOP, 7);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_edit = new wxTextCtrl(this, IDC_FILENAME, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(220, -1)));
    row->Add(m_edit, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    auto* browse = PageButton(this, IDC_BROWSE, "Browse", 659, "Browse for file");
    row->Add(browse, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    m_delete = new wxCheckBox(this, IDC_DELETE, "&Delete when patch exits");
    top->Add(m_delete, 0, wxALL, 7);
    top->Add(new wxStaticText(this, wxID_STATIC, "&Build configurations:"), 0, wxLEFT | wxRIGHT, 7);
    // Which configurations are checked is settled in OnInitDialog, because the caller fills Values
    // only after construction.
    m_tree = new CBuildConfigCheckTreeWnd(this, IDC_TREE, &doc.BuildConfigs, {}, wxDefaultPosition,
                                          ConvertDialogToPixels(wxSize(270, 90)));
    top->Add(m_tree, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    top->Add(new wxStaticLine(this, 1857), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 7);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_HELP, "Help"), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 7);
    SetSizerAndFit(top);
    m_menu = std::make_unique<CContextMenuEdit>();
    m_menu->m_bSpellChecking = 0;
    m_menu->Attach(m_edit);
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Browse(); });
    // The handler does not skip the event, so wxDialog's own OK handling does not run and the
    // dialog stays open when TryOk refuses.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
    BindHelp(this, [this] { ShowDialogHelp(); });
}

// Defined here because the header only forward-declares CContextMenuEdit, and unique_ptr needs the
// complete type to delete it.
CPrimerFilePropsDlg::~CPrimerFilePropsDlg() = default;

// Copies Values into the controls when the dialog is about to be shown, so changes the caller
// makes to Values later are not seen. ChangeValue sets the text without sending a text event.
void CPrimerFilePropsDlg::OnInitDialog() {
    m_edit->ChangeValue(ToWx(Values.SourcePath));
    m_delete->SetValue(Values.DeleteOnExit != 0);
    m_tree->SetCheckedConfigs(Values.BuildConfigs);
    const wxIcon icon = LoadUiIcon(196);
    if (icon.IsOk()) SetIcon(icon);
}

void CPrimerFilePropsDlg::Browse() {
    pf::PickerRequest request;
    request.kind = pf::PickerKind::Open;
    request.filter = "All Files (*.*)|*.*||";
    request.mustExist = true;
    const pf::PickerAnswer answer = pf::GetServices().Pick(request);
    if (answer.cancelled || answer.path.empty()) return;
    Values.SourcePath = answer.path;
    // The field has to follow the picked path: TryOk reads the path back from the field, so a
    // change to Values alone would be overwritten.
    m_edit->ChangeValue(ToWx(answer.path));
}

// Values takes over the controls' content before the check, so it has changed even after a refused
// OK. Callers should read it only when the dialog ended with wxID_OK.
bool CPrimerFilePropsDlg::TryOk() {
    Values.SourcePath = FromWx(m_edit->GetValue());
    Values.DeleteOnExit = m_delete->GetValue() ? 1 : 0;
    Values.BuildConfigs = m_tree->GetCheckedConfigs();
    // Kept in a local until the check has accepted, so a refused attempt does not alter Replace.
    CPrimerFile* replace = nullptr;
    const DialogCheckResult result = CheckPrimerFileProps(m_doc, Values.SourcePath, m_list, m_editing, &replace);
    if (!result.Accepted()) {
        m_edit->SetFocus();
        return false;
    }
    Replace = replace;
    EndQVDialog(*this, wxID_OK);
    return true;
}

// ---------------------------------------------------------------- page

CPrimerFilesPage::CPrimerFilesPage(wxWindow* parent, CDesignDoc& doc)
    : CQVPage(parent, IDD, "PRIMER_FILES"), m_doc(doc) {
    SetName("Primer Files");
    auto model = std::make_unique<CPrimerFilesListModel>(doc.ProjectData.PrimerFiles);
    model->onChanged = [this] { UpdateButtons(); };
    model->onDoubleClick = [this] { RunCommand(ID_PROPERTIES); };
    // Ownership moves into the list control just below. The raw pointer is taken first and stays
    // usable only while that control keeps the model.
    m_model = model.get();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, "&Files to extract to %TempLaunchFolder% when the patch starts:"), 0,
             wxLEFT | wxRIGHT | wxTOP, 7);
    m_list = new CReportListCtrl(this, IDC_LIST, std::move(model), wxDefaultPosition,
                                 ConvertDialogToPixels(wxSize(280, 120)));
    top->Add(m_list, 1, wxEXPAND | wxALL, 7);
    m_add = PageButton(this, IDC_ADD, "&Add", 554, "Add a primer file");
    m_remove = PageButton(this, IDC_REMOVE, "&Remove", 547, "Remove selected primer file(s)");
    m_edit = PageButton(this, IDC_EDIT, "&Edit", 549, "Edit selected primer file");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (CImageButton* b : {m_add, m_remove, m_edit}) buttons->Add(b, 0, wxRIGHT, 4);
    top->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM, 7);
    SetSizer(top);
    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_ADD); });
    m_remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_REMOVE); });
    m_edit->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_PROPERTIES); });
    // Key events go to the focused window and do not travel up to its parents, so the handler sits
    // on the inner rows window. Context menu events do propagate and can be caught on the list
    // itself.
    m_list->GetRowsWindow()->Bind(wxEVT_KEY_DOWN, &CPrimerFilesPage::OnKey, this);
    m_list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) { ShowMenu(e.GetPosition()); });
    BindHelp(this, [this] { ShowPageHelp(); });
    // The window's columns first: the model's opening would set up its own.
    if (!m_list->InitColumns()) return;
    // Order matters: the model is opened, its rows are pushed to the window, and only then are the
    // buttons set from what the model allows.
    m_model->Open();
    m_list->PushRows();
    UpdateButtons();
}

CPrimerFilesPage::~CPrimerFilesPage() = default;

// A clipboard given through SetClipboard wins and stays the caller's property, so it must outlive
// its use here. Otherwise a CWxClipboard is created on first need and kept for later calls.
IClipboard& CPrimerFilesPage::Clipboard() {
    if (m_clip) return *m_clip;
    if (!m_ownClip) m_ownClip = std::make_unique<CWxClipboard>();
    return *m_ownClip;
}

// Answers from the model's present state, so the selection must have been pulled first, as
// RunCommand and MenuItems do. An unknown id counts as disabled, which makes RunCommand refuse it.
bool CPrimerFilesPage::IsEnabled(int command) {
    CPrimerFilesModel& m = *m_model;
    switch (command) {
    case ID_ADD: return true;
    case ID_REMOVE: return m.CanRemove();
    case ID_PROPERTIES: return m.CanEdit();
    case ID_CUT:
    case ID_COPY: return m.CanCopy();
    case ID_PASTE: return m.CanPaste(Clipboard());
    case ID_UNDO: return m.CanUndo();
    case ID_REDO: return m.CanRedo();
    case ID_SELECT_ALL: return m.CanSelectAll();
    case ID_DESELECT_ALL: return m.CanDeselectAll();
    default: return false;
    }
}

// Returns whether the command was allowed and started, not whether it changed anything: an Add or
// Edit cancelled in the dialog still gives true.
bool CPrimerFilesPage::RunCommand(int command) {
    m_list->PullSelection();
    if (!IsEnabled(command)) return false;
    switch (command) {
    case ID_ADD: Add(); break;
    case ID_REMOVE: m_model->RemoveSelected(); break;
    case ID_PROPERTIES: Edit(); break;
    case ID_CUT: m_model->Cut(Clipboard()); break;
    case ID_COPY: m_model->Copy(Clipboard()); break;
    case ID_PASTE: {
        // The wait cursor lasts until the closing brace of this case. The braces are also required
        // by the language, since later case labels may not jump past the initialisation.
        CWaitCursor wait;
        m_model->Paste(Clipboard());
        break;
    }
    case ID_UNDO: m_model->UndoStep(); break;
    case ID_REDO: m_model->RedoStep(); break;
    case ID_SELECT_ALL: m_model->SelectAll(); break;
    case ID_DESELECT_ALL: m_model->DeselectAll(); break;
    default: return false;
    }
    m_list->PushRows();
    m_list->Refresh();
    UpdateButtons();
    return true;
}

void CPrimerFilesPage::Add() {
    CPrimerFilePropsDlg dlg(this, m_doc, &m_doc.ProjectData.PrimerFiles, nullptr);
    dlg.Values = CPrimerFilesModel::NewEntryValues();
    // RunDialog, when set, stands in for ShowModal, and its result decides alone whether the
    // values are used.
    const bool ok = RunDialog ? RunDialog(dlg) : dlg.ShowModal() == wxID_OK;
    if (!ok) return;
    const int row = m_model->Add(dlg.Values, dlg.Replace);
    // The new row must be in the window before it can be scrolled into view, so the rows are
    // pushed here although RunCommand does so again. A negative row means there is nothing to
    // scroll to.
    m_list->PushRows();
    if (row >= 0) m_list->EnsureVisible(row);
    m_list->SetFocus();
}

void CPrimerFilesPage::Edit() {
    CPrimerFile* target = m_model->GetEditTarget();
    if (!target) return;
    CPrimerFilePropsDlg dlg(this, m_doc, &m_doc.ProjectData.PrimerFiles, target);
    // The dialog works on Values and holds the entry only as const, so cancelling leaves the entry
    // as it was.
    dlg.Values = CPrimerFilesModel::ValuesOf(*target);
    const bool ok = RunDialog ? RunDialog(dlg) : dlg.ShowModal() == wxID_OK;
    if (!ok) return;
    m_model->Edit(dlg.Values, dlg.Replace);
}

// Add is left out because it is enabled in every state. The selection is not pulled here, so the
// model must already be up to date.
void CPrimerFilesPage::UpdateButtons() {
    m_remove->Enable(m_model->CanRemove());
    m_edit->Enable(m_model->CanEdit());
}

std::vector<EditMenuItem> CPrimerFilesPage::MenuItems() {
    // Pulled once so that the states below match what is selected on screen. The key names after
    // the tabs have to agree with the cases in OnKey.
    m_list->PullSelection();
    return {
        MenuItem(ID_UNDO, "&Undo\tCtrl+Z", IsEnabled(ID_UNDO)),
        MenuItem(ID_REDO, "&Redo\tCtrl+Y", IsEnabled(ID_REDO)),
        EditMenuItem{},
        MenuItem(ID_CUT, "Cu&t\tCtrl+X", IsEnabled(ID_CUT)),
        MenuItem(ID_COPY, "&Copy\tCtrl+C", IsEnabled(ID_COPY)),
        MenuItem(ID_PASTE, "&Paste\tCtrl+V", IsEnabled(ID_PASTE)),
        MenuItem(ID_SELECT_ALL, "&Select All\tCtrl+A", IsEnabled(ID_SELECT_ALL)),
        MenuItem(ID_DESELECT_ALL, "&Deselect All\tCtrl+U", IsEnabled(ID_DESELECT_ALL)),
        EditMenuItem{},
        MenuItem(ID_ADD, "&Add...\tIns", true),
        MenuItem(ID_REMOVE, "R&emove\tDel", IsEnabled(ID_REMOVE)),
        EditMenuItem{},
        MenuItem(ID_PROPERTIES, "Pr&operties\tCtrl+P", IsEnabled(ID_PROPERTIES)),
    };
}

void CPrimerFilesPage::ShowMenu(const wxPoint& at) {
    // A menu opened from the keyboard has no mouse position and arrives as wxDefaultPosition; it
    // then opens at (10, 10) inside the list. Other positions are screen coordinates and need
    // converting.
    const wxPoint where = at == wxDefaultPosition ? wxPoint(10, 10) : m_list->ScreenToClient(at);
    if (const int chosen = ChooseFromCommandMenu(*m_list, MenuItems(), where)) RunCommand(chosen);
}

// Maps a key to a command id, with 0 for no match. Unmatched keys are skipped so the list can
// still use them for moving about. A matched key is consumed even if RunCommand finds the command
// disabled.
void CPrimerFilesPage::OnKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    int command = 0;
    if (!event.HasAnyModifiers()) {
        if (key == WXK_INSERT) command = ID_ADD;
        else if (key == WXK_DELETE) command = ID_REMOVE;
    } else if (event.GetModifiers() == wxMOD_CONTROL) {
        // Key-down events report letters in upper case, so 'A' matches without Shift. Ctrl+Shift+Z
        // does not get here, because the modifiers must be exactly Ctrl.
        switch (key) {
        case 'A': command = ID_SELECT_ALL; break;
        case 'C': command = ID_COPY; break;
        case 'P': command = ID_PROPERTIES; break;
        case 'U': command = ID_DESELECT_ALL; break;
        case 'V': command = ID_PASTE; break;
        case 'X': command = ID_CUT; break;
        case 'Y': command = ID_REDO; break;
        case 'Z': command = ID_UNDO; break;
        default: break;
        }
    }
    if (!command) {
        event.Skip();
        return;
    }
    RunCommand(command);
}

bool CPrimerFilesPage::OnValidatePage(wxWindow** field) {
    m_list->PullSelection();
    const bool ok = m_model->CheckLeave();
    // The rows are pushed whether or not the check passed, so the window shows the model as
    // CheckLeave left it.
    m_list->PushRows();
    m_list->Refresh();
    if (ok) return true;
    // Tells the caller which control to go to; field may be null when it does not care.
    if (field) *field = m_list;
    return false;
}
