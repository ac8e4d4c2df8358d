/*
 * Gives text fields a context menu, edit commands and an undo record. A right click or the menu
 * key leads to GetMenuState, whose result decides the menu's items; TrackPopup shows it and hands
 * the chosen command to RunCommand. Before the text is changed by a command or a key, the current
 * text and selection go to m_undo, and Undo later puts such a record back. CContextMenuEdit adds
 * this to the auto-complete edit, along with insert dialogs and spell checking, while CGLX50Edit
 * is a smaller variant bound straight to a wxTextCtrl. Both drop their control pointer when the
 * control is destroyed.
 */
#include "controls/ui/ContextMenuEdit.h"

#include "controls/ui/DialogServices.h"
#include "controls/ui/SpellCheckDialog.h"
#include "controls/ui/UiApplication.h"
#include "controls/ui/UiHelpers.h"
#include "platform/Services.h"
#include "document/DesignDoc.h"
#include "document/SpellPreferencesStore.h"
#include "screens/ControlTypes.h"

#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

namespace pf = qv::platform;

namespace {

// Items with a popup recurse, so menus may nest to any depth. Command ids are turned into wx item
// ids here and turned back by CommandOfItemId in TrackPopup; the two must stay inverse.
void AppendItems(wxMenu& menu, const std::vector<EditMenuItem>& items) {
    for (const EditMenuItem& item : items) {
        if (item.IsSeparator()) {
            menu.AppendSeparator();
        } else if (!item.popup.empty()) {
            // The parent menu takes ownership of the submenu once it is appended.
            auto* sub = new wxMenu;
            AppendItems(*sub, item.popup);
            menu.AppendSubMenu(sub, ToWx(item.text));
        } else {
            menu.Append(ItemIdOfCommand(item.id), ToWx(item.text));
            menu.Enable(ItemIdOfCommand(item.id), item.enabled);
        }
    }
}

// Another program may hold the clipboard open; it then counts as having no text.
bool ClipboardHasText() {
    wxClipboardLocker lock;
    if (!lock) return false;
    return (wxTheClipboard->IsSupported(wxDF_TEXT) || wxTheClipboard->IsSupported(wxDF_UNICODETEXT));
}

// Null when there is no application object; the insert commands then do nothing.
IDialogServices* Dialogs() {
    CUiApplication* app = CUiApplication::Get();
    return app ? &app->GetDialogServices() : nullptr;
}

// The text of a text entry, with CR LF for a multi-line control.
std::string EntryText(wxWindow* control, wxTextEntry* entry) {
    if (auto* text = dynamic_cast<wxTextCtrl*>(control); text && text->IsMultiLine()) return GetControlText(text);
    return FromWx(entry->GetValue());
}

// The single-line branch uses SetValue, which sends a text event, unlike the ChangeValue in Undo.
void SetEntryText(wxWindow* control, wxTextEntry* entry, const std::string& value) {
    if (auto* text = dynamic_cast<wxTextCtrl*>(control); text && text->IsMultiLine()) SetControlText(text, value);
    else entry->SetValue(ToWx(value));
}

} // namespace

// Without an open document the list is empty.
std::vector<std::string> DocumentVariableNames() {
    std::vector<std::string> names;
    if (CDesignDoc* doc = GetDesignDoc()) doc->GetAllVariableNames(names);
    return names;
}

std::unique_ptr<wxMenu> MakeWxMenu(const std::vector<EditMenuItem>& items) {
    auto menu = std::make_unique<wxMenu>();
    AppendItems(*menu, items);
    return menu;
}

// ---------------------------------------------------------------- context-menu edit

CContextMenuEdit::CContextMenuEdit() = default;

