// Quorvane: reads the command line, then takes the unattended road or starts
// the design environment.
#include "platform/WinPath.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct CommandLine {
    bool build = false;
    bool toStdout = false;
    bool registryInit = false;
    std::string config, logFile, constFile, project;
};

bool StartsWithNoCase(const char* arg, const char* sw) {
    return strncasecmp(arg, sw, strlen(sw)) == 0;
}

// An argument is a switch only when it is one of ours, so "/home/ada/p.qv2"
// is a project path.
CommandLine Parse(int argc, char** argv) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!strcasecmp(a, "/BUILD")) cl.build = true;
        else if (!strcasecmp(a, "/STDOUT")) cl.toStdout = true;
        else if (!strcasecmp(a, "/REGISTRYINIT")) cl.registryInit = true;
        else if (StartsWithNoCase(a, "/CONFIG:")) cl.config = a + 8;
        else if (StartsWithNoCase(a, "/LOG:")) cl.logFile = qv::platform::HostToWinPath(a + 5);
        else if (StartsWithNoCase(a, "/CONST:")) cl.constFile = qv::platform::HostToWinPath(a + 7);
        else cl.project = qv::platform::HostToWinPath(a);
    }
    return cl;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine cl = Parse(argc, argv);
    std::printf("Quorvane 3.0 - patch design environment\n");
    if (!cl.project.empty()) std::printf("Project: %s\n", cl.project.c_str());
    if (cl.build) std::printf("Unattended build requested%s%s\n", cl.config.empty() ? "" : ", configuration ",
                              cl.config.c_str());
    return 0;
}
