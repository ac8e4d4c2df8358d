/*
 * Edits a list of languages, either the project's or the default one for new projects, and offers
 * a dialog for adding to it. One panel serves both pages: each page hands it the list to edit and
 * a callback that asks for a new language. Button clicks, keys and menu picks meet in RunCommand,
 * which pulls the window's selection into the model, runs the command there and pushes the rows
 * back. The panel's buttons follow the model's state. A page sets up the columns, opens the model,
 * pushes the rows and updates the buttons, in that order.
 */
#include "settings/ui/LanguagePages.h"

#include "controls/ui/ImageButton.h"
#include "controls/ui/ListContextMenu.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/ReportListCtrl.h"
#include "controls/ui/UiHelpers.h"
#include "document/DesignDoc.h"
#include "document/LanguagesSheetRun.h"
#include "platform/Services.h"
#include "settings/LanguageChoice.h"
#include "settings/ui/ProjectDialogs.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace pf = qv::platform;

namespace {

constexpr const char* kMoreLanguagesPage = "https://www.quorvane.example/languages/";

// The report list of a language list, reporting each change to the panel.
class CLanguageListModelWithHook : public CLanguageListModel {
public:
    using CLanguageListModel::CLanguageListModel;
    std::function<void()> onChanged;
    // The hook is empty until the panel sets it after construction, so a change reported before
    // then passes unheard.
    void OnListChanged() override {
        if (onChanged) onChanged();
    }
};

// The size is in dialog units, which follow the parent's font, so the button grows with its text.
// The parent window owns the button, hence the plain pointer.
CImageButton* ListButton(wxWindow* parent, int id, const char* label, int icon, const char* tip) {
    auto* button = new CImageButton(parent, id, label);
    button->SetIcon(icon);
    button->SetToolTip(tip);
    button->SetMinSize(parent->ConvertDialogToPixels(wxSize(60, 14)));
    return button;
}

} // namespace

// ---------------------------------------------------------------- add dialog

CAddLanguageDialog::CAddLanguageDialog(wxWindow* parent, const std::vector<std::unique_ptr<CKLNLanguageMap>>& map,
                                       const CKLNLanguageMapPtrList& project, bool showAll)
    : CQVDialog(parent, IDD, "Add New Language", true), m_map(map), m_project(project), m_showAll(showAll) {
    m_helpTopic = "ADD_NEW_LANGUAGE";
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, "&Available languages:"), 0, wxLEFT | wxRIGHT | wxTOP, 7);
    m_list = new wxListBox(this, IDC_LIST, wxDefaultPosition, ConvertDialogToPixels(wxSize(160, 120)));
    top->Add(m_list, 1, wxEXPAND | wxALL, 7);
    top->Add(new wxStaticText(this, IDC_NOTE, "* - Denotes languages that have language files installed."), 0,
             wxEXPAND | wxLEFT | wxRIGHT, 7);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_HELP, "&Help"), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 7);
    SetSizerAndFit(top);
    // This handler does not skip the event, so the default closing on OK does not run and the
    // dialog closes only when TryOk accepts the choice.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowDialogHelp(); }, IDC_HELP);
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
        // A double click counts as OK, but with no row selected it is ignored rather than passed
        // on to the check.
        if (m_list->GetSelection() != wxNOT_FOUND) TryOk();
    });
}

CAddLanguageDialog::~CAddLanguageDialog() = default;

void CAddLanguageDialog::OnInitDialog() {
    // Rows and entries share their indexes: TryOk finds the entry by the row number. Sorting the
    // list box or leaving out a row without doing the same to m_entries would return the wrong
    // language.
    m_entries = BuildAddLanguageEntries(m_map, m_project, m_showAll);
    for (const AddLanguageEntry& entry : m_entries) m_list->Append(ToWx(entry.text));
    const wxIcon icon = LoadUiIcon(198);
    if (icon.IsOk()) SetIcon(icon);
}

// A missing selection goes to the check as null, so the check decides about that case too. Chosen
// is set only after acceptance; a refusal leaves it as it was and the dialog open.
bool CAddLanguageDialog::TryOk() {
    const int index = m_list->GetSelection();
    const CKLNLanguageMap* selected =
        index == wxNOT_FOUND ? nullptr : m_entries[static_cast<size_t>(index)].entry;
    if (!CheckAddLanguageChoice(selected).Accepted()) return false;
    Chosen = selected;
    EndQVDialog(*this, wxID_OK);
    return true;
}

// ---------------------------------------------------------------- the shared panel

