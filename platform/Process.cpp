/*
 * Starts host programs from Windows-style paths and arguments, collects their output and waits
 * for, stops or detaches them. Start spawns the child in its own process group, with pipes if
 * output is captured. WaitForExit and Stop then loop over HasExited, WaitForActivity and
 * ReadAvailable, which keeps the pipes drained while the child runs. m_reaped decides who owns the
 * pid: once it is set, the object no longer signals or waits for the child.
 */
#include "platform/Process.h"

#include "platform/CommandLine.h"
#include "platform/StatusCache.h"
#include "platform/WinPath.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qv::platform {

namespace {

constexpr size_t kChunk = 4096;

// Resetting to -1 makes a second call on the same descriptor harmless.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Returns -1 where the system has no pid descriptors; WaitForActivity then relies on the pipes and
// its timeout.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    long fd = syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

// Death by a signal is reported the way shells do it: SIGKILL (9) gives 137.
uint32_t ExitCodeFromStatus(int status) {
    if (WIFEXITED(status)) return static_cast<uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return 128u + static_cast<uint32_t>(WTERMSIG(status));
    return kProcessStillActive;
}

// The colon counts too, so "C:tool.exe" is treated as a path and not searched on PATH.
bool HasPathSeparator(const std::string& s) {
    return s.find_first_of("\\/:") != std::string::npos;
}

// Missing file or missing folder on the way to it.
uint32_t NotFoundError(const std::string& hostProgram) {
    // A bare name or a file directly under the root has no folder that could be missing.
    size_t slash = hostProgram.rfind('/');
    if (slash == std::string::npos || slash == 0) return kProcessFileNotFound;
    struct stat st;
    std::string dir = hostProgram.substr(0, slash);
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kProcessPathNotFound;
    return kProcessFileNotFound;
}

} // namespace

// Takes an error number as an argument because posix_spawn returns its error instead of setting
// errno.
uint32_t ProcessErrorFromErrno(int err) {
    switch (err) {
    case 0: return kProcessOk;
    case ENOENT: return kProcessFileNotFound;
    case ENOTDIR:
    case ELOOP: return kProcessPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kProcessAccessDenied;
    case ENOEXEC: return kProcessBadExeFormat;
    case ENOMEM: return kProcessNotEnoughMemory;
    case EMFILE:
    case ENFILE: return kProcessTooManyOpenFiles;
    case E2BIG: return kProcessInvalidParameter;
    case ENAMETOOLONG: return 206;  // ERROR_FILENAME_EXCED_RANGE
    case ETXTBSY: return 32;        // ERROR_SHARING_VIOLATION
    default: return kProcessFailed;
    }
}

ChildProcess::~ChildProcess() {
    // Without a grace period the child gets SIGINT and, unless it has already gone, SIGKILL right
    // after. A detached child counts as reaped and is left running.
    if (Started() && !m_reaped) Stop(0);
    ClosePipes();
    CloseFd(m_pidfd);
}

void ChildProcess::ClosePipes() {
    CloseFd(m_out);
    CloseFd(m_err);
}

