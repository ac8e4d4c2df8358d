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
    // A name the open project has already is a rename of that version.
    bool EditVersionName(wxWindow* parent, std::string& name) override;
    bool InsertValue(wxWindow* parent, const std::string& title, const std::vector<std::string>& values,
                     std::string& value) override;
    bool ChooseBuildConfiguration(wxWindow* parent, const std::vector<std::string>& names, int& index) override;
    // The program's own version, as the open project's document reads it.
    void ShowAbout(wxWindow* parent) override;
    bool NewBuildConfiguration(wxWindow* parent, const std::vector<std::string>& names, std::string& name,
                               int& copyFrom) override;
    bool EditSessionVariable(wxWindow* parent, SessionVariableMode mode, std::string& name,
                             std::string& value) override;
    int ShowStartDialog(wxWindow* parent, const std::string& pictures, const std::string& lastProject) override;
    // The Globals sheet over the caller's window (the main window when
    // null), on the project of the main window; nothing without one.
    void ShowGlobalFunctions(wxWindow* parent) override;
};
