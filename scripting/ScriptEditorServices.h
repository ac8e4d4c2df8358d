#pragma once
// What the script editor asks of its host: the dialogs it opens, the
// project's variable names and code templates, help topics, the context
// menu and a few window chores. The window layer answers with its dialogs;
// tests record the requests.

#include "scripting/ActionContext.h"
#include "scripting/RegistryToActions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CKLNAction;
class CActionTemplate;
class CActionTemplateList;
class CCodeTemplateList;

// Shows the help of the named action.
using ScriptActionHelp = std::function<void(const std::string& actionName)>;

// One entry of a menu: a command, a separator (no text, no command) or a
// pop-up (Popup set, its entries in Items).
struct ScriptEditorMenuItem {
    std::string Text;      // with its "&" mark
    int32_t Command = 0;
    std::string Shortcut;  // the hot-key text, empty when none
    bool Enabled = true;
    bool Checked = false;
    bool Popup = false;
    std::vector<ScriptEditorMenuItem> Items;

    bool IsSeparator() const { return !Popup && Command == 0 && Text.empty(); }
};

class IScriptEditorServices {
public:
    virtual ~IScriptEditorServices() = default;

    // The Action Properties sheet over one call of the template; true on OK.
    virtual bool EditActionProperties(CKLNAction& call, const CActionTemplate& tmpl, const ScriptActionHelp& help,
                                      const ActionContext* context) = 0;
    // The new-action wizard over the editor's catalogue; true on Finish.
    virtual bool RunActionWizard(CKLNAction& call, const CActionTemplateList& templates,
                                 const std::string& sidePicture, const ScriptActionHelp& help,
                                 const ActionContext* context) = 0;
    // The registry key dialog; true on OK with the choice filled in.
    virtual bool ChooseRegistryKey(RegistryImportChoice& choice) = 0;
    // A value picked from the list under the title; true on OK.
    virtual bool InsertValue(const std::string& title, const std::vector<std::string>& values,
                             std::string& value) = 0;
    // A project file reference; true on OK.
    virtual bool InsertFileReference(std::string& reference) = 0;
    virtual void ShowGlobalFunctions() = 0;

    // The project's variable names: all session variables, then the globals.
    virtual std::vector<std::string> GetVariableNames() = 0;
    // The project's code templates; nullptr when there is no project.
    virtual CCodeTemplateList* GetCodeTemplates() = 0;
    // A topic of the help map; false when nothing came up.
    virtual bool ShowHelpTopic(const std::string& topic) = 0;

    // Shows the menu at a point of the editor; the command chosen, 0 for none.
    virtual int32_t ShowContextMenu(const ScriptEditorMenuItem& menu, int x, int y) = 0;
    virtual void PrintScript() = 0;
    // Repaints the editor and its pop-ups at once.
    virtual void RedrawEditor() = 0;
    virtual void FocusEditor() = 0;
};

// Answers every dialog with Cancel and shows nothing.
class CNullScriptEditorServices : public IScriptEditorServices {
public:
    bool EditActionProperties(CKLNAction&, const CActionTemplate&, const ScriptActionHelp&,
                              const ActionContext*) override { return false; }
    bool RunActionWizard(CKLNAction&, const CActionTemplateList&, const std::string&, const ScriptActionHelp&,
                         const ActionContext*) override { return false; }
    bool ChooseRegistryKey(RegistryImportChoice&) override { return false; }
    bool InsertValue(const std::string&, const std::vector<std::string>&, std::string&) override { return false; }
    bool InsertFileReference(std::string&) override { return false; }
    void ShowGlobalFunctions() override {}
    std::vector<std::string> GetVariableNames() override { return {}; }
    CCodeTemplateList* GetCodeTemplates() override { return nullptr; }
    bool ShowHelpTopic(const std::string&) override { return false; }
    int32_t ShowContextMenu(const ScriptEditorMenuItem&, int, int) override { return 0; }
    void PrintScript() override {}
    void RedrawEditor() override {}
    void FocusEditor() override {}
};
