#pragma once
// The script editor's services in the program: the action and registry
// dialogs, the application's dialog services, the document's variables,
// code templates and help, and the context menu as a pop-up menu.

#include "scripting/ScriptEditorServices.h"

#include <string>

class wxMenu;
class wxWindow;
class CDesignDoc;
class CStcCodeEditorControl;

class CWxScriptEditorServices : public IScriptEditorServices {
public:
    // The control's window owns the dialogs; the document may be null.
    explicit CWxScriptEditorServices(CStcCodeEditorControl& control, CDesignDoc* document = nullptr)
        : m_control(control), m_document(document) {}

    void SetDocument(CDesignDoc* document) { m_document = document; }

    bool EditActionProperties(CKLNAction& call, const CActionTemplate& tmpl, const ScriptActionHelp& help,
                              const ActionContext* context) override;
    bool RunActionWizard(CKLNAction& call, const CActionTemplateList& templates, const std::string& sidePicture,
                         const ScriptActionHelp& help, const ActionContext* context) override;
    bool ChooseRegistryKey(RegistryImportChoice& choice) override;
    bool InsertValue(const std::string& title, const std::vector<std::string>& values, std::string& value) override;
    bool InsertFileReference(std::string& reference) override;
    void ShowGlobalFunctions() override;
    std::vector<std::string> GetVariableNames() override;
    CCodeTemplateList* GetCodeTemplates() override;
    bool ShowHelpTopic(const std::string& topic) override;
    int32_t ShowContextMenu(const ScriptEditorMenuItem& menu, int x, int y) override;
    void PrintScript() override;
    void RedrawEditor() override;
    void FocusEditor() override;

private:
    wxWindow* Window() const;

    CStcCodeEditorControl& m_control;
    CDesignDoc* m_document;
};

// A window menu of the entries: commands carry their ids as menu item ids
// (ItemIdOfCommand), the shortcut text after a tab, their states; pop-ups
// become sub-menus. The caller owns the menu.
wxMenu* BuildScriptEditorWxMenu(const ScriptEditorMenuItem& menu);
