/*
 * Puts one script editor on a sheet page and carries its text and caret back into the page's
 * members. The constructor makes only the editor object, so the owner can still set its members;
 * InitPage gives it a window when the page is first filled. After that m_alive tells whether the
 * window still exists, and both validation and StoreResults test it before they touch m_editor.
 */
#include "scripting/ui/ScriptPage.h"

#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "scripting/ui/QXCodeEditorWnd.h"
#include "scripting/ui/ScriptEditorEmbedded.h"
#include "scripting/ui/StcCodeEditorControl.h"

#include <wx/sizer.h>
#include <wx/stc/stc.h>

CScriptPage::CScriptPage(wxWindow* parent, int32_t caretLine, int32_t caretColumn, CDesignDoc* document,
                         IScriptEditorServices* services)
    : CQVPage(parent, 1341), CaretLine(caretLine), CaretColumn(caretColumn),
      m_document(document ? document : GetDesignDoc()),
      m_editor(new CScriptEditorEmbedded(m_document, services)) {
    SetSizer(new wxBoxSizer(wxVERTICAL));
    // The editor comes when the page is first shown; the sheet is sized
    // before, to the editor's template.
    SetMinSize(ConvertDialogToPixels(wxSize(376, 248)));
}

// The results are read while the child window still exists; a created editor is then destroyed by
// the base class.
CScriptPage::~CScriptPage() {
    StoreResults();
    if (!m_created) delete m_editor;  // never a window: not a child
}

bool CScriptPage::InitPage() {
    if (m_initialised) return m_created;
    // Set before the attempt, so a failed creation is not retried: the first call shows the
    // message and returns false, later calls return false silently.
    m_initialised = true;
    m_editor->ScriptText = ScriptText;
    if (HelpTopic == "GLOBAL_FUNCTIONS") m_editor->IsGlobalFunctions = 1;
    if (FailEditorCreation || !m_editor->Create(this, 209)) {
        qv::platform::ShowPrompt(kCreateFailed, "Quorvane");
        return false;
    }
    m_created = true;
    // m_editor keeps its address after the window is destroyed, while this weak reference turns
    // null.
    m_alive = m_editor;
    GetSizer()->Add(m_editor, 1, wxEXPAND);
    m_editor->Hide();
    m_editor->Show();
    Layout();
    if (ChangeList) ChangeList->Add(ScriptText, m_editor->GetEditorState());
    m_editor->SetEditorSelection(CaretLine, CaretColumn);
    wxWeakRef<CScriptEditorEmbedded> editor(m_editor);
    CallAfter([editor] {
        if (editor && editor->GetEditorWindow()) editor->GetEditorWindow()->SetFocus();
    });
    return true;
}

void CScriptPage::OnFillPage() { InitPage(); }

bool CScriptPage::OnValidatePage(wxWindow** field) {
    const PreferencesData* prefs = m_document ? &m_document->Preferences : nullptr;
    if (!prefs || !prefs->AutoSyntaxCheck || !m_alive || !m_editor->GetEditorWindow()) return true;
    if (m_editor->GetEditorWnd()->Editor().CheckScriptSyntax(false)) return true;
    if (field) *field = m_editor->GetEditorWindow();
    return false;
}

bool CScriptPage::OnQueryCancel() {
    return !(ChangeList && ChangeList->ConfirmCancel(m_document ? &m_document->Preferences : nullptr));
}

bool CScriptPage::ShowPageHelp() {
    // Handed over at each request, since the owner may set HelpTopic after construction.
    SetHelpTopic(HelpTopic);
    return CQVPage::ShowPageHelp();
}

// May run several times, on OK or Cancel and again on destruction. Once the editor is gone it
// leaves the stored values alone, where GetScriptText would give an empty text.
void CScriptPage::StoreResults() {
    if (!m_alive || !m_editor->GetEditorWindow()) return;
    ScriptText = m_editor->GetScriptText();
    // The start of the selection is what gets stored as the caret.
    const CodeEditorRange r = m_editor->GetEditorWnd()->Control().GetSelection();
    CaretLine = r.StartLine;
    CaretColumn = r.StartColumn;
}