CContextMenuEdit::~CContextMenuEdit() {
    // The owner's members go before its child windows: store now when the
    // control still stands.
    if (m_spell && m_bound) m_spell->StoreAll();
    // m_bound is null when the control was destroyed first, and there is nothing left to unbind.
    if (m_bound) {
        m_bound->Unbind(wxEVT_CONTEXT_MENU, &CContextMenuEdit::OnContextMenu, this);
        m_bound->Unbind(wxEVT_RIGHT_DOWN, &CContextMenuEdit::OnRightDown, this);
        m_bound->Unbind(wxEVT_CHAR, &CContextMenuEdit::OnChar, this);
        m_bound->Unbind(wxEVT_DESTROY, &CContextMenuEdit::OnDestroyControl, this);
    }
}

// The first call builds the spell-check state, so m_bSpellChecking, m_store and m_factory have an
// effect only when set before it. Later calls only move the edit to another control.
void CContextMenuEdit::Attach(wxWindow* control) {
    if (!m_attached) {
        m_attached = true;
        if (m_bSpellChecking) {
            // A store set from outside is used as it is; otherwise one is made and kept in
            // m_ownStore, because m_store is only a plain pointer.
            if (!m_store) {
                m_ownStore = MakeSpellSettingsStore();
                m_store = m_ownStore.get();
            }
            m_spell = std::make_unique<CSpellCheckState>(*m_store, m_factory);
            m_spell->AttachSpellChecker();
            // AttachSpellChecker may change the setting, and GetMenuState reads this member, so
            // the outcome is copied back.
            m_bSpellChecking = m_spell->spellChecking;
        }
    }
    CAutoCompleteEdit::Attach(control);
    // Init attaches the same control again. Binding twice would run each handler twice for events
    // that are skipped, and record each typed key twice.
    if (GetKind() == kNone || m_bound == control) return;
    m_bound = control;
    control->Bind(wxEVT_CONTEXT_MENU, &CContextMenuEdit::OnContextMenu, this);
    control->Bind(wxEVT_RIGHT_DOWN, &CContextMenuEdit::OnRightDown, this);
    control->Bind(wxEVT_CHAR, &CContextMenuEdit::OnChar, this);
    control->Bind(wxEVT_DESTROY, &CContextMenuEdit::OnDestroyControl, this);
}

void CContextMenuEdit::AddCompletionStrings(const std::vector<std::string>& strings) {
    for (const std::string& s : strings) AddString(s);
}

// With no text control the answer is true, so callers treat the field as one that can't be edited.
bool CContextMenuEdit::IsReadOnly() const {
    wxTextEntry* entry = GetTextEntry();
    return !entry || !entry->IsEditable();
}

EditMenuState CContextMenuEdit::GetMenuState() const {
    EditMenuState s;
    wxTextEntry* entry = GetTextEntry();
    if (!entry) return s;
    s.readOnly = IsReadOnly();
    s.canUndo = m_undo.CanUndo();
    s.clipboardHasText = ClipboardHasText();
    long from = 0, to = 0;
    entry->GetSelection(&from, &to);
    s.selStart = from;
    s.selEnd = to;
    s.length = entry->GetLastPosition();
    // Spelling is offered only if it is switched on, its state was built, and a binding exists and
    // reports itself available.
    s.spellChecking = m_bSpellChecking != 0 && m_spell && m_spell->binding && m_spell->binding->IsAvailable();
    s.variable = m_bVariable != 0;
    s.filePath = m_bFilePath != 0;
    s.folderPath = m_bFolderPath != 0;
    s.fileReference = m_bFileReference != 0;
    return s;
}

std::unique_ptr<wxMenu> CContextMenuEdit::BuildContextMenu() { return MakeWxMenu(BuildEditContextMenu(GetMenuState())); }

// The menu call returns after the menu has closed, so the command runs with no menu open. A menu
// dismissed without a choice gives wxID_NONE and runs nothing.
void CContextMenuEdit::TrackPopup(wxMenu& menu, const wxPoint& at) {
    if (wxWindow* control = GetControl()) {
        const int id = control->GetPopupMenuSelectionFromUser(menu, at);
        if (id != wxID_NONE) RunCommand(CommandOfItemId(id));
    }
}

