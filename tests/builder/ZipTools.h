/*
 * Runs zip command-line tools as child processes and picks values out of what they print. RunTool
 * does the process work; ZipinfoEntry and Names build on it, and Field then reads one value from a
 * block such as ZipinfoEntry returns.
 */
#pragma once
// Info-ZIP's tools run on an archive, for the tests of the writer and of
// the build's archive stages.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace ziptools {

struct ToolResult {
    // Stays -1 when no pipe could be made or the tool did not exit by itself, for example when a
    // signal ended it; 127 also stands for a failed exec.
    int status = -1;
    std::string output;
};

// Runs an Info-ZIP tool with stdin closed; stdout and stderr captured.
inline ToolResult RunTool(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        int devnull = open("/dev/null", 0);
        dup2(devnull, 0);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent must drop its write end, or read would never see the end of the output. Reading
    // comes before waitpid because a tool that fills the pipe blocks until someone empties it.
    close(fds[1]);
    ToolResult r;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        r.output.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The lines of one entry's "zipinfo -v" block.
inline std::string ZipinfoEntry(const std::string& archive, const std::string& entry) {
    return RunTool({"zipinfo", "-v", archive, entry}).output;
}

inline std::string Field(const std::string& block, const std::string& label) {
    size_t p = block.find(label);
    if (p == std::string::npos)
        return {};
    size_t colon = block.find(':', p + label.size());
    size_t eol = block.find('\n', colon);
    std::string v = block.substr(colon + 1, eol - colon - 1);
    // Leading blanks go, trailing ones stay; a value of blanks alone becomes empty.
    size_t b = v.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : v.substr(b);
}

inline std::vector<std::string> Names(const std::string& archive) {
    std::string out = RunTool({"zipinfo", "-1", archive}).output;
    std::vector<std::string> names;
    size_t p = 0;
    while (p < out.size()) {
        size_t e = out.find('\n', p);
        names.push_back(out.substr(p, e - p));
        // "a\nb\n" gives two names and no empty third; a last line without a newline still counts.
        p = e == std::string::npos ? out.size() : e + 1;
    }
    return names;
}

} // namespace ziptools
