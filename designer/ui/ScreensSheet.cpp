#include "designer/ui/ScreensSheet.h"

int32_t RunScreensSheet(wxWindow*, CDesignDoc&, int32_t startPage) { return startPage; }