void CContextMenuEdit::OnContextMenu(wxContextMenuEvent& e) {
    wxWindow* control = GetControl();
    if (!control) return;
    wxPoint at = e.GetPosition();
    // A menu opened from the keyboard has no mouse position; it then appears at the control's
    // lower left corner.
    at = at == wxDefaultPosition ? wxPoint(0, control->GetSize().GetHeight()) : control->ScreenToClient(at);
    // The completion list is closed first so that it does not stay open beside the menu.
    HidePopup();
    std::unique_ptr<wxMenu> menu = BuildContextMenu();
    TrackPopup(*menu, at);
}

// A right click into a field without focus selects its whole text, so the menu's commands act on
// all of it. A field that has the focus keeps its selection.
void CContextMenuEdit::OnRightDown(wxMouseEvent& e) {
    wxWindow* control = GetControl();
    if (control && wxWindow::FindFocus() != control) {
        control->SetFocus();
        SelectAllText();
    }
    e.Skip();
}

// Runs before the control enters the character, so NoteChange still sees the old text. Skip is
// called up front because every path must let the key through.
void CContextMenuEdit::OnChar(wxKeyEvent& e) {
    e.Skip();
    if (e.HasAnyModifiers() && !e.ShiftDown()) return;
    const int code = e.GetKeyCode();
    // The letter 'a' (97) and Backspace count as typing. Left arrow lies above WXK_START and has
    // no Unicode value, so it ends the typing run.
    if (code == WXK_BACK || code == WXK_DELETE || (code >= 32 && code != WXK_DELETE && code < WXK_START) ||
        e.GetUnicodeKey() >= 128)
        NoteChange(CEditUndoRecord::Change::Typing);
    else
        m_undo.EndTypingRun();
}

void CContextMenuEdit::OnDestroyControl(wxWindowDestroyEvent& e) {
    e.Skip();
    // Destroy events of child windows travel up to their parents, so the event may be about
    // another window.
    if (e.GetWindow() != m_bound) return;
    // The settings are stored before m_bound is cleared; the destructor sees the null pointer and
    // does not store again.
    if (m_spell) m_spell->StoreAll();
    m_bound = nullptr;
}

// The hook sees keys before the control does. A shortcut that maps to a command is consumed here;
// other keys go on to the auto-complete handling.
void CContextMenuEdit::OnCharHook(wxKeyEvent& e) {
    const int code = e.GetKeyCode();
    if (e.ControlDown() && code >= 'A' && code <= 'Z') {
        const int cmd = EditShortcutCommand(static_cast<char>(code), GetMenuState(), IsInPlaceGrid(), e.AltDown());
        if (cmd) {
            RunCommand(cmd);
            return;
        }
        // With no command returned, the control does the cut or paste itself, and only the undo
        // record is made here.
        if (code == 'X') NoteChange(CEditUndoRecord::Change::Cut);
        if (code == 'V') NoteChange(CEditUndoRecord::Change::Paste);
    } else if (code == WXK_LEFT || code == WXK_RIGHT || code == WXK_HOME || code == WXK_END) {
        m_undo.EndTypingRun();
    }
    CAutoCompleteEdit::OnCharHook(e);
}

// Must be called before the text changes: it records the text and selection as they stand.
void CContextMenuEdit::NoteChange(CEditUndoRecord::Change kind) {
    wxTextEntry* entry = GetTextEntry();
    if (!entry) return;
    long from = 0, to = 0;
    entry->GetSelection(&from, &to);
    m_undo.BeforeChange(kind, FromWx(entry->GetValue()), from, to);
}

void CContextMenuEdit::SelectAllText() {
    if (wxTextEntry* entry = GetTextEntry()) {
        entry->SelectAll();
        // Only a multi-line field is scrolled to the end: a single-line
        // field's "show position" moves its caret there and drops the
        // selection, and it shows the selection's end by itself.
        if (auto* text = dynamic_cast<wxTextCtrl*>(GetControl()); text && text->IsMultiLine())
            text->ShowPosition(text->GetLastPosition());
    }
    m_undo.EndTypingRun();
}

