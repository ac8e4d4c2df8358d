#pragma once
// The program's start without windows: the switches, the settings folder,
// registry-initialisation mode and the unattended road.

#include <cstdio>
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
int RunProgram(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