CLanguageListPanel::CLanguageListPanel(wxWindow* page, int listId, CLanguageListModel::Kind kind,
                                       CKLNLanguageMapPtrList& languages)
    : m_page(page) {
    auto model = std::make_unique<CLanguageListModelWithHook>(kind, languages);
    model->onChanged = [this] { UpdateButtons(); };
    // The pointer must be taken before the model moves into the list control, because the
    // unique_ptr is empty after that.
    m_model = model.get();
    // Child windows are tabbed through in the order of their creation, so the list comes before
    // its buttons.
    m_list = new CReportListCtrl(page, listId, std::move(model), wxDefaultPosition,
                                 page->ConvertDialogToPixels(wxSize(220, 100)));
    m_add = ListButton(page, IDC_ADD, "&Add", 554, "Add support for a new language");
    m_remove = ListButton(page, IDC_REMOVE, "&Remove", 547, "Remove selected language");
    m_setDefault = ListButton(page, IDC_SET_DEFAULT, "&Set Default", 652, "Make selected language the default language");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (CImageButton* b : {m_add, m_remove, m_setDefault}) row->Add(b, 0, wxRIGHT, 4);
    // The row is not placed here. The page adds it to its own layout through ButtonRow, and that
    // sizer then owns it.
    m_buttons = row;
    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_ADD); });
    m_remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_REMOVE); });
    m_setDefault->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand(ID_SET_DEFAULT); });
    // After the change is whole (a push of the rows sends these too).
    for (auto type : {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED})
        m_list->Bind(type, [this](wxListEvent& e) {
            // CallAfter waits until the present event has been handled. Moving the selection from
            // row 2 to row 3 sends a deselect and a select, and the deferred calls then read the
            // finished selection instead of a moment with no row selected.
            m_list->CallAfter([this] {
                m_list->PullSelection();
                UpdateButtons();
            });
            e.Skip();
        });
    // Key events do not travel up to parent windows in wxWidgets, so the handler has to sit on the
    // window that holds the rows. Context menu events do travel up, and for them the list itself
    // is enough.
    m_list->GetRowsWindow()->Bind(wxEVT_KEY_DOWN, &CLanguageListPanel::OnKey, this);
    m_list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) { ShowMenu(e.GetPosition()); });
}

// Answers from the model, whose selection can lag behind the window's. RunCommand and ShowMenu
// therefore pull the selection before they ask. An unknown id counts as disabled.
bool CLanguageListPanel::IsEnabled(int command) const {
    CLanguageListModel& m = *m_model;
    switch (command) {
    case ID_ADD: return true;
    case ID_REMOVE: return m.CanRemove();
    case ID_SET_DEFAULT: return m.CanSetDefault();
    case ID_UNDO: return m.CanUndo();
    case ID_REDO: return m.CanRedo();
    case ID_SELECT_ALL: return m.CanSelectAll();
    case ID_DESELECT_ALL: return m.CanDeselectAll();
    default: return false;
    }
}

bool CLanguageListPanel::RunCommand(int command) {
    m_list->PullSelection();
    // Only Set Default goes on while disabled: Ctrl+D then still reaches the model's SetDefault,
    // whereas Delete with nothing removable ends here and leaves the rows and the focus alone.
    if (!IsEnabled(command) && command != ID_SET_DEFAULT) return false;
    // Add, Select All and Deselect All leave this true whatever came of them, so a cancelled Add
    // also returns true. The other commands report what the model answered.
    bool done = true;
    switch (command) {
    case ID_ADD: Add(); break;
    case ID_REMOVE: done = m_model->RemoveSelected() > 0; break;
    // The project list's refusal of a language without messages is the model's.
    case ID_SET_DEFAULT: done = m_model->SetDefault(); break;
    case ID_UNDO: done = m_model->UndoStep(); break;
    case ID_REDO: done = m_model->RedoStep(); break;
    case ID_SELECT_ALL: m_model->SelectAll(); break;
    case ID_DESELECT_ALL: m_model->DeselectAll(); break;
    default: return false;
    }
    // The rows are pushed even when the model refused, so window and model agree after each
    // command that gets this far.
    m_list->PushRows();
    m_list->Refresh();
    // A clicked button takes the focus; giving it back to the list lets Ctrl+Z or Delete work
    // straight away. The two selection commands have no button, so they leave the focus where it
    // is.
    if (command != ID_SELECT_ALL && command != ID_DESELECT_ALL) m_list->SetFocus();
    UpdateButtons();
    return done;
}