void CContextMenuEdit::Undo() {
    wxTextEntry* entry = GetTextEntry();
    if (!entry) return;
    std::string text = FromWx(entry->GetValue());
    long from = 0, to = 0;
    entry->GetSelection(&from, &to);
    // The undo record works with 64-bit positions, while long has only 32 bits on Windows, hence
    // the copies.
    int64_t start = from, end = to;
    if (!m_undo.Undo(text, start, end)) return;
    // ChangeValue sends no text event, so an undo does not start the auto-complete. The selection
    // is set afterwards because replacing the text resets it.
    entry->ChangeValue(ToWx(text));
    entry->SetSelection(static_cast<long>(start), static_cast<long>(end));
}

void CContextMenuEdit::ReplaceSelection(const std::string& text) {
    wxTextEntry* entry = GetTextEntry();
    if (!entry) return;
    NoteChange(CEditUndoRecord::Change::Insert);
    long from = 0, to = 0;
    entry->GetSelection(&from, &to);
    entry->Replace(from, to, ToWx(text));
    // Positions count characters, not UTF-8 bytes, so the length is taken after conversion. Five
    // characters inserted at 3 put the caret at 8.
    const long caret = from + static_cast<long>(ToWx(text).length());
    entry->SetSelection(caret, caret);
}

// True means that the id is a known command, even if it had nothing to do; false means an unknown
// id or no control.
bool CContextMenuEdit::RunCommand(int id) {
    wxTextEntry* entry = GetTextEntry();
    if (!entry) return false;
    switch (id) {
    case kEditUndo: Undo(); return true;
    case kEditCut:
        NoteChange(CEditUndoRecord::Change::Cut);
        entry->Cut();
        return true;
    case kEditCopy: entry->Copy(); return true;
    case kEditPaste:
        NoteChange(CEditUndoRecord::Change::Paste);
        entry->Paste();
        return true;
    case kEditDelete:
        // Read-only stops the user's typing but not changes made by code, so RemoveSelection needs
        // this test.
        if (IsReadOnly()) return true;
        NoteChange(CEditUndoRecord::Change::Delete);
        entry->RemoveSelection();
        return true;
    case kEditSelectAll: SelectAllText(); return true;
    case kEditInsertVariable: InsertVariable(); return true;
    case kEditInsertFilePath: InsertFilePath(); return true;
    case kEditInsertFolderPath: InsertFolderPath(); return true;
    case kEditInsertFileReference: InsertFileReference(); return true;
    case kEditCheckSpelling: CheckSpelling(); return true;
    default: return false;
    }
}

void CContextMenuEdit::InsertVariable() {
    IDialogServices* dialogs = Dialogs();
    if (!dialogs) return;
    // The names are fetched on first use and kept, so variables added later do not appear. An
    // empty result is fetched again the next time.
    if (m_variableNames.empty()) m_variableNames = m_variableSource ? m_variableSource() : DocumentVariableNames();
    std::string value;
    const bool ok = dialogs->InsertValue(GetControl(), "Insert Variable", m_variableNames, value);
    // Runs after a cancelled dialog too, before the result is looked at.
    AfterInsertDialog();
    if (ok) ReplaceSelection(value);
}

void CContextMenuEdit::InsertFilePath() {
    pf::PickerRequest r;
    r.kind = pf::PickerKind::Open;
    r.filter = "All Files (*.*)|*.*||";
    r.initialName = "*.*";
    r.initialFolder = GetLastBrowseFolder();
    r.mustExist = true;
    const std::string path = InsertPickedPath(r);
    // An empty path means the picker was cancelled, and the remembered folder stays as it was.
    if (!path.empty()) RememberBrowseFolderOfFile(path, m_grid);
}

