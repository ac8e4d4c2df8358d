#include "designer/ui/ScreenPropertiesSheet.h"

int ScreenPropertiesLauncher::ShowProperties(CKLNScreenBase*, wxWindow*, CDesignDoc*) { return 2; }
