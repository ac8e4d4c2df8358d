#include "shell/ui/DesignDialogServices.h"

#include "scripting/ui/InsertFileReferenceDlg.h"

bool CDesignDialogServices::InsertFileReference(wxWindow* parent, std::string& reference) {
    CInsertFileReferenceDlg dlg(parent);
    if (dlg.ShowModal() != wxID_OK) return false;
    reference = dlg.Result;
    return true;
}
