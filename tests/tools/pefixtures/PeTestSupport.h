/*
 * Lets tests compare a PE file with what independent programs make of it. FindTool locates a
 * program and RunTool starts it and captures exit code, output and errors; ExpectToolsAccept and
 * CodeSigner build their checks on these two. Failed checks are recorded as non-fatal gtest
 * expectations, so a test goes on after them.
 */
#pragma once
// Helpers of the PE tests: fixture paths and running the outside tools
// (objdump, wrestool, osslsigncode, openssl) directly, without a shell.

#include "platform/PeResourceEditor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qvtest {

// Host path of a generated PE fixture.
inline std::string PeFixture(const std::string& name) { return std::string(QV_PE_FIXTURES) + "/" + name; }

// Full path of a program found on PATH, empty when there is none.
inline std::string FindTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The bound includes dirs.size() so that a last empty part still ends the loop normally; after
    // the last part start becomes size + 1.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        struct stat st;
        // An empty part of PATH is skipped instead of being taken as the current folder.
        if (end > start && stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

// The exit code stays -1 when the program could not be started, and is also -1 when a signal ended
// it.
struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs argv[0] (a full path) with the arguments and collects its output.
inline ToolResult RunTool(const std::vector<std::string>& argv) {
    ToolResult r;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0) return r;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return r;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    // The child needs only the write ends, which are now its streams 1 and 2.
    posix_spawn_file_actions_addclose(&fa, outPipe[0]);
    posix_spawn_file_actions_addclose(&fa, errPipe[0]);
    // With empty standard input, a tool that asks for something reads end of file instead of
    // waiting for a terminal.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which outlive the spawn call; the list must end
    // with a null pointer.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent has to drop its copies of the write ends, or the reads below would never see end
    // of file.
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        r.err = "cannot start " + argv[0];
        return r;
    }
    // Both pipes are watched together: reading one to its end first could block forever once the
    // child fills the other.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A closed pipe has fd -1, which poll ignores. POLLHUP counts as readable because data
            // may still be waiting; the read that returns 0 then closes the pipe.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[65536];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Pipes are still open here only when poll failed and broke the loop.
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    // Reaps the child so that no zombie is left, trying again when a signal interrupts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Writes a type or name as wrestool expects it, "+" before a string and "-" before a number: the
// numeric id 5 becomes "-5".
inline std::string ResourceArg(const qv::platform::PeResId& id) {
    std::string s = id.IsName() ? "+" : "-";
    s += id.IsName() ? id.ToString() : std::to_string(id.id);
    return s;
}

// The outside tools read the file as Windows would: objdump parses all of
// it, wrestool finds every resource with its exact bytes. Each check is
// left out when its tool is missing.
inline void ExpectToolsAccept(const std::string& hostPath, const std::vector<qv::platform::PeResource>& expected) {
    std::string objdump = FindTool("x86_64-w64-mingw32-objdump");
    if (!objdump.empty()) {
        auto r = RunTool({objdump, "-x", hostPath});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("Resource Directory [.rsrc]"), std::string::npos);
    }
    std::string wrestool = FindTool("wrestool");
    if (wrestool.empty()) return;
    auto list = RunTool({wrestool, "-l", hostPath});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    size_t lines = 0;
    // The listing has one line per resource, so the newline count must equal the number expected;
    // this also catches resources nobody expected.
    for (char c : list.out) lines += c == '\n';
    EXPECT_EQ(lines, expected.size()) << list.out;
    for (const auto& res : expected) {
        auto x = RunTool({wrestool, "-x", "--raw", "--type=" + ResourceArg(res.type), "--name=" + ResourceArg(res.name),
                          "--language=" + std::to_string(res.lang), hostPath});
        EXPECT_EQ(x.exitCode, 0) << x.err;
        EXPECT_EQ(x.out, res.data) << "wrestool " << res.type.ToString() << "/" << res.name.ToString();
    }
}

// A throwaway self-signed code-signing key in a test folder, and signing
// and verifying with osslsigncode.
class CodeSigner {
public:
    explicit CodeSigner(const TempDir& dir) : m_key(dir.hostPath("key.pem")), m_cert(dir.hostPath("cert.pem")) {
        m_tool = FindTool("osslsigncode");
        std::string openssl = FindTool("openssl");
        // A missing tool leaves m_ready false without a test failure, so the caller can ask
        // Ready() and skip; a failed key generation is recorded as a failure.
        if (m_tool.empty() || openssl.empty()) return;
        auto r = RunTool({openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", m_key, "-out", m_cert,
                          "-days", "2", "-subj", "/CN=Quorvane Test", "-addext", "extendedKeyUsage=codeSigning"});
        m_ready = r.exitCode == 0;
        EXPECT_TRUE(m_ready) << r.err;
    }
    bool Ready() const { return m_ready; }
    // Needs Ready() to be true, since otherwise the tool path may be empty or the key and
    // certificate missing.
    void SignAndVerify(const std::string& in, const std::string& out) const {
        auto s = RunTool({m_tool, "sign", "-certs", m_cert, "-key", m_key, "-in", in, "-out", out});
        EXPECT_EQ(s.exitCode, 0) << s.out << s.err;
        // The certificate is self-signed, so it is also passed as the authority to verify against.
        auto v = RunTool({m_tool, "verify", "-CAfile", m_cert, "-in", out});
        EXPECT_EQ(v.exitCode, 0) << v.out << v.err;
        EXPECT_NE(v.out.find("Signature verification: ok"), std::string::npos) << v.out;
    }

private:
    std::string m_tool, m_key, m_cert;
    bool m_ready = false;
};

} // namespace qvtest
