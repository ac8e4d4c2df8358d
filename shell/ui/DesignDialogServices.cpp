#include "shell/ui/DesignDialogServices.h"

#include "designer/ui/ScreenPropsStyle.h"
#include "scripting/ui/InsertFileReferenceDlg.h"

bool CDesignDialogServices::InsertFileReference(wxWindow* parent, std::string& reference) {
    CInsertFileReferenceDlg dlg(parent);
    if (dlg.ShowModal() != wxID_OK) return false;
    reference = dlg.Result;
    return true;
}

bool CDesignDialogServices::EditThemeStyle(wxWindow* parent, CStyleData& style, const std::string& themeFolder) {
    return RunThemeStyleSheet(parent, style, themeFolder);
}
