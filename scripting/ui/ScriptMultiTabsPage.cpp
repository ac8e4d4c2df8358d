/*
 * Shows the scripts of an event list in a notebook, one editor per tab, and copies the edits back
 * into the events. The constructor makes an empty notebook; the first OnFillPage calls BuildTabs,
 * which creates the editors and fills Editors and m_states, two arrays that share the tab index.
 * Later steps reach an editor through CurrentEditor, which tests its state before giving out the
 * raw pointer. CheckCurrentTab guards both a change of tab and leaving the page.
 */
#include "scripting/ui/ScriptMultiTabsPage.h"

#include "document/DesignDoc.h"
#include "scripting/ui/QXCodeEditorWnd.h"
#include "scripting/ui/ScriptEditorEmbedded.h"

#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>
#include <wx/weakref.h>

CScriptMultiTabsPage::CScriptMultiTabsPage(wxWindow* parent, CDesignDoc* document, IScriptEditorServices* services)
    : CQVPage(parent, 1342), m_document(document ? document : GetDesignDoc()), m_services(services) {
    m_tabs = new wxNotebook(this, kTabControlId);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tabs, 1, wxEXPAND);
    SetSizer(sizer);
    // The tabs come when the page is first shown; the sheet is sized
    // before, to an editor's template below the tabs.
    SetMinSize(ConvertDialogToPixels(wxSize(376, 248)) + wxSize(8, 40));
    // The tabs' notifications stop here: the sheet's own pages must not
    // take them for theirs.
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [this](wxBookCtrlEvent& e) {
        if (m_building || CheckCurrentTab()) return;
        e.Veto();
        // A change made by the program may go through all the same: back.
        const int old = e.GetOldSelection();
        // The queued call runs later from the event loop, when the page may be gone or the tabs
        // rebuilt, so it tests both the page and the old index.
        wxWeakRef<CScriptMultiTabsPage> self(this);
        CallAfter([self, old] {
            if (!self || old < 0 || static_cast<size_t>(old) >= self->m_tabs->GetPageCount()) return;
            // ChangeSelection sends no notifications, so going back does not start another syntax
            // check.
            if (self->m_tabs->GetSelection() != old) self->m_tabs->ChangeSelection(static_cast<size_t>(old));
            self->CurrentTab = old;
            self->ShowCurrentTab();
        });
    });
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        if (m_building) return;
        CurrentTab = e.GetSelection();
        ShowCurrentTab();
    });
}

// The child windows go in the base destructor, after this body, so the editors can still be read
// here.
CScriptMultiTabsPage::~CScriptMultiTabsPage() { WriteBack(); }

void CScriptMultiTabsPage::WriteBack() {
    if (!EventList) return;
    WriteBackScriptTabs(*EventList, std::vector<std::shared_ptr<const IScriptEditorState>>(m_states.begin(), m_states.end()));
}

// The texts come from the events, so edits in existing editors must reach them through WriteBack
// before a rebuild.
void CScriptMultiTabsPage::BuildTabs() {
    // Set before the list is tested: a page filled without a list is not built again by
    // OnFillPage, only by a direct call.
    m_built = true;
    m_building = true;
    m_tabs->DeleteAllPages();
    Editors.fill(nullptr);
    m_states.fill(nullptr);
    ChangeList.RemoveAll();
    if (!EventList) {
        m_building = false;
        return;
    }
    size_t slot = 0;
    for (const auto& event : *EventList) {
        if (slot >= Editors.size()) break;
        // A null event takes no slot: for the events A, null, B, the editor of B is on tab 1.
        if (!event) continue;
        auto* editor = new CScriptEditorEmbedded(m_document, m_services);
        editor->Event = event.get();
        if (ActionContextRef) editor->ActionContextRef = ActionContextRef;
        editor->ScriptText = event->Script;
        if (!editor->Create(m_tabs, 209)) {
            // Without a window the editor has no parent to destroy it. The slot is not advanced,
            // which keeps slots and notebook pages in step.
            delete editor;
            continue;
        }
        ChangeList.Add(event->Script, editor->GetEditorState());
        for (uint32_t line : event->BookMarks)
            editor->GetEditorWnd()->Editor().SetBookmark(static_cast<int32_t>(line), true);
        editor->SetEditorSelection(event->CaretLine, event->CaretColumn);
        Editors[slot] = editor;
        m_states[slot] = editor->GetEditorStateShared();
        ++slot;
        m_tabs->AddPage(editor, wxString::FromUTF8(event->Name), false);
    }
    // An out-of-range CurrentTab leaves the notebook's own selection.
    if (CurrentTab >= 0 && static_cast<size_t>(CurrentTab) < m_tabs->GetPageCount())
        m_tabs->ChangeSelection(static_cast<size_t>(CurrentTab));
    m_building = false;
    ShowCurrentTab();
}

// Goes by the notebook's selection, not CurrentTab, and returns null once the editor's state is no
// longer alive.
CScriptEditorEmbedded* CScriptMultiTabsPage::CurrentEditor() const {
    const int selected = m_tabs ? m_tabs->GetSelection() : wxNOT_FOUND;
    if (selected < 0 || selected >= static_cast<int>(Editors.size())) return nullptr;
    if (!m_states[static_cast<size_t>(selected)] || !m_states[static_cast<size_t>(selected)]->IsAlive())
        return nullptr;
    return Editors[static_cast<size_t>(selected)];
}

void CScriptMultiTabsPage::ShowCurrentTab() {
    CScriptEditorEmbedded* editor = CurrentEditor();
    if (!editor) return;
    editor->Show();
    editor->Raise();
    if (!editor->HasBeenDrawn() && editor->Event)
        editor->SetEditorSelection(editor->Event->CaretLine, editor->Event->CaretColumn);
    if (wxWindow* stc = editor->GetEditorWindow()) stc->SetFocus();
}

// True means the user may leave: with no document, the preference off or no living editor there is
// nothing to hold them.
bool CScriptMultiTabsPage::CheckCurrentTab() {
    if (!m_document || !m_document->Preferences.AutoSyntaxCheck) return true;
    CScriptEditorEmbedded* editor = CurrentEditor();
    if (!editor) return true;
    if (editor->GetEditorWnd()->Editor().CheckScriptSyntax(false)) return true;
    if (wxWindow* stc = editor->GetEditorWindow()) stc->SetFocus();
    return false;
}

// Built once, so returning to the page keeps the editors and their unsaved edits.
void CScriptMultiTabsPage::OnFillPage() {
    if (!m_built) BuildTabs();
}

void CScriptMultiTabsPage::OnSetActive() {
    wxWeakRef<CScriptMultiTabsPage> self(this);
    CallAfter([self] {
        if (!self) return;
        if (CScriptEditorEmbedded* editor = self->CurrentEditor())
            if (wxWindow* stc = editor->GetEditorWindow()) stc->SetFocus();
    });
}

bool CScriptMultiTabsPage::OnValidatePage(wxWindow** field) {
    if (CheckCurrentTab()) return true;
    if (field)
        if (CScriptEditorEmbedded* editor = CurrentEditor()) *field = editor->GetEditorWindow();
    return false;
}

// A nonzero answer from ConfirmCancel becomes false here and holds the cancel back.
bool CScriptMultiTabsPage::OnQueryCancel() {
    return ChangeList.ConfirmCancel(m_document ? &m_document->Preferences : nullptr) == 0;
}

bool CScriptMultiTabsPage::ShowPageHelp() {
    if (HelpTopic.empty()) return false;
    SetHelpTopic(HelpTopic);
    return CQVPage::ShowPageHelp();
}
