#include "settings/ui/ProjectWizard.h"

bool RunProjectWizard(wxWindow*, CDesignDoc&) { return false; }
