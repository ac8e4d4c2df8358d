/*
 * Turns facts gathered at start-up into one action, and blanks a remembered project path that
 * doesn't name an existing file.
 */
#include "shell/StartupChoice.h"

#include "platform/HostFile.h"

StartupAction DecideStartupAction(const StartupFacts& f) {
    // Rows in the list win over the preference, whatever its value.
    if (f.listHasRows) return StartupAction::None;
    switch (f.startupOption) {
    case 0: return f.documentHasPath ? StartupAction::None : StartupAction::ShowStartDialog;
    case 1:
        return !f.openedFromCommandLine && !f.lastProject.empty() ? StartupAction::OpenLastProject
                                                                  : StartupAction::None;
    default: return StartupAction::None;
    }
}

std::string StartDialogLastProject(const std::string& lastProject) {
    return !lastProject.empty() && qv::platform::IsExistingFile(lastProject) ? lastProject : std::string();
}
