/*
 * Answers dialog requests from lower windows by building a modal dialog on the stack, seeding it
 * from the caller's arguments and running it. Where a dialog class is run here, the caller's
 * in/out arguments are written after wxID_OK and stay as they were on a cancel. The theme style
 * and start dialog entries pass straight through to free functions and return what those return.
 * Entries that depend on the open project ask GetDesignDoc() anew at the time of the call and cope
 * with there being none.
 */
#include "shell/ui/DesignDialogServices.h"

#include "designer/ui/ScreenPropsStyle.h"
#include "document/DesignDoc.h"
#include "scripting/ui/InsertFileReferenceDlg.h"
#include "settings/ui/ProjectDialogs.h"
#include "settings/ui/StartDialog.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ProjectSheets.h"

bool CDesignDialogServices::InsertFileReference(wxWindow* parent, std::string& reference) {
    CInsertFileReferenceDlg dlg(parent);
    // A cancel leaves reference untouched, so the caller can keep using its old value.
    if (dlg.ShowModal() != wxID_OK) return false;
    reference = dlg.Result;
    return true;
}

bool CDesignDialogServices::EditThemeStyle(wxWindow* parent, CStyleData& style, const std::string& themeFolder) {
    return RunThemeStyleSheet(parent, style, themeFolder);
}

bool CDesignDialogServices::EditVersionName(wxWindow* parent, std::string& name) {
    CVersionNameDlg dlg(parent);
    dlg.Name = name;
    CDesignDoc* doc = GetDesignDoc();
    // Rename mode needs an open project that has a version called name already. With no document,
    // an empty name or an unknown one, the dialog keeps its own defaults. OldName holds the
    // starting name apart, because dlg.Name comes back edited.
    if (doc && !name.empty() && doc->FindVersion(name)) {
        dlg.Rename = 1;
        dlg.OldName = name;
    }
    if (dlg.ShowModal() != wxID_OK) return false;
    name = dlg.Name;
    return true;
}

bool CDesignDialogServices::InsertValue(wxWindow* parent, const std::string& title,
                                        const std::vector<std::string>& values, std::string& value) {
    CInsertValueDlg dlg(parent);
    // The dialog gets a pointer to the caller's list, which is valid because the dialog ends
    // before this call returns.
    dlg.Values = &values;
    if (!title.empty()) dlg.Title = title;
    if (dlg.ShowModal() != wxID_OK) return false;
    value = dlg.Value;
    return true;
}

bool CDesignDialogServices::ChooseBuildConfiguration(wxWindow* parent, const std::vector<std::string>& names,
                                                     int& index) {
    if (names.empty()) return false;
    // The index is range-checked before it is cast to size_t. With three names, 0 to 2 preselect a
    // name, while -1 or 3 start the dialog with an empty one.
    const bool known = index >= 0 && index < static_cast<int>(names.size());
    CSelectBuildConfigDlg dlg(known ? names[static_cast<size_t>(index)] : std::string(), names, parent);
    // An OK with nothing chosen (a negative Chosen) counts as a cancel, so index is not
    // overwritten with a negative value.
    if (dlg.ShowModal() != wxID_OK || dlg.Chosen < 0) return false;
    index = dlg.Chosen;
    return true;
}

void CDesignDialogServices::ShowAbout(wxWindow* parent) {
    CAboutDlg dlg(parent);
    const CDesignDoc* doc = GetDesignDoc();
    dlg.Version = doc ? doc->Paths.ProgramVersion : std::string(CDesignDoc::kProgramVersion);
    dlg.ShowModal();
}

bool CDesignDialogServices::NewBuildConfiguration(wxWindow* parent, const std::vector<std::string>& names,
                                                  std::string& name, int& copyFrom) {
    CNewBuildConfigDlg dlg(parent, names);
    dlg.Name = name;
    // As with choosing a configuration, OK without a valid source to copy from is a cancel, and
    // neither name nor copyFrom changes.
    if (dlg.ShowModal() != wxID_OK || dlg.CopyFrom < 0) return false;
    name = dlg.Name;
    copyFrom = dlg.CopyFrom;
    return true;
}

bool CDesignDialogServices::EditSessionVariable(wxWindow* parent, SessionVariableMode mode, std::string& name,
                                                std::string& value) {
    CSessionVarDlg dlg(parent);
    // The one mode becomes two flags: SessionVariable gives ConstantMode 0 and Rename 0,
    // RenameConstant gives 1 and 1, and another constant mode gives 1 and 0.
    dlg.ConstantMode = mode == SessionVariableMode::SessionVariable ? 0 : 1;
    dlg.Rename = mode == SessionVariableMode::RenameConstant ? 1 : 0;
    dlg.Name = name;
    dlg.Value = value;
    if (dlg.ShowModal() != wxID_OK) return false;
    name = dlg.Name;
    value = dlg.Value;
    return true;
}

int CDesignDialogServices::ShowStartDialog(wxWindow* parent, const std::string& pictures,
                                           const std::string& lastProject) {
    return RunStartDialog(parent, pictures, lastProject);
}

void CDesignDialogServices::ShowGlobalFunctions(wxWindow* parent) {
    // The open project's, in the main window that hosts it.
    CDesignDoc* doc = GetDesignDoc();
    // The cast is null when the document has no host or a host of another class. The return below
    // then also covers a missing document, so *doc is valid where it is used.
    auto* frame = doc ? dynamic_cast<CMainFrame*>(doc->GetHost()) : nullptr;
    if (!frame) return;
    ShowGlobalFunctionsDialog(parent, frame, *doc);
}
