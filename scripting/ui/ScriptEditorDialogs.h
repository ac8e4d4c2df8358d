#pragma once
// The script editor's dialogs over action calls and the registry, one call
// each. The action call, templates and context belong to the caller and
// outlive the dialog.
#include "scripting/ActionContext.h"
#include "scripting/RegistryToActions.h"
#include <functional>
#include <string>

class wxWindow;
class CKLNAction;
class CActionTemplate;
class CActionTemplateList;

// Called with an action's name when the user asks for its help; may be empty.
using ActionHelpCallback = std::function<void(const std::string& actionName)>;

// The Action Properties sheet over one call of `tmpl`. True on OK, the
// call's arguments and result variables then hold the edit; on Cancel the
// call is left as it was.
bool EditActionProperties(wxWindow* parent, CKLNAction& call, const CActionTemplate& tmpl,
                          const ActionHelpCallback& help, const ActionContext* context);

// The new-action wizard over the editor's catalogue copy. True on Finish,
// the call then holds the chosen action's name, arguments and result
// variables.
bool RunActionWizard(wxWindow* parent, CKLNAction& call, const CActionTemplateList& templates,
                     const std::string& sidePicturePath, const ActionHelpCallback& help,
                     const ActionContext* context);

// The registry key dialog: `choice` holds the initial choices and takes the
// chosen root, key path, what to import and recursion. True on OK.
bool ChooseRegistryKey(wxWindow* parent, RegistryImportChoice& choice);
