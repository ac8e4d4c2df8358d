#include "scripting/ui/ScriptEditorDialogs.h"

// The dialogs themselves come with their windows; until then every call
// ends as Cancel does.
bool EditActionProperties(wxWindow*, CKLNAction&, const CActionTemplate&, const ActionHelpCallback&,
                          const ActionContext*) {
    return false;
}

bool RunActionWizard(wxWindow*, CKLNAction&, const CActionTemplateList&, const std::string&,
                     const ActionHelpCallback&, const ActionContext*) {
    return false;
}

bool ChooseRegistryKey(wxWindow*, RegistryImportChoice&) { return false; }
