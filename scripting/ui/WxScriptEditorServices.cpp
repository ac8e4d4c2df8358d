/*
 * Carries the script editor's requests out to the program. Dialog requests go to free functions or
 * to the application's dialog services, with the editor control's window as parent. Variable names
 * and code templates come from the document, help from the document or else the application; a
 * null document or application gives an empty, null or false result. A context menu is built from
 * the entry tree as a wxMenu, and the chosen item id is turned back into a command.
 */
#include "scripting/ui/WxScriptEditorServices.h"

#include "controls/CommandItemIds.h"
#include "controls/ui/DialogServices.h"
#include "controls/ui/UiApplication.h"
#include "document/DesignDoc.h"
#include "scripting/ui/ScriptEditorDialogs.h"
#include "scripting/ui/StcCodeEditorControl.h"

#include <wx/menu.h>
#include <wx/stc/stc.h>

namespace {

// Walks the entries in order and calls itself for a pop-up, so nesting may be of any depth. The
// entry passed in supplies only its Items; its own text is used by the caller.
void AppendItems(wxMenu& target, const ScriptEditorMenuItem& menu) {
    for (const ScriptEditorMenuItem& item : menu.Items) {
        if (item.IsSeparator()) {
            target.AppendSeparator();
        } else if (item.Popup) {
            // AppendSubMenu hands the sub-menu to target, which deletes it along with itself, so
            // it must not be freed here.
            auto* sub = new wxMenu;
            AppendItems(*sub, item);
            target.AppendSubMenu(sub, wxString::FromUTF8(item.Text));
        } else {
            const int id = ItemIdOfCommand(item.Command);
            // The two strings are joined with nothing between them, so the tab that makes wx set
            // the shortcut apart has to be in the strings already.
            const wxString text = wxString::FromUTF8(item.Text + item.Shortcut);
            wxMenuItem* added = item.Checked ? target.AppendCheckItem(id, text) : target.Append(id, text);
            // wx allows Check on a checkable item only, hence the same condition as for
            // AppendCheckItem. An entry that is not checked becomes a plain item.
            if (item.Checked) added->Check(true);
            added->Enable(item.Enabled);
        }
    }
}

} // namespace

wxMenu* BuildScriptEditorWxMenu(const ScriptEditorMenuItem& menu) {
    auto* out = new wxMenu;
    AppendItems(*out, menu);
    return out;
}

wxWindow* CWxScriptEditorServices::Window() const { return m_control.GetWindow(); }

bool CWxScriptEditorServices::EditActionProperties(CKLNAction& call, const CActionTemplate& tmpl,
                                                   const ScriptActionHelp& help, const ActionContext* context) {
    // The leading :: is needed: without it the name would find this member, which hides the free
    // function of the same name.
    return ::EditActionProperties(Window(), call, tmpl, help, context);
}

bool CWxScriptEditorServices::RunActionWizard(CKLNAction& call, const CActionTemplateList& templates,
                                              const std::string& sidePicture, const ScriptActionHelp& help,
                                              const ActionContext* context) {
    return ::RunActionWizard(Window(), call, templates, sidePicture, help, context);
}

bool CWxScriptEditorServices::ChooseRegistryKey(RegistryImportChoice& choice) {
    return ::ChooseRegistryKey(Window(), choice);
}

bool CWxScriptEditorServices::InsertValue(const std::string& title, const std::vector<std::string>& values,
                                          std::string& value) {
    CUiApplication* app = CUiApplication::Get();
    // Without an application this is false and value stays as the caller passed it.
    return app && app->GetDialogServices().InsertValue(Window(), title, values, value);
}

bool CWxScriptEditorServices::InsertFileReference(std::string& reference) {
    CUiApplication* app = CUiApplication::Get();
    return app && app->GetDialogServices().InsertFileReference(Window(), reference);
}

void CWxScriptEditorServices::ShowGlobalFunctions() {
    if (CUiApplication* app = CUiApplication::Get()) app->GetDialogServices().ShowGlobalFunctions(Window());
}

std::vector<std::string> CWxScriptEditorServices::GetVariableNames() {
    std::vector<std::string> names, globals;
    if (!m_document) return names;
    m_document->GetAllVariableNames(names);
    m_document->GetGlobalVariableNames(globals);
    // The document's own names come first, then the global ones. Nothing is sorted or merged here,
    // so a name in both lists appears twice.
    names.insert(names.end(), globals.begin(), globals.end());
    return names;
}

CCodeTemplateList* CWxScriptEditorServices::GetCodeTemplates() {
    // Points into the document, so the pointer must not be used after the document is gone or
    // replaced.
    return m_document ? &m_document->CodeTemplates : nullptr;
}

bool CWxScriptEditorServices::ShowHelpTopic(const std::string& topic) {
    // With a document its answer is final: a false from its help map does not lead on to the
    // application's topics.
    if (m_document) return m_document->HelpMap.ShowHelpTopic(topic);
    CUiApplication* app = CUiApplication::Get();
    return app && app->GetHelpTopics().ShowHelpTopic(topic);
}

int32_t CWxScriptEditorServices::ShowContextMenu(const ScriptEditorMenuItem& menu, int x, int y) {
    wxWindow* w = Window();
    if (!w) return 0;
    std::unique_ptr<wxMenu> popup(BuildScriptEditorWxMenu(menu));
    // Blocks until the user picks or dismisses; x and y are client coordinates of the editor
    // window. The menu is not attached to a menu bar, so the unique_ptr has to free it.
    const int chosen = w->GetPopupMenuSelectionFromUser(*popup, wxPoint(x, y));
    // Dismissing the menu gives wxID_NONE, which is reported as 0, the same as having no window.
    return chosen == wxID_NONE ? 0 : CommandOfItemId(chosen);
}

void CWxScriptEditorServices::PrintScript() { m_control.Print(); }

namespace {
void RedrawWithChildren(wxWindow* w) {
    // Refresh merely marks the area as stale; the Update below paints it at once instead of at the
    // next paint event.
    w->Refresh();
    for (wxWindow* child : w->GetChildren()) RedrawWithChildren(child);
    w->Update();
}
} // namespace

// The widget with its pop-ups, the tip among them.
void CWxScriptEditorServices::RedrawEditor() {
    if (wxWindow* w = Window()) RedrawWithChildren(w);
}

void CWxScriptEditorServices::FocusEditor() {
    if (wxWindow* w = Window()) w->SetFocus();
}
