/*
 * Runs a child process and pumps its output to a handler until the program exits, the caller
 * cancels, or a read pass reports a problem. Each pass reads first, then checks for cancelling and
 * exit, then waits briefly and gives the handler idle time. Both ways out of the loop deliver
 * remaining output before the exit code is taken.
 */
#include "core/ConsoleProcessRunner.h"

#include "platform/CommandLine.h"
#include "platform/Process.h"

using qv::platform::ChildProcess;

bool CStringOutputHandler::OnStdOut(const std::string& text) {
    // Without a target string the text is dropped but still accepted, so the run goes on.
    if (m_outputText) m_outputText->append(text);
    return true;
}

bool CStringOutputHandler::OnStdErr(const std::string& text) {
    if (m_errorText) m_errorText->append(text);
    return true;
}

uint32_t CConsoleProcessRunner::Run(CProcessOutputHandler& handler, const std::string& program,
                                    const std::string& arguments, const std::string& workingFolder,
                                    uint32_t* exitCode, uint32_t* processId) {
    if (handler.IsCancelled()) return kCancelled;
    if (program.empty()) return kBadCommandLine;

    qv::platform::ProcessStart start;
    start.program = program;
    start.args = qv::platform::SplitCommandLine(arguments);
    start.workingFolder = workingFolder;
    start.captureOutput = true;

    ChildProcess child;
    uint32_t r = child.Start(start);
    // A failed start returns here with exitCode and processId untouched.
    if (r != qv::platform::kProcessOk) return r;
    if (exitCode) *exitCode = 0;
    if (processId) *processId = static_cast<uint32_t>(child.Id());

    ChildProcess::OutputFn toHandler = [&handler](ChildProcess::Stream s, const std::string& text) {
        return s == ChildProcess::kStdOut ? handler.OnStdOut(text) : handler.OnStdErr(text);
    };

    // The first refusal or read error of the run is its result.
    uint32_t result = 0;
    bool cancelled = false, stop = false;
    for (;;) {
        uint32_t pass = child.ReadAvailable(toHandler);
        if (pass != 0 && result == 0) result = pass;
        if (handler.IsCancelled()) {
            cancelled = stop = true;
            break;
        }
        if (child.HasExited()) break;
        // The limit of 100 ms keeps a silent program from delaying the cancel check and OnIdle.
        child.WaitForActivity(100);
        handler.OnIdle();
        if (pass != 0) {
            stop = true;
            break;
        }
    }
    if (stop) {
        // The program is interrupted and waited for, so no child is left
        // behind; what it writes meanwhile still reaches the handler.
        child.Stop(qv::platform::kProcessStopGraceMs, toHandler, [&handler] { handler.OnIdle(); });
        if (cancelled) result = kCancelled;
    } else {
        // The program may have written more between the last read and its exit; without this pass
        // that output would be lost.
        uint32_t pass = child.ReadAvailable(toHandler);
        if (pass != 0 && result == 0) result = pass;
    }
    // Read only after the child was stopped or seen to exit, and also filled in when the run
    // failed.
    if (exitCode) *exitCode = child.ExitCode();
    return result;
}

uint32_t CConsoleProcessRunner::RunToStrings(std::string* outputText, std::string* errorText,
                                             const std::string& program, const std::string& arguments,
                                             const std::string& workingFolder, uint32_t* exitCode,
                                             uint32_t* processId) {
    CStringOutputHandler handler(outputText, errorText);
    return Run(handler, program, arguments, workingFolder, exitCode, processId);
}
