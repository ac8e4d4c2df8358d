#include "designer/ui/ControlDialogs.h"

bool RunControlDialog(wxWindow*, CControlDialogModel&, CDesignDoc*) { return false; }
