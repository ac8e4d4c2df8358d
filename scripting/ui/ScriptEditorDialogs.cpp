/*
 * Runs the script editor's modal dialogs and turns their outcome into a plain true or false. The
 * two action sheets work directly on the caller's CKLNAction, whereas the registry dialog works on
 * its own fields, which are copied in and out.
 */
#include "scripting/ui/ScriptEditorDialogs.h"

#include "controls/ui/QXResizePropSheet.h"
#include "document/DesignDoc.h"
#include "scripting/KLNAction.h"
#include "scripting/ui/ActionPages.h"
#include "scripting/ui/ImportRegistryDlg.h"

#include <wx/bookctrl.h>

bool EditActionProperties(wxWindow* parent, CKLNAction& call, const CActionTemplate& tmpl,
                          const ActionHelpCallback& help, const ActionContext* context) {
    // The settings page edits the call in place, so these copies are what Cancel restores.
    const std::vector<std::string> arguments = call.Arguments;
    const std::vector<std::string> variables = call.ReturnVariables;
    CQXResizePropSheet sheet("Action Properties: " + call.Name, parent);
    sheet.m_strPlacementName = "ActionProps";
    sheet.m_nTabBitmap = 364;
    sheet.AddSheetPage(new CKLNActionSettingsPage(sheet.GetBookCtrl(), &call, &tmpl, context, help), "Settings");
    sheet.LayoutSheet(false);
    if (sheet.ShowModal() == wxID_OK) return true;
    // A refused leave may have written part of the edit before Cancel.
    call.Arguments = arguments;
    call.ReturnVariables = variables;
    return false;
}

bool RunActionWizard(wxWindow* parent, CKLNAction& call, const CActionTemplateList& templates,
                     const std::string& sidePicturePath, const ActionHelpCallback& help,
                     const ActionContext* context) {
    // The category chosen last is kept by the document for the whole run.
    static std::string withoutDocument;
    CDesignDoc* doc = GetDesignDoc();
    // The page gets a pointer so that its choice outlasts the sheet. Without a document the static
    // string serves, and it is shared by later runs.
    std::string* lastCategory = doc ? &doc->LastActionCategory : &withoutDocument;
    CQXResizePropSheet sheet("New Action Wizard", parent, 0, 0, -1, -1, true);
    sheet.m_strPlacementName = "ActionWizard";
    sheet.AddSheetPage(
        new CActWizSelectActionPage(sheet.GetBookCtrl(), &call, &templates, sidePicturePath, help, lastCategory),
        "Select Action");
    sheet.AddSheetPage(
        new CActWizSettingsPage(sheet.GetBookCtrl(), &call, &templates, context, sidePicturePath, help),
        "Action Settings");
    sheet.LayoutSheet();
    // Nothing is put back here on Cancel, so the caller should use the call only after true.
    return sheet.ShowModal() == wxID_OK;
}

bool ChooseRegistryKey(wxWindow* parent, RegistryImportChoice& choice) {
    CImportRegistryDlg dlg(parent);
    dlg.ImportWhat = choice.ImportWhat;
    dlg.Recurse = choice.Recurse ? 1 : 0;
    if (dlg.ShowModal() != wxID_OK) return false;
    // The choice is touched only after OK; a cancelled dialog leaves it as it was passed.
    choice.RootIndex = dlg.RootIndex;
    choice.KeyPath = dlg.KeyPath;
    choice.ImportWhat = dlg.ImportWhat;
    choice.Recurse = dlg.Recurse != 0;
    return true;
}
