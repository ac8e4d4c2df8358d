/*
 * Gives the tests temporary folders, whole-file access, scoped environment changes and ways to run
 * or describe child programs. The scoped types make their change in the constructor and undo it in
 * the destructor, so objects that depend on each other must be declared in order. Helpers take
 * host paths, and win and winPath convert them where the program's code expects Windows form.
 */
#include "support/TestSupport.h"

#include "platform/Process.h"
#include "platform/WinPath.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace qvtest {

TempDir::TempDir() {
    // temp_directory_path follows TMPDIR, so a folder made while a ScopedEnv redirects that
    // variable lies inside the redirected one.
    std::string tmpl = (fs::temp_directory_path() / "qvtest-XXXXXX").string();
    // mkdtemp replaces the X characters in place and therefore needs a writable buffer with its
    // own terminator.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    m_host = buf.data();
}

TempDir::~TempDir() {
    // Errors are collected here because a destructor must not throw. The walk visits a folder
    // before it descends into it, so the added rights already apply when its contents are listed.
    std::error_code ec;
    // Read-only folders left by a test must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(m_host, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_host, ec);
}

std::string TempDir::win() const { return qv::platform::HostToWinPath(m_host); }
std::string TempDir::hostPath(const std::string& rel) const { return m_host + "/" + rel; }
std::string TempDir::winPath(const std::string& rel) const {
    std::string r = rel;
    for (auto& c : r)
        if (c == '/') c = '\\';
    return win() + "\\" + r;
}

bool WriteHostFile(const std::string& hostPath, const std::string& bytes) {
    fs::create_directories(fs::path(hostPath).parent_path());
    std::ofstream f(hostPath, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

std::string ReadHostFile(const std::string& hostPath) {
    // A file that cannot be opened gives an empty string, the same as an empty file; use
    // HostExists to tell them apart.
    std::ifstream f(hostPath, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool HostExists(const std::string& hostPath) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing.
    return fs::exists(fs::symlink_status(hostPath, ec));
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name) {
    const char* old = getenv(name);
    // Kept apart from the old text, because a variable that was set but empty must be restored as
    // empty and not removed.
    m_had = old != nullptr;
    // Copied before the change, since setenv may invalidate the pointer getenv returned.
    if (old) m_old = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
    qv::platform::ReloadDriveMap();
}

ScopedEnv::~ScopedEnv() {
    if (m_had) setenv(m_name.c_str(), m_old.c_str(), 1);
    else unsetenv(m_name.c_str());
    qv::platform::ReloadDriveMap();
}

// reset is the first member and so is destroyed last, after env has put TZ back; the C library
// then has to read it again.
ScopedTimeZone::Reset::~Reset() { tzset(); }
ScopedTimeZone::ScopedTimeZone(const char* tz) : env("TZ", tz) { tzset(); }

ToolRun RunBinTool(const std::string& name, const std::vector<std::string>& args, const std::string& workingFolder) {
    qv::platform::ChildProcess child;
    qv::platform::ProcessStart start;
    start.program = qv::platform::HostToWinPath(std::string(QV_BIN_DIR) + "/" + name);
    start.args = args;
    start.workingFolder = workingFolder;
    start.captureOutput = true;
    ToolRun run;
    // Any nonzero result means the program did not start, and the marker exit code is returned
    // with both outputs empty.
    if (child.Start(start) != 0) {
        run.exitCode = 0xFFFFFFFFu;
        return run;
    }
    child.WaitForExit([&](qv::platform::ChildProcess::Stream s, const std::string& text) {
        (s == qv::platform::ChildProcess::kStdOut ? run.out : run.err) += text;
        return true;
    });
    run.exitCode = child.ExitCode();
    return run;
}

ChildCommand::ChildCommand(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& drop, const std::vector<std::string>& set) {
    m_args.push_back(program);
    m_args.insert(m_args.end(), args.begin(), args.end());
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // Entries of set are appended without a look at the inherited ones. To replace a variable,
        // name it in drop as well, or the child gets it twice.
        if (std::find(drop.begin(), drop.end(), name) == drop.end()) m_env.push_back(entry);
    }
    m_env.insert(m_env.end(), set.begin(), set.end());
    // Pointers are taken only once both string lists are complete; a later push_back could move
    // the strings and leave them dangling. Each vector ends with the null pointer that exec
    // expects.
    for (auto& a : m_args) m_argv.push_back(a.data());
    m_argv.push_back(nullptr);
    for (auto& e : m_env) m_envp.push_back(e.data());
    m_envp.push_back(nullptr);
}

UnwrittenPipe::UnwrittenPipe(std::string hostPath) : m_host(std::move(hostPath)) {
    if (mkfifo(m_host.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + m_host);
    // Started after mkfifo so that the first open finds the pipe. The short sleep between attempts
    // bounds how long a reader waits for its empty stream.
    m_thread = std::thread([this] {
        while (!m_stop.load()) {
            // Succeeds only while a reader has the pipe open (ENXIO otherwise).
            const int fd = open(m_host.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_opened = true;
                close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

UnwrittenPipe::~UnwrittenPipe() {
    // The flag must be set before the join, or the loop never ends. The pipe itself stays on disk
    // for the owner of its folder to remove.
    m_stop = true;
    m_thread.join();
}

} // namespace qvtest
