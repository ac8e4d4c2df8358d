#pragma once
// The program's command-line switches.
//
// An argument is a switch only when it matches the switch table (exact
// switches by their whole text, prefix switches by their start, letter case
// ignored); every other argument is a path, so "/home/ada/p.qv2" names a
// project. The first match of every switch wins, the first argument that is
// not a switch names the project, and the four build switches count only
// with /BUILD. Paths are made absolute and turned into Windows form as they
// are read.

#include <cstdint>
#include <string>
#include <vector>

// What start-up reads into the application object.
struct CDesignAppOptions {
    int32_t BuildMode = 0;      // /BUILD: unattended build
    std::string ConfigName;     // /CONFIG:; empty: the first configuration
    int32_t StdOut = 0;         // /STDOUT: build messages go to standard output
    std::string LogPath;        // /LOG:, Windows form
    std::string ConstantsPath;  // /CONST:, Windows form
    int32_t ExitCode = 0;
    int32_t OpenedFromCommandLine = 0;  // a project was named
    int32_t RegistryInitMode = 0;       // /REGISTRYINIT
    std::string ProjectPath;            // the project named, Windows form
};

// The first argument (program path included, as the first) that matches
// the switch: it begins with the switch text ignoring case and, with exact
// set, has its length. The argument as it was typed, or empty.
std::string FindCommandLineSwitch(const std::vector<std::string>& args, const std::string& switchText,
                                  bool exact);

// Clears BuildMode, ConfigName, StdOut, ExitCode and LogPath (and
// ConstantsPath), then reads /BUILD and, only with it, /CONFIG:, /STDOUT,
// /LOG: and /CONST:. A prefix switch without a value leaves its member
// empty.
void ParseBuildSwitches(const std::vector<std::string>& args, CDesignAppOptions& app);

// True when the argument matches an entry of the switch table.
bool IsCommandLineSwitch(const std::string& argument);

// The first argument after the program path that is not a switch, as an
// absolute Windows-form path; empty when there is none.
std::string FindProjectArgument(const std::vector<std::string>& args);

// A path given on the command line in Windows form: an absolute Windows
// path ("C:\x", "\\server\share\x") is kept (normalised); anything else is
// a host path, taken from the current folder when relative.
std::string CommandLinePathToWin(const std::string& path);
