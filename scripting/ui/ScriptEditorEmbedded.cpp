/*
 * Builds a panel that holds a Lua script editor with a variables line above it and quick help and
 * buttons below. The owner sets the public fields and then calls Create, which makes the controls
 * and afterwards hands settings, templates and text to the editor. Button clicks either go to the
 * editor model or open a popup menu whose command is then carried out. Others read the editor
 * through a shared EditorState, which outlives the panel if they keep it, so the methods ask it
 * whether the widget still exists before they use the editor.
 */
#include "scripting/ui/ScriptEditorEmbedded.h"

#include "controls/ui/ImageButton.h"
#include "controls/ui/UiHelpers.h"
#include "core/QXEvent.h"
#include "document/DesignDoc.h"
#include "scripting/CodeEditorPrefs.h"
#include "scripting/ScriptEditorDataFiles.h"
#include "scripting/ScriptEditorEmbeddedModel.h"
#include "scripting/ScriptEditorMenus.h"
#include "scripting/ui/QXCodeEditorWnd.h"
#include "scripting/ui/StcCodeEditorControl.h"
#include "scripting/ui/WxScriptEditorServices.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

namespace {

// The label shown in place of the variables line is as wide as the label
// beside the variables and this much more, whatever its text and however
// often it is set.
constexpr int kLabelWidening = 200;

} // namespace

// What the change list and the pages read of the editor; answers "gone"
// once the widget or the dialog is.
class CScriptEditorEmbedded::EditorState : public IScriptEditorState {
public:
    // Two signals tell that the editor is gone: Detach clears m_control when the panel is
    // destroyed, and the weak reference turns null when the widget is destroyed first.
    EditorState(CStcCodeEditorControl* control) : m_control(control), m_window(control->GetWindow()) {}
    void Detach() { m_control = nullptr; }
    bool IsAlive() const override { return m_control && m_window; }
    std::string GetWholeText() const override { return IsAlive() ? m_control->GetText() : std::string(); }
    void GetSelectionStart(int32_t& line, int32_t& column) const override {
        // The outputs are left as they were, so a caller must give them a value beforehand.
        if (!IsAlive()) return;
        const CodeEditorRange r = m_control->GetSelection();
        line = r.StartLine;
        column = r.StartColumn;
    }
    std::vector<int32_t> GetBookmarkLines() const override {
        return IsAlive() ? m_control->GetBookmarks() : std::vector<int32_t>();
    }

private:
    CStcCodeEditorControl* m_control;
    wxWeakRef<wxStyledTextCtrl> m_window;
};

CScriptEditorEmbedded::CScriptEditorEmbedded(CDesignDoc* document, IScriptEditorServices* services)
    : m_document(document ? document : GetDesignDoc()), m_services(services) {}

CScriptEditorEmbedded::~CScriptEditorEmbedded() {
    // Must come before the members are destroyed: a holder of the shared state could otherwise
    // reach a control that no longer exists.
    if (m_state) m_state->Detach();
    // The window goes: a Double-click Edit toggle made here persists.
    if (m_editorWnd) SavePreferences();
}

void CScriptEditorEmbedded::SavePreferences() {
    if (m_document) m_document->Preferences.Save();
}

// Whoever holds the state may keep it longer than the panel; IsAlive then turns false and the text
// and bookmarks read as empty.
std::weak_ptr<const IScriptEditorState> CScriptEditorEmbedded::GetEditorState() const { return m_state; }

std::shared_ptr<const IScriptEditorState> CScriptEditorEmbedded::GetEditorStateShared() const { return m_state; }

wxStyledTextCtrl* CScriptEditorEmbedded::GetEditorWindow() const {
    return m_editorWnd ? m_editorWnd->GetWindow() : nullptr;
}

// Fields such as ShowToolbar, ScriptText and Event are read in here, so they must be set before
// the call. Without a parent nothing is created and the result is false.
bool CScriptEditorEmbedded::Create(wxWindow* parent, int id) {
    if (!parent || !wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN))
        return false;
    BuildControls();
    InitDialog();
    return true;
}

