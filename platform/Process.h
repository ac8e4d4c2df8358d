#pragma once
// Programs started directly (posix_spawn), never through a shell.
//
// The program is one argument: a Windows-form path (blanks allowed), turned
// into its host path, or a bare name looked up on PATH. Each argument that
// is a whole Windows-form path on a mapped drive is passed as its host path,
// the others as they are. The child runs in a process group of its own with
// standard input on /dev/null. Every child is reaped: a ChildProcess that is
// destroyed while its child runs stops it first, and a detached child is
// reaped in the background when it ends.

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qv::platform {

// Results of starting a program, as Windows system error codes.
enum ProcessError : uint32_t {
    kProcessOk = 0,
    kProcessFileNotFound = 2,
    kProcessPathNotFound = 3,
    kProcessTooManyOpenFiles = 4,
    kProcessAccessDenied = 5,
    kProcessPipeFailed = 6,          // the output pipes could not be made
    kProcessNotEnoughMemory = 8,
    kProcessInvalidParameter = 87,   // empty program, or arguments too long
    kProcessBadExeFormat = 193,
    kProcessDirectoryInvalid = 267,  // the working folder does not exist
    kProcessCancelled = 1223,
    kProcessFailed = 31,             // any other start failure
};

// The exit code reported while a program is still running.
inline constexpr uint32_t kProcessStillActive = 259;

struct ProcessStart {
    std::string program;             // Windows-form path, or a bare name
    std::vector<std::string> args;   // already split, without the program
    std::string workingFolder;       // Windows form; empty: the current folder
    bool captureOutput = false;      // standard output and error into pipes
};

// The Windows system error code for an errno value of a failed start.
uint32_t ProcessErrorFromErrno(int err);

// One started child process.
class ChildProcess {
public:
    enum Stream { kStdOut = 1, kStdErr = 2 };
    // Receives a chunk of output; false refuses it.
    using OutputFn = std::function<bool(Stream, const std::string&)>;
    using IdleFn = std::function<void()>;

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // 0 or a ProcessError. One start per object.
    uint32_t Start(const ProcessStart& start);

    pid_t Id() const { return m_pid; }
    bool Started() const { return m_pid > 0; }

    // Hands what the pipes hold at this moment to `out`, standard output
    // first, in chunks of at most 4,096 bytes; never waits for more. 0, or
    // kProcessCancelled when `out` refused a chunk (reading goes on).
    uint32_t ReadAvailable(const OutputFn& out);

    // Waits up to timeoutMs for output or for the child to end.
    void WaitForActivity(int timeoutMs);

    // True once the child has ended; it is then reaped and ExitCode() holds
    // its code (128 + signal number for a child ended by a signal).
    bool HasExited();
    uint32_t ExitCode() const { return m_exitCode; }

    // Sends an interrupt (SIGINT, the console break) to the child's process
    // group, waits up to graceMs for the child to end while handing its
    // output to `out` and calling `idle`, then kills the group (SIGKILL) if
    // it is still there. The child is reaped on return.
    void Stop(int graceMs, const OutputFn& out = {}, const IdleFn& idle = {});

    // Waits without limit for the child to end, draining the pipes into
    // `out` and calling `idle` about every 100 ms.
    void WaitForExit(const OutputFn& out = {}, const IdleFn& idle = {});

    // Gives the child up: the pipes are closed and the child is reaped in
    // the background when it ends.
    void Detach();

private:
    void ClosePipes();
    bool Reap(bool block);

    pid_t m_pid = -1;
    bool m_reaped = false;
    uint32_t m_exitCode = kProcessStillActive;
    int m_out = -1, m_err = -1;   // read ends of the pipes
    int m_pidfd = -1;             // readable when the child ends (when available)
};

// Default time a stopped child is given to end after the interrupt.
inline constexpr int kProcessStopGraceMs = 5000;

// Starts `program` with the argument text `arguments` (split by the Windows
// rules) and the caller's standard output and error. With `wait`, waits for
// the program to end, calling `onIdle` about every 100 ms, and sets
// exitCode (when given) to its exit code; without it the program is left
// running and reaped in the background. processId (when given) receives the
// new process's id. Returns 0 or a ProcessError; exitCode is set to 0 once
// the program has started.
uint32_t RunAndWait(const std::string& program, const std::string& arguments,
                    const std::string& workingFolder, bool wait, const std::function<void()>& onIdle,
                    uint32_t* exitCode, uint32_t* processId);

} // namespace qv::platform
