#pragma once
// Runs a console program with its standard output and error captured,
// handing the output to a handler while the program runs.

#include <cstdint>
#include <string>

// Callback interface of a run.
class CProcessOutputHandler {
public:
    // A chunk of standard output (at most 4,096 bytes); false refuses it.
    virtual bool OnStdOut(const std::string& text) = 0;
    // The same for standard error.
    virtual bool OnStdErr(const std::string& text) = 0;
    // Polled before the start and on every pass of the wait loop.
    virtual bool IsCancelled() = 0;
    // Called on every pass of the wait loop (at least every 100 ms), so the
    // caller's user interface can run.
    virtual void OnIdle() = 0;
    virtual ~CProcessOutputHandler() = default;
};

// Collects the output into two optional strings; never cancels.
class CStringOutputHandler : public CProcessOutputHandler {
public:
    CStringOutputHandler(std::string* outputText, std::string* errorText)
        : m_outputText(outputText), m_errorText(errorText) {}
    bool OnStdOut(const std::string& text) override;
    bool OnStdErr(const std::string& text) override;
    bool IsCancelled() override { return false; }
    // There is no window at this layer; a caller with a user interface
    // derives and lets it run here.
    void OnIdle() override {}

private:
    std::string* m_outputText;
    std::string* m_errorText;
};

class CConsoleProcessRunner {
public:
    // Result codes besides the system's errors of the start.
    enum : uint32_t {
        kCancelled = 1223,        // cancelled, or the handler refused output
        kBadCommandLine = 87,     // no program given
        kPipesFailed = 6,
    };

    // Starts `program` (one path, blanks allowed) with the argument text
    // `arguments` split by the Windows rules, in `workingFolder` when one is
    // given. Returns 0 or an error code; exitCode (when given) receives the
    // program's exit code and processId its process id. A cancel, or output
    // that the handler refuses, interrupts the program; the run returns
    // 1223 once the program has ended.
    uint32_t Run(CProcessOutputHandler& handler, const std::string& program, const std::string& arguments,
                 const std::string& workingFolder, uint32_t* exitCode, uint32_t* processId);

    // Run with a CStringOutputHandler over the two optional strings.
    uint32_t RunToStrings(std::string* outputText, std::string* errorText, const std::string& program,
                          const std::string& arguments, const std::string& workingFolder, uint32_t* exitCode,
                          uint32_t* processId);
};