void CLanguageListPanel::Add() {
    // A callback that was never set is treated like a cancelled dialog.
    const CKLNLanguageMap* chosen = ChooseLanguage ? ChooseLanguage() : nullptr;
    if (!chosen) return;
    if (m_model->AddLanguage(*chosen)) {
        // RunCommand pushes the rows again later, but the new row must already be in the window
        // before EnsureVisible can scroll to it.
        m_list->PushRows();
        // With five rows this is 4; with none it is -1, which the test below keeps from the list.
        const int last = m_model->Rows().GetCount() - 1;
        if (last >= 0) m_list->EnsureVisible(last);
    }
}

// Add has no line here because IsEnabled allows it in every state.
void CLanguageListPanel::UpdateButtons() {
    m_remove->Enable(m_model->CanRemove());
    m_setDefault->Enable(m_model->CanSetDefault());
}

std::vector<EditMenuItem> CLanguageListPanel::MenuItems() const {
    // Set Default asks the model a separate question for the menu, so the menu item and the button
    // can differ in state. The key names after the tabs are only text: OnKey does the work, and
    // the two must be changed together.
    const bool menuDefault = m_model->CanSetDefaultFromMenu();
    return {
        MenuItem(ID_ADD, "&Add...\tIns", true),
        MenuItem(ID_REMOVE, "R&emove\tDel", IsEnabled(ID_REMOVE)),
        MenuItem(ID_SET_DEFAULT, "Se&t Default\tCtrl+D", menuDefault),
        EditMenuItem{},
        MenuItem(ID_UNDO, "&Undo\tCtrl+Z", IsEnabled(ID_UNDO)),
        MenuItem(ID_REDO, "&Redo\tCtrl+Y", IsEnabled(ID_REDO)),
        EditMenuItem{},
        MenuItem(ID_SELECT_ALL, "&Select All\tCtrl+A", IsEnabled(ID_SELECT_ALL)),
        MenuItem(ID_DESELECT_ALL, "&Deselect All\tCtrl+U", IsEnabled(ID_DESELECT_ALL)),
    };
}

void CLanguageListPanel::ShowMenu(const wxPoint& at) {
    m_list->PullSelection();
    // The keyboard opens a context menu without a mouse position, which arrives as
    // wxDefaultPosition; the menu then appears near the list's corner. A real position is in
    // screen coordinates and has to be converted.
    wxPoint where = at == wxDefaultPosition ? wxPoint(10, 10) : m_list->ScreenToClient(at);
    if (!m_list->GetClientRect().Contains(where)) return;
    // Zero means that nothing was picked, so no command may have the id 0.
    if (const int chosen = ChooseFromCommandMenu(*m_list, MenuItems(), where)) RunCommand(chosen);
}

void CLanguageListPanel::OnKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // The comparison is exact: Ctrl+Shift+Z is not Undo. Letters arrive as capitals in a key down
    // event, with or without Shift.
    const bool ctrl = event.GetModifiers() == wxMOD_CONTROL;
    int command = 0;
    if (!event.HasAnyModifiers() && key == WXK_INSERT) command = ID_ADD;
    else if (!event.HasAnyModifiers() && key == WXK_DELETE) command = ID_REMOVE;
    else if (ctrl && key == 'D') command = ID_SET_DEFAULT;
    else if (ctrl && key == 'Z') command = ID_UNDO;
    else if (ctrl && key == 'Y') command = ID_REDO;
    else if (ctrl && key == 'A') command = ID_SELECT_ALL;
    else if (ctrl && key == 'U') command = ID_DESELECT_ALL;
    if (!command) {
        // Keys without a command must go on to the list, or the arrows and paging would stop
        // working. A key that has a command ends here even if RunCommand refuses it.
        event.Skip();
        return;
    }
    RunCommand(command);
}

// ---------------------------------------------------------------- project page

CLanguageManager::CLanguageManager(wxWindow* parent, CDesignDoc& doc)
    : CQVPage(parent, IDD, "LANGUAGES"), m_doc(doc) {
    SetName("Settings");
    m_panel = std::make_unique<CLanguageListPanel>(this, IDC_LIST, CLanguageListModel::Kind::Project,
                                                   doc.ProjectLanguages);
    m_panel->ChooseLanguage = [this]() -> const CKLNLanguageMap* {
        CAddLanguageDialog dlg(this, m_doc.LanguageMap.Entries, m_doc.ProjectLanguages, false);
        // The dialog is gone when the pointer is used. That works because the pointer refers to an
        // entry of the document's map, not to the dialog's own entries.
        return dlg.ShowModal() == wxID_OK ? dlg.Chosen : nullptr;
    };
    // The panel does not know the document, so the page passes on the model's report of a change.
    m_panel->Model().OnProjectModified = [this] { m_doc.SetModifiedFlag(true); };
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_panel->GetList(), 1, wxEXPAND | wxALL, 7);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_panel->ButtonRow(), 0);
    row->AddStretchSpacer();
    auto* more = ListButton(this, IDC_MORE, "&More Languages", 675, "Get more language modules on the Web");
    // Replaces the 60 units set by ListButton, since this label is longer.
    more->SetMinSize(ConvertDialogToPixels(wxSize(80, 14)));
    row->Add(more, 0);
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 7);
    SetSizer(top);
    more->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoreLanguages(); });
    BindHelp(this, [this] { ShowPageHelp(); });
    // The window's columns first: the model's opening would set up its own.
    m_panel->GetList()->InitColumns();
    // Rows and button states both come from the model, so they wait until it is open.
    m_panel->Model().Open();
    m_panel->GetList()->PushRows();
    m_panel->UpdateButtons();
}

