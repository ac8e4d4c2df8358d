#pragma once
// Dialogs of later subsystems that lower windows open: the application
// base holds one set (CUiApplication::GetDialogServices). Until a subsystem
// puts in its own, plain stand-ins answer.

#include <string>
#include <vector>

class wxWindow;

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
};
