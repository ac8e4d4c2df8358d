// Quorvane: reads the command line, then takes the unattended road or starts
// the design environment.
#include "shell/ProgramStart.h"
#include "shell/ui/DesignApp.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return RunProgram(args, stdout, stderr, RunDesignEnvironment);
}
