#pragma once
// Dialogs of later subsystems that lower windows open: the application
// base holds one set (CUiApplication::GetDialogServices). Until a subsystem
// puts in its own, plain stand-ins answer.

#include <string>
#include <vector>

class wxWindow;
class CStyleData;

class IDialogServices {
public:
    virtual ~IDialogServices() = default;
    // Each answers false when cancelled; the value is changed only on OK.
    // The value is one of values, picked in a dialog under the title.
    virtual bool InsertValue(wxWindow* parent, const std::string& title, const std::vector<std::string>& values,
                             std::string& value) = 0;
    virtual bool InsertFileReference(wxWindow* parent, std::string& reference) = 0;
    virtual bool EditVersionName(wxWindow* parent, std::string& name) = 0;
    // A session variable's name and value (the Session Variables page), or
    // a design-time constant's, new or renamed (the Build Settings sheet):
    // the proposed texts in, the entered texts out.
    enum class SessionVariableMode { SessionVariable, NewConstant, RenameConstant };
    virtual bool EditSessionVariable(wxWindow* parent, SessionVariableMode mode, std::string& name,
                                     std::string& value) = 0;
    // Index into the names; false when cancelled or there are none.
    virtual bool ChooseBuildConfiguration(wxWindow* parent, const std::vector<std::string>& names,
                                          int& index) = 0;
    virtual void ShowAbout(wxWindow* parent) = 0;
    // The Globals sheet over the project's global functions.
    virtual void ShowGlobalFunctions(wxWindow* parent) = 0;
    // A new build configuration's name (the proposal in, the entered name
    // out) and the configuration, an index into names, whose values it
    // copies.
    virtual bool NewBuildConfiguration(wxWindow* parent, const std::vector<std::string>& names, std::string& name,
                                       int& copyFrom) = 0;
    // The start dialog over the picture archive (a path); lastProject is
    // the last project's path, empty when none. The choice 0 to 3, or -1
    // when nothing was chosen.
    virtual int ShowStartDialog(wxWindow* parent, const std::string& pictures, const std::string& lastProject) = 0;
    // A theme's style in the style page, pictures relative to the theme's
    // folder; the style is changed only on OK.
    virtual bool EditThemeStyle(wxWindow* parent, CStyleData& style, const std::string& themeFolder) = 0;
};

// A single choice for the values (a text entry when there are none) and the
// configuration, a text entry for the other texts, and a prompt for About.
class CStandInDialogServices : public IDialogServices {
public:
    bool InsertValue(wxWindow* parent, const std::string& title, const std::vector<std::string>& values,
                     std::string& value) override;
    bool InsertFileReference(wxWindow* parent, std::string& reference) override;
    bool EditVersionName(wxWindow* parent, std::string& name) override;
    bool EditSessionVariable(wxWindow* parent, SessionVariableMode mode, std::string& name,
                             std::string& value) override;
    bool ChooseBuildConfiguration(wxWindow* parent, const std::vector<std::string>& names, int& index) override;
    void ShowAbout(wxWindow* parent) override;
    // Shows nothing.
    void ShowGlobalFunctions(wxWindow* parent) override;
    // A text entry for the name; the values come from the first.
    bool NewBuildConfiguration(wxWindow* parent, const std::vector<std::string>& names, std::string& name,
                               int& copyFrom) override;
    // Shows nothing and answers -1.
    int ShowStartDialog(wxWindow* parent, const std::string& pictures, const std::string& lastProject) override;
    // Shows nothing and answers false.
    bool EditThemeStyle(wxWindow* parent, CStyleData& style, const std::string& themeFolder) override;
};
