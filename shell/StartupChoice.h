#pragma once
// What the first start-up of the windows does after the autosave timer and
// the update check: by the preference StartupOption, 0 offers the start
// dialog to a new, empty project, 1 reopens the last project unless a
// project was named on the command line, anything else does nothing.

#include <cstdint>
#include <string>

enum class StartupAction { None, ShowStartDialog, OpenLastProject };

struct StartupFacts {
    int32_t startupOption = 0;
    bool listHasRows = false;          // the active version's list
    bool documentHasPath = false;      // the project was saved or opened
    bool openedFromCommandLine = false;
    std::string lastProject;           // "Recent File List"/"File1"; may be empty
};

StartupAction DecideStartupAction(const StartupFacts& facts);

// The start dialog's choices.
enum StartDialogChoice : int {
    kStartNothing = -1,
    kStartProjectWizard = 0,
    kStartOpenProject = 1,
    kStartLastProject = 2,
    kStartExit = 3,
};

// The last project the start dialog offers: the path when it names an
// existing file, else empty.
std::string StartDialogLastProject(const std::string& lastProject);