void CContextMenuEdit::InsertFolderPath() {
    pf::PickerRequest r;
    r.kind = pf::PickerKind::Folder;
    r.title = "Select Folder";
    r.initialFolder = GetLastBrowseFolder();
    InsertPickedPath(r);
}

// Needs an attached control, which RunCommand has checked. The selection is read before the picker
// opens and restored after it, because losing and regaining the focus may change it and
// ReplaceSelection works on the current one. Returns the path as picked, even when an escaped form
// was inserted; empty when cancelled.
std::string CContextMenuEdit::InsertPickedPath(const pf::PickerRequest& request) {
    wxTextEntry* entry = GetTextEntry();
    long from = 0, to = 0;
    entry->GetSelection(&from, &to);
    const pf::PickerAnswer a = pf::GetServices().Pick(request);
    AfterInsertDialog();
    if (a.cancelled) return {};
    GetControl()->SetFocus();
    entry->SetSelection(from, to);
    ReplaceSelection(m_luaEscaping ? EscapeLuaString(a.path) : a.path);
    return a.path;
}

void CContextMenuEdit::InsertFileReference() {
    IDialogServices* dialogs = Dialogs();
    if (!dialogs) return;
    std::string reference;
    const bool ok = dialogs->InsertFileReference(GetControl(), reference);
    AfterInsertDialog();
    if (ok)
        ReplaceSelection(m_luaEscaping ? EscapeLuaString(reference) : reference);
}

// The corrector is set for this one run and cleared at the end, since the default one is made for
// this control and should not outlast it. The field is written, and an undo record made, only if
// the text really changed.
void CContextMenuEdit::CheckSpelling() {
    if (!m_spell || !m_spell->binding) return;
    wxWindow* control = GetControl();
    wxTextEntry* entry = GetTextEntry();
    m_spell->binding->SetCorrector(m_corrector ? m_corrector : MakeSpellCheckDialogCorrector(control));
    std::string text = EntryText(control, entry);
    const std::string before = text;
    if (m_spell->OnCheckSpelling(text) && text != before) {
        NoteChange(CEditUndoRecord::Change::Insert);
        SetEntryText(control, entry, text);
    }
    m_spell->binding->SetCorrector({});
}

// ---------------------------------------------------------------- plain edit

void CGLX50Edit::Attach(wxTextCtrl* control) {
    // Attaching the same control again is ignored, as it would bind each handler twice.
    if (!control || control == m_control) return;
    m_control = control;
    control->Bind(wxEVT_CONTEXT_MENU, &CGLX50Edit::OnContextMenu, this);
    control->Bind(wxEVT_RIGHT_DOWN, &CGLX50Edit::OnRightDown, this);
    control->Bind(wxEVT_KEY_DOWN, &CGLX50Edit::OnKeyDown, this);
    control->Bind(wxEVT_CHAR, &CGLX50Edit::OnChar, this);
    control->Bind(wxEVT_DESTROY, &CGLX50Edit::OnDestroyControl, this);
}

void CGLX50Edit::OnDestroyControl(wxWindowDestroyEvent& e) {
    e.Skip();
    if (e.GetWindow() == m_control) m_control = nullptr;
}

// Fields for spelling and inserting keep their defaults, because this edit has none of those
// commands.
EditMenuState CGLX50Edit::GetMenuState() const {
    EditMenuState s;
    if (!m_control) return s;
    s.readOnly = !m_control->IsEditable();
    s.canUndo = m_undo.CanUndo();
    s.clipboardHasText = ClipboardHasText();
    long from = 0, to = 0;
    m_control->GetSelection(&from, &to);
    s.selStart = from;
    s.selEnd = to;
    s.length = m_control->GetLastPosition();
    return s;
}

std::unique_ptr<wxMenu> CGLX50Edit::BuildContextMenu() { return MakeWxMenu(BuildGlx50EditMenu(GetMenuState())); }

