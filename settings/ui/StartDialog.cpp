#include "settings/ui/StartDialog.h"

int RunStartDialog(wxWindow*, const std::string&, const std::string&) { return -1; }
