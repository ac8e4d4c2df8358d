#pragma once
// The program's start without windows: the switches, the settings folder,
// registry-initialisation mode and the unattended road.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Exit statuses of the unattended road.
constexpr int kExitBuilt = 0;
constexpr int kExitBuildFailed = 1;
constexpr int kExitNoConfiguration = 2;
constexpr int kExitNoProject = 3;

// Runs the program for its arguments (the program path first) and answers
// the exit status. Nothing but what a build prints goes to out; messages
// of the program itself go to err.
//
// Without /BUILD the design environment runs through interactive (its exit
// status is the program's); without it, a message and 1.
struct CDesignAppOptions;
using InteractiveRoad = std::function<int(const std::vector<std::string>& args, CDesignAppOptions& options)>;
int RunProgram(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
               const InteractiveRoad& interactive = {});

// Why the path cannot be opened as a project, to follow "it" in a message
// ("Cannot open \"PATH\": it is a folder."): empty when it can be read,
// qv::platform::kNoSuchFile when nothing is there (the window program then
// starts a new project of that name; a build fails), else what the path is
// or why it cannot be reached, that the file cannot be read ("cannot be
// read (permission denied)", the system's words), or that it is too large
// to be a project. Only a regular file is opened, without blocking, and
// nothing of it is read.
std::string ProjectPathProblem(const std::string& path);
// The whole message for a problem other than kNoSuchFile.
std::string ProjectPathMessage(const std::string& path, const std::string& problem);