uint32_t ChildProcess::Start(const ProcessStart& start) {
    if (Started() || start.program.empty()) return kProcessInvalidParameter;

    // The program: a bare name is looked up on PATH, anything else is a path.
    bool searchPath = !HasPathSeparator(start.program);
    std::string program = start.program;
    if (!searchPath && !WinToHostPath(start.program, program)) return kProcessPathNotFound;

    std::string folder;
    if (!start.workingFolder.empty()) {
        struct stat st;
        // Checked before spawning, since a failed directory change in the child would come back as
        // the same ENOENT as a missing program.
        if (!WinToHostPath(start.workingFolder, folder) || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return kProcessDirectoryInvalid;
    }

    std::vector<std::string> args;
    args.reserve(start.args.size() + 1);
    args.push_back(program);
    for (const auto& a : start.args) args.push_back(MapArgumentToHost(a));
    // The pointers lead into the strings of args, which must stay unchanged until the spawn is
    // done.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    if (start.captureOutput) {
        // Close-on-exec keeps other programs started meanwhile from inheriting a write end, which
        // would hold the pipe open after this child ends.
        if (pipe2(outPipe, O_CLOEXEC) != 0) return kProcessPipeFailed;
        if (pipe2(errPipe, O_CLOEXEC) != 0) {
            close(outPipe[0]);
            close(outPipe[1]);
            return kProcessPipeFailed;
        }
    }
    auto closeAll = [&] {
        for (int* fd : {&outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1]}) CloseFd(*fd);
    };

    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&attr);
    // A child that reads its input gets end of file at once instead of waiting for a terminal.
    int rc = posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (start.captureOutput) {
        if (!rc) rc = posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
        if (!rc) rc = posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    }
    // File actions run in the order they are added: closing from 3 up has to follow the dup2
    // calls, which still need the pipe ends.
    if (!rc) rc = posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    if (!rc && !folder.empty()) rc = posix_spawn_file_actions_addchdir_np(&fa, folder.c_str());

    sigset_t defaults, mask;
    // Ignored and blocked signals are inherited across exec. Defaults and an empty mask let the
    // SIGINT from Stop take effect even if this process ignores or blocks it.
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2, SIGTSTP, SIGTTIN, SIGTTOU})
        sigaddset(&defaults, s);
    sigemptyset(&mask);
    if (!rc) rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // Group 0 makes the child the leader of a new group whose id is its pid, so Stop can signal
    // the child and its descendants through -m_pid.
    if (!rc) rc = posix_spawnattr_setpgroup(&attr, 0);
    if (!rc) rc = posix_spawnattr_setsigdefault(&attr, &defaults);
    if (!rc) rc = posix_spawnattr_setsigmask(&attr, &mask);

    pid_t pid = -1;
    if (!rc) {
        rc = searchPath ? posix_spawnp(&pid, program.c_str(), &fa, &attr, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        closeAll();
        if (rc == ENOENT && !searchPath) return NotFoundError(program);
        return ProcessErrorFromErrno(rc);
    }

    m_pid = pid;
    m_reaped = false;
    // It may write anything: the build keeps no file's status while it runs.
    status::ProgramStarted(pid);
    m_exitCode = kProcessStillActive;
    if (start.captureOutput) {
        // The child holds its own copies. If the write ends stayed open here, the pipes would
        // never report a hang-up.
        CloseFd(outPipe[1]);
        CloseFd(errPipe[1]);
        m_out = outPipe[0];
        m_err = errPipe[0];
        fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
        fcntl(m_err, F_SETFL, fcntl(m_err, F_GETFL) | O_NONBLOCK);
    }
    m_pidfd = OpenPidFd(pid);
    return kProcessOk;
}

// Takes only what is waiting at the time of the call, so a child that writes without pause cannot
// hold the caller here. When out returns false, the result becomes kProcessCancelled, but draining
// continues and the child is not stopped; that is up to the caller.
uint32_t ChildProcess::ReadAvailable(const OutputFn& out) {
    uint32_t result = kProcessOk;
    char buf[kChunk];
    for (Stream stream : {kStdOut, kStdErr}) {
        int& fd = stream == kStdOut ? m_out : m_err;
        if (fd < 0) continue;
        int waiting = 0;
        if (ioctl(fd, FIONREAD, &waiting) != 0) return ProcessErrorFromErrno(errno);
        size_t left = waiting > 0 ? static_cast<size_t>(waiting) : 0;
        while (left > 0) {
            // 10000 waiting bytes arrive as 4096, 4096 and 1808, so a line or a multibyte
            // character may be split between two calls of out.
            ssize_t n = read(fd, buf, std::min(left, kChunk));
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN) break;
                return ProcessErrorFromErrno(errno);
            }
            if (n == 0) {
                CloseFd(fd);
                break;
            }
            left -= static_cast<size_t>(n);
            if (out && !out(stream, std::string(buf, static_cast<size_t>(n)))) result = kProcessCancelled;
        }
    }
    return result;
}

