#pragma once
// The front-end of the unattended build: every line goes to standard output
// when asked to; the build stops once the document's building flag is
// cleared (Ctrl+C, SIGTERM).

#include "builder/PatchBuilder.h"

#include <chrono>
#include <cstdio>

class CConsoleBuilder : public CPatchBuilder {
public:
    explicit CConsoleBuilder(IBuildDocument* document = nullptr) : CPatchBuilder(document) {}
    ~CConsoleBuilder() override;

    // Then, with WriteToStdout, the line and CR LF verbatim: a detail line
    // with the next line or wait 50 ms after it, any other line at once.
    void Log(const std::string& text, int level) override;
    void PumpMessages() override;
    bool IsCancelled() override;
    // A log file named by the caller (/LOG:) that cannot be written is
    // reported on standard error; the result stays as it is.
    bool WriteBuildLog() override;

    uint32_t WriteToStdout = 0;
    // Where the lines and the report go (tests point them elsewhere).
    std::FILE* Output = stdout;
    std::FILE* ErrorOutput = stderr;

private:
    void FlushIfDue();
    void Flush();

    bool m_pending = false;  // lines written and not flushed
    std::chrono::steady_clock::time_point m_lastFlush{};
};
