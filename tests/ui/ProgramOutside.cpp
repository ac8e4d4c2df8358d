/*
 * Starts other programs with posix_spawn and follows them only by what can be seen from outside: a
 * pipe on their standard output, xdotool's answers, signals and exit statuses. FindWindow and
 * TypeKeys are built on Capture, which blocks until its child ends. StartBinProgram returns at
 * once instead, with a pid the caller must have reaped, as WaitForExit and EndWithSigterm do.
 */
#include "tests/ui/ProgramOutside.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {

std::string Capture(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> drop;
    // Only the names are dropped: "A=1" gives "A", and an entry without "=" gives itself, since
    // substr then runs to the end.
    for (const std::string& e : env) drop.push_back(e.substr(0, e.find('=')));
    ChildCommand command(args[0], {args.begin() + 1, args.end()}, drop, env);
    pid_t pid;
    std::string out;
    if (posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, command.argv(), command.envp()) == 0) {
        // The parent's own write end has to go before the reading: while it is open, read never
        // reports the end of the output and the loop would hang.
        close(fds[1]);
        char buf[512];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        // The child is reaped but its exit status is not passed on, so a caller can judge a
        // command only by its output.
        waitpid(pid, nullptr, 0);
    } else {
        close(fds[1]);
    }
    close(fds[0]);
    posix_spawn_file_actions_destroy(&actions);
    return out;
}

std::string FindWindow(const std::string& title, WindowSearch search) {
    std::vector<std::string> args{"xdotool", "search"};
    if (search == WindowSearch::OnlyVisible) args.push_back("--onlyvisible");
    args.insert(args.end(), {"--name", title});
    // 300 tries a tenth of a second apart: about 30 seconds, plus the time the searches themselves
    // take.
    for (int i = 0; i < 300; ++i) {
        const std::string id = Capture(args);
        if (!id.empty()) return id.substr(0, id.find('\n'));
        usleep(100000);
    }
    return {};
}

void TypeKeys(const std::string& window, const std::vector<std::string>& keys) {
    Capture({"xdotool", "windowfocus", "--sync", window});
    for (const std::string& key : keys) {
        Capture({"xdotool", "key", "--clearmodifiers", key});
        usleep(300000);
    }
}

bool MakeNewProject(const std::string& project, const std::string& configFolder) {
    const std::string tool = std::string(QV_BIN_DIR) + "/qv-project";
    ChildCommand command(tool, {"new", project}, {"XDG_CONFIG_HOME"}, {"XDG_CONFIG_HOME=" + configFolder});
    pid_t pid;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, command.argv(), command.envp()) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

pid_t StartBinProgram(const std::string& name, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const std::string& errorFile) {
    const std::string program = std::string(QV_BIN_DIR) + "/" + name;
    std::vector<std::string> drop;
    for (const std::string& e : env) drop.push_back(e.substr(0, e.find('=')));
    ChildCommand command(program, args, drop, env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A test run in the background of a shell has SIGINT ignored, and the
    // child would inherit that.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without this flag the set of signals given above has no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // A failed posix_spawn leaves pid unspecified, so it is set to -1 again.
    if (posix_spawn(&pid, program.c_str(), &actions, &attributes, command.argv(), command.envp()) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Polls with WNOHANG, which gives 0 while the child still runs. The pid must be that of a child
// not yet reaped.
int WaitForExit(pid_t pid, int tenths) {
    int status = 0;
    for (int i = 0; i < tenths; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(100000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

int EndWithSigterm(pid_t pid) {
    kill(pid, SIGTERM);
    const int status = WaitForExit(pid, 300);
    // Exit codes and 128 + signal are never negative, so this is the timeout alone.
    if (status < 0) ADD_FAILURE() << "still running after SIGTERM";
    return status;
}

} // namespace qvtest