void CGLX50Edit::TrackPopup(wxMenu& menu, const wxPoint& at) {
    if (!m_control) return;
    const int id = m_control->GetPopupMenuSelectionFromUser(menu, at);
    if (id != wxID_NONE) RunCommand(CommandOfItemId(id));
}

bool CGLX50Edit::RunCommand(int id) {
    if (!m_control) return false;
    // Takes the undo record, so it has to run before the text is touched in each case below.
    auto note = [this](CEditUndoRecord::Change kind) {
        long from = 0, to = 0;
        m_control->GetSelection(&from, &to);
        m_undo.BeforeChange(kind, FromWx(m_control->GetValue()), from, to);
    };
    switch (id) {
    case kGlxUndo: {
        std::string text = FromWx(m_control->GetValue());
        long from = 0, to = 0;
        m_control->GetSelection(&from, &to);
        int64_t start = from, end = to;
        // text, start and end go in as the current state and come back as the earlier one. False
        // leaves the control alone.
        if (m_undo.Undo(text, start, end)) {
            m_control->ChangeValue(ToWx(text));
            m_control->SetSelection(static_cast<long>(start), static_cast<long>(end));
        }
        return true;
    }
    case kGlxCut: note(CEditUndoRecord::Change::Cut); m_control->Cut(); return true;
    case kGlxCopy: m_control->Copy(); return true;
    case kGlxPaste: note(CEditUndoRecord::Change::Paste); m_control->Paste(); return true;
    case kGlxDelete:
        // Code can change a read-only control, so the test has to be made here.
        if (!m_control->IsEditable()) return true;
        note(CEditUndoRecord::Change::Delete);
        m_control->RemoveSelection();
        return true;
    case kGlxSelectAll:
        m_control->SelectAll();
        if (m_control->IsMultiLine()) m_control->ShowPosition(m_control->GetLastPosition());
        return true;
    case kGlxClearText:
        // Recorded as a deletion of the old text, so that Undo can bring it back.
        note(CEditUndoRecord::Change::Delete);
        m_control->ChangeValue("");
        return true;
    default: return false;
    }
}

void CGLX50Edit::OnContextMenu(wxContextMenuEvent& e) {
    if (!m_control) return;
    wxPoint at = e.GetPosition();
    at = at == wxDefaultPosition ? wxPoint(0, m_control->GetSize().GetHeight()) : m_control->ScreenToClient(at);
    std::unique_ptr<wxMenu> menu = BuildContextMenu();
    TrackPopup(*menu, at);
}

void CGLX50Edit::OnRightDown(wxMouseEvent& e) {
    if (m_control && wxWindow::FindFocus() != m_control) {
        m_control->SetFocus();
        m_control->SelectAll();
        if (m_control->IsMultiLine()) m_control->ShowPosition(m_control->GetLastPosition());
    }
    e.Skip();
}

// Key codes of letters are upper case in key-down events, so 'A' matches with or without Shift.
void CGLX50Edit::OnKeyDown(wxKeyEvent& e) {
    if (m_control && e.ControlDown() && e.GetKeyCode() == 'A') {
        m_control->SelectAll();
        if (m_control->IsMultiLine()) m_control->ShowPosition(m_control->GetLastPosition());
    }
    e.Skip();
}

// The record is taken before the control handles the key, which happens through Skip once this
// handler has returned. Keys that enter or delete no text, such as the arrows, end the typing run.
void CGLX50Edit::OnChar(wxKeyEvent& e) {
    e.Skip();
    if (!m_control || (e.HasAnyModifiers() && !e.ShiftDown())) return;
    const int code = e.GetKeyCode();
    if (code == WXK_BACK || code == WXK_DELETE || (code >= 32 && code < WXK_START) || e.GetUnicodeKey() >= 128) {
        long from = 0, to = 0;
        m_control->GetSelection(&from, &to);
        m_undo.BeforeChange(CEditUndoRecord::Change::Typing, FromWx(m_control->GetValue()), from, to);
    } else {
        m_undo.EndTypingRun();
    }
}
