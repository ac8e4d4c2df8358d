#pragma once
// The program's dialogs that lower windows reach through the application's
// dialog services: each entry answered by its own dialog, the rest by the
// stand-ins.
#include "controls/ui/DialogServices.h"

class CDesignDialogServices : public CStandInDialogServices {
public:
    bool InsertFileReference(wxWindow* parent, std::string& reference) override;
    // The style page in theme mode.
    bool EditThemeStyle(wxWindow* parent, CStyleData& style, const std::string& themeFolder) override;
};