void CScriptEditorEmbedded::BuildControls() {
    auto* sizer = m_body = new wxBoxSizer(wxVERTICAL);
    m_topRow = new wxBoxSizer(wxHORIZONTAL);
    m_variablesLabel = new wxStaticText(this, kIdEventVariablesLabel, "Event Variables:");
    m_variables = new wxTextCtrl(this, kIdEventVariables, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    m_topRow->Add(m_variablesLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_topRow->Add(m_variables, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(m_topRow, 0, wxEXPAND | wxBOTTOM, 4);

    m_editorWnd = std::make_unique<CQXCodeEditorWnd>(this, kIdScriptEditor, m_document, m_services);
    // The state takes its control and widget from m_editorWnd, which therefore has to exist
    // already.
    m_state = std::make_shared<EditorState>(&m_editorWnd->Control());
    wxStyledTextCtrl* stc = m_editorWnd->GetWindow();
    stc->SetMinSize(wxSize(100, 60));
    sizer->Add(stc, 1, wxEXPAND);

    auto* helpRow = new wxBoxSizer(wxHORIZONTAL);
    m_quickHelpLabel = new wxStaticText(this, kIdQuickHelpLabel, "Quick Help:");
    m_quickHelp = new wxTextCtrl(this, kIdQuickHelp, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    helpRow->Add(m_quickHelpLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    helpRow->Add(m_quickHelp, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    std::vector<wxWindow*> buttons;
    for (const EmbeddedEditorButton& b : EmbeddedEditorButtons()) {
        auto* button = new CImageButton(this, b.Id, b.Caption);
        button->SetIcon(LoadUiIcon(b.Icon));
        button->SetTooltipText(b.Tooltip);
        if (b.IconOnly) button->SetLabel(wxString());
        button->SizeToContent();
        wxSize best = button->GetBestSize();
        // The height is raised to at least 24 before the width is worked out from it. An icon
        // button 24 high becomes 26 wide and one 30 high becomes 30 wide, while a caption 60
        // pixels wide asks for at least 104.
        best.y = std::max(best.y, 24);
        if (b.IconOnly) best.x = std::max(best.y, 26);
        else best.x = std::max(best.x, GetTextExtent(wxControl::RemoveMnemonics(b.Caption)).x + 44);
        button->SetMinSize(best);
        buttons.push_back(button);
        if (b.Id == kIdActionHelpButton) helpRow->Add(button, 0, wxALIGN_CENTER_VERTICAL);
        else buttonRow->Add(button, 0, wxRIGHT, 4);
        // The id is copied into the handler, which runs long after the loop variable is gone.
        Bind(wxEVT_BUTTON, [this, id = b.Id](wxCommandEvent&) {
            switch (id) {
            case kIdActionHelpButton: OnActionHelp(); break;
            case kIdAddActionButton: OnAddAction(); break;
            case kIdAddCodeButton: OnAddCode(); break;
            case kIdEditActionButton: OnEditAction(); break;
            case kIdBookmarksButton: OnPopup("Bookmarks"); break;
            case kIdMacrosButton: OnPopup("Macros"); break;
            case kIdAdvancedButton: OnPopup("Advanced"); break;
            default: break;
            }
        }, b.Id);
    }
    // A second pass gives the buttons the largest height found, so heights of 24, 27 and 24 all
    // become 27, while each keeps its width.
    int height = 0;
    for (wxWindow* b : buttons) height = std::max(height, b->GetMinSize().y);
    for (wxWindow* b : buttons) b->SetMinSize(wxSize(b->GetMinSize().x, height));
    // The line keeps its height when only the label shows.
    m_topRow->SetMinSize(wxSize(-1, m_variables->GetBestSize().y));
    sizer->Add(helpRow, 0, wxEXPAND | wxTOP, 4);
    sizer->Add(buttonRow, 0, wxEXPAND | wxTOP, 4);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(sizer, 1, wxEXPAND | wxALL, 7);
    SetSizer(outer);
    // Measured once, while the label still has its first text. Later widths start from this number
    // and not from the current one, so repeated calls cannot widen the label step by step.
    m_labelWidth = m_variablesLabel->GetBestSize().x;

    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        // A paint handler must create a wxPaintDC even if it draws nothing, because on Windows the
        // area otherwise stays invalid and paint events keep coming.
        wxPaintDC dc(this);
        m_drawn = 1;
    });
    Bind(wxEVT_ERASE_BACKGROUND, [this](wxEraseEvent& e) {
        m_drawn = 1;
        e.Skip();
    });
    // Enter and Escape outside the editor would end the sheet: swallowed.
    // In the editor they stay the editor's and go no further.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        const int key = e.GetKeyCode();
        if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER && key != WXK_ESCAPE) {
            e.Skip();
            return;
        }
        wxWindow* target = dynamic_cast<wxWindow*>(e.GetEventObject());
        wxStyledTextCtrl* stc = GetEditorWindow();
        if (!stc || (target != stc && wxWindow::FindFocus() != stc)) return;
        // The key goes to the editor as its own key press and no further.
        wxKeyEvent down(e);
        // The copy keeps the key code and modifiers, but needs the type, source and id of a normal
        // key press for the editor's own handlers to accept it.
        down.SetEventType(wxEVT_KEY_DOWN);
        down.SetEventObject(stc);
        down.SetId(stc->GetId());
        stc->GetEventHandler()->ProcessEvent(down);
    });
}

// Sets the line above the editor to one of three forms: label with variables, a wider label alone,
// or nothing. With a measured width of 90, the label gets 90 beside the variables and 290 when it
// stands alone.
void CScriptEditorEmbedded::ApplyVariablesLine() {
    if (ShowEventVariables) {
        m_variables->Show();
        m_variablesLabel->Show();
        if (Event) m_variables->ChangeValue(wxString::FromUTF8(EventVariablesText(Event)));
        m_variablesLabel->SetMinSize(wxSize(m_labelWidth, -1));
        m_body->Show(m_topRow, true);
        return;
    }
    m_variables->Hide();
    if (VariablesLabel.empty()) {
        m_variablesLabel->Hide();
        // Hiding the row in the sizer also frees its space, which the row's minimum height would
        // otherwise keep.
        m_body->Show(m_topRow, false);
        return;
    }
    m_variablesLabel->SetLabel(wxString::FromUTF8(VariablesLabel));
    m_variablesLabel->SetMinSize(wxSize(m_labelWidth + kLabelWidening, -1));
}

void CScriptEditorEmbedded::InitDialog() {
    CQXCodeEditor& editor = m_editorWnd->Editor();
    // 2-5: the variables line and the toolbar.
    ApplyVariablesLine();
    if (!ShowToolbar) {
        // The help button is in this table too, so the whole quick help row disappears along with
        // the rest.
        for (const EmbeddedEditorButton& b : EmbeddedEditorButtons())
            if (wxWindow* w = FindWindow(b.Id)) w->Hide();
        m_quickHelp->Hide();
        m_quickHelpLabel->Hide();
    }
    // 7: the editor for Lua, with help and the catalogue.
    editor.SetUpLua();
    CDesignDoc* doc = m_document;
    // The callback captures the document pointer and not the panel, so it relies only on the
    // document being there.
    editor.SetHelpCallback([doc](const std::string& name) {
        if (doc) doc->HelpMap.ShowActionHelp(name);
    });
    if (doc) editor.LoadActionTemplates(&doc->ActionTemplates);
    editor.IsGlobalFunctions = IsGlobalFunctions;
    // 8-11: names, settings, preferences, the wizard's picture.
    if (doc) {
        LoadScriptEditorDataFiles(editor, doc->Paths.ProgramFolder);
        // The path has to be set before LoadPreferences can read from it.
        editor.SetPreferencesPath(CCodeEditorPrefs::PathInFolder(doc->Paths.UserDataFolder));
        editor.LoadPreferences();
        doc->Preferences.Load();
        // The editor receives the address of the document's own flag, so the document must outlive
        // the editor. The flag is loaded first, so that the editor starts from the saved value.
        editor.SetDoubleClickEditRef(&doc->Preferences.DoubleClickEditsAction);
        editor.SetWizardImagePath(doc->Paths.ProgramFolder + "\\Data\\wiz.jpi");
        // A toggle is saved at once, so that the next editor's reload of
        // the preferences keeps it.
        m_watch = std::make_unique<CDoubleClickEditWatch>(editor, &doc->Preferences.DoubleClickEditsAction,
                                                           [this] { SavePreferences(); });
        m_editorWnd->Control().SetListener(m_watch.get());
    } else {
        editor.BuildWordLists();
    }
    // 12-15.
    m_editorWnd->Control().SetText(ScriptText);
    // The callback belongs to the editor and may be called after the field is destroyed; the weak
    // reference then makes it do nothing.
    wxWeakRef<wxTextCtrl> quick(m_quickHelp);
    editor.SetQuickHelpWindow([quick](const std::string& text) {
        if (quick) quick->ChangeValue(wxString::FromUTF8(text));
    });
    CodeTemplates.Load();
    if (ActionContextRef) editor.ActionContextRef = ActionContextRef;
    // The size is in dialog units, so the minimum in pixels follows the font.
    const wxSize minimum = ConvertDialogToPixels(wxSize(376, 248));
    SetMinSize(minimum);
    Layout();
}

// Also refreshes ScriptText. Once the widget is gone both are empty, so the text must be fetched
// while the editor still exists.
std::string CScriptEditorEmbedded::GetScriptText() {
    ScriptText = m_state && m_state->IsAlive() ? m_state->GetWholeText() : std::string();
    return ScriptText;
}

// Before Create only the pointer is kept, and InitDialog then takes the text from ScriptText, not
// from the event. Later calls replace the text with the event's script, or clear it for null. The
// previous text is not stored in its event here, so a caller who needs it must call GetScriptText
// first.
void CScriptEditorEmbedded::SetEvent(CQXEvent* event) {
    Event = event;
    if (!m_editorWnd) return;
    if (ShowEventVariables) {
        m_variables->Show();
        if (event) m_variables->ChangeValue(wxString::FromUTF8(EventVariablesText(event)));
    } else {
        m_variables->Hide();
        m_variablesLabel->SetLabel(wxString::FromUTF8(VariablesLabel));
        m_variablesLabel->SetMinSize(wxSize(m_labelWidth + kLabelWidening, -1));
    }
    if (m_state->IsAlive()) {
        ScriptText = event ? event->Script : std::string();
        m_editorWnd->Control().SetText(ScriptText);
    }
    Layout();
}

void CScriptEditorEmbedded::ShowControls(bool show) {
    if (!m_editorWnd) return;
    for (wxWindow* child : GetChildren()) child->Show(show);
    m_variablesLabel->Show();
    wxSizerItem* item = m_topRow->GetItem(m_variablesLabel);
    if (show) {
        // Returns the label to its fixed place beside the field, with the same width that
        // ApplyVariablesLine gives it.
        item->SetProportion(0);
        item->SetFlag(wxALIGN_CENTER_VERTICAL | wxRIGHT);
        m_variablesLabel->SetLabel("Event variables:");
        m_variablesLabel->SetMinSize(wxSize(m_labelWidth, -1));
    } else {
        // A proportion of 1 lets the label grow with the line, and the minimum of -1 lifts the
        // fixed width set earlier.
        item->SetProportion(1);
        item->SetFlag(wxALIGN_CENTER_VERTICAL);
        m_variablesLabel->SetLabel(wxString::FromUTF8(HiddenLabel));
        m_variablesLabel->SetMinSize(wxSize(-1, -1));
    }
    m_body->Show(m_topRow, true);
    Layout();
}

void CScriptEditorEmbedded::ReloadEditorSettings() {
    if (!m_editorWnd || !m_state->IsAlive()) return;
    CQXCodeEditor& editor = m_editorWnd->Editor();
    // Cleared first, so that the reload replaces the catalogue; without a document it stays empty.
    // The word lists are built last, once the catalogue has changed.
    editor.ClearActionTemplates();
    if (m_document) editor.LoadActionTemplates(&m_document->ActionTemplates);
    editor.BuildWordLists();
}

void CScriptEditorEmbedded::SetEditorSelection(int32_t line, int32_t column) {
    if (m_state && m_state->IsAlive()) m_editorWnd->Control().SetSelection({line, column, line, column});
}

// ---- buttons ------------------------------------------------------------------------

IScriptEditorServices& CScriptEditorEmbedded::MenuServices() {
    // Services given by the caller take precedence; otherwise one object is made on first use and
    // kept for later menus.
    if (m_services) return *m_services;
    if (!m_ownMenuServices) m_ownMenuServices = std::make_unique<CWxScriptEditorServices>(m_editorWnd->Control());
    return *m_ownMenuServices;
}

wxPoint CScriptEditorEmbedded::PopupPointOf(int buttonId) const {
    wxWindow* button = FindWindow(buttonId);
    wxStyledTextCtrl* stc = GetEditorWindow();
    if (!button || !stc) return wxPoint(0, 0);
    // The point is relative to the editor, not the screen: with the editor's origin at (100, 200)
    // and the button's corner at (260, 640) it is (160, 440).
    return stc->ScreenToClient(button->GetScreenRect().GetTopRight());
}

void CScriptEditorEmbedded::OnActionHelp() {
    if (!m_state || !m_state->IsAlive()) return;
    const std::string name = m_editorWnd->Editor().GetActionCallName();
    if (!name.empty() && m_document) m_document->HelpMap.ShowActionHelp(name);
}

void CScriptEditorEmbedded::OnAddAction() {
    if (m_state && m_state->IsAlive()) m_editorWnd->Editor().OnActionWizard();
}

void CScriptEditorEmbedded::OnEditAction() {
    if (m_state && m_state->IsAlive()) m_editorWnd->Editor().OnEditAction();
}

void CScriptEditorEmbedded::OnAddCode() {
    if (!m_state || !m_state->IsAlive()) return;
    const ScriptEditorMenuItem menu = BuildAddCodeMenu(CodeTemplates);
    const wxPoint at = PopupPointOf(kIdAddCodeButton);
    const int32_t chosen = MenuServices().ShowContextMenu(menu, at.x, at.y);
    // The menu handles messages while it is open, so the editor may be gone when it returns. A
    // result of 0 means that nothing was chosen.
    if (!chosen || !m_state->IsAlive()) return;
    if (const CCodeTemplate* t = FindCodeTemplate(CodeTemplates, chosen))
        InsertCodeTemplate(m_editorWnd->Control(), *t);
}

void CScriptEditorEmbedded::OnPopup(const std::string& name) {
    if (!m_state || !m_state->IsAlive()) return;
    static const std::pair<const char*, int> buttons[] = {
        {"Bookmarks", kIdBookmarksButton}, {"Macros", kIdMacrosButton}, {"Advanced", kIdAdvancedButton}};
    // The name selects both the button the menu opens at and the part of the editor's context menu
    // that is shown. A name not in the table opens at the Advanced button.
    int buttonId = kIdAdvancedButton;
    for (const auto& [n, id] : buttons)
        if (name == n) buttonId = id;
    GetEditorWindow()->SetFocus();
    const ScriptEditorMenuItem menu =
        EmbeddedEditorPopup(m_editorWnd->Editor().BuildContextMenu(), name, Event ? Event->Name : std::string());
    const wxPoint at = PopupPointOf(buttonId);
    const int32_t chosen = MenuServices().ShowContextMenu(menu, at.x, at.y);
    if (chosen) RunPopupCommand(chosen);
    Refresh();
}

void CScriptEditorEmbedded::RunPopupCommand(int32_t command) {
    if (!m_state || !m_state->IsAlive()) return;
    // The panel's own commands are tried first, and what they do not recognise goes to the editor
    // model.
    if (!RunEmbeddedEditorCommand(m_editorWnd->Control(), command)) m_editorWnd->Editor().OnCommand(command);
    // Comes after the command, so that a toggle of the double click setting made by it is noticed
    // and saved at once.
    if (m_watch) m_watch->Check();
}
