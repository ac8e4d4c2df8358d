#pragma once
// The front-end of the unattended build: every line goes to standard output
// when asked to; the build stops once the document's building flag is
// cleared (Ctrl+C, SIGTERM).

#include "builder/PatchBuilder.h"

#include <cstdio>

class CConsoleBuilder : public CPatchBuilder {
public:
    explicit CConsoleBuilder(IBuildDocument* document = nullptr) : CPatchBuilder(document) {}

    // Then, with WriteToStdout, the line and CR LF verbatim, flushed.
    void Log(const std::string& text, int level) override;
    bool IsCancelled() override;
    // A log file named by the caller (/LOG:) that cannot be written is
    // reported on standard error; the result stays as it is.
    bool WriteBuildLog() override;

    uint32_t WriteToStdout = 0;
    // Where the lines and the report go (tests point them elsewhere).
    std::FILE* Output = stdout;
    std::FILE* ErrorOutput = stderr;
};