void ChildProcess::WaitForActivity(int timeoutMs) {
    if (!Started() || m_reaped) return;
    pollfd fds[3];
    int* owners[3];
    nfds_t n = 0;
    for (int* fd : {&m_out, &m_err}) {
        if (*fd < 0) continue;
        fds[n] = {*fd, POLLIN, 0};
        owners[n++] = fd;
    }
    // The pid descriptor is added after this count, so the loop below closes only pipes.
    nfds_t pipes = n;
    if (m_pidfd >= 0) fds[n++] = {m_pidfd, POLLIN, 0};
    // Returns early on output, a pipe's end or, through the pid descriptor, the child's exit. With
    // nothing to watch, it is a plain sleep.
    int r = poll(n ? fds : nullptr, n, timeoutMs);
    if (r <= 0) return;
    // While POLLIN is also set, the last output is still unread and the pipe stays open for
    // ReadAvailable.
    for (nfds_t i = 0; i < pipes; ++i) {
        // A pipe at its end with nothing left in it would wake every poll.
        if ((fds[i].revents & (POLLHUP | POLLERR)) && !(fds[i].revents & POLLIN)) CloseFd(*owners[i]);
    }
}

// Returns true once the child is gone, and also on later calls. Without block, a child that is
// still running gives false at once.
bool ChildProcess::Reap(bool block) {
    if (m_reaped) return true;
    if (!Started()) return false;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    // ECHILD: someone else reaped it; the exit code is unknown.
    m_exitCode = r == m_pid ? ExitCodeFromStatus(status) : kProcessStillActive;
    // From here on the pid may be reused by another process, so it must not be signalled again.
    m_reaped = true;
    CloseFd(m_pidfd);
    qv::platform::status::ProgramEnded(m_pid);
    return true;
}

bool ChildProcess::HasExited() { return Reap(false); }

// Asks with SIGINT, waits up to graceMs, then kills and reaps, so the child has ended on return.
// The result of out is ignored here.
void ChildProcess::Stop(int graceMs, const OutputFn& out, const IdleFn& idle) {
    if (!Started()) return;
    if (!HasExited()) {
        // The zombie of an unreaped child keeps its group id reserved, so the
        // group is signalled only before the child is reaped.
        if (kill(-m_pid, SIGINT) != 0) kill(m_pid, SIGINT);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
        while (!HasExited()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) break;
            // Slices of at most 100 ms keep idle running: without activity, a grace of 250 ms is
            // waited as about 100, 100 and 50. Reading in between matters because a child blocked
            // on a full pipe could not finish.
            WaitForActivity(static_cast<int>(std::min<long long>(left, 100)));
            ReadAvailable(out);
            if (idle) idle();
        }
        if (!m_reaped) {
            if (kill(-m_pid, SIGKILL) != 0) kill(m_pid, SIGKILL);
            Reap(true);
        }
    }
    // Picks up what was written between the last read and the exit.
    ReadAvailable(out);
}

// idle is called after each wait, at least about every 100 ms while the callbacks return promptly.
// An empty out discards the output but still drains the pipes.
void ChildProcess::WaitForExit(const OutputFn& out, const IdleFn& idle) {
    if (!Started()) return;
    while (!HasExited()) {
        WaitForActivity(100);
        ReadAvailable(out);
        if (idle) idle();
    }
    ReadAvailable(out);
}

void ChildProcess::Detach() {
    ClosePipes();
    if (Started() && !m_reaped) {
        pid_t pid = m_pid;
        // The thread reaps the child so that no zombie remains, and reports its end. It holds a
        // copy of the pid because this object may be destroyed first.
        std::thread([pid] {
            int status;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            qv::platform::status::ProgramEnded(pid);
        }).detach();
        // The thread now owns the pid; the destructor, Stop and Reap leave the child alone.
        m_reaped = true;
    }
    CloseFd(m_pidfd);
}

// exitCode and processId may be null and are written only if the program started. Without wait the
// exit code is 0, as the real one is not known yet.
uint32_t RunAndWait(const std::string& program, const std::string& arguments, const std::string& workingFolder,
                    bool wait, const std::function<void()>& onIdle, uint32_t* exitCode, uint32_t* processId) {
    ChildProcess child;
    ProcessStart start;
    start.program = program;
    start.args = SplitCommandLine(arguments);
    start.workingFolder = workingFolder;
    uint32_t r = child.Start(start);
    if (r != kProcessOk) return r;
    if (exitCode) *exitCode = 0;
    if (processId) *processId = static_cast<uint32_t>(child.Id());
    if (wait) {
        child.WaitForExit({}, onIdle);
        if (exitCode) *exitCode = child.ExitCode();
    } else {
        // Otherwise the destructor of child would stop the program on return.
        child.Detach();
    }
    return kProcessOk;
}

} // namespace qv::platform
