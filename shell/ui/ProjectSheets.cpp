#include "shell/ui/ProjectSheets.h"

int32_t RunProjectSettingsSheet(CMainFrame&, CDesignDoc&, int32_t startPage) { return startPage; }
int32_t RunActionsSheet(CMainFrame&, CDesignDoc&, int32_t startPage) { return startPage; }
int32_t RunResourcesSheet(CMainFrame&, CDesignDoc&, int32_t startPage) { return startPage; }
void ShowGlobalFunctionsDialog(wxWindow*, CMainFrame*, CDesignDoc&) {}
