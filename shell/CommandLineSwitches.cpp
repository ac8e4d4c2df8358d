/*
 * Sorts command-line arguments into switches and paths. Matches is the one comparison behind both
 * the search for a given switch and the test against the switch table, so the two agree on what
 * counts as a match. ParseBuildSwitches fills the build options, and FindProjectArgument takes the
 * first argument the table does not claim.
 */
#include "shell/CommandLineSwitches.h"

#include "platform/WinPath.h"

using qv::platform::ToUpperAscii;

namespace {

struct SwitchEntry {
    const char* text;
    bool exact;
};

// A switch missing here would be taken for the project path. The texts must be upper case, as
// Matches raises only the argument.
const SwitchEntry kSwitches[] = {
    {"/REGISTRYINIT", true}, {"/BUILD", true}, {"/CONFIG:", false},
    {"/STDOUT", true},       {"/LOG:", false}, {"/CONST:", false},
};

bool Matches(const std::string& argument, const std::string& upperSwitch, bool exact) {
    std::string upper = ToUpperAscii(argument);
    // An argument shorter than the switch compares unequal, so no length test is needed first.
    if (upper.compare(0, upperSwitch.size(), upperSwitch) != 0) return false;
    return !exact || upper.size() == upperSwitch.size();
}

// The value after a prefix switch, as a Windows path; empty without one.
std::string PathValue(const std::string& argument, size_t prefix) {
    // The prefix is the switch's length, so "/LOG:" alone, 5 characters, has no value.
    return argument.size() > prefix ? CommandLinePathToWin(argument.substr(prefix)) : std::string();
}

} // namespace

std::string FindCommandLineSwitch(const std::vector<std::string>& args, const std::string& switchText,
                                  bool exact) {
    const std::string upperSwitch = ToUpperAscii(switchText);
    for (const std::string& arg : args)
        if (Matches(arg, upperSwitch, exact)) return arg;
    return {};
}

void ParseBuildSwitches(const std::vector<std::string>& args, CDesignAppOptions& app) {
    app.BuildMode = 0;
    app.ConfigName.clear();
    app.StdOut = 0;
    app.ExitCode = 0;
    app.LogPath.clear();
    app.ConstantsPath.clear();
    app.BuildMode = !FindCommandLineSwitch(args, "/BUILD", true).empty();
    if (!app.BuildMode) return;
    std::string config = FindCommandLineSwitch(args, "/CONFIG:", false);
    // "/CONFIG:" has 8 characters; "/config:Release" gives "Release" with its case kept, since the
    // argument comes back as typed.
    if (config.size() > 8) app.ConfigName = config.substr(8);
    app.StdOut = !FindCommandLineSwitch(args, "/STDOUT", true).empty();
    app.LogPath = PathValue(FindCommandLineSwitch(args, "/LOG:", false), 5);
    app.ConstantsPath = PathValue(FindCommandLineSwitch(args, "/CONST:", false), 7);
}

bool IsCommandLineSwitch(const std::string& argument) {
    for (const SwitchEntry& entry : kSwitches)
        if (Matches(argument, entry.text, entry.exact)) return true;
    return false;
}

std::string FindProjectArgument(const std::vector<std::string>& args) {
    // Starts at 1 because args[0] is the program's own path.
    for (size_t i = 1; i < args.size(); ++i)
        if (!args[i].empty() && !IsCommandLineSwitch(args[i])) return CommandLinePathToWin(args[i]);
    return {};
}

std::string CommandLinePathToWin(const std::string& path) {
    if (qv::platform::IsAbsoluteWinPath(path)) return qv::platform::NormalizeWinPath(path);
    return qv::platform::HostToWinPath(path);
}