CLanguageManager::~CLanguageManager() = default;

bool CLanguageManager::OnValidatePage(wxWindow** field) {
    // The check must see the selection as the window has it now. No data is copied here, as the
    // edits are already in the document's list.
    m_panel->GetList()->PullSelection();
    if (m_panel->Model().CheckLeave()) return true;
    // The list is handed back as the control concerned; a caller with no use for it may pass null.
    if (field) *field = m_panel->GetList();
    return false;
}

void CLanguageManager::MoreLanguages() {
    const uint32_t result = pf::GetServices().ShellOpen(kMoreLanguagesPage, "open");
    // As with the Windows ShellExecute call, a value above 32 means success. A result of 2 would
    // be shown as error 2.
    if (result > 32) return;
    pf::ShowPrompt("Failed to open the Quorvane Languages download\npage on the Web.  Error # " +
                       std::to_string(result),
                   "Error Opening Web Page", pf::PromptButtons::Ok, pf::PromptIcon::Warning);
}

// ---------------------------------------------------------------- preferences page

CPreferencesLanguagesPage::CPreferencesLanguagesPage(wxWindow* parent, PreferencesPageValues& values)
    : CPreferencesPage(parent, 1409, "Languages", "PREFERENCES_LANGUAGES", values) {
    m_panel = std::make_unique<CLanguageListPanel>(this, IDC_LIST, CLanguageListModel::Kind::Preferences,
                                                   values.Languages);
    m_panel->ChooseLanguage = [this]() -> const CKLNLanguageMap* {
        // The document only supplies the map of languages to choose from; those already taken come
        // from the preferences. Without a document there is no map, and Add ends as if cancelled.
        CDesignDoc* doc = GetDesignDoc();
        if (!doc) return nullptr;
        CAddLanguageDialog dlg(this, doc->LanguageMap.Entries, m_values.Languages, true);
        return dlg.ShowModal() == wxID_OK ? dlg.Chosen : nullptr;
    };
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, "Default &Languages to add to new projects:"), 0,
             wxLEFT | wxRIGHT | wxTOP, 7);
    top->Add(m_panel->GetList(), 1, wxEXPAND | wxALL, 7);
    top->Add(m_panel->ButtonRow(), 0, wxLEFT | wxRIGHT | wxBOTTOM, 7);
    SetSizer(top);
    // The framework's Help command has its own topic here.
    Bind(wxEVT_HELP, [](wxHelpEvent&) { ShowHelpTopic("LANGUAGEPREFS"); });
}

CPreferencesLanguagesPage::~CPreferencesLanguagesPage() = default;

// The constructor only builds the controls; the list gets its columns and rows here.
void CPreferencesLanguagesPage::LoadPage() {
    // The window's columns first: the model's opening would set up its own.
    m_panel->GetList()->InitColumns();
    m_panel->Model().Open();
    m_panel->GetList()->PushRows();
    m_panel->UpdateButtons();
}

CPreferencesPage* MakePreferencesLanguagesPage(wxWindow* parent, PreferencesPageValues& values) {
    return new CPreferencesLanguagesPage(parent, values);
}

// ---------------------------------------------------------------- the sheet

bool RunLanguagesSheet(wxWindow* frame, CDesignDoc& doc) {
    // Made before the page exists, because the page's edits go straight into the document and
    // Cancel has to take them back.
    CLanguagesSheetRun run(doc);
    CQXResizePropSheet sheet("Languages", frame);
    sheet.m_nTabBitmap = 661;
    sheet.m_crMask = 0xC0C0C0;
    sheet.AddSheetPage(new CLanguageManager(sheet.GetBookCtrl(), doc), "Settings");
    sheet.LayoutSheet(false);
    // Any other way of closing the sheet, such as Escape, also counts as Cancel.
    if (sheet.ShowModal() != wxID_OK) {
        run.Cancel();
        return false;
    }
    run.Ok();
    return true;
}
