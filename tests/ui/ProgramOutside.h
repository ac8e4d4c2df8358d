#pragma once
// Running programs from outside the test's own process, on the display of
// the tests: a tool's standard output, the program's main window found and
// typed into with xdotool, and its end by SIGTERM.

#include <sys/types.h>

#include <string>
#include <vector>

namespace qvtest {

// The program's standard output, run to its end; env ("NAME=value") takes
// the place of this process's variables of those names.
std::string Capture(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

enum class WindowSearch {
    Any,          // a window with the title, shown or not
    OnlyVisible,  // only a window that is shown
};
// Waits for a window whose title contains the text; its id, or empty.
std::string FindWindow(const std::string& title, WindowSearch search = WindowSearch::Any);

// Keys typed into the window of the program (the display has no window
// manager, so the window is given the input focus first); a short wait
// after each, as a person types.
void TypeKeys(const std::string& window, const std::vector<std::string>& keys);

// A new project written by qv-project with the settings in configFolder;
// false when the tool did not end with 0.
bool MakeNewProject(const std::string& project, const std::string& configFolder);

// The program's exit status once it ends by itself (128 + the signal when a
// signal ended it); -1 when it still runs after the given tenths of a
// second, and it is then killed.
int WaitForExit(pid_t pid, int tenths);

// The program of the build's bin folder started with the arguments, env
// ("NAME=value") in place of this process's variables of those names, the
// end signals (SIGTERM, SIGINT, SIGHUP) at their default whatever this
// process ignores, and its standard error into errorFile when one is named;
// -1 when it could not start.
pid_t StartBinProgram(const std::string& name, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const std::string& errorFile = {});

// Ends the program with SIGTERM and waits as WaitForExit does; a program
// still running after about 30 seconds fails the test.
int EndWithSigterm(pid_t pid);

} // namespace qvtest
