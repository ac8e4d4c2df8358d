#pragma once
// The unattended build of an open project (/BUILD): the configuration is
// chosen, the console front-end builds it, and the configuration gets its
// values back afterwards; then the result becomes the exit status.

#include "shell/CommandLineSwitches.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

class CConsoleBuilder;
class IBuildDocument;

// Makes the builder of the run; tests give their own.
using ConsoleBuilderFactory = std::function<std::unique_ptr<CConsoleBuilder>(IBuildDocument*)>;

// Runs the build and stores its result in app.ExitCode: 0 built, the
// builder's error number, or -3 when no configuration has the name (or the
// project has none). The -3 message goes to out only with StdOut. While
// the build runs, SIGINT and SIGTERM stop it and console prompts become
// detail lines of the build.
int32_t RunUnattendedBuild(IBuildDocument& document, CDesignAppOptions& app, std::FILE* out,
                           const ConsoleBuilderFactory& makeBuilder = {});

// The process exit status of an unattended result: 0 built, 2 no such
// configuration, 1 any other failure (reported on err as "quorvane: build
// failed with error N").
int UnattendedExitStatus(int32_t exitCode, std::FILE* err);
