#pragma once
// The embedded script editor: the script editor window with the variables
// line above it, and below it the quick-help line and the buttons for
// action help, the action wizard, code templates, action editing,
// bookmarks, macros and the advanced commands. Pages host one per script.
//
// The owner constructs it, sets the members, then calls Create with the
// page as parent. The document gives the catalogue, the paths, the
// preferences (reloaded at creation, saved when the window goes, and
// saved at once when Double-click Edit is toggled) and the action help.

#include "scripting/ActionContext.h"
#include "scripting/CodeTemplate.h"
#include "scripting/ScriptChangeList.h"

#include <wx/panel.h>

#include <memory>
#include <string>

class wxStaticText;
class wxTextCtrl;
class wxStyledTextCtrl;
class wxBoxSizer;
class CDesignDoc;
class CQXEvent;
class CQXCodeEditorWnd;
class CImageButton;
class CDoubleClickEditWatch;
class IScriptEditorServices;
class CWxScriptEditorServices;
struct ScriptEditorMenuItem;

class CScriptEditorEmbedded : public wxPanel {
public:
    // The document (GetDesignDoc() when null) and, for tests, the services
    // the editor asks in place of the program's.
    explicit CScriptEditorEmbedded(CDesignDoc* document = nullptr, IScriptEditorServices* services = nullptr);
    ~CScriptEditorEmbedded() override;

    // Creates the window as a child of the parent and initialises it; false
    // when the window could not be made.
    bool Create(wxWindow* parent, int id = wxID_ANY);

    // ---- set by the owner before Create
    const ::ActionContext* ActionContextRef = nullptr;
    CQXEvent* Event = nullptr;
    int ShowEventVariables = 1;
    std::string VariablesLabel;
    std::string ScriptText;
    int IsGlobalFunctions = 0;
    std::string HiddenLabel;
    int ShowToolbar = 1;
    // Loaded at creation.
    CCodeTemplateList CodeTemplates;

    // The editor's whole text into ScriptText (empty when the editor is
    // gone); a copy of it.
    std::string GetScriptText();
    void SetEvent(CQXEvent* event);
    void ShowControls(bool show);
    void ReloadEditorSettings();
    bool HasBeenDrawn() const { return m_drawn != 0; }

    // The editor window; null before Create.
    CQXCodeEditorWnd* GetEditorWnd() const { return m_editorWnd.get(); }
    // Null once the widget is gone.
    wxStyledTextCtrl* GetEditorWindow() const;
    // What the change list and the pages read of the editor.
    std::weak_ptr<const IScriptEditorState> GetEditorState() const;
    std::shared_ptr<const IScriptEditorState> GetEditorStateShared() const;
    void SetEditorSelection(int32_t line, int32_t column);

    // ---- the buttons' commands (the buttons send these)
    void OnActionHelp();
    void OnAddAction();
    void OnEditAction();
    void OnAddCode();
    // "Bookmarks", "Macros" or "Advanced".
    void OnPopup(const std::string& name);
    // A command chosen in a pop-up.
    void RunPopupCommand(int32_t command);

private:
    class EditorState;
    void InitDialog();
    void BuildControls();
    void ApplyVariablesLine();
    // Where a button's pop-up opens: its right edge and top, in the
    // editor's coordinates.
    wxPoint PopupPointOf(int buttonId) const;
    IScriptEditorServices& MenuServices();
    void SavePreferences();

    CDesignDoc* m_document;
    IScriptEditorServices* m_services;
    std::unique_ptr<CWxScriptEditorServices> m_ownMenuServices;
    std::unique_ptr<CDoubleClickEditWatch> m_watch;  // goes after the editor
    std::unique_ptr<CQXCodeEditorWnd> m_editorWnd;
    std::shared_ptr<EditorState> m_state;
    wxStaticText* m_variablesLabel = nullptr;
    wxTextCtrl* m_variables = nullptr;
    wxStaticText* m_quickHelpLabel = nullptr;
    wxTextCtrl* m_quickHelp = nullptr;
    wxBoxSizer* m_body = nullptr;
    wxBoxSizer* m_topRow = nullptr;
    int m_labelWidth = 0;
    int m_drawn = 0;
};
